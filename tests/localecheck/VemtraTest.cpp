/*
 * Tests the locale check: RegionCountry derives a country name from a locale name or from the
 * environment, and VemtraWindow acts on that country. A Checker wires recording fakes for the
 * warning and the region panel into the window and counts calls to its end callback. For Indonesia
 * the window ends as soon as it is shown. For any other country, load shows the warning and then
 * opens the panel; after that the window hides and ends once its counter reaches 10. Ticks are
 * driven by hand through tick(), except in one test that waits on the window's own timer.
 */
#include "LocaleWarning.h"
#include "RegionCountry.h"
#include "RegionPanel.h"
#include "support/EnvironmentGuard.h"
#include "support/Eventually.h"
#include "VemtraWindow.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

struct RecordingWarning final : LocaleWarning
{
    void show(const QString& country) override
    {
        // Records the text the window's warning would show; whileOpen lets a test act while the
        // warning is still open, as if from inside it.
        texts << text(country);
        if (whileOpen)
            whileOpen();
    }
    QStringList texts;
    std::function<void()> whileOpen;
};

struct RecordingPanel final : RegionPanel
{
    void open() override { ++opened; }
    int opened = 0;
};

struct Checker
{
    // The end callback only counts, so tests can check that the window ended, and how many times.
    explicit Checker(const QString& country) : window(country, warning, panel, [this] { ++ends; }) {}
    QString counter() const { return window.findChild<QLabel*>(QStringLiteral("lblCounter"))->text(); }
    // Declared before the window, so the warning and the panel are constructed before it is and
    // destroyed after it.
    RecordingWarning warning;
    RecordingPanel panel;
    int ends = 0;
    VemtraWindow window;
};

TEST(RegionCountryTest, NamesTheCountryOfTheLocale)
{
    struct Case
    {
        const char* locale;
        const char* country;
    };
    // Locales without a country part, such as C, POSIX, C.UTF-8 and the empty name, give an empty
    // country.
    for (const Case& c :
         {Case{"id_ID.UTF-8", "Indonesia"}, Case{"en_US.UTF-8", "United States"}, Case{"de_DE@euro", "Germany"},
          Case{"C", ""}, Case{"POSIX", ""}, Case{"C.UTF-8", ""}, Case{"", ""}})
        EXPECT_EQ(RegionCountry::fromLocaleName(QString::fromLatin1(c.locale)), QString::fromLatin1(c.country))
            << c.locale;
}

TEST(RegionCountryTest, TheTimeLocaleDecides)
{
    // With LC_ALL empty, LC_TIME decides over LANG; a non-empty LC_ALL overrides LC_TIME; with
    // both empty, LANG decides.
    const EnvironmentGuard all("LC_ALL", ""), time("LC_TIME", "id_ID.UTF-8"), lang("LANG", "en_US.UTF-8");
    EXPECT_EQ(RegionCountry::fromEnvironment(), "Indonesia");
    qputenv("LC_ALL", "en_US.UTF-8");
    EXPECT_EQ(RegionCountry::fromEnvironment(), "United States");
    qputenv("LC_ALL", "");
    qputenv("LC_TIME", "");
    EXPECT_EQ(RegionCountry::fromEnvironment(), "United States");
}

TEST(VemtraTest, IndonesiaEndsAtActivationWithoutWarningOrPanel)
{
    Checker checker(QStringLiteral("Indonesia"));
    checker.window.load();
    checker.window.show();
    EXPECT_TRUE(eventually([&] { return checker.ends == 1; }));
    EXPECT_TRUE(checker.warning.texts.isEmpty());
    EXPECT_EQ(checker.panel.opened, 0);
}

