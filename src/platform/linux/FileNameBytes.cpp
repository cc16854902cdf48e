/*
 * Maps raw file-name bytes to text and back without loss. Each byte that is not part of valid
 * UTF-8 becomes one lone low surrogate, which valid UTF-8 never decodes to, and encode turns those
 * back into the same bytes. The stat and directory helpers go through encode, so every name from
 * entryNames reaches the disk unchanged.
 */
#include "FileNameBytes.h"

#include <QStringDecoder>
#include <QStringView>

#include <algorithm>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace FileNameBytes {

namespace {
// Only bytes 0x80..0xFF can be invalid, so escapes lie in U+DC80..U+DCFF.
constexpr char16_t kEscapeBase = 0xDC00; // byte b (0x80..0xFF) <-> U+DC00 + b

// The length of the valid UTF-8 sequence at the start of bytes, or 0: no
// overlong forms, no surrogates (U+D800..U+DFFF), nothing past U+10FFFF.
qsizetype validSequence(const unsigned char* bytes, qsizetype available)
{
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    qsizetype length;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    // Each lead byte fixes the length and the allowed range of the second byte. Example: E0 80 80
    // fails because 0x80 is below 0xA0.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0)
            low = 0xA0; // overlong below U+0800
        else if (lead == 0xED)
            high = 0x9F; // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0)
            low = 0x90; // overlong below U+10000
        else if (lead == 0xF4)
            high = 0x8F; // past U+10FFFF
    } else {
        return 0; // a continuation byte, C0/C1 (always overlong) or F5..FF
    }
    // A sequence cut short at the end of the buffer is invalid, so its bytes become escapes one by
    // one.
    if (available < length || bytes[1] < low || bytes[1] > high)
        return 0;
    for (qsizetype i = 2; i < length; ++i) {
        if (bytes[i] < 0x80 || bytes[i] > 0xBF)
            return 0;
    }
    return length;
}
// UTF-8 to text, a byte-order mark kept as U+FEFF (fromUtf8 drops a leading one).
QString fromUtf8(const char* bytes, qsizetype size)
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes, size));
}
} // namespace

// Valid runs are decoded in one go; each invalid byte flushes the run before it and adds its
// escape. Example: 61 FF 62 gives "a", U+DCFF, "b".
QString decode(const QByteArray& bytes)
{
    QString text;
    text.reserve(bytes.size());
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.constData());
    qsizetype validFrom = 0;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const qsizetype length = validSequence(data + i, bytes.size() - i);
        if (length > 0) {
            i += length;
            continue;
        }
        text += fromUtf8(bytes.constData() + validFrom, i - validFrom);
        text += QChar(char16_t(kEscapeBase + data[i]));
        validFrom = ++i;
    }
    text += fromUtf8(bytes.constData() + validFrom, bytes.size() - validFrom);
    return text;
}

QByteArray encode(const QString& text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    qsizetype validFrom = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t unit = text.at(i).unicode();
        // A surrogate pair is ordinary text even when its low half lies in the escape range.
        if (QChar::isHighSurrogate(unit) && i + 1 < text.size() && QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            ++i; // a pair: ordinary text
            continue;
        }
        // Characters outside U+DC80..U+DCFF stay in the run converted by toUtf8.
        if (unit < kEscapeBase + 0x80 || unit > kEscapeBase + 0xFF)
            continue;
        bytes += QStringView(text).mid(validFrom, i - validFrom).toUtf8();
        bytes += char(unit - kEscapeBase);
        validFrom = i + 1;
    }
    bytes += QStringView(text).mid(validFrom).toUtf8();
    return bytes;
}

// Escapes become U+FFFD for display; the result no longer encodes back to the same bytes.
QString readable(QString text)
{
    for (QChar& c : text) {
        if (c.unicode() >= kEscapeBase + 0x80 && c.unicode() <= kEscapeBase + 0xFF)
            c = QChar::ReplacementCharacter;
    }
    return text;
}

bool exists(const QString& path)
{
    struct stat status = {};
    return ::stat(encode(path).constData(), &status) == 0;
}

bool isFile(const QString& path)
{
    struct stat status = {};
    return ::stat(encode(path).constData(), &status) == 0 && S_ISREG(status.st_mode);
}

bool isNonEmptyFile(const QString& path)
{
    struct stat status = {};
    return ::stat(encode(path).constData(), &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0;
}

QStringList entryNames(const QString& folder)
{
    QStringList names;
    // A folder that cannot be opened yields an empty list; closedir runs on every return.
    const std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(encode(folder).constData()), &::closedir);
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir.get())) {
        const QByteArray name(entry->d_name);
        if (name != "." && name != "..")
            names << decode(name);
    }
    // Sorted by QString order, so the result does not depend on the directory's own order.
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace FileNameBytes
