/*
 * Gives each piece of saved progress a named accessor over the typed store calls of ADataManager.
 * Nothing is cached in the object, so a setter's value is what the next getter reads, and the
 * accessors can be const because they change the store and not the object. Values that were never
 * written come back as the default given in the getter.
 */
#pragma once
// DataManager: the game's persisted progress (level, boss cycle, skill progress, skins, player values).
#include <string>

#include "core/adatamanager.h"
#include "platform/data/json_fwd.h"

namespace Varnholt {

class DataManager : public ADataManager {
  public:
    // These texts are part of the stored key names. Changing one leaves the values players already
    // saved under the old name unread.
    static inline const std::string PSEUDO = "PSEUDO";
    static inline const std::string LEVEL = "LEVEL";
    // Serves two purposes: alone it stores the selected character, and with a number appended it
    // stores that character's unlock flag.
    static inline const std::string NUMCHARACTER = "NUMCHARACTER";
    static inline const std::string SKILLUNLOCK = "SKILLUNLOCK";
    static inline const std::string SKILLINDEX = "SKILLINDEX";
    static inline const std::string PIECE = "PIECE";
    static inline const std::string BOSSLEVEL = "BOSSLEVEL";
    static inline const std::string SKINUNLOCK = "SKINUNLOCK";
    static constexpr int DEFAULT_LEVEL = 1;
    static inline const std::string BOSSLEVELDONE = "BOSSLEVELDONE";

    // Version 1 ends each key, so raising it makes all saved progress read as defaults.
    DataManager() : ADataManager("", 1) {}

    int GetLevel() const { return GetInt(LEVEL, DEFAULT_LEVEL); }
    int NextLevel() const;
    int PrevLevel() const;
    void SetBossLevel() const;
    bool IsBossLevelDone() const { return GetBool(BOSSLEVELDONE, false); }
    void SetBossLevelDone(bool value) const { SetBool(BOSSLEVELDONE, value); }
    int BossLevel() const { return GetInt(BOSSLEVEL, 0); }
    void SetBossLevelValue(int value) const { SetInt(BOSSLEVEL, value); }
    int GetBossLevel() const { return BossLevel(); }
    float GetSkillUnlock() const { return GetFloat(SKILLUNLOCK, 0); }
    // Adds to the stored value: 0.25 on top of a stored 0.5 saves 0.75.
    void AddSkillUnlock(float delta) const { SetFloat(SKILLUNLOCK, GetSkillUnlock() + delta); }
    void ResetSkillUnlock() const { SetFloat(SKILLUNLOCK, 0); }
    int GetSkillIndex() const { return GetInt(SKILLINDEX, 0); }
    void SetSkillIndex(int value) const { SetInt(SKILLINDEX, value); }
    // The id goes before the version, so the flag of skin 3 ends in SKINUNLOCK31, while the
    // selected skin's key ends in SKINUNLOCK1.
    void SetSkinUnlock(int id) const { SetBool(SKINUNLOCK + std::to_string(id), true); }
    bool IsSkinUnlock(int id) const { return GetBool(SKINUNLOCK + std::to_string(id), false); }
    void SetSkin(int id) const { SetInt(SKINUNLOCK, id); }
    int GetSkin() const { return GetInt(SKINUNLOCK, 0); }
    int Pieces() const { return GetInt(PIECE, 0); }
    void SetPieces(int value) const { SetInt(PIECE, value); }
    std::string GetPseudo() const { return GetString(PSEUDO, "Player"); }
    void SetPseudo(const std::string& pseudo) const { SetString(PSEUDO, pseudo); }
    // Gives -1 until a character has been selected, which keeps that case apart from character 0.
    int GetNumCharacter() const { return GetInt(NUMCHARACTER, -1); }
    void SetNumCharacter(int num) const { SetInt(NUMCHARACTER, num); }
    void UnlockNumCharacter(int num) const { SetInt(NUMCHARACTER + std::to_string(num), 1); }
    bool IsUnlockNumCharacter(int num) const;

    // Writes its part of the state dump (--dump-state).
    void DumpState(platform::Json& dump) const;
};

}  // namespace Varnholt
