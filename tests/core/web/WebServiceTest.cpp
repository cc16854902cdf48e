// The web page beside the bells: it follows the network settings by itself,
// serves only with a staff password and the bell lock, and the page's bells
// reach the bell service and the journal with the phone's address.
#include "web/WebService.h"
#include "bell/BellJournal.h"
#include "bell/BellService.h"
#include "bell/JournalWriter.h"
#include "HttpClient.h"
#include "services/StaffPassword.h"
#include "shell/SettingsKeys.h"
#include "support/EngineTestProgram.h"
#include "support/Eventually.h"
#include "support/RawConnection.h"
#include "support/TestFiles.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

struct WebProgram
{
    WebProgram()
    {
        program.openSchedule();
        program.engine.events = &journal;
    }
    QStringList journalLines()
    {
        writer.flush();
        return QString::fromUtf8(bytesOf(writer.filePath())).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    qsizetype countOf(const QString& kind)
    {
        const QStringList lines = journalLines();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const QString& line) { return line.section(QLatin1Char('\t'), 1, 1) == kind; });
    }
    void switchOn(int port)
    {
        program.settings.write(SettingsKeys::Jaringan, QStringLiteral("Y"));
        program.settings.write(SettingsKeys::JaringanPort, QString::number(port));
        program.settings.write(SettingsKeys::JaringanAlamat, QStringLiteral("127.0.0.1"));
    }

    EngineTestProgram program;
    JournalWriter writer{program.m_dir.filePath(QStringLiteral("state/jurnal-bel.log"))};
    BellJournal journal{writer, program.clock, program.sound};
    BellService bells{program.engine};
    WebService web{program.engine, bells, [] { return CheckReport{}; }};
};

} // namespace

TEST(WebServiceTest, ServesWhenSwitchedOnWithAStaffPasswordAndFollowsTheSettings)
{
    WebProgram box;
    const int port = freeLocalPort();
    box.web.follow();
    EXPECT_FALSE(box.web.isServing()) << "off unless switched on";
    box.switchOn(port);
    box.web.follow();
    EXPECT_FALSE(box.web.isServing()) << "never without a staff password";
    ASSERT_TRUE(StaffPassword(box.program.registry).store(QStringLiteral("petugas-piket")));
    box.web.follow();
    ASSERT_TRUE(box.web.isServing());
    EXPECT_EQ(box.web.port(), port);

    // A phone logs in with the staff password and presses "Bel 1", then "Hentikan bunyi".
    const QByteArray base = "http://127.0.0.1:" + QByteArray::number(port);
    HttpRequest login;
    login.method = "POST";
    login.url = base + "/api/masuk";
    login.body = "sandi=petugas-piket";
    const HttpAnswer in = fetch(login);
    ASSERT_EQ(in.status, 200) << in.body.toStdString();
    const QByteArray cookie = in.header("set-cookie").split(';').first();
    const QByteArray csrf = QJsonDocument::fromJson(in.body)["csrf"].toString().toLatin1();
    for (const QByteArray& path : {QByteArray("/api/bel"), QByteArray("/api/hentikan")}) {
        HttpRequest press;
        press.method = "POST";
        press.url = base + path;
        press.body = "bel=1";
        press.cookie = cookie;
        press.headers << "X-CSRF-Token: " + csrf;
        EXPECT_EQ(fetch(press).status, 200) << path.toStdString();
    }
    ASSERT_TRUE(eventually([&] { return box.program.sound.stops == 1; }));
    EXPECT_EQ(box.program.sound.plays, QStringList({box.program.dir() + "/Sound/Pembuka.mp3"}));
    ASSERT_TRUE(eventually([&] { return box.countOf(QStringLiteral("bel-manual")) == 1; }));
    const QStringList lines = box.journalLines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.contains(QLatin1String("\tbel-manual\t")) && line.contains(QLatin1String("\tsumber=web\t")) &&
               line.endsWith(QLatin1String("\talamat=127.0.0.1"));
    })) << lines.join('\n').toStdString();
    EXPECT_EQ(box.countOf(QStringLiteral("bunyi-dihentikan")), 1);

    // The page's state is the engine's: today's timetable by name.
    HttpRequest state;
    state.url = base + "/api/keadaan";
    state.cookie = cookie;
    EXPECT_EQ(QJsonDocument::fromJson(fetch(state).body)["jadwal"].toString(),
              QStringLiteral("Jadwal hari ini: REGULER"));

    // A new port: served there instead.
    const int other = freeLocalPort();
    box.program.settings.write(SettingsKeys::JaringanPort, QString::number(other));
    box.web.follow();
    EXPECT_TRUE(box.web.isServing());
    EXPECT_EQ(box.web.port(), other);

    // Switched off: no longer served.
    box.program.settings.write(SettingsKeys::Jaringan, QStringLiteral("T"));
    box.web.follow();
    EXPECT_FALSE(box.web.isServing());
    EXPECT_FALSE(RawConnection(other).connected());
}

// A port in use is journaled once and tried again only when the settings
// change; a copy that does not hold the bell lock leaves the page to the one
// that rings.
TEST(WebServiceTest, APortInUseIsJournaledOnceAndOnlyTheRingingCopyServes)
{
    WebProgram first;
    const int port = freeLocalPort();
    first.switchOn(port);
    ASSERT_TRUE(StaffPassword(first.program.registry).store(QStringLiteral("petugas-piket")));
    first.web.follow();
    ASSERT_TRUE(first.web.isServing());

    WebProgram second;
    second.switchOn(port);
    ASSERT_TRUE(StaffPassword(second.program.registry).store(QStringLiteral("petugas-piket")));
    second.web.follow();
    second.web.follow();
    EXPECT_FALSE(second.web.isServing());
    ASSERT_TRUE(eventually([&] { return second.countOf(QStringLiteral("web-gagal")) >= 1; }));
    EXPECT_EQ(second.countOf(QStringLiteral("web-gagal")), 1);
    const QStringList lines = second.journalLines();
    EXPECT_TRUE(lines.last().contains(QStringLiteral("alasan=Port %1 sudah dipakai program lain.").arg(port)))
        << lines.join('\n').toStdString();
    second.switchOn(freeLocalPort());
    second.web.follow();
    EXPECT_TRUE(second.web.isServing()) << "a new port is tried at once";

    // Another copy rings this schedule: this one stops serving.
    FakeBellLock lock;
    lock.free = false;
    second.program.engine.bellLock = &lock;
    second.bells.beat();
    second.web.follow();
    EXPECT_FALSE(second.web.isServing());
}
