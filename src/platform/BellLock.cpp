/*
 * Formats a BellRinger for showing: the pid, with the user when known.
 */
#include "BellLock.h"

QString BellRinger::text() const
{
    if (pid <= 0)
        return QStringLiteral("Lakri lain");
    if (user.isEmpty())
        return QStringLiteral("proses %1").arg(pid);
    return QStringLiteral("proses %1 (pengguna %2)").arg(pid).arg(user);
}
