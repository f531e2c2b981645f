// The settings panel, the languages, the consent screen, the no-connection screen and the rating popup,
// on the whole game scene with its shipped texts.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

#include "analytics/abtestingmanager.h"
#include "analytics/gdprmanager.h"
#include "core/scene_fixture.h"
#include "framework/i18nmanager.h"
#include "framework/nointernetmanager.h"
#include "framework/ratemanager.h"
#include "framework/settingmanager.h"
#include "framework/soundmanager.h"
#include "framework/vhdatamanager.h"
#include "platform/audio/audiosource.h"
#include "platform/data/json.h"
#include "platform/input/input.h"
#include "platform/net/reachability.h"
#include "platform/render/font.h"
#include "platform/services/admediation.h"
#include "platform/services/device.h"
#include "platform/services/eventlog.h"
#include "platform/services/haptics.h"
#include "platform/services/simulatedads.h"
#include "platform/ui/uisystem.h"

using namespace Varnholt;
using namespace Varnholt::GameUtils;
using namespace platform;
using flowtest::SceneTest;

namespace {

// The order matters: it is the order in which the language button steps, from DE to TR and round
// again. The list also serves as the full set of shipped languages, so a new one has to be added
// here in its place.
const std::vector<std::string> kLanguages = {"DE", "EN", "ES", "FR", "IT", "NL", "PL", "PT", "RU", "TR"};

// Reachability and the system locale are process-wide and outlive the engine, so they are put back
// here, where it happens even after a failed assertion, and before the scene is taken down.
struct SettingsTest : SceneTest {
    void TearDown() override {
        Reachability::Reset();
        Device::SetSystemLocale("en_US");
        SceneTest::TearDown();
    }
    // The click is followed by one frame, so a test can check its effect straight away. Timing
    // tests have to count that frame.
    void Tap(const std::string& name) {
        ASSERT_TRUE(engine->System<UISystem>().ClickByName(name)) << name;
        Frames(1);
    }
    // These getters go through vh() at each call, so they reach the current launch's managers. A
    // pointer kept over EndRun and StartRun would belong to the launch that ended.
    SettingManager* settings() const { return vh()->settingManager.get(); }
    I18nManager* i18n() const { return vh()->i18nManager.get(); }
    VHDataManager* fw() const { return vh()->dataManager.get(); }
    GdprManager* gdpr() const { return vh()->gdprManager.get(); }
    // Opens the panel as the home menu's gear does.
    void OpenSettings() {
        Tap("bSetting");
        ASSERT_TRUE(settings()->gameObject()->activeInHierarchy());
    }
    // Relies on FindControl giving no value for a control that is hidden, not just for one that
    // doesn't exist.
    bool Visible(const char* name) { return engine->System<UISystem>().FindControl(name).has_value(); }
};

std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(SettingsTest, TheFirstLanguageComesFromTheDeviceAndIsKept) {
    // The locales cover both spellings, with an underscore and encoding or with a hyphen, and
    // languages the game doesn't ship: Catalan gets Spanish, Ukrainian gets Russian, and an
    // unknown or empty locale gets English.
    struct Case {
        const char* locale;
        const char* stored;
        const char* play;  // the home screen's play button
    };
    for (Case c : {Case{"ca_ES.UTF-8", "ES", "JUGAR"}, Case{"pt-BR", "PT", "JOGAR"},
                   Case{"uk_UA", "RU", "ИГРАТЬ"}, Case{"xx", "EN", "PLAY"}, Case{"", "EN", "PLAY"}}) {
        SCOPED_TRACE(c.locale);
        // Set before the launch, because the first launch is when the language is chosen and
        // stored.
        Device::SetSystemLocale(c.locale);
        StartRun();
        EXPECT_EQ(fw()->GetLanguage(), c.stored);
        GameObject* play = engine->System<UISystem>().FindControlObject("bPlay");
        ASSERT_TRUE(play);
        EXPECT_EQ(play->GetComponentInChildren<Text>()->text(), c.play);
        EndRun();
        // A later launch on another device language keeps the first choice.
        Device::SetSystemLocale("de_DE");
        StartRun();
        EXPECT_EQ(fw()->GetLanguage(), c.stored);
        EndRun();
        // The stored language would otherwise carry over, and the next case would no longer be a
        // first launch.
        std::filesystem::remove_all(dir);
    }
}

TEST_F(SettingsTest, LookupsFallBackToTheBaseFileThenToEnglishThenToTheKey) {
    StartRun();
    fw()->SetLanguage("FR");
    EXPECT_EQ(i18n()->GetString("PLAY"), "JOUER") << "the game's own file";
    EXPECT_EQ(i18n()->GetString("SETTINGS"), "RÉGLAGES") << "the framework's base file fills the gap";
    // Starts the count at zero, so the two lookups below must account for exactly two errors: a
    // missing key is reported again at each lookup, not once per run.
    log->Clear();
    EXPECT_EQ(i18n()->GetString("NO_SUCH_TEXT"), "NO_SUCH_TEXT");
    EXPECT_EQ(i18n()->GetString("NO_SUCH_TEXT"), "NO_SUCH_TEXT");
    EXPECT_EQ(log->Count("[VHManager.i18nManager] Couldn't find the FR translation for \"NO_SUCH_TEXT\"",
                         LogLevel::Error),
              2)
        << "once per lookup";
    // A text the French file lacks shows in English, not as its key, and is still reported.
    i18n()->i18NResourcesManager->i18ns["FR"].erase("FREE_BONUS");
    EXPECT_EQ(i18n()->GetString("FREE_BONUS"), "FREE BONUS!");
    EXPECT_EQ(log->Count("Couldn't find the FR translation for \"FREE_BONUS\"", LogLevel::Error), 1);
    log->Clear();  // the errors were the point
    // A language stored without a file of its own reads as English, texts included.
    fw()->SetLanguage("IW");
    // The manager answers with the language in effect, EN, although IW is what was stored; the
    // flag sprite follows the language in effect as well.
    EXPECT_EQ(i18n()->GetLanguage(), "EN");
    EXPECT_EQ(i18n()->GetCurrentStrite(), "Sprites/I18n/EN");
    EXPECT_EQ(i18n()->GetString("PLAY"), "PLAY");
    EXPECT_EQ(i18n()->GetString("SETTINGS"), "SETTINGS");
}

TEST_F(SettingsTest, TheLanguageButtonCyclesEveryLanguageAndEveryTextFollowsAtOnce) {
    StartRun();
    // TR is the last language, so the first tap has to wrap round to DE and ten taps come back to
    // TR.
    fw()->SetLanguage("TR");
    OpenSettings();
    // Found once and kept through the loop: the same Text object has to change in place while the
    // panel lies over it.
    Text* play = engine->System<UISystem>().FindControlObject("bPlay")->GetComponentInChildren<Text>();
    auto* flag = settings()->bLang->gameObject()->GetComponent<Image>();
    std::vector<std::string> seen;
    for (size_t i = 0; i < kLanguages.size(); ++i) {
        Tap("bLang");
        seen.push_back(fw()->GetLanguage());
        EXPECT_EQ(play->text(), i18n()->GetString("PLAY")) << "the home menu under the panel changed too";
        EXPECT_EQ(flag->sprite, "Sprites/I18n/" + fw()->GetLanguage());
    }
    EXPECT_EQ(seen.front(), "DE") << "from the last language back to the first";
    EXPECT_EQ(seen, kLanguages);
}

// Every key a scene or prefab shows exists in every shipped language, and fits its box there.
TEST_F(SettingsTest, EveryShippedTextExistsInEveryLanguageAndFitsItsBox) {
    std::map<std::string, std::vector<std::pair<std::string, Json>>> keys;  // key -> (file, text component)
    // The box a text lays out in: a stretched rect takes its share of the parent's box.
    std::function<void(const Json&, const std::string&, glm::vec2)> walk =
        [&](const Json& o, const std::string& file, glm::vec2 parent) {
            if (!o.is_object()) return;
            bool translated = false;
            const Json* label = nullptr;
            glm::vec2 box = parent;
            // A named empty array, not a temporary, so that both arms of the conditional below are
            // lvalues and the loop runs over the document itself. "label" points into it and is
            // still used after the loop, where a pointer into a copy would dangle.
            static const Json none = Json::array();
            for (const Json& c : o.contains("components") ? o["components"] : none) {
                std::string type = c.value("type", "");
                if (type == "I18nElement") translated = true;
                if (type == "Text") label = &c;
                if (type == "RectTransform") {
                    auto v = [&](const char* k, glm::vec2 d) {
                        return c.contains(k) ? glm::vec2(c[k][0].get<float>(), c[k][1].get<float>()) : d;
                    };
                    // Anchors are fractions of the parent and sizeDelta is added on top. Stretched
                    // from 0 to 1 in a parent 1248 wide with a sizeDelta of -100, the box is 1148
                    // wide; pinned to one point the span is 0 and the box is sizeDelta alone.
                    // Missing values count as a centred anchor and 100 by 100.
                    glm::vec2 span = v("anchorMax", {0.5f, 0.5f}) - v("anchorMin", {0.5f, 0.5f});
                    box = parent * span + v("sizeDelta", {100, 100});
                }
            }
            // Decided after the loop because the components may come in any order: the box and the
            // I18nElement can follow the Text in the list.
            if (label && translated) {
                // A copy, since the parsed file is gone by the time the texts are laid out. The
                // computed box travels with it under a key of its own.
                Json entry = *label;
                entry["box"] = {box.x, box.y};
                keys[label->value("text", "")].push_back({file, entry});
            }
            // Children measure against this object's box. An object without a RectTransform passes
            // on its parent's box unchanged.
            if (o.contains("children"))
                for (const Json& ch : o["children"]) walk(ch, file, box);
        };
    for (const char* folder : {"Scenes", "Prefabs"})
        for (auto& f :
             std::filesystem::directory_iterator(std::filesystem::path(COCKPIT_SOURCE_ASSETS) / folder)) {
            Json j = Json::parse(Slurp(f.path()));
            // A prefab is wrapped in a one-element array so that it walks like a scene's list of
            // objects. The roots measure against a parent of 1248 by 2688.
            for (const Json& o : j.contains("objects") ? j["objects"] : Json::array({j}))
                walk(o, f.path().filename().string(), {1248, 2688});
        }
    // Fails if the walk stops finding texts, which would leave the loops below with next to
    // nothing to check.
    ASSERT_GT(keys.size(), 30u);
    // Texts the code writes.
    for (const char* k : {"LEVEL", "BOSS LEVEL", "BOSS DEFEATED!", "ALL SKILLS UNLOCKED!", "SKILL_UNLOCKED",
                          "FAST_PILOT", "ENDLESS_CHARGE", "DRONE", "INVINCIBLE", "SHIELD", "SHOCKWAVE"})
        keys[k];

    StartRun();
    auto& tables = i18n()->i18NResourcesManager->i18ns;
    // Compared before the loop, since indexing the tables by a language they lack would quietly
    // add an empty entry.
    ASSERT_EQ(tables.size(), kLanguages.size());
    Font& font = *Font::Default();
    Font& boldFont = *Font::DefaultBold();
    for (const std::string& lang : kLanguages) {
        // The keys added by name above have no uses, so for them just the presence in each
        // language is checked; the size check needs a box from a scene or prefab.
        for (auto& [key, uses] : keys) {
            auto it = tables[lang].find(key);
            ASSERT_TRUE(it != tables[lang].end()) << lang << " lacks \"" << key << "\"";
            for (auto& [file, c] : uses) {
                float size = c.value("fontSize", 40);
                glm::vec2 box{c["box"][0].get<float>(), c["box"][1].get<float>()};
                // Longer than any name the partner texts put in.
                std::string text = it->second;
                if (auto at = text.find("[GAME]"); at != std::string::npos)
                    text.replace(at, 6, "Cockpit Rush");
                TextLayoutSettings s;
                s.size = size;
                // The layout is given the box, so a text may wrap onto more lines. That is why the
                // width and the height, as lines times line height, are both checked below, with a
                // little slack for rounding.
                s.rectSize = box;
                bool bold = c.value("bold", false);
                TextLayout layout = LayoutText({{text, bold}}, font, &boldFont, s);
                EXPECT_LE(layout.size.x, box.x + 0.5f) << lang << " \"" << key << "\" in " << file;
                EXPECT_LE(float(layout.lines) * font.LineHeight(size), box.y + 1.f)
                    << lang << " \"" << key << "\" in " << file << ": " << layout.lines << " lines";
            }
        }
    }
}

// Every word a scene or prefab puts on screen is translated: a label without its I18nElement stays in
// English whatever the language. Only the level labels are written by code (LevelLabel, from "LEVEL").
TEST_F(SettingsTest, EveryWordInTheScenesAndPrefabsCarriesItsTranslation) {
    // Gathers the offenders instead of failing on the first, so one run lists them together with
    // their paths.
    std::vector<std::string> untranslated;
    std::function<void(const Json&, const std::string&)> walk = [&](const Json& o, const std::string& path) {
        if (!o.is_object()) return;
        std::string text;
        bool translated = false;
        if (o.contains("components"))
            for (const Json& c : o["components"]) {
                std::string type = c.value("type", "");
                if (type == "Text" || type == "RichText") text = c.value("text", "");
                translated |= type == "I18nElement";
            }
        // Labels of digits or signs alone, such as "12" or "+", need no translation. The unsigned
        // char matters: isalpha is undefined for the negative values a plain char can have in
        // UTF-8 text.
        bool word = std::any_of(text.begin(), text.end(), [](unsigned char ch) { return std::isalpha(ch); });
        std::string me = path + "/" + o.value("name", "");
        // The exception goes by the end of the path, so it covers a child named Label under tLevel
        // wherever that sits, and nothing else.
        if (word && !translated && !me.ends_with("tLevel/Label"))
            untranslated.push_back(me + " \"" + text + "\"");
        if (o.contains("children"))
            for (const Json& ch : o["children"]) walk(ch, me);
    };
    for (const char* folder : {"Scenes", "Prefabs"})
        for (auto& f :
             std::filesystem::directory_iterator(std::filesystem::path(COCKPIT_SOURCE_ASSETS) / folder)) {
            Json j = Json::parse(Slurp(f.path()));
            if (!j.contains("objects"))
                walk(j, f.path().filename().string());
            else
                for (const Json& o : j["objects"]) walk(o, f.path().filename().string());
        }
    EXPECT_TRUE(untranslated.empty()) << ::testing::PrintToString(untranslated);
}

// A translated label laid out in every language keeps clear of an icon or button beside it (the same
// parent, the same anchor): a box can fit its text and still hang over, or touch, its neighbour.
TEST_F(SettingsTest, NoTranslatedTextTouchesTheGraphicBesideIt) {
    // Corners in the parent's units, measured from the anchor point and not from the parent's
    // corner. Two boxes can therefore be compared just when their anchors are equal.
    struct Box {
        glm::vec2 min, max;
    };
    // Gives the first component of that type, or null. The pointer leads into the document passed
    // in, which has to outlive it.
    auto component = [](const Json& o, const char* type) -> const Json* {
        if (o.contains("components"))
            for (const Json& c : o["components"])
                if (c.value("type", "") == type) return &c;
        return nullptr;
    };
    // A child's box in its parent's frame, for a child pinned to one anchor point (offsets from it).
    auto pinned = [&](const Json& o, glm::vec2& anchor, Box& box) {
        const Json* r = component(o, "RectTransform");
        if (!r) return false;
        auto v = [&](const char* k, glm::vec2 d) {
            return r->contains(k) ? glm::vec2((*r)[k][0].get<float>(), (*r)[k][1].get<float>()) : d;
        };
        anchor = v("anchorMin", {0.5f, 0.5f});
        // A stretched rect is turned down, because its size depends on the parent's, which isn't
        // known here.
        if (anchor != v("anchorMax", {0.5f, 0.5f})) return false;
        glm::vec2 size = v("sizeDelta", {100, 100});
        // The pivot is the share of the size that lies before the position. At position 0 with
        // size 100, a pivot of 0.5 gives -50 to 50 and a pivot of 0 gives 0 to 100.
        box.min = v("anchoredPosition", {0, 0}) - v("pivot", {0.5f, 0.5f}) * size;
        box.max = box.min + size;
        return true;
    };
    struct Pair {
        std::string where, key;
        const Json* text;
        Box textBox, other;
    };
    std::vector<Pair> pairs;
    // Must live as long as the pairs do, since their text pointers lead into these documents. That
    // is also why the files are read into a list first and walked afterwards.
    std::vector<Json> files;
    std::function<void(const Json&, const std::string&)> walk = [&](const Json& o, const std::string& file) {
        if (!o.is_object() || !o.contains("children")) return;
        for (const Json& t : o["children"]) {
            const Json* text = component(t, "Text");
            glm::vec2 ta, ga;
            Box tb, gb;
            // Skips a child that isn't a translated text pinned to one point; its own children are
            // still visited by the second loop.
            if (!text || !component(t, "I18nElement") || !pinned(t, ta, tb)) continue;
            // The address check keeps an object that has both a Text and an Image from being
            // paired with itself.
            for (const Json& g : o["children"])
                if (&g != &t && component(g, "Image") && pinned(g, ga, gb) && ga == ta)
                    pairs.push_back({file + ": " + t.value("name", "") + " beside " + g.value("name", ""),
                                     text->value("text", ""), text, tb, gb});
        }
        for (const Json& ch : o["children"]) walk(ch, file);
    };
    for (const char* folder : {"Scenes", "Prefabs"})
        for (auto& f :
             std::filesystem::directory_iterator(std::filesystem::path(COCKPIT_SOURCE_ASSETS) / folder))
            files.push_back(Json::parse(Slurp(f.path()))),
                files.back()["file"] = f.path().filename().string();
    for (const Json& j : files) {  // a scene lists its objects; a prefab is one
        if (!j.contains("objects"))
            walk(j, j["file"].get<std::string>());
        else
            for (const Json& o : j["objects"]) walk(o, j["file"].get<std::string>());
    }
    ASSERT_GT(pairs.size(), 10u) << "the walk found the menus' labels and their neighbours";

    StartRun();
    auto& tables = i18n()->i18NResourcesManager->i18ns;
    Font& font = *Font::Default();
    Font& boldFont = *Font::DefaultBold();
    for (const std::string& lang : kLanguages)
        for (const Pair& p : pairs) {
            auto it = tables[lang].find(p.key);
            ASSERT_TRUE(it != tables[lang].end()) << lang << " lacks \"" << p.key << "\"";
            std::string text = it->second;
            if (auto at = text.find("[GAME]"); at != std::string::npos) text.replace(at, 6, "Cockpit Rush");
            TextLayoutSettings s;
            s.size = p.text->value("fontSize", 40);
            s.rectSize = p.textBox.max - p.textBox.min;
            TextLayout layout = LayoutText({{text, p.text->value("bold", false)}}, font, &boldFont, s);
            // Where the block sits in its box, by the alignment's name ("MiddleCenter", "UpperLeft", ...).
            std::string align = p.text->value("alignment", "UpperLeft");
            glm::vec2 used{layout.size.x, float(layout.lines) * font.LineHeight(s.size)};
            // The share of the spare room that lies before the text: 0 for left, 1 for right, a
            // half otherwise. Vertically Upper is 1, because y grows upwards and the spare room is
            // then all below the text.
            glm::vec2 at{align.ends_with("Left")    ? 0.f
                         : align.ends_with("Right") ? 1.f
                                                    : 0.5f,
                         align.starts_with("Upper")   ? 1.f
                         : align.starts_with("Lower") ? 0.f
                                                      : 0.5f};
            // Places the text itself within its box. In a box from x -100 to 100, a text 120 wide
            // leaves 80 spare: centred it runs from -60 to 60, aligned left from -100 to 20.
            glm::vec2 min = p.textBox.min + (s.rectSize - used) * at, max = min + used;
            // A graphic round the whole word is its backdrop (a button's refill disc), not a neighbour.
            if (glm::all(glm::lessThanEqual(p.other.min, min)) &&
                glm::all(glm::lessThanEqual(max, p.other.max)))
                continue;
            // A word closer than a few units to the icon beside it reads as one smudge on a phone (the
            // block's height already holds the line's spacing, so above and below need no extra).
            const float gap = 10;
            // Two spans overlap when each begins before the other ends; the gap widens that test
            // sideways. A text ending at x 50 fails with an icon starting at 58, as 58 < 60, and
            // passes with one starting at 60.
            bool overlaps = min.x < p.other.max.x + gap && p.other.min.x < max.x + gap &&
                            min.y < p.other.max.y && p.other.min.y < max.y;
            EXPECT_FALSE(overlaps) << lang << " \"" << text << "\" in " << p.where << ": text x " << min.x
                                   << ".." << max.x << " y " << min.y << ".." << max.y << ", neighbour x "
                                   << p.other.min.x << ".." << p.other.max.x << " y " << p.other.min.y << ".."
                                   << p.other.max.y;
        }
}

TEST_F(SettingsTest, TogglesFollowTheConfigurationAndTheGroupHidesWhenEmpty) {
    // "group" is whether the row of switches as a whole should show. The last two cases differ
    // just in the languages: with the three switches off, the language button alone keeps the row
    // up.
    struct Case {
        bool effects, music, vibration, oneLanguage;
        bool group;
    };
    for (Case c : {Case{true, true, false, false, true}, Case{false, false, false, true, false},
                   Case{false, false, false, false, true}}) {
        StartRun();
        // The configuration and the tables are changed after the launch but before the panel
        // opens, so the panel has to read them as it opens.
        vh()->vhConfig->SoundEffect = c.effects;
        vh()->vhConfig->SoundMusic = c.music;
        vh()->vhConfig->Vibration = c.vibration;
        auto& tables = i18n()->i18NResourcesManager->i18ns;
        // With one language left there is nothing to switch to, so the button is expected to go.
        if (c.oneLanguage) std::erase_if(tables, [](auto& t) { return t.first != "EN"; });
        OpenSettings();
        EXPECT_EQ(Visible("bSoundEffect"), c.effects);
        EXPECT_EQ(Visible("bSoundMusic"), c.music);
        EXPECT_EQ(Visible("bVibration"), c.vibration);
        EXPECT_EQ(Visible("bLang"), !c.oneLanguage);
        EXPECT_EQ(settings()->panelBts->activeSelf(), c.group);
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

// The line under the switches, as the shipped configuration and texts show it, names only what is there.
TEST_F(SettingsTest, TheHintUnderTheSwitchesNamesOnlyTheShownOnes) {
    StartRun();
    fw()->SetLanguage("EN");
    OpenSettings();
    // The hint has no name to look it up by here, so it is found by the word "language" in its
    // English text, which is why the language is set first.
    std::string hint;
    for (Text* t : settings()->gameObject()->GetComponentsInChildren<Text>())
        if (t->text().find("language") != std::string::npos) hint = t->text();
    ASSERT_FALSE(hint.empty()) << "the hint is on the panel";
    // Compared for equality, so a shown switch the hint leaves out fails just as a hidden one it
    // names does. "ound" matches both "Sound" and "sound".
    for (auto [name, word] :
         {std::pair{"bSoundEffect", "ound"}, {"bSoundMusic", "music"}, {"bVibration", "vibration"}})
        EXPECT_EQ(Visible(name), hint.find(word) != std::string::npos) << name << " and \"" << hint << "\"";
}

// The back key closes the panel as its close button does, but not from under the consent screen, which
// has no way out but its own buttons.
TEST_F(SettingsTest, TheBackKeyClosesThePanelButNotTheConsentScreenOverIt) {
    StartRun();
    // Goes through the input system as a real key would, with two frames for the press to be read
    // and acted on.
    auto back = [&] {
        engine->System<Input>().KeyPress("Escape");
        Frames(2);
    };
    OpenSettings();
    back();
    EXPECT_FALSE(settings()->gameObject()->activeInHierarchy()) << "closed by the key";
    EXPECT_EQ(state(), flowtest::States::Home) << "and nothing else happened";
    // The consent screen depends on the ad service's answer, so the test waits up to five seconds
    // for the service to start before it opens the panel again.
    ASSERT_TRUE(RunUntil([] { return AAdMediationService::Get().IsInitialized(); }, 5.f));
    OpenSettings();
    Tap("bDataPrivacy");
    ASSERT_TRUE(gdpr()->isShown());
    back();
    // Both are checked: the key must not close the consent screen, nor reach past it and close the
    // panel below.
    EXPECT_TRUE(gdpr()->isShown());
    EXPECT_TRUE(settings()->gameObject()->activeInHierarchy());
}

TEST_F(SettingsTest, VibrationOnIsFeltOnceAndMusicPausesAtOnce) {
    StartRun();
    // Set before the panel opens, so that the music switch is there to tap later. The vibration is
    // turned off first so that the first tap turns it on.
    vh()->vhConfig->SoundMusic = true;
    fw()->SetVibration(false);
    OpenSettings();
    // Drops haptics played before this point; the counts below are of the taps on the switch
    // alone.
    Haptics::ClearPlayed();
    Tap("bVibration");
    EXPECT_TRUE(fw()->GetVibration());
    EXPECT_EQ(Haptics::played().size(), 1u) << "turned on: one light haptic";
    auto* img = settings()->bVibration->gameObject()->GetComponent<Image>();
    EXPECT_EQ(img->color, SettingManager::COLOR_ON);
    Transform* slash = settings()->bVibration->transform()->Find("Off");
    ASSERT_TRUE(slash);
    EXPECT_FALSE(slash->gameObject()->activeSelf()) << "no slash across a switch that is on";
    Tap("bVibration");
    EXPECT_EQ(Haptics::played().size(), 1u) << "turned off: none";
    EXPECT_EQ(img->color, SettingManager::COLOR_OFF);
    EXPECT_TRUE(slash->gameObject()->activeSelf()) << "off reads plainly, not only as a lighter grey";

    // The preference is turned on before the music starts, so the first tap on the switch turns it
    // off and the second turns it on again.
    fw()->SetSoundMusic(true);
    vh()->soundManager->PlayMusic("Theme");
    Frames(1);
    AudioSource* music = vh()->soundManager->musicSource();
    ASSERT_TRUE(music && music->isPlaying());
    Tap("bSoundMusic");
    EXPECT_FALSE(music->isPlaying()) << "paused in the frame of the tap";
    Tap("bSoundMusic");
    EXPECT_TRUE(music->isPlaying());
}

TEST_F(SettingsTest, TheVersionLabelAndItsDoubleTap) {
    // "samples" is the test group saved by an earlier launch, empty for none; "gap" is the time
    // between the two taps, of which 0.2 s counts as a double tap and 0.4 s doesn't.
    struct Case {
        std::vector<std::string> samples;
        float gap;
        bool debugger;
    };
    for (Case c : {Case{{}, 0.2f, true}, Case{{"big"}, 0.4f, false}}) {
        // The sample an earlier launch drew.
        PlayerPrefs::Open(dir.string());
        // Written to the folder before the launch, as the saved sample is what the label has to
        // show. A sample "big" is stored as "1-big", the form that appears in brackets.
        PlayerPrefs::SetString(ABTestingManager::PLAYER_SAMPLE, c.samples.empty() ? "" : "1-" + c.samples[0]);
        StartRun();
        OpenSettings();
        std::string label = "v" + VHManager::VERSION + "  sdk" + VHConfig::VERSION;
        EXPECT_EQ(settings()->tVersion->text(), c.samples.empty() ? label : label + " (1-big)");
        Tap("bVersion");
        // One frame fewer than the gap, because the Tap before it has already run one.
        Frames(int(c.gap / flowtest::kDt) - 1);
        Tap("bVersion");
        EXPECT_EQ(settings()->debugPanel->activeSelf(), c.debugger);
        if (c.debugger) {
            EXPECT_NE(settings()->tDebug->text().find("initialised:"), std::string::npos);
            Tap("bDebugClose");
            EXPECT_FALSE(settings()->debugPanel->activeSelf());
        }
        EndRun();
        std::filesystem::remove_all(dir);
    }
}

// The partners read as companies do: each name (the same in every language) over what the partner does for
// the game in the player's language, kept right through language switches while the screen is open.
TEST_F(SettingsTest, EveryPartnerShowsItsNameOverItsRoleInEveryLanguage) {
    StartRun();
    ASSERT_TRUE(RunUntil([] { return AAdMediationService::Get().IsInitialized(); }, 5.f));
    OpenSettings();
    Tap("bDataPrivacy");
    Tap("bS1No");
    // Kept in the order of the full list, since the buttons are matched by position: the k-th
    // displayed partner belongs to the k-th child of the grid.
    std::vector<GdprManager::Privacy> shown;
    for (const auto& p : gdpr()->privacies)
        if (p.display) shown.push_back(p);
    const auto& buttons = gdpr()->gridPrivacies->transform()->children();
    ASSERT_EQ(buttons.size(), shown.size());
    std::set<std::string> languages, names;
    // Ten passes, one for each shipped language, starting from whichever is current. The size of
    // the set after the loop proves that none came twice.
    for (int i = 0; i < 10; ++i) {
        const std::string lang = i18n()->GetLanguage();
        languages.insert(lang);
        SCOPED_TRACE(lang);
        for (size_t k = 0; k < shown.size(); ++k) {
            Text* name = buttons[k]->Find("Label")->gameObject()->GetComponent<Text>();
            Text* role = buttons[k]->Find("Role")->gameObject()->GetComponent<Text>();
            EXPECT_EQ(name->text(), shown[k].label) << "a company's name is not translated";
            names.insert(name->text());
            ASSERT_FALSE(shown[k].role.empty()) << shown[k].label;
            EXPECT_EQ(role->text(), i18n()->i18NResourcesManager->GetString(shown[k].role, lang))
                << shown[k].label;
            // If a role had no text and both sides above fell back to its key, they would still be
            // equal; this check catches that.
            EXPECT_NE(role->text(), shown[k].role) << "a translation, not its key";
        }
        // The buttons are not looked up again after the switch, so the open screen has to rewrite
        // the labels it already shows.
        i18n()->NextLanguages();
        Frames(1);
    }
    EXPECT_EQ(languages.size(), 10u);
    EXPECT_EQ(names.size(), shown.size()) << "no two partners share a name";
}

TEST_F(SettingsTest, TheConsentScreenStepsStoreTheAnswersAndTellTheAdService) {
    StartRun();
    // Until the service has started there is no answer on whether consent applies, and the screen
    // might not open.
    ASSERT_TRUE(RunUntil([] { return AAdMediationService::Get().IsInitialized(); }, 5.f));
    OpenSettings();
    Tap("bDataPrivacy");
    ASSERT_TRUE(gdpr()->isShown()) << "the simulated service says the consent dialog applies";
    EXPECT_TRUE(gdpr()->togAnalytics->isOn() && gdpr()->togAds->isOn()) << "a fresh install: both on";
    Text* body = gdpr()->texts[0].get();
    EXPECT_EQ(body->text().find("[GAME]"), std::string::npos);
    EXPECT_NE(body->text().find("Cockpit Rush"), std::string::npos);
    Tap("bS1No");
    EXPECT_TRUE(gdpr()->step2->activeSelf());
    EXPECT_GE(gdpr()->gridPrivacies->transform()->childCount(), 15u) << "one button per displayed partner";
    Tap("bS2Next");
    // Takes in the texts of the whole canvas, not just the step on show, so a placeholder left in
    // another step is found too.
    for (Text* t : gdpr()->canvas->GetComponentsInChildren<Text>())
        EXPECT_EQ(t->text().find("[GAME]"), std::string::npos) << "every step shows the name: " << t->text();
    Tap("togAds");
    EXPECT_FALSE(gdpr()->togAds->isOn());
    Tap("bS3Accept");
    EXPECT_FALSE(gdpr()->isShown());
    EXPECT_FALSE(fw()->GetGdprAds());
    EXPECT_TRUE(fw()->GetGdprAnalytics());
    // Gives null if another service is in use, and the assertion stops the test before the pointer
    // is read.
    auto* service = dynamic_cast<SimulatedAdService*>(&AAdMediationService::Get());
    ASSERT_TRUE(service);
    EXPECT_FALSE(service->hasUserConsent()) << "the ads answer reached the ad service";

    // Accept on step 2 after switching everything off earlier: both answers become true.
    Tap("bDataPrivacy");
    Tap("bS1No");
    Tap("bS2Next");
    // The stored ads answer is still false from the first pass, and this tap changes the analytics
    // switch. Going back and accepting on step 2 must overrule both, not store the switches as
    // they stand.
    Tap("togAnalytics");
    Tap("bS3Back");
    Tap("bS2Accept");
    EXPECT_TRUE(fw()->GetGdprAds() && fw()->GetGdprAnalytics());
    EXPECT_TRUE(service->hasUserConsent());
}

TEST_F(SettingsTest, TheGameNameFillsEveryPlaceholderAndStaysAfterALanguageSwitch) {
    StartRun();
    Text* body = gdpr()->texts[0].get();
    gdpr()->Show(nullptr);
    // Two placeholders in one text, so replacing just the first would show.
    body->SetText("[GAME] is [GAME]");
    gdpr()->ShowStep(gdpr()->step1);
    EXPECT_EQ(body->text(), "Cockpit Rush is Cockpit Rush");
    // The switch writes the translated text anew, placeholder included, so the name has to be
    // filled in again after it.
    i18n()->NextLanguages();
    EXPECT_EQ(body->text().find("[GAME]"), std::string::npos) << body->text();
}

TEST_F(SettingsTest, TheNoConnectionScreenFollowsReachabilityInTheSameFrame) {
    StartRun();
    GameObject* screen = vh()->noInternetManager->canvas.get();
    ASSERT_TRUE(screen);
    // Forced for the whole process; TearDown resets it should the test stop before it is lifted.
    Reachability::SetForcedOffline(true);
    Frames(1);
    EXPECT_TRUE(screen->activeSelf()) << "shown in the frame the check says offline";
    Reachability::SetForcedOffline(false);
    Frames(1);
    EXPECT_FALSE(screen->activeSelf());
}

TEST_F(SettingsTest, TheRatingPopupKeepsItsOwnRules) {
    StartRun();
    RateManager* rate = vh()->rateManager.get();
    RatePopup* popup = rate->popup.get();
    ASSERT_TRUE(popup);
    popup->Configure("", "com.varnholt.cockpitrush");
    rate->Show(false);
    EXPECT_TRUE(rate->IsShow());
    Tap("Star3");
    // The stars are numbered from 0, so Star3 is a rating of four.
    EXPECT_EQ(popup->rating(), 4);
    Tap("bLater");
    EXPECT_FALSE(rate->IsShow());
    // Asked again without force in the same launch, where the popup has already been up once.
    rate->Show(false);
    EXPECT_FALSE(rate->IsShow()) << "once a launch";
    EndRun();

    // The data folder is kept between these launches, because the wait is counted from the "later"
    // stored by the first one: a day is too soon, three days are enough.
    struct Case {
        int daysLater;
        bool shown;
    };
    for (Case c : {Case{1, false}, Case{3, true}}) {
        Device::SetClockOffset(std::chrono::hours(24 * c.daysLater));
        StartRun();
        vh()->rateManager->Show(false);
        EXPECT_EQ(vh()->rateManager->IsShow(), c.shown) << c.daysLater << " days after a 'later'";
        EndRun();
    }
    StartRun();
    vh()->rateManager->popup->Configure("", "com.varnholt.cockpitrush");
    vh()->rateManager->Show(true);
    // Leaves the log empty before the tap, so the one event read back is the opening of the store
    // page, whose address is the configured base followed by the app id given to Configure.
    ServiceEventLog::Clear();
    Tap("bRate");
    auto events = ServiceEventLog::Read();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].params["url"], vh()->vhConfig->storePageUrl + "com.varnholt.cockpitrush");
    EndRun();
    // A new launch on the same folder, so the refusal must come from the rating having been saved
    // and not from the once-a-launch rule.
    StartRun();
    vh()->rateManager->Show(false);
    EXPECT_FALSE(vh()->rateManager->IsShow()) << "never again after a rating";
    vh()->rateManager->Show(true);
    EXPECT_TRUE(vh()->rateManager->IsShow()) << "unless forced";
    // The offset is process-wide, so without this the tests that follow would run three days
    // ahead.
    Device::SetClockOffset(std::chrono::seconds(0));
}

}  // namespace
