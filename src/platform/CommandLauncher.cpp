/*
 * Starts commands detached through QProcess, keeping the last failure's reason for lastError and
 * logging it.
 */
#include "CommandLauncher.h"

#include "Logging.h"

#include <QProcess>

bool ProcessLauncher::start(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    if (process.startDetached()) {
        // Cleared on success, so lastError never reports an older failure.
        m_lastError.clear();
        return true;
    }
    m_lastError = process.errorString();
    qCWarning(lcPlatform) << "command" << program << arguments << "did not start:" << m_lastError;
    return false;
}
