// Clips through Resources and audio sources through prefabs and live copies.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "audio_test_util.h"
#include "platform/audio/audioclip.h"
#include "platform/audio/audiosource.h"
#include "platform/audio/audiosystem.h"
#include "platform/core/core.h"
#include "platform/data/prefab.h"
#include "platform/data/resources.h"

using namespace platform;
using namespace audiotest;

TEST(AudioResources, ClipsLoadByPathAndByFolder) {
    auto hit = Resources::Load<AudioClip>("Sounds/Effects/Hit1");
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->name(), "Hit1");
    EXPECT_EQ(Resources::PathOf(hit.get()), "Sounds/Effects/Hit1");

    std::set<std::string> names;
    for (auto& clip : Resources::LoadAll<AudioClip>("Sounds/Effects")) names.insert(clip->name());
    for (const char* n : {"Flyloop", "Footstep_Metal4", "Hit3", "DroneVoice2", "CrashMachine"})
        EXPECT_TRUE(names.count(n)) << n;
    EXPECT_FALSE(names.count("Theme")) << "musics live in their own folder";
    EXPECT_EQ(Resources::LoadAll<AudioClip>("Sounds/Musics").size(), 1u);
}

TEST(AudioResources, BrokenClipIsReportedOnceAndLeftOut) {
    // The process id in the name keeps test processes running side by side out of each other's
    // folder.
    auto root = std::filesystem::temp_directory_path() / ("audio_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sounds/Effects");
    std::ofstream(root / "Sounds/Effects/Broken.wav") << "not audio";
    {
        std::vector<float> tone(4410, 0.1f);
        auto ok = AudioClip::Create("Good", tone, 1, 44100);
        ASSERT_TRUE(ok);
        // Write a valid clip by capturing it: the engine's own WAV writer.
        Engine engine;
        // The capture reaches the disk when the engine shuts down, so this block must close before
        // anything loads Good.wav.
        engine.System<AudioSystem>().EnableCapture((root / "Sounds/Effects/Good.wav").string());
        GameObject::Create("s")->AddComponent<AudioSource>()->PlayOneShot(ok);
        // Ten frames are about 0.167 s, enough for the whole tone of 4410 samples at 44100 Hz,
        // which is 0.1 s.
        engine.RunFrames(10, 1.f / 60);
    }
    Resources::SetRoots({root});
    {
        LogCapture log;
        EXPECT_EQ(Resources::Load<AudioClip>("Sounds/Effects/Broken"), nullptr);
        auto all = Resources::LoadAll<AudioClip>("Sounds/Effects");
        ASSERT_EQ(all.size(), 1u);
        EXPECT_EQ(all[0]->name(), "Good");
        // The source tone was mono, but the file holds the captured mix, which is stereo.
        EXPECT_EQ(all[0]->channels(), 2);
        // Load and LoadAll both come across the broken file, yet a single warning is expected: the
        // failure has to be remembered between the two calls.
        EXPECT_EQ(log.Count("audio clip 'Sounds/Effects/Broken'", LogLevel::Warning), 1);
    }
    // The roots are shared by the whole process. Left in place, they would send later tests to a
    // folder that is about to be deleted.
    Resources::ResetRoots();
    std::filesystem::remove_all(root);
}

