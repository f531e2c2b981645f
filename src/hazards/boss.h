#pragma once
// Boss: the enemy of a boss level: its life and life bar (a blue bar that drops at once and a red one that
// follows it 1 s after the latest hit), its attack rhythm, and its death (explosions every 0.1 s, the final
// blow-up 3 s later, the win 3 s after that).
// BossEvent: on the boss's animated model; the handlers its animation clips call by name (shakes with
// sounds, particle bursts and the earthquake, a ring attack that hurts a mecha that is not flying).
#include <string>
#include <vector>

#include "core/vhbehaviour.h"
#include "platform/anim/animator.h"
#include "platform/anim/particle_system.h"
#include "platform/data/prefabref.h"
#include "platform/physics/collider.h"
#include "platform/ui/graphic.h"
#include "platform/ui/recttransform.h"

namespace Varnholt {

class Boss : public VHBehaviour {
  public:
    platform::PrefabRef Explosion;  // template of the death explosions
    platform::PrefabRef Hit;        // template of the spark where a hit lands
    platform::Ref<platform::RectTransform> rectHP;
    platform::Ref<platform::Image> BarBlue;
    platform::Ref<platform::Image> BarRed;
    platform::Ref<platform::Collider>
        TriggerAttack;  // the attack volume the clips move; read by the scene only
    float life = 100;
    std::vector<std::string> attackType;  // animator triggers of the attacks
    float delayAttack = 4;

    float TimerDecrease = 0;
    float Timeattack = -1;  // -1: the rhythm has not started
    float TimeExplosion = 0;
    bool isDecrease = false;
    bool isDead = false;

    static constexpr float kContactDamage = 2.5f;
    static constexpr float kChaseSpeed = 6;
    static constexpr float kFinalDelay = 3, kWinDelay = 3;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnTriggerEnter(platform::Collider* other) override;

    // Takes `value` from the boss's life while the game is Playing; at 0 or less the boss dies.
    void LostLife(float value);
    void BarRedDecrease();
    void ExplosionFinal();

    platform::Animator* anim() const { return _anim.get(); }

  private:
    platform::Ref<platform::Animator> _anim;
    void Move(float dt);
};

class BossEvent : public VHBehaviour {
  public:
    std::vector<platform::Ref<platform::ParticleSystem>> particlePlay;
    platform::PrefabRef Earthquake;  // one piece of a ring

    static constexpr int kRings = 6, kPieces = 8;
    static constexpr float kRingStep = 6, kRingDelay = 0.3f, kPieceLife = 2, kShakeTime = 0.2f,
                           kShakeAmount = 0.7f;

    void Awake() override;
    void ParticlePlay();
    void SoundMonsterBoss1();
    void SoundMonsterBoss2();
    void SoundMonsterBoss3();
    void SoundMonsterBoss3bis();
    void EarthquakeEvent();

  private:
    void Ring(int n);
};

}  // namespace Varnholt
