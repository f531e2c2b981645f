#include "framework/soundmanager.h"

#include <filesystem>
#include <fstream>
#include <functional>

#include "framework/soundresourcesmanager.h"
#include "framework/vhdatamanager.h"
#include "framework_fixture.h"
#include "platform/audio/audiosystem.h"
#include "platform/data/resources.h"

using namespace Varnholt::GameUtils;
using namespace platform;
using fwtest::FrameworkTest;

namespace {

// A root whose sound manager loaded the game's clips, mixed in step with the frames.
struct SoundTest : FrameworkTest {
    // The three pointers are borrowed from the engine and the root that SetUp creates, so they are
    // valid only as long as those live.
    VHManager* vh = nullptr;
    SoundManager* sound = nullptr;
    AudioSystem* audio = nullptr;
    // The base set-up has to run first, because engine and log are used right after it.
    void SetUp() override {
        FrameworkTest::SetUp();
        audio = &engine->System<AudioSystem>();
        audio->EnableCapture("");
        vh = Build();
        sound = vh->soundManager.get();
        Frames(1);  // the managers' start-up lines are not the sound's
        // Tests below compare the total number of lines with 0 or 1, so a leftover line would fail
        // them.
        log->Clear();
    }
    // Gives null both when the key is absent and when its entry no longer holds a live element, so
    // tests assert the result before using it. The key is the clip name followed by the optional
    // suffix, as in Explosionboss.
    AudioSource* Source(const std::string& effectKey) {
        auto it = sound->effects().find(effectKey);
        return it == sound->effects().end() || !it->second ? nullptr : it->second->audioSource.get();
    }
    // Counts the direct children whose name starts with the prefix: rfind from position 0 can
    // match only at the start, and the comparison adds 1 or 0. Spatial effects hang under another
    // parent and are not counted.
    int EffectObjects() {
        int n = 0;
        for (Transform* c : sound->transform()->children())
            n += c->gameObject()->name().rfind("AudioSourceEffects-", 0) == 0;
        return n;
    }
};

}  // namespace

TEST_F(SoundTest, ClipsLoadIntoAChildLoaderAndInstancesCopyTheTemplate) {
    SoundResourcesManager* rc = sound->resources();
    ASSERT_TRUE(rc);
    EXPECT_EQ(rc->gameObject()->name(), "SoundResourcesManager");
    EXPECT_EQ(rc->transform()->parent(), sound->transform());
    for (const char* name : {"Explosion", "Flyloop", "Hit1", "Win", "Lose"}) {
        ASSERT_TRUE(sound->GetEffectAudioClip(name)) << name;
        EXPECT_EQ(sound->GetEffectAudioClip(name)->name(), name);
    }
    ASSERT_TRUE(sound->GetMusicAudioClip("Theme"));
    EXPECT_FALSE(sound->GetMusicAudioClip("Explosion")) << "the two tables stay apart";

    // Effect instances are made from this template, so it has to be there before the first
    // request.
    ASSERT_TRUE(sound->pfSoundElement);
    sound->PlayEffect("Win");
    AudioSource* src = Source("Win");
    ASSERT_TRUE(src);
    EXPECT_EQ(src->customRolloff.size(), 3u) << "the template's source settings";
    EXPECT_FALSE(src->playOnAwake);
    // The element of the copy must refer to the source beside it. Had the reference still pointed
    // into the template, volume and pitch would be set on the wrong source.
    EXPECT_EQ(src->GetComponent<SoundElement>()->audioSource.get(), src);
}

