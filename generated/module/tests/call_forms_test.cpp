// The routines whose arguments differ between libraries, run from the units
// that call them: a unit's kill scores its points for the destroying player
// in every library's form of the award.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/layer_targets_fixture.h"

namespace orvane::module {
namespace {

// A unit's hit routine, reached at its symbol, and the words of its work
// area that a killing hit reads: the owner at +0 and the hit points (left
// at 1, so a hit of 1 kills).
struct KillRow {
  const char* name;
  const BuildDescriptor* build;
  CodeSymbol hit;
  uint32_t hit_points;
  uint32_t points;
};

const std::vector<KillRow>& KillRows() {
  static const std::vector<KillRow> rows = [] {
    std::vector<KillRow> r;
    for (const BuildDescriptor* b : AllBuilds()) r.push_back({"TimedShooter", b, sym::TimedShooterHit, 56, 410});
    return r;
  }();
  return rows;
}

class KillScoreFormTest : public LayerTargetsTest, public testing::WithParamInterface<KillRow> {
 protected:
  KillScoreFormTest() : LayerTargetsTest(*GetParam().build) {
    PrepareKill();
    for (CodeSymbol s : {sym::SpawnItem, sym::SetVelocityFromAngle, sym::SetObjectTargetTwoWords}) {
      RegisterRoutine(ThisImage(), s);
    }
    UseModuleRoutine(sym::AwardKillScore);
    RegisterRoutine(ThisImage(), sym::AddScore, [this](PPCContext& c, uint8_t*) {
      credits_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4)});
    });
  }
  struct Credit {
    uint32_t player, points;
    bool operator==(const Credit&) const = default;
  };
  std::vector<Credit> credits_;
};

TEST_P(KillScoreFormTest, TheKillCreditsTheDestroyingPlayer) {
  const KillRow& row = GetParam();
  const uint32_t work = Alloc(2048);
  Poke<uint32_t>(work, object_);
  Poke<uint32_t>(work + row.hit_points, 1);
  // The hit record: flags, damage and the attacker, the award record of the
  // kill (flags at +0, the player credited at +8).
  const uint32_t hit = Words({0, 1, attacker_, 0, 0, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(row.hit, hit, 0u, work), 0u);
  const std::vector<Credit> expected{{attacker_, row.points}};
  EXPECT_EQ(credits_, expected);
}

INSTANTIATE_TEST_SUITE_P(Units, KillScoreFormTest, testing::ValuesIn(KillRows()),
                         [](const testing::TestParamInfo<KillRow>& info) {
                           return std::string(info.param.name) + "_" + BuildName({info.param.build, info.index});
                         });

}  // namespace
}  // namespace orvane::module
