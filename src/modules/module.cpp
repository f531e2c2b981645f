/*
 * Passes each typed read and write straight to PlayerPrefs. Names are handed on unchanged, with no
 * prefix per module, so two callers using the same name share one entry. Nothing is cached here,
 * and getters forward the caller's default.
 */
#include "modules/module.h"

#include "platform/data/playerprefs.h"

namespace Varnholt {
using platform::PlayerPrefs;
void Module::SetInt(const std::string& name, int value) {
    PlayerPrefs::SetInt(name, value);
}
int Module::GetInt(const std::string& name, int def) {
    return PlayerPrefs::GetInt(name, def);
}
void Module::SetString(const std::string& name, const std::string& value) {
    PlayerPrefs::SetString(name, value);
}
std::string Module::GetString(const std::string& name, const std::string& def) {
    return PlayerPrefs::GetString(name, def);
}
void Module::SetFloat(const std::string& name, float value) {
    PlayerPrefs::SetFloat(name, value);
}
float Module::GetFloat(const std::string& name, float def) {
    return PlayerPrefs::GetFloat(name, def);
}
}  // namespace Varnholt
