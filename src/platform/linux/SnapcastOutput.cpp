#include "SnapcastOutput.h"

#include "Logging.h"
#include "PcmDecoding.h"
#include "SnapcastLink.h"
#include "SoundRendering.h"

#include <QDateTime>
#include <QHash>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using std::chrono::system_clock;

namespace {
enum class Kind
{
    None,
    Play,  // now
    Ahead, // at startAt
    Stop,
    Quit
};

enum class Route
{
    Idle,
    Waiting, // handed to the worker, not written yet
    Network, // its first chunk reached the server
    Failed,  // the server could not take it; the local output not yet asked
    Local    // playing on the local output instead
};

// How long one chunk may wait for room in the source before the server counts as gone.
constexpr milliseconds kWriteDeadline{500};
// A server reads its FIFO at the pace it plays: more than this left unread
// this long after a sound began means nobody reads it.
constexpr milliseconds kReadCheck{300};
constexpr qint64 kUnreadChunks = SnapcastOutput::kCushionChunks + 8;

bool notReading(SnapcastLink& link)
{
    link.failNotReading();
    link.drain();
    return false;
}

// A scheduled bell's stream begins with silence this long before its lead, so the
// moment the server first reads it (which sets the stream's time) is seen before the bell is placed.
constexpr milliseconds kPrime{SnapcastOutput::kLeadInMs};
// Margin around the stretch in which a new stream would be played out of time.
constexpr milliseconds kGapMargin{250};

// When the server took everything written into its FIFO (nothing left
// unread), looked at closely until the deadline; never known for TCP.
std::optional<steady_clock::time_point> whenRead(const SnapcastLink& link, const SnapcastTarget& target,
                                                 steady_clock::time_point deadline)
{
    if (target.isTcp())
        return std::nullopt;
    while (link.unread() > 0) {
        if (steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return steady_clock::now();
}

steady_clock::time_point steadyAt(system_clock::time_point at)
{
    return steady_clock::now() + std::chrono::duration_cast<steady_clock::duration>(at - system_clock::now());
}

QDateTime wallClockAt(steady_clock::time_point at)
{
    return QDateTime::currentDateTime().addMSecs(
        std::chrono::duration_cast<milliseconds>(at - steady_clock::now()).count());
}

// How often the link is looked at between bells.
constexpr milliseconds kIdleLook{100};
// Decoded sounds kept for their next bell.
constexpr int kKeptSounds = 6;
} // namespace

struct SnapcastOutput::Shared
{
    std::mutex mutex;
    std::condition_variable wake;

    // The latest command; only the latest counts.
    Kind kind = Kind::None;
    QString path;
    QDateTime due;                  // Ahead: the bell's second
    system_clock::time_point start; // Ahead: when its stream begins (its silent lead-in)
    quint64 generation = 0;
    bool consumed = false; // Ahead: its play(path) at the second has come

    // What became of it.
    Route route = Route::Idle;
    QDateTime audibleAt;
    qint64 lengthMs = 0;
    QString networkFailure;

    // Sounds to decode while idle, and those decoded.
    QStringList wanted;
    QHash<QString, QByteArray> decoded;
    QStringList decodedOrder;
};

SnapcastOutput::SnapcastOutput(SnapcastTarget target, SoundDevice& local)
    : m_target(std::move(target)), m_local(local), m_shared(std::make_shared<Shared>())
{
    qCInfo(lcSound) << "bells go through Snapcast:" << m_target.text();
    m_worker = std::thread([this] { run(); });
}

SnapcastOutput::~SnapcastOutput()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->kind = Kind::Quit;
        ++m_shared->generation;
    }
    m_shared->wake.notify_all();
    m_worker.join();
}

void SnapcastOutput::play(const QString& path)
{
    Shared& shared = *m_shared;
    std::unique_lock lock(shared.mutex);
    const bool startedAhead = shared.kind == Kind::Ahead && !shared.consumed && shared.path == path &&
                              std::abs(shared.due.msecsTo(QDateTime::currentDateTime())) <= kSameBellMs;
    if (startedAhead) {
        // The bell's second: its audio is on its way, or the local output takes it now.
        shared.consumed = true;
        const bool failed = shared.route == Route::Failed;
        const quint64 generation = shared.generation;
        lock.unlock();
        if (failed)
            fallBack(generation);
        return;
    }
    const bool wasLocal = shared.route == Route::Local;
    shared.kind = Kind::Play;
    shared.path = path;
    shared.due = {};
    shared.consumed = true;
    shared.route = Route::Waiting;
    shared.networkFailure.clear();
    ++shared.generation;
    lock.unlock();
    shared.wake.notify_all();
    if (wasLocal)
        m_local.stop(); // the last play wins on either output
}

