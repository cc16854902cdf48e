/*
 * Tests how ProgramFolder maps paths stored in Windows style, with backslashes and any letter
 * case, onto files in a program folder laid out in a temporary directory. Each test creates
 * folders and empty files, builds a ProgramFolder on that directory and compares the answers with
 * the spelling on disk; names not found keep the spelling asked for. Further tests cover the fixed
 * layout getters, a schedule database reached through a symbolic link, relative against absolute
 * sound paths, and a sound file whose name Qt cannot turn into text.
 */
#include "shell/ProgramFolder.h"
#include "platform/FileNameBytes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <memory>
#include <unistd.h>

TEST(ProgramFolderTest, ResolvesWindowsStylePathsWithoutRegardToCase)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Skins"));
    // Opening for writing creates an empty file; the temporary QFile closes it at the end of the
    // statement.
    QFile(dir.filePath(QStringLiteral("Skins/aqua.ico"))).open(QIODevice::WriteOnly);
    QFile(dir.filePath(QStringLiteral("Skins/DCClock.bmp"))).open(QIODevice::WriteOnly);
    const ProgramFolder folder(dir.path());

    struct Case
    {
        const char* stored;
        const char* expected;
    };
    // Existing entries come back in their on-disk case whatever case is stored. The absent
    // jadwal.ico keeps its given name under the found 'Skins', and with no Sound folder at all the
    // whole path stays as given.
    for (const Case& c :
         {Case{"\\Skins\\aqua.ico", "Skins/aqua.ico"}, Case{"\\skins\\AQUA.ICO", "Skins/aqua.ico"},
          Case{"\\skins\\dcclock.bmp", "Skins/DCClock.bmp"}, Case{"/Skins/aqua.ico", "Skins/aqua.ico"},
          Case{"\\skins\\jadwal.ico", "Skins/jadwal.ico"}, Case{"\\Sound\\Pembuka.mp3", "Sound/Pembuka.mp3"}})
        EXPECT_EQ(folder.resolve(QString::fromLatin1(c.stored)), dir.filePath(QString::fromLatin1(c.expected)))
            << c.stored;

    EXPECT_EQ(folder.databasePath(), dir.filePath(QStringLiteral("Lakri.db3")));
}

// The folder's layout, as installed, found in whatever letter case a copied
// folder has (a Windows disk's "SKINS", a hand-made "sound").
TEST(ProgramFolderTest, KnowsWhereEachOfItsFilesIs)
{
    QTemporaryDir dir;
    for (const char* folder : {"SKINS", "sound", "Backup"})
        QDir(dir.path()).mkpath(QString::fromLatin1(folder));
    for (const char* file : {"SKINS/Lakri.png", "SKINS/matrix.ico", "sound/pembuka.mp3"})
        QFile(dir.filePath(QString::fromLatin1(file))).open(QIODevice::WriteOnly);
    const ProgramFolder folder(dir.path());
    using Picture = ProgramFolder::Picture;
    // Absent entries take a fixed spelling inside whichever folder was found. image2.png,
    // jadwal.ico and Penutup.mp3 land in SKINS or sound; an unknown skin gives aqua.ico and
    // 'Digital' gives DCClock.bmp.
    const struct
    {
        QString path;
        const char* expected;
    } cases[] = {
        {folder.skinsFolder(), "SKINS"},
        {folder.soundFolder(), "sound"},
        {folder.backupFolder(), "Backup"},
        {folder.picture(Picture::ProgramIcon), "SKINS/Lakri.png"},
        {folder.picture(Picture::SettingsPicture), "SKINS/image2.png"},
        {folder.picture(Picture::ScheduleTabIcon), "SKINS/jadwal.ico"},
        {folder.picture(Picture::OptionsTabIcon), "SKINS/atur.ico"},
        {folder.picture(Picture::HelpTabIcon), "SKINS/cara.ico"},
        {folder.skinPicture(QStringLiteral("matrix")), "SKINS/matrix.ico"},
        {folder.skinPicture(QStringLiteral("Digital")), "SKINS/DCClock.bmp"},
        {folder.skinPicture(QStringLiteral("unknown")), "SKINS/aqua.ico"},
        {folder.openingBell(), "sound/pembuka.mp3"},
        {folder.closingBell(), "sound/Penutup.mp3"},
        {folder.databasePath(), "Lakri.db3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.path, dir.filePath(QString::fromLatin1(c.expected))) << c.expected;
    // The name returned is the installed spelling, not the 'sound' found on this disk.
    EXPECT_EQ(ProgramFolder::soundFolderName(), "Sound");
}

TEST(ProgramFolderTest, ALinkedScheduleIsTheFileTheLinkNamesEvenWhenItIsMissing)
{
    QTemporaryDir dir;
    QTemporaryDir state;
    const QString real = state.filePath(QStringLiteral("Lakri.db3"));
    // The link points at a path in another directory that does not exist yet.
    ASSERT_TRUE(QFile::link(real, dir.filePath(QStringLiteral("Lakri.db3"))));
    const ProgramFolder folder(dir.path());
    // Missing: the start-up message then names where the schedule belongs.
    EXPECT_EQ(folder.databasePath(), real);
    // Once the target exists the answer is still the link's target, not the link itself.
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
    // Relative forms, with either separator and any case, resolve under this folder; a POSIX
    // absolute path, a drive-letter path and the empty string come back unchanged.
    for (const Case& c : {Case{"Sound/Pembuka.mp3", pembuka}, Case{"sound/PEMBUKA.MP3", pembuka},
                          Case{"\\Sound\\pembuka.mp3", pembuka}, Case{"/media/bel/masuk.wav", "/media/bel/masuk.wav"},
                          Case{"C:\\Windows\\bel.wav", "C:\\Windows\\bel.wav"}, Case{"", ""}})
        EXPECT_EQ(folder.soundPath(QString::fromLatin1(c.stored)), c.expected) << c.stored;
}

TEST(ProgramFolderTest, ASoundWhoseNameIsNotUtf8IsFoundInAnyLetterCaseAndKeptAsItsBytes)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("Sound"));
    // The name is built as raw bytes and created with open(), which bypasses QFile's name
    // encoding.
    const QByteArray onDisk = QFile::encodeName(dir.path()) + "/Sound/Bel\xe9 Pagi.wav";
    ::close(::open(onDisk.constData(), O_WRONLY | O_CREAT, 0644));
    // QTemporaryDir lists through Qt, which leaves such a name out: removed here.
    const std::unique_ptr<const char, int (*)(const char*)> removal(onDisk.constData(), &::unlink);
    const ProgramFolder folder(dir.path());

    // decode turns the stored bytes into text and encode turns the answer back, so the check is
    // byte for byte; both spellings, differing in case and separator, reach the one file.
    for (const QByteArray& stored : {QByteArray("Sound/Bel\xe9 Pagi.wav"), QByteArray("\\SOUND\\bel\xe9 pagi.WAV")})
        EXPECT_EQ(FileNameBytes::encode(folder.soundPath(FileNameBytes::decode(stored))), onDisk)
            << stored.toHex().constData();
    EXPECT_EQ(FileNameBytes::encode(folder.soundPath(FileNameBytes::decode(onDisk))), onDisk) << "absolute";
    EXPECT_TRUE(FileNameBytes::isFile(folder.soundPath(FileNameBytes::decode("Sound/Bel\xe9 Pagi.wav"))));
}
