#include "platform/ErrorText.h"
#include "store/DatabaseError.h"
#include "support/UiFakes.h"
#include "widgets/MessageBoxes.h"

#include <cerrno>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

// The same number means different things to SQLite and to the system (13 is
// "database or disk is full" to one, "permission denied" to the other): each
// box says the number, then what it means in Indonesian, never the English.
TEST(ErrorBoxTest, ShowsTheNumberAndTheIndonesianMeaningOfItsSource)
{
    struct Case
    {
        DatabaseError error;
        QString meaning;
    };
    const Case cases[] = {
        {DatabaseError(SQLITE_FULL, QStringLiteral("database or disk is full")),
         ErrorText::forSqliteError(SQLITE_FULL)},
        {DatabaseError(SQLITE_READONLY, QStringLiteral("attempt to write a readonly database")),
         ErrorText::forSqliteError(SQLITE_READONLY)},
        {DatabaseError(SQLITE_CANTOPEN, QStringLiteral("unable to open database file")),
         ErrorText::forSqliteError(SQLITE_CANTOPEN)},
        {DatabaseError(SQLITE_IOERR_FSYNC, QStringLiteral("disk I/O error")), ErrorText::forSqliteError(SQLITE_IOERR)},
        {DatabaseError::system(ENOENT), ErrorText::forSystemError(ENOENT)},
        {DatabaseError::system(EACCES), ErrorText::forSystemError(EACCES)},
        {DatabaseError::system(ENOSPC), ErrorText::forSystemError(ENOSPC)},
        {DatabaseError::system(EISDIR), ErrorText::forSystemError(EISDIR)},
    };
    ScriptedMessageBoxes boxes;
    for (const Case& c : cases) {
        const std::string english = c.error.description().toStdString();
        SCOPED_TRACE(english);
        ASSERT_FALSE(c.error.description().isEmpty());
        boxes.errorBox(c.error);
        const BoxRequest& box = boxes.shown().last();
        EXPECT_EQ(box.icon, BoxIcon::Exclamation);
        EXPECT_EQ(box.buttons, BoxButtons::Ok);
        EXPECT_EQ(box.text, QString::number(c.error.number()) + QStringLiteral(" - ") + c.meaning);
        EXPECT_FALSE(box.text.contains(c.error.description(), Qt::CaseInsensitive));
    }
    // Same number, two sources, two meanings.
    EXPECT_NE(MessageBoxes::errorText(DatabaseError(13, {})), MessageBoxes::errorText(DatabaseError::system(13)));
    EXPECT_TRUE(ErrorText::forSystemError(EACCES).contains(QStringLiteral("'lakri'")));
}

} // namespace
