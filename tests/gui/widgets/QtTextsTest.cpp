// Qt's own texts that a user of the program can meet, read in Indonesian.
#include "settings/XPTextbox.h"
#include "widgets/IndonesianQtTexts.h"
#include "widgets/MaskedInputBox.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What the user reads: without the access-key mark and the shortcut after a tab.
QString shown(QString text)
{
    // Keeps only the part before the first tab, then drops every '&': "&Copy\tCtrl+C" becomes
    // "&Copy" and then "Copy".
    text = text.section(QLatin1Char('\t'), 0, 0);
    return text.remove(QLatin1Char('&'));
}

// The menu comes in a unique_ptr, so it is deleted on return once its texts are copied; separators
// are skipped.
QStringList menuTexts(std::unique_ptr<QMenu> menu)
{
    QStringList texts;
    for (const QAction* action : menu->actions())
        if (!action->isSeparator())
            texts << shown(action->text());
    return texts;
}

// Every label, button and tool tip of a window, as shown.
QStringList windowTexts(const QWidget& window)
{
    // Collects every QLabel and QAbstractButton below the window, with each button's tool tip as
    // well as its text.
    QStringList texts;
    for (const QLabel* label : window.findChildren<QLabel*>())
        texts << shown(label->text());
    for (const QAbstractButton* button : window.findChildren<QAbstractButton*>())
        texts << shown(button->text()) << button->toolTip();
    // QString() compares equal to an empty string, so this drops both null and empty entries, such
    // as the empty tool tip of a button that has none.
    texts.removeAll(QString());
    return texts;
}

class QtTextsTest : public ::testing::Test
{
protected:
    // The translator is installed before each test and removed after it, so the Indonesian texts
    // apply only while a test runs; the member is constructed before SetUp and outlives the
    // removal.
    void SetUp() override { QApplication::installTranslator(&texts); }
    void TearDown() override { QApplication::removeTranslator(&texts); }

    IndonesianQtTexts texts;
};

TEST_F(QtTextsTest, ButtonsOfBoxesAndThePasswordPrompt)
{
    const struct
    {
        QMessageBox::StandardButton button;
        const char* text;
    } buttons[] = {
        {QMessageBox::Ok, "OK"}, {QMessageBox::Yes, "Ya"}, {QMessageBox::No, "Tidak"}, {QMessageBox::Cancel, "Batal"}};
    // One box carries all four standard buttons, so a single box checks every pair in the table.
    QMessageBox box(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("?"),
                    QMessageBox::Ok | QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    for (const auto& b : buttons)
        EXPECT_EQ(shown(box.button(b.button)->text()), QString::fromLatin1(b.text));

    MaskedInputBox prompt(QStringLiteral("Masukkan password yang berlaku..."), QStringLiteral("Administrator"), {},
                          QStringLiteral("X"), 15, false);
    QStringList promptButtons;
    for (const QAbstractButton* button : prompt.findChild<QDialogButtonBox*>()->buttons())
        promptButtons << shown(button->text());
    // Sorting makes the comparison independent of the order in which the button box lays out its
    // buttons.
    promptButtons.sort();
    EXPECT_EQ(promptButtons, QStringList({"Batal", "OK"}));
}

TEST_F(QtTextsTest, ContextMenusOfTextFieldsAndTheHelpBox)
{
    QLineEdit field(QStringLiteral("teks"));
    XPTextbox help;
    help.setText(QStringLiteral("teks"));
    help.field()->selectAll();
    // Both menus, the one from a plain QLineEdit and the one from the help box's field, must pass
    // the same checks.
    for (const QStringList& menu : {menuTexts(std::unique_ptr<QMenu>(field.createStandardContextMenu())),
                                    menuTexts(std::unique_ptr<QMenu>(help.field()->createStandardContextMenu()))}) {
        EXPECT_TRUE(menu.contains(QStringLiteral("Salin"))) << menu.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(menu.contains(QStringLiteral("Pilih Semua"))) << menu.join(QLatin1Char('|')).toStdString();
        // None of the English entries may remain, including those that appear only when text is
        // selected or can be pasted.
        for (const char* english : {"Copy", "Select All", "Paste", "Cut", "Undo", "Redo", "Delete"})
            EXPECT_FALSE(menu.contains(QString::fromLatin1(english))) << english;
    }
}

TEST_F(QtTextsTest, TheFileDialogForBackupAndRestore)
{
    for (const QFileDialog::AcceptMode mode : {QFileDialog::AcceptOpen, QFileDialog::AcceptSave}) {
        QFileDialog dialog(nullptr, QStringLiteral("Restore"), QDir::tempPath(), QStringLiteral("Database (*.db3)"));
        // Without this, a platform dialog could be used, and it has no QLabel or button children
        // to find; Qt's own widget dialog has them.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setAcceptMode(mode);
        const QStringList shownTexts = windowTexts(dialog);
        const std::string all = shownTexts.join(QLatin1Char('|')).toStdString();
        for (const char* indonesian : {"Cari di:", "Nama berkas:", "Jenis berkas:", "Batal"})
            EXPECT_TRUE(shownTexts.contains(QString::fromLatin1(indonesian))) << indonesian << " in " << all;
        // The accept button reads "Buka" when opening and "Simpan" when saving.
        EXPECT_TRUE(
            shownTexts.contains(mode == QFileDialog::AcceptOpen ? QStringLiteral("Buka") : QStringLiteral("Simpan")))
            << all;
        // Some of these English texts, such as "Back" or "Detail View", would appear only as tool
        // tips of the tool buttons, and windowTexts collects those too.
        for (const char* english : {"Look in:", "File name:", "Files of type:", "Open", "Save", "Cancel", "Back",
                                    "Forward", "Parent Directory", "Create New Folder", "List View", "Detail View"})
            EXPECT_FALSE(shownTexts.contains(QString::fromLatin1(english))) << english << " in " << all;
    }
}

} // namespace
