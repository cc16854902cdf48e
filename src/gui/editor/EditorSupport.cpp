#include "EditorSupport.h"

#include "store/DatabaseError.h"
#include "widgets/MessageBoxes.h"

#include <QComboBox>
#include <QPushButton>

namespace EditorSupport {

void reportDatabaseError(MessageBoxes& boxes, const DatabaseError& error)
{
    qCWarning(lcEditor) << "schedule statement failed:" << error.number() << error.description();
    boxes.errorBox(error);
}

QPushButton* button(const QString& caption, const QString& name, QWidget* parent)
{
    auto* made = new QPushButton(caption, parent);
    made->setObjectName(name);
    // Enter belongs to the fields (it moves on or saves); it never presses a button it did not land on.
    made->setAutoDefault(false);
    // Never narrower than its caption, even where a row of buttons is tight.
    made->setMinimumWidth(made->fontMetrics().horizontalAdvance(QString(caption).remove(QLatin1Char('&'))) + 20);
    return made;
}

QComboBox* dropDown(const QString& name, QWidget* parent)
{
    auto* made = new QComboBox(parent);
    made->setObjectName(name);
    made->setEditable(false);
    return made;
}

} // namespace EditorSupport
