#pragma once

#include "bell/BellCheck.h"

#include <QStringList>

// --help, --version, --check, --next, --kalender (-impor, -ekspor) answered on the terminal with this
// computer's own facilities; shared by the desktop program and the bell box.
// Needs a QCoreApplication (the program folder is the binary's own).
int answerOnTerminal(const QStringList& arguments);

// The report of --check made on this computer, with facilities of its own, so
// it may run on any thread (the web page's summary runs it on one of its own).
CheckReport checkOnThisComputer();
