// Field registration of the physics components, for prefabs, clones and state dumps.
#include "platform/data/json.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"

namespace platform {

using RC = RigidbodyConstraints;
// These names are the text form of the flags. StaysPut compares against the literal "FreezeAll",
// so that entry and the test there have to change together.
PLATFORM_REGISTER_ENUM(RigidbodyConstraints, {{"None", RC::None},
                                              {"FreezePositionX", RC::FreezePositionX},
                                              {"FreezePositionY", RC::FreezePositionY},
                                              {"FreezePositionZ", RC::FreezePositionZ},
                                              {"FreezeRotationX", RC::FreezeRotationX},
                                              {"FreezeRotationY", RC::FreezeRotationY},
                                              {"FreezeRotationZ", RC::FreezeRotationZ},
                                              {"FreezePosition", RC::FreezePosition},
                                              {"FreezeRotation", RC::FreezeRotation},
                                              {"FreezeAll", RC::FreezeAll}});

// A frozen or kinematic body stays where it was put until code or a contact moves it; a dynamic one falls.
static bool StaysPut(const Json& fields) {
    // The test reads the field data, not a Rigidbody. A missing key or a value of another type
    // counts as not set: {} gives false, "isKinematic": true gives true, and "isKinematic": 1
    // gives false because it is a number. Of the constraints only the exact string "FreezeAll"
    // counts; "FreezePosition" alone still lets the body turn.
    auto kinematic = fields.find("isKinematic");
    auto constraints = fields.find("constraints");
    return (kinematic != fields.end() && kinematic->is_boolean() && kinematic->get<bool>()) ||
           (constraints != fields.end() && constraints->is_string() && *constraints == "FreezeAll");
}

PLATFORM_REGISTER_COMPONENT(Rigidbody) {
    // Whether a Rigidbody is inert depends on its own field values, so StaysPut is passed as a
    // function. The two velocities come with a getter only, since they are results of the
    // simulation.
    type.InertWhen(&StaysPut)
        .Property("mass", &Rigidbody::mass, &Rigidbody::SetMass)
        .Property("isKinematic", &Rigidbody::isKinematic, &Rigidbody::SetIsKinematic)
        .Property("useGravity", &Rigidbody::useGravity, &Rigidbody::SetUseGravity)
        .Property("constraints", &Rigidbody::constraints, &Rigidbody::SetConstraints)
        .Property("drag", &Rigidbody::drag, &Rigidbody::SetDrag)
        .Property("angularDrag", &Rigidbody::angularDrag, &Rigidbody::SetAngularDrag)
        .Property("maxAngularVelocity", &Rigidbody::maxAngularVelocity, &Rigidbody::SetMaxAngularVelocity)
        .ReadOnly("velocity", &Rigidbody::velocity)
        .ReadOnly("angularVelocity", &Rigidbody::angularVelocity);
}

PLATFORM_REGISTER_COMPONENT(Collider) {
    // Unconditional, unlike Rigidbody: no field value of a collider makes it move by itself.
    type.Inert()
        .Property("isTrigger", &Collider::isTrigger, &Collider::SetIsTrigger)
        .Property("center", &Collider::center, &Collider::SetCenter);
}

PLATFORM_REGISTER_COMPONENT(BoxCollider) {
    // isTrigger and center come from the Collider registration through Base, so each shape lists
    // just its own dimensions.
    type.Base<Collider>().Property("size", &BoxCollider::size, &BoxCollider::SetSize);
}

PLATFORM_REGISTER_COMPONENT(SphereCollider) {
    type.Base<Collider>().Property("radius", &SphereCollider::radius, &SphereCollider::SetRadius);
}

PLATFORM_REGISTER_COMPONENT(CapsuleCollider) {
    type.Base<Collider>()
        .Property("radius", &CapsuleCollider::radius, &CapsuleCollider::SetRadius)
        .Property("height", &CapsuleCollider::height, &CapsuleCollider::SetHeight)
        .Property("direction", &CapsuleCollider::direction, &CapsuleCollider::SetDirection);
}

}  // namespace platform
