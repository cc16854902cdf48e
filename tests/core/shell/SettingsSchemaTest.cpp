/*
 * Checks the settings schema: what SettingsStore::value gives for each SettingKey when the key is
 * absent, holds a value it takes, or holds text it refuses, and that reading leaves the stored
 * text alone. It also checks the power-off time in its strict stored form and its lenient typed
 * form, the store's view of that time, and when the time counts as due. Each case builds its own
 * store over a JSON file in a fresh temporary directory, so no case sees another's writes.
 */
#include "shell/PowerOffTime.h"
#include "shell/SettingsKeys.h"
#include "shell/SettingsStore.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

// What every reader gets for each key: absent, a value the key takes, and a
// stored text it does not take (another version's, a hand edit's).
TEST(SettingsSchemaTest, EachKeyGivesItsValueItsFallbackOrItsCanonicalForm)
{
    // Refused text gives the fallback: unknown skins become Aqua, an unusable port becomes 8080,
    // and a host name or bad address becomes empty. Accepted text comes back canonical: 'dIgItAl'
    // becomes 'Digital', '08081' becomes '8081', and an IPv6 address becomes compressed lower
    // case.
    const struct
    {
        // A reference member, so every entry must name one of the long-lived SettingsKeys objects.
        const SettingKey& key;
        const char* stored; // nullptr: absent
        const char* value;
    } cases[] = {
        {SettingsKeys::Skins, nullptr, "Aqua"},
        {SettingsKeys::Skins, "Matrix", "Matrix"},
        {SettingsKeys::Skins, "dIgItAl", "Digital"},
        {SettingsKeys::Skins, "Retro", "Aqua"},
        {SettingsKeys::X, nullptr, ""},
        {SettingsKeys::X, "-1234.5", "-1234.5"},
        {SettingsKeys::Y, "7,5", ""},
        {SettingsKeys::TopMost, nullptr, "N"},
        {SettingsKeys::TopMost, "Y", "Y"},
        {SettingsKeys::Repeat, "y", "N"},
        {SettingsKeys::Pasw, "N", "N"},
        {SettingsKeys::Minim, "Yes", "N"},
        {SettingsKeys::ShutD, nullptr, "0"},
        {SettingsKeys::ShutD, "0", "0"},
        {SettingsKeys::ShutD, "13:30", "13:30"},
        {SettingsKeys::ShutD, "7:30", "0"},
        {SettingsKeys::ShutD, "24:00", "0"},
        {SettingsKeys::SoundSink, nullptr, ""},
        {SettingsKeys::SoundSink, "fakesink sync=true", "fakesink sync=true"},
        {SettingsKeys::Jaringan, nullptr, "N"},
        {SettingsKeys::Jaringan, "Y", "Y"},
        {SettingsKeys::JaringanPort, nullptr, "8080"},
        {SettingsKeys::JaringanPort, "1", "1"},
        {SettingsKeys::JaringanPort, "65535", "65535"},
        {SettingsKeys::JaringanPort, "08081", "8081"},
        {SettingsKeys::JaringanPort, "0", "8080"},
        {SettingsKeys::JaringanPort, "65536", "8080"},
        {SettingsKeys::JaringanPort, "-80", "8080"},
        {SettingsKeys::JaringanPort, " 80", "8080"},
        {SettingsKeys::JaringanPort, "80.0", "8080"},
        {SettingsKeys::JaringanPort, "\u0668\u0660", "8080"}, // digits of another script
        {SettingsKeys::JaringanAlamat, nullptr, ""},
        {SettingsKeys::JaringanAlamat, "192.168.1.20", "192.168.1.20"},
        {SettingsKeys::JaringanAlamat, "FE80:0:0:0:0:0:0:1", "fe80::1"},
        {SettingsKeys::JaringanAlamat, "sekolah.local", ""},
        {SettingsKeys::JaringanAlamat, "192.168.1.300", ""},
        {SettingsKeys::JaringanSertifikat, "/etc/lakri/web.pem", "/etc/lakri/web.pem"},
        {SettingsKeys::JaringanKunci, nullptr, ""},
    };
    // A fresh directory per case, so each absent key really is absent.
    for (const auto& c : cases) {
        QTemporaryDir dir;
        SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
        if (c.stored) {
            ASSERT_TRUE(store.write(c.key, QString::fromUtf8(c.stored)));
        }
        const std::string what = c.key.name().toStdString() + " = " + (c.stored ? c.stored : "(absent)");
        EXPECT_EQ(store.value(c.key), QString::fromLatin1(c.value)) << what;
        // Reading changes nothing: the file keeps what it had.
        EXPECT_EQ(store.storedText(c.key), c.stored ? QString::fromUtf8(c.stored) : QString()) << what;
    }
}

