#pragma once
// Transform: position, rotation and scale in a parent-child hierarchy; world pose cached and versioned.
#include <cstdint>
#include <string_view>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/core/component.h"

namespace platform {

enum class Space { Self, World };

class Transform;

// Learns of a change to a watched transform's own local pose, scale or parent (not of an ancestor's move):
// a system that keeps objects in their parent's frame (the physics world's index of far static objects)
// needs only these to know what moved within the frame.
class ATransformWatcher {
  public:
    virtual void OnLocalChange(Transform& t) = 0;

  protected:
    ~ATransformWatcher() = default;
};

class Transform final : public Component {
  public:
    Transform() = default;

    glm::vec3 localPosition() const { return _localPosition; }
    void SetLocalPosition(const glm::vec3& p);
    glm::quat localRotation() const { return _localRotation; }
    void SetLocalRotation(const glm::quat& q);
    glm::vec3 localScale() const { return _localScale; }
    void SetLocalScale(const glm::vec3& s);
    glm::vec3 localEulerAngles() const;
    void SetLocalEulerAngles(const glm::vec3& degrees);
    void SetLocalPositionAndRotation(const glm::vec3& p, const glm::quat& q);

    glm::vec3 position() const;
    void SetPosition(const glm::vec3& p);
    glm::quat rotation() const;
    void SetRotation(const glm::quat& q);
    glm::vec3 eulerAngles() const;
    void SetEulerAngles(const glm::vec3& degrees);
    void SetPositionAndRotation(const glm::vec3& p, const glm::quat& q);
    glm::vec3 lossyScale() const;

    glm::vec3 forward() const;  // local +z in world space
    glm::vec3 right() const;    // local +x
    glm::vec3 up() const;       // local +y

    const glm::mat4& localToWorldMatrix() const;
    glm::mat4 worldToLocalMatrix() const;
    glm::vec3 TransformPoint(const glm::vec3& p) const;
    glm::vec3 InverseTransformPoint(const glm::vec3& p) const;
    glm::vec3 TransformDirection(const glm::vec3& d) const;
    glm::vec3 InverseTransformDirection(const glm::vec3& d) const;

    void Translate(const glm::vec3& delta, Space space = Space::Self);
    void Rotate(const glm::vec3& eulerDegrees, Space space = Space::Self);
    void Rotate(const glm::vec3& axis, float degrees, Space space = Space::Self);
    void RotateAround(const glm::vec3& point, const glm::vec3& axis, float degrees);
    void LookAt(const glm::vec3& target, const glm::vec3& worldUp = {0, 1, 0});

    Transform* parent() const { return _parent; }
    // Keeps the world pose when worldPositionStays, else keeps the local values.
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root() const;
    int childCount() const { return int(_children.size()); }
    Transform* GetChild(int index) const { return _children.at(size_t(index)); }
    const std::vector<Transform*>& children() const { return _children; }
    // A child by name, or a path "a/b/c" of names below this transform.
    Transform* Find(std::string_view path) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;  // true for itself too

    // Grows whenever this transform's world pose may have changed (its own change or an ancestor's);
    // engine systems compare it. Read up the parent chain.
    uint64_t worldVersion() const;
    // Changes with this transform's own values or its parent, and with nothing else (a parent's move leaves
    // it): a pose kept in the parent's frame is current while it stays.
    uint64_t localVersion() const { return _stamp; }

    // One watcher at a time (nullptr: none), told of this transform's own changes as they happen.
    void SetWatcher(ATransformWatcher* w) { _watcher = w; }
    ATransformWatcher* watcher() const { return _watcher; }

  private:
    friend class GameObject;
    friend class Scene;
    void MarkDirty();
    void Changed();  // this transform's own change: its watcher hears of it, it takes a new stamp
    void Recompute() const;

    glm::vec3 _localPosition{0};
    glm::quat _localRotation{1, 0, 0, 0};
    glm::vec3 _localScale{1};
    Transform* _parent = nullptr;
    std::vector<Transform*> _children;
    mutable glm::mat4 _world{1};
    mutable glm::quat _worldRotation{1, 0, 0, 0};
    mutable glm::vec3 _worldScale{1};
    uint64_t _stamp = 1;             // when its own values last changed (a global count)
    mutable uint64_t _computed = 0;  // the world version the cached pose was computed for
    mutable glm::mat4 _inverse{1};   // worldToLocalMatrix, for the world version _inverseFor
    mutable uint64_t _inverseFor = 0;
    ATransformWatcher* _watcher = nullptr;
};

}  // namespace platform
