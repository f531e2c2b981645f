/*
 * Resolves a component's identity through its owning object and turns changes of the enabled flag
 * into hook transitions run by the scene.
 */
#include "platform/core/component.h"

#include "platform/core/gameobject.h"
#include "platform/core/scene.h"

namespace platform {

Component::~Component() = default;

Component::TypeNamer Component::s_typeNamer = nullptr;
void Component::SetTypeNamer(TypeNamer namer) {
    s_typeNamer = namer;
}

Transform* Component::transform() const {
    return _gameObject ? _gameObject->transform() : nullptr;
}
const std::string& Component::name() const {
    return _gameObject->name();
}
const std::string& Component::tag() const {
    return _gameObject->tag();
}
bool Component::CompareTag(std::string_view t) const {
    return _gameObject->CompareTag(t);
}

// _enabled is the wish, _enableApplied what the hooks have seen. Before Awake only the wish is
// stored; enabling on an inactive object leaves both "should" and "applied" false, so the scene
// isn't called.
void Component::SetEnabled(bool value) {
    if (_enabled == value) return;
    _enabled = value;
    if (!_awoken || !_gameObject) return;
    bool should = value && _gameObject->activeInHierarchy() && !destroyPending();
    if (should != _enableApplied) _gameObject->scene()->SetEnableApplied(this, should);
}

}  // namespace platform
