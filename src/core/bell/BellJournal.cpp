/*
 * Writes the bell journal through the JournalWriter, one tab-separated line per event. Most events
 * are written at once, stamped with the clock's time. A played sound is different: it is held in
 * m_pending while a 100 ms timer asks the sound device's lastPlay() for its outcome. finish() then
 * writes each held line with its result and start time, and emits bellSettled for scheduled bells.
 * Only one sound waits at a time. A new play closes the earlier one as cut off, except a repeat of
 * the same path, which joins it and shares its outcome.
 */
#include "BellJournal.h"

#include "JournalWriter.h"
#include "platform/Clock.h"
#include "platform/SoundDevice.h"
#include "platform/SoundFailure.h"

#include <QDir>

namespace {
// The poll period. Each unsettled look adds this to waitedMs, so with kGiveUpMs at 10000 a sound
// is given up after 100 such looks.
constexpr int kFollowUpIntervalMs = 100;

// The hasil= values. finish() reports a bell as rung for kRang and for "diputar", and for no other
// value.
const QString kRang = QStringLiteral("berbunyi");
const QString kFailed = QStringLiteral("gagal");
const QString kNotKnown = QStringLiteral("belum-diketahui");

using Outcome = SoundDevice::PlayReport::Outcome;

// What the device said; a device that cannot say why is helped by a look at the file.
QString failureReason(const SoundDevice::PlayReport& report, const QString& path)
{
    // A failure the device names wins. Otherwise noOutput means OutputUnavailable, else the file
    // itself is examined. If even that finds nothing, Other is used, so a reason is always a real
    // one.
    SoundFailure failure = report.failure;
    if (failure == SoundFailure::None)
        failure = report.noOutput ? SoundFailure::OutputUnavailable : SoundFailures::ofFile(path);
    return SoundFailures::reason(failure == SoundFailure::None ? SoundFailure::Other : failure);
}

// Tabs separate fields and line breaks separate lines, so one value could otherwise split a line;
// "a\tb" is written as "a b".
QString clean(QString value)
{
    for (QChar& c : value) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    }
    return value;
}
} // namespace

BellJournal::BellJournal(JournalWriter& writer, Clock& clock, SoundDevice& sound, QObject* parent)
    : QObject(parent), m_writer(writer), m_clock(clock), m_sound(sound)
{
    // The timer is not started here; played() starts it only while an outcome is still unknown.
    setObjectName(QStringLiteral("BellJournal"));
    m_followUp.setInterval(kFollowUpIntervalMs);
    connect(&m_followUp, &QTimer::timeout, this, &BellJournal::followUp);
}

BellJournal::~BellJournal()
{
    // A sound still starting when the program ends is written as it stands.
    if (m_pending)
        finish(*m_pending, kNotKnown, {}, QStringLiteral("program berakhir sebelum suaranya mulai"));
}

QString BellJournal::defaultFilePath()
{
    // An unset, empty or relative value falls back to the home folder's .local/state.
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    if (state.isEmpty() || !QDir::isAbsolutePath(state))
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(state).filePath(QStringLiteral("Lakri/jurnal-bel.log"));
}

QString BellJournal::timeText(const QDateTime& at)
{
    // Fixing the value's own offset makes ISODateWithMs end in that offset (such as +07:00)
    // instead of leaving it out.
    return at.toOffsetFromUtc(at.offsetFromUtc()).toString(Qt::ISODateWithMs);
}

QString BellJournal::line(const QDateTime& at, const QString& kind, const Fields& fields)
{
    // Only values pass through clean(); the kind and keys are written as given, and every call in
    // this file passes them as literals.
    QString text = timeText(at) + QLatin1Char('\t') + kind;
    for (const auto& [key, value] : fields)
        text += QLatin1Char('\t') + key + QLatin1Char('=') + clean(value);
    return text;
}

void BellJournal::programStarted(const QString& version)
{
    write(QStringLiteral("mulai"), {{QStringLiteral("versi"), version}});
}

void BellJournal::programEnded()
{
    // The pending sound is written as belum-diketahui before selesai. Resetting it keeps the
    // destructor from writing it a second time, and the poll is stopped.
    if (m_pending) {
        finish(*m_pending, kNotKnown, {}, QStringLiteral("program berakhir sebelum suaranya mulai"));
        m_pending.reset();
        m_followUp.stop();
    }
    write(QStringLiteral("selesai"), {});
}

BellJournal::Fields BellJournal::bellFields(const ScheduledBell& bell)
{
    return {{QStringLiteral("jadwal"), timeText(bell.due)},
            {QStringLiteral("id"), QString::number(bell.entryId)},
            {QStringLiteral("hari"), bell.day},
            {QStringLiteral("jam"), bell.time},
            {QStringLiteral("ket"), bell.description},
            {QStringLiteral("suara"), bell.soundPath}};
}

void BellJournal::bellPlayed(const ScheduledBell& bell)
{
    played(QStringLiteral("bel"), bellFields(bell), bell.soundPath, bell.due);
}