TEST_F(SoundTest, SameEffectWithinDeltaIsDroppedAndLaterOnesOverlapOnOneInstance) {
    sound->PlayEffect("Explosion", 1.f, 1.1f);
    sound->PlayEffect("Explosion", 0.5f, 0.9f);  // same frame: dropped, volume and pitch untouched
    AudioSource* src = Source("Explosion");
    ASSERT_TRUE(src);
    // One voice after two calls shows that the second was dropped, not mixed over the first.
    EXPECT_EQ(audio->voiceCount(), 1);
    EXPECT_FLOAT_EQ(src->volume, 1.f);
    EXPECT_FLOAT_EQ(src->pitch, 1.1f);
    EXPECT_EQ(src->gameObject()->name(), "AudioSourceEffects-Explosion");

    // Three frames of 1/60 s are enough to get past the default delta, while the single frame used
    // in the loop test is not.
    Frames(3);  // 0.05 s of game time
    sound->PlayEffect("Explosion", 0.5f, 0.9f);
    EXPECT_EQ(audio->voiceCount(), 2) << "the new one-shot overlaps the first";
    EXPECT_EQ(Source("Explosion"), src) << "pooled: one instance per effect key";
    // Pitch belongs to the source shared by both one-shots, so the accepted request replaces 1.1
    // with 0.9.
    EXPECT_FLOAT_EQ(src->pitch, 0.9f);

    // Another key is another instance, and the object is named after the clip alone.
    sound->PlayEffect("Explosion", 1.f, 1.f, "boss");
    ASSERT_TRUE(Source("Explosionboss"));
    EXPECT_NE(Source("Explosionboss"), src);
    EXPECT_EQ(Source("Explosionboss")->gameObject()->name(), "AudioSourceEffects-Explosion");
    // The plain key and the boss key have one object each, although both objects carry the same
    // name.
    EXPECT_EQ(EffectObjects(), 2);
    // A dropped request is normal operation and leaves no line in the log.
    EXPECT_EQ(log->lines().size(), 0u);

    // A larger delta holds the key longer.
    sound->PlayEffect("Hit1", 1.f, "", 0.5f);
    // 12 frames are 0.2 s, inside the delta of 0.5 s, so the next request adds no voice.
    Frames(12);  // 0.2 s
    int voices = audio->voiceCount();
    sound->PlayEffect("Hit1", 1.f, "", 0.5f);
    EXPECT_EQ(audio->voiceCount(), voices);
    // 32 frames, or 0.53 s, have now passed since the accepted request. The dropped one must not
    // have restarted the wait: counted from there, it would be only 0.33 s and still blocked.
    Frames(20);
    // Taken again because voices may have ended during the frames in between.
    voices = audio->voiceCount();
    sound->PlayEffect("Hit1", 1.f, "", 0.5f);
    EXPECT_EQ(audio->voiceCount(), voices + 1);
    EXPECT_EQ(EffectObjects(), 3);
}

TEST_F(SoundTest, LoopRestartsOnlyAfterDeltaAndPausesInsteadOfStopping) {
    sound->PauseEffect("Flyloop");  // never played: silently nothing
    EXPECT_EQ(log->lines().size(), 0u);

    sound->PlayEffect("Flyloop", 1.f, 1.f, true);
    AudioSource* src = Source("Flyloop");
    ASSERT_TRUE(src);
    EXPECT_TRUE(src->loop);
    EXPECT_TRUE(src->isPlaying());
    Frames(1);
    sound->PlayEffect("Flyloop", 1.f, 1.f, true);  // inside delta: ignored, the loop goes on
    // One frame has played, about 0.0167 s. A restart would have put the position back to 0.
    EXPECT_NEAR(src->time(), 1.f / 60, 1e-3);
    // Seven frames since the first request make about 0.117 s, which is past the delta and
    // explains the bound of 0.1 below.
    Frames(6);
    const float before = src->time();
    EXPECT_GT(before, 0.1f);
    sound->PlayEffect("Flyloop", 1.f, 1.f, true);  // after delta: restarts from the beginning
    EXPECT_LT(src->time(), 0.02f);
    // A loop plays on the source itself, so a restart replaces its voice where a one-shot would
    // add another.
    EXPECT_EQ(audio->voiceCount(), 1);

    sound->PauseEffect("Flyloop");
    EXPECT_TRUE(src->isPaused());
    Frames(5);
    sound->UnPauseEffect("Flyloop");
    EXPECT_TRUE(src->isPlaying());

    sound->StopEffect("Flyloop");
    EXPECT_FALSE(src->isPlaying());
    EXPECT_EQ(log->lines().size(), 0u);
}

