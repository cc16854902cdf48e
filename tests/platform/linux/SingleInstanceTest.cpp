// The single-instance guard against what was seen on a shared computer: a
// lock file that is not a lock, a holder that was killed or stopped, another
// account reaching the channel, a flood of connections.
#include "platform/FileDescriptor.h"
#include "platform/linux/LocalSingleInstance.h"
#include "support/Eventually.h"
#include "support/LockHolder.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <future>

#include <fcntl.h>
#include <grp.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// The uid and gid that every child from startAsNobody switches to; the skip messages call it the
// second user.
constexpr uid_t kNobody = 65534;
// The exit status a child uses when any step of becoming that user or raising its capability
// fails, so callers can skip the test instead of failing it.
constexpr int kCannotBecomeNobody = 77;

sockaddr_un addressOf(const QString& path)
{
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    // At most sizeof(sun_path) - 1 bytes are copied, so the zeroed last byte stays the terminator.
    // A longer name is cut short without notice: on Linux a 130-byte path keeps only its first 107
    // bytes.
    std::memcpy(address.sun_path, name.constData(), std::min(size_t(name.size()), sizeof(address.sun_path) - 1));
    return address;
}

// Connections that connect and then say nothing.
std::vector<FileDescriptor> silentConnections(const QString& socketPath, int count)
{
    const sockaddr_un address = addressOf(socketPath);
    std::vector<FileDescriptor> connections;
    for (int i = 0; i < count; ++i) {
        // Non-blocking, so connect() returns at once even when the listener's backlog is full. Its
        // result is ignored, so a connection that was refused still adds a descriptor.
        FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address));
        connections.push_back(std::move(fd));
    }
    return connections;
}

