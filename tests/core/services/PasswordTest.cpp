/*
 * Tests the password pieces against a temporary JSON registry and live dialogs. It covers the
 * reversible scrambler's text form and its edge cases, the administrator password's salted
 * Argon2id hash with a fallback to the older scrambled form, the separate staff password with its
 * eight-character minimum, and the masked input box. Each fixture builds a fresh QTemporaryDir, a
 * JsonRegistryStore over two files in it, and password objects bound to that store, so no write
 * outlives its test. The staff fixture extends the administrator's, so both passwords share one
 * store and key path, and a test can check that writing one leaves the other untouched.
 */
#include "platform/RegistryStore.h"
#include "services/AdminPassword.h"
#include "services/PasswordScrambler.h"
#include "services/StaffPassword.h"
#include "support/Printers.h"
#include "widgets/MaskedInputBox.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace PasswordScrambler;

// Both directions of the empty string give empty text. Then every code from 32 to 255 goes through
// in slices of 15, with the last slice shorter. Each scrambled form must open with a blank, hold
// one blank per character, use only upper-case hexadecimal and unscramble to its input.
TEST(PasswordScramblerTest, RoundTripsPrintableTextInTheDocumentedForm)
{
    EXPECT_EQ(scrambleText(QString()), "");
    EXPECT_EQ(unscrambleText(QString()), "");
    // Every printable character, in passwords of up to 15 characters.
    QString printable;
    // Codes 127 to 159 are left out, since DEL and the C1 controls are not printable.
    for (int code = 32; code <= 255; ++code)
        if (code < 127 || code > 159)
            printable += QChar(code);
    for (qsizetype at = 0; at < printable.size(); at += 15) {
        const QString password = printable.mid(at, 15);
        const QString scrambled = scrambleText(password);
        EXPECT_TRUE(scrambled.startsWith(QLatin1Char(' ')));
        EXPECT_FALSE(scrambled.endsWith(QLatin1Char(' ')));
        // Each character becomes a blank followed by its hexadecimal piece, so the number of
        // blanks equals the password's length.
        EXPECT_EQ(scrambled.count(QLatin1Char(' ')), password.size());
        EXPECT_EQ(scrambled, scrambled.toUpper()) << "upper-case hexadecimal";
        EXPECT_EQ(unscrambleText(scrambled), password);
    }
    // A single character scrambles to a blank and the hexadecimal of its code minus kOffset; for
    // 'A' that is 65 less the offset, in upper case.
    EXPECT_EQ(scrambleText(QStringLiteral("A")), QStringLiteral(" ") + QString::number(65 - kOffset, 16).toUpper());
}

TEST(PasswordScramblerTest, FollowsTheWindowRulesAtTheEdges)
{
    // Pieces under 16 print a single digit, and the next checks show such a piece is dropped on
    // unscrambling, so the lowest printable code must stay two digits wide.
    static_assert(32 - kOffset >= 16, "a space must still give two digits");
    // A control character just above the offset gives one digit and is lost.
    const QChar shortPiece(kOffset + 5);
    EXPECT_EQ(scrambleText(QString(shortPiece)), " 5");
    // The one-digit piece vanishes between 'a' and 'b', so only the two letters come back.
    EXPECT_EQ(unscrambleText(scrambleText(QStringLiteral("a") + shortPiece + QStringLiteral("b"))), "ab");
    // Below the offset: a 16-bit two's complement piece, and unscrambling fails.
    EXPECT_EQ(scrambleText(QString(QChar(kOffset - 1))), " FFFF");
    EXPECT_THROW(unscrambleText(scrambleText(QString(QChar(1)))), UnscrambleError);
    // Small letters are no digits; pieces without their blank overlap.
    EXPECT_EQ(unscrambleText(QStringLiteral(" 4a")), "");
    // mid(1) strips each leading blank, so the two pieces run together with no separator between
    // them.
    const QString ab = scrambleText(QStringLiteral("A")).mid(1) + scrambleText(QStringLiteral("B")).mid(1);
    EXPECT_EQ(unscrambleText(ab).size(), 3) << "the middle window adds a character of its own";
}

// Fixture for the administrator password; stored() and storeRaw() read and plant the raw value
// under its key, so tests can inspect or forge the stored form.
class AdminPasswordTest : public ::testing::Test
{
protected:
    // Declared first because members initialise in declaration order and the registry needs this
    // directory's paths.
    QTemporaryDir dir;
    JsonRegistryStore registry{dir.filePath(QStringLiteral("u.json")), dir.filePath(QStringLiteral("m.json"))};
    // Bound to registry, so it must be declared after it.
    AdminPassword password{registry};
    QString stored()
    {
        return registry.readText(RegistryRoot::CurrentUser, AdminPassword::keyPath(), AdminPassword::valueName());
    }
    void storeRaw(const QString& value)
    {
        registry.writeText(RegistryRoot::CurrentUser, AdminPassword::keyPath(), AdminPassword::valueName(), value);
    }
};