void SnapcastOutput::playAhead(const QString& path, const QDateTime& due)
{
    Shared& shared = *m_shared;
    {
        const std::lock_guard lock(shared.mutex);
        if (shared.kind == Kind::Ahead && shared.path == path && shared.due == due)
            return; // told again at every beat
        shared.kind = Kind::Ahead;
        shared.path = path;
        shared.due = due;
        shared.start = system_clock::time_point(milliseconds(due.toMSecsSinceEpoch() - m_target.leadMs)) - kPrime;
        shared.consumed = false;
        shared.networkFailure.clear();
        // A sound still playing goes on until this one starts; what is told from now on is this one's.
        shared.route = Route::Waiting;
        ++shared.generation;
    }
    shared.wake.notify_all();
}

void SnapcastOutput::stop()
{
    {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->kind = Kind::Stop;
        m_shared->route = Route::Idle;
        m_shared->networkFailure.clear();
        ++m_shared->generation;
    }
    m_shared->wake.notify_all();
    m_local.stop();
}

void SnapcastOutput::prepare(const QString& path)
{
    m_local.prepare(path); // the stand-in is ready too
    {
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->decoded.contains(path) || m_shared->wanted.contains(path))
            return;
        m_shared->wanted.append(path);
    }
    m_shared->wake.notify_all();
}

void SnapcastOutput::expect(const QStringList& paths)
{
    m_local.expect(paths);
}

qint64 SnapcastOutput::lengthMs(const QString& path)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->path == path && (m_shared->route == Route::Network || m_shared->route == Route::Waiting))
            return m_shared->route == Route::Network ? m_shared->lengthMs : -1;
    }
    return m_local.lengthMs(path);
}

qint64 SnapcastOutput::positionMs(const QString& path)
{
    {
        const std::lock_guard lock(m_shared->mutex);
        if (m_shared->path == path && m_shared->route == Route::Waiting)
            return 0;
        if (m_shared->path == path && m_shared->route == Route::Network) {
            const qint64 played = m_shared->audibleAt.msecsTo(QDateTime::currentDateTime());
            return std::clamp<qint64>(played, 0, m_shared->lengthMs);
        }
    }
    return m_local.positionMs(path);
}

SoundDevice::PlayReport SnapcastOutput::lastPlay() const
{
    using Outcome = PlayReport::Outcome;
    const std::lock_guard lock(m_shared->mutex);
    const Shared& shared = *m_shared;
    switch (shared.route) {
    case Route::Idle:
        return {};
    case Route::Waiting:
    case Route::Failed:
        return {Outcome::Pending, shared.path, {}, false, SoundFailure::None};
    case Route::Network:
        return {Outcome::Started, shared.path, shared.audibleAt, false, SoundFailure::None};
    case Route::Local:
        break;
    }
    return m_local.lastPlay();
}

QString SnapcastOutput::networkFailure() const
{
    const std::lock_guard lock(m_shared->mutex);
    return m_shared->route == Route::Local ? m_shared->networkFailure : QString();
}

SystemFacts::NetworkOutput SnapcastOutput::look(const SnapcastTarget& target)
{
    SnapcastLink::blockBrokenPipeSignal();
    SnapcastLink link(target, true);
    const bool reachable = link.open();
    return {QStringLiteral("Snapcast"), target.text(), target.leadMs, reachable, reachable ? QString() : link.why()};
}

void SnapcastOutput::fallBack(quint64 generation)
{
    QString path;
    {
        const std::lock_guard lock(m_shared->mutex);
        Shared& shared = *m_shared;
        if (shared.generation != generation || shared.route != Route::Failed)
            return;
        // A bell started ahead waits for its second (its play) before it rings here.
        if (shared.kind == Kind::Ahead && !shared.consumed)
            return;
        shared.route = Route::Local;
        path = shared.path;
        qCWarning(lcSound).noquote() << "the network output failed (" + shared.networkFailure + "); " + path
                                     << "plays on the local output";
    }
    m_local.play(path);
}