// One line per missing sound, not per use: a broken clip played at every hit flooded the log.
TEST_F(SoundTest, ErrorsNameTheEffectOnceAndChangeNothing) {
    sound->PlayEffect("Hit1");
    struct Case {
        std::function<void()> call;
        const char* line;
    };
    const Case cases[] = {
        {[&] { sound->PauseEffect("Hit1"); }, "[SOUNDMANAGER] EFFECT NOT FOUND OR NOT LOOPING Hit1"},
        {[&] { sound->PlayEffect("Nope"); }, "[SOUNDMANAGER] EFFECT NOT FOUND Nope"},
        {[&] { sound->StopEffect("Gone"); }, "[SOUNDMANAGER] EFFECT NOT FOUND Gone"},
        {[&] { EXPECT_EQ(sound->GetEffectAudioSource("Lost"), nullptr); },
         "[SOUNDMANAGER] EFFECT NOT FOUND Lost"},
        {[&] { sound->PlayMusic("Nope"); }, "[SOUNDMANAGER] MUSIC NOT FOUND Nope"},
    };
    for (const Case& c : cases) {
        log->Clear();
        for (int i = 0; i < 3; ++i) {
            c.call();
            Frames(2);  // past the effect's delta: each call is a use of its own
        }
        EXPECT_EQ(log->Count(c.line, LogLevel::Error), 1) << c.line;
        EXPECT_EQ(log->lines().size(), 1u) << c.line;
    }
    log->Clear();
    sound->UnPauseEffect("Hit1");
    EXPECT_EQ(log->lines().size(), 0u) << "the same line for Hit1 was said already";
    EXPECT_EQ(EffectObjects(), 1);
}

// A clip whose file does not decode is named by the loader once, and by its first play, and no more.
TEST_F(FrameworkTest, ABrokenClipIsReportedOnceNotAtEveryPlay) {
    std::filesystem::path root = dir / "assets";
    std::filesystem::create_directories(root / "Sounds" / "Effects");
    std::ofstream(root / "Sounds" / "Effects" / "Crack.wav") << "RIFF, but nothing after";
    std::vector<std::filesystem::path> roots{root};
    for (const auto& r : Resources::roots()) roots.push_back(r);
    Resources::SetRoots(roots);
    VHManager* vh = Build();
    Frames(1);
    EXPECT_EQ(log->Count("Crack"), 1) << "the loader's line";
    for (int i = 0; i < 100; ++i) {
        vh->soundManager->PlayEffect("Crack");
        Frames(3);
    }
    EXPECT_EQ(log->Count("Crack"), 2) << "and one for the effect, not one a play";
    Resources::ResetRoots();
}

TEST_F(SoundTest, SwitchesOffDropEveryEffectSilently) {
    struct Case {
        const char* name;
        bool config, player;
    };
    // Each case turns off one switch and leaves the other on, which proves that either alone is
    // enough to silence effects.
    for (Case c : {Case{"configuration off", false, true}, Case{"player off", true, false}}) {
        SCOPED_TRACE(c.name);
        vh->vhConfig->SoundEffect = c.config;
        vh->dataManager->SetSoundEffect(c.player);
        sound->PlayEffect("Explosion");
        sound->PlayEffect("Flyloop", 1.f, 1.f, true);
        sound->PlayEffect("Nope");  // not even the missing clip is reported
        EXPECT_TRUE(sound->effects().empty());
        EXPECT_EQ(EffectObjects(), 0);
        EXPECT_EQ(audio->voiceCount(), 0);
        EXPECT_EQ(log->lines().size(), 0u);
    }
    vh->vhConfig->SoundEffect = true;
    // The last case left the player's switch off, so one toggle turns it on. The configuration
    // switch has no toggle here and is set directly above.
    vh->dataManager->ToggleSoundEffect();  // the settings toggle back on
    sound->PlayEffect("Explosion");
    EXPECT_EQ(EffectObjects(), 1);
}