void BellJournal::bellMissed(const ScheduledBell& bell, const QString& reason)
{
    // The two prepends run in reverse, so the line reads hasil, then alasan, then the bell's
    // fields: the same order finish() gives a played bell.
    Fields fields = bellFields(bell);
    fields.prepend({QStringLiteral("alasan"), reason});
    fields.prepend({QStringLiteral("hasil"), kFailed});
    write(QStringLiteral("bel"), fields);
    // A missed bell is settled at once, as not rung; it never waits on the device.
    emit bellSettled(bell.due, false, reason);
}

void BellJournal::repeatPlayed(const QString& soundPath)
{
    // No due time is passed, so a repeat never emits bellSettled.
    played(QStringLiteral("bel-ulang"), {{QStringLiteral("suara"), soundPath}}, soundPath);
}

BellJournal::Fields BellJournal::sourceFields(const ActionSource& source)
{
    Fields fields{{QStringLiteral("sumber"), source.name}};
    // An empty address adds no field at all, rather than an empty alamat=.
    if (!source.address.isEmpty())
        fields.append({QStringLiteral("alamat"), source.address});
    return fields;
}

void BellJournal::manualBellPlayed(const QString& soundPath, const ActionSource& source)
{
    played(QStringLiteral("bel-manual"), Fields{{QStringLiteral("suara"), soundPath}} + sourceFields(source),
           soundPath);
}

void BellJournal::soundStopped(const ActionSource& source)
{
    write(QStringLiteral("bunyi-dihentikan"), sourceFields(source));
}

void BellJournal::calendarChanged(const QString& change, const CalendarRange& range, const ActionSource& source)
{
    Fields fields{{QStringLiteral("ubah"), change},
                  {QStringLiteral("rentang"), QString::number(range.id)},
                  {QStringLiteral("mulai"), range.first.toString(Qt::ISODate)},
                  {QStringLiteral("sampai"), range.last.toString(Qt::ISODate)},
                  {QStringLiteral("jadwal"), range.timetable}};
    if (!range.note.isEmpty())
        fields.append({QStringLiteral("ket"), range.note});
    write(QStringLiteral("kalender"), fields + sourceFields(source));
}

void BellJournal::webServerFailed(const QString& reason)
{
    write(QStringLiteral("web-gagal"), {{QStringLiteral("alasan"), reason}});
}

void BellJournal::powerOff(const QDateTime& second, bool started, const QString& error)
{
    Fields fields{{QStringLiteral("jadwal"), timeText(second)},
                  {QStringLiteral("hasil"), started ? QStringLiteral("dijalankan") : QStringLiteral("gagal")}};
    // alasan= appears only when the command could not be started.
    if (!started)
        fields.append({QStringLiteral("alasan"), error});
    write(QStringLiteral("matikan-komputer"), fields);
}

void BellJournal::databaseFailed(const QDateTime& second, int number, const QString& description)
{
    write(QStringLiteral("database-gagal"), {{QStringLiteral("detik"), timeText(second)},
                                             {QStringLiteral("nomor"), QString::number(number)},
                                             {QStringLiteral("alasan"), description}});
}

void BellJournal::databaseRecovered(const QDateTime& second)
{
    write(QStringLiteral("database-pulih"), {{QStringLiteral("detik"), timeText(second)}});
}

void BellJournal::secondsCaughtUp(const QDateTime& now, int seconds)
{
    write(QStringLiteral("detik-tersusul"),
          {{QStringLiteral("sampai"), timeText(now)}, {QStringLiteral("jumlah"), QString::number(seconds)}});
}

void BellJournal::clockJumped(const QDateTime& from, const QDateTime& to)
{
    // Negative when the clock went back; 10:00:00 to 09:59:50 gives selisih-detik=-10.
    write(QStringLiteral("jam-melompat"), {{QStringLiteral("dari"), timeText(from)},
                                           {QStringLiteral("ke"), timeText(to)},
                                           {QStringLiteral("selisih-detik"), QString::number(from.secsTo(to))}});
}

void BellJournal::bellRingerChanged(const QDateTime& at, bool ringsHere, const BellRinger& other)
{
    // Taking the lock over writes no fields. Otherwise the line names the other copy, with pid
    // left blank when it is not positive. Both lines are stamped with the given time, not the
    // clock's.
    if (ringsHere) {
        write(at, QStringLiteral("bel-diambil-alih"), {});
        return;
    }
    write(at, QStringLiteral("bel-dibunyikan-lain"),
          {{QStringLiteral("oleh"), other.text()},
           {QStringLiteral("pid"), other.pid > 0 ? QString::number(other.pid) : QString()},
           {QStringLiteral("pengguna"), other.user}});
}

