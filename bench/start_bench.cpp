// Start benchmark: from starting the program to its clock window mapped on a
// private X server, against a bare Qt window of the same size started the
// same way, taken in turns. Prints the medians and their ratio.
//
// Usage: lakri-bench-start [--runs N]
#include "support/Xvfb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#ifndef LAKRI_PROGRAM_FOLDER
#error "LAKRI_PROGRAM_FOLDER must name the built program folder"
#endif
#ifndef LAKRI_BARE_WINDOW
#error "LAKRI_BARE_WINDOW must name the bare window program"
#endif

namespace {

// Deleter for the unique_ptr below, so the X connection is closed on every return, including the
// early -1 when connecting failed.
struct XcbDisconnect
{
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};

// Milliseconds from starting the program to the first window it maps; -1 when none came.
double timeToMappedWindow(const QString& display, const QString& program, const QProcessEnvironment& env,
                          const QStringList& arguments = {})
{
    // xcb_connect returns a connection object even on failure, in an error state, which is why the
    // result is checked with xcb_connection_has_error rather than against null.
    std::unique_ptr<xcb_connection_t, XcbDisconnect> x(xcb_connect(display.toUtf8().constData(), nullptr));
    if (xcb_connection_has_error(x.get()))
        return -1;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.get())).data;
    // Substructure notify on the root window reports a MapNotify for every top-level window mapped
    // on that screen; it is requested and flushed before the process starts, so the first map
    // cannot be missed.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x.get(), screen->root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(x.get());

    QProcess process;
    process.setProcessEnvironment(env);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    double mapped = -1;
    // Polls for up to 10 s, sleeping 200 µs after each empty poll; only the first MapNotify sets
    // the time, and later events are freed and ignored.
    while (timer.elapsed() < 10000 && mapped < 0) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(x.get())) {
            // The top bit of response_type marks events sent by another client; masking it off
            // lets those count as a map too.
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && mapped < 0)
                mapped = double(timer.nsecsElapsed()) / 1e6;
            std::free(event);
        }
        if (mapped < 0)
            QThread::usleep(200);
    }
    // The program is killed after each measurement or timeout, so the next run starts with no
    // instance of it still running.
    process.kill();
    process.waitForFinished(3000);
    return mapped;
}

// Sorts its own copy; with an even count it takes the upper middle value, e.g. 4 values give index
// 2. Failed runs enter as -1 and sort to the front.
double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int runs = 15;
    // Reads only "--runs N" with N after it: "--runs" as the last argument leaves 15, and N of 0,
    // negative or non-numeric becomes 1 (atoi gives 0, std::max gives 1).
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--runs")
            runs = std::max(1, atoi(argv[i + 1]));

    Xvfb xvfb;
    if (!xvfb.isRunning()) {
        std::fprintf(stderr, "Xvfb is not installed\n");
        return 1;
    }
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // All these folders point at one empty temporary folder, so each start finds no earlier
    // settings, state or cache.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
        env.insert(QString::fromLatin1(name), home.path());
    env.insert(QStringLiteral("DISPLAY"), xvfb.display());
    // Without QT_QPA_PLATFORM the started programs pick their platform themselves and can use the
    // X server named by DISPLAY.
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.insert(QStringLiteral("LC_TIME"), QStringLiteral("id_ID.UTF-8"));

    const QString lakri = QStringLiteral(LAKRI_PROGRAM_FOLDER "/lakri");
    const QString bare = QStringLiteral(LAKRI_BARE_WINDOW);
    // These two results are discarded.
    timeToMappedWindow(xvfb.display(), lakri, env); // warm the file cache for both
    timeToMappedWindow(xvfb.display(), bare, env);
    std::vector<double> program, yardstick, withText;
    // The three programs are started in turn, so a change in machine load during the bench affects
    // all three series alike.
    for (int i = 0; i < runs; ++i) {
        program.push_back(timeToMappedWindow(xvfb.display(), lakri, env));
        yardstick.push_back(timeToMappedWindow(xvfb.display(), bare, env));
        withText.push_back(timeToMappedWindow(xvfb.display(), bare, env, {QStringLiteral("--text")}));
    }
    // A ratio of 0 stands for a zero median in the divisor, which only an empty series gives.
    const double p = median(program), b = median(yardstick), t = median(withText);
    std::printf("start to a mapped window (%d runs each, medians): lakri %.1f ms, bare Qt window %.1f ms, ratio %.2f; "
                "bare window with one label %.1f ms, ratio %.2f\n",
                runs, p, b, b > 0 ? p / b : 0.0, t, t > 0 ? p / t : 0.0);
    return 0;
}
