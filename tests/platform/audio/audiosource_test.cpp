/*
 * Plays synthetic tones through audio sources and measures what reaches the mix. The fixture
 * switches the audio system to capture, so sound is rendered in step with engine frames and kept
 * as interleaved stereo samples. Most tests note the mix's length with now(), act on a source, run
 * some frames and then measure the window between the two marks. Tones of different pitch let a
 * test tell voices apart after they have been mixed. The tests at the end build their own engine,
 * because they are about how and when the output is chosen.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "audio_test_util.h"
#include "platform/audio/audioclip.h"
#include "platform/audio/audiosource.h"
#include "platform/audio/audiosystem.h"
#include "platform/core/core.h"

using namespace platform;
using namespace audiotest;

namespace {
constexpr float kDt = 1.f / 60.f;

// An engine whose mix is rendered in step with its frames and kept in memory.
struct AudioTest : ::testing::Test {
    Engine engine;
    // Initialised from `engine`, so it must stay declared after it.
    AudioSystem& audio = engine.System<AudioSystem>();
    AudioSource* source = nullptr;

    // Capture starts before any frame runs, so the length of the mix matches the time the engine
    // has run since the test began.
    void SetUp() override {
        audio.EnableCapture("");
        ASSERT_EQ(audio.output(), AudioSystem::Output::Loopback);
        source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    }
    const std::vector<float>& mix() const { return audio.capturedSamples(); }
    // Counts sample frames, not floats. A position taken here must be doubled to index mix()
    // directly, while Cut takes it as it is.
    size_t now() const { return Frames(mix()); }
    // Frames until the source is quiet (or the limit), then `tail` more; returns the frames run while
    // playing.
    int RunWhilePlaying(AudioSource* s, int limit = 600, int tail = 6) {
        // The limit keeps a source that fails to end from hanging the test. The tail renders
        // silence after the sound, so the next measurement starts clean, and it is left out of the
        // returned count.
        int n = 0;
        while (s->isPlaying() && n < limit) {
            engine.Frame(kDt);
            ++n;
        }
        engine.RunFrames(tail, kDt);
        return n;
    }
};
}  // namespace

TEST_F(AudioTest, CaptureRendersExactlyTheFrameClock) {
    // Uneven frame times still add up to the exact sample count of the elapsed unscaled time.
    const float dts[] = {1.f / 60, 1.f / 30, 0.013f, 0.1f, 1.f / 144};
    // Summed in double and rounded once, at the end. Rounding every frame to whole samples instead
    // would let the error grow over these 35 uneven frames.
    double elapsed = 0;
    for (int round = 0; round < 7; ++round)
        for (float dt : dts) {
            engine.Frame(dt);
            elapsed += dt;
        }
    EXPECT_EQ(now(), size_t(std::llround(elapsed * kRate)));
    EXPECT_EQ(Peak(mix()), 0.f) << "nothing played, so the mix is exact silence";
}

TEST_F(AudioTest, ClipSoundsForItsLengthOverPitch) {
    struct Case {
        float pitch;
    };
    for (Case c : {Case{1.f}, Case{1.2f}, Case{0.8f}}) {
        SCOPED_TRACE(c.pitch);
        auto clip = Tone("tone", 440, 0.5f);
        source->SetClip(clip);
        source->pitch = c.pitch;
        size_t start = now();
        source->Play();
        EXPECT_TRUE(source->isPlaying());
        engine.RunFrames(3, kDt);
        // After three frames at pitch 1.2 the position is 3/60 x 1.2 = 0.06 s, since it counts
        // clip time rather than elapsed time.
        EXPECT_NEAR(source->time(), 3 * kDt * c.pitch, 1e-4) << "the clip position follows the frame clock";
        int frames = 3 + RunWhilePlaying(source);
        // At pitch 1.2 the half second shrinks to about 0.417 s, or 25 frames; at 0.8 it grows to
        // 0.625 s, or 37.5 frames. A source can stop only on a frame boundary, hence the tolerance
        // of one frame.
        float expected = 0.5f / c.pitch;
        EXPECT_NEAR(frames * kDt, expected, kDt + 1e-4) << "isPlaying ends with the clip";
        std::vector<float> played(mix().begin() + 2 * start, mix().end());
        // The measure works in 5 ms windows, so a sound's start and end can each be off by one
        // window.
        EXPECT_NEAR(AudibleSeconds(played), expected, 0.011f);
        // A pitch shift moves the tone: 440 Hz at pitch p sounds at 440 p.
        Span body = Cut(mix(), start + kRate / 20, start + kRate / 5);
        EXPECT_GT(ToneLevel(body.left, 440 * c.pitch), 0.1f);
        EXPECT_EQ(audio.voiceCount(), 0);
    }
}

TEST_F(AudioTest, PauseSilencesUntilResumed) {
    source->SetClip(Tone("tone", 440, 1.f));
    size_t start = now();
    source->Play();
    engine.RunFrames(12, kDt);
    source->Pause();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_TRUE(source->isPaused());
    float at = source->time();
    engine.RunFrames(2, kDt);  // allow OpenAL's short fade-out on pause
    // The window opens here rather than at the pause, so the fade-out does not count and exact
    // zero can be demanded.
    size_t quietFrom = now();
    engine.RunFrames(30, kDt);
    EXPECT_EQ(Peak(Cut(mix(), quietFrom, now()).left), 0.f) << "a paused source renders silence";
    EXPECT_FLOAT_EQ(source->time(), at) << "its clock stands still";

    source->UnPause();
    EXPECT_TRUE(source->isPlaying());
    size_t resumed = now();
    engine.RunFrames(6, kDt);
    EXPECT_GT(Rms(Cut(mix(), resumed, now()).left), 0.05f) << "resumed sound is heard at once";
    RunWhilePlaying(source);
    // The silent stretch may stay in, because AudibleSeconds counts only loud windows. The
    // tolerance leaves room for the short fades around the pause.
    std::vector<float> all(mix().begin() + 2 * start, mix().end());
    EXPECT_NEAR(AudibleSeconds(all), 1.f, 0.03f) << "the clip plays in full, in two parts";
}

// There are two kinds of pause, one on a source and one on the whole system, and they must not
// mix. Resuming the system wakes what it had stopped and leaves alone what was paused on its own.
// Three pitches tell the voices apart: 440 Hz for the main clip, 660 Hz for the separately paused
// source and 880 Hz for the shot.
TEST_F(AudioTest, PausingAllSoundHoldsEveryVoiceInPlace) {
    auto* other = GameObject::Create("other")->AddComponent<AudioSource>();
    source->SetClip(Tone("tone", 440, 1.f));
    source->Play();
    other->SetClip(Tone("tone2", 660, 1.f));
    other->Play();
    engine.RunFrames(6, kDt);
    other->Pause();  // paused on its own before the app goes away
    audio.SetPaused(true);
    float at = source->time();
    source->PlayOneShot(Tone("shot", 880, 0.2f));  // started while paused: waits too
    engine.RunFrames(2, kDt);
    size_t quiet = now();
    engine.RunFrames(30, kDt);
    EXPECT_EQ(Peak(Cut(mix(), quiet, now()).left), 0.f);
    EXPECT_FLOAT_EQ(source->time(), at);
    EXPECT_TRUE(source->isPlaying()) << "sources still read as playing";

    audio.SetPaused(false);
    size_t back = now();
    // Six frames are 0.1 s, which holds a whole number of cycles of all three tones (44, 66 and
    // 88), so one tone hardly leaks into the reading of another.
    engine.RunFrames(6, kDt);
    Span sp = Cut(mix(), back, now());
    EXPECT_GT(ToneLevel(sp.left, 440), 0.05f);
    EXPECT_GT(ToneLevel(sp.left, 880), 0.05f);
    EXPECT_LT(ToneLevel(sp.left, 660), 0.005f) << "a source paused on its own stays paused";
    EXPECT_TRUE(other->isPaused());
}

TEST_F(AudioTest, PauseAndUnPauseOfAStoppedSourceDoNothing) {
    source->SetClip(Tone("tone", 440, 0.2f));
    // Nothing has played yet, so there is no voice to pause, and the UnPause after it must not act
    // as a Play.
    source->Pause();
    source->UnPause();
    EXPECT_FALSE(source->isPlaying());
    source->Play();
    RunWhilePlaying(source);
    source->UnPause();  // after the end: no restart
    engine.RunFrames(5, kDt);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(AudioTest, OneShotsOverlapAndSum) {
    auto clip = Tone("tone", 440, 0.3f);
    size_t a = now();
    source->PlayOneShot(clip);
    engine.RunFrames(10, kDt);
    // Measured from 50 to 100 ms after the start. The second measurement uses the same offsets, so
    // the ratio compares like with like.
    float single = Rms(Cut(mix(), a + kRate / 20, a + kRate / 10).left);
    RunWhilePlaying(source);

    size_t b = now();
    source->PlayOneShot(clip);
    source->PlayOneShot(clip);
    // Voices count from the moment of the call, before a frame has rendered them.
    EXPECT_EQ(audio.voiceCount(), 2);
    engine.RunFrames(10, kDt);
    float doubled = Rms(Cut(mix(), b + kRate / 20, b + kRate / 10).left);
    EXPECT_GT(single, 0.05f);
    // Both copies start on the same sample and so are in phase: their amplitudes add and the level
    // doubles. Started apart, they could partly cancel.
    EXPECT_NEAR(doubled / single, 2.f, 0.1f) << "two one-shots in one frame add up";
    RunWhilePlaying(source);

    // Different clips started apart: both are heard while they overlap, and each goes on alone.
    auto high = Tone("high", 660, 0.3f);
    size_t c = now();
    source->PlayOneShot(clip);
    engine.RunFrames(6, kDt);  // 0.1 s
    source->PlayOneShot(high, 0.5f);
    engine.RunFrames(12, kDt);
    // The first clip sounds from 0 to 0.3 s and the second from 0.1 to 0.4 s. This window, 0.15 to
    // 0.25 s, lies in the overlap.
    Span both = Cut(mix(), c + kRate * 15 / 100, c + kRate * 25 / 100);
    EXPECT_GT(ToneLevel(both.left, 440), 0.1f);
    EXPECT_GT(ToneLevel(both.left, 660), 0.05f);
    EXPECT_LT(ToneLevel(both.left, 660), ToneLevel(both.left, 440)) << "volumeScale 0.5 plays quieter";
    RunWhilePlaying(source);
    // From 0.32 to 0.38 s the second clip is alone: the first ended at 0.3 s.
    Span tail = Cut(mix(), c + kRate * 32 / 100, c + kRate * 38 / 100);
    EXPECT_LT(ToneLevel(tail.left, 440), 0.01f);
    EXPECT_GT(ToneLevel(tail.left, 660), 0.05f);
}

TEST_F(AudioTest, MainClipAndOneShotsShareTheSource) {
    source->SetClip(Tone("loop", 440, 0.2f));
    source->loop = true;
    source->Play();
    source->PlayOneShot(Tone("shot", 660, 0.3f));
    engine.RunFrames(12, kDt);
    // The shot has 0.1 s left at this point and must survive the restart, which is why two voices
    // are still counted.
    source->Play();  // restarts the main clip only
    EXPECT_EQ(audio.voiceCount(), 2);
    EXPECT_NEAR(source->time(), 0.f, 1e-6);
    engine.RunFrames(60, kDt);  // 1 s: the loop goes on, the shot ended
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(audio.voiceCount(), 1);
    EXPECT_GE(source->time(), 0.f);
    EXPECT_LT(source->time(), 0.2f) << "a looping clip's time wraps";
    size_t s = now();
    engine.RunFrames(30, kDt);
    EXPECT_NEAR(AudibleSeconds(std::vector<float>(mix().begin() + 2 * s, mix().end())), 0.5f, 0.011f);
    // Clearing the flag must reach the voice that is already playing. One round is 0.2 s, or 12
    // frames, so at most 13 pass before it ends.
    source->loop = false;  // ends at the end of the current round
    EXPECT_LE(RunWhilePlaying(source), 13);
    source->PlayOneShot(Tone("shot", 660, 1.f));
    // Stop ends one-shots as well, unlike Play, which leaves them running.
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(audio.voiceCount(), 0);
}

// Levels are compared with a reference shot played at the source's default settings, so the test
// does not depend on the absolute level of the output.
TEST_F(AudioTest, GainFollowsVolumeScaleAndMute) {
    struct Case {
        const char* what;
        float volume, scale;
        bool mute;
        // Expected level relative to the reference. Volume is limited to 1 but the scale of a
        // one-shot is not, so 3 gives 1 while a scale of 2 gives 2.
        float ratio;
    };
    const Case cases[] = {
        {"half volume", 0.5f, 1.f, false, 0.5f},
        {"volume clamps at 1", 3.f, 1.f, false, 1.f},
        {"volume scale boosts past 1", 1.f, 2.f, false, 2.f},
        {"muted", 1.f, 1.f, true, 0.f},
    };
    // A low amplitude of 0.1 leaves headroom: doubled it is 0.2, far below the point where
    // clipping would spoil the ratio.
    auto clip = Tone("tone", 440, 0.2f, 0.1f);
    size_t r = now();
    source->PlayOneShot(clip);
    engine.RunFrames(6, kDt);
    float reference = Rms(Cut(mix(), r + kRate / 40, r + kRate / 20).left);
    RunWhilePlaying(source);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source->volume = c.volume;
        source->mute = c.mute;
        size_t s = now();
        source->PlayOneShot(clip, c.scale);
        engine.RunFrames(6, kDt);
        EXPECT_TRUE(source->isPlaying()) << "a muted source still plays";
        EXPECT_NEAR(Rms(Cut(mix(), s + kRate / 40, s + kRate / 20).left), reference * c.ratio,
                    reference * 0.03f);
        RunWhilePlaying(source);
    }
}

TEST_F(AudioTest, PositionalSourcesPanAndFadeAroundTheListener) {
    auto* ears = GameObject::Create("camera")->AddComponent<AudioListener>();
    // One looping sound serves all the cases, so moving a source and listener has to work on a
    // voice that is already playing.
    source->SetClip(Tone("tone", 440, 5.f));
    source->loop = true;
    source->spatialBlend = 1;
    // No curve is set, so the default one applies. It falls in a straight line to zero at
    // maxDistance, which makes a source 12 away silent.
    source->rolloffMode = AudioRolloffMode::Custom;
    source->maxDistance = 10;
    source->Play();
    struct Case {
        const char* what;
        glm::vec3 source, listener, listenerEuler;
        float blend;
        int louder;  // +1 right, -1 left, 0 balanced, 2 silent
    };
    // Turning the listener changes sides without moving the source. At a yaw of 180 the world's
    // right is on the listener's left; at 90 it faces +X, which puts a source at +Z on its left.
    // With blend 0 the position has no effect and both channels match.
    const Case cases[] = {
        {"on the right", {3, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, +1},
        {"on the left", {-3, 0, 0}, {0, 0, 0}, {0, 0, 0}, 1, -1},
        {"right of a listener turned round", {3, 0, 0}, {0, 0, 0}, {0, 180, 0}, 1, -1},
        {"ahead of a listener turned right", {0, 0, 3}, {0, 0, 0}, {0, 90, 0}, 1, -1},
        {"left of a moved listener", {3, 0, 0}, {6, 0, 0}, {0, 0, 0}, 1, -1},
        {"2D on the right", {3, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0, 0},
        {"past the hearing distance", {0, 0, 12}, {0, 0, 0}, {0, 0, 0}, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source->transform()->SetPosition(c.source);
        source->spatialBlend = c.blend;
        ears->transform()->SetPosition(c.listener);
        ears->transform()->SetEulerAngles(c.listenerEuler);
        engine.RunFrames(3, kDt);  // settle OpenAL's gain ramps
        size_t s = now();
        engine.RunFrames(6, kDt);
        Span sp = Cut(mix(), s, now());
        float l = Rms(sp.left), r = Rms(sp.right);
        // Holds in the silent case too: being out of hearing range does not stop the source.
        EXPECT_TRUE(source->isPlaying());
        switch (c.louder) {
            case +1:
                EXPECT_GT(r, 1.5f * l);
                break;
            case -1:
                EXPECT_GT(l, 1.5f * r);
                break;
            case 0:
                EXPECT_NEAR(l, r, 0.01f * (l + r));
                break;
            default:
                EXPECT_LT(l + r, 1e-4f);
        }
    }
}

TEST(AudioSourceGain, RolloffCurves) {
    // DistanceGain works from the source's fields alone, so neither an engine nor a game object is
    // needed.
    AudioSource s;
    s.spatialBlend = 1;
    s.minDistance = 1;
    s.maxDistance = 10;
    struct Case {
        AudioRolloffMode mode;
        float distance, gain;
    };
    // Logarithmic gain is minDistance / distance, full below the minimum and held from maxDistance
    // on: 1/4 = 0.25, and 50 counts as 10, giving 0.1. Linear runs from 1 at the minimum to 0 at
    // the maximum: (10 - 5.5) / 9 = 0.5. The default custom curve is 1 - distance / 10, so 2.5
    // gives 0.75.
    const Case cases[] = {
        {AudioRolloffMode::Logarithmic, 0.5f, 1.f},  {AudioRolloffMode::Logarithmic, 4.f, 0.25f},
        {AudioRolloffMode::Logarithmic, 50.f, 0.1f}, {AudioRolloffMode::Linear, 1.f, 1.f},
        {AudioRolloffMode::Linear, 5.5f, 0.5f},      {AudioRolloffMode::Linear, 20.f, 0.f},
        {AudioRolloffMode::Custom, 2.5f, 0.75f},     {AudioRolloffMode::Custom, 30.f, 0.f},
    };
    for (const Case& c : cases) {
        s.rolloffMode = c.mode;
        EXPECT_NEAR(s.DistanceGain(c.distance), c.gain, 1e-5) << int(c.mode) << " at " << c.distance;
    }
    s.rolloffMode = AudioRolloffMode::Custom;
    // The keys' first number is the distance as a fraction of maxDistance. 7.5 of 10 is 0.75,
    // halfway between the last two keys, so the gain is 0.5.
    s.customRolloff = {{0.f, 1.f}, {0.5f, 1.f}, {1.f, 0.f}};
    EXPECT_NEAR(s.DistanceGain(7.5f), 0.5f, 1e-5);
    // The gain is mixed between 1 for the 2D part and the curve for the 3D part: 0.5 x 1 + 0.5 x 0
    // = 0.5, even far beyond maxDistance.
    s.spatialBlend = 0.5f;
    EXPECT_NEAR(s.DistanceGain(30.f), 0.5f, 1e-5) << "half 3D keeps half the 2D level";
}

TEST_F(AudioTest, SourcesFollowTheirObjectsLife) {
    auto clip = Tone("tone", 440, 2.f);
    auto* go = source->gameObject();
    source->SetClip(clip);
    source->Play();
    go->SetActive(false);
    EXPECT_FALSE(source->isPlaying()) << "deactivating stops the source";
    {
        // Limited to this block so that it counts just the two refused calls, which together give
        // one warning.
        LogCapture log;
        source->Play();
        source->Play();
        EXPECT_EQ(log.Count("disabled audio source", LogLevel::Warning), 1);
    }
    EXPECT_FALSE(source->isPlaying());
    go->SetActive(true);  // playOnAwake replays on enable
    EXPECT_TRUE(source->isPlaying());
    // Turned off before the second round of deactivating and activating, to show that the replay
    // above came from this flag.
    source->playOnAwake = false;
    go->SetActive(false);
    go->SetActive(true);
    EXPECT_FALSE(source->isPlaying());

    // A child follows its parent: destroying the parent ends its voices.
    auto* child = GameObject::Create("child", go->transform())->AddComponent<AudioSource>();
    child->PlayOneShot(clip);
    EXPECT_EQ(audio.voiceCount(), 1);
    // Destroy is deferred, unlike DestroyImmediate, so a frame has to run before the voice can be
    // expected to be gone.
    Destroy(go);
    engine.Frame(kDt);
    EXPECT_EQ(audio.voiceCount(), 0);
}

TEST_F(AudioTest, ReplacedClipsPlayTheirOwnSound) {
    // A freed clip's storage may be reused by the next one; its sound must not replay.
    for (float hz : {440.f, 660.f, 880.f}) {
        SCOPED_TRACE(hz);
        size_t s = now();
        // The test keeps no reference to the clip, so its memory can be freed and given to the
        // next one. Sound data looked up by the clip's address alone would then play the old
        // pitch.
        source->PlayOneShot(Tone("tone", hz, 0.2f));
        engine.RunFrames(6, kDt);
        Span sp = Cut(mix(), s + kRate / 40, now());
        EXPECT_GT(ToneLevel(sp.left, hz), 0.1f);
        RunWhilePlaying(source);
    }
}

// Leaves the fixture out because the clip has to be playing before capture is switched on.
TEST(AudioCapture, SwitchingToCaptureKeepsPlayingVoices) {
    Engine engine;
    auto* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->SetClip(Tone("tone", 440, 1.f));
    source->Play();
    engine.RunFrames(30, kDt);
    auto& audio = engine.System<AudioSystem>();
    // Without a capture request the output depends on the machine, so the check goes no further
    // than saying it is not the loopback.
    EXPECT_NE(audio.output(), AudioSystem::Output::Loopback);
    audio.EnableCapture("");
    ASSERT_EQ(audio.output(), AudioSystem::Output::Loopback);
    EXPECT_TRUE(source->isPlaying());
    engine.RunFrames(60, kDt);
    EXPECT_FALSE(source->isPlaying());
    // 30 of the clip's 60 frames passed before the switch and were not captured, which leaves half
    // a second to be heard.
    EXPECT_NEAR(AudibleSeconds(audio.capturedSamples()), 0.5f, 0.02f)
        << "the rest of the clip, from where it was";
}

TEST(AudioCapture, WritesTheMixAsWavAtShutdown) {
    auto path =
        std::filesystem::temp_directory_path() / ("audio_capture_" + std::to_string(::getpid()) + ".wav");
    {
        // The inner block matters: the file is written when the engine is destroyed, so it can be
        // loaded only after the closing brace.
        Engine engine;
        engine.System<AudioSystem>().EnableCapture(path.string());
        auto* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
        engine.RunFrames(30, kDt);
        source->PlayOneShot(Tone("tone", 440, 0.25f));
        engine.RunFrames(60, kDt);
    }
    auto wav = AudioClip::Load(path.string());
    std::filesystem::remove(path);
    ASSERT_TRUE(wav);
    EXPECT_EQ(wav->channels(), 2);
    EXPECT_EQ(wav->frequency(), AudioSystem::kCaptureRate);
    // samples() counts per channel: 30 + 60 = 90 frames make 1.5 s, silence included.
    EXPECT_EQ(wav->samples(), std::llround(90 * double(kDt) * kRate));
    std::vector<float> mix(wav->data().size());
    // Brings the 16-bit samples back to the range -1 to 1, which the measuring helpers and their
    // thresholds expect.
    for (size_t i = 0; i < mix.size(); ++i) mix[i] = wav->data()[i] / 32768.f;
    EXPECT_NEAR(AudibleSeconds(mix), 0.25f, 0.011f);
    EXPECT_LT(Peak(Cut(mix, 0, size_t(0.5 * kRate)).left), 1e-3f) << "silence before the sound";
}

TEST(AudioCapture, UnwritableFileIsLoggedAndTheGameGoesOn) {
    LogCapture log;
    Engine engine;
    engine.System<AudioSystem>().EnableCapture("/nonexistent-dir/out.wav");
    auto* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
    source->PlayOneShot(Tone("tone", 440, 0.1f));
    engine.RunFrames(10, kDt);
    EXPECT_FALSE(source->isPlaying());
    // Counted while the engine is still alive, so the warning has to come during play and not at
    // shutdown, when a capture file is normally written.
    EXPECT_EQ(log.Count("cannot write '/nonexistent-dir/out.wav'", LogLevel::Warning), 1);
}

// OpenAL reads its driver list once per process, so this runs in a fresh child process.
TEST(AudioNoDevice, SilentButEveryCallWorks) {
    // In this style GoogleTest starts the test binary anew for the child instead of just forking,
    // so no OpenAL state from earlier tests is carried in.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The clip's half second is 30 frames. It plays 15, stands still at 0.25 s for the 30 paused
    // ones, then plays 14 more, which leaves it one short of the end; the last two take it past.
    EXPECT_EXIT(
        {
            setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
            LogCapture log;
            int failures = 0;
            auto check = [&](bool ok, const char* what) {
                // A GoogleTest failure recorded in the child would not reach the parent. Failures
                // are therefore counted and turned into the exit code, with the reason printed to
                // standard error.
                if (!ok) {
                    fprintf(stderr, "failed: %s\n", what);
                    ++failures;
                }
            };
            {
                Engine engine;
                GameObject::Create("camera")->AddComponent<AudioListener>();
                auto* source = GameObject::Create("speaker")->AddComponent<AudioSource>();
                source->SetClip(Tone("tone", 440, 0.5f));
                source->Play();
                source->PlayOneShot(Tone("shot", 660, 0.2f));
                auto& audio = engine.System<AudioSystem>();
                check(audio.output() == AudioSystem::Output::Silent, "silent output");
                engine.RunFrames(15, kDt);
                check(source->isPlaying(), "plays on the clock");
                source->Pause();
                engine.RunFrames(30, kDt);
                check(source->isPaused() && std::fabs(source->time() - 0.25f) < 1e-3f, "paused clock");
                source->UnPause();
                engine.RunFrames(14, kDt);
                check(source->isPlaying(), "resumed");
                engine.RunFrames(2, kDt);
                check(!source->isPlaying(), "ends with the clip");
                check(audio.voiceCount() == 0, "no voices left");
                auto* second = GameObject::Create("speaker2")->AddComponent<AudioSource>();
                second->PlayOneShot(Tone("shot", 660, 0.2f));
                engine.RunFrames(5, kDt);
            }
            check(log.Count("no sound device", LogLevel::Warning) == 1, "one log line");
            check(log.lines().size() == 1, "nothing else logged");
            std::exit(failures == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A window's start: Home's music is asked for before the first frame, the device opens after it.
TEST(AudioDevice, OpensAfterTheFirstFrameAndWhatWaitedForItPlaysWhole) {
    {
        Engine engine;
        auto& audio = engine.System<AudioSystem>();
        audio.OpenDeviceAfterFirstFrame();
        auto* music = GameObject::Create("music")->AddComponent<AudioSource>();
        music->SetClip(Tone("tone", 440, 0.5f));
        music->Play();
        engine.Frame(kDt);
        EXPECT_EQ(audio.output(), AudioSystem::Output::NotOpened)
            << "the first frame does not wait for the device";
        EXPECT_TRUE(music->isPlaying());
        // The source already reads as playing, but its clock waits for the device; otherwise the
        // start of the music would be cut off.
        EXPECT_EQ(music->time(), 0.f) << "nothing is heard yet, so nothing of the clip has gone";
        engine.Frame(kDt);
        EXPECT_EQ(audio.output(), AudioSystem::Output::Device);
        EXPECT_NEAR(music->time(), kDt, 1e-4f);
        // Starts at 1 because the frame that opened the device has already played its share: the
        // clip stands at one frame's time. 0.5 s at 60 frames a second then gives 30, and the
        // bound of 100 stops a clip that does not end.
        int frames = 1;
        while (music->isPlaying() && frames < 100) {
            engine.Frame(kDt);
            ++frames;
        }
        EXPECT_EQ(frames, 30) << "the whole half second, from the frame the device opened";
    }

    // Choosing an output ends the wait at once (a capture asked for before the first frame is not lost).
    Engine other;
    auto& captured = other.System<AudioSystem>();
    captured.OpenDeviceAfterFirstFrame();
    // No frame has run on this engine, so the output must change within the call itself.
    captured.EnableCapture("");
    EXPECT_EQ(captured.output(), AudioSystem::Output::Loopback);
}