bool closedByTheOtherEnd(int fd)
{
    pollfd entry = {fd, POLLIN, 0};
    char byte = 0;
    // A zero timeout makes this never block. A readable socket whose recv returns 0 (end of
    // stream) or an error counts as closed. One that yields a byte counts as open, and that byte
    // is consumed.
    return ::poll(&entry, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// Runs body in a child process as user and group 65534 ("nobody"). With
// passFolders it keeps the right to pass folder permissions, so what stops it
// is the check on the socket itself. Only system calls after fork().
pid_t startAsNobody(const std::function<int()>& body, bool passFolders)
{
    const pid_t pid = ::fork();
    // The parent gets the child's pid back at once; only the child goes on to change users.
    if (pid != 0)
        return pid;
    // Keeping capabilities across setresuid away from root is what lets the capset below raise
    // CAP_DAC_OVERRIDE afterwards. Without it the permitted set is emptied.
    if (passFolders && ::prctl(PR_SET_KEEPCAPS, 1) != 0)
        ::_exit(kCannotBecomeNobody);
    // setgroups and setresgid must come while still root. Once the uid is dropped, changing groups
    // would be refused.
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
        ::_exit(kCannotBecomeNobody);
    if (passFolders) {
        // Version 3 of the header pairs with two data structs that together hold the 64-bit sets;
        // pid 0 means this process.
        __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[2] = {};
        if (::syscall(SYS_capget, &header, data) != 0)
            ::_exit(kCannotBecomeNobody);
        // CAP_DAC_OVERRIDE is below 32, so it sits in data[0]. Only the effective set is raised,
        // which works because KEEPCAPS left it in the permitted set.
        data[0].effective |= 1u << CAP_DAC_OVERRIDE;
        if (::syscall(SYS_capset, &header, data) != 0)
            ::_exit(kCannotBecomeNobody);
    }
    ::_exit(body());
}

// The child's exit status; the event loop turns meanwhile so this process can serve it.
int finish(pid_t pid)
{
    int status = -1;
    // Polls with WNOHANG for up to 15000 ms rather than blocking in waitpid.
    const bool ended = eventually([&] { return ::waitpid(pid, &status, WNOHANG) == pid; }, 15000);
    // A child that never ends is killed and reaped, so no zombie is left behind.
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -1;
    }
    // A child ended by a signal also yields -1, the same as a timeout.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class SingleInstanceTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(QDir().mkpath(folder));
        // Owner-only access on the folder is what stops the second user in the tests that run a
        // child without the right to pass folder permissions.
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    // A later start asking from its own thread while this one's event loop
    // turns, as two processes would.
    bool laterStartIsAnswered(int waitMs = 5000)
    {
        // The later start runs on another thread, so the primary's replies on this thread can
        // reach it.
        auto answer = std::async(std::launch::async, [this, waitMs] {
            LocalSingleInstance later(folder);
            later.setAnswerWaitMs(waitMs);
            // True only when the lock is refused and the primary then confirms the activation.
            return !later.becomePrimary() && later.activatePrimary();
        });
        // The wait goes through eventually so this thread's event loop keeps serving the request.
        // A bare answer.get() would block the primary and no answer could ever come.
        eventually([&] { return answer.wait_for(0s) == std::future_status::ready; }, waitMs + 5000);
        return answer.get();
    }

    void countActivations(LocalSingleInstance& primary)
    {
        // The counter lives in the fixture, so each test checks exactly how many activations
        // reached this primary.
        QObject::connect(&primary, &SingleInstance::activationRequested, [this] { ++activations; });
    }

    QTemporaryDir dir;
    // Built from dir, so dir must stay declared before these members.
    QString folder = dir.filePath(QStringLiteral("run"));
    QString lockPath = folder + QStringLiteral("/lakri.lock");
    QString socketPath = folder + QStringLiteral("/lakri.socket");
    int activations = 0;
};

TEST_F(SingleInstanceTest, LaterStartIsAnsweredAndBringsThePrimaryForward)
{
    LocalSingleInstance primary(folder);
    countActivations(primary);
    ASSERT_TRUE(primary.becomePrimary());
    EXPECT_TRUE(primary.isListening());
    // The running primary's pid is taken from whoever holds the lock, here this very process.
    EXPECT_EQ(LocalSingleInstance::runningPrimaryPid(folder), ::getpid());
    EXPECT_TRUE(laterStartIsAnswered());
    EXPECT_EQ(activations, 1);
    // The lock file must not be readable by group or others.
    EXPECT_EQ(QFileInfo(lockPath).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
}

TEST_F(SingleInstanceTest, WhatTheLockFileSaysDecidesNothing)
{
    for (const QByteArray& content :
         {QByteArray(), QByteArray("sampah\n"), QByteArray("1\n"), QByteArray::number(qint64(::getpid())) + '\n'}) {
        SCOPED_TRACE(content.toStdString());
        {
            // Nobody holds it: the start goes on, and the file now names this process.
            ASSERT_TRUE(writeFile(lockPath, content));
            // Even a file naming this process reports no primary while no one holds the lock.
            EXPECT_EQ(LocalSingleInstance::runningPrimaryPid(folder), 0);
            LocalSingleInstance first(folder);
            ASSERT_TRUE(first.becomePrimary());
            EXPECT_EQ(LocalSingleInstance::runningPrimaryPid(folder), ::getpid());
        }
        // Held by another process, whatever it wrote: no second primary.
        LockHolder holder(folder, content, false);
        ASSERT_TRUE(holder.isHolding());
        LocalSingleInstance second(folder);
        EXPECT_FALSE(second.becomePrimary());
        EXPECT_NE(LocalSingleInstance::runningPrimaryPid(folder), 0);
    }
}

TEST_F(SingleInstanceTest, KilledHolderLeavesTheLockAndItsSocketFileFree)
{
    LockHolder holder(folder, "sampah", true);
    ASSERT_TRUE(holder.isHolding());
    LocalSingleInstance later(folder);
    EXPECT_FALSE(later.becomePrimary());

    holder.kill();
    // The killed holder leaves a stale socket file, which the next primary must replace before it
    // can listen.
    ASSERT_TRUE(QFile::exists(socketPath)) << "the dead holder's socket file is still there";
    EXPECT_EQ(LocalSingleInstance::runningPrimaryPid(folder), 0);
    LocalSingleInstance next(folder);
    countActivations(next);
    ASSERT_TRUE(next.becomePrimary());
    EXPECT_TRUE(next.isListening());
    EXPECT_TRUE(laterStartIsAnswered());
    EXPECT_EQ(activations, 1);
}

TEST_F(SingleInstanceTest, StoppedHolderIsNeitherAnsweredNorReplaced)
{
    for (const bool listens : {true, false}) {
        SCOPED_TRACE(listens ? "listening, stopped" : "not listening");
        // The file names a pid other than the holder's; only the held lock matters.
        LockHolder holder(folder, QByteArray::number(qint64(::getpid() + 1)), listens);
        ASSERT_TRUE(holder.isHolding());
        holder.signal(SIGSTOP);
        LocalSingleInstance later(folder);
        later.setAnswerWaitMs(500);
        EXPECT_FALSE(later.becomePrimary());
        // With nobody answering, activatePrimary gives up after the 500 ms wait set above.
        EXPECT_FALSE(later.activatePrimary()) << "returns when its wait is over";
        holder.signal(SIGCONT);
        EXPECT_FALSE(later.becomePrimary()) << "still held after it goes on";
    }
}

TEST_F(SingleInstanceTest, OverlongSocketPathLeavesTheLockWorkingWithoutAListener)
{
    QString deep = folder;
    // Each pass adds 24 bytes, so the path ends up past 120 bytes. With "/lakri.socket" appended
    // it is too long for sun_path.
    while (QFile::encodeName(deep).size() < 120)
        deep += QStringLiteral("/folder-with-a-long-name");
    ASSERT_TRUE(QDir().mkpath(deep));
    QFile::setPermissions(deep, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    LocalSingleInstance primary(deep);
    ASSERT_TRUE(primary.becomePrimary());
    // The lock is held, but no listener can be bound at that path.
    EXPECT_FALSE(primary.isListening());
    LocalSingleInstance later(deep);
    EXPECT_FALSE(later.becomePrimary());
    EXPECT_FALSE(later.activatePrimary());
}

TEST_F(SingleInstanceTest, AnotherUserCannotReachTheChannelNorPutAnythingBesideIt)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user (uid 65534)";
    LocalSingleInstance primary(folder);
    countActivations(primary);
    ASSERT_TRUE(primary.becomePrimary());
    // QDir::System is included so socket files count too; the listing must be unchanged after the
    // child runs.
    const QStringList before = QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);

    const sockaddr_un address = addressOf(socketPath);
    const QByteArray squat = QFile::encodeName(folder + QStringLiteral("/lakri.socket.new"));
    const QByteArray lock = QFile::encodeName(lockPath);
    const int status = finish(startAsNobody(
        [&] {
            int reached = 0;
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
                reached |= 1;
            if (::open(squat.constData(), O_CREAT | O_WRONLY, 0666) >= 0)
                reached |= 2;
            if (::open(lock.constData(), O_RDONLY) >= 0)
                reached |= 4;
            return reached;
        },
        false));
    if (status == kCannotBecomeNobody)
        GTEST_SKIP() << "cannot become uid 65534 here";
    EXPECT_EQ(status, 0) << "1: connected, 2: created a file, 4: opened the lock";
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), before);
    EXPECT_EQ(activations, 0);
    EXPECT_TRUE(laterStartIsAnswered()) << "this user's own start is still answered";
}

