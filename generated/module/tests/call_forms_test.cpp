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
// area that a killing hit reads: the owner at +0, the hit points (left at 1,
// so a hit of 1 kills) and any stage word; the hit entry that a final kill
// switches off lies in a block of its own. A unit with a stage left after the
// hit (a crawler that loses its turret) answers 1, a destroyed one 0.
struct KillWord {
  uint32_t offset, value;
};
struct KillRow {
  const char* name;
  const BuildDescriptor* build;
  CodeSymbol hit;
  std::vector<KillWord> words;
  uint32_t entry;  // the offset of the hit entry's word, 0 for none
  uint32_t points;
  uint32_t result;
};

// The crawlers' turret flag: 0 while the turret stands.
constexpr uint32_t kTurretLost = 68;

const std::vector<KillRow>& KillRows() {
  static const std::vector<KillRow> rows = [] {
    std::vector<KillRow> r;
    for (const BuildDescriptor* b : AllBuilds()) {
      // The gunship's strength: +76 in the base work area, +104 in the common one.
      const uint32_t gunship_strength = b->hatch_gunship == HatchGunshipVersion::kBase ? 76 : 104;
      r.push_back({"TimedShooter", b, sym::TimedShooterHit, {{56, 1}}, 0, 410, 0});
      r.push_back({"HatchGunship", b, sym::HatchGunship_OnHit, {{gunship_strength, 1}}, 136, 680, 0});
      r.push_back({"HeavyCrawlerTurret", b, sym::HeavyTurretCrawler_OnHit, {{72, 1}}, 0, 220, 1});
      r.push_back({"HeavyCrawlerHull", b, sym::HeavyTurretCrawler_OnHit, {{72, 1}, {kTurretLost, 1}}, 108, 450, 0});
      r.push_back({"CrawlerTurret", b, sym::TurretCrawler_OnHit, {{72, 1}}, 0, 160, 1});
      r.push_back({"CrawlerHull", b, sym::TurretCrawler_OnHit, {{72, 1}, {kTurretLost, 1}}, 108, 380, 0});
      r.push_back({"UnitK", b, sym::UnitKHit, {{28, 1}}, 60, 2600, 0});
    }
    return r;
  }();
  return rows;
}

class KillScoreFormTest : public LayerTargetsTest, public testing::WithParamInterface<KillRow> {
 protected:
  KillScoreFormTest() : LayerTargetsTest(*GetParam().build) {
    PrepareKill();
    for (CodeSymbol s :
         {sym::SpawnItem, sym::SetVelocityFromAngle, sym::SetObjectTargetTwoWords, sym::AddChildLink, sym::RandomInt}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The wreck's layer sprite pool is full.
    RegisterRoutine(ThisImage(), sym::SpawnLayerSprite, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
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
  for (const KillWord& w : row.words) Poke<uint32_t>(work + w.offset, w.value);
  if (row.entry != 0) Poke<uint32_t>(work + row.entry, Alloc(64));
  // The hit record: flags, damage and the attacker, the award record of the
  // kill (flags at +0, the player credited at +8).
  const uint32_t hit = Words({0, 1, attacker_, 0, 0, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(row.hit, hit, Alloc(64), work), row.result);
  const std::vector<Credit> expected{{attacker_, row.points}};
  EXPECT_EQ(credits_, expected);
}

INSTANTIATE_TEST_SUITE_P(Units, KillScoreFormTest, testing::ValuesIn(KillRows()),
                         [](const testing::TestParamInfo<KillRow>& info) {
                           return std::string(info.param.name) + "_" + BuildName({info.param.build, info.index});
                         });

}  // namespace
}  // namespace orvane::module
