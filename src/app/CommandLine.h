#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The options answered on the terminal without showing the clock, before
// the single-instance lock: --help, --version, --check, --next. Any other
// argument leaves the program to start as usual.
namespace CommandLine {

// True when arguments (without the program name) hold one of the options.
bool isAnswered(const QStringList& arguments);
// Answers the first option on standard output and returns the exit status.
// Needs a QCoreApplication.
int answer(const QStringList& arguments);

QString helpText();
QString versionText();

} // namespace CommandLine
