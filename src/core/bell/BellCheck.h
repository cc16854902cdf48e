#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

struct BellEntry;
class LocaleInfo;
class ProgramFolder;
class ScheduleConnection;
class SettingsStore;
class SoundFileProbe;
class SystemFacts;

// One line of the check's report.
struct CheckFinding
{
    enum class Kind
    {
        Ok,
        Problem,
        Note
    };
    Kind kind = Kind::Ok;
    QString text;
};

struct CheckReport
{
    QString schedulePath;
    int entryCount = 0;
    QList<CheckFinding> findings;

    int problemCount() const;
    // 0 when all is well, 1 when a problem was found (for scripts).
    int exitStatus() const { return problemCount() > 0 ? 1 : 0; }
    // The report for a person, in Indonesian.
    QString text() const;
};

// `lakri --check`: everything that would keep a bell from ringing — entries
// that can never ring, sound files (of every timetable) that are missing or cannot be decoded,
// calendar ranges naming a timetable that is not there or rings nothing,
// the power-off time, the regional day names, the computer's clock, the
// audio output, and whether Lakri runs and starts with the desktop — and,
// from the bell journal, the bells of the last day (and of today) that did not ring. The
// schedule is opened for reading only and no lock is taken, so it runs
// beside the running program.
class BellCheck
{
public:
    struct Inputs
    {
        ProgramFolder& folder;
        SettingsStore& settings;
        LocaleInfo& locale;
        SystemFacts& facts;
        SoundFileProbe& sounds;
    };

    // journalPath: the bell journal to read; none is read when empty.
    explicit BellCheck(Inputs inputs, QString journalPath = {}) : m_in(inputs), m_journalPath(std::move(journalPath)) {}

    CheckReport run();
    // The day the check looks ahead from (the school calendar); today unless told.
    void setToday(const QDate& today) { m_today = today; }

private:
    void checkSchedule(CheckReport& report);
    // The sound files of every timetable's entries, each file once.
    void checkSounds(CheckReport& report, ScheduleConnection& connection, const QList<BellEntry>& regular);
    void checkCalendar(CheckReport& report);
    void checkPowerOff(CheckReport& report);
    void checkLocale(CheckReport& report);
    void checkSystem(CheckReport& report);
    void checkAutostart(CheckReport& report);
    void checkJournal(CheckReport& report);

    Inputs m_in;
    QString m_journalPath;
    QDate m_today = QDate::currentDate();
};
