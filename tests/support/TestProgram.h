#pragma once

#include "EngineTestProgram.h"
#include "platform/linux/XdgAutostartEntry.h"
#include "UiFakes.h"

// The test program folder of EngineTestProgram with the windows' services:
// boxes answered in advance and recorded window hints.
class TestProgram : public EngineTestProgram
{
public:
    explicit TestProgram(bool withSchedule = true);

    // Copies the built skins and icons into this program folder.
    void copyBuiltSkins();

    ScriptedMessageBoxes boxes;
    RecordingWindowHints hints;
    // The real entry, in the test's own config folder.
    XdgAutostartEntry autostart;
    Services services;
};
