/*
 * Totals what the earned skills give for one effect, from the resources manager's ordered list and
 * the persisted skill index. The sum is worked out on every call, so a change of the index shows
 * in the next one.
 */
#include "levels/skill.h"

#include <algorithm>

#include "core/datamanager.h"
#include "levels/resourcesmanager.h"

namespace Varnholt {

float Skill::Earned(Effect e) {
    if (!RESOURCESMANAGER || !DATAMANAGER) return 0;
    const auto& skills = RESOURCESMANAGER->unlockableSkills;
    // Keeps a persisted index larger than the list from reading past its end.
    int earned = std::min(DATAMANAGER->GetSkillIndex(), int(skills.size()));
    float sum = 0;
    // Skills with the same effect add up: amounts 0.3 and 0.2 among the earned ones give 0.5.
    // Empty list entries are passed over.
    for (int i = 0; i < earned; ++i)
        if (Skill* s = skills[size_t(i)].get(); s && s->effect == e) sum += s->amount;
    return sum;
}

}  // namespace Varnholt

#include "platform/data/registry.h"
PLATFORM_REGISTER_ENUM(Varnholt::Skill::Effect, {{"None", Varnholt::Skill::Effect::None},
                                                 {"LongerCharge", Varnholt::Skill::Effect::LongerCharge},
                                                 {"FasterPilot", Varnholt::Skill::Effect::FasterPilot},
                                                 {"StartingBomb", Varnholt::Skill::Effect::StartingBomb},
                                                 {"StartingCharge", Varnholt::Skill::Effect::StartingCharge},
                                                 {"QuickCooldown", Varnholt::Skill::Effect::QuickCooldown}});
PLATFORM_REGISTER_COMPONENT(Varnholt::Skill) {
    using Varnholt::Skill;
    type.Field("sprite", &Skill::sprite)
        .Field("addAmout", &Skill::addAmout)
        .Field("title", &Skill::title)
        .Field("effect", &Skill::effect)
        .Field("amount", &Skill::amount);
}