TEST_F(SingleInstanceTest, AnotherUsersRequestIsClosedUnansweredEvenPastTheFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user (uid 65534)";
    LocalSingleInstance primary(folder);
    countActivations(primary);
    ASSERT_TRUE(primary.becomePrimary());

    const sockaddr_un address = addressOf(socketPath);
    const int status = finish(startAsNobody(
        [&] {
            // Here the child can pass the folder, so only the primary's own check on the peer
            // stands between it and an activation.
            const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
                return 10;
            if (::write(fd, "activate\n", 9) != 9)
                return 11;
            pollfd entry = {fd, POLLIN, 0};
            if (::poll(&entry, 1, 10000) != 1)
                return 12; // neither answered nor closed
            char answer[8] = {};
            // read returns 0 when the primary closed the connection unanswered (status 0); any
            // data read means it was answered (status 1).
            return ::read(fd, answer, sizeof(answer)) > 0 ? 1 : 0;
        },
        true));
    if (status == kCannotBecomeNobody)
        GTEST_SKIP() << "cannot become uid 65534 with the right to pass folder permissions here";
    EXPECT_EQ(status, 0) << "1: answered, 10: could not connect, 12: left open";
    EXPECT_EQ(activations, 0);
}

TEST_F(SingleInstanceTest, ServerOfAnotherUserIsNotObeyed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as a second user (uid 65534)";
    // Another user's process on the socket's name, answering "ok" to anyone.
    const sockaddr_un address = addressOf(socketPath);
    // A pipe tells the parent when the other user's server is bound and listening.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t squatter = startAsNobody(
        [&] {
            const int server = ::socket(AF_UNIX, SOCK_STREAM, 0);
            if (::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
                ::listen(server, 4) != 0)
                return 10;
            if (::write(ready[1], "!", 1) != 1)
                return 11;
            // The loop never returns; the child ends only through SIGKILL from the parent.
            for (;;) {
                const int peer = ::accept(server, nullptr, nullptr);
                if (peer >= 0 && ::write(peer, "ok\n", 3) == 3)
                    ::close(peer);
            }
        },
        true);
    ::close(ready[1]);
    char byte = 0;
    // The parent has closed its write end, so if the child exits without writing, read returns 0
    // instead of hanging.
    const bool listening = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    if (!listening) {
        const int status = finish(squatter);
        if (status == kCannotBecomeNobody)
            GTEST_SKIP() << "cannot become uid 65534 with the right to pass folder permissions here";
        FAIL() << "the squatter could not listen: " << status;
    }
    LocalSingleInstance later(folder);
    // An "ok" from a server owned by another user must not count as a confirmed activation.
    EXPECT_FALSE(later.activatePrimary());
    ::kill(squatter, SIGKILL);
    // Reaps the killed child.
    finish(squatter);
}

