// Contacts after a step: gathered from Bullet's manifolds, diffed against the last step, and delivered
// as enter, stay and exit callbacks to the behaviours on both sides.
#include <algorithm>
#include <vector>

#include "platform/core/behaviour.h"
#include "platform/core/gameobject.h"
#include "platform/physics/collision.h"
#include "platform/physics/world_internal.h"

namespace platform::physics_detail {
namespace {
constexpr float kCollisionTolerance = 0.01f;  // resting contacts hover around zero separation
constexpr int kMaxReportedPoints = 4;
}  // namespace

void WorldImpl::CollectContacts(std::vector<Contact>& out) {
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        ObjRec* r0 = RecOf(m->getBody0());
        ObjRec* r1 = RecOf(m->getBody1());
        for (int j = 0; j < points; ++j) {
            const btManifoldPoint& pt = m->getContactPoint(j);
            ColliderState* c0 = ColliderAt(r0, pt.m_index0);
            ColliderState* c1 = ColliderAt(r1, pt.m_index1);
            if (!c0 || !c1 || c0 == c1) continue;
            // An object destroyed this frame (its removal waits for the frame's end) touches nothing more.
            if (c0->collider->gameObject()->destroyPending() || c1->collider->gameObject()->destroyPending())
                continue;
            bool trigger = c0->trigger || c1->trigger;
            if (pt.getDistance() > (trigger ? 0.f : kCollisionTolerance)) continue;
            if (!LayersCollide(1u << c0->layer, 1u << c1->layer)) continue;
            bool swap = c1->id < c0->id;
            Contact key;
            key.a = swap ? c1 : c0;
            key.b = swap ? c0 : c1;
            key.idA = key.a->id;
            key.idB = key.b->id;
            key.trigger = trigger;
            out.push_back(std::move(key));
            if (!trigger) {
                glm::vec3 n0 = ToGlm(pt.m_normalWorldOnB);  // from body1 towards body0
                ContactData d;
                d.point = (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB())) * 0.5f;
                d.normal = swap ? -n0 : n0;
                d.separation = pt.getDistance();
                d.impulse = pt.getAppliedImpulse();
                out.back().points.push_back(d);
            }
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const Contact& x, const Contact& y) {
        return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
    });
    // Merge the entries of one pair (several points, several manifolds).
    size_t w = 0;
    for (size_t r = 0; r < out.size(); ++r) {
        if (w > 0 && out[w - 1].idA == out[r].idA && out[w - 1].idB == out[r].idB) {
            auto& pts = out[w - 1].points;
            for (auto& p : out[r].points)
                if (pts.size() < size_t(kMaxReportedPoints)) pts.push_back(p);
            continue;
        }
        if (w != r) out[w] = std::move(out[r]);
        ++w;
    }
    out.resize(w);
}

void WorldImpl::DropContacts(const ColliderState* s) {
    std::erase_if(contacts, [s](const Contact& c) { return c.a == s || c.b == s; });
}

