#pragma once
// The whole game on a fresh headless engine for the pilot's tests: the main scene with its preferences in
// a temporary folder, and the level built at Home on a map template the test writes. Frames last one fixed
// step (0.02 s), so a frame moves the map by speedMecha × 0.02.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec3.hpp>

#include "flow/game.h"
#include "framework/soundmanager.h"
#include "framework/vhmanager.h"
#include "levels/map.h"
#include "menus/menugame.h"
#include "pilot/activator.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "platform/core/core.h"
#include "platform/data/prefab.h"

namespace pilot_test {

inline constexpr float kStep = 0.02f;

// What goes into a test map besides its ground.
struct MapSpec {
    float speed = 4;
    bool boss = false;  // a boss arena (PlatformBoss) under the map
    std::string mecha = "Prefabs/Mecha";
    std::string children;  // extra JSON objects, comma-separated
    std::string fields;    // extra fields of the Map component, comma-separated
};
std::string MapJson(const MapSpec& spec);
// JSON of an instance of a prefab at a position with a scale.
std::string Instance(const std::string& prefab, glm::vec3 pos, glm::vec3 scale = {1, 1, 1},
                     const std::string& name = "");

class PilotWorld : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Loads the main scene with this map chosen for the level and runs until the level stands at Home.
    void Load(const MapSpec& spec = {});
    // Goes to Playing the way the play button's callback does, and runs one frame.
    void Play();
    // Back to Home on a new copy of this map (the way a retry or the next button ends).
    void NextLevel(const MapSpec& spec);
    void Frames(int n);
    // Runs frames until pred() holds or `seconds` of game time pass; returns pred().
    bool RunUntil(const std::function<bool()>& pred, float seconds);

    platform::Engine& engine() { return *_engine; }
    Varnholt::Game* game() const { return Varnholt::Game::Current(); }
    Varnholt::Player* player() const { return Varnholt::VHBehaviour::PLAYER.get(); }
    Varnholt::Mecha* mecha() const { return player() ? player()->mecha() : nullptr; }
    Varnholt::Map* map() const { return game() ? game()->map() : nullptr; }
    Varnholt::MenuGame* menu() const { return game() ? game()->menuGame.get() : nullptr; }
    Varnholt::GameUtils::SoundManager* sound() const;
    platform::Transform* mapT() const { return map()->transform(); }
    platform::Transform* body() const { return player()->character->transform(); }
    Varnholt::Activator* Station(const std::string& name) const;

    // Whether the sound manager has played this effect since the level was loaded (it keeps one instance
    // per effect), and forgetting them all.
    bool Played(const std::string& song) const;
    void ForgetSounds();

    // An obstacle (Prefabs/Block) under the map's copy at a world position, with a scale.
    platform::GameObject* AddObstacle(glm::vec3 worldPos, glm::vec3 scale = {4, 10, 2},
                                      const std::string& prefab = "Prefabs/Block");
    // The pilot's body put down at a point of the cockpit (x, z relative to the floor's centre).
    void PutPilot(float x, float z);

  private:
    void StartEngine();
    std::filesystem::path _dir;
    std::unique_ptr<platform::Engine> _engine;
};

}  // namespace pilot_test
