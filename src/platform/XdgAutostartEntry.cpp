/*
 * Writes, removes and checks the desktop autostart file that starts the program at login.
 * defaultFilePath picks the config folder, execLine quotes the program path for the Exec key, and
 * add writes the whole entry through QSaveFile, so a failed write leaves any older file as it was.
 * Each failure is logged under lcAutostart and returned as false.
 */
#include "XdgAutostartEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

Q_LOGGING_CATEGORY(lcAutostart, "lakri.platform.autostart")

QString XdgAutostartEntry::defaultFilePath()
{
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || QDir::isRelativePath(config)) // the base directory rules ignore relative paths
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + QStringLiteral("/autostart/lakri.desktop");
}

QString XdgAutostartEntry::execLine(const QString& programPath)
{
    // Inside double quotes the characters " ` $ \ take a backslash; '%' is a
    // field code and doubles. The whole value then goes through the format's
    // own string escapes, which double every backslash once more.
    QString quoted;
    // Example: /opt/a$b%c becomes "/opt/a\$b%%c" here, and the final doubling turns its one
    // backslash into two.
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        else if (c == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += c;
    }
    quoted = QLatin1Char('"') + quoted + QLatin1Char('"');
    return quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
}

bool XdgAutostartEntry::add(const QString& programPath)
{
    // mkpath also succeeds when the folder already exists, so only a real failure to create it
    // stops here.
    if (!QDir().mkpath(QFileInfo(m_filePath).absolutePath())) {
        qCWarning(lcAutostart) << "cannot create the autostart folder for" << m_filePath;
        return false;
    }
    QSaveFile file(m_filePath);
    if (!file.open(QIODevice::WriteOnly)) {
        qCWarning(lcAutostart) << "cannot write" << m_filePath << file.errorString();
        return false;
    }
    const QString text = QStringLiteral("[Desktop Entry]\n"
                                        "Type=Application\n"
                                        "Version=1.0\n"
                                        "Name=Lakri\n"
                                        "Comment=Bel sekolah otomatis\n"
                                        "Exec=") +
                         execLine(programPath) +
                         QStringLiteral("\n"
                                        "Terminal=false\n"
                                        "X-GNOME-Autostart-enabled=true\n");
    // QSaveFile remembers a failed write and then refuses to commit, so the write's own result
    // needs no check.
    file.write(text.toUtf8());
    if (!file.commit()) {
        qCWarning(lcAutostart) << "cannot write" << m_filePath << file.errorString();
        return false;
    }
    return true;
}

bool XdgAutostartEntry::remove()
{
    // A missing file counts as removed, so removing twice succeeds.
    if (!QFileInfo::exists(m_filePath))
        return true;
    if (!QFile::remove(m_filePath)) {
        qCWarning(lcAutostart) << "cannot remove" << m_filePath;
        return false;
    }
    return true;
}

bool XdgAutostartEntry::exists() const
{
    // isFile follows a symbolic link to its target and is false for a folder of that name.
    return QFileInfo(m_filePath).isFile();
}
