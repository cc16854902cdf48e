// The web page beside the bells: it follows the network settings by itself,
// serves only with a staff password and the bell lock, and the page's bells
// reach the bell service and the journal with the phone's address.
#include "web/WebService.h"
#include "bell/BellJournal.h"
#include "bell/BellService.h"
#include "bell/JournalWriter.h"
#include "HttpClient.h"
#include "services/AdminPassword.h"
#include "services/StaffPassword.h"
#include "shell/SettingsKeys.h"
#include "store/DayNames.h"
#include "support/EngineTestProgram.h"
#include "support/Eventually.h"
#include "support/RawConnection.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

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

    // Logs in on port with password; the cookie and the CSRF token.
    static std::pair<QByteArray, QByteArray> login(int port, const QString& password)
    {
        HttpRequest request;
        request.method = "POST";
        request.url = "http://127.0.0.1:" + QByteArray::number(port) + "/api/masuk";
        request.body = "sandi=" + QUrl::toPercentEncoding(password);
        const HttpAnswer answer = fetch(request);
        EXPECT_EQ(answer.status, 200) << answer.body.toStdString();
        return {answer.header("set-cookie").split(';').first(),
                QJsonDocument::fromJson(answer.body)["csrf"].toString().toLatin1()};
    }
    static HttpAnswer post(int port, const QByteArray& path, const std::pair<QByteArray, QByteArray>& session,
                           const QByteArray& body = "")
    {
        HttpRequest request;
        request.method = "POST";
        request.url = "http://127.0.0.1:" + QByteArray::number(port) + path;
        request.body = body;
        request.cookie = session.first;
        request.headers << "X-CSRF-Token: " + session.second;
        return fetch(request);
    }
    static QJsonObject get(int port, const QByteArray& path, const std::pair<QByteArray, QByteArray>& session)
    {
        HttpRequest request;
        request.url = "http://127.0.0.1:" + QByteArray::number(port) + path;
        request.cookie = session.first;
        return QJsonDocument::fromJson(fetch(request).body).object();
    }
    // A beat at each second from..to (the catch-up takes no more than a few at once).
    void beatThrough(const QTime& from, const QTime& to)
    {
        for (QTime t = from; t <= to; t = t.addSecs(1)) {
            program.clock.set(QDateTime(program.clock.now().date(), t));
            bells.beat();
            QCoreApplication::processEvents(); // the page's data, made after the beat
        }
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

// "Liburkan hari ini" on the page silences today's bells from the next beat,
// "Batalkan libur hari ini" rings them again; both reach the journal with the
// phone's address, and the page shows which button fits the day.
TEST(WebServiceTest, ADayOffFromThePageSilencesTodayAndItsCancelRingsAgain)
{
    WebProgram box;
    box.program.connection.timetable().removeAll();
    for (const char* time : {"08:00:00", "09:00:00"})
        box.program.connection.timetable().add({QStringLiteral("SENIN"), QString::fromLatin1(time),
                                                QStringLiteral("Sound/Pembuka.mp3"), QStringLiteral("BEL"),
                                                DayNames::number(QStringLiteral("SENIN"))});
    box.program.clock.set(QDateTime(QDate(2026, 12, 14), QTime(7, 0))); // a Monday
    box.bells.start();
    box.bells.ticker().stop(); // the test beats
    const int port = freeLocalPort();
    box.switchOn(port);
    ASSERT_TRUE(StaffPassword(box.program.registry).store(QStringLiteral("petugas-piket")));
    box.web.follow();
    ASSERT_TRUE(box.web.isServing());
    const auto staff = WebProgram::login(port, QStringLiteral("petugas-piket"));
    EXPECT_FALSE(WebProgram::get(port, "/api/keadaan", staff)["libur"].toObject()["hariIni"].toBool());

    const HttpAnswer dayOff = WebProgram::post(port, "/api/libur", staff);
    ASSERT_EQ(dayOff.status, 200) << dayOff.body.toStdString();
    box.beatThrough(QTime(7, 59, 58), QTime(8, 0, 1));
    EXPECT_TRUE(box.program.sound.plays.isEmpty()) << "a bell rang on the day off";
    const QJsonObject onDayOff = WebProgram::get(port, "/api/keadaan", staff);
    EXPECT_TRUE(onDayOff["libur"].toObject()["hariIni"].toBool());
    EXPECT_TRUE(onDayOff["libur"].toObject()["bisaDibatalkan"].toBool());
    EXPECT_EQ(onDayOff["jadwal"].toString(), QStringLiteral("Hari ini libur: Diliburkan lewat jaringan"));

    const HttpAnswer cancel = WebProgram::post(port, "/api/batal-libur", staff);
    ASSERT_EQ(cancel.status, 200) << cancel.body.toStdString();
    box.beatThrough(QTime(8, 59, 58), QTime(9, 0, 1));
    EXPECT_EQ(box.program.sound.plays.size(), 1) << "the 09:00 bell stayed silent after the cancel";
    EXPECT_FALSE(WebProgram::get(port, "/api/keadaan", staff)["libur"].toObject()["hariIni"].toBool());

    ASSERT_TRUE(eventually([&] { return box.countOf(QStringLiteral("kalender")) == 2; }));
    QStringList calendarLines;
    for (const QString& line : box.journalLines()) {
        if (line.section(QLatin1Char('\t'), 1, 1) == QLatin1String("kalender"))
            calendarLines << line.section(QLatin1Char('\t'), 2);
    }
    const QString range = QStringLiteral("mulai=2026-12-14\tsampai=2026-12-14\tjadwal=LIBUR\t"
                                         "ket=Diliburkan lewat jaringan\tsumber=web\talamat=127.0.0.1");
    ASSERT_EQ(calendarLines.size(), 2);
    EXPECT_TRUE(calendarLines[0].startsWith(QLatin1String("ubah=libur-hari-ini\t")) && calendarLines[0].endsWith(range))
        << calendarLines[0].toStdString();
    EXPECT_TRUE(calendarLines[1].startsWith(QLatin1String("ubah=batal-libur\t")) && calendarLines[1].endsWith(range))
        << calendarLines[1].toStdString();
}

// The calendar's list is the administrator's: staff are refused it (403),
// the administrator's change reaches the file and the journal.
TEST(WebServiceTest, TheCalendarListIsTheAdministratorsAlone)
{
    WebProgram box;
    const int port = freeLocalPort();
    box.switchOn(port);
    ASSERT_TRUE(StaffPassword(box.program.registry).store(QStringLiteral("petugas-piket")));
    ASSERT_TRUE(AdminPassword(box.program.registry).store(QStringLiteral("kepala-sekolah")));
    box.web.follow();
    ASSERT_TRUE(box.web.isServing());
    const auto staff = WebProgram::login(port, QStringLiteral("petugas-piket"));
    const auto admin = WebProgram::login(port, QStringLiteral("kepala-sekolah"));
    const QByteArray add = "mulai=2026-12-21&sampai=2026-12-31&jadwal=LIBUR&ket=Libur+semester";

    EXPECT_EQ(WebProgram::post(port, "/api/kalender/simpan", staff, add).status, 403);
    EXPECT_TRUE(box.program.connection.calendar().list().isEmpty());
    EXPECT_EQ(WebProgram::post(port, "/api/kalender/simpan", admin, add).status, 200);
    const QList<CalendarRange> ranges = box.program.connection.calendar().list();
    ASSERT_EQ(ranges.size(), 1);
    EXPECT_EQ(ranges.first().note, QStringLiteral("Libur semester"));
    EXPECT_EQ(WebProgram::get(port, "/api/kalender", admin)["rentang"].toArray().size(), 1);
    EXPECT_FALSE(WebProgram::get(port, "/api/kalender", staff).contains(QStringLiteral("rentang")));
    EXPECT_EQ(
        WebProgram::post(port, "/api/kalender/hapus", staff, "id=" + QByteArray::number(ranges.first().id)).status,
        403);
    EXPECT_EQ(box.program.connection.calendar().list().size(), 1);
    ASSERT_TRUE(eventually([&] { return box.countOf(QStringLiteral("kalender")) == 1; }));
}

// Exit, power-off and a restore end the program at once: the page stops
// answering then, not later when the program's objects go, so no phone is
// told of a bell or a day off no one rings or journals any more.
TEST(WebServiceTest, TheServerStopsTheMomentTheProgramEnds)
{
    WebProgram box;
    const int port = freeLocalPort();
    box.switchOn(port);
    ASSERT_TRUE(StaffPassword(box.program.registry).store(QStringLiteral("petugas-piket")));
    box.web.start();
    ASSERT_TRUE(box.web.isServing());
    ASSERT_TRUE(RawConnection(port).connected());
    box.program.end.endNow();
    EXPECT_FALSE(box.web.isServing());
    EXPECT_FALSE(RawConnection(port).connected());
    box.web.follow(); // a look at the settings already queued
    EXPECT_FALSE(box.web.isServing());
}