TEST(VemtraTest, OtherCountryWarnsOpensThePanelHidesAndEndsAtTheNinthTick)
{
    // Lower-case "indonesia" and an empty name both count as another country, and the warning
    // quotes the name exactly as given.
    for (const QString& country : {QStringLiteral("United States"), QStringLiteral("indonesia"), QString()}) {
        Checker checker(country);
        checker.window.load();
        ASSERT_EQ(checker.warning.texts.size(), 1);
        EXPECT_EQ(checker.warning.texts.first(), "Anda menggunakan Regional Setting " + country +
                                                     "... \r\nAnda harus mengganti Regional Setting menjadi Indonesia");
        EXPECT_EQ(checker.panel.opened, 1);
        checker.window.show();
        // Once the warning has been shown and the panel opened, showing the window leads to it
        // hiding without ending.
        EXPECT_TRUE(eventually([&] { return !checker.window.isVisible(); }));
        EXPECT_EQ(checker.ends, 0);

        // The counter starts at 1: eight ticks bring it to 9 without ending, and the ninth brings
        // it to 10 and ends the window.
        EXPECT_EQ(checker.counter(), "1");
        for (int tick = 1; tick <= 8; ++tick)
            checker.window.tick();
        EXPECT_EQ(checker.counter(), "9");
        EXPECT_EQ(checker.ends, 0);
        checker.window.tick();
        EXPECT_EQ(checker.counter(), "10");
        EXPECT_EQ(checker.ends, 1);
    }
}

TEST(VemtraTest, EndingWhileTheWarningIsOpenStartsNoPanel)
{
    Checker checker(QStringLiteral("United States"));
    // Nine ticks while the warning is open reach the end before load returns from the warning, so
    // load opens no panel afterwards.
    checker.warning.whileOpen = [&] {
        for (int tick = 0; tick < 9; ++tick)
            checker.window.tick();
    };
    checker.window.load();
    EXPECT_EQ(checker.ends, 1);
    EXPECT_EQ(checker.panel.opened, 0);
}

TEST(VemtraTest, TheTimerTicksEverySecondFromCreation)
{
    Checker checker(QStringLiteral("United States"));
    // Neither load nor show is called: the window's own timer advances the counter from 1 to 2
    // within 1.5 seconds of construction.
    EXPECT_TRUE(eventually([&] { return checker.counter() == QStringLiteral("2"); }, 1500));
}

TEST(VemtraTest, InstallButtonEndsTheProgram)
{
    Checker checker(QStringLiteral("United States"));
    // findChild returns the first push button, which the last check shows to be the install
    // button.
    QTest::mouseClick(checker.window.findChild<QPushButton*>(), Qt::LeftButton);
    EXPECT_EQ(checker.ends, 1);
    EXPECT_EQ(checker.window.findChild<QPushButton*>()->text(), "Instal Aplikasi");
}

TEST(LocaleWarningTest, TheWarningBoxStaysAboveEveryWindowLakrisClockIncluded)
{
    MessageBoxLocaleWarning warning;
    bool onTop = false;
    QString text;
    QTimer poll;
    poll.setInterval(10);
    // The timer fires from within the box's own event loop while show waits; it checks the flags
    // and text once, then accepts the box so show can return.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        text = box->text();
        box->accept();
    });
    poll.start();
    warning.show(QStringLiteral("United States"));
    EXPECT_TRUE(onTop);
    EXPECT_EQ(text, LocaleWarning::text(QStringLiteral("United States")));
}

TEST(RegionPanelTest, PicksTheFirstInstalledDesktopToolOrNone)
{
    QTemporaryDir bin;
    const EnvironmentGuard path("PATH", bin.path().toUtf8());
    // The PATH holds only the new, empty folder, so no tool is found and the program is empty.
    EXPECT_TRUE(DesktopRegionPanel::firstInstalled().program.isEmpty());

    // With both tools installed, systemsettings is picked, together with its region module
    // argument.
    for (const char* tool : {"xfce4-settings-manager", "systemsettings"}) {
        QFile file(bin.filePath(QString::fromLatin1(tool)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\n");
        // The owner-execute bit is set so that the search through PATH treats the script as a
        // program.
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }
    const DesktopRegionPanel::Command command = DesktopRegionPanel::firstInstalled();
    EXPECT_EQ(command.program, "systemsettings");
    EXPECT_EQ(command.arguments, QStringList({"kcm_regionandlang"}));
}

} // namespace
