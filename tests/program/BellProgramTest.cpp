// The built program, headless, ringing a real schedule entry through the
// real sound pipeline, and powering off through a stand-in systemctl.
#include "store/Database.h"
#include "store/DayNames.h"
#include "store/ScheduleStatements.h"
#include "store/TimeText.h"
#include "support/ProgramRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

void writeSettings(ProgramRun& run, const QJsonObject& config)
{
    QDir().mkpath(QFileInfo(run.settingsPath()).absolutePath());
    QFile file(run.settingsPath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QJsonDocument(QJsonObject{{QStringLiteral("Config"), config}}).toJson());
}

void indonesianLocale(ProgramRun& run)
{
    run.environment().remove(QStringLiteral("LC_ALL"));
    run.environment().remove(QStringLiteral("LC_TIME"));
    run.environment().insert(QStringLiteral("LANG"), QStringLiteral("id_ID.UTF-8"));
}

TEST(BellProgramTest, HeadlessProgramDeliversTheBellAtItsSecond)
{
    ProgramRun run;
    QTemporaryDir out;
    const QString audio = out.filePath(QStringLiteral("bell.raw"));
    writeSettings(run, {{QStringLiteral("SoundSink"), QStringLiteral("filesink location=\"%1\" sync=true buffer-mode=unbuffered").arg(audio)}});
    indonesianLocale(run);

    const QDateTime due = QDateTime::currentDateTime().addSecs(4);
    {
        auto database = Database::openExisting(run.databasePath());
        ScheduleStatements(*database).entryInsert({DayNames::name(due.date().dayOfWeek()), TimeText::from(due.time()),
                                                   run.dir() + QStringLiteral("/Sound/Pembuka.mp3"),
                                                   QStringLiteral("UJI"), due.date().dayOfWeek()});
    }
    QProcess& program = run.start();
    QDateTime heard;
    const QDateTime giveUp = due.addSecs(5);
    while (QDateTime::currentDateTime() < giveUp && ProgramRun::isRunning(program)) {
        if (QFileInfo(audio).size() > 0) {
            heard = QDateTime::currentDateTime();
            break;
        }
        QThread::msleep(10);
    }
    ASSERT_TRUE(heard.isValid()) << "no audio reached the output";
    const QDateTime boundary(due.date(), QTime(due.time().hour(), due.time().minute(), due.time().second()));
    EXPECT_GE(boundary.msecsTo(heard), 0) << "rang early";
    EXPECT_LT(boundary.msecsTo(heard), 500) << "rang late";
    EXPECT_TRUE(ProgramRun::isRunning(program));
}

TEST(BellProgramTest, PowerOffStartsSystemctlAndEndsTheProgram)
{
    ProgramRun run;
    // The program's PATH holds nothing but the stand-in: the real command is out of its reach.
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("systemctl.log"));
    {
        QFile standIn(bin.filePath(QStringLiteral("systemctl")));
        ASSERT_TRUE(standIn.open(QIODevice::WriteOnly));
        standIn.write(QStringLiteral("#!/bin/sh\necho \"$@\" >> '%1'\n").arg(log).toUtf8());
        ASSERT_TRUE(standIn.setPermissions(standIn.permissions() | QFile::ExeOwner));
    }
    ASSERT_TRUE(QFileInfo(bin.filePath(QStringLiteral("systemctl"))).isExecutable());
    run.environment().insert(QStringLiteral("PATH"), bin.path());

    // The next whole minute at least three seconds away.
    QDateTime at = QDateTime::currentDateTime().addSecs(3);
    at = QDateTime(at.date(), QTime(at.time().hour(), at.time().minute())).addSecs(60);
    writeSettings(run, {{QStringLiteral("ShutD"), at.toString(QStringLiteral("HH:mm"))},
                        {QStringLiteral("SoundSink"), QStringLiteral("fakesink sync=true")}});

    QProcess& program = run.start();
    QThread::sleep(1);
    ASSERT_TRUE(ProgramRun::isRunning(program));
    ASSERT_TRUE(program.waitForFinished(int(QDateTime::currentDateTime().msecsTo(at)) + 3000))
        << "the program did not end at the power-off time";
    EXPECT_GE(QDateTime::currentDateTime(), at);
    EXPECT_EQ(program.exitCode(), 0);
    QThread::msleep(200); // the stand-in runs detached
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "systemctl was not started";
    EXPECT_EQ(file.readAll(), "poweroff\n");
}

} // namespace
