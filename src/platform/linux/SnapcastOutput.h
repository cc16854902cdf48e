#pragma once

#include "SnapcastTarget.h"
#include "SoundDevice.h"
#include "SoundRendering.h"
#include "SystemFacts.h"

#include <QObject>

#include <memory>
#include <thread>

// The bells through Snapcast to the speakers of other computers, the local
// output standing in whenever the server cannot take them. Every sound is
// decoded to the stream source's raw format and written into it (a FIFO or a
// TCP connection, kept open) at the pace it plays, on a thread of its own; the
// interface thread never waits for the server, a file or GStreamer.
//
// The server stamps a new stream from its first read of it (less one chunk)
// and every client plays each stamp the lead time later. So a scheduled bell
// (playAhead) begins with a chunk of silence kLeadInMs before its lead: once
// the server is seen to read it, the bell's first sample is placed where its
// stamp makes it heard at its second, whatever the phase of the server's
// reads. Between bells nothing is written and the server goes idle (silence
// kept flowing would queue up in the FIFO and make the onset late); but a
// stream beginning after the server went idle while its clients still play
// out what they hold is played on from there, out of time: such a gap is
// bridged with silence, or a bell now waits it out.
//
// When the server is not there (a FIFO without a reader, a connection refused
// or reset) or goes away during a bell, the bell plays on the local output
// and networkFailure() says why; the next bell tries the server again.
class SnapcastOutput final : public SoundDevice
{
public:
    SnapcastOutput(SnapcastTarget target, SoundDevice& local);
    ~SnapcastOutput() override;
    SnapcastOutput(const SnapcastOutput&) = delete;
    SnapcastOutput& operator=(const SnapcastOutput&) = delete;

    void play(const QString& path) override;
    void stop() override;
    void prepare(const QString& path) override;
    void expect(const QStringList& paths) override;
    qint64 leadMs() const override { return m_target.leadMs; }
    void playAhead(const QString& path, const QDateTime& due) override;
    qint64 lengthMs(const QString& path) override;
    qint64 positionMs(const QString& path) override;
    PlayReport lastPlay() const override;
    QString networkFailure() const override;

    const SnapcastTarget& target() const { return m_target; }
    // Whether the server reads the stream now (the link opened and closed
    // again; may wait up to SnapcastLink::kOpenWait), for `lakri --check`.
    static SystemFacts::NetworkOutput look(const SnapcastTarget& target);

    // The audio is handed over this far ahead of its pace, so a late wake-up never starves the server.
    static constexpr int kChunkMs = 20;
    static constexpr int kCushionChunks = 2;
    // A scheduled bell's stream begins this long before its lead time.
    static constexpr int kLeadInMs = 60;
    // The play(path) of a bell started ahead comes within this of its second.
    static constexpr int kSameBellMs = 2000;

    struct Shared;

private:
    void run();
    void fallBack(quint64 generation);

    const SnapcastTarget m_target;
    SoundDevice& m_local;
    const SoundRendering m_rendering; // looked up only: the local output's preparation renders
    std::shared_ptr<Shared> m_shared;
    QObject m_context; // the interface thread's: where the worker's news is handled
    std::thread m_worker;
};
