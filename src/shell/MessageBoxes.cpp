/*
 * Turns box requests into modal Qt dialogs. The MessageBoxes helpers build a BoxRequest and pass
 * it to show, which QtMessageBoxes implements with a screen-centred QMessageBox. askMasked and
 * chooseFile open their own dialogs the same way. Every dialog takes boxParent as its parent, so
 * it stacks above whatever window is modal or active at the moment, and falls back to the owner.
 * Each runs through exec and returns only after it is closed.
 */
#include "MessageBoxes.h"

#include "MaskedInputBox.h"
#include "platform/ErrorText.h"
#include "WindowKeeper.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

QString MessageBoxes::errorText(int number, const QString& description)
{
    // Number 5 with "Access denied" gives "5 - Access denied".
    return QString::number(number) + QStringLiteral(" - ") + description;
}

void MessageBoxes::errorBox(int number, const QString& description)
{
    show({BoxIcon::Exclamation, BoxButtons::Ok, {}, errorText(number, description)});
}

bool MessageBoxes::confirm(const QString& question)
{
    // Any answer but Yes, closing the box included, counts as no.
    return show({BoxIcon::Question, BoxButtons::YesNo, QStringLiteral("Confirm"), question}) == BoxAnswer::Yes;
}

void MessageBoxes::information(const QString& text, const QString& title)
{
    show({BoxIcon::Information, BoxButtons::Ok, title, text});
}

QString MessageBoxes::notStoredText(const QString& what, int errnoValue)
{
    // The text is what, a blank line, the system's text for the error, then " (kode 13)" when
    // errnoValue is 13.
    return what + QStringLiteral("\n\n") + ErrorText::forSystemError(errnoValue) +
           QStringLiteral(" (kode %1)").arg(errnoValue);
}

void MessageBoxes::notStored(const QString& what, int errnoValue, const QString& title)
{
    show({BoxIcon::Exclamation, BoxButtons::Ok, title, notStoredText(what, errnoValue)});
}

QWidget* MessageBoxes::boxParent() const
{
    // The modal widget comes first, so a box opened over a dialog sits above that dialog rather
    // than behind it.
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // A popup, such as an open menu, is passed over as a parent.
    if (QWidget* active = QApplication::activeWindow(); active && active->windowType() != Qt::Popup)
        return active;
    return m_owner;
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
        // Centred after the base class has handled the show, so the box's final size is used.
        centreOnScreen(this);
    }
};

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
    // BoxIcon::None falls through to here and gets no icon.
    return QMessageBox::NoIcon;
}
} // namespace

MaskedAnswer QtMessageBoxes::askMasked(const MaskedRequest& request)
{
    MaskedInputBox box(request.prompt, request.title, request.defaultText, request.mask, request.maxLength,
                       request.digitsOnly, boxParent());
    return box.ask();
}

BoxAnswer QtMessageBoxes::show(const BoxRequest& request)
{
    // Only YesNo gets two buttons. Every other value gets a single Ok.
    const auto buttons = request.buttons == BoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No
                                                              : QMessageBox::StandardButtons(QMessageBox::Ok);
    CentredMessageBox box(qtIcon(request.icon), titleOf(request), request.text, buttons, boxParent());
    const int answer = box.exec();
    // An Ok box always answers Ok, even when closed with Escape.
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
    if (request.mode == FileRequest::Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite); // the caller asks in its own words
    } else {
        // In open mode only an existing file can be accepted.
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    // A cancelled dialog, or one with nothing selected, gives an empty string, which callers take
    // as no choice.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
