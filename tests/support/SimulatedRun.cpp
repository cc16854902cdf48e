#include "SimulatedRun.h"

#include "bell/BellHeartbeat.h"
#include "EngineTestProgram.h"
#include "store/DayNames.h"
#include "store/TimeText.h"

#include <QHash>
#include <QSet>

SimulationResult simulateBells(const QDateTime& from, const QDateTime& to, int entries, quint32 seed)
{
    EngineTestProgram program;
    program.openSchedule();
    program.connection.timetable().removeAll();
    // The high bits of a linear congruential generator; its low bits repeat quickly.
    auto random = [&seed] { return (seed = seed * 1664525u + 1013904223u) >> 8; };

    const QDateTime firstSecond(from.date(), QTime(from.time().hour(), from.time().minute(), from.time().second()));
    QSet<QString> seconds;  // (day, second) pairs that have entries
    QSet<QString> mustRing; // the first entry of each: the one that rings
    SimulationResult result;
    auto add = [&](int day, const QString& time) {
        const QString path = QStringLiteral("/sim/%1/%2/%3").arg(day).arg(time).arg(result.entries++);
        program.connection.timetable().add({DayNames::name(day), time, path, QStringLiteral("SIM"), day});
        const QString key = QString::number(day) + time;
        if (!seconds.contains(key)) {
            seconds.insert(key);
            // Only seconds inside the run can ring.
            for (QDate date = from.date(); date <= to.date(); date = date.addDays(1)) {
                const QDateTime at(date, QTime::fromString(time, QStringLiteral("HH:mm:ss")));
                if (date.dayOfWeek() == day && at >= firstSecond && at < to)
                    mustRing.insert(path);
            }
        }
    };
    for (int day = 1; day <= 7; ++day) {
        add(day, QStringLiteral("07:00:00"));
        add(day, QStringLiteral("07:00:00")); // second of a pair: must never ring
        add(day, QStringLiteral("00:00:00"));
        add(day, QStringLiteral("23:59:59"));
    }
    const qint64 span = from.secsTo(to);
    while (result.entries < entries) {
        // Half the entries fall inside the run, so a short run still rings plenty.
        const QDateTime at = (random() % 2) ? from.addSecs(qint64(random() % quint32(span))) : from;
        const int second = (random() % 2) ? at.time().msecsSinceStartOfDay() / 1000 : int(random() % 86400);
        const int day = (random() % 2) ? at.date().dayOfWeek() : int(random() % 7) + 1;
        add(day, TimeText::from(second / 3600, second / 60 % 60, second % 60));
    }

    QDateTime now = from;
    program.clock.set(now);
    BellHeartbeat heartbeat(program.engine);
    heartbeat.start();
    heartbeat.ticker().stop();
    for (;;) {
        const quint32 r = random() % 1000;
        int step = 1000 + int(r % 40) - 20; // ordinary jitter
        if (r < 7)
            step = 2100; // a late tick: one second is never shown
        else if (r < 14)
            step = 450; // two ticks in one second
        now = now.addMSecs(step);
        if (now >= to)
            break;
        program.clock.set(now);
        heartbeat.beat();
        ++result.ticks;
    }
    QHash<QString, int> plays;
    for (const QString& path : program.sound.plays)
        ++plays[path];
    result.due = mustRing.size();
    for (const QString& path : mustRing) {
        const int count = plays.value(path);
        result.missed += count == 0;
        result.doubled += count > 1;
    }
    for (auto it = plays.begin(); it != plays.end(); ++it)
        result.wrong += !mustRing.contains(it.key());
    return result;
}
