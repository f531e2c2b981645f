// What the bot reads of the walls ahead on the real prefabs: which tool breaks each, where standing lets
// that tool break it in time, and which tools to use now.
#include "bot/hazardsense.h"
#include "hazards/walls.h"
#include "pilot/pilot_world.h"

using namespace platform;
using namespace Varnholt;
using namespace pilot_test;

namespace {

class HazardSenseTest : public PilotWorld {};

}  // namespace

TEST_F(HazardSenseTest, EachWallKindIsBrokenByItsToolFromWhereThatToolReaches) {
    MapSpec spec;
    spec.children = Instance("Prefabs/Wall", {0, 6.5f, 40}) + ", " +
                    Instance("Prefabs/WallSpiked", {-16, 6.5f, 30}) + ", " +
                    Instance("Prefabs/WallArmoured", {16, 6.5f, 10});
    Load(spec);
    HazardSense sense;
    sense.Read(map(), mapT()->position().x, mecha()->gameObject());
    ASSERT_EQ(sense.walls().size(), 3u);
    auto find = [&](float centre) {
        for (size_t i = 0; i < sense.walls().size(); ++i) {
            const auto& w = sense.walls()[i];
            if (w.x0 < centre && centre < w.x1) return int(i);
        }
        return -1;
    };
    int plain = find(0), spiked = find(-16), armoured = find(16);
    ASSERT_GE(plain, 0);
    ASSERT_GE(spiked, 0);
    ASSERT_GE(armoured, 0);
    EXPECT_TRUE(sense.walls()[plain].drillable && sense.walls()[plain].shootable);
    EXPECT_FALSE(sense.walls()[spiked].drillable) << "its stakes keep the drill out of reach";
    EXPECT_TRUE(sense.walls()[spiked].shootable);
    EXPECT_TRUE(sense.walls()[armoured].drillable);
    EXPECT_FALSE(sense.walls()[armoured].shootable) << "its grille stops bullets";

    // The gun is on the right arm: a spiked wall breaks only when it stands in front of the muzzle.
    auto* gun = mecha()->GetComponentInChildren<ArmGun>();
    float gunX = gun->shootPos->position().x - mecha()->transform()->position().x;
    ASSERT_GT(gunX, 1.f);
    EXPECT_TRUE(sense.Clears(spiked, -16 - gunX));
    EXPECT_FALSE(sense.Clears(spiked, -16 + 3.5f)) << "the muzzle beyond the wall's edge";
    EXPECT_TRUE(sense.Clears(armoured, 14)) << "the drill takes whatever the body would meet";
    EXPECT_FALSE(sense.Clears(-1, 0));

    // Standing at 0: the plain wall 40 ahead is in the gun's range, not yet in the drill's.
    HazardSense::Tools t = sense.Choose(0, true);
    EXPECT_TRUE(t.gun);
    EXPECT_FALSE(t.drill);
    EXPECT_FALSE(t.bomb) << "40 ahead is beyond a throw's range";
    // In front of the armoured wall 10 ahead: drill, no gun, a bomb if one is at hand.
    t = sense.Choose(16, true);
    EXPECT_TRUE(t.drill);
    EXPECT_FALSE(t.gun);
    EXPECT_FALSE(sense.Choose(16, false).bomb);
}
