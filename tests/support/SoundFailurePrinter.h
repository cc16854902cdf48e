#pragma once

// A readable gtest failure message for a SoundFailure: its number and its reason.
#include "platform/SoundFailure.h"

#include <ostream>

inline void PrintTo(SoundFailure failure, std::ostream* out)
{
    *out << int(failure) << " (\"" << SoundFailures::reason(failure).toStdString() << "\")";
}
