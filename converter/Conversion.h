#pragma once
// A run without a script: what the real converter prints for a conversion.
#include "CommandLine.h"
#include "Output.h"
#include "Tracks.h"

namespace standin {

// Returns the exit code.
int runConversion(const Options& options, int argc, char** argv, int progressDelayMs);

// Format of the destination for this track and these options.
AudioFormat outputFormat(const Options& options, const Track& track);

} // namespace standin
