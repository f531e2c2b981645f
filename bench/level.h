#pragma once
// The game on a headless engine, playing a level with the bot steering through the player's inputs; a
// level that ends is started again. Shared by the benchmarks of whole game frames.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "bot/autopilot.h"
#include "figures.h"
#include "flow/game.h"
#include "levels/map.h"
#include "levels/resourcesmanager.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "platform/core/core.h"
#include "platform/data/json.h"
#include "platform/data/playerprefs.h"
#include "platform/data/prefab.h"
#include "platform/data/resources.h"
#include "platform/render/renderer.h"
#include "platform/window/window.h"

namespace benchlevel {

using namespace platform;
using namespace Varnholt;

constexpr float kDt = 0.02f;  // one fixed step a frame
// The map with the most obstacles of the first five (the obstacle figures build on it).
constexpr const char* kBusiest = "Maps/Map3";

// Colliders in a prefab's description, nested instances included (each instance's prefab read again).
inline size_t CountColliders(const Json& o, int depth = 0) {
    size_t n = 0;
    if (depth > 8) return 0;
    if (o.contains("prefab") && o["prefab"].is_string())
        if (auto text = Resources::Load<TextAsset>(o["prefab"].get<std::string>()))
            n += CountColliders(Json::parse(text->text(), nullptr, false), depth + 1);
    if (o.contains("components") && o["components"].is_array())
        for (const Json& c : o["components"])
            if (c.contains("type") && c["type"].is_string() &&
                c["type"].get<std::string>().find("Collider") != std::string::npos)
                ++n;
    if (o.contains("children") && o["children"].is_array())
        for (const Json& c : o["children"]) n += CountColliders(c, depth + 1);
    return n;
}

// The busiest of all normal maps: the one whose copy holds the most colliders (a wall's hidden pieces
// count: a break sets them all flying).
inline std::string BusiestMap() {
    std::string best = kBusiest;
    size_t most = 0;
    for (int i = 0;; ++i) {
        std::string path = "Maps/Map" + std::to_string(i);
        auto text = Resources::Load<TextAsset>(path);
        if (!text) break;
        size_t n = CountColliders(Json::parse(text->text(), nullptr, false));
        if (n > most) {
            most = n;
            best = path;
        }
    }
    return best;
}

// The busiest map with `count` more obstacles beside the path (outside the rails, where nothing walks), ten
// in a row every 2 m: a level as long as its obstacles need (1 000 make its 200 m, 10 000 go on for 2 km),
// the density a player meets whatever the length. The first `near` of them under "Beside", the rest under
// "BesideMore".
inline PrefabRef MapWithObstacles(int count, int near) {
    auto text = Resources::Load<TextAsset>(kBusiest);
    Json map = Json::parse(text->text());
    Json beside = {{"name", "Beside"}, {"children", Json::array()}};
    Json more = {{"name", "BesideMore"}, {"children", Json::array()}};
    for (int i = 0; i < count; ++i) {
        int column = i % 10, row = i / 10;
        float side = column < 5 ? -1.f : 1.f;
        float x = side * (28.f + 2.5f * float(column % 5));
        float z = float(row) * 2.f;
        Json block = {{"prefab", "Prefabs/Block"}, {"position", {x, 1.0, z}}, {"scale", {1.5, 2.0, 1.5}}};
        (i < near ? beside : more)["children"].push_back(block);
    }
    map["children"].push_back(beside);
    if (count > near) map["children"].push_back(more);
    map["name"] = "Map3";
    return Prefab::ParseText(map.dump(), std::string(kBusiest) + "+" + std::to_string(count));
}

// The busiest map with `count` obstacles beside the path after its own course (from 220 m on, ten every
// 2 m), the ground, the rails and the finish moved on to their end: a level whose last stretch is the same
// whatever its length, so that near its end the obstacles passed are all that differs.
constexpr float kCourseEnd = 220;
inline float ObstaclesEnd(int count) {
    return kCourseEnd + float(count / 10) * 2.f;
}
inline PrefabRef LongMapWithObstacles(int count) {
    auto text = Resources::Load<TextAsset>(kBusiest);
    Json map = Json::parse(text->text());
    const float end = ObstaclesEnd(count);
    for (Json& c : map["children"]) {
        std::string name = c.value("name", "");
        if (name == "Ground" || name == "RailL" || name == "RailR") {
            c["position"][2] = (end + 20.f) * 0.5f;
            c["scale"][2] = end + 80.f;
        }
        if (name == "Course")
            for (Json& o : c["children"])
                if (o.value("prefab", "") == "Prefabs/WinZone") o["position"][2] = end + 20.f;
    }
    Json beside = {{"name", "Beside"}, {"children", Json::array()}};
    for (int i = 0; i < count; ++i) {
        int column = i % 10, row = i / 10;
        float side = column < 5 ? -1.f : 1.f;
        float x = side * (28.f + 2.5f * float(column % 5));
        Json block = {{"prefab", "Prefabs/Block"},
                      {"position", {x, 1.0, kCourseEnd + float(row) * 2.f}},
                      {"scale", {1.5, 2.0, 1.5}}};
        beside["children"].push_back(block);
    }
    map["children"].push_back(beside);
    map["name"] = "Map3";
    return Prefab::ParseText(map.dump(), std::string(kBusiest) + "+long" + std::to_string(count));
}

struct Level {
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("bench-level-" + std::to_string(getpid()));
    std::unique_ptr<Engine> engine;
    PrefabRef map;
    std::unique_ptr<AutoPilot> pilot;
    int restarts = 0;
    // The bot steers each frame; without it the mecha runs straight on (the bot reads the whole scene each
    // frame, which on a long level evicts the game's own data from the caches).
    bool steer = true;

    std::unique_ptr<Window> window;

    // With `drawn`, the game draws every frame into an offscreen window as a desktop run does.
    explicit Level(PrefabRef m = Resources::Load<Prefab>(kBusiest), bool drawn = false) : map(std::move(m)) {
        PlayerPrefs::Open(dir);
        engine = std::make_unique<Engine>();
        if (drawn) {
            window = std::make_unique<Window>(*engine);
            WindowSettings ws;
            ws.headless = true;
            if (!window->Open(ws) || !engine->System<Renderer>().Attach(*window)) window.reset();
        }
        pilot = std::make_unique<AutoPilot>(*engine);
        Random::InitState(1);
        LoadScene("Scenes/Main");
        Restart();
        restarts = 0;
    }
    ~Level() {
        pilot.reset();
        if (auto* r = engine->FindSystem<Renderer>()) r->Detach();
        engine.reset();
        window.reset();
        PlayerPrefs::Close();
        std::filesystem::remove_all(dir);
    }
    Game* game() const { return Game::Current(); }
    bool playing() const { return game() && game()->state() == Game::States::Playing; }
    void Restart() {
        ++restarts;
        pilot->End();
        VHBehaviour::RESOURCESMANAGER->SetMapLast(map);
        for (int i = 0; i < 5 && (!game() || game()->state() == Game::States::None); ++i) engine->Frame(kDt);
        if (game()->state() == Game::States::Home)
            game()->Reset();
        else
            game()->SetState(Game::States::Home);
        engine->RunFrames(3, kDt);
        game()->SetState(Game::States::Playing);
        engine->RunFrames(5, kDt);
        pilot->Begin();
    }
    // One frame with the bot steering; returns the CPU time the bot took (not the game's).
    double Frame() {
        double t0 = figures::ThreadCpuNs();
        if (steer) pilot->Tick();
        double bot = figures::ThreadCpuNs() - t0;
        engine->Frame(kDt);
        return bot;
    }
};

}  // namespace benchlevel