TEST_F(SoundTest, SpatialEffectDiesWithItsParentAndTheNextRequestMakesAFreshOne) {
    GameObject* rock = GameObject::Create("Rock");
    rock->transform()->SetPosition({3, 0, 8});
    // This overload places the instance under the given transform and makes it spatial, with 25 as
    // its maximum distance.
    sound->PlayEffect("Hit1", 1.f, 1.f, rock->transform(), 25.f);
    AudioSource* src = Source("Hit1");
    ASSERT_TRUE(src);
    EXPECT_EQ(src->transform()->parent(), rock->transform());
    // The world position equals the rock's, so the instance sits at its parent without an offset.
    EXPECT_EQ(src->transform()->position(), glm::vec3(3, 0, 8));
    EXPECT_FLOAT_EQ(src->spatialBlend, 1.f);
    EXPECT_FLOAT_EQ(src->maxDistance, 25.f);
    EXPECT_EQ(src->rolloffMode, AudioRolloffMode::Custom);

    Destroy(rock);
    // Destruction is carried out as the frame is stepped, and takes the child instance with it.
    Frames(1);
    EXPECT_TRUE(sound->effects().empty()) << "removed through its destroy callback";
    // Four frames, about 0.067 s, now separate the two requests, so the delta cannot be what
    // decides the next one.
    Frames(3);
    sound->PlayEffect("Hit1");
    ASSERT_TRUE(Source("Hit1"));
    // Without a parent in the request, the new instance goes under the manager and is not spatial.
    EXPECT_EQ(Source("Hit1")->transform()->parent(), sound->transform());
    EXPECT_FLOAT_EQ(Source("Hit1")->spatialBlend, 0.f);
}

TEST_F(SoundTest, GameTimeFrozenByTheTimeScaleKeepsAnEffectBlocked) {
    // An ad freezes the game while its sounds go on in real time.
    sound->PlayEffect("Hit1");
    Time::SetTimeScale(0);
    // Half a second of real time passes here, but no game time, so the delta does not run down.
    Frames(30);
    int voices = audio->voiceCount();
    sound->PlayEffect("Hit1");
    EXPECT_EQ(audio->voiceCount(), voices);
    Time::SetTimeScale(1);
    // Two frames at normal scale are 0.033 s of game time, enough to release the key.
    Frames(2);
    sound->PlayEffect("Hit1");
    EXPECT_EQ(audio->voiceCount(), voices + 1);
}

TEST_F(SoundTest, MusicFollowsBothSwitchesAndTheSettingsToggle) {
    sound->PauseMusic();  // no music source yet: nothing
    sound->UnPauseMusic();
    sound->CheckStartStopMusic();
    EXPECT_FALSE(sound->musicSource());

    sound->PlayMusic("Theme");
    AudioSource* music = sound->musicSource();
    ASSERT_TRUE(music);
    EXPECT_EQ(music->gameObject()->name(), "AudioSourceMusics");
    EXPECT_TRUE(music->loop);
    EXPECT_FLOAT_EQ(music->volume, 0.5f);
    EXPECT_TRUE(music->isPlaying());

    // A missing music keeps the previous clip playing.
    sound->PlayMusic("Nope", 1.f);
    EXPECT_EQ(music->clip()->name(), "Theme");
    EXPECT_TRUE(music->isPlaying());

    // An ad pauses and resumes it; the player switching music off keeps it paused.
    sound->PauseMusic();
    EXPECT_TRUE(music->isPaused());
    vh->dataManager->ToggleSoundMusic();
    // Resuming asks the player's switch as well, so the end of an ad cannot bring back music the
    // player has turned off.
    sound->UnPauseMusic();
    EXPECT_TRUE(music->isPaused());
    vh->dataManager->ToggleSoundMusic();
    // The toggle only stores the new value; this call brings the source in line with it, resuming
    // here and pausing below.
    sound->CheckStartStopMusic();
    EXPECT_TRUE(music->isPlaying());
    vh->dataManager->ToggleSoundMusic();
    sound->CheckStartStopMusic();
    EXPECT_TRUE(music->isPaused());
    // The earlier request for the missing clip logged an error, which would spoil the count of 0
    // below.
    log->Clear();
    sound->PlayMusic("Nope");  // music is off: nothing changes, not even the missing clip is reported
    EXPECT_EQ(music->clip()->name(), "Theme");
    EXPECT_EQ(log->lines().size(), 0u);

    // The toggle ignores the configuration switch; UnPauseMusic does not.
    vh->dataManager->SetSoundMusic(true);
    vh->vhConfig->SoundMusic = false;
    sound->UnPauseMusic();
    EXPECT_TRUE(music->isPaused());
    sound->CheckStartStopMusic();
    EXPECT_TRUE(music->isPlaying());

    // Stopping also drops the clip, unlike pausing, but the source object remains for the next
    // music.
    sound->StopMusic();
    EXPECT_FALSE(music->clip());
    EXPECT_FALSE(music->isPlaying());
    EXPECT_EQ(sound->musicSource(), music) << "created once and kept";
}
