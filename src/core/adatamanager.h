#pragma once
// ADataManager: a typed layer over the preferences store; full key = prefix + key name + version.
#include <cstdint>
#include <optional>
#include <string>

#include "core/vhbehaviour.h"
#include "platform/core/log.h"
#include "platform/data/json_fwd.h"

namespace Varnholt {

class ADataManager : public VHBehaviour {
  public:
    explicit ADataManager(std::string p = "", int v = 1) : _version(v), _prefix(std::move(p)) {}

    std::string GetKey(const std::string& key) const { return _prefix + key + std::to_string(_version); }
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key) const;
    // Removes every key of the whole store (all stores and modules) only when forced.
    void DeleteAll(bool forceDeletion = false) const;
    void ForceSave() const;

    int GetInt(const std::string& key, int defaultValue = 0) const;
    void SetInt(const std::string& key, int value) const;
    // A 64-bit int (Unix seconds) under the same kind; an int written by SetInt reads as it is.
    std::int64_t GetLong(const std::string& key, std::int64_t defaultValue = 0) const;
    void SetLong(const std::string& key, std::int64_t value) const;
    bool GetBool(const std::string& key, bool defaultValue = false) const;
    void SetBool(const std::string& key, bool value) const;
    float GetFloat(const std::string& key, float defaultValue = 0) const;
    void SetFloat(const std::string& key, float value) const;
    std::string GetString(const std::string& key, const std::string& value = "") const;
    void SetString(const std::string& key, const std::string& value) const;

    // Objects as JSON text; a file that calls these includes platform/data/json.h, which converts.
    template <class T>
    T GetObject(const std::string& key, const std::string& value = "{}") const {
        std::optional<T> v = platform::JsonText<T>::To(GetString(key, value));
        // Only text written from outside the game can fail; the caller gets a fresh value.
        PLOG_FAIL_COND_V(
            !v, T{}, "data",
            "GetObject: the value of '" << GetKey(key) << "' is not valid JSON of the expected type");
        return std::move(*v);
    }
    template <class T>
    void SetObject(const std::string& key, const T& value) const {
        SetString(key, platform::JsonText<T>::From(value));
    }

  protected:
    int _version;
    std::string _prefix;
};

}  // namespace Varnholt
