// lakri-render: renders one sound file whose decoder is heavy (MIDI, WMA) into
// a WAV file, in a process of its own, so the bell's process never loads that
// decoder. Started by the bells' sound device ahead of a bell (SoundRendering).
// Usage: lakri-render SOURCE TARGET; exit status 0 when TARGET was written.
#include "platform/linux/SoundRendering.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: lakri-render SOURCE TARGET\n");
        return 2;
    }
    const QString failure = SoundRendering::renderFile(arguments.at(0), arguments.at(1));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", failure.toLocal8Bit().constData());
        return 1;
    }
    return 0;
}
