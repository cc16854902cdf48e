#include "Xvfb.h"

#include <QDeadlineTimer>
#include <QStandardPaths>
#include <QThread>

Xvfb::Xvfb()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return;
    // -displayfd: the server picks a free display and writes its number when ready.
    m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                            QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp")});
    QDeadlineTimer deadline(10000);
    QByteArray out;
    while (!deadline.hasExpired() && !out.contains('\n') && m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(100);
        out += m_server.readAllStandardOutput();
    }
    if (out.contains('\n'))
        m_display = QStringLiteral(":") + QString::fromLatin1(out.trimmed());
}

Xvfb::~Xvfb()
{
    if (m_server.state() != QProcess::NotRunning) {
        m_server.terminate();
        if (!m_server.waitForFinished(3000))
            m_server.kill();
        m_server.waitForFinished(1000);
    }
}

QString Xvfb::xdotool(const QStringList& arguments, int timeoutMs) const
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    process.setProcessEnvironment(env);
    process.start(QStringLiteral("xdotool"), arguments);
    if (!process.waitForFinished(timeoutMs))
        process.kill();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QStringList Xvfb::visibleWindows(qint64 pid, const QString& titlePattern) const
{
    const QString out = xdotool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("--onlyvisible"),
                                 QStringLiteral("--pid"), QString::number(pid), QStringLiteral("--name"), titlePattern});
    return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

QString Xvfb::waitForWindow(qint64 pid, const QString& titlePattern, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QStringList windows = visibleWindows(pid, titlePattern);
        if (!windows.isEmpty())
            return windows.first();
        QThread::msleep(100);
    }
    return {};
}
