/*
 * Holds a local position, rotation and scale for each node and derives world poses from them on
 * demand. A setter only stamps its own node from a shared counter; a later read walks up the
 * parents, compares the newest stamp on the chain with the version last computed, and rebuilds
 * what is out of date. World-space setters convert into the parent's space and end in the local
 * setters. SetParent moves a node between child lists and the scene's roots, keeping its world
 * pose on request.
 */
#include "platform/core/transform.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/quaternion.hpp>

#include "platform/core/gameobject.h"
#include "platform/core/log.h"
#include "platform/core/mathutil.h"
#include "platform/core/scene.h"

namespace platform {
namespace {
// Shared by all transforms and only rising, so stamps of different nodes can be compared: the
// largest on a chain marks its latest change.
uint64_t g_versionCounter = 1;
}

// A change stamps only this transform: the world pose below it depends on every stamp up the chain, so a
// parent's move (a map carrying ten thousand obstacles) costs nothing until someone reads a pose below it.
void Transform::MarkDirty() {
    _stamp = ++g_versionCounter;
}

void Transform::Changed() {
    // The watcher is called once the local values are stored but before the new stamp, so a world
    // pose read inside the call may still be the cached one. Only this node's watcher hears of it,
    // not those of its children.
    if (_watcher) _watcher->OnLocalChange(*this);
    MarkDirty();
}

uint64_t Transform::worldVersion() const {
    // With a stamp of 4 here, 9 on the parent and 6 on the grandparent, the version is 9.
    uint64_t v = _stamp;
    for (const Transform* t = _parent; t; t = t->_parent) v = std::max(v, t->_stamp);
    return v;
}

// The parent's pose first: once it is current, its computed version is its world version, so the chain
// is walked once, not once a level.
void Transform::Recompute() const {
    uint64_t version = _stamp;
    if (_parent) {
        _parent->Recompute();
        version = std::max(version, _parent->_computed);
    }
    // An equal version means that nothing on the chain has changed since the cached pose was
    // built.
    if (version == _computed) return;
    // T * R * S written out: the rotation's columns scaled, the position as the last column.
    glm::mat3 r = glm::mat3_cast(_localRotation);
    glm::mat4 local(glm::vec4(r[0] * _localScale.x, 0), glm::vec4(r[1] * _localScale.y, 0),
                    glm::vec4(r[2] * _localScale.z, 0), glm::vec4(_localPosition, 1));
    if (_parent) {
        _world = _parent->_world * local;
        // Normalised at each level so that rounding errors do not build up down a deep chain.
        _worldRotation = glm::normalize(_parent->_worldRotation * _localRotation);
        // A plain product per axis. A rotated child under an unevenly scaled parent is also
        // skewed, which only the matrix can express.
        _worldScale = _parent->_worldScale * _localScale;
    } else {
        _world = local;
        _worldRotation = _localRotation;
        _worldScale = _localScale;
    }
    _computed = version;
}

void Transform::SetLocalPosition(const glm::vec3& p) {
    _localPosition = p;
    Changed();
}
void Transform::SetLocalRotation(const glm::quat& q) {
    // Recompute's conversion to a matrix expects a unit quaternion, and products of rotations
    // drift from unit length.
    _localRotation = glm::normalize(q);
    Changed();
}
void Transform::SetLocalScale(const glm::vec3& s) {
    _localScale = s;
    Changed();
}
void Transform::SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    _localPosition = p;
    _localRotation = glm::normalize(q);
    // One call for both values, so the watcher runs once and sees the finished pose.
    Changed();
}
glm::vec3 Transform::localEulerAngles() const {
    return QuatToEuler(_localRotation);
}
void Transform::SetLocalEulerAngles(const glm::vec3& d) {
    SetLocalRotation(EulerToQuat(d));
}

