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
// nothing is heard), a few files at a time on threads of its own.
class GstSoundFileProbe final : public SoundFileProbe
{
public:
    QStringList problems(const QStringList& paths) override;

    static constexpr int kThreads = 4;
    static constexpr int kFileDeadlineMs = 5000;
};
