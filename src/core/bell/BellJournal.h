#pragma once

#include "BellEvents.h"

#include <QList>
#include <QObject>
#include <QTimer>

#include <optional>
#include <utility>

class Clock;
class JournalWriter;
class SoundDevice;

// The bell journal: one line per bell, repeat, manual bell, power-off,
// program start and end and per failure on the bell path, and one (`hari`)
// when the school calendar's choice of a day is made or changes (a holiday
// rings nothing) and one (`kalender`) per change the web page makes to the calendar, so "why didn't the bell ring?" has
// an answer the next day. A line is tab-separated: the ISO-8601 time, the kind, then key=value fields.
//
// A sound is started before it is told here; whether it really played is
// learned afterwards from the device (asked ten times a second, without
// waiting), and the line is written then, with the moment its sound began.
// Every scheduled bell gets one `bel` line: `hasil=berbunyi` only when its
// sound reached the output, else why not in `alasan=` (Indonesian). A sound
// meant for the network output that played here instead is preceded by a
// `keluaran-jaringan-gagal` line saying why.
class BellJournal final : public QObject, public BellEvents
{
    Q_OBJECT
public:
    using Fields = QList<std::pair<QString, QString>>;

    BellJournal(JournalWriter& writer, Clock& clock, SoundDevice& sound, QObject* parent = nullptr);
    ~BellJournal() override;

    // $XDG_STATE_HOME/Lakri/jurnal-bel.log (~/.local/state when unset), read at the call.
    static QString defaultFilePath();
    // One journal line; tabs and line breaks in values become blanks.
    static QString line(const QDateTime& at, const QString& kind, const Fields& fields);
    // The time as the journal writes it: local time with milliseconds and its UTC offset.
    static QString timeText(const QDateTime& at);

    void programStarted(const QString& version);
    void programEnded();

    void bellPlayed(const ScheduledBell& bell) override;
    void bellMissed(const ScheduledBell& bell, const QString& reason) override;
    void repeatPlayed(const QString& soundPath) override;
    void manualBellPlayed(const QString& soundPath, const ActionSource& source) override;
    void soundStopped(const ActionSource& source) override;
    void calendarChanged(const QString& change, const CalendarRange& range, const ActionSource& source) override;
    void webServerFailed(const QString& reason) override;
    void powerOff(const QDateTime& second, bool started, const QString& error) override;
    void databaseFailed(const QDateTime& second, int number, const QString& description) override;
    void databaseRecovered(const QDateTime& second) override;
    void secondsCaughtUp(const QDateTime& now, int seconds) override;
    void clockJumped(const QDateTime& from, const QDateTime& to) override;
    void bellRingerChanged(const QDateTime& at, bool ringsHere, const BellRinger& other) override;
    void dayChosen(const QDateTime& at, const QDate& day, const DayChoice& choice) override;

signals:
    // A scheduled bell's outcome, as its `bel` line says it: rang, or why not
    // (what a page of today's bells shows).
    void bellSettled(const QDateTime& due, bool rang, const QString& reason);

public:
    // How long a sound may take to start before its line says so.
    static constexpr int kGiveUpMs = 10000;

private:
    struct Line
    {
        QString kind;
        Fields fields;
        QDateTime due; // a scheduled bell's second; invalid for other lines
    };
    // Lines waiting for one play's outcome: a bell, and its repeat when the
    // repeat came before the bell's outcome was known (a file that fails at once).
    struct Pending
    {
        QList<Line> lines;
        QString path;
        int waitedMs = 0;
    };

    static Fields bellFields(const ScheduledBell& bell);
    void played(const QString& kind, Fields fields, const QString& path, const QDateTime& due = {});
    static Fields sourceFields(const ActionSource& source);
    void followUp();
    void finish(const Pending& pending, const QString& result, const QDateTime& startedAt, const QString& why);
    void write(const QString& kind, const Fields& fields);
    void write(const QDateTime& at, const QString& kind, const Fields& fields);

    JournalWriter& m_writer;
    Clock& m_clock;
    SoundDevice& m_sound;
    std::optional<Pending> m_pending;
    QTimer m_followUp;
};
