// The part break-up steps: the four particles and the piece of each member
// at its position and depth, the parent's link record (linked at 1, with
// the effect when its value is 0, nothing for other values), the drifting
// part's pop sound and the satellite's hit boxes.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "generated/module/tests/part_objects_fixture.h"

namespace orvane::module::part_break_up_tests {
namespace {

struct Member {
  const char* name;
  CodeSymbol step;
  uint32_t quiet;                          // the second argument (PartBreakStepB's)
  uint32_t owner_word, x_word, list_word;  // list_word 0: none
  uint32_t kind, link;
  bool sound;
};
const Member kMembers[] = {
    {"A", sym::PartBreakStepA, 0, 172, 16, 200, 5, kFirstLink, false},
    {"BLoud", sym::PartBreakStepB, 0, 60, 8, 0, 6, kSecondLink, true},
    {"BQuiet", sym::PartBreakStepB, 1, 60, 8, 0, 6, kSecondLink, false},
    {"C", sym::PartBreakStepC, 0, 188, 12, 0, 6, kSecondLink, false},
};

struct LinkCase {
  const char* name;
  std::vector<uint32_t> link;  // enabled, value, a, b, c
  bool linked, effect;
};
const LinkCase kLinks[] = {
    {"Idle", {0, 0, 7, 8, 9}, false, false},
    {"EndedWithoutHitterValue", {1, 0, 7, 8, 9}, true, true},
    {"EndedWithHitterValue", {1, 5, 7, 8, 9}, true, false},
    {"EndedByTimeOut", {2, 0, 7, 8, 9}, false, false},
};

class BreakUpTest : public PartObjectTest, public ::testing::WithParamInterface<std::tuple<Member, LinkCase>> {};

TEST_P(BreakUpTest, LeavesParticlesAndAPieceAndFollowsTheLink) {
  const Member& m = std::get<0>(GetParam());
  const LinkCase& l = std::get<1>(GetParam());
  Poke<uint32_t>(work_, parent_work_);
  Poke<uint32_t>(work_ + m.owner_word, object_);
  Poke<int32_t>(work_ + m.x_word, 40 * kU);
  Poke<int32_t>(work_ + m.x_word + 4, 90 * kU);
  const uint32_t list = NewHitArea(1);
  Poke<uint32_t>(list + 8, 1);
  if (m.list_word) Poke<uint32_t>(work_ + m.list_word, list);
  Poke<uint32_t>(object_ + 12, 0x1234);  // the link word
  Poke<int32_t>(object_ + 168, 100);
  Poke<int32_t>(object_ + 184, 3);
  Poke<int32_t>(object_ + 172, -1);
  SetLink(m.link, l.link);
  const uint32_t seed = WordAt(sym::RandomSeed);

  Call(m.step, work_, m.quiet);

  ASSERT_EQ(Calls(sym::NewParticle), 4u);
  for (const auto& call : CallsOf(sym::NewParticle)) {
    EXPECT_EQ(call.r[0], 0u);
    EXPECT_EQ(call.r[1], 104u);
  }
  ASSERT_EQ(pieces_.size(), 1u);
  EXPECT_EQ(pieces_[0].kind, m.kind);
  EXPECT_EQ(pieces_[0].parameter, 105u);
  EXPECT_EQ(pieces_[0].x, 40 * kU);
  EXPECT_EQ(pieces_[0].y, 90 * kU);
  EXPECT_EQ(pieces_[0].routine_word, m.kind);
  EXPECT_EQ(pieces_[0].parameter_word, 105u);

  const auto targets = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(targets.size(), l.linked ? 1u : 0u);
  if (l.linked) {
    EXPECT_EQ(targets[0].r[0], pieces_[0].record);
    EXPECT_EQ(targets[0].r[1], 0x1234u);
    for (uint32_t i = 1; i < 5; ++i) EXPECT_EQ(targets[0].r[1 + i], l.link[i]);
  }
  const auto effects = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(effects.size(), l.effect ? 1u : 0u);
  if (l.effect) {
    EXPECT_EQ(effects[0].r[0], 0u);
    EXPECT_EQ(effects[0].r[1], 140u);
    EXPECT_EQ(effects[0].r[2], 0u);
  }

  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), m.sound ? 1u : 0u);
  if (m.sound) {
    EXPECT_EQ(sounds[0].r[0], 5u);
    EXPECT_EQ(sounds[0].r[1], 93u);
    EXPECT_EQ(sounds[0].r[2], 40u);
    EXPECT_EQ(sounds[0].r[3], 32u);
  }
  EXPECT_EQ(Peek<uint32_t>(list + 8), m.list_word ? 0u : 1u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
}

INSTANTIATE_TEST_SUITE_P(Members, BreakUpTest,
                         ::testing::Combine(::testing::ValuesIn(kMembers), ::testing::ValuesIn(kLinks)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + std::get<1>(info.param).name;
                         });

class BreakUpDepthTest : public PartObjectTest {};

// The override wins as soon as it is not negative, 0 included.
TEST_F(BreakUpDepthTest, DepthFollowsTheOverrideRule) {
  const struct {
    int32_t override_word;
    uint32_t particle_depth;
  } kRows[] = {{-1, 104}, {0, 8}, {50, 58}};
  for (const auto& row : kRows) {
    Poke<uint32_t>(work_, parent_work_);
    Poke<uint32_t>(work_ + 188, object_);
    Poke<int32_t>(object_ + 168, 100);
    Poke<int32_t>(object_ + 184, 3);
    Poke<int32_t>(object_ + 172, row.override_word);
    Poke<int32_t>(object_ + 188, 7);
    pieces_.clear();
    const size_t before = Calls(sym::NewParticle);
    Call(sym::PartBreakStepC, work_);
    EXPECT_EQ(CallsOf(sym::NewParticle)[before].r[1], row.particle_depth) << row.override_word;
    EXPECT_EQ(pieces_.at(0).parameter, row.particle_depth + 1) << row.override_word;
  }
}

// A satellite set up without a list record breaks up all the same.
TEST_F(BreakUpDepthTest, SatelliteWithoutListRecordClearsNothing) {
  Poke<uint32_t>(work_, parent_work_);
  Poke<uint32_t>(work_ + 172, object_);
  Call(sym::PartBreakStepA, work_);
  EXPECT_EQ(Calls(sym::NewParticle), 4u);
  EXPECT_EQ(pieces_.size(), 1u);
}

// ---- per library ------------------------------------------------------------

class BreakUpLibraryTest : public PartObjectTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BreakUpLibraryTest() : PartObjectTest(*GetParam()) { RegisterRoutine(ThisImage(), sym::SetObjectTargetTwoWords); }
  bool TwoWordLink() const { return GetParam()->target_link == TargetLinkVersion::kTwoWords; }
};

