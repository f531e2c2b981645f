// The framework's configuration file.
#include "framework/vhconfig.h"
#include "fuzz/fuzz_common.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::Quiet();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto config = Varnholt::GameUtils::VHConfig::FromText(std::string(fuzz::Text(data, size)), "fuzz.json");
    // Both outcomes return 0, because text that gives no config is an ordinary result and not a
    // failure.
    return config ? 0 : 0;
}
