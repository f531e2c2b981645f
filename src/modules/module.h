#pragma once
// Module: base of the single-instance game modules; persists raw keys straight in the preferences store.
#include <string>

#include "core/vhbehaviour.h"

namespace Varnholt {

class Module : public VHBehaviour {
  public:
    static void SetInt(const std::string& name, int value);
    static int GetInt(const std::string& name, int def);
    static void SetString(const std::string& name, const std::string& value);
    static std::string GetString(const std::string& name, const std::string& def);
    static void SetFloat(const std::string& name, float value);
    static float GetFloat(const std::string& name, float def);
};

}  // namespace Varnholt
