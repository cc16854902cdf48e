/*
 * Checks how ProgramFolder turns paths stored in Windows or Unix form into paths under a given
 * folder: resolve() and soundPath() match folder and file names without regard to case against the
 * files actually present, and databasePath() names the schedule file, following a link to its
 * target. Each test builds real files in a temporary folder, because the expected results take the
 * case of what exists on disk.
 */
#include "shell/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(ProgramFolderTest, ResolvesWindowsStylePathsWithoutRegardToCase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Skins"));
    QFile(dir.filePath(QStringLiteral("Skins/aqua.ico"))).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("Skins/DCClock.bmp"))).open(QIODevice::WriteOnly);
    const ProgramFolder folder(dir.path());

    struct Case
    {
        const char* stored;
        const char* expected;
    };
    // A name with a match on disk takes the disk's case, so "\\skins\\dcclock.bmp" gives
    // "Skins/DCClock.bmp"; where nothing matches, as with jadwal.ico or the absent Sound folder,
    // the stored case is kept after the part that did match.
    for (const Case& c :
         {Case{"\\Skins\\aqua.ico", "Skins/aqua.ico"}, Case{"\\skins\\AQUA.ICO", "Skins/aqua.ico"},
          Case{"\\skins\\dcclock.bmp", "Skins/DCClock.bmp"}, Case{"/Skins/aqua.ico", "Skins/aqua.ico"},
          Case{"\\skins\\jadwal.ico", "Skins/jadwal.ico"}, Case{"\\Sound\\Pembuka.mp3", "Sound/Pembuka.mp3"}})
        EXPECT_EQ(folder.resolve(QString::fromLatin1(c.stored)), dir.filePath(QString::fromLatin1(c.expected)))
            << c.stored;

    EXPECT_EQ(folder.databasePath(), dir.filePath(QStringLiteral("Lakri.db3")));
}

TEST(ProgramFolderTest, ALinkedScheduleIsTheFileTheLinkNamesEvenWhenItIsMissing)
{
    QTemporaryDir dir;
    QTemporaryDir state;
    const QString real = state.filePath(QStringLiteral("Lakri.db3"));
    // The link points at a file that is not there yet, so the target must come from the link
    // itself and not from resolving an existing file.
    ASSERT_TRUE(QFile::link(real, dir.filePath(QStringLiteral("Lakri.db3"))));
    const ProgramFolder folder(dir.path());
    // Missing: the start-up message then names where the schedule belongs.
    EXPECT_EQ(folder.databasePath(), real);
    QFile(real).open(QIODevice::WriteOnly);
    EXPECT_EQ(folder.databasePath(), real);
}

TEST(ProgramFolderTest, SoundPathsStoredRelativeRingFromThisFolderAbsoluteOnesStayAsStored)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Sound"));
    QFile(dir.filePath(QStringLiteral("Sound/Pembuka.mp3"))).open(QIODevice::WriteOnly);
    const ProgramFolder folder(dir.path());

    struct Case
    {
        const char* stored;
        QString expected;
    };
    const QString pembuka = dir.filePath(QStringLiteral("Sound/Pembuka.mp3"));
    // Relative stored paths, with either separator and in any case, land on the one file under
    // Sound; absolute Unix paths, drive-letter paths and the empty string come back unchanged.
    for (const Case& c : {Case{"Sound/Pembuka.mp3", pembuka}, Case{"sound/PEMBUKA.MP3", pembuka},
                          Case{"\\Sound\\pembuka.mp3", pembuka}, Case{"/media/bel/masuk.wav", "/media/bel/masuk.wav"},
                          Case{"C:\\Windows\\bel.wav", "C:\\Windows\\bel.wav"}, Case{"", ""}})
        EXPECT_EQ(folder.soundPath(QString::fromLatin1(c.stored)), c.expected) << c.stored;
}
