/*
 * Builds one settings-window command button with a fixed geometry. A style sheet paints it in the
 * given colour and draws its own border for the pressed and focused states.
 */
#include "ColouredButton.h"

#include <QPushButton>

QPushButton* colouredButton(QWidget* parent, const char* name, const QString& caption, const QColor& colour,
                            const QRect& place)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(place);
    button->setStyleSheet(QStringLiteral("QPushButton { background: %1; border: 1px solid #707070;"
                                         " border-radius: 2px; }"
                                         "QPushButton:pressed { border: 2px solid #404040; }"
                                         "QPushButton:focus { border: 1px dotted black; }")
                              .arg(colour.name()));
    return button;
}
