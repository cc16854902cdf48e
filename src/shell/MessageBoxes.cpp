#include "MessageBoxes.h"

#include "MaskedInputBox.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>

QString MessageBoxes::errorText(int number, const QString& description)
{
    return QString::number(number) + QStringLiteral(" - ") + description;
}

void MessageBoxes::errorBox(int number, const QString& description)
{
    show({BoxIcon::Exclamation, BoxButtons::Ok, {}, errorText(number, description)});
}

bool MessageBoxes::confirm(const QString& question)
{
    return show({BoxIcon::Question, BoxButtons::YesNo, QStringLiteral("Confirm"), question}) == BoxAnswer::Yes;
}

void MessageBoxes::information(const QString& text, const QString& title)
{
    show({BoxIcon::Information, BoxButtons::Ok, title, text});
}

namespace {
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
    MaskedInputBox box(request.prompt, request.title, request.defaultText, request.mask, request.maxLength,
                       request.digitsOnly, QApplication::activeWindow());
    return box.ask();
}

BoxAnswer QtMessageBoxes::show(const BoxRequest& request)
{
    const auto buttons =
        request.buttons == BoxButtons::YesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::StandardButtons(QMessageBox::Ok);
    QMessageBox box(qtIcon(request.icon), titleOf(request), request.text, buttons, QApplication::activeWindow());
    const int answer = box.exec();
    if (request.buttons == BoxButtons::Ok)
        return BoxAnswer::Ok;
    return answer == QMessageBox::Yes ? BoxAnswer::Yes : BoxAnswer::No;
}

QString QtMessageBoxes::chooseFile(const FileRequest& request)
{
    // Qt's own dialog, not the desktop's: it is modal inside this program, so
    // the clock keeps ticking under it and a test can close it like any box.
    QFileDialog dialog(QApplication::activeWindow(), request.title, request.folder, request.filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (request.mode == FileRequest::Mode::Save) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite); // the caller asks in its own words
    } else {
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
