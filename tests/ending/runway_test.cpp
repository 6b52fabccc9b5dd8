// The multiplier runway: where its blocks go, what they carry, the diamonds in the gaps, the
// closing block, no two blocks overlapping; and a landing paying out once.
#include <cmath>
#include <vector>

#include "ending/level_ending.hpp"
#include "ending/level_ending_multipl.hpp"
#include "ending_fixture.hpp"
#include "platform/math/random.hpp"
#include "platform/physics/physics_components.hpp"
#include "platform/render/material.hpp"

namespace qf::endingtest {
namespace {

// Ten colours whose red channel is their index, so a tint names the entry it came from.
std::string runway(float minDz, float maxDz, float maxZ, const std::string& extra = "") {
    std::string colours;
    for (int i = 0; i < 10; ++i) colours += (i ? ", [" : "[") + std::to_string(i / 10.0) + ", 0, 0, 1]";
    return R"({"name": "Runway", "components": [{"type": "LevelEnding", "fields": {
        "colors": [)" +
           colours + R"(], "levelEndingMultipl": {"template": "tests/ending/data/block.json"},
        "diamond": {"template": "tests/ending/data/diamond.json"}, "minDz": )" +
           std::to_string(minDz) + R"(, "maxDz": )" + std::to_string(maxDz) + R"(, "maxZ": )" + std::to_string(maxZ) +
           extra + "}}]}";
}

struct Laid {
    Vec3 position;
    Vec3 scale;
    int multiplier;
    std::string label;
    int colour;  // the entry of the list it was tinted with
};

class RunwayTest : public EndingTest {
protected:
    std::vector<Laid> laid() {
        std::vector<Laid> out;
        for (const auto& b : get<LevelEnding>("/Runway").blocks()) {
            const auto* pay = b->component<LevelEndingMultipl>();
            const Color c = b->component<MeshRenderer>()->materialColour();
            out.push_back({b->localPosition(), b->localScale(), pay->multiPl, pay->text->text(),
                           static_cast<int>(std::lround(c.r * 10))});
        }
        return out;
    }
    // Every pair of blocks keeps the clearance between their footprints, on one axis at least.
    void expectNoOverlap(const std::vector<Laid>& blocks) {
        for (std::size_t i = 0; i < blocks.size(); ++i)
            for (std::size_t j = i + 1; j < blocks.size(); ++j) {
                const float reach = (blocks[i].scale.x + blocks[j].scale.x) * 0.5f + 1;
                const Vec3 d = blocks[i].position - blocks[j].position;
                EXPECT_TRUE(std::abs(d.x) >= reach - 1e-4f || std::abs(d.z) >= reach - 1e-4f)
                    << "blocks " << i << " and " << j;
            }
    }
    // The diamonds' distances along the runway.
    std::vector<float> diamondsZ() {
        std::vector<float> out;
        for (const SceneObject* o : at("/Runway").children())
            if (o->name() == "Gem") out.push_back(o->localPosition().z);
        return out;
    }
};

TEST_F(RunwayTest, AFixedSeedLaysTheSameRunway) {
    gameRandom(world).seed(5);
    load(runway(6, 14, 80));
    frames(1);  // laid at the first frame
    // Sides alternate from the left, |x| within [3, 7]; with a step of 1 the multiplier range
    // widens by one per block; scale 7 - 0.3 m; the tint is entry (m AND 10); the closing block
    // is centred, 15 wide, x10, in the last colour, and set on past the last side block so that
    // the two do not overlap (its gap of 8.0 would have).
    const Laid expected[] = {
        {{-6.52086f, 0, 32.2716f}, {6.7f, 0.1f, 6.7f}, 1, "x1", 0},
        {{3.2669f, 0, 43.7481f}, {6.4f, 0.1f, 6.4f}, 2, "x2", 2},
        {{-5.26662f, 0, 53.7222f}, {6.1f, 0.1f, 6.1f}, 3, "x3", 2},
        {{5.76828f, 0, 64.5983f}, {6.7f, 0.1f, 6.7f}, 1, "x1", 0},
        {{-5.50591f, 0, 76.8929f}, {5.5f, 0.1f, 5.5f}, 5, "x5", 0},
        {{5.2537f, 0, 85.2726f}, {5.8f, 0.1f, 5.8f}, 4, "x4", 0},
        {{0, 0, 85.2726f + (5.8f + 15) / 2 + 1}, {15, 0.1f, 15}, 10, "x10", 9},
    };
    const std::vector<Laid> blocks = laid();
    ASSERT_EQ(blocks.size(), std::size(expected));
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        SCOPED_TRACE("block " + std::to_string(i));
        EXPECT_LT(length(blocks[i].position - expected[i].position), 1e-3);
        EXPECT_LT(length(blocks[i].scale - expected[i].scale), 1e-4);
        EXPECT_EQ(blocks[i].multiplier, expected[i].multiplier);
        EXPECT_EQ(blocks[i].label, expected[i].label);
        EXPECT_EQ(blocks[i].colour, expected[i].colour);
    }
    // The rows fill the second half of each gap, one every 2 units, ending 2 before the block.
    const std::vector<float> gems = diamondsZ();
    ASSERT_EQ(gems.size(), 14u);
    EXPECT_NEAR(gems[0], 26.1358f, 1e-3);
    EXPECT_NEAR(gems[2], 30.1358f, 1e-3);
    EXPECT_NEAR(gems[3], 38.0098f, 1e-3);
    EXPECT_EQ(get<LevelEnding>("/Runway").diamondCount(), 14);
    expectNoOverlap(blocks);
}

