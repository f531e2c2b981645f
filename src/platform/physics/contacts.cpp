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
}  // namespace

void WorldImpl::CollectContacts(std::vector<Contact>& out) {
    int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        int points = m->getNumContacts();
        if (points == 0) continue;
        ObjRec* r0 = RecOf(m->getBody0());
        ObjRec* r1 = RecOf(m->getBody1());
        size_t first = out.size();  // this manifold's entries start here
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
            ColliderState* a = swap ? c1 : c0;
            ColliderState* b = swap ? c0 : c1;
            // Points of one manifold mostly belong to one pair: they join its entry at once.
            Contact* key = nullptr;
            for (size_t k = first; k < out.size() && !key; ++k)
                if (out[k].a == a && out[k].b == b) key = &out[k];
            if (!key) {
                key = &out.emplace_back();
                key->a = a;
                key->b = b;
                key->idA = a->id;
                key->idB = b->id;
                key->trigger = trigger;
                key->points.count = 0;
            }
            if (!trigger) {
                glm::vec3 n0 = ToGlm(pt.m_normalWorldOnB);  // from body1 towards body0
                ContactData d;
                d.point = (ToGlm(pt.getPositionWorldOnA()) + ToGlm(pt.getPositionWorldOnB())) * 0.5f;
                d.normal = swap ? -n0 : n0;
                d.separation = pt.getDistance();
                d.impulse = pt.getAppliedImpulse();
                key->points.Add(d);
            }
        }
    }
    auto before = [](const Contact& x, const Contact& y) {
        return x.idA != y.idA ? x.idA < y.idA : x.idB < y.idB;
    };
    // In the order of the pairs' ids, points of one pair in manifold order: a step's few contacts are
    // sorted in place, many with a buffer.
    if (out.size() <= 16) {
        for (size_t k = 1; k < out.size(); ++k)
            for (size_t m = k; m > 0 && before(out[m], out[m - 1]); --m) std::swap(out[m], out[m - 1]);
    } else {
        std::stable_sort(out.begin(), out.end(), before);
    }
    // Merge the entries of one pair (several manifolds, as a compound's children give).
    size_t w = 0;
    for (size_t r = 0; r < out.size(); ++r) {
        if (w > 0 && out[w - 1].idA == out[r].idA && out[w - 1].idB == out[r].idB) {
            const ContactPoints& more = out[r].points;
            for (int k = 0; k < more.count; ++k) out[w - 1].points.Add(more.at[size_t(k)]);
            continue;
        }
        if (w != r) out[w] = out[r];
        ++w;
    }
    out.resize(w);
}

void WorldImpl::DropContacts(const ColliderState* s) {
    std::erase_if(contacts, [s](const Contact& c) { return c.a == s || c.b == s; });
}

namespace {

glm::vec3 VelocityOf(const ColliderState* s) {
    BodyState* b = s->attached ? WorldImpl::StateOf(s->attached) : nullptr;
    if (!b || b->mode == BodyMode::Frozen) return glm::vec3(0);
    // A kinematic body's velocity is derived at the start of the step; a dynamic one's is taken before
    // the solver stopped it.
    return b->mode == BodyMode::Kinematic ? ToGlm(b->body->getLinearVelocity()) : b->velocityBefore;
}

ContactEvent MakeEvent(const Contact& c, bool withPoints) {
    ContactEvent e;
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
void Receivers(Collider* self, Rigidbody* rb, std::vector<Ref<Behaviour>>& out) {
    out.clear();
    auto add = [&out](GameObject* go) {
        if (!go->activeInHierarchy()) return;
        for (auto& comp : go->components())
            if (comp->isBehaviour() && comp->awoken() && !comp->destroyPending())
                out.emplace_back(static_cast<Behaviour*>(comp.get()));
    };
    add(self->gameObject());
    if (rb && rb->gameObject() != self->gameObject()) add(rb->gameObject());
}

// Runs the callbacks of one side of a contact. `receivers` and `points` are storage to fill and use.
void Send(const ContactEvent& e, Kind kind, bool sideA, std::vector<Ref<Behaviour>>& receivers,
          std::vector<ContactPoint>& points) {
    Collider* self = (sideA ? e.a : e.b).get();
    Collider* other = (sideA ? e.b : e.a).get();
    if (!self || !other) return;
    Rigidbody* selfRb = (sideA ? e.rbA : e.rbB).get();
    Rigidbody* otherRb = (sideA ? e.rbB : e.rbA).get();
    Receivers(self, selfRb, receivers);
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
        col.contacts = std::move(points);
        col.contacts.clear();
        if (kind != Kind::Exit)
            for (int k = 0; k < e.points.count; ++k) {
                const ContactData& d = e.points.at[size_t(k)];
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
        if (!selfRef || !otherRef || !WorldImpl::Registered(self) || !WorldImpl::Registered(other)) break;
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
    receivers.clear();
    if (!e.trigger) points = std::move(col.contacts);
}

}  // namespace

void WorldImpl::Deliver(std::vector<Contact>& now) {
    // This step's storage, given back at the end (a step run from a callback allocates its own).
    ContactScratch mine = std::move(scratch);
    std::vector<ContactEvent>& exits = mine.exits;
    std::vector<ContactEvent>& enters = mine.enters;
    std::vector<ContactEvent>& stays = mine.stays;
    exits.clear();
    enters.clear();
    stays.clear();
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
    // The last step's list becomes the next step's storage.
    std::swap(contacts, now);
    now.clear();
    mine.now = std::move(now);
    auto send = [&](const std::vector<ContactEvent>& events, Kind kind) {
        for (const ContactEvent& e : events) {
            Send(e, kind, true, mine.receivers, mine.points);
            Send(e, kind, false, mine.receivers, mine.points);
        }
    };
    send(exits, Kind::Exit);
    send(enters, Kind::Enter);
    send(stays, Kind::Stay);
    exits.clear();
    enters.clear();
    stays.clear();
    scratch = std::move(mine);
}

}  // namespace platform::physics_detail
