// Data layer costs: instantiating a prefab against building the same objects in code, one preference write.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "figures.h"

#include "platform/core/core.h"
#include "platform/data/json.h"
#include "platform/data/playerprefs.h"
#include "platform/data/prefab.h"

using namespace platform;

namespace benchdata {

// Mover and Linker derive from Behaviour while Paint is a plain Component, so the rig exercises
// both kinds, and their fields cover numbers, a vector, a flag, a colour, a string and references.
class Mover : public Behaviour {
  public:
    float speed = 0;
    glm::vec3 direction{0, 0, 1};
    bool loop = false;
};

// The rig fills one reference on each Linker: segments set target, loose parts set mover, and the
// other stays at its default.
class Linker : public Behaviour {
  public:
    Ref<GameObject> target;
    Ref<Mover> mover;
    int weight = 0;
};

class Paint : public Component {
  public:
    Color color;
    std::string label;
};

}  // namespace benchdata

using namespace benchdata;

// The strings given to Field are the keys PrefabText writes, so renaming one here means renaming
// it there too.
PLATFORM_REGISTER_COMPONENT(benchdata::Mover) {
    type.Field("speed", &Mover::speed).Field("direction", &Mover::direction).Field("loop", &Mover::loop);
}
PLATFORM_REGISTER_COMPONENT(benchdata::Linker) {
    type.Field("target", &Linker::target).Field("mover", &Linker::mover).Field("weight", &Linker::weight);
}
PLATFORM_REGISTER_COMPONENT(benchdata::Paint) {
    type.Field("color", &Paint::color).Field("label", &Paint::label);
}

