// What the libraries carry differently for the sprite assemblies and the
// object classes around them, a row per library.

#include <gtest/gtest.h>

#include <string>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// The expected values of one library, to be compared with its BuildDescriptor. The rows are filled
// by position, so a new field needs its value at the same place in all rows; neighbouring numbers
// or bools that are swapped would still compile.
struct BuildRow {
  const BuildDescriptor* build;
  // Ids of the orbit pair's pieces, the fourth assembly type's kind-2 ring
  // sprite and the trail sprite, mapped from the first two characters'.
  uint32_t piece_sprite;
  // Kept apart from piece_sprite because the two ids need not move by the same amount: 38914 to
  // 38933 is 19, but 45166 to 45373 is 207.
  uint32_t ring_sprite;
  uint32_t end_effect;
  uint32_t gauge;
  uint32_t gauge_mode_2;
  bool defeat_event;
  bool fire_rules;
  uint32_t pod_extent;
  bool barrier_pairs;
  bool single_node_pod;
  bool chain_ring_ignore_flagged;
  OrbitPairVersion orbit_pair;
  uint32_t release_capacity;
  bool long_hits;
};

const BuildRow kRows[] = {
    {&kSelaRuzareraBuild, 38914, 45166, 140, 193024, 189312, true, true, 24, true, false, true,
     OrbitPairVersion::kBase, 3000, false},
    {&kSelaNormalBuild, 38914, 45166, 125, 193024, 189312, false, false, 24, true, false, true,
     OrbitPairVersion::kCommon, 10000, true},
    {&kTamoRuzareraBuild, 38914, 45166, 140, 193024, 189312, true, false, 24, true, false, true,
     OrbitPairVersion::kCommon, 3000, false},
    {&kTamoNormalBuild, 38914, 45166, 140, 193024, 189312, true, false, 24, true, false, true,
     OrbitPairVersion::kCommon, 3000, false},
    {&kAmbrelRuzareraBuild, 38933, 45373, 125, 237568, 233856, false, false, 24, true, false, true,
     OrbitPairVersion::kCommon, 3000, false},
    {&kAmbrelNormalBuild, 38933, 45373, 125, 237568, 233856, false, false, 24, true, false, true,
     OrbitPairVersion::kCommon, 3000, false},
    {&kVostikRuzareraBuild, 38912, 45164, 140, 193024, 189312, false, false, 16, false, true, false,
     OrbitPairVersion::kCommon, 3000, false},
    {&kVostikNormalBuild, 38912, 45164, 140, 193024, 189312, false, false, 16, false, true, false,
     OrbitPairVersion::kCommon, 3000, false},
};

class BuildVariantsTest : public ::testing::TestWithParam<BuildRow> {};

TEST_P(BuildVariantsTest, CarriesItsLibrarysValues) {
  const BuildRow& row = GetParam();
  // The chosen build is shared state: it must be set before Build() and BuildSpriteId() are used,
  // as neither takes a build as argument.
  SetBuild(*row.build);
  const BuildDescriptor& build = Build();
  // Both arguments are ids as the Sela and Tamo rows have them, so there the mapping returns its
  // input, while the Vostik rows expect 2 less for both.
  EXPECT_EQ(BuildSpriteId(38914), row.piece_sprite);
  EXPECT_EQ(BuildSpriteId(45166), row.ring_sprite);
  EXPECT_EQ(build.end_effect_value, row.end_effect);
  EXPECT_EQ(build.core_gauge_maximum, row.gauge);
  EXPECT_EQ(build.core_gauge_maximum_mode_2, row.gauge_mode_2);
  EXPECT_EQ(build.core_defeat_event, row.defeat_event);
  EXPECT_EQ(build.player_state_fire_rules, row.fire_rules);
  EXPECT_EQ(build.pod_node_extent, row.pod_extent);
  EXPECT_EQ(build.barrier_counts_pairs, row.barrier_pairs);
  EXPECT_EQ(build.sweep_pod_single_node, row.single_node_pod);
  EXPECT_EQ(build.chain_ring_ignore_flagged_hits, row.chain_ring_ignore_flagged);
  EXPECT_EQ(build.orbit_pair_update, row.orbit_pair);
  EXPECT_EQ(build.sprite_list_entries, row.release_capacity);
  EXPECT_EQ(build.long_hit_messages, row.long_hits);
}

// The library string becomes the suffix of the test's name. GoogleTest accepts only letters,
// digits and underscores there and wants unique names, so two rows can't share a library.
INSTANTIATE_TEST_SUITE_P(Libraries, BuildVariantsTest, ::testing::ValuesIn(kRows),
                         [](const auto& info) { return std::string(info.param.build->library); });

TEST(BuildSpriteIdTest, SharedSpritesStayAndTheRestMoveByTheLibrarysShift) {
  struct Case {
    const BuildDescriptor* build;
    uint32_t base_id;
    uint32_t id;
  };
  // The cases sit on the edges of the mapping: 999 stays and 1000 moves, by -2 for Vostik (998)
  // and by +19 for Ambrel (1019). 45165 and 45167 take that same +19, though 45166 between them
  // maps to 45373 in kRows.
  const Case cases[] = {
      // The shared sprites below 1,000 are the same everywhere.
      {&kAmbrelNormalBuild, 372, 372},
      {&kVostikRuzareraBuild, 999, 999},
      {&kVostikRuzareraBuild, 1000, 998},
      {&kAmbrelRuzareraBuild, 1000, 1019},
      {&kAmbrelRuzareraBuild, 15803, 15822},
      {&kVostikNormalBuild, 20171, 20169},
      // An exception replaces only its own base id.
      {&kAmbrelNormalBuild, 45165, 45184},
      {&kAmbrelNormalBuild, 45167, 45186},
      {&kTamoRuzareraBuild, 34440, 34440},
      {&kSelaNormalBuild, 20190, 20190},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.build->library) + " " + std::to_string(c.base_id));
    SetBuild(*c.build);
    EXPECT_EQ(BuildSpriteId(c.base_id), c.id);
  }
}

}  // namespace
}  // namespace orvane::module
