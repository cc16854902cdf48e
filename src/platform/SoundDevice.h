#pragma once

#include "SoundFailure.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

// The program's one sound device, shared by the scheduled bells, the manual
// bells and the editor's preview: the last play wins and any stop silences
// whatever plays. Nothing here reports failure: a file that cannot be played
// stays silent and has length and position 0.
class SoundDevice
{
public:
    virtual ~SoundDevice() = default;

    // Starts the file without waiting, replacing whatever is open.
    virtual void play(const QString& path) = 0;
    // Stops and closes whatever is open.
    virtual void stop() = 0;
    // The file a bell will play in a few seconds: a device may open it now, so
    // that play(path) only has to start it. Without waiting; whatever plays
    // goes on. Any other play or a stop drops it.
    virtual void prepare(const QString& /*path*/) {}
    // The files the schedule plays (at the start and after every change): a
    // device may make ready what they need now rather than at their bell.
    virtual void expect(const QStringList& /*paths*/) {}
    // How long before a sound reaches the speakers its audio has to be handed
    // over (a network output's buffer); 0 for an output that plays at once.
    virtual qint64 leadMs() const { return 0; }
    // A bell due at the given moment on a device with a lead time: the device
    // starts it leadMs() early on its own, without waiting here; the play(path)
    // at its second then finds it started. Any other play or a stop drops it.
    virtual void playAhead(const QString& /*path*/, const QDateTime& /*due*/) {}
    // Length and position in milliseconds of the open sound; when nothing is
    // open, path is opened (not played) first. Once a sound has played to its
    // end, position equals length.
    virtual qint64 lengthMs(const QString& path) = 0;
    virtual qint64 positionMs(const QString& path) = 0;

    // What became of the latest play, for the bell journal. Asked without
    // side effects and without waiting; a device that cannot tell says Unknown.
    struct PlayReport
    {
        enum class Outcome
        {
            Unknown,
            Pending,
            Started,
            Failed
        };
        Outcome outcome = Outcome::Unknown;
        QString path;          // the latest play's path
        QDateTime startedAt;   // when its first sound reached the output, when known
        bool noOutput = false; // failed because no audio output could be opened
        // Why it failed (Failed), when the device knows; None otherwise.
        SoundFailure failure = SoundFailure::None;
    };
    virtual PlayReport lastPlay() const { return {}; }
    // Why the latest play went to the local output instead of the network
    // output it was meant for; empty when it went where it was meant to.
    virtual QString networkFailure() const { return {}; }
};
