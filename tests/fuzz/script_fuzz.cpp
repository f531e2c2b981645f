// The input script parser, and the player over what it accepts.
#include "fuzz/fuzz_common.h"
#include "platform/app/script.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    platform::ScriptHeader header;
    auto lines = platform::ParseScript(std::string(fuzz::Text(data, size)), error, &header);
    // Rejected input ends here; the player only ever gets lines the parser accepted.
    if (!lines) return 0;
    platform::ScriptPlayer player(std::move(*lines));
    int fired = 0;
    const char* states[] = {"Home", "Playing", "Win", "Lose"};
    // The cap of 40 ends the run even if the player never finishes. Tick 5 passes 2.5, "Playing"
    // and 150; the state changes on each tick.
    for (int tick = 0; tick < 40 && !player.finished(); ++tick)
        player.Tick(float(tick) * 0.5f, states[tick % 4], tick * 30,
                    [&](const platform::ScriptEvent&) { ++fired; });
    return 0;
}