void SnapcastOutput::run()
{
    SnapcastLink::blockBrokenPipeSignal();
    SnapcastLink link(m_target);
    Shared& shared = *m_shared;
    const qint64 chunkBytes = qint64(m_target.rate) * kChunkMs / 1000 * m_target.bytesPerFrame();
    quint64 handled = 0;

    // The decoded sound of path (decoded now when it is not kept), or why not.
    const auto sound = [&](const QString& path, QString& why) {
        {
            const std::lock_guard lock(shared.mutex);
            if (shared.decoded.contains(path))
                return shared.decoded.value(path);
        }
        // A file the bells play from its rendering (MIDI, WMA) is decoded from that rendering, made by
        // the local output's preparation, so its heavy decoder stays out of this process too.
        const QString rendered = SoundRendering::isRendered(path) ? m_rendering.renderedPath(path) : QString();
        PcmDecoding decoding =
            PcmDecoding::decode(rendered.isEmpty() ? path : rendered, m_target.rate, m_target.channels);
        why = decoding.failure;
        const std::lock_guard lock(shared.mutex);
        if (!decoding.samples.isEmpty()) {
            shared.decoded.insert(path, decoding.samples);
            shared.decodedOrder.append(path);
            if (shared.decodedOrder.size() > kKeptSounds)
                shared.decoded.remove(shared.decodedOrder.takeFirst());
        }
        return decoding.samples;
    };
    const auto fail = [&](quint64 generation, const QString& why) {
        {
            const std::lock_guard lock(shared.mutex);
            if (shared.generation != generation)
                return;
            shared.route = Route::Failed;
            shared.networkFailure = why;
        }
        qCWarning(lcSound).noquote() << "Snapcast output:" << why;
        QMetaObject::invokeMethod(
            &m_context, [this, generation] { fallBack(generation); }, Qt::QueuedConnection);
    };

    // When the server will have read the last thing written, for the stretch after it in which
    // a new stream would be played out of time (wroteBefore: there was a last thing).
    bool wroteBefore = false;
    steady_clock::time_point lastRead;
    const auto noteWritten = [&] {
        const qint64 unreadMs = link.unread() * 1000 / (qint64(m_target.rate) * m_target.bytesPerFrame());
        lastRead = steady_clock::now() + milliseconds(unreadMs);
    };
    // Silence at the pace it plays until the stream's next sound begins (lock held throughout
    // but while writing); false when another command came first.
    const auto keepGoing = [&](steady_clock::time_point until, quint64 generation, std::unique_lock<std::mutex>& held) {
        const QByteArray silence(chunkBytes, 0);
        for (auto next = steady_clock::now(); next + milliseconds(kChunkMs) < until; next += milliseconds(kChunkMs)) {
            if (shared.wake.wait_until(held, next, [&] { return shared.generation != generation; }))
                return false;
            held.unlock();
            const bool ok = link.write(silence.constData(), silence.size(), steady_clock::now() + kWriteDeadline);
            held.lock();
            if (!ok)
                break; // the sound's own write finds out and says why
            noteWritten();
        }
        return true;
    };

    std::unique_lock lock(shared.mutex);
    for (;;) {
        // Idle, the link is kept open (or opened as soon as the server reads), so a bell finds it ready.
        if (!shared.wake.wait_for(lock, kIdleLook,
                                  [&] { return shared.generation != handled || !shared.wanted.isEmpty(); })) {
            lock.unlock();
            link.open(milliseconds(0));
            lock.lock();
            continue;
        }
        if (shared.generation == handled) {
            // Idle: decode what the next bell will play.
            const QString path = shared.wanted.takeFirst();
            lock.unlock();
            QString ignored;
            sound(path, ignored);
            lock.lock();
            continue;
        }
        handled = shared.generation;
        const Kind kind = shared.kind;
        if (kind == Kind::Quit)
            return;
        if (kind != Kind::Play && kind != Kind::Ahead)
            continue;
        const QString path = shared.path;
        const system_clock::time_point start = shared.start;
        lock.unlock();

        QString why;
        const QByteArray samples = sound(path, why);
        // Opened ahead of the bell, so a server that is not there is known before its second.
        if (samples.isEmpty() || !link.open()) {
            fail(handled, samples.isEmpty() ? why : link.why());
            lock.lock();
            continue;
        }
        lock.lock();
        // An earlier sound still playing is no concern here: its writing ended with its last chunk.
        system_clock::time_point firstWrite = kind == Kind::Ahead ? start : system_clock::now();
        // After the server has gone idle its clients still play out what they hold (its padding
        // silence, a buffer long); a new stream then is played on from there, out of time. So the
        // stream is kept going up to a bell that would begin then, or a bell now waits it out.
        if (wroteBefore) {
            const steady_clock::time_point idleFrom = lastRead + milliseconds(m_target.dryoutMs) - kGapMargin;
            const steady_clock::time_point playedOut =
                lastRead + milliseconds(m_target.dryoutMs + m_target.bufferMs) + kGapMargin;
            const steady_clock::time_point begins = steadyAt(firstWrite);
            if (begins > idleFrom && begins < playedOut) {
                if (steady_clock::now() >= idleFrom)
                    firstWrite = system_clock::now() + (playedOut - steady_clock::now());
                else if (!keepGoing(begins, handled, lock))
                    continue; // another command came first
            }
        }
        if (shared.wake.wait_until(lock, firstWrite, [&] { return shared.generation != handled; }))
            continue; // another command came first

        // Written at the pace it plays, kCushionChunks ahead.
        lock.unlock();
        link.drain(); // what a server that was away left unread would play first
        steady_clock::time_point begun = steady_clock::now();
        QByteArray first = samples.left(chunkBytes);
        if (kind == Kind::Ahead)
            first = QByteArray(chunkBytes, 0); // the lead-in
        bool ok = link.write(first.constData(), first.size(), begun + kWriteDeadline);
        if (!ok && link.open()) // the server came back since the link was opened
            ok = link.write(first.constData(), first.size(), steady_clock::now() + kWriteDeadline);
        steady_clock::time_point heard = begun + milliseconds(m_target.leadMs);
        if (ok && kind == Kind::Ahead) {
            // The server stamps a new stream from its first read (less one chunk) and it is heard a
            // lead later; the bell's first sample goes where that is its second.
            const steady_clock::time_point read = whenRead(link, m_target, begun + milliseconds(3 * kChunkMs))
                                                      .value_or(begun + milliseconds(kChunkMs / 2));
            const steady_clock::time_point stamped = read - milliseconds(kChunkMs);
            const steady_clock::time_point soundStamp = steadyAt(start + kPrime);
            const qint64 frames = std::chrono::duration_cast<std::chrono::microseconds>(soundStamp - stamped).count() *
                                  m_target.rate / 1000000;
            const qint64 silence = std::max<qint64>(0, frames * m_target.bytesPerFrame() - chunkBytes);
            const QByteArray leadIn = QByteArray(silence, 0) + samples.left(chunkBytes);
            ok = link.write(leadIn.constData(), leadIn.size(), steady_clock::now() + kWriteDeadline);
            const milliseconds silenceMs(silence * 1000 / (qint64(m_target.rate) * m_target.bytesPerFrame()));
            begun = read + milliseconds(kChunkMs) + silenceMs;
            heard = stamped + milliseconds(kChunkMs) + silenceMs + milliseconds(m_target.leadMs);
        }
        lock.lock();
        if (!ok) {
            lock.unlock();
            fail(handled, link.why());
            lock.lock();
            continue;
        }
        wroteBefore = true;
        noteWritten();
        if (shared.generation == handled) {
            shared.route = Route::Network;
            shared.audibleAt = wallClockAt(heard);
            shared.lengthMs = samples.size() * 1000 / (qint64(m_target.rate) * m_target.bytesPerFrame());
        }
        for (qint64 offset = chunkBytes; offset < samples.size(); offset += chunkBytes) {
            const steady_clock::time_point due =
                begun + milliseconds(offset / chunkBytes * kChunkMs) - milliseconds(kCushionChunks * kChunkMs);
            // A stop or a play now ends this sound; a bell due later lets it play on until its start.
            const auto interrupted = [&] {
                return shared.generation != handled &&
                       (shared.kind != Kind::Ahead || system_clock::now() >= shared.start);
            };
            if (shared.wake.wait_until(lock, due, interrupted))
                break;
            lock.unlock();
            ok = link.write(samples.constData() + offset, std::min<qint64>(chunkBytes, samples.size() - offset),
                            steady_clock::now() + kWriteDeadline);
            // A FIFO held open by us takes writes with nobody reading: what piles up says so.
            if (ok && steady_clock::now() - begun >= kReadCheck && link.unread() > kUnreadChunks * chunkBytes)
                ok = notReading(link);
            lock.lock();
            if (!ok)
                break;
        }
        if (ok) {
            lock.unlock();
            const steady_clock::time_point drained = steady_clock::now() + kReadCheck;
            while (link.unread() > kUnreadChunks * chunkBytes && steady_clock::now() < drained)
                std::this_thread::sleep_for(milliseconds(kChunkMs));
            if (link.unread() > kUnreadChunks * chunkBytes)
                ok = notReading(link);
            lock.lock();
        }
        noteWritten();
        if (!ok) {
            // The server went during the bell: the rest is lost there; the local output plays it.
            lock.unlock();
            fail(handled, link.why());
            lock.lock();
        }
        // A command that came during the sound (a newer generation) is taken at the top.
    }
}
