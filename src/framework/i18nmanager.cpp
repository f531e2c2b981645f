#include "framework/i18nmanager.h"

#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"

namespace Varnholt::GameUtils {

void I18nManager::SetLanguage(const std::string& lang) const {
    auto* vh = vhManager();
    if (vh && vh->dataManager) vh->dataManager->SetLanguage(lang);
}

}  // namespace Varnholt::GameUtils