TEST(AudioPrefabs, SourcesLoadTheirFieldsAndCopiesPlayOnTheirOwn) {
    Engine engine;
    auto& audio = engine.System<AudioSystem>();
    // An empty path keeps the mix in memory, where capturedSamples can be read at the end.
    audio.EnableCapture("");
    const char* text = R"({
        "name": "SoundElement",
        "components": [{"type": "AudioSource", "clip": {"asset": "Sounds/Effects/Hit2"}, "volume": 0.5,
                        "pitch": 1.2, "playOnAwake": false, "spatialBlend": 1, "maxDistance": 10,
                        "rolloffMode": "Custom", "customRolloff": [[0, 1], [0.5, 0.8], [1, 0]]}],
        "children": [{"name": "Ears", "components": [{"type": "AudioListener"}]}]
    })";
    PrefabRef prefab = Prefab::ParseText(text, "SoundElement.json");
    ASSERT_TRUE(prefab);
    GameObject* element = Instantiate(prefab);
    auto* source = element->GetComponent<AudioSource>();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->clip());
    EXPECT_EQ(source->clip()->name(), "Hit2");
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    EXPECT_FLOAT_EQ(source->pitch, 1.2f);
    EXPECT_EQ(source->rolloffMode, AudioRolloffMode::Custom);
    EXPECT_EQ(source->customRolloff.size(), 3u);
    // Distance 2.5 of a maximum of 10 is 0.25 on the curve, halfway between the keys (0, 1) and
    // (0.5, 0.8), so the gain is 0.9.
    EXPECT_NEAR(source->DistanceGain(2.5f), 0.9f, 1e-5);
    EXPECT_NE(element->transform()->Find("Ears")->gameObject()->GetComponent<AudioListener>(), nullptr);
    EXPECT_FALSE(source->isPlaying()) << "playOnAwake off";

    // A copy of the live object, as a pool makes one per effect: same settings, its own voices.
    GameObject* copy = Instantiate(element);
    auto* twin = copy->GetComponent<AudioSource>();
    ASSERT_NE(twin, nullptr);
    // Comparing the pointers shows that the copy shares the clip object itself. Only the playing
    // state is separate, as the next checks show.
    EXPECT_EQ(twin->clip(), source->clip());
    EXPECT_FLOAT_EQ(twin->maxDistance, 10.f);
    twin->Play();
    EXPECT_TRUE(twin->isPlaying());
    EXPECT_FALSE(source->isPlaying());
    int frames = 0;
    // The limit of 200 frames turns a voice that never ends into a failed check instead of a hang.
    while (twin->isPlaying() && frames < 200) {
        engine.Frame(1.f / 60);
        ++frames;
    }
    // Pitch 1.2 shortens the clip to its length divided by 1.2. The end is noticed on a whole
    // frame, so the count may be off by up to one frame.
    EXPECT_NEAR(frames / 60.f, twin->clip()->length() / 1.2f, 1.f / 60 + 1e-4);
    EXPECT_GT(AudibleSeconds(audio.capturedSamples()), 0.1f);
}

// Clips loaded as assets read their file and header at load and decode their samples when a voice first
// needs them; a silenced engine never needs them.
TEST(AudioResources, AssetClipsDecodeWhenFirstPlayed) {
    auto root = std::filesystem::temp_directory_path() / ("audio_lazy_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Sounds");
    {
        Engine engine;
        engine.System<AudioSystem>().EnableCapture((root / "Sounds/Tone.wav").string());
        GameObject::Create("s")->AddComponent<AudioSource>()->PlayOneShot(Tone("t", 440, 0.2f));
        engine.RunFrames(30, 1.f / 60);  // half a second of stereo mix: the tone, then silence
    }
    Resources::SetRoots({root});
    // This one clip object is used by both engines below, so its decoded state carries over from
    // the silent run to the audible one.
    auto clip = Resources::Load<AudioClip>("Sounds/Tone");
    ASSERT_TRUE(clip);
    EXPECT_FALSE(clip->decoded());
    EXPECT_EQ(clip->channels(), 2);
    // Thirty frames at 60 per second make 0.5 s. The length is already known although no samples
    // have been decoded.
    EXPECT_NEAR(clip->length(), 0.5f, 1e-3f);

    {
        Engine silent;
        // Silence is chosen before the source plays, so no voice of this engine has had a reason
        // to decode the clip.
        silent.System<AudioSystem>().UseSilence();
        auto* s = GameObject::Create("s")->AddComponent<AudioSource>();
        s->SetClip(clip);
        s->Play();
        silent.RunFrames(10, 1.f / 60);
        EXPECT_TRUE(s->isPlaying()) << "voices follow the clock";
        EXPECT_EQ(silent.System<AudioSystem>().output(), AudioSystem::Output::Silent);
        EXPECT_FALSE(clip->decoded()) << "nobody listens: nothing to decode";
    }

    std::filesystem::remove(root / "Sounds/Tone.wav");  // the bytes were read at load
    {
        Engine engine;
        auto& audio = engine.System<AudioSystem>();
        audio.EnableCapture("");
        GameObject::Create("s")->AddComponent<AudioSource>()->PlayOneShot(clip);
        engine.RunFrames(30, 1.f / 60);
        EXPECT_TRUE(clip->decoded());
        // The data is interleaved stereo and samples() counts per channel, hence half the number
        // of stored values.
        EXPECT_EQ(clip->samples(), int(clip->data().size() / 2));
        // The file lasts 0.5 s but only 0.2 s of it is tone. AudibleSeconds counts in 5 ms
        // windows, so the tolerance allows about one extra window at either edge.
        EXPECT_NEAR(AudibleSeconds(audio.capturedSamples()), 0.2f, 0.011f) << "the tone, once";
    }
    // Resetting before the deletion keeps the shared roots from naming a missing folder.
    Resources::ResetRoots();
    std::filesystem::remove_all(root);
}
