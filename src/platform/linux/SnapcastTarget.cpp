/*
 * Builds a SnapcastTarget in three layers: the struct's defaults, then the server's INI
 * configuration when it can be read, then the caller's address and lead time, which override both.
 * The configuration's stream source URL gives the address (a pipe path, or a tcp host and port)
 * and its sampleformat query. stream/buffer sets the buffer and the lead time together.
 */
#include "SnapcastTarget.h"

#include <QFileInfo>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>

namespace {
// "48000:16:2"; only 16-bit samples are written.
bool readSampleFormat(const QString& text, SnapcastTarget& target)
{
    // The text is "rate:bits:channels". For example, "44100:16:1" sets rate 44100 and channels 1.
    // Any other bit depth, or an out-of-range value, is rejected. The fields are written only
    // after every check passes, so a rejected text leaves the earlier values in place.
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() != 3 || parts.at(1) != QLatin1String("16"))
        return false;
    bool rateOk = false;
    bool channelsOk = false;
    const int rate = parts.at(0).toInt(&rateOk);
    const int channels = parts.at(2).toInt(&channelsOk);
    if (!rateOk || !channelsOk || rate < 8000 || rate > 192000 || channels < 1 || channels > 8)
        return false;
    target.rate = rate;
    target.channels = channels;
    return true;
}
} // namespace

QString SnapcastTarget::text() const
{
    return QStringLiteral("%1, %2:16:%3, jeda %4 ms").arg(address).arg(rate).arg(channels).arg(leadMs);
}

SnapcastTarget SnapcastTarget::resolve(const QString& address, const QString& leadMs, const QString& serverConfig)
{
    SnapcastTarget target;
    target.address = QString::fromLatin1(kDefaultFifo);
    if (QFileInfo(serverConfig).isReadable()) {
        // The server's own file, read by Qt's INI reader: [stream] source and buffer.
        const QSettings config(serverConfig, QSettings::IniFormat);
        // A tcp source with no port gets 4953 from source.port(4953). A source that is neither
        // pipe nor tcp, or that has an empty path or host, keeps the default FIFO.
        const QUrl source(config.value(QStringLiteral("stream/source")).toString().trimmed());
        const QUrlQuery query(source);
        if (source.scheme() == QLatin1String("pipe") && !source.path().isEmpty())
            target.address = source.path();
        else if (source.scheme() == QLatin1String("tcp") && !source.host().isEmpty())
            target.address = QStringLiteral("%1:%2").arg(source.host()).arg(source.port(4953));
        // The source's own sampleformat query wins. stream/sampleformat is tried only when the
        // query's is missing or rejected, and if both fail the 48000 Hz, 2-channel defaults
        // remain.
        if (!readSampleFormat(query.queryItemValue(QStringLiteral("sampleformat")), target))
            readSampleFormat(config.value(QStringLiteral("stream/sampleformat")).toString().trimmed(), target);
        bool ok = false;
        const int buffer = config.value(QStringLiteral("stream/buffer")).toString().trimmed().toInt(&ok);
        // For example, buffer=800 gives bufferMs 800 and leadMs 816. A missing, non-numeric or
        // zero buffer keeps both defaults.
        if (ok && buffer > 0) {
            target.bufferMs = buffer;
            target.leadMs = buffer + kTransportMs;
        }
        const int dryout = query.queryItemValue(QStringLiteral("dryout_ms")).toInt(&ok);
        // ok is reused from the buffer parse, but toInt resets it. A dryout of 0 is accepted.
        if (ok && dryout >= 0)
            target.dryoutMs = dryout;
    }
    // A blank or whitespace-only setting keeps the address taken from the configuration or the
    // default.
    if (!address.trimmed().isEmpty())
        target.address = address.trimmed();
    bool ok = false;
    const int lead = leadMs.trimmed().toInt(&ok);
    // A lead time from the settings replaces the buffer-derived one but leaves bufferMs as it was.
    // 0 is accepted; negative or non-numeric text is ignored.
    if (ok && lead >= 0)
        target.leadMs = lead;
    return target;
}
