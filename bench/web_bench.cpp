// The web page beside the bells: the server with a real BellService on a fake
// clock. Prints
//   lookup   the per-second beat (followed file, lookup, the page's data made
//            anew) p50/p99/max, with the server off, then on with 50 phones
//            refreshing once a second (another process, libcurl, a thread and
//            a local address each, a new connection per refresh)
//   load     the page's first load, request to last byte: "/" alone, and
//            "/" with its script and style (a fresh connection each), idle and
//            under the 50 phones
//   memory   this process's resident memory with the server off, on and idle,
//            and on under the 50 phones (the phones' memory is their process's)
// Targets: first load <= 100 ms, lookup p99 as with the server off, memory on
// <= 10 MB above off.
//
// Usage: lakri-bench-web [--quick] [--seconds N]   (N seconds of beats each way; default 30, --quick 5)
#include "bell/BellService.h"
#include "core/web/HttpClient.h"
#include "services/StaffPassword.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"
#include "support/EngineTestProgram.h"
#include "support/RawConnection.h"
#include "web/WebService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

const QString kPassword = QStringLiteral("petugas-piket");
constexpr int kPhones = 50;

double percentile(std::vector<double> values, double share)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values.at(std::min(values.size() - 1, size_t(share * double(values.size()))));
}

double residentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    return 0;
}

// The phones: one login, then kPhones threads each refreshing the page's data
// once a second from its own local address until stdin closes.
int runPhones(const QByteArray& base)
{
    HttpRequest login;
    login.method = "POST";
    login.url = base + "/api/masuk";
    login.body = "sandi=" + QUrl::toPercentEncoding(kPassword);
    const HttpAnswer in = fetch(login);
    if (in.status != 200) {
        std::fprintf(stderr, "phones: login failed: %ld %s\n", in.status, in.error.constData());
        return 1;
    }
    const QByteArray cookie = in.header("set-cookie").split(';').first();
    std::atomic<bool> stop{false};
    std::atomic<long> answered{0};
    std::atomic<long> failed{0};
    std::vector<std::thread> phones;
    for (int i = 0; i < kPhones; ++i) {
        phones.emplace_back([&, i] {
            HttpRequest refresh;
            refresh.url = base + "/api/keadaan";
            refresh.cookie = cookie;
            refresh.fromAddress = "127.0.1." + QByteArray::number(i + 1);
            // Spread over the second, as phones are.
            std::this_thread::sleep_for(std::chrono::milliseconds(1000 * i / kPhones));
            while (!stop) {
                const auto next = std::chrono::steady_clock::now() + std::chrono::seconds(1);
                (fetch(refresh).status == 200 ? answered : failed)++;
                std::this_thread::sleep_until(next);
            }
        });
    }
    std::printf("ready\n");
    std::fflush(stdout);
    char ignored[64];
    while (std::fgets(ignored, sizeof ignored, stdin)) {
    }
    stop = true;
    for (std::thread& phone : phones)
        phone.join();
    std::printf("answered %ld failed %ld\n", answered.load(), failed.load());
    return 0;
}

struct Beats
{
    std::vector<double> ms;
};

// Beats every 20 ms of real time for seconds, the fake clock a second on at each.
Beats beatFor(EngineTestProgram& program, BellService& bells, int seconds)
{
    Beats beats;
    QElapsedTimer run;
    run.start();
    QElapsedTimer one;
    while (run.elapsed() < seconds * 1000) {
        program.clock.set(program.clock.now().addSecs(1));
        one.start();
        bells.beat();
        beats.ms.push_back(double(one.nsecsElapsed()) / 1e6);
        QCoreApplication::processEvents(); // the web page's queued calls, the check
        QThread::msleep(20);
    }
    return beats;
}

void printBeats(const char* what, const Beats& beats)
{
    std::printf("lookup   %-34s p50 %.3f ms  p99 %.3f ms  max %.3f ms  (%zu beats)\n", what, percentile(beats.ms, 0.5),
                percentile(beats.ms, 0.99), percentile(beats.ms, 1.0), beats.ms.size());
}

void printFirstLoad(const char* what, const QByteArray& base)
{
    std::vector<double> page;
    std::vector<double> whole;
    for (int i = 0; i < 20; ++i) {
        QElapsedTimer timer;
        timer.start();
        HttpRequest request;
        request.url = base + "/";
        const bool ok = fetch(request).status == 200;
        page.push_back(double(timer.nsecsElapsed()) / 1e6);
        for (const char* file : {"/app.js", "/style.css"}) {
            request.url = base + file;
            fetch(request);
        }
        whole.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (!ok)
            std::printf("load     %s: the page did not answer\n", what);
    }
    std::printf("load     %-34s \"/\" median %.2f ms max %.2f ms; with script and style median %.2f ms max %.2f ms\n",
                what, percentile(page, 0.5), percentile(page, 1.0), percentile(whole, 0.5), percentile(whole, 1.0));
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.value(1) == QLatin1String("--phones"))
        return runPhones(arguments.value(2).toLatin1());
    int seconds = arguments.contains(QStringLiteral("--quick")) ? 5 : 30;
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--seconds")); at > 0)
        seconds = arguments.value(at + 1).toInt();

    EngineTestProgram program;
    program.openSchedule();
    program.clock.set(QDateTime(QDate(2026, 12, 14), QTime(7, 0))); // a Monday of the shipped schedule
    BellService bells(program.engine);
    bells.start();
    bells.ticker().stop(); // the bench beats
    WebService web(program.engine, bells, [] { return CheckReport{}; });
    const int port = freeLocalPort();
    program.settings.write(SettingsKeys::JaringanPort, QString::number(port));
    program.settings.write(SettingsKeys::JaringanAlamat, QStringLiteral("127.0.0.1"));
    if (!StaffPassword(program.registry).store(kPassword)) {
        std::fprintf(stderr, "the staff password could not be stored\n");
        return 1;
    }
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(port);

    beatFor(program, bells, 1); // warm: the day read, caches filled
    const double offMb = residentMb();
    printBeats("server off", beatFor(program, bells, seconds));

    program.settings.write(SettingsKeys::Jaringan, QStringLiteral("Y"));
    web.follow();
    if (!web.isServing()) {
        std::fprintf(stderr, "the server did not start\n");
        return 1;
    }
    printFirstLoad("idle", base);
    printBeats("server on, idle", beatFor(program, bells, std::max(1, seconds / 3)));
    const double idleMb = residentMb();

    QProcess phones;
    phones.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    phones.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--phones"), QString::fromLatin1(base)});
    // The phones log in (Argon2id on the server's thread) while the bells beat on.
    while (!phones.canReadLine() && phones.state() != QProcess::NotRunning) {
        beatFor(program, bells, 1);
        phones.waitForReadyRead(10);
    }
    if (phones.readLine().trimmed() != "ready") {
        std::fprintf(stderr, "the phones did not start\n");
        return 1;
    }
    printBeats("server on, 50 phones refreshing", beatFor(program, bells, seconds));
    printFirstLoad("under 50 phones", base);
    const double busyMb = residentMb();
    phones.closeWriteChannel();
    while (phones.state() != QProcess::NotRunning) {
        QCoreApplication::processEvents();
        phones.waitForFinished(50);
    }
    std::printf("phones   %s\n", phones.readAll().trimmed().constData());
    std::printf("memory   server off %.1f MB, on idle %.1f MB (+%.1f), on under 50 phones %.1f MB (+%.1f)\n", offMb,
                idleMb, idleMb - offMb, busyMb, busyMb - offMb);
    web.stop();
    return 0;
}