TEST(SettingsSchemaTest, ThePowerOffTimeIsReadOnlyFromAStoredTimeTheBellCanCompare)
{
    QTemporaryDir dir;
    SettingsStore store(dir.filePath(QStringLiteral("settings.json")));
    EXPECT_FALSE(store.powerOffTime()) << "absent: never";
    // A zero, an unpadded hour, an empty text and a leading blank all give no time, just like an
    // absent key.
    for (const char* never : {"0", "7:30", "", " 13:30"}) {
        ASSERT_TRUE(store.write(SettingsKeys::ShutD, QString::fromLatin1(never)));
        EXPECT_FALSE(store.powerOffTime()) << never;
    }
    ASSERT_TRUE(store.write(SettingsKeys::ShutD, QStringLiteral("06:45")));
    ASSERT_TRUE(store.powerOffTime());
    // stored() returns the time exactly as it was written.
    EXPECT_EQ(store.powerOffTime()->stored(), "06:45");
}

// The one parser of the power-off time, in both forms: as stored ("HH:MM",
// exactly) and as typed in the hour and minute fields (lenient).
TEST(PowerOffTimeTest, StoredAndTypedFormsAreReadByOneRule)
{
    // fromStored accepts only two ASCII digits, a colon and two digits, from 00:00 to 23:59.
    // fromFields trims blanks in each field and pads to two digits, so '7' and '5' give '07:05'.
    // It still refuses letters, signs, values out of range, three-digit fields such as '007' and
    // digits of other scripts.
    const struct
    {
        const char* text;     // stored form; the typed fields are its two sides of ':'
        const char* asStored; // nullptr: not a stored time
        const char* asTyped;  // nullptr: refused when typed
    } cases[] = {
        {"13:30", "13:30", "13:30"},  {"00:00", "00:00", "00:00"},
        {"23:59", "23:59", "23:59"},  {"7:5", nullptr, "07:05"},
        {"24:00", nullptr, nullptr},  {"12:60", nullptr, nullptr},
        {":", nullptr, nullptr},      {"", nullptr, nullptr},
        {" 9:15 ", nullptr, "09:15"}, {"09 :15", nullptr, "09:15"},
        {"1a:00", nullptr, nullptr},  {"-1:10", nullptr, nullptr},
        {"007:1", nullptr, nullptr},  {"\u0661\u0662:30", nullptr, nullptr}, // digits of another script
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        const std::optional<PowerOffTime> stored = PowerOffTime::fromStored(text);
        ASSERT_EQ(stored.has_value(), c.asStored != nullptr) << c.text;
        if (stored) {
            EXPECT_EQ(stored->stored(), QString::fromLatin1(c.asStored)) << c.text;
        }

        // Splits at the first colon; with no colon the whole text is the hour field and the minute
        // field is empty.
        const qsizetype colon = text.indexOf(QLatin1Char(':'));
        const std::optional<PowerOffTime> typed =
            PowerOffTime::fromFields(colon < 0 ? text : text.left(colon), colon < 0 ? QString() : text.mid(colon + 1));
        ASSERT_EQ(typed.has_value(), c.asTyped != nullptr) << c.text;
        if (typed) {
            EXPECT_EQ(typed->stored(), QString::fromLatin1(c.asTyped)) << c.text;
        }
    }
}

TEST(PowerOffTimeTest, IsDueAtTheFirstSecondOfItsMinuteOnly)
{
    const std::optional<PowerOffTime> time = PowerOffTime::fromStored(QStringLiteral("07:05"));
    ASSERT_TRUE(time);
    // Both halves come back zero-padded to two digits.
    EXPECT_EQ(time->hourText(), "07");
    EXPECT_EQ(time->minuteText(), "05");
    // isDue compares against HH:MM:SS clock text and is true only at second 00 of that exact
    // minute; an unpadded hour or a later hour with the same minutes does not match.
    EXPECT_TRUE(time->isDue(QStringLiteral("07:05:00")));
    for (const char* other : {"07:05:01", "07:04:59", "7:05:00", "19:05:00"})
        EXPECT_FALSE(time->isDue(QString::fromLatin1(other))) << other;
}

} // namespace
