#pragma once
// Localisation: interface texts translated by key in the persisted language. I18nResourcesManager holds
// one table a language (assets/I18n/<CODE>.json, completed by the framework's own texts in
// I18nBase/<CODE>.json); I18nManager answers lookups, chooses the first language from the device's and
// cycles languages; an I18nElement on a text object shows the translation of its own initial text.
#include <map>
#include <string>
#include <vector>

#include "framework/aresourcesmanager.h"
#include "framework/basemanager.h"
#include "platform/core/event.h"

namespace platform {
class AText;
}  // namespace platform

namespace Varnholt::GameUtils {

class I18nElement;

class I18nResourcesManager : public AResourcesManager {
  public:
    // Language code -> key -> text, in code order.
    std::map<std::string, std::map<std::string, std::string>> i18ns;

    void Awake() override;
    // Fills i18ns from the resources (done by Awake; tests call it again after changing the files).
    void LoadTables();
    const std::map<std::string, std::string>* GetStrings(const std::string& lang) const;
    // The text of `key` in `lang`; `key` when `lang` has no table, or (logged) when its table lacks it.
    std::string GetString(const std::string& key, const std::string& lang) const;
    // The flag image of `lang`, as the sprite resource name an Image shows ("Sprites/I18n/FR").
    std::string GetSprite(const std::string& lang) const;
};

class I18nManager : public BaseManager {
  public:
    // The language of texts when the persisted one has no table.
    static inline const std::string FALLBACK = "EN";

    platform::Ref<I18nResourcesManager> i18NResourcesManager;
    // Raised after each language switch by NextLanguages.
    platform::Event<> onChange;

    void Awake() override;

    std::string GetString(const std::string& key) const;
    std::string GetLanguage() const;
    void SetLanguage(const std::string& lang) const;
    void NextLanguages();
    std::string GetCurrentStrite() const;
    void AddElement(I18nElement* i18n);
    void DelElement(I18nElement* i18n);
    std::size_t elementCount() const { return _elements.size(); }

    // The translation of `key` through the live framework root; `key` itself when there is none. Texts set
    // from code use it; "{0}" in a translation stands for `arg`.
    static std::string Tr(const std::string& key, const std::string& arg = "");

    // The language code for a system locale ("ca_ES", "pt-BR", "en"); "EN" for anything unknown.
    static std::string CodeForLocale(const std::string& locale);

  private:
    std::string Persisted() const;
    std::vector<platform::Ref<I18nElement>> _elements;
};

// Put on a text object: its text at creation is the key; it shows the key's translation and follows
// language switches.
class I18nElement : public BaseManager {
  public:
    bool usingRichText = false;

    void Awake() override;
    void OnDestroyNotQuitting() override;
    void UpdateText();
    const std::string& key() const { return _key; }

  private:
    std::string _key;
    platform::AText* _label = nullptr;
};

}  // namespace Varnholt::GameUtils
