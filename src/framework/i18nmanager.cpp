/*
 * Turns language files into tables and answers text lookups from them in the language the data
 * manager stores. Tables are loaded once in the resource manager's creation hook; the stored code
 * is read afresh at each lookup, so a switch needs no reload. Text elements register themselves
 * with the I18nManager, which on a switch first stores the new code, then refreshes the elements,
 * then raises the event. A lookup falls back in steps: stored language, English, the key itself.
 */
#include "framework/i18nmanager.h"

#include <algorithm>
#include <cctype>

#include "framework/vhdatamanager.h"
#include "framework/vhmanager.h"
#include "platform/data/json.h"
#include "platform/services/device.h"
#include "platform/ui/text.h"

namespace Varnholt::GameUtils {

using namespace platform;

namespace {

using Table = std::map<std::string, std::string>;

// A table from a language file; entries that are not strings are skipped with one line for the file.
bool ParseTable(const std::string& text, const std::string& what, Table& out) {
    // Text that does not parse gives an empty result and ends here without a further warning; the
    // warning below is for valid JSON of another kind, such as an array.
    auto json = ParseJson(text, what);
    if (!json || !json->is_object()) {
        if (json) PLOG_WARN("i18n", what << " is not a JSON object of texts; ignored");
        return false;
    }
    int skipped = 0;
    for (auto& [key, value] : json->items()) {
        if (value.is_string())
            out[key] = value.get<std::string>();
        else
            ++skipped;
    }
    if (skipped) PLOG_WARN("i18n", what << ": " << skipped << " entries are not texts; skipped");
    return true;
}

}  // namespace

void I18nResourcesManager::Awake() {
    VHBehaviour::Awake();
    LoadTables();
}

void I18nResourcesManager::LoadTables() {
    i18ns.clear();
    for (auto& [code, resource] : LoadDictionary<TextAsset>("I18n")) {
        Table table;
        // A file that cannot be used leaves its language out of the map altogether, so the
        // language cycle never offers it and texts stored under that code read as English.
        if (!ParseTable(resource->text(), "I18n/" + code, table)) continue;
        // The framework's own defaults fill what the game's file leaves out.
        if (auto base = Resources::TryLoad<TextAsset>("I18nBase/" + code)) {
            Table defaults;
            // insert keeps keys that are already present, so the game's text wins over the
            // default. That includes a text the game left empty, which I18nManager::GetString
            // later replaces with English.
            if (ParseTable(base->text(), "I18nBase/" + code, defaults))
                table.insert(defaults.begin(), defaults.end());
        }
        i18ns[code] = std::move(table);
    }
}

// The pointer leads into i18ns and does not survive a call of LoadTables, which clears the map.
const Table* I18nResourcesManager::GetStrings(const std::string& lang) const {
    auto it = i18ns.find(lang);
    return it == i18ns.end() ? nullptr : &it->second;
}

std::string I18nResourcesManager::GetString(const std::string& key, const std::string& lang) const {
    const Table* table = GetStrings(lang);
    if (!table) return key;
    if (auto it = table->find(key); it != table->end()) return it->second;
    // A table without entries returns the key silently, which spares the log one error for each
    // text on screen.
    if (!table->empty())
        Log::Error("i18n",
                   "[VHManager.i18nManager] Couldn't find the " + lang + " translation for \"" + key + "\"");
    return key;
}

std::string I18nResourcesManager::GetSprite(const std::string& lang) const {
    return "Sprites/I18n/" + lang;
}

void I18nManager::Awake() {
    BaseManager::Awake();
    auto* vh = vhManager();
    // A language stored earlier is kept; the device's locale decides only while nothing is stored.
    if (!vh || !vh->dataManager || vh->dataManager->HasLanguage()) return;
    SetLanguage(CodeForLocale(Device::SystemLocale()));
}

// The stored code as it is, even when no table exists for it. GetLanguage is the checked form, and
// callers that need a displayable language use that one.
std::string I18nManager::Persisted() const {
    auto* vh = vhManager();
    return vh && vh->dataManager ? vh->dataManager->GetLanguage() : FALLBACK;
}

std::string I18nManager::GetString(const std::string& key) const {
    if (!i18NResourcesManager) return key;
    std::string lang = Persisted();
    // A language stored without a file of its own (a locale this build does not ship) reads as the
    // fallback language rather than showing raw keys.
    if (!i18NResourcesManager->GetStrings(lang)) lang = FALLBACK;
    std::string text = i18NResourcesManager->GetString(key, lang);
    // A text the language's file lacks (logged above) or leaves empty shows in English rather than as
    // its raw key.
    const Table* table = i18NResourcesManager->GetStrings(lang);
    // The entry is looked up again because the returned text cannot tell a missing key from a
    // translation that happens to equal its key. The default iterator for a missing table is never
    // compared, since the test for the table comes first.
    auto own = table ? table->find(key) : Table::const_iterator();
    if (lang != FALLBACK && (!table || own == table->end() || own->second.empty()))
        if (const Table* english = i18NResourcesManager->GetStrings(FALLBACK))
            if (auto it = english->find(key); it != english->end() && !it->second.empty()) return it->second;
    // Reached with an empty text when English has nothing better either; the key is shown so that
    // the label does not go blank.
    return text.empty() ? key : text;
}

std::string I18nManager::GetLanguage() const {
    std::string lang = Persisted();
    return i18NResourcesManager && i18NResourcesManager->GetStrings(lang) ? lang : FALLBACK;
}

void I18nManager::SetLanguage(const std::string& lang) const {
    auto* vh = vhManager();
    if (vh && vh->dataManager) vh->dataManager->SetLanguage(lang);
}

void I18nManager::NextLanguages() {
    if (!i18NResourcesManager || i18NResourcesManager->i18ns.empty()) return;
    const auto& tables = i18NResourcesManager->i18ns;
    // Steps through the codes in map order and wraps: with DE, EN and FR loaded, EN leads to FR
    // and FR to DE. A current language without a table also leads to the first one.
    auto it = tables.find(GetLanguage());
    if (it != tables.end()) ++it;
    if (it == tables.end()) it = tables.begin();
    // Must come before the refresh, because each element reads the stored language again through
    // GetString.
    SetLanguage(it->first);
    for (auto& e : _elements)
        if (e) e->UpdateText();
    onChange.Invoke();
}

std::string I18nManager::GetCurrentStrite() const {
    return i18NResourcesManager ? i18NResourcesManager->GetSprite(GetLanguage()) : "Sprites/I18n/" + FALLBACK;
}

void I18nManager::AddElement(I18nElement* i18n) {
    if (i18n) _elements.emplace_back(i18n);
}

void I18nManager::DelElement(I18nElement* i18n) {
    // Entries whose object is already gone are dropped in the same pass, so dead references do not
    // pile up.
    std::erase_if(_elements, [i18n](const Ref<I18nElement>& e) { return !e || e.get() == i18n; });
}

std::string I18nManager::Tr(const std::string& key, const std::string& arg) {
    VHManager* vh = VHManager::instance.get();
    std::string text = vh && vh->i18nManager ? vh->i18nManager->GetString(key) : key;
    // Only the first "{0}" is replaced: "Level {0}" with "12" gives "Level 12". With the default
    // empty argument the placeholder simply disappears.
    if (auto at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, arg);
    return text;
}

std::string I18nManager::CodeForLocale(const std::string& locale) {
    std::string lang;
    for (char c : locale) {
        // The language part ends at the first separator: "pt-BR" is cut to "pt" and gives "PT",
        // while "ca_ES" is cut to "ca" and gives "ES".
        if (c == '_' || c == '-' || c == '.' || c == '@') break;
        // The cast is needed because tolower is undefined for negative char values.
        lang += char(std::tolower(static_cast<unsigned char>(c)));
    }
    // Several languages share one table code, for instance "uk" and "be" use RU, and both the
    // newer "he" and the older "iw" give IW.
    static const std::map<std::string, std::string> codes = {
        {"af", "AF"}, {"ar", "AR"}, {"eu", "ES"}, {"ca", "ES"}, {"es", "ES"}, {"be", "RU"}, {"ru", "RU"},
        {"uk", "RU"}, {"bg", "BG"}, {"zh", "ZH"}, {"cs", "CS"}, {"da", "DA"}, {"nl", "NL"}, {"en", "EN"},
        {"et", "ET"}, {"fo", "FO"}, {"fi", "FI"}, {"fr", "FR"}, {"de", "DE"}, {"el", "EL"}, {"he", "IW"},
        {"iw", "IW"}, {"hu", "HU"}, {"is", "IS"}, {"id", "IN"}, {"in", "IN"}, {"it", "IT"}, {"ja", "JA"},
        {"ko", "KO"}, {"lv", "LV"}, {"lt", "LT"}, {"no", "NO"}, {"nb", "NO"}, {"nn", "NO"}, {"pl", "PL"},
        {"pt", "PT"}, {"ro", "RO"}, {"sh", "SH"}, {"sr", "SH"}, {"hr", "SH"}, {"bs", "SH"}, {"sk", "SK"},
        {"sl", "SL"}, {"sv", "SV"}, {"th", "TH"}, {"tr", "TR"}, {"vi", "VI"},
    };
    auto it = codes.find(lang);
    return it == codes.end() ? "EN" : it->second;
}

void I18nElement::Awake() {
    BaseManager::Awake();
    _label = gameObject()->GetComponent<Text>();
    // A plain Text is preferred; RichText is tried only when there is none, and usingRichText is
    // written only in that case.
    if (!_label) {
        _label = gameObject()->GetComponent<RichText>();
        usingRichText = _label != nullptr;
    }
    if (!_label) {
        Log::Error("i18n", "Text component not found for translation");
        return;
    }
    // The key has to be taken before UpdateText, which overwrites the label with the translation.
    // Later refreshes work from the saved key, not from what the label shows.
    _key = _label->text();
    UpdateText();
    if (auto* vh = vhManager(); vh && vh->i18nManager) vh->i18nManager->AddElement(this);
}

void I18nElement::OnDestroyNotQuitting() {
    if (auto* vh = vhManager(); vh && vh->i18nManager) vh->i18nManager->DelElement(this);
}

void I18nElement::UpdateText() {
    auto* vh = vhManager();
    // Without a manager the label keeps its initial text, which is the key.
    if (!_label || !vh || !vh->i18nManager) return;
    _label->SetText(vh->i18nManager->GetString(_key));
}

}  // namespace Varnholt::GameUtils
