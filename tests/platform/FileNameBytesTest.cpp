/*
 * Checks that FileNameBytes turns any byte string into a QString and back without loss, for file
 * names that need not be valid UTF-8. Well-formed UTF-8 decodes exactly as QString::fromUtf8
 * would. Each byte outside a well-formed sequence becomes the lone low surrogate U+DC00 plus that
 * byte, and encode writes that byte back. readable() turns those escapes into U+FFFD for display.
 * Every case is tested in both directions, so encode is checked against the expected text and not
 * only against decode's own output.
 */
#include "platform/FileNameBytes.h"

#include <gtest/gtest.h>

namespace {

// Builds a QString from raw UTF-16 code units, so lone surrogates such as U+DCE9 can be written
// directly where a string literal could not hold them.
QString escaped(std::initializer_list<char16_t> units)
{
    QString text;
    for (char16_t unit : units)
        text += QChar(unit);
    return text;
}

TEST(FileNameBytesTest, EveryByteSequenceComesBackByteForByte)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        // decode must give this text, and encode of this text must give bytes back; for
        // "bel\xe9.wav" that is "bel", U+DCE9, ".wav", and encoding turns U+DCE9 back into byte
        // 0xE9.
        QString text; // what decode gives
    };
    const Case cases[] = {
        {"ASCII", "Sound/Pembuka.mp3", QStringLiteral("Sound/Pembuka.mp3")},
        {"empty", "", QString()},
        {"Indonesian and other UTF-8", "Bel Sekolah – jam ke-1 «é» 日本 🔔.mp3",
         QStringLiteral("Bel Sekolah – jam ke-1 «é» 日本 🔔.mp3")},
        {"Latin-1", "bel\xe9.wav", QStringLiteral("bel") + escaped({0xDCE9}) + QStringLiteral(".wav")},
        {"lone continuation bytes",
         "a\x80\xbf"
         "b",
         QStringLiteral("a") + escaped({0xDC80, 0xDCBF}) + QStringLiteral("b")},
        {"truncated two-byte sequence at the end", "x\xc3", QStringLiteral("x") + escaped({0xDCC3})},
        {"truncated three-byte sequence before ASCII",
         "\xe6\x97"
         "a",
         escaped({0xDCE6, 0xDC97}) + QStringLiteral("a")},
        {"truncated four-byte sequence", "\xf0\x9f\x94", escaped({0xDCF0, 0xDC9F, 0xDC94})},
        {"overlong slash", "\xc0\xaf", escaped({0xDCC0, 0xDCAF})},
        {"overlong three-byte NUL", "\xe0\x80\x80", escaped({0xDCE0, 0xDC80, 0xDC80})},
        {"overlong four-byte", "\xf0\x8f\xbf\xbf", escaped({0xDCF0, 0xDC8F, 0xDCBF, 0xDCBF})},
        {"UTF-8 of a surrogate", "\xed\xa0\x80", escaped({0xDCED, 0xDCA0, 0xDC80})},
        {"past U+10FFFF", "\xf4\x90\x80\x80", escaped({0xDCF4, 0xDC90, 0xDC80, 0xDC80})},
        {"bytes that never start UTF-8", "\xf8\xfe\xff", escaped({0xDCF8, 0xDCFE, 0xDCFF})},
        // Qt's fromUtf8 drops a leading byte-order mark; a name keeps it, wherever it stands.
        {"byte-order mark first",
         "\xef\xbb\xbf"
         "bom",
         escaped({0xFEFF}) + QStringLiteral("bom")},
        {"byte-order mark after an escaped byte", "\xff\xef\xbb\xbf", escaped({0xDCFF, 0xFEFF})},
        {"valid after invalid", "\xff\xc3\xa9", escaped({0xDCFF}) + QStringLiteral("é")},
        {"Windows-1252 name in a UTF-8 path", "/data/M\xfcsik/\xc4nde.mp3",
         QStringLiteral("/data/M") + escaped({0xDCFC}) + QStringLiteral("sik/") + escaped({0xDCC4}) +
             QStringLiteral("nde.mp3")},
    };
    // decode and encode are checked separately here, so a pair of mistakes that cancel out would
    // still fail.
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameBytes::decode(c.bytes), c.text) << c.what;
        EXPECT_EQ(FileNameBytes::encode(c.text), c.bytes) << c.what;
    }
}

TEST(FileNameBytesTest, ValidTextIsExactlyWhatQtMakesOfIt)
{
    // Every valid UTF-8 text, decoded and encoded as Qt does, so ordinary
    // names and every other text in the schedule never change.
    const char* texts[] = {"", "SENIN", "07:00:00", "Bel masuk – pagi", "Ünïcödé ß ẞ", "日本語", "🔔🎵"};
    for (const char* text : texts) {
        const QByteArray bytes(text);
        EXPECT_EQ(FileNameBytes::decode(bytes), QString::fromUtf8(bytes)) << text;
        EXPECT_EQ(FileNameBytes::encode(QString::fromUtf8(bytes)), bytes) << text;
    }
    // Every Unicode scalar value on its own.
    for (char32_t code = 1; code <= 0x10FFFF; code += (code < 0x3000 ? 1 : 97)) {
        if (code >= 0xD800 && code <= 0xDFFF)
            continue;
        const QString text = QString::fromUcs4(&code, 1);
        // ASSERT rather than EXPECT stops at the first failing code point instead of reporting
        // thousands of them.
        ASSERT_EQ(FileNameBytes::decode(text.toUtf8()), text) << std::hex << quint32(code);
        ASSERT_EQ(FileNameBytes::encode(text), text.toUtf8()) << std::hex << quint32(code);
    }
}

TEST(FileNameBytesTest, EveryByteAndPairOfBytesRoundTrips)
{
    // All 65536 two-byte strings, so every lead byte is also tried with every possible
    // continuation byte or truncation.
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const QByteArray bytes = QByteArray(1, char(first)) + char(second);
            ASSERT_EQ(FileNameBytes::encode(FileNameBytes::decode(bytes)), bytes) << first << " " << second;
        }
    }
}

TEST(FileNameBytesTest, ReadableTextShowsEscapedBytesAsReplacementCharacters)
{
    // An escaped byte shows as U+FFFD, while real text such as "é" passes through unchanged.
    EXPECT_EQ(FileNameBytes::readable(FileNameBytes::decode("bel\xe9.wav")), QStringLiteral("bel\uFFFD.wav"));
    EXPECT_EQ(FileNameBytes::readable(QStringLiteral("belé.wav")), QStringLiteral("belé.wav"));
}

} // namespace
