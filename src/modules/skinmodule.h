#pragma once
// Skin: one pilot model of the catalogue (on the model's template object).
// SkinModule: the catalogue of pilot models, which of them are unlocked, the selected one, and the swap of
// the pilot's model inside the mecha when one is selected. At launch it puts back the model and the
// colour skin chosen in an earlier launch.
#include <functional>
#include <string>
#include <vector>

#include "modules/module.h"
#include "platform/core/event.h"
#include "platform/data/json_fwd.h"

namespace Varnholt {

class SkinMenu;

class Skin : public VHBehaviour {
  public:
    std::string key;     // identity in the store
    std::string sprite;  // picture for menus
    int cost = 0;
    int nb = 0;
};

class SkinModule : public ISingleton<SkinModule> {
  public:
    static inline const std::string SKIN = "SKIN";

    // The catalogue in display order, the first entry being the default skin: template objects kept
    // hidden in the scene, copied into the mecha when selected.
    std::vector<platform::Ref<Skin>> skins;
    // The colour skins whose stored choice is put back at launch (scene data; may be empty).
    platform::Ref<SkinMenu> colorMenu;
    platform::Event<Skin*> onSelect;

    static int AddListener(std::function<void(Skin*)> callback);
    static void RemoveListener(int id);
    // Writes its part of the state dump (--dump-state).
    // What the pilot wears: the model, the colour skin chosen and the colours its meshes really have.
    static void DumpState(platform::Json& dump);
    static Skin* GetSkin();
    static std::string GetCurrentSkinKey();
    static bool IsSkinUnlocked(const std::string& key);
    static void UnlockSkin(const std::string& key);
    static void SetSkin(const std::string& key);
    static int GetSkinUnlockedCount();
    static Skin* GetFirstLockedSkin();
    static Skin* GetRandomLockedSkin();

    // Creates the selected model at the mecha's departure point and makes it the pilot's body.
    void ChangeSkin();

    void Start() override;

  private:
    Skin* first() const;
    void OnSelected();
    // The model and colours chosen in an earlier launch, on the pilot the scene starts with.
    void Restore();
    int _selectListener = -1;
};

}  // namespace Varnholt