const glm::mat4& Transform::localToWorldMatrix() const {
    Recompute();
    return _world;
}
glm::mat4 Transform::worldToLocalMatrix() const {
    // Kept while the pose stands: the children a physics step writes back all ask for their parent's.
    const glm::mat4& world = localToWorldMatrix();
    // The call above must come first: it brings _computed up to date, and this test compares
    // against it.
    if (_inverseFor != _computed) {
        _inverse = glm::inverse(world);
        _inverseFor = _computed;
    }
    return _inverse;
}

glm::vec3 Transform::position() const {
    return glm::vec3(localToWorldMatrix()[3]);
}
void Transform::SetPosition(const glm::vec3& p) {
    // Under an unrotated, unscaled parent at (10, 0, 0), the world point (12, 0, 0) is stored as
    // (2, 0, 0).
    if (_parent)
        SetLocalPosition(glm::vec3(_parent->worldToLocalMatrix() * glm::vec4(p, 1)));
    else
        SetLocalPosition(p);
}
glm::quat Transform::rotation() const {
    Recompute();
    return _worldRotation;
}
void Transform::SetRotation(const glm::quat& q) {
    // World rotation is parent * local, so the local one is the parent's inverse * world, in that
    // order.
    if (_parent)
        SetLocalRotation(glm::inverse(_parent->rotation()) * q);
    else
        SetLocalRotation(q);
}
void Transform::SetPositionAndRotation(const glm::vec3& p, const glm::quat& q) {
    if (_parent) {
        SetLocalPositionAndRotation(glm::vec3(_parent->worldToLocalMatrix() * glm::vec4(p, 1)),
                                    glm::inverse(_parent->rotation()) * q);
    } else {
        SetLocalPositionAndRotation(p, q);
    }
}
glm::vec3 Transform::eulerAngles() const {
    return QuatToEuler(rotation());
}
void Transform::SetEulerAngles(const glm::vec3& d) {
    SetRotation(EulerToQuat(d));
}
glm::vec3 Transform::lossyScale() const {
    Recompute();
    return _worldScale;
}

glm::vec3 Transform::forward() const {
    return rotation() * glm::vec3(0, 0, 1);
}
glm::vec3 Transform::right() const {
    return rotation() * glm::vec3(1, 0, 0);
}
glm::vec3 Transform::up() const {
    return rotation() * glm::vec3(0, 1, 0);
}

glm::vec3 Transform::TransformPoint(const glm::vec3& p) const {
    return glm::vec3(localToWorldMatrix() * glm::vec4(p, 1));
}
glm::vec3 Transform::InverseTransformPoint(const glm::vec3& p) const {
    return glm::vec3(worldToLocalMatrix() * glm::vec4(p, 1));
}
// Uses the rotation alone, so a direction keeps its length and, unlike a point, ignores scale and
// position.
glm::vec3 Transform::TransformDirection(const glm::vec3& d) const {
    return rotation() * d;
}
glm::vec3 Transform::InverseTransformDirection(const glm::vec3& d) const {
    return glm::inverse(rotation()) * d;
}

void Transform::Translate(const glm::vec3& delta, Space space) {
    SetPosition(position() + (space == Space::Self ? TransformDirection(delta) : delta));
}
void Transform::Rotate(const glm::vec3& euler, Space space) {
    glm::quat q = EulerToQuat(euler);
    // In Self space the turn goes on the right and acts about the object's own axes; otherwise it
    // goes on the left of the world rotation and acts about the world's axes.
    if (space == Space::Self)
        SetLocalRotation(_localRotation * q);
    else
        SetRotation(q * rotation());
}
void Transform::Rotate(const glm::vec3& axis, float degrees, Space space) {
    // The axis may have any length but zero, as it is normalised here.
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self)
        SetLocalRotation(_localRotation * q);
    else
        SetRotation(q * rotation());
}
void Transform::RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees) {
    glm::quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    // Turns the offset from the point, then the object itself by the same amount. Around the
    // origin, 90 degrees about +y takes (1, 0, 0) to (0, 0, -1).
    SetPositionAndRotation(point + q * (position() - point), q * rotation());
}
void Transform::LookAt(const glm::vec3& target, const glm::vec3& worldUp) {
    SetRotation(LookRotation(target - position(), worldUp));
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (t->_parent) t = t->_parent;
    return const_cast<Transform*>(t);
}

