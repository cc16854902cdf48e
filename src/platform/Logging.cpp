/*
 * Defines each logging category the header declares, under the lakri prefix, with the finer ones
 * named below their parent (lakri.settings.backup, lakri.platform.autostart).
 */
#include "Logging.h"

namespace {
// Warnings and information always; debug output only when asked for.
constexpr QtMsgType kDefaultLevel = QtInfoMsg;
} // namespace

// Given kDefaultLevel, Qt enables messages of info severity and above for the category, so qCDebug
// output stays off until a logging rule enables it.
Q_LOGGING_CATEGORY(lcBell, "lakri.bell", kDefaultLevel)
Q_LOGGING_CATEGORY(lcSound, "lakri.sound", kDefaultLevel)
Q_LOGGING_CATEGORY(lcStore, "lakri.store", kDefaultLevel)
Q_LOGGING_CATEGORY(lcSettings, "lakri.settings", kDefaultLevel)
Q_LOGGING_CATEGORY(lcPlatform, "lakri.platform", kDefaultLevel)
Q_LOGGING_CATEGORY(lcUi, "lakri.ui", kDefaultLevel)
Q_LOGGING_CATEGORY(lcEditor, "lakri.editor", kDefaultLevel)
Q_LOGGING_CATEGORY(lcIcs, "lakri.calendar.ics", kDefaultLevel)
Q_LOGGING_CATEGORY(lcOptions, "lakri.settings.options", kDefaultLevel)
Q_LOGGING_CATEGORY(lcBackup, "lakri.settings.backup", kDefaultLevel)
Q_LOGGING_CATEGORY(lcRestore, "lakri.settings.restore", kDefaultLevel)
Q_LOGGING_CATEGORY(lcPrintout, "lakri.settings.printout", kDefaultLevel)
Q_LOGGING_CATEGORY(lcAutostart, "lakri.platform.autostart", kDefaultLevel)