void BellJournal::dayChosen(const QDateTime& at, const QDate& day, const DayChoice& choice)
{
    Fields fields{{QStringLiteral("tanggal"), day.toString(Qt::ISODate)}, {QStringLiteral("jadwal"), choice.timetable}};
    if (!choice.note.isEmpty())
        fields.append({QStringLiteral("ket"), choice.note});
    // A rangeId of 0 writes no rentang= field.
    if (choice.rangeId != 0)
        fields.append({QStringLiteral("rentang"), QString::number(choice.rangeId)});
    // Set when the day's timetable is absent and the regular one rings instead; the line names
    // both.
    if (!choice.missingTimetable.isEmpty())
        fields.append({QStringLiteral("alasan"), QStringLiteral("jadwal %1 tidak ada, jadwal %2 dipakai")
                                                     .arg(choice.missingTimetable, CalendarRange::kRegular)});
    write(at, QStringLiteral("hari"), fields);
}

void BellJournal::played(const QString& kind, Fields fields, const QString& path, const QDateTime& due)
{
    // A repeat of the sound still waiting for its outcome shares that outcome.
    if (m_pending && kind == QLatin1String("bel-ulang") && path == m_pending->path) {
        m_pending->lines.append({kind, std::move(fields), {}});
        return;
    }
    // The device plays one sound at a time: an earlier sound not known to have
    // started at the last look (a tenth of a second ago at most) has been cut
    // off by this one before it was heard.
    if (m_pending) {
        finish(*m_pending, kFailed, {}, QStringLiteral("terpotong bunyi berikutnya sebelum berbunyi"));
        m_pending.reset();
    }
    // waitedMs starts at 0, which is what lets followUp's "device cannot tell" case apply only at
    // this first look.
    m_pending = Pending{{{kind, std::move(fields), due}}, path, 0};
    // Looking at once settles a sound whose outcome is already known, such as a file that fails
    // straight away, without starting the timer.
    followUp();
    if (m_pending)
        m_followUp.start();
}

void BellJournal::followUp()
{
    if (!m_pending) {
        m_followUp.stop();
        return;
    }
    // Read without waiting; this runs on the timer, ten times a second.
    const SoundDevice::PlayReport report = m_sound.lastPlay();
    Pending& pending = *m_pending;
    // The network output could not take it: said before the line of how it rang here instead.
    const bool settled = report.outcome == Outcome::Started || report.outcome == Outcome::Failed;
    if (settled && report.path == pending.path) {
        const QString networkFailure = m_sound.networkFailure();
        if (!networkFailure.isEmpty())
            write(QStringLiteral("keluaran-jaringan-gagal"),
                  {{QStringLiteral("alasan"), networkFailure}, {QStringLiteral("suara"), pending.path}});
    }
    // Unknown with no path counts as "handed over" only at the first look. At later looks the same
    // report falls through to the stopped case below.
    if (report.outcome == Outcome::Unknown && report.path.isEmpty() && pending.waitedMs == 0) {
        // A device that cannot tell: the sound was handed over, nothing more is known.
        finish(pending, QStringLiteral("diputar"), {}, {});
    } else if (report.path != pending.path && !report.path.isEmpty()) {
        // Another sound (the editor's preview) took the device before this one was heard.
        finish(pending, kFailed, {}, QStringLiteral("terpotong bunyi berikutnya sebelum berbunyi"));
    } else if (report.outcome == Outcome::Started) {
        finish(pending, kRang, report.startedAt.isValid() ? report.startedAt : m_clock.now(), {});
    } else if (report.outcome == Outcome::Failed) {
        finish(pending, kFailed, {}, failureReason(report, pending.path));
    } else if (report.outcome == Outcome::Unknown) {
        // Stopped (the editor's Stop) before anything was known.
        finish(pending, kFailed, {}, QStringLiteral("dihentikan sebelum berbunyi"));
    } else if ((pending.waitedMs += kFollowUpIntervalMs) >= kGiveUpMs) {
        finish(pending, kNotKnown, {}, QStringLiteral("suara belum mulai setelah 10 detik"));
    } else {
        // Still waiting: the pending sound and the timer stay as they are.
        return;
    }
    // Every settled case ends the wait and stops the poll.
    m_pending.reset();
    m_followUp.stop();
}

void BellJournal::finish(const Pending& pending, const QString& result, const QDateTime& startedAt, const QString& why)
{
    for (const Line& line : pending.lines) {
        Fields fields = line.fields;
        // hasil goes first. mulai is then inserted at 1, and alasan after it at 1 as well, so a
        // line reads hasil, alasan, mulai, then its own fields.
        fields.prepend({QStringLiteral("hasil"), result});
        if (startedAt.isValid())
            fields.insert(1, {QStringLiteral("mulai"), timeText(startedAt)});
        if (!why.isEmpty())
            fields.insert(1, {QStringLiteral("alasan"), why});
        // When the start is known, the line is stamped with the moment the sound began rather than
        // when it was learned.
        write(startedAt.isValid() ? startedAt : m_clock.now(), line.kind, fields);
        // Only scheduled bells carry a due time, so only they emit bellSettled.
        if (line.due.isValid())
            emit bellSettled(line.due, result == kRang || result == QLatin1String("diputar"), why);
    }
}

void BellJournal::write(const QString& kind, const Fields& fields)
{
    write(m_clock.now(), kind, fields);
}

void BellJournal::write(const QDateTime& at, const QString& kind, const Fields& fields)
{
    m_writer.append(line(at, kind, fields));
}