namespace {

struct Event {
    bool trigger = false;
    Ref<Collider> a, b;
    Ref<Rigidbody> rbA, rbB;
    glm::vec3 velA{0}, velB{0};
    std::vector<ContactData> points;
};

glm::vec3 VelocityOf(const ColliderState* s) {
    BodyState* b = s->attached ? WorldImpl::StateOf(s->attached) : nullptr;
    if (!b || b->mode == BodyMode::Frozen) return glm::vec3(0);
    // A kinematic body's velocity is derived at the start of the step; a dynamic one's is taken before
    // the solver stopped it.
    return b->mode == BodyMode::Kinematic ? ToGlm(b->body->getLinearVelocity()) : b->velocityBefore;
    return glm::vec3(0);
}

Event MakeEvent(const Contact& c, bool withPoints) {
    Event e;
    e.trigger = c.trigger;
    e.a = Ref<Collider>(c.a->collider);
    e.b = Ref<Collider>(c.b->collider);
    e.rbA = Ref<Rigidbody>(c.a->attached);
    e.rbB = Ref<Rigidbody>(c.b->attached);
    e.velA = VelocityOf(c.a);
    e.velB = VelocityOf(c.b);
    if (withPoints) e.points = c.points;
    return e;
}

enum class Kind { Enter, Stay, Exit };

// Behaviours of the receiving collider's object, then of its rigidbody's object when that is another one.
std::vector<Ref<Behaviour>> Receivers(Collider* self, Rigidbody* rb) {
    std::vector<Ref<Behaviour>> out;
    auto add = [&out](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        for (auto& comp : go->components())
            if (comp->isBehaviour() && comp->awoken() && !comp->destroyPending())
                out.emplace_back(static_cast<Behaviour*>(comp.get()));
    };
    add(self->gameObject());
    if (rb && rb->gameObject() != self->gameObject()) add(rb->gameObject());
    return out;
}

void Send(const Event& e, Kind kind, bool sideA) {
    Collider* self = (sideA ? e.a : e.b).get();
    Collider* other = (sideA ? e.b : e.a).get();
    if (!self || !other) return;
    Rigidbody* selfRb = (sideA ? e.rbA : e.rbB).get();
    Rigidbody* otherRb = (sideA ? e.rbB : e.rbA).get();
    auto receivers = Receivers(self, selfRb);
    if (receivers.empty()) return;
    Collision col;
    if (!e.trigger) {
        col.collider = other;
        col.rigidbody = otherRb;
        col.gameObject = other->gameObject();
        col.transform = otherRb ? otherRb->transform() : other->transform();
        col.thisCollider = self;
        float sign = sideA ? 1.f : -1.f;
        col.relativeVelocity = sideA ? e.velB - e.velA : e.velA - e.velB;
        if (kind != Kind::Exit)
            for (const ContactData& d : e.points) {
                ContactPoint p;
                p.point = d.point;
                p.normal = d.normal * sign;
                p.separation = d.separation;
                p.thisCollider = self;
                p.otherCollider = other;
                col.contacts.push_back(p);
                col.impulse += p.normal * d.impulse;
            }
    }
    Ref<Collider> selfRef(self), otherRef(other);
    for (auto& r : receivers) {
        // A callback may switch off either collider: its remaining contacts end without callbacks.
        if (!selfRef || !otherRef || !WorldImpl::Registered(self) || !WorldImpl::Registered(other)) return;
        Behaviour* b = r.get();
        if (!b || !b->gameObject()->activeInHierarchy()) continue;
        if (e.trigger) {
            if (kind == Kind::Enter)
                b->OnTriggerEnter(other);
            else if (kind == Kind::Stay)
                b->OnTriggerStay(other);
            else
                b->OnTriggerExit(other);
        } else {
            if (kind == Kind::Enter)
                b->OnCollisionEnter(col);
            else if (kind == Kind::Stay)
                b->OnCollisionStay(col);
            else
                b->OnCollisionExit(col);
        }
    }
}

}  // namespace

void WorldImpl::Deliver(std::vector<Contact>& now) {
    std::vector<Event> exits, enters, stays;
    size_t i = 0, j = 0;
    auto before = [](const Contact& x, const Contact& y) {
        return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
    };
    while (i < contacts.size() || j < now.size()) {
        if (j == now.size() || (i < contacts.size() && before(contacts[i], now[j]))) {
            const Contact& gone = contacts[i++];
            // Contacts of an object being destroyed end silently, as its removal will.
            if (gone.a->collider->gameObject()->destroyPending() ||
                gone.b->collider->gameObject()->destroyPending())
                continue;
            exits.push_back(MakeEvent(gone, false));
        } else if (i == contacts.size() || before(now[j], contacts[i])) {
            enters.push_back(MakeEvent(now[j++], true));
        } else {
            // A pair that turns from trigger to solid (or back) ends one kind of contact and starts the
            // other.
            if (contacts[i].trigger != now[j].trigger) {
                exits.push_back(MakeEvent(contacts[i], false));
                enters.push_back(MakeEvent(now[j], true));
            } else {
                stays.push_back(MakeEvent(now[j], true));
            }
            ++i;
            ++j;
        }
    }
    // The new state stands before any callback runs: colliders switched off inside them leave it at once.
    contacts = std::move(now);
    for (const Event& e : exits) {
        Send(e, Kind::Exit, true);
        Send(e, Kind::Exit, false);
    }
    for (const Event& e : enters) {
        Send(e, Kind::Enter, true);
        Send(e, Kind::Enter, false);
    }
    for (const Event& e : stays) {
        Send(e, Kind::Stay, true);
        Send(e, Kind::Stay, false);
    }
}

}  // namespace platform::physics_detail
