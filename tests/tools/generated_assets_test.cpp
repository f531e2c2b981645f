// The assets the build generates: every sound the game asks for by name, the music, the sprites and flags.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/audioclip.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {
const fs::path kAssets = COCKPIT_GENERATED_ASSETS;

// Every effect name the game plays; numbered families are listed in full.
const std::vector<std::string> kEffects = {
    "Footstep_Metal1",
    "Footstep_Metal2",
    "Footstep_Metal3",
    "Footstep_Metal4",
    "BigFootstep",
    "Hit1",
    "Hit2",
    "Hit3",
    "DroneVoice1",
    "DroneVoice2",
    "Flyloop",
    "Win",
    "Lose",
    "Explosion",
    "WallBreak",
    "ShootingBalls",
    "Launch",
    "ChargeShot",
    "Boost",
    "Pickup",
    "ButtonPush",
    "Drill",
    "LeverActive",
    "LeverDesactive",
    "EjectBomb",
    "SelectCharacterPanel",
    "SelectSwitch",
    "ShieldExplode",
    "CrashMachine",
};
const std::set<std::string> kLoops = {"Flyloop"};

std::vector<float> Samples(const AudioClip& c) {
    std::vector<float> v(c.data().size());
    for (size_t i = 0; i < v.size(); ++i) v[i] = c.data()[i] / 32768.f;
    return v;
}

// Power of the component that completes `cycles` periods over the whole signal (Goertzel).
double CyclePower(const std::vector<float>& s, double cycles) {
    double w = 2 * std::numbers::pi * cycles / double(s.size()), c = 2 * std::cos(w), s1 = 0, s2 = 0;
    for (float x : s) {
        double s0 = x + c * s1 - s2;
        s2 = s1;
        s1 = s0;
    }
    return s1 * s1 + s2 * s2 - c * s1 * s2;
}

// A loop is clean when the jump from its last sample back to its first is no bigger than the signal's
// ordinary sample-to-sample steps, and (for a steady loop) its main tone completes a whole number of
// periods, so that tone carries on in phase across the seam instead of ticking once a round.
void ExpectSeamless(const std::vector<float>& s, bool steady) {
    std::vector<float> steps;
    for (size_t i = 1; i < s.size(); ++i) steps.push_back(std::fabs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    float p99 = steps[steps.size() * 99 / 100];
    EXPECT_LE(std::fabs(s.front() - s.back()), p99);
    if (!steady) return;
    // The strongest tone between 40 Hz and 1 kHz, first to the nearest whole cycle, then to a tenth.
    const double seconds = double(s.size()) / 44100;
    double best = 0, bestPower = -1;
    for (double c = std::ceil(40 * seconds); c <= 1000 * seconds; c += 1) {
        double p = CyclePower(s, c);
        if (p > bestPower) bestPower = p, best = c;
    }
    double peak = best;
    for (double c = best - 1; c <= best + 1; c += 0.1) {
        double p = CyclePower(s, c);
        if (p > bestPower) bestPower = p, peak = c;
    }
    EXPECT_NEAR(peak, std::round(peak), 0.05) << "main tone at " << peak / seconds << " Hz";
}

// Footsteps sit under the effects: they come several times a second (eight under a boost).
bool IsFootstep(const std::string& name) {
    return name.find("Footstep") != std::string::npos;
}

void ExpectWellFormed(const AudioClip& clip, bool loop, bool steady = true) {
    EXPECT_EQ(clip.channels(), 1);
    EXPECT_EQ(clip.frequency(), 44100);
    auto s = Samples(clip);
    float peak = 0;
    for (float x : s) peak = std::max(peak, std::fabs(x));
    if (IsFootstep(clip.name())) {
        EXPECT_GT(peak, 0.1f) << "audible";
        EXPECT_LT(peak, 0.35f) << "under the effects";
    } else {
        EXPECT_GT(peak, 0.3f) << "audible";
    }
    EXPECT_LT(peak, 0.99f) << "headroom, no clipping";
    if (loop) {
        ExpectSeamless(s, steady);
    } else {
        // Starts and ends at silence: no click when it starts or stops.
        EXPECT_LT(std::fabs(s.front()), 1e-3f);
        EXPECT_LT(std::fabs(s.back()), 1e-3f);
        float edge = 0;
        for (size_t i = s.size() - std::min<size_t>(s.size(), 44); i < s.size(); ++i)
            edge = std::max(edge, std::fabs(s[i]));
        EXPECT_LT(edge, 0.02f) << "faded out";
    }
}
}  // namespace