TEST_F(SingleInstanceTest, FloodOfSilentConnectionsIsCutAndTheNextStartAnswered)
{
    LocalSingleInstance primary(folder);
    countActivations(primary);
    ASSERT_TRUE(primary.becomePrimary());
    const std::vector<FileDescriptor> flood = silentConnections(socketPath, 40);
    const auto closed = [&] {
        return std::count_if(flood.begin(), flood.end(),
                             [](const FileDescriptor& fd) { return closedByTheOtherEnd(fd.get()); });
    };
    // The connections beyond kMaxPeers must be closed first; only the served ones may still be
    // open at this point.
    ASSERT_TRUE(eventually([&] { return closed() >= 40 - LocalSingleInstance::kMaxPeers; }));
    EXPECT_LT(closed(), 40) << "the extra ones are closed at once, the few served ones only when idle";
    EXPECT_TRUE(eventually([&] { return closed() == 40; }));
    // A second flood is kept open while the real later start runs, and that start must still be
    // answered.
    const std::vector<FileDescriptor> more = silentConnections(socketPath, 40);
    EXPECT_TRUE(laterStartIsAnswered());
    EXPECT_EQ(activations, 1);
}

// Captures the program's warnings for one test.
class Warnings
{
public:
    Warnings()
    {
        // A captureless lambda is needed to convert to QtMessageHandler, so the active instance is
        // reached through a static pointer. Only one may exist at a time.
        s_current = this;
        m_previous = qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& text) { s_current->m_texts << text; });
    }
    ~Warnings()
    {
        // Restores whichever handler was installed before this one.
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    bool contains(const QString& part) const
    {
        return std::any_of(m_texts.begin(), m_texts.end(), [&](const QString& text) { return text.contains(part); });
    }

private:
    static inline Warnings* s_current = nullptr;
    QtMessageHandler m_previous = nullptr;
    QStringList m_texts;
};

// Lowers this process's open-file limit for a while.
class FileLimit
{
public:
    explicit FileLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_old);
        rlimit lowered = m_old;
        lowered.rlim_cur = soft;
        ::setrlimit(RLIMIT_NOFILE, &lowered);
    }
    ~FileLimit() { ::setrlimit(RLIMIT_NOFILE, &m_old); }

private:
    rlimit m_old = {};
};

TEST_F(SingleInstanceTest, ListenerStoppedByAFailedAcceptIsReopened)
{
    LocalSingleInstance primary(folder);
    countActivations(primary);
    ASSERT_TRUE(primary.becomePrimary());
    Warnings warnings;
    {
        std::vector<FileDescriptor> flood = silentConnections(socketPath, 10);
        // No descriptor left for accept(): Qt gives the listener up.
        FileDescriptor probe(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        // The lowest free descriptor, found by opening /dev/null and closing the descriptor again.
        const int lowestFree = probe.get();
        probe = FileDescriptor();
        // The soft limit equals that number, so every lower descriptor is in use. For example,
        // with 20 free, descriptors 0 to 19 are all taken and accept() fails for lack of one.
        const FileLimit limit{rlim_t(lowestFree)};
        // Still inside the block, so the limit and the flood remain in force until the listener
        // gives up.
        ASSERT_TRUE(eventually([&] { return warnings.contains(QStringLiteral("listener stopped")); }))
            << "accept() never failed";
    }
    // After the block the limit is restored and the flood closed, and the primary must reopen its
    // listener by itself.
    EXPECT_TRUE(eventually([&] { return primary.isListening(); }));
    EXPECT_TRUE(laterStartIsAnswered());
    EXPECT_EQ(activations, 1);
}

} // namespace