TEST_F(RunwayTest, BlocksThatWouldOverlapAreSetApartAndTheDiamondsFillTheRealGaps) {
    struct Case {
        float gap;
        float maxZ;
        uint64_t seed;
    } const cases[] = {
        {4, 30, 1},                // every gap closer than two blocks: each block waits for the last to end
        {4, 60, 7},  {10, 40, 1},  // side blocks clear; the closing block would overlap the last of them
        {10, 80, 3}, {1, 30, 2},   // the runner's short gaps
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("gap " + std::to_string(c.gap) + ", length " + std::to_string(c.maxZ));
        gameRandom(world).seed(c.seed);
        load(runway(c.gap, c.gap, c.maxZ));
        frames(1);
        const std::vector<Laid> blocks = laid();
        ASSERT_GE(blocks.size(), 2u);
        expectNoOverlap(blocks);
        // Each row fills the second half of the gap before its block, one every 2 units, ending 2
        // before it: a real gap of 4 or less gets none.
        std::vector<float> expected;
        float before = 20;
        for (std::size_t k = 0; k + 1 < blocks.size(); ++k) {
            const float d = blocks[k].position.z;
            EXPECT_GE(d - before, c.gap - 1e-4f) << "block " << k;
            for (float z = d - (d - before) * 0.5f; z < d - 2; z += 2) expected.push_back(z);
            before = d;
        }
        const std::vector<float> gems = diamondsZ();
        ASSERT_EQ(gems.size(), expected.size());
        for (std::size_t i = 0; i < gems.size(); ++i) EXPECT_NEAR(gems[i], expected[i], 1e-3) << i;
        EXPECT_EQ(blocks.back().multiplier, 10);
        EXPECT_EQ(blocks.back().position.x, 0);
        world.destroy(at("/Runway"));
        world.destroy(at("/Game"));
        frames(1);
    }
    // Too short for a side block: only the closing one, at 20 + gap.
    load(runway(10, 10, 20));
    frames(1);
    ASSERT_EQ(laid().size(), 1u);
    EXPECT_FLOAT_EQ(laid()[0].position.z, 30);
}

