#pragma once

#include <QByteArray>
#include <QString>

// An audio output that hangs on demand, as one whose sound server stops
// answering: "lakrihang", a pass-through element registered in the test
// process only, whose opening (NULL to READY) waits while held. One hold at
// a time.
class HangingOutput
{
public:
    enum class Mode
    {
        Hang,         // waits until released, then opens
        HangThenFail, // waits until released, then fails to open
        Refuse,       // fails to open at once, until released
    };
    // From now on, every "lakrihang" named name (any, when empty) that opens
    // does as mode says.
    explicit HangingOutput(Mode mode = Mode::Hang, const QByteArray& name = {});
    ~HangingOutput(); // releases
    HangingOutput(const HangingOutput&) = delete;
    HangingOutput& operator=(const HangingOutput&) = delete;

    void release();
    // Openings held so far.
    int held() const;

    // A sink description for the device: the element, named name, before a real-time null sink.
    static QString output(const QByteArray& name = "hang");
};
