// What a player hears, read back from the binary's --audio-out mix: a click for every tap on a button, and
// a hit that stands well above the footsteps with the theme playing under both.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/audio/audioclip.h"
#include "script_fixture.h"

namespace {

struct SoundScriptTest : ScriptRunTest {
    std::shared_ptr<platform::AudioClip> mix;

    // Plays `script` headless with the mix written to a WAV, and reads it back.
    void Play(const std::string& script, const std::string& prefs = "") {
        std::ofstream(dir / "script.txt") << script;
        const std::string wav = (dir / "mix.wav").string();
        ASSERT_EQ(Run(prefs + " --script " + (dir / "script.txt").string() + " --audio-out " + wav), 0);
        mix = platform::AudioClip::Load(wav);
        ASSERT_TRUE(mix);
        ASSERT_EQ(mix->channels(), 2);
    }
    // The largest sample magnitude, 0 to 32767, over [from, to) seconds of the mix.
    int Peak(double from, double to) const {
        const auto& d = mix->data();
        size_t a = std::min(d.size(), size_t(from * mix->frequency()) * 2);
        size_t b = std::min(d.size(), size_t(to * mix->frequency()) * 2);
        int peak = 0;
        for (size_t i = a; i < b; ++i) peak = std::max(peak, std::abs(int(d[i])));
        return peak;
    }
};

}  // namespace

TEST_F(SoundScriptTest, EveryTapOnAButtonClicksIntoTheMixAndOnlyWithEffectsOn) {
    // Home, the settings panel, the skin menu: one tap a second, with the music off so only clicks sound.
    const char* taps[] = {"bSetting", "bClose", "bSkins", "bBack"};
    std::string script;
    for (int i = 0; i < 4; ++i) script += "at " + std::to_string(i + 1) + " click " + taps[i] + "\n";
    script += "at 5 quit\n";
    for (bool effects : {true, false}) {
        SCOPED_TRACE(effects ? "effects on" : "effects off");
        Play(script,
             std::string("--pref SOUNDMUSIC1=int:0 --pref SOUNDEFFECT1=int:") + (effects ? "1" : "0"));
        EXPECT_EQ(Peak(0, 0.99), 0) << "nothing sounds before the first tap";
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(taps[i]);
            const int click = Peak(i + 1, i + 1.15);
            if (effects)
                EXPECT_GT(click, 1500) << "a click that can be heard";
            else
                EXPECT_EQ(click, 0);
            EXPECT_EQ(Peak(i + 1.15, i + 1.99), 0) << "one short click, nothing after it";
        }
    }
}

TEST_F(SoundScriptTest, AHitIsTwiceAsLoudAsTheFootstepsOverTheThemeAndNothingClips) {
    // Level 1 as the shipped game plays it, music on, the pilot left standing: the mecha walks until the
    // first obstacle hits it. A dump each tenth of a second says when the hit came.
    std::string script = "at 1 click bPlay\n";
    for (int t = 20; t <= 300; ++t)
        script += "at " + std::to_string(t / 10.0) + " dump " + Path("t" + std::to_string(t)) + "\n";
    script += "at 30.1 quit\n";
    Play(script);
    int hitAt = 0;  // tenths of a second
    for (int t = 20; t <= 300 && !hitAt; ++t) {
        nlohmann::json d = Dump("t" + std::to_string(t));
        ASSERT_TRUE(d.is_object());
        if (d["state"] == "Playing" && d["mecha"]["recovering"].get<bool>()) hitAt = t;
    }
    ASSERT_GT(hitAt, 40) << "the mecha is hit in its first 30 s, after a few strides";
    const double hit = hitAt / 10.0;
    const int footsteps = Peak(2, hit - 0.4);  // the mecha's stride twice a second, and the theme
    const int crash = Peak(hit - 0.1, hit + 0.5);
    EXPECT_GT(footsteps, 1000) << "the strides and the theme are heard";
    EXPECT_GE(crash, 2 * footsteps) << "hit " << crash << ", footsteps " << footsteps;
    EXPECT_LT(Peak(0, 31), 32767) << "no sample at full scale";
}
