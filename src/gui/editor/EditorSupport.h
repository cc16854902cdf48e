#pragma once

#include "platform/Logging.h"

#include <QString>

class DatabaseError;
class MessageBoxes;
class QComboBox;
class QPushButton;
class QWidget;

// Small pieces the schedule tab's frames share.
namespace EditorSupport {
// A statement failed: the error box, and a line in the log.
void reportDatabaseError(MessageBoxes& boxes, const DatabaseError& error);
// A command button that Enter elsewhere in the window never presses by itself.
QPushButton* button(const QString& caption, const QString& name, QWidget* parent);
// A drop-down list without typing.
QComboBox* dropDown(const QString& name, QWidget* parent);
} // namespace EditorSupport
