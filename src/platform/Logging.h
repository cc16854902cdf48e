#pragma once

#include <QLoggingCategory>

// One logging category per part of the program. Failures the program
// swallows on purpose (a sound that cannot play, a settings file that cannot
// be written) leave a warning here, so "why did nothing happen?" has an answer.
// Every category is declared here and nowhere else, all with the same
// default level (info and above). QT_LOGGING_RULES="lakri.*.debug=true"
// shows everything.
Q_DECLARE_LOGGING_CATEGORY(lcBell)
Q_DECLARE_LOGGING_CATEGORY(lcSound)
Q_DECLARE_LOGGING_CATEGORY(lcStore)
Q_DECLARE_LOGGING_CATEGORY(lcSettings)
Q_DECLARE_LOGGING_CATEGORY(lcPlatform)
Q_DECLARE_LOGGING_CATEGORY(lcUi)
Q_DECLARE_LOGGING_CATEGORY(lcEditor)
Q_DECLARE_LOGGING_CATEGORY(lcIcs) // iCalendar files read and written
// Finer ones, for the settings window's parts and the autostart entry.
Q_DECLARE_LOGGING_CATEGORY(lcOptions)
Q_DECLARE_LOGGING_CATEGORY(lcBackup)
Q_DECLARE_LOGGING_CATEGORY(lcRestore)
Q_DECLARE_LOGGING_CATEGORY(lcPrintout)
Q_DECLARE_LOGGING_CATEGORY(lcAutostart)