namespace {

// 20 objects: a root, 4 arms of 4 segments each, 3 loose parts; 2 or 3 components on each.
std::string PrefabText() {
    Json root = {{"name", "Rig"},
                 {"components", Json::array({{{"type", "Mover"}, {"speed", 2}, {"direction", {1, 0, 0}}},
                                             {{"type", "Paint"}, {"color", "#FF8000"}, {"label", "rig"}}})},
                 {"children", Json::array()}};
    for (int a = 0; a < 4; ++a) {
        // Restarts at the root for each arm. Within an arm, parent walks down one segment at a
        // time, so a push only grows the array below it and cannot move the node it points at.
        Json* parent = &root;
        for (int s = 0; s < 4; ++s) {
            Json seg = {
                {"name", "S" + std::to_string(s)},
                {"position", {a, s, 0}},
                {"rotation", {0, 90 * a, 0}},
                {"components", Json::array({{{"type", "Mover"}, {"speed", s}, {"loop", true}},
                                            {{"type", "Paint"}, {"color", {0.5, 0.5, 1, 1}}},
                                            {{"type", "Linker"}, {"target", {{"ref", ""}}}, {"weight", s}}})},
                {"children", Json::array()}};
            // Only the first segment carries the arm's number. Arm 0 is thus the chain Arm0, S1,
            // S2, S3, which is what the path Arm0/S1 in the loose parts relies on.
            if (s == 0) seg["name"] = "Arm" + std::to_string(a);
            (*parent)["children"].push_back(seg);
            // push_back stored a copy of seg, so the next segment must hang from the stored
            // element; adding to seg itself would be lost.
            parent = &(*parent)["children"].back();
        }
    }
    for (int p = 0; p < 3; ++p)
        root["children"].push_back(
            {{"name", "Part" + std::to_string(p)},
             {"scale", 0.5},
             {"components",
              Json::array({{{"type", "Paint"}, {"label", "part"}},
                           {{"type", "Linker"}, {"mover", {{"ref", "Arm0/S1"}, {"component", "Mover"}}}}})}});
    return root.dump();
}

// Builds by hand the rig PrefabText describes and returns its root, which the caller must destroy.
// The two must change together, or the ratio compares different work. Needs a live Engine, since
// the scene comes from Engine::current().
GameObject* BuildInCode() {
    Scene& scene = Engine::current().scene();
    scene.BeginBatch();
    GameObject* root = scene.CreateGameObject("Rig");
    auto* m = root->AddComponent<Mover>();
    m->speed = 2;
    m->direction = {1, 0, 0};
    auto* pt = root->AddComponent<Paint>();
    pt->color = {1, 0.5f, 0, 1};
    pt->label = "rig";
    // Kept while the arms are built, because the loose parts made after them link to this Mover.
    Mover* arm0s1 = nullptr;
    for (int a = 0; a < 4; ++a) {
        Transform* parent = root->transform();
        for (int s = 0; s < 4; ++s) {
            std::string name = s == 0 ? "Arm" : "S";
            name += std::to_string(s == 0 ? a : s);
            GameObject* seg = scene.CreateGameObject(name, parent);
            seg->transform()->SetLocalPosition({a, s, 0});
            seg->transform()->SetLocalRotation(EulerToQuat({0, 90.f * a, 0}));
            auto* mv = seg->AddComponent<Mover>();
            mv->speed = float(s);
            mv->loop = true;
            seg->AddComponent<Paint>()->color = {0.5f, 0.5f, 1, 1};
            auto* l = seg->AddComponent<Linker>();
            l->target = root;
            l->weight = s;
            if (a == 0 && s == 1) arm0s1 = mv;
            parent = seg->transform();
        }
    }
    for (int p = 0; p < 3; ++p) {
        GameObject* part = scene.CreateGameObject("Part" + std::to_string(p), root->transform());
        part->transform()->SetLocalScale(glm::vec3(0.5f));
        part->AddComponent<Paint>()->label = "part";
        part->AddComponent<Linker>()->mover = arm0s1;
    }
    scene.EndBatch();
    return root;
}

// Parsed on the first call and shared by both prefab benchmarks, so parsing stays out of their
// measured work.
PrefabRef BenchPrefab() {
    static PrefabRef p = Prefab::ParseText(PrefabText(), "bench");
    return p;
}

// The prefab against the same objects built in code, in alternating blocks; what each block made is
// destroyed untimed between them.
void PrefabVsCode(benchmark::State& state) {
    PrefabRef p = BenchPrefab();
    // 1 root + 4 * 4 segments + 3 parts = 20. Any other count would mean the prefab no longer
    // matches what BuildInCode makes.
    if (!p || p->objectCount() != 20) return state.SkipWithError("bench prefab did not parse to 20 objects");
    Engine engine;
    std::vector<GameObject*> made;
    // clear() keeps the capacity, so up to 64 roots are stored without a reallocation landing in a
    // timed call.
    made.reserve(64);
    auto clear = [&](bool) {
        for (GameObject* g : made) engine.scene().DestroyImmediate(g);
        made.clear();
        engine.Frame(1.f / 60.f);  // the engine compacts its behaviour list between frames
    };
    figures::Interleave(
        state, 32, [&] { made.push_back(Instantiate(p)); }, [&] { made.push_back(BuildInCode()); }, clear);
    // Destroys what is still held after the last block, while the engine is alive.
    clear(false);
}

// The cost of one whole rig per iteration. Clearing only at every 64th rig bounds the scene at 64
// * 20 = 1280 rig objects and spreads the overhead of pausing the timer.
void PrefabInstantiate(benchmark::State& state) {
    PrefabRef p = BenchPrefab();
    if (!p || p->objectCount() != 20) return state.SkipWithError("bench prefab did not parse to 20 objects");
    Engine engine;
    std::vector<GameObject*> made;
    for (auto _ : state) {
        made.push_back(Instantiate(p));
        if (made.size() == 64) {
            state.PauseTiming();
            for (GameObject* g : made) engine.scene().DestroyImmediate(g);
            made.clear();
            engine.Frame(1.f / 60.f);
            state.ResumeTiming();
        }
    }
    // The iteration count need not be a multiple of 64: after 100 iterations, 36 rigs are still
    // here.
    for (GameObject* g : made) engine.scene().DestroyImmediate(g);
}

// One preference write at a time, each timed on its own on the writing thread's CPU clock (the disk's wait
// and other work on a loaded machine do not count): the median is the usual cost, the 99.9th percentile
// shows the stalls (a write-ahead log checkpoint on the writing thread would be one).
constexpr int kPrefWrites = 20000;

// Returns the CPU time of each write in microseconds, in the order written, using a preference
// store in a fresh directory that is removed afterwards.
std::vector<double> PrefWriteTimes() {
    // mkdtemp overwrites the X's in place, so this has to be a writable array and not a pointer to
    // a literal.
    char tmpl[] = "/tmp/cockpit-bench-prefs-XXXXXX";
    std::filesystem::path dir = mkdtemp(tmpl);
    PlayerPrefs::Open(dir);
    const char* keys[] = {"LEVEL", "BOSS_LEVEL", "COINS", "SOUND", "MUSIC", "VIBRATION", "BOMB", "CHARGE"};
    std::vector<double> us;
    us.reserve(kPrefWrites);
    for (int i = 0; i < kPrefWrites; ++i) {
        double t0 = figures::ThreadCpuNs();
        // Each of the 8 keys is written 2500 times, and i never repeats, so no write stores the
        // value its key already has.
        PlayerPrefs::SetInt(keys[i % 8], i);
        // The clock is read while the argument is evaluated, before push_back runs, so storing the
        // sample is not part of it.
        us.push_back((figures::ThreadCpuNs() - t0) / 1e3);
    }
    // Closed before its directory is deleted from under it.
    PlayerPrefs::Close();
    std::filesystem::remove_all(dir);
    return us;
}

void PrefWrite(benchmark::State& state, bool p999) {
    std::vector<double> us;
    for (auto _ : state) us = PrefWriteTimes();
    std::sort(us.begin(), us.end());
    // With 20000 sorted samples the index is 20000 * 999 / 1000 = 19980, leaving 19 samples above
    // it. Multiplying first matters: 999 / 1000 alone is 0 in integer arithmetic.
    state.counters["value"] = p999 ? us[us.size() * 999 / 1000] : figures::Median(us);
}

}  // namespace

BENCHMARK(PrefabVsCode)->Name("ratio/prefab_instantiate_vs_code");
BENCHMARK(PrefabInstantiate)->Name("metric/prefab_instantiate_us/us")->Unit(benchmark::kMicrosecond);
// One iteration already makes all 20000 writes, and a further one would replace its samples. The
// median and the percentile each come from a run of their own.
BENCHMARK_CAPTURE(PrefWrite, median, false)->Name("metric/pref_write_us/us")->Iterations(1);
BENCHMARK_CAPTURE(PrefWrite, p999, true)->Name("metric/pref_write_p999_us/us")->Iterations(1);

BENCHMARK_MAIN();