// A transform counts as a child of itself, which is how SetParent also refuses to make an object
// its own parent. A null argument gives false.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->_parent)
        if (t == other) return true;
    return false;
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Setting the same parent again keeps the sibling position and makes no new stamp.
    if (parent == _parent) return;
    // A cycle would make the walks up the parent chain endless.
    if (parent && parent->IsChildOf(this)) {
        PLOG_ERROR("core", "SetParent: '" << name() << "' cannot become a child of its own descendant");
        return;
    }
    // Read before the links change, because the world pose is worked out through the old parent.
    glm::vec3 wp = position();
    glm::quat wr = rotation();
    glm::vec3 ws = lossyScale();
    Scene* scene = gameObject()->scene();
    if (_parent)
        std::erase(_parent->_children, this);
    else if (scene)
        scene->RemoveRoot(gameObject());
    _parent = parent;
    if (_parent)
        _parent->_children.push_back(this);
    else if (scene)
        scene->AddRoot(gameObject());
    // The fields are written directly, so the watcher is called once, below, and not for each
    // value. Without worldPositionStays the local values stand and the object takes its pose from
    // the new parent.
    if (worldPositionStays) {
        if (_parent) {
            _localPosition = glm::vec3(_parent->worldToLocalMatrix() * glm::vec4(wp, 1));
            _localRotation = glm::normalize(glm::inverse(_parent->rotation()) * wr);
            glm::vec3 ps = _parent->lossyScale();
            // A world scale of 6 under a parent scale of 3 becomes 2; an axis on which the
            // parent's scale is 0 gets 0, which avoids the division.
            _localScale = glm::vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0,
                                    ps.z != 0 ? ws.z / ps.z : 0);
        } else {
            _localPosition = wp;
            _localRotation = wr;
            _localScale = ws;
        }
    }
    // Needed even if no local value changed. With a stamp and a cached version of 9 and a new
    // parent stamped 5, the newest stamp would still be 9 and the old pose would be taken as
    // current.
    Changed();
    if (scene) scene->RefreshHierarchy(gameObject());
}

Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    // Goes down one level for each name: "a/b" is child a, then its child b. The first sibling
    // with a matching name is taken, without going back to try another. An empty path gives this
    // transform, and "a/" gives the same as "a".
    while (!path.empty()) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (Transform* c : cur->_children)
            if (c->gameObject()->name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path = path.substr(slash + 1);
    }
    return const_cast<Transform*>(cur);
}

int Transform::GetSiblingIndex() const {
    if (_parent) {
        auto it = std::find(_parent->_children.begin(), _parent->_children.end(), this);
        return int(it - _parent->_children.begin());
    }
    // A root's index is its place in the scene's list, so a root must belong to a scene here.
    auto& roots = gameObject()->scene()->rootGameObjects();
    auto it = std::find(roots.begin(), roots.end(), gameObject());
    return int(it - roots.begin());
}

void Transform::SetSiblingIndex(int index) {
    if (!_parent) return;  // root order is the scene's creation order
    auto& v = _parent->_children;
    std::erase(v, this);
    // Clamped after the removal, so the index counts among the other children: moving A to 2 in A,
    // B, C leaves B, C, then inserts at the end. No stamp is made, since poses do not depend on
    // sibling order.
    index = std::clamp(index, 0, int(v.size()));
    v.insert(v.begin() + index, this);
}
void Transform::SetAsLastSibling() {
    // The size is one past the last index; SetSiblingIndex clamps it to the end.
    if (_parent) SetSiblingIndex(int(_parent->_children.size()));
}

}  // namespace platform
