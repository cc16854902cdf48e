#include "Logging.h"

Q_LOGGING_CATEGORY(lcBell, "lakri.bell")
Q_LOGGING_CATEGORY(lcSound, "lakri.sound")
Q_LOGGING_CATEGORY(lcStore, "lakri.store")
Q_LOGGING_CATEGORY(lcSettings, "lakri.settings")
Q_LOGGING_CATEGORY(lcPlatform, "lakri.platform")
Q_LOGGING_CATEGORY(lcUi, "lakri.ui")
