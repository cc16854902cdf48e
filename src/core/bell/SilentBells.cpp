/*
 * Parses the `bel` lines of the journal and of its ".1" file into dated records, then sums two
 * days from them: the latest day before today, and today. Lines are split on tabs, the second
 * column must be "bel", and the rest are key=value fields. A line without a readable due date is
 * dropped.
 */
#include "SilentBells.h"

#include <QFile>
#include <QHash>
#include <QStringList>

namespace {

struct BellLine
{
    QDate date;
    bool rang = false;
    SilentBell bell;
};

QList<BellLine> bellLines(const QString& journalPath)
{
    QList<BellLine> lines;
    // ".1" is read before the current file, so lines come out oldest first. A file that cannot be
    // opened is skipped.
    for (const QString& path : {journalPath + QStringLiteral(".1"), journalPath}) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            const QStringList columns = QString::fromUtf8(raw).split(QLatin1Char('\t'));
            if (columns.size() < 3 || columns.at(1) != QLatin1String("bel"))
                continue;
            QHash<QString, QString> fields;
            for (qsizetype i = 2; i < columns.size(); ++i) {
                const qsizetype equals = columns.at(i).indexOf(QLatin1Char('='));
                // equals > 0 demands a non-empty key. A field without '=' is ignored, and a
                // repeated key keeps its last value.
                if (equals > 0)
                    fields.insert(columns.at(i).left(equals), columns.at(i).mid(equals + 1));
            }
            // The day the bell was due, as the journal wrote it (local time).
            const QDate date = QDate::fromString(fields.value(QStringLiteral("jadwal")).left(10), Qt::ISODate);
            if (!date.isValid())
                continue;
            const QString result = fields.value(QStringLiteral("hasil"));
            const QString reason = fields.value(QStringLiteral("alasan"));
            // A line with no hasil field counts as not rung.
            lines.append({date,
                          result == QLatin1String("berbunyi"),
                          {fields.value(QStringLiteral("jam")), fields.value(QStringLiteral("suara")),
                           reason.isEmpty() ? result : reason}});
        }
    }
    return lines;
}

JournalDay dayOf(const QList<BellLine>& lines, const QDate& date)
{
    // Every line dated that day counts toward bells, whether it rang or not.
    JournalDay day{date, 0, {}};
    for (const BellLine& line : lines) {
        if (line.date != date)
            continue;
        ++day.bells;
        if (!line.rang)
            day.silent.append(line.bell);
    }
    return day;
}

} // namespace

SilentBells SilentBells::read(const QString& journalPath, const QDate& today)
{
    const QList<BellLine> lines = bellLines(journalPath);
    QDate last;
    for (const BellLine& line : lines) {
        // The greatest date before today; dates after today never qualify. With none found,
        // lastDay keeps an invalid date.
        if (line.date < today && (!last.isValid() || line.date > last))
            last = line.date;
    }
    return {last.isValid() ? dayOf(lines, last) : JournalDay{}, dayOf(lines, today)};
}
