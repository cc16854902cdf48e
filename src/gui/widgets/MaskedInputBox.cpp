/*
 * Builds a modal one-line prompt: a line edit above OK and Cancel buttons. The line edit can mask
 * its characters through a proxy style, cap its length and accept only digits. ask() runs the
 * dialog and turns the way it closed into a MaskedAnswer, and showEvent centres the box on its
 * screen once Qt has shown it.
 */
#include "MaskedInputBox.h"

#include "WindowKeeper.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
// Shows every character of a password field as the given mask character.
class MaskStyle : public QProxyStyle
{
public:
    explicit MaskStyle(QChar mask) : m_mask(mask) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only the password character is replaced, and every other hint goes to the base style, so
        // the field otherwise looks the way the application style draws it.
        if (hint == SH_LineEdit_PasswordCharacter)
            return m_mask.unicode();
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    QChar m_mask;
};
} // namespace

MaskedInputBox::MaskedInputBox(const QString& prompt, const QString& title, const QString& defaultText,
                               const QString& mask, int maxLength, bool digitsOnly, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_field(new QLineEdit(defaultText, this))
{
    setObjectName(QStringLiteral("MaskedInputBox"));
    setWindowTitle(title);
    setModal(true);
    m_field->setObjectName(QStringLiteral("field"));
    if (!mask.isEmpty()) {
        // Only the first character of mask counts, so a mask of "*#" shows "*". The style is
        // parented to the field, so it is deleted along with the field.
        auto* style = new MaskStyle(mask.at(0));
        style->setParent(m_field);
        m_field->setStyle(style);
        m_field->setEchoMode(QLineEdit::Password);
    }
    if (maxLength > 0)
        m_field->setMaxLength(maxLength);
    if (digitsOnly)
        m_field->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_field));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* label = new QLabel(prompt, this);
    label->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_field);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

MaskedAnswer MaskedInputBox::ask()
{
    m_field->setFocus();
    // Accepting, even with an empty field, returns the typed text. Cancel or the close button
    // returns an empty text with cancelled set.
    if (exec() == QDialog::Accepted)
        return {m_field->text(), false};
    return {QString(), true};
}

void MaskedInputBox::showEvent(QShowEvent* event)
{
    // The base handler runs first, and centring comes after it, using the box's size at the time
    // it is shown.
    QDialog::showEvent(event);
    centreOnScreen(this); // where an input box opens, whatever window asked
}
