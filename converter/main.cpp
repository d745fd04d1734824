// eac3to stand-in: answers like the real converter, or follows a script
// handed to it as the source file.
#include "CommandLine.h"
#include "Conversion.h"
#include "Script.h"

#include <csignal>
#include <cstdlib>

namespace {

// Pause after each progress line; small so a whole run stays well under a second.
int progressDelayMs()
{
    const char* text = std::getenv("VELMORA_EAC3TO_DELAY_MS");
    if (!text || !*text)
        return 3;
    const long ms = std::strtol(text, nullptr, 10);
    return ms < 0 ? 0 : ms > 10000 ? 10000 : int(ms);
}

} // namespace

int main(int argc, char** argv)
{
    // A reader that goes away must not kill us: the real converter sees a
    // failed write instead and carries on.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc > 1)
        if (auto script = standin::loadScript(argv[1]))
            standin::runScript(*script, argc, argv);
    return standin::runConversion(standin::parseCommandLine(argc, argv), argc, argv, progressDelayMs());
}
