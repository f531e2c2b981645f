/*
 * Keeps the choice of pilot model in the key-value store and builds the chosen body in the scene.
 * The static functions read and write the store: the bare SKIN entry holds the selected key, and
 * SKIN followed by a key holds that model's unlock flag. SetSkin writes both and then raises
 * onSelect, on which the module destroys the old body and copies the new one from its template. At
 * start the same swap runs directly from Restore, without the event, and the stored colours
 * follow.
 */
#include "modules/skinmodule.h"

#include "core/datamanager.h"
#include "modules/skinmenu.h"
#include "pilot/mecha.h"
#include "pilot/player.h"
#include "platform/core/random.h"
#include "platform/core/scene.h"
#include "platform/data/json.h"
#include "platform/data/prefab.h"
#include "platform/render/meshrenderer.h"

namespace Varnholt {

using namespace platform;

// ---- static faces ---------------------------------------------------------------------------------------

int SkinModule::AddListener(std::function<void(Skin*)> callback) {
    SkinModule* m = Instance();
    // Callers keep the id for RemoveListener; -1 means nothing was registered.
    return m ? m->onSelect.AddListener(std::move(callback)) : -1;
}

void SkinModule::RemoveListener(int id) {
    if (SkinModule* m = Instance(); m && id >= 0) m->onSelect.RemoveListener(id);
}

Skin* SkinModule::first() const {
    return skins.empty() ? nullptr : skins.front().get();
}

Skin* SkinModule::GetSkin() {
    SkinModule* m = Instance();
    if (!m) return nullptr;
    const std::string key = GetCurrentSkinKey();
    for (const Ref<Skin>& s : m->skins)
        if (s && s->key == key) return s.get();
    // A stored key that no entry carries, such as one of a model taken out of the catalogue, ends
    // up here as the default skin.
    return m->first();
}

std::string SkinModule::GetCurrentSkinKey() {
    SkinModule* m = Instance();
    Skin* f = m ? m->first() : nullptr;
    // Before any choice is stored the answer is the first template's object name, not its key.
    // GetSkin still returns the first entry if the two differ.
    return GetString(SKIN, f ? f->gameObject()->name() : "");
}

bool SkinModule::IsSkinUnlocked(const std::string& key) {
    SkinModule* m = Instance();
    Skin* f = m ? m->first() : nullptr;
    // The default skin is always unlocked.
    if (f) SetInt(SKIN + f->key, 1);
    // A flag never written reads as 0, which is locked. For a key "abc" the entry read is
    // "SKINabc".
    return GetInt(SKIN + key, 0) == 1;
}

void SkinModule::UnlockSkin(const std::string& key) {
    // No listener is told and the selection stays; SetSkin is the call that does both.
    SetInt(SKIN + key, 1);
}

void SkinModule::SetSkin(const std::string& key) {
    // Both writes must come before the event: GetSkin reads the selected key back from the store
    // to fill the argument, and listeners ask IsSkinUnlocked while they repaint.
    SetString(SKIN, key);
    SetInt(SKIN + key, 1);
    if (SkinModule* m = Instance()) m->onSelect.Invoke(GetSkin());
}

int SkinModule::GetSkinUnlockedCount() {
    SkinModule* m = Instance();
    if (!m) return 0;
    int n = 0;
    for (const Ref<Skin>& s : m->skins)
        if (s && IsSkinUnlocked(s->key)) ++n;
    return n;
}

Skin* SkinModule::GetFirstLockedSkin() {
    SkinModule* m = Instance();
    if (!m) return nullptr;
    // Goes in display order, so the result is the locked model nearest the front of the catalogue.
    for (const Ref<Skin>& s : m->skins)
        if (s && !IsSkinUnlocked(s->key)) return s.get();
    return nullptr;
}

Skin* SkinModule::GetRandomLockedSkin() {
    SkinModule* m = Instance();
    if (!m) return nullptr;
    std::vector<Skin*> locked;
    for (const Ref<Skin>& s : m->skins)
        if (s && !IsSkinUnlocked(s->key)) locked.push_back(s.get());
    // The draw below needs at least one entry to index. The null result is what disables the
    // unlock button in SMUnlockRandom.
    if (locked.empty()) return nullptr;
    return locked[size_t(Random::Range(0, int(locked.size())))];
}

// ---- the pilot's model ----------------------------------------------------------------------------------

void SkinModule::Start() {
    Ref<SkinModule> self(this);
    _selectListener = onSelect.AddListener([self](Skin*) {
        if (self) self->OnSelected();
    });
    Restore();
}

void SkinModule::OnSelected() {
    Player* player = PLAYER.get();
    if (!player) return;
    // The old body is destroyed and its reference cleared before the new one is made, so the pilot
    // never has two bodies at once.
    if (player->character) DestroyImmediate(player->character->gameObject());
    player->character.reset();
    ChangeSkin();
}

void SkinModule::ChangeSkin() {
    Player* player = PLAYER.get();
    Skin* skin = GetSkin();
    if (!player || !skin) return;
    Mecha* mecha = player->mecha();
    // The copy hangs under the departure point, or under the player itself when the mecha has
    // none, and so moves along with it.
    Transform* at = mecha && mecha->Departure ? mecha->Departure.get() : player->transform();
    GameObject* copy = Instantiate(skin->gameObject(), at->position(), glm::quat(1, 0, 0, 0), at);
    if (!copy) return;
    // Templates are kept hidden, so the copy has to be switched on.
    copy->SetActive(true);
    player->character = copy->GetComponent<Character>();
    PLOG_FAIL_COND(!player->character, "skins", "the pilot model " << skin->key << " has no Character");
    // The colour skin in force dresses every model alike.
    player->character->SetColor(player->baseColor);
    // Comes last because the player's character must already point to the new body.
    player->ReferenceCharacter();
}

void SkinModule::Restore() {
    Player* player = PLAYER.get();
    Skin* selected = GetSkin();
    if (player && selected) {
        Skin* worn = player->character ? player->character->GetComponent<Skin>() : nullptr;
        // The body the scene starts with is kept when its key already matches; otherwise, or when
        // it has no Skin, it is swapped.
        if (!worn || worn->key != selected->key) OnSelected();
    }
    // Runs after the swap, so the colours go to the body that stays.
    if (colorMenu) colorMenu->ApplyStoredColors();
}

namespace {
std::string Hex(const Color& c) {
    char buf[8];
    // Clamps first, so each channel gives exactly two digits and the text fits the 8 bytes with
    // its terminator. The colour 1, 0.82, 0.25 gives 255, 209, 64 and so "#FFD140".
    auto byte = [](float v) { return int(std::lround(std::clamp(v, 0.f, 1.f) * 255)); };
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", byte(c.r), byte(c.g), byte(c.b));
    return buf;
}
}  // namespace

void SkinModule::DumpState(Json& dump) {
    // Each entry is written only when its source exists, so an absent key in the dump tells that
    // the object was not there.
    Json j = Json::object();
    if (VHBehaviour::DATAMANAGER) j["color"] = VHBehaviour::DATAMANAGER->GetSkin();
    if (Player* pilot = VHBehaviour::PLAYER.get()) {
        if (Character* body = pilot->character.get()) {
            if (Skin* worn = body->GetComponent<Skin>()) j["model"] = worn->key;
            if (SkinnedMeshRenderer* r = body->skin())
                for (const Material& m : r->materials)
                    if (m.name.find("SkinCharacter") != std::string::npos) {
                        // Read from the material itself, not from the stored choice, so a colour
                        // that was never applied shows up as a difference.
                        j["pilotColor"] = Hex(m.color);
                        break;
                    }
        }
        if (Mecha* m = pilot->mecha(); m && m->meshRenderer && !m->meshRenderer->materials.empty())
            j["mechaColor"] = Hex(m->meshRenderer->materials.back().color);
    }
    dump["skin"] = j;
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_COMPONENT(Varnholt::Skin) {
    using Varnholt::Skin;
    type.Field("key", &Skin::key)
        .Field("sprite", &Skin::sprite)
        .Field("cost", &Skin::cost)
        .Field("nb", &Skin::nb);
}
PLATFORM_REGISTER_COMPONENT(Varnholt::SkinModule) {
    using Varnholt::SkinModule;
    // onSelect and the listener id are left out: they are filled at run time by Start and
    // AddListener.
    type.Field("skins", &SkinModule::skins).Field("colorMenu", &SkinModule::colorMenu);
}
