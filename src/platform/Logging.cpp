#include "Logging.h"

Q_LOGGING_CATEGORY(lcBell, "lakri.bell", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSound, "lakri.sound", QtInfoMsg)
Q_LOGGING_CATEGORY(lcStore, "lakri.store", QtInfoMsg)
Q_LOGGING_CATEGORY(lcSettings, "lakri.settings", QtInfoMsg)
Q_LOGGING_CATEGORY(lcPlatform, "lakri.platform", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUi, "lakri.ui", QtInfoMsg)
Q_LOGGING_CATEGORY(lcEditor, "lakri.editor", QtInfoMsg)