TEST(GeneratedSounds, EveryEffectTheGameNamesExistsAndDecodes) {
    std::vector<std::shared_ptr<AudioClip>> clips;
    for (const std::string& name : kEffects) {
        SCOPED_TRACE(name);
        auto clip = AudioClip::Load((kAssets / "Sounds/Effects" / (name + ".wav")).string());
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->name(), name);
        EXPECT_GT(clip->length(), 0.05f);
        EXPECT_LT(clip->length(), 3.f) << "short effects";
        ExpectWellFormed(*clip, kLoops.count(name) > 0);
        clips.push_back(clip);
    }
    // Variants of one family are different sounds, not copies.
    for (size_t i = 0; i < clips.size(); ++i)
        for (size_t j = i + 1; j < clips.size(); ++j)
            EXPECT_NE(clips[i]->data(), clips[j]->data()) << clips[i]->name() << " and " << clips[j]->name();
}

TEST(GeneratedSounds, MusicLoopsCleanly) {
    std::vector<fs::path> files;
    for (auto& e : fs::directory_iterator(kAssets / "Sounds/Musics"))
        if (e.path().extension() == ".wav") files.push_back(e.path());
    ASSERT_FALSE(files.empty());
    for (auto& f : files) {
        SCOPED_TRACE(f.string());
        auto clip = AudioClip::Load(f.string());
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->length(), 4.f);
        ExpectWellFormed(*clip, true, false);  // notes change: only the seam's step is compared
    }
}

TEST(GeneratedSprites, IconsAndFlagsDecode) {
    struct Case {
        std::string path;
        int w, h;
        bool opaque;
    };
    std::vector<Case> cases;
    for (const char* icon : {"Bomb",
                             "Charge",
                             "Skip",
                             "Back",
                             "Settings",
                             "Lock",
                             "Video",
                             "BossPoint",
                             "PointDefault",
                             "PointFill",
                             "Coin",
                             "Close",
                             "Play",
                             "SoundEffect",
                             "Music",
                             "Vibration",
                             "Privacy",
                             "Character",
                             "ControlPanel",
                             "Infinity",
                             "Check",
                             "Shield",
                             "Star",
                             "Circle",
                             "Ring",
                             "SkillSpareCharge",
                             "SkillLongCharge",
                             "SkillSwiftPilot",
                             "SkillBombPouch",
                             "SkillQuickReload"})
        cases.push_back({std::string("Sprites/") + icon + ".png", 128, 128, false});
    cases.push_back({"Sprites/Square.png", 32, 32, true});
    cases.push_back({"Sprites/Panel.png", 64, 64, false});
    // A flag for every language code the system language can map to.
    for (const char* code : {"AF", "AR", "ES", "RU", "BG", "ZH", "CS", "DA", "NL", "EN", "ET", "FO",
                             "FI", "FR", "DE", "EL", "IW", "HU", "IS", "IN", "IT", "JA", "KO", "LV",
                             "LT", "NO", "PL", "PT", "RO", "SH", "SK", "SL", "SV", "TH", "TR", "VI"})
        cases.push_back({std::string("Sprites/I18n/") + code + ".png", 96, 64, true});
    // The skin menu's glyph and a picture for every pilot model.
    cases.push_back({"Sprites/Shirt.png", 128, 128, false});
    for (const char* model : {"Pilot", "Robot", "Astro", "Cat", "Viking"})
        cases.push_back({std::string("Sprites/Skins/") + model + ".png", 128, 128, false});

    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        int w = 0, h = 0, n = 0;
        unsigned char* px = stbi_load((kAssets / c.path).c_str(), &w, &h, &n, 4);
        ASSERT_NE(px, nullptr);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(h, c.h);
        size_t covered = 0, solid = 0;
        for (int i = 0; i < w * h; ++i) {
            covered += px[i * 4 + 3] > 0;
            solid += px[i * 4 + 3] == 255;
        }
        stbi_image_free(px);
        if (c.opaque) {
            EXPECT_EQ(solid, size_t(w * h));
        } else {
            EXPECT_GT(covered, size_t(w * h / 10)) << "something is drawn";
            EXPECT_LT(covered, size_t(w * h)) << "icons keep a transparent background";
        }
    }
}
