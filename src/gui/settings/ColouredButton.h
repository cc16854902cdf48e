#pragma once

#include <QColor>
#include <QRect>
#include <QString>

class QPushButton;
class QWidget;

// A command button of the settings window: flat, in its own colour, at its design place.
QPushButton* colouredButton(QWidget* parent, const char* name, const QString& caption, const QColor& colour,
                            const QRect& place);
