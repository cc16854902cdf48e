// lakri-render: renders one sound file whose decoder is heavy (MIDI, WMA) into
// a WAV file, in a process of its own, so the bell's process never loads that
// decoder. Started by the bells' sound device ahead of a bell (SoundRendering).
// Usage: lakri-render SOURCE TARGET; exit status 0 when TARGET was written.
// lakri-render --check SOURCE: whether SOURCE decodes (a check of the
// schedule), exit status 0 when it does, else 1 and why on standard error.
#include "platform/linux/SoundRendering.h"
#include "platform/SoundFileProbe.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.size() != 2) {
        std::fprintf(stderr, "usage: lakri-render SOURCE TARGET | lakri-render --check SOURCE\n");
        return 2;
    }
    const QString failure = arguments.at(0) == QLatin1String("--check")
                                ? GstSoundFileProbe::problemsHere({arguments.at(1)}).value(0)
                                : SoundRendering::renderFile(arguments.at(0), arguments.at(1));
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", failure.toUtf8().constData());
        return 1;
    }
    return 0;
}
