#pragma once

#include "widgets/MessageBoxes.h"

#include <QDialog>
#include <QString>

class QLineEdit;

// A small modal box asking for one line (mInputbox): the typed characters
// shown as the mask character, at most maxLength of them (0: no limit),
// digits only on request. OK (also on an empty field) is not cancelled;
// Cancel and the close button are.
class MaskedInputBox : public QDialog
{
    Q_OBJECT
public:
    MaskedInputBox(const QString& prompt, const QString& title, const QString& defaultText, const QString& mask,
                   int maxLength, bool digitsOnly, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    // Shows the box and waits for it to close.
    MaskedAnswer ask();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_field;
};