TEST_F(RunwayTest, ALadderSetsTheMultipliersAlongTheRunwayAndItsLastStepRepeats) {
    gameRandom(world).seed(4);
    load(runway(9, 9, 70, R"(, "ladder": [2, 3, 5])"));
    frames(1);
    const std::vector<Laid> blocks = laid();
    ASSERT_EQ(blocks.size(), 7u);
    const int multipliers[] = {2, 3, 5, 5, 5, 5, 10};
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(blocks[k].multiplier, multipliers[k]);
        EXPECT_EQ(blocks[k].label, "x" + std::to_string(multipliers[k]));
        // One colour a step, in list order; the closing block keeps the last.
        EXPECT_EQ(blocks[k].colour, k + 1 < blocks.size() ? static_cast<int>(k % 9) : 9);
    }
    expectNoOverlap(blocks);
}

TEST_F(RunwayTest, ALongRunwayRaisesTheCeilingEveryFewBlocks) {
    // (400 / 20) * 0.5 / 10 = 1: still a step of 1; 1000 gives 2.5, which rounds to the even 2.
    gameRandom(world).seed(1);
    load(runway(10, 10, 1000));
    frames(1);
    const LevelEnding& way = get<LevelEnding>("/Runway");
    EXPECT_EQ(way.stepLength(), 2);
    const std::vector<Laid> blocks = laid();
    ASSERT_EQ(blocks.size(), 99u);
    // The ceiling is 1 + (k + 1) / 2 after block k, so blocks 0 to 2 can only draw 1.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(blocks[static_cast<std::size_t>(k)].multiplier, 1) << k;
    int highest = 0;
    for (const Laid& b : blocks) highest = std::max(highest, b.multiplier == 10 ? 0 : b.multiplier);
    EXPECT_EQ(highest, 9) << "side blocks never reach the closing block's 10";
}

TEST_F(RunwayTest, EnablingTheRunwayAgainLaysASecondOne) {
    load(runway(10, 10, 40));
    frames(1);
    SceneObject& way = at("/Runway");
    way.setActive(false);
    way.setActive(true);
    frames(1);
    EXPECT_EQ(get<LevelEnding>("/Runway").blocks().size(), 6u);
}

TEST_F(RunwayTest, ABlockPaysOnceForThePlayersBodyOnly) {
    load(runway(10, 10, 40) + R"(, {"name": "Drone", "layer": "Player"}, {"name": "Crate", "layer": "Default"})");
    play();
    for (int i = 0; i < 10; ++i) game().OnCoinCollect(1);
    const int balance = player().coins;
    SceneObject& block = *get<LevelEnding>("/Runway").blocks().back();
    auto& pay = *block.component<LevelEndingMultipl>();
    at("/Drone").setPosition({1, 2, 3});

    Contact crate;
    crate.otherObject = &at("/Crate");
    pay.collisionEntered(crate);
    EXPECT_FALSE(pay.hit());
    EXPECT_EQ(player().coins, balance);

    Contact drone;
    drone.otherObject = &at("/Drone");
    pay.collisionEntered(drone);
    EXPECT_TRUE(pay.hit());
    EXPECT_EQ(text("/Game/Multiplied"), "100");
    EXPECT_EQ(player().coins, balance + 90);
    EXPECT_EQ(store.getInt("coins", 0), balance + 90) << "saved";
    const SceneObject& confetti = *block.findChild("Confetti");
    EXPECT_TRUE(confetti.activeSelf());
    EXPECT_EQ(confetti.position(), (Vec3{1, 2, 3}));
    EXPECT_TRUE(pay.rb->isKinematic());

    pay.collisionEntered(drone);
    EXPECT_EQ(player().coins, balance + 90) << "a block pays once";

    // Another block touched after the landing pays nothing and shows nothing, but stays put.
    SceneObject& other = *get<LevelEnding>("/Runway").blocks().front();
    ASSERT_NE(&other, &block);
    auto& second = *other.component<LevelEndingMultipl>();
    second.collisionEntered(drone);
    EXPECT_FALSE(second.hit());
    EXPECT_FALSE(other.findChild("Confetti")->activeSelf());
    EXPECT_TRUE(second.rb->isKinematic());
    EXPECT_EQ(text("/Game/Multiplied"), "100");
    EXPECT_EQ(player().coins, balance + 90);
}

}  // namespace
}  // namespace qf::endingtest
