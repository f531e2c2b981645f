#pragma once
// I18nManager: translates interface texts by key in the persisted language.
// Placeholder: no language file is loaded yet; it behaves as with an empty "I18n" folder: every text is its
// own key and the language reads "EN".
#include <string>

#include "framework/basemanager.h"

namespace Varnholt::GameUtils {

class I18nManager : public BaseManager {
  public:
    platform::Event<> onChange;

    std::string GetString(const std::string& key) const { return key; }
    std::string GetLanguage() const { return "EN"; }
    void SetLanguage(const std::string& lang) const;
};

}  // namespace Varnholt::GameUtils
