#include "SchedulePrintout.h"

#include "OffThread.h"
#include "platform/AtomicFile.h"
#include "platform/Clock.h"
#include "platform/DocumentOpener.h"
#include "platform/LocaleInfo.h"
#include "platform/Logging.h"
#include "shell/Services.h"
#include "store/DatabaseError.h"
#include "store/ScheduleConnection.h"
#include "widgets/MessageBoxes.h"

#include <QDir>
#include <QStringList>

#include <algorithm>

namespace {
const QString kSeparator = QStringLiteral("|--------|----------|--------------------------------------------|");

// Lines written one after another, with column stops: a stop pads with
// blanks up to its column, or, when the line already reaches past it, starts
// a new line blank up to that column.
class Lines
{
public:
    void add(const QString& line) { m_text += line + QStringLiteral("\r\n"); }
    void write(const QString& text) { m_line += text; }
    void stop(int column)
    {
        const int next = int(m_line.size()) + 1;
        if (next > column) {
            add(m_line);
            m_line.clear();
        }
        m_line += QString(column - 1 - int(m_line.size()), QLatin1Char(' '));
    }
    void endLine()
    {
        add(m_line);
        m_line.clear();
    }
    QString text() const { return m_text; }

private:
    QString m_text;
    QString m_line;
};
} // namespace

QString SchedulePrintout::filePath()
{
    return QDir::homePath() + QStringLiteral("/PLakri.txt");
}

QString SchedulePrintout::render(const QList<BellEntry>& entries, const QString& printedAt, const QString& timetable)
{
    Lines out;
    if (timetable == CalendarRange::kRegular) {
        out.add(QStringLiteral("                 = JADWAL VEZ ORUDUDA DEVIRUVO =                 "));
    } else {
        // The same title with the timetable's name, centred on the table's 65 characters as the title is.
        const QString title = QStringLiteral("= JADWAL VEZ ORUDUDA DEVIRUVO - %1 =").arg(timetable);
        const qsizetype left = std::max<qsizetype>(0, (65 - title.size()) / 2);
        out.add((QString(left, QLatin1Char(' ')) + title).leftJustified(65));
    }
    out.add(QString(66, QLatin1Char('=')));
    out.add(QString());
    out.add(kSeparator);
    out.add(QStringLiteral("|  Hari  |    Jam   |                  Keterangan                |"));
    out.add(kSeparator);
    bool first = true;
    int previousDay = 0;
    for (const BellEntry& entry : entries) {
        if (!first && entry.dayNumber != previousDay)
            out.add(kSeparator);
        out.write(QStringLiteral("| ") + entry.day);
        out.stop(10);
        out.write(QStringLiteral("| ") + entry.time);
        out.stop(21);
        out.write(QStringLiteral("| ") + entry.note);
        out.stop(66);
        out.write(QStringLiteral("|"));
        out.endLine();
        previousDay = entry.dayNumber;
        first = false;
    }
    out.add(kSeparator);
    out.add(QString());
    out.add(QStringLiteral("Jumlah: %1 Record").arg(entries.size()));
    out.add(QStringLiteral("Print :") + printedAt);
    out.add(creditLine());
    return out.text();
}

void SchedulePrintout::print()
{
    QString text;
    try {
        const QDateTime now = m_services.clock.now();
        text =
            render(m_services.connection.timetable(m_timetable).listAll(),
                   m_services.locale.dateText(now.date()) + QLatin1Char(' ') + m_services.locale.timeText(now.time()),
                   m_timetable);
    } catch (const DatabaseError& error) {
        qCWarning(lcPrintout) << "the schedule could not be read for the print-out:" << error.number()
                              << error.description();
        m_services.boxes.errorBox(error);
        return;
    }
    // Written whole or not at all: a failure leaves the previous timetable as it
    // was, and no cut file is opened. Off the clock's thread, as the sync waits on the disk.
    WriteResult written;
    const QByteArray bytes = text.toUtf8();
    runOffThread([&] { written = AtomicFile::write(filePath(), bytes, AtomicFile::Permissions::AsUmask); });
    if (!written) {
        qCWarning(lcPrintout).noquote() << written.failure;
        m_services.boxes.notStored(notWrittenText(), written.error);
        return;
    }
    if (!DocumentOpener::open(m_services.launcher, filePath()))
        qCWarning(lcPrintout) << DocumentOpener::program() << "could not be started for" << filePath();
}
