#pragma once

#include "bell/BellCheck.h"

#include <QJsonObject>
#include <QThread>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

// The summary of `lakri --check` for the web page: the check runs on a thread
// of its own (it opens the schedule, probes sounds and the output), at most
// once a kFresh unless asked, and only while someone looks; the page reads the
// last result at once.
class CheckCache
{
public:
    using Run = std::function<CheckReport()>;
    static constexpr std::chrono::seconds kFresh{60};

    explicit CheckCache(Run run) : m_run(std::move(run)) {}
    ~CheckCache();
    CheckCache(const CheckCache&) = delete;
    CheckCache& operator=(const CheckCache&) = delete;

    // {siap, masalah, waktu, baris: [{masalah, teks}]}; starts a run when the last is stale.
    QJsonObject summary();
    // Runs the check again now (unless it runs already).
    void refresh();

private:
    void startLocked();

    Run m_run;
    std::mutex m_mutex;
    // A QThread, not a bare thread: the check's parts may start Qt timers.
    std::unique_ptr<QThread> m_worker;
    bool m_running = false;
    bool m_hasRun = false;
    std::chrono::steady_clock::time_point m_ranAt;
    QJsonObject m_last{{QStringLiteral("siap"), false}};
};
