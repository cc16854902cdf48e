#pragma once

#include <QStringList>

// --help, --version, --check, --next, --kalender answered on the terminal with this
// computer's own facilities; shared by the desktop program and the bell box.
// Needs a QCoreApplication (the program folder is the binary's own).
int answerOnTerminal(const QStringList& arguments);
