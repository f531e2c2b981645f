/*
 * Writes a level map as JSON and runs the whole game on it, one fixed step at a time. Load starts
 * a new engine, opens the main scene, hands the parsed map to the resources manager and steps
 * frames until the game stands at Home with a mecha. The station and pilot helpers read that
 * running game, so Load comes before them. Preferences open before the engine is created and close
 * after it is destroyed.
 */
#include "pilot_world.h"

#include <unistd.h>

#include <sstream>

#include "levels/resourcesmanager.h"
#include "platform/data/playerprefs.h"
#include "platform/data/resources.h"
#include "platform/physics/physics.h"

using namespace platform;
using namespace Varnholt;

namespace pilot_test {

namespace {
std::string Vec(glm::vec3 v) {
    std::ostringstream s;
    s << "[" << v.x << ", " << v.y << ", " << v.z << "]";
    return s.str();
}
}  // namespace

// The strings go in without JSON escaping, so a quote or backslash in the prefab or name would
// break the template.
std::string Instance(const std::string& prefab, glm::vec3 pos, glm::vec3 scale, const std::string& name) {
    std::string s =
        "{\"prefab\": \"" + prefab + "\", \"position\": " + Vec(pos) + ", \"scale\": " + Vec(scale);
    if (!name.empty()) s += ", \"name\": \"" + name + "\"";
    return s + "}";
}

std::string MapJson(const MapSpec& spec) {
    std::ostringstream s;
    s << "{\"name\": \"TestMap\", \"components\": [{\"type\": \"Map\", \"mecha\": {\"asset\": \""
      << spec.mecha << "\"}, \"speedMecha\": " << spec.speed;
    // The reference finds its target by name, so the same flag must also add the Arena child
    // below.
    if (spec.boss) s << ", \"PlatformBoss\": {\"ref\": \"Arena\", \"component\": \"Transform\"}";
    if (!spec.fields.empty()) s << ", " << spec.fields;
    s << "}], \"children\": [{\"name\": \"Ground\"}";
    if (spec.boss) s << ", {\"name\": \"Arena\"}";
    if (!spec.children.empty()) s << ", " << spec.children;
    s << "]}";
    return s.str();
}

void PilotWorld::SetUp() {
    // Process id and test name keep test processes running side by side out of each other's
    // preferences.
    _dir = std::filesystem::temp_directory_path() /
           ("pilot-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(_dir);
    PlayerPrefs::Open(_dir);
}

void PilotWorld::TearDown() {
    _engine.reset();
    PlayerPrefs::Close();
    std::filesystem::remove_all(_dir);
}

void PilotWorld::StartEngine() {
    EngineSettings settings;
    settings.screenWidth = 624;
    settings.screenHeight = 1344;
    // Destroyed first, because assigning the new engine directly would build it while the old one
    // still lived.
    _engine.reset();
    _engine = std::make_unique<Engine>(settings);
    // A fixed seed makes the random draws repeat from run to run.
    Random::InitState(7);
}

void PilotWorld::Load(const MapSpec& spec) {
    StartEngine();
    ASSERT_TRUE(LoadScene("Scenes/Main"));
    ASSERT_TRUE(VHBehaviour::RESOURCESMANAGER);
    PrefabRef tmpl = Prefab::ParseText(MapJson(spec), "test map");
    ASSERT_TRUE(tmpl);
    VHBehaviour::RESOURCESMANAGER->SetMapLast(tmpl);
    ASSERT_TRUE(RunUntil([this] { return game() && game()->state() == Game::States::Home && mecha(); }, 1));
    Frames(2);  // the new mecha's first frame
}

void PilotWorld::NextLevel(const MapSpec& spec) {
    PrefabRef tmpl = Prefab::ParseText(MapJson(spec), "test map");
    ASSERT_TRUE(tmpl);
    VHBehaviour::RESOURCESMANAGER->SetMapLast(tmpl);
    if (game()->state() == Game::States::Home)
        game()->Reset();  // a write of the same state does nothing
    else
        game()->SetState(Game::States::Home);
    Frames(2);
}

void PilotWorld::Play() {
    game()->SetState(Game::States::Playing);
    Frames(1);
}

void PilotWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) _engine->Frame(kStep);
}

bool PilotWorld::RunUntil(const std::function<bool()>& pred, float seconds) {
    // Rounds to whole steps: 1 s / 0.02 gives 50 frames. pred is asked before each one and once
    // more after the last, so 0 s still asks it once.
    for (int i = 0; i < int(seconds / kStep + 0.5f); ++i) {
        if (pred()) return true;
        _engine->Frame(kStep);
    }
    return pred();
}

GameUtils::SoundManager* PilotWorld::sound() const {
    auto* vh = VHBehaviour::VHMANAGER.get();
    return vh ? vh->soundManager.get() : nullptr;
}

bool PilotWorld::Played(const std::string& song) const {
    auto* sm = sound();
    if (!sm) return false;
    auto it = sm->effects().find(song);
    return it != sm->effects().end() && it->second;
}

void PilotWorld::ForgetSounds() {
    auto* sm = sound();
    if (!sm) return;
    // Collected first, since destroying an effect inside the loop could change the container being
    // walked.
    std::vector<GameObject*> gone;
    for (auto& [key, element] : sm->effects())
        if (element) gone.push_back(element->gameObject());
    for (GameObject* g : gone) DestroyImmediate(g);
}

Activator* PilotWorld::Station(const std::string& name) const {
    Transform* t = mecha() && mecha()->Activator ? mecha()->Activator->transform()->Find(name) : nullptr;
    return t ? t->gameObject()->GetComponent<Activator>() : nullptr;
}

GameObject* PilotWorld::AddObstacle(glm::vec3 worldPos, glm::vec3 scale, const std::string& prefab) {
    GameObject* o = Instantiate(Resources::Load<Prefab>(prefab), mapT());
    o->transform()->SetPosition(worldPos);
    o->transform()->SetLocalScale(scale);
    return o;
}

void PilotWorld::PutPilot(float x, float z) {
    // Floor coordinates pass through the floor's transform, so the spot holds wherever the mecha
    // stands. Zeroed velocities stop an earlier run from carrying the body off it.
    Transform* floor = mecha()->Activator->transform();
    body()->SetPosition(floor->TransformPoint({x, 0.05f, z}));
    if (auto* rb = body()->gameObject()->GetComponent<Rigidbody>()) {
        rb->SetVelocity({0, 0, 0});
        rb->SetAngularVelocity({0, 0, 0});
    }
}

}  // namespace pilot_test
