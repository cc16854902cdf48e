// The built program on a desktop: a secretary's keystrokes (xdotool on the
// real window) save a new entry for today a few seconds ahead, then leave a
// confirmation box open; the bell still rings at its second.
#include "store/Database.h"
#include "store/DayNames.h"
#include "store/Timetable.h"
#include "store/TimeText.h"
#include "support/DesktopProgramFixture.h"
#include "support/Eventually.h"
#include "support/ProgramRun.h"
#include "support/Xvfb.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Keys for the focused window, paced so the program handles each before the next.
void press(const Xvfb& xvfb, const QStringList& keys)
{
    xvfb.xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("250")} + keys, 20000);
}

void type(const Xvfb& xvfb, const QString& text)
{
    xvfb.xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("150"), text}, 20000);
}

// Entries stored for the given time, as "Hari Data".
QStringList storedAt(const QString& databasePath, const QString& time)
{
    QStringList found;
    try {
        auto database = Database::openExisting(databasePath);
        for (const BellEntry& entry : Timetable(*database).listAll()) {
            if (entry.time == time)
                found << entry.day + QLatin1Char(' ') + entry.sound;
        }
    } catch (const DatabaseError&) {
        // busy for a moment while the program writes: asked again
    }
    return found;
}

using EditorProgramTest = DesktopProgramFixture;

TEST_F(EditorProgramTest, AnEntrySavedInTheEditorRingsAtItsSecondUnderAnOpenQuestion)
{
    QTemporaryDir out;
    const QString audio = out.filePath(QStringLiteral("bell.raw"));
    QDir().mkpath(QFileInfo(run.settingsPath()).absolutePath());
    {
        QFile settings(run.settingsPath());
        ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
        settings.write(
            QStringLiteral(R"({"Config": {"SoundSink": "filesink location=\"%1\" sync=true buffer-mode=unbuffered"}})")
                .arg(audio)
                .toUtf8());
    }
    run.environment().remove(QStringLiteral("LC_ALL"));
    run.environment().remove(QStringLiteral("LC_TIME"));
    run.environment().insert(QStringLiteral("LANG"), QStringLiteral("id_ID.UTF-8"));

    QProcess& program = run.start(xvfb.display());
    const QString clock = xvfb.waitForWindow(program.processId(), QStringLiteral("^Lakri$"));
    ASSERT_FALSE(clock.isEmpty());
    ASSERT_TRUE(xvfb.waitUntilDrawn(clock, kFace, kDesktop)) << "the face was not drawn";
    ASSERT_FALSE(xvfb.openMenuAt(program.processId(), xvfb.geometry(clock).topLeft() + kFace).isEmpty()) << "no menu";
    press(xvfb, {QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
    ASSERT_FALSE(xvfb.waitForWindow(program.processId(), QStringLiteral("^Pengaturan$")).isEmpty());

    // Far enough ahead for the typing below.
    const QDateTime due = QDateTime::currentDateTime().addSecs(30);
    const QString time = TimeText::from(due.time());
    // "&Baru", hour and minute (two digits move on by themselves), Enter to the day
    // list, Tab to "Pilih Semua" and tick it (the focus goes back to the hour);
    // back to the second field, the second, Enter to the sound list, the first
    // sound, and "&Simpan".
    press(xvfb, {QStringLiteral("alt+b")});
    type(xvfb, time.left(2) + time.mid(3, 2));
    press(xvfb, {QStringLiteral("Return"), QStringLiteral("Tab"), QStringLiteral("space")});
    press(xvfb, QStringList(9, QStringLiteral("shift+Tab")));
    type(xvfb, time.right(2));
    press(xvfb, {QStringLiteral("Return"), QStringLiteral("Down"), QStringLiteral("alt+s")});

    QStringList stored;
    eventually([&] {
        stored = storedAt(run.databasePath(), time);
        return stored.size() >= 7;
    });
    ASSERT_EQ(stored.size(), 7) << "the editor did not save the entry for every day: "
                                << stored.join(", ").toStdString();
    EXPECT_TRUE(stored.contains(DayNames::name(due.date().dayOfWeek()) + QStringLiteral(" Sound/Pembuka.mp3")));

    // "&Tutup", then "Hapus &Semua": its question stays open until after the bell.
    press(xvfb, {QStringLiteral("alt+t"), QStringLiteral("alt+s")});
    ASSERT_FALSE(xvfb.waitForWindow(program.processId(), QStringLiteral("^Confirm$")).isEmpty());
    ASSERT_GT(QDateTime::currentDateTime().msecsTo(due), 1000) << "typing took longer than planned";
    // The device may have written a little silence when it started; the bell is what comes after.
    const qint64 before = QFileInfo(audio).size();

    QDateTime heard;
    const QDateTime giveUp = due.addSecs(5);
    while (QDateTime::currentDateTime() < giveUp && ProgramRun::isRunning(program)) {
        if (QFileInfo(audio).size() > before) {
            heard = QDateTime::currentDateTime();
            break;
        }
        QThread::msleep(10);
    }
    ASSERT_TRUE(heard.isValid()) << "no audio reached the output";
    const QDateTime boundary(due.date(), QTime(due.time().hour(), due.time().minute(), due.time().second()));
    EXPECT_GE(boundary.msecsTo(heard), 0) << "rang early";
    EXPECT_LT(boundary.msecsTo(heard), 500) << "rang late";
    EXPECT_FALSE(xvfb.visibleWindows(program.processId(), QStringLiteral("^Confirm$")).isEmpty())
        << "the question was no longer open when the bell rang";

    // No: nothing deleted.
    press(xvfb, {QStringLiteral("Escape")});
    EXPECT_TRUE(xvfb.waitForNoWindow(program.processId(), QStringLiteral("^Confirm$"), 5000));
    EXPECT_EQ(storedAt(run.databasePath(), time).size(), 7);
    EXPECT_TRUE(ProgramRun::isRunning(program));
}

} // namespace
