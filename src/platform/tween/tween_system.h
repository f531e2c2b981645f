#pragma once
// TweenSystem: the engine system that owns and advances every tween in the Tweens phase of the frame.
#include <cstddef>
#include <memory>

#include "platform/core/engine.h"
#include "platform/tween/ease.h"

namespace platform {

namespace detail {
struct TweenImpl;
}

struct TweenSettings {
    Ease defaultEase = Ease::OutQuad;  // for every tween that names no ease (shakes excepted)
};

class TweenSystem final : public ISystem {
  public:
    explicit TweenSystem(Engine& engine);
    ~TweenSystem() override;

    unsigned phases() const override { return unsigned(Phase::Tweens); }
    void OnPhase(Phase phase, float dt) override;

    TweenSettings settings;

    int KillTweensOf(const Object* target, bool complete);
    bool IsTweening(const Object* target) const;
    int KillAll(bool complete);
    size_t activeCount() const;  // top-level tweens and sequences still running

    const std::shared_ptr<detail::TweenImpl>& impl() const { return _impl; }

  private:
    Engine& _engine;
    std::shared_ptr<detail::TweenImpl> _impl;
};

}  // namespace platform
