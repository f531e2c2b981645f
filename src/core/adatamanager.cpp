/*
 * Reads and writes typed values in PlayerPrefs, passing each key through GetKey first so that the
 * prefix and version become part of the stored name. The object keeps no copy of the values: a
 * getter goes to the store each time and hands the caller's default along with the key. ForceSave
 * and DeleteAll take no key and act on the store as a whole.
 */
#include "core/adatamanager.h"

#include "platform/data/playerprefs.h"

namespace Varnholt {
using platform::PlayerPrefs;

bool ADataManager::HasKey(const std::string& key) const {
    return PlayerPrefs::HasKey(GetKey(key));
}
void ADataManager::DeleteKey(const std::string& key) const {
    PlayerPrefs::DeleteKey(GetKey(key));
}
// The prefix and version play no part here, so a forced call also wipes values written through
// other managers. Without the flag the call does nothing.
void ADataManager::DeleteAll(bool forceDeletion) const {
    if (forceDeletion) PlayerPrefs::DeleteAll();
}
void ADataManager::ForceSave() const {
    PlayerPrefs::Save();
}
int ADataManager::GetInt(const std::string& key, int defaultValue) const {
    return PlayerPrefs::GetInt(GetKey(key), defaultValue);
}
void ADataManager::SetInt(const std::string& key, int value) const {
    PlayerPrefs::SetInt(GetKey(key), value);
}
std::int64_t ADataManager::GetLong(const std::string& key, std::int64_t defaultValue) const {
    return PlayerPrefs::GetInt64(GetKey(key), defaultValue);
}
void ADataManager::SetLong(const std::string& key, std::int64_t value) const {
    PlayerPrefs::SetInt64(GetKey(key), value);
}
// Booleans are stored as the integers 1 and 0. Only 1 reads as true, so a stored 2 gives false.
bool ADataManager::GetBool(const std::string& key, bool defaultValue) const {
    return PlayerPrefs::GetInt(GetKey(key), defaultValue ? 1 : 0) == 1;
}
void ADataManager::SetBool(const std::string& key, bool value) const {
    PlayerPrefs::SetInt(GetKey(key), value ? 1 : 0);
}
float ADataManager::GetFloat(const std::string& key, float defaultValue) const {
    return PlayerPrefs::GetFloat(GetKey(key), defaultValue);
}
void ADataManager::SetFloat(const std::string& key, float value) const {
    PlayerPrefs::SetFloat(GetKey(key), value);
}
std::string ADataManager::GetString(const std::string& key, const std::string& value) const {
    return PlayerPrefs::GetString(GetKey(key), value);
}
void ADataManager::SetString(const std::string& key, const std::string& value) const {
    PlayerPrefs::SetString(GetKey(key), value);
}

}  // namespace Varnholt
