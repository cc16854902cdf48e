/*
 * Writes, removes and inspects an XDG autostart desktop entry for a given program. add() quotes
 * the program path into an Exec line and writes the entry atomically. inspect() reads the file
 * without blocking on a FIFO or reading anything over 1 MB, and takes the Exec value from the
 * [Desktop Entry] group. It then undoes that value's escaping and quoting to get the first
 * argument. Finally it compares that argument, resolved through PATH and canonicalised, with the
 * canonical path of the expected program.
 */
#include "XdgAutostartEntry.h"

#include "AtomicFile.h"
#include "FileDescriptor.h"
#include "Logging.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// An entry is a few hundred bytes; anything this large is not one.
constexpr qint64 kLargestEntry = 1024 * 1024;
} // namespace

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
    // For example, /opt/x$y becomes "/opt/x\$y" after quoting, then "/opt/x\\$y" once the
    // backslashes are doubled; a % becomes %%.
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

WriteResult XdgAutostartEntry::add(const QString& programPath)
{
    // The folder is made first; if that fails, the write is skipped and the failure is logged the
    // same way as a write failure.
    WriteResult result = AtomicFile::makeFolder(QFileInfo(m_filePath).absolutePath());
    if (result) {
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
        // Written with permissions that follow the umask.
        result = AtomicFile::write(m_filePath, text.toUtf8(), AtomicFile::Permissions::AsUmask);
    }
    if (!result)
        qCWarning(lcAutostart).noquote() << result.failure;
    return result;
}

WriteResult XdgAutostartEntry::remove()
{
    WriteResult result = AtomicFile::remove(m_filePath);
    if (!result)
        qCWarning(lcAutostart).noquote() << result.failure;
    return result;
}

bool XdgAutostartEntry::exists() const
{
    return QFileInfo(m_filePath).isFile();
}

QString XdgAutostartEntry::startedProgram(const QString& exec)
{
    // First the format's string escapes ...
    QString value;
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (c != QLatin1Char('\\') || i + 1 == exec.size()) {
            value += c;
            continue;
        }
        const QChar next = exec.at(++i);
        if (next == QLatin1Char('s'))
            value += QLatin1Char(' ');
        else if (next == QLatin1Char('n'))
            value += QLatin1Char('\n');
        else if (next == QLatin1Char('t'))
            value += QLatin1Char('\t');
        else if (next == QLatin1Char('r'))
            value += QLatin1Char('\r');
        else if (next == QLatin1Char('\\'))
            value += QLatin1Char('\\');
        else
            value += QString(c) + next; // not a string escape: left to the quoting below
    }
    // ... then the quoting of the first argument, and "%%" for a plain percent sign.
    qsizetype i = 0;
    // Leading spaces are skipped. The first argument is then either a double-quoted string or
    // everything up to the next space.
    while (i < value.size() && value.at(i) == QLatin1Char(' '))
        ++i;
    const bool quoted = i < value.size() && value.at(i) == QLatin1Char('"');
    if (quoted)
        ++i;
    QString program;
    for (; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (quoted && c == QLatin1Char('"'))
            break;
        if (!quoted && c == QLatin1Char(' '))
            break;
        // Inside quotes, a backslash takes the next character literally, and %% gives one %
        // whether quoted or not. For example, "/opt/x\\$y" from execLine becomes "/opt/x\$y" after
        // the string escapes and /opt/x$y here. An unclosed quote takes the rest of the value.
        if (quoted && c == QLatin1Char('\\') && i + 1 < value.size())
            program += value.at(++i);
        else if (c == QLatin1Char('%') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('%'))
            program += value.at(++i);
        else
            program += c;
    }
    return program;
}

namespace {
// The Exec value of the [Desktop Entry] group; null when it has none.
QString execValue(const QString& text)
{
    // Group headers switch inEntry on or off. Only a key that is exactly Exec after trimming,
    // inside [Desktop Entry], counts, so a localised Exec[xx] does not, and the first match wins.
    bool inEntry = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (inEntry && equals > 0 && line.left(equals).trimmed() == QLatin1String("Exec"))
            return line.mid(equals + 1).trimmed();
    }
    return {};
}

// The executable a program name stands for: a bare name is looked up in PATH, as the session does.
QString resolvedProgram(const QString& program)
{
    // A name containing a slash is taken as a path. canonicalFilePath is empty when the file does
    // not exist, so an entry for a missing program never matches.
    const QString path = program.contains(QLatin1Char('/')) ? program : QStandardPaths::findExecutable(program);
    return QFileInfo(path).canonicalFilePath();
}
} // namespace

StartupEntry::Inspection XdgAutostartEntry::inspect(const QString& programPath) const
{
    using Verdict = Inspection::Verdict;
    Inspection result;
    result.file = m_filePath;
    const QByteArray name = QFile::encodeName(m_filePath);
    struct stat status = {};
    // lstat does not follow a link. A missing file returns the result as first built, with no
    // verdict or error set here; any other failure is Unreadable.
    if (::lstat(name.constData(), &status) != 0) {
        if (errno != ENOENT) {
            result.verdict = Verdict::Unreadable;
            result.error = errno;
        }
        return result;
    }
    // Never blocks: a FIFO at the path is no entry.
    const FileDescriptor file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    // fstat checks what open actually opened, which may differ from what lstat saw if the path is
    // a link.
    if (!file.isValid() || ::fstat(file.get(), &status) != 0) {
        result.verdict = Verdict::Unreadable;
        result.error = errno;
        return result;
    }
    // A directory reports EISDIR; any other non-regular file, or one over kLargestEntry, reports
    // EINVAL.
    if (!S_ISREG(status.st_mode) || status.st_size > kLargestEntry) {
        result.verdict = Verdict::Unreadable;
        result.error = S_ISDIR(status.st_mode) ? EISDIR : EINVAL;
        return result;
    }
    QByteArray bytes(qsizetype(status.st_size), Qt::Uninitialized);
    qsizetype filled = 0;
    // Reads until the stat size is reached or end of file comes early, retrying on EINTR. A file
    // that shrank is cut to what was read.
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, size_t(bytes.size() - filled));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            result.verdict = Verdict::Unreadable;
            result.error = errno;
            return result;
        }
        if (got == 0)
            break;
        filled += got;
    }
    bytes.truncate(filled);
    // A file holding only whitespace counts as Empty.
    if (bytes.trimmed().isEmpty()) {
        result.verdict = Verdict::Empty;
        return result;
    }
    result.startedProgram = startedProgram(execValue(QString::fromUtf8(bytes)));
    const QString started = resolvedProgram(result.startedProgram);
    // With no Exec line the started program is empty and resolves to empty, so it gives
    // OtherProgram.
    result.verdict = !started.isEmpty() && started == QFileInfo(programPath).canonicalFilePath()
                         ? Verdict::StartsProgram
                         : Verdict::OtherProgram;
    return result;
}
