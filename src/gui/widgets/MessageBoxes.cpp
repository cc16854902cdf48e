/*
 * Implements the shared message-box helpers and the Qt-backed boxes. The error, confirm,
 * information and not-stored helpers each build a BoxRequest and pass it to the virtual show, so a
 * subclass decides how the box is answered. QtMessageBoxes answers with real modal dialogs. Each
 * real box takes its parent from boxParent, is kept above the clock by keepAboveClock before it is
 * shown, and message and input boxes centre themselves on their screen.
 */
#include "MessageBoxes.h"

#include "MaskedInputBox.h"
#include "platform/ErrorText.h"
#include "store/DatabaseError.h"
#include "WindowKeeper.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QWindow>

QString MessageBoxes::errorText(int number, const QString& description)
{
    // For example, errorText(5, "Gagal") gives "5 - Gagal".
    return QString::number(number) + QStringLiteral(" - ") + description;
}

void MessageBoxes::errorBox(int number, const QString& description)
{
    show({BoxIcon::Exclamation, BoxButtons::Ok, {}, errorText(number, description)});
}

QString MessageBoxes::errorText(const DatabaseError& error)
{
    return errorText(error.number(), error.meaning());
}

void MessageBoxes::errorBox(const DatabaseError& error)
{
    errorBox(error.number(), error.meaning());
}

bool MessageBoxes::confirm(const QString& question, BoxAnswer defaultAnswer)
{
    // Only a Yes answer gives true; any other way of closing the box counts as no.
    return show({BoxIcon::Question, BoxButtons::YesNo, QStringLiteral("Confirm"), question, defaultAnswer}) ==
           BoxAnswer::Yes;
}

void MessageBoxes::information(const QString& text, const QString& title)
{
    show({BoxIcon::Information, BoxButtons::Ok, title, text});
}

QString MessageBoxes::notStoredText(const QString& what, int errnoValue)
{
    // The result is the message, a blank line, the system's text for the errno, then the number
    // itself: for errno 28 it ends with " (kode 28)".
    return what + QStringLiteral("\n\n") + ErrorText::forSystemError(errnoValue) +
           QStringLiteral(" (kode %1)").arg(errnoValue);
}

void MessageBoxes::notStored(const QString& what, int errnoValue, const QString& title)
{
    show({BoxIcon::Exclamation, BoxButtons::Ok, title, notStoredText(what, errnoValue)});
}

QWidget* MessageBoxes::boxParent() const
{
    // An open modal dialog comes first, so a box asked for from inside it stacks on that dialog
    // and not on a window the dialog blocks.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // A popup such as an open menu is never taken as the parent; the code falls back to the clock
    // instead.
    if (QWidget* active = QApplication::activeWindow(); active && active->windowType() != Qt::Popup)
        return active;
    // m_owner is a QPointer, so this is null before setOwner is called or once the clock widget is
    // deleted.
    return m_owner;
}

void MessageBoxes::keepAboveClock(QWidget* box) const
{
    // The clock's own window knows whether it is kept on top; its widget only until it exists.
    const QWindow* clock = m_owner ? m_owner->windowHandle() : nullptr;
    // The flags come from the clock's native window when it exists, otherwise from the widget,
    // otherwise they are empty.
    const Qt::WindowFlags flags = clock ? clock->flags() : m_owner ? m_owner->windowFlags() : Qt::WindowFlags();
    // With no owner at all, the box is always kept on top.
    if (!m_owner || flags.testFlag(Qt::WindowStaysOnTopHint))
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
}

namespace {
// Opens in the middle of the screen, wherever its owner stands (the clock sits at the top).
class CentredMessageBox final : public QMessageBox
{
public:
    using QMessageBox::QMessageBox;

protected:
    void showEvent(QShowEvent* event) override
    {
        QMessageBox::showEvent(event);
        centreOnScreen(this);
    }
};

// None, and any value not listed, maps to NoIcon.
QMessageBox::Icon qtIcon(BoxIcon icon)
{
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Exclamation:
        return QMessageBox::Warning;
    case BoxIcon::Stop:
        return QMessageBox::Critical;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}
} // namespace

MaskedAnswer QtMessageBoxes::askMasked(const MaskedRequest& request)
{
    // The box lives on the stack and is destroyed when ask() returns.
    MaskedInputBox box(request.prompt, request.title, request.defaultText, request.mask, request.maxLength,
                       request.digitsOnly, boxParent());
    keepAboveClock(&box);
    return box.ask();
}

BoxAnswer QtMessageBoxes::show(const BoxRequest& request)
{
    // Yes/No gets two buttons; anything else gets a single OK.
    const auto buttons = request.buttons == BoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                              : QMessageBox::StandardButtons(QMessageBox::Ok);
    CentredMessageBox box(qtIcon(request.icon), titleOf(request), request.text, buttons, boxParent());
    if (request.buttons == BoxButtons::YesNo)
        box.setDefaultButton(request.defaultAnswer == BoxAnswer::No ? QMessageBox::No : QMessageBox::Yes);
    keepAboveClock(&box);
    const int answer = box.exec();
    // An OK box reports Ok however it was closed. A Yes/No box reports Yes only for the Yes
    // button, so Escape or the close button gives No.
    if (request.buttons == BoxButtons::Ok)
        return BoxAnswer::Ok;
    return answer == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

QString QtMessageBoxes::chooseFile(const FileRequest& request)
{
    // Qt's own dialog, not the desktop's: it is modal inside this program, so
    // the clock keeps ticking under it and a test can close it like any box.
    QFileDialog dialog(boxParent(), request.title, request.folder, request.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    keepAboveClock(&dialog);
    if (request.mode == FileRequest::Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite); // the caller asks in its own words
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // A cancelled dialog and an accepted one with nothing selected both give the empty path that
    // the interface documents for cancelling.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