// A satellite's break-up, and in the libraries of the common build a
// formation unit's on its last hit, link the piece to the parent's hitter in
// the library's own link form: where the link routine takes the hitter's
// two words alone it is handed those (value 0, hitter 7), elsewhere the
// object's link word and all four. The end effect is 140 for the
// satellite; the formation unit's is 125 in the first character's normal
// module.
TEST_P(BreakUpLibraryTest, LinksInTheLibrarysFormWithItsEndEffect) {
  const bool common = GetParam() != &kSelaRuzareraBuild;
  EXPECT_EQ(ThisImage().RoutineOf(sym::Group3bObjectDDestroy) != nullptr, common);
  struct Row {
    CodeSymbol step;
    uint32_t effect;
  };
  std::vector<Row> rows = {{sym::PartBreakStepA, 140}};
  if (common) rows.push_back({sym::Group3bObjectDDestroy, GetParam() == &kSelaNormalBuild ? 125u : 140u});
  for (const Row& row : rows) {
    SCOPED_TRACE(ThisImage().symbols()[row.step.index].name);
    ClearCalls();
    pieces_.clear();
    Poke<uint32_t>(work_, parent_work_);
    Poke<uint32_t>(work_ + 172, object_);
    Poke<int32_t>(work_ + 16, 40 * kU);
    Poke<int32_t>(work_ + 20, 90 * kU);
    Poke<uint32_t>(object_ + 12, 0x1234);  // the link word
    SetLink(kFirstLink + GetParam()->unit_c_tail_shift, {1, 0, 7, 8, 9});

    Call(row.step, work_);

    ASSERT_EQ(pieces_.size(), 1u);
    EXPECT_EQ(pieces_[0].kind, 5u);
    const auto two = CallsOf(sym::SetObjectTargetTwoWords);
    const auto six = CallsOf(sym::SetObjectTarget);
    ASSERT_EQ(two.size(), TwoWordLink() ? 1u : 0u);
    ASSERT_EQ(six.size(), TwoWordLink() ? 0u : 1u);
    if (TwoWordLink()) {
      EXPECT_EQ(two[0].r[0], pieces_[0].record);
      EXPECT_EQ(two[0].r[1], 0u);
      EXPECT_EQ(two[0].r[2], 7u);
    } else {
      EXPECT_EQ(six[0].r[0], pieces_[0].record);
      EXPECT_EQ(six[0].r[1], 0x1234u);
      const uint32_t words[] = {0, 7, 8, 9};
      for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(six[0].r[2 + i], words[i]);
    }
    const auto effects = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_EQ(effects[0].r[1], row.effect);
  }
}

INSTANTIATE_TEST_SUITE_P(Libraries, BreakUpLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module::part_break_up_tests
