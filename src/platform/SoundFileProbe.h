#pragma once

#include <QStringList>

// Asks whether sound files can be decoded, by the same sound stack the bells use.
class SoundFileProbe
{
public:
    virtual ~SoundFileProbe() = default;
    // One answer per path, in order: empty when the file decodes, else why not.
    virtual QStringList problems(const QStringList& paths) = 0;
};

// Prerolls each file in a GStreamer playbin whose output is a fakesink (so
// nothing is heard), a few files at a time on threads of its own. A file the
// bells play from a rendering (MIDI, WMA) is prerolled by the rendering
// helper in a process of its own, so a check loads no heavy decoder here;
// here after all when the helper does not start.
class GstSoundFileProbe final : public SoundFileProbe
{
public:
    QStringList problems(const QStringList& paths) override;
    // Every file prerolled in this process (the helper's own check).
    static QStringList problemsHere(const QStringList& paths);

    static constexpr int kThreads = 4;
    static constexpr int kFileDeadlineMs = 5000;

private:
    static QStringList probeAll(const QStringList& paths, bool renderedByHelper);
};