TEST_F(AdminPasswordTest, StoresOnlyASaltedHashAndMatchesExactly)
{
    password.store(QStringLiteral("Kepala#Sekolah1"));
    // The stored value is an Argon2id encoded hash, with no part of the password in it, and it
    // differs from the scrambled form.
    EXPECT_TRUE(stored().startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(stored().contains(QStringLiteral("Kepala")));
    EXPECT_NE(stored(), scrambleText(QStringLiteral("Kepala#Sekolah1")));
    EXPECT_TRUE(password.matches(QStringLiteral("Kepala#Sekolah1")));
    EXPECT_FALSE(password.matches(QStringLiteral("kepala#sekolah1")));
    EXPECT_FALSE(password.matches(QStringLiteral("Kepala#Sekolah")));
    EXPECT_FALSE(password.matches(QString()));

    const QString first = stored();
    password.store(QStringLiteral("Kepala#Sekolah1"));
    EXPECT_NE(stored(), first) << "salted: the same password hashes differently";
}

// Matching reads the older scrambled value and compares it case-sensitively.
TEST_F(AdminPasswordTest, AcceptsTheOldScrambledFormAndTreatsAnythingElseAsEmpty)
{
    storeRaw(scrambleText(QStringLiteral("guru123")));
    EXPECT_TRUE(password.matches(QStringLiteral("guru123")));
    EXPECT_FALSE(password.matches(QStringLiteral("GURU123")));

    // An empty value and a below-offset piece read as no password, so an empty entry matches them;
    // a value starting with '$' is taken as a hash, so the broken one matches nothing, not even an
    // empty entry.
    for (const QString& garbage : {QString(), QStringLiteral(" FFFF"), QStringLiteral("$argon2id$rusak")}) {
        storeRaw(garbage);
        EXPECT_EQ(password.matches(QString()), !garbage.startsWith(QLatin1Char('$'))) << garbage.toStdString();
        EXPECT_FALSE(password.matches(QStringLiteral("guru123")));
    }
}

// Adds a StaffPassword on the same registry, whose value sits under the administrator's key path
// with its own value name; registryFile() reads the whole current-user file so a test can search
// it for clear text.
class StaffPasswordTest : public AdminPasswordTest
{
protected:
    StaffPassword staff{registry};
    QString staffStored()
    {
        return registry.readText(RegistryRoot::CurrentUser, AdminPassword::keyPath(), StaffPassword::valueName());
    }
    QByteArray registryFile()
    {
        QFile file(registry.fileOf(RegistryRoot::CurrentUser));
        // An unreadable file gives an empty array.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

TEST_F(StaffPasswordTest, StoresOnlyAHashBesideTheAdministratorsAndMatchesExactly)
{
    password.store(QStringLiteral("Kepala#Sekolah1"));
    const QString admin = stored();
    EXPECT_FALSE(staff.isSet());
    EXPECT_FALSE(staff.matches(QString())) << "no password: nobody logs in";

    ASSERT_TRUE(staff.store(QStringLiteral("Piket-Pagi 2026")));
    EXPECT_TRUE(staff.isSet());
    EXPECT_TRUE(staffStored().startsWith(QStringLiteral("$argon2id$")));
    EXPECT_FALSE(registryFile().contains("Piket")) << "no clear text anywhere in the file";
    EXPECT_EQ(stored(), admin) << "the administrator's password is untouched";
    EXPECT_TRUE(password.matches(QStringLiteral("Kepala#Sekolah1")));
    EXPECT_FALSE(staff.matches(QStringLiteral("Kepala#Sekolah1"))) << "two passwords, not one";

    EXPECT_TRUE(staff.matches(QStringLiteral("Piket-Pagi 2026")));
    // A different case, a trailing blank, a missing digit, an empty entry and a no-break space in
    // place of the blank are all refused: matching is exact.
    for (const char* wrong : {"piket-pagi 2026", "Piket-Pagi 2026 ", "Piket-Pagi 202", "", "Piket-Pagi\u00a02026"})
        EXPECT_FALSE(staff.matches(QString::fromUtf8(wrong))) << wrong;

    const QString first = staffStored();
    ASSERT_TRUE(staff.store(QStringLiteral("Piket-Pagi 2026")));
    EXPECT_NE(staffStored(), first) << "salted";

    // Clearing removes only the staff value; the administrator's hash checked below stays as it
    // was.
    ASSERT_TRUE(staff.clear());
    EXPECT_FALSE(staff.isSet());
    EXPECT_FALSE(staff.matches(QStringLiteral("Piket-Pagi 2026")));
    EXPECT_FALSE(staff.matches(QString()));
    EXPECT_EQ(stored(), admin);
}

TEST_F(StaffPasswordTest, RefusesAPasswordShorterThanEightCharactersAndKeepsTheOldOne)
{
    ASSERT_TRUE(staff.store(QStringLiteral("12345678"))) << "eight is enough";
    const QString before = staffStored();
    // Characters, not bytes: seven two-byte letters are seven characters.
    for (const char* shortOne : {"", "1234567", "\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"}) {
        const WriteResult result = staff.store(QString::fromUtf8(shortOne));
        EXPECT_FALSE(result) << shortOne;
        // A refusal reports EINVAL in WriteResult.error and leaves the stored hash unchanged.
        EXPECT_EQ(result.error, EINVAL) << shortOne;
        EXPECT_EQ(staffStored(), before) << shortOne;
    }
    EXPECT_TRUE(staff.matches(QStringLiteral("12345678")));
    EXPECT_TRUE(staff.store(QString::fromUtf8("\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9")));
}

// The administrator's password still reads every form it did before the
// hashing moved into a helper of its own; the staff password has no older
// form, so none of those open the page.
TEST_F(StaffPasswordTest, OldAndDamagedFormsOpenNothingOnTheWeb)
{
    // Each form goes into both values. Only the scrambled form still opens the administrator's
    // password. The staff password reads none as set, not the clear text 'guru1234' and not the
    // broken hash.
    for (const QString& old : {scrambleText(QStringLiteral("guru1234")), QString(), QStringLiteral(" FFFF"),
                               QStringLiteral("$argon2id$rusak"), QStringLiteral("guru1234")}) {
        storeRaw(old);
        registry.writeText(RegistryRoot::CurrentUser, AdminPassword::keyPath(), StaffPassword::valueName(), old);
        const std::string what = old.toStdString();
        EXPECT_EQ(password.matches(QStringLiteral("guru1234")), old == scrambleText(QStringLiteral("guru1234")))
            << what;
        EXPECT_FALSE(staff.isSet()) << what;
        for (const QString& typed : {QStringLiteral("guru1234"), QString(), old})
            EXPECT_FALSE(staff.matches(typed)) << what;
    }
}

// One run of the box: its answer and the field's display text as it stood right after act.
struct BoxRun
{
    MaskedAnswer answer;
    QString display;
};

// Opens the box, lets act type or click, and returns what it answered.
BoxRun runBox(MaskedInputBox& box, const std::function<void(MaskedInputBox&)>& act)
{
    BoxRun run;
    // The zero-delay timer fires inside ask()'s event loop, so act runs while the box is open and
    // the display is read before it closes.
    QTimer::singleShot(0, [&] {
        act(box);
        run.display = box.field()->displayText();
    });
    // ask() returns only after act accepts or rejects; run is captured by reference, so it must
    // outlive that call, which it does here.
    run.answer = box.ask();
    return run;
}

TEST(MaskedInputBoxTest, MasksLimitsAndReportsCancel)
{
    MaskedInputBox box(QStringLiteral("Masukkan password yang berlaku..."), QStringLiteral("Administrator"), QString(),
                       QStringLiteral("X"), 15, false);
    // Twenty characters typed with a limit of 15 leave the first fifteen, and the field shows
    // fifteen copies of the mask character.
    const BoxRun typed = runBox(box, [](MaskedInputBox& b) {
        QTest::keyClicks(b.field(), QStringLiteral("abcdefghij0123456789"));
        b.accept();
    });
    EXPECT_EQ(typed.answer.text, "abcdefghij01234");
    EXPECT_FALSE(typed.answer.cancelled);
    EXPECT_EQ(typed.display, QString(15, QLatin1Char('X')));

    MaskedInputBox empty(QString(), QString(), QString(), QStringLiteral("X"), 15, false);
    const BoxRun ok = runBox(empty, [](MaskedInputBox& b) { b.accept(); });
    EXPECT_EQ(ok.answer.text, "");
    EXPECT_FALSE(ok.answer.cancelled) << "OK on an empty field is an answer";

    // Cancelling returns empty text with cancelled set, although this box was built with the text
    // 'awal'.
    MaskedInputBox cancelled(QString(), QString(), QStringLiteral("awal"), QStringLiteral("X"), 15, false);
    const BoxRun cancel = runBox(cancelled, [](MaskedInputBox& b) { b.reject(); });
    EXPECT_EQ(cancel.answer.text, "");
    EXPECT_TRUE(cancel.answer.cancelled);
}

TEST(MaskedInputBoxTest, DigitsOnlyAndAPlainBox)
{
    // With the digits-only flag set, the letters in "1a2b3" are dropped, and with an empty mask
    // string the field shows what remains.
    MaskedInputBox digits(QString(), QString(), QString(), QString(), 0, true);
    const BoxRun run = runBox(digits, [](MaskedInputBox& b) {
        QTest::keyClicks(b.field(), QStringLiteral("1a2b3"));
        b.accept();
    });
    EXPECT_EQ(run.answer.text, "123");
    EXPECT_EQ(run.display, "123") << "no mask: shown as typed";
}

} // namespace
