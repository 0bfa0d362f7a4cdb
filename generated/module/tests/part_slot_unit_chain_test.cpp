// The seven-part-slot unit from its set-up to its defeat: a destroyed part
// bursts through the task manager, then the body's strongest hit defeats
// the unit.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/part_slot_unit_fixture.h"

namespace orvane::module {
namespace {

using namespace part_slot;

TEST_F(PartSlotUnitTest, APartBurstsAndTheBodyFallsThroughTheTaskManager) {
  SetWord(sym::OneShotEnabled, 1);
  SetWord(sym::OneShotCount, 8);
  Init(1);
  ASSERT_NE(manager_, 0u);
  Poke<uint32_t>(object_ + 12, 0xC1A55);
  const uint32_t attacker = Attacker();
  for (uint32_t k = 0; k < 13; ++k) {
    SetWord(sym::SlotBurstTable, 80 + k, 9 * k);
    SetWord(sym::SlotBurstTable, 0x10000u * k, 9 * k + 2);
  }
  const uint32_t part = work_ + kSlotParts + 84 * 3;
  Poke<int32_t>(part + 12, 0x700000);
  Poke<int32_t>(part + 16, 0x900000);
  Poke<int32_t>(work_ + kMuzzles + 20 * 4 + 8, 64);

  // The part of slot 6 takes a hit that destroys it.
  const uint32_t report = Report(SlotWord(6, kHealth), attacker);
  EXPECT_EQ(Call<uint32_t>(sym::PartHitHandler6, report, 0u, object_), 1u);
  EXPECT_EQ(SlotWord(6, kDestroyed), 1);
  EXPECT_EQ(Peek<uint32_t>(Link(3) + 8), attacker);
  ASSERT_EQ(awards_.size(), 1u);
  EXPECT_EQ(awards_[0].args, (std::vector<uint32_t>{object_, report, 150000}));

  // Its burst: the starter's frame, then 13 phases every third frame.
  SetSeed(0xBEEF);
  HostSeed seed{0xBEEF};
  Frame();
  ASSERT_EQ(CallsOf(sym::PushSoundCommandC).size(), 1u);
  uint32_t frames = 0;
  while (!Tasks(20).empty() && frames < 60) {
    Frame();
    ++frames;
  }
  EXPECT_EQ(frames, 37u);
  ASSERT_EQ(spawns_.size(), 26u);
  ASSERT_EQ(particles_.size(), 39u);
  const auto targets = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(targets.size(), 13u);
  for (uint32_t k = 0; k < 13; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(spawns_[2 * k].kind, 80 + k);
    EXPECT_EQ(spawns_[2 * k].x, 0x700000 + 0x10000 * static_cast<int32_t>(k));
    EXPECT_EQ(spawns_[2 * k + 1].y, 0x900000);
    EXPECT_EQ(targets[k].r[1], 0xC1A55u);
    EXPECT_EQ(targets[k].r[3], attacker);
    for (uint32_t d = 0; d < 7; ++d) seed.Next();
  }
  EXPECT_EQ(Seed(), seed.seed);
  EXPECT_EQ(Peek<uint32_t>(part + 68), 1u);

  // The body: two hits in one frame, the stronger one kept; its box hit
  // flashes the body as the damage runs out its hit points.
  SetSlotWord(0, kHealth, 500);
  SetSlotWord(0, offsetof(PartSlot, flash_counter), 1);
  Poke<uint32_t>(Node(0, 0) + 20, 1);
  Poke<uint32_t>(attacker + 20, 9);  // a link value, in mode 1: the request goes through it
  const uint32_t strong = Report(600, attacker);
  Call<uint32_t>(sym::KeepStrongestHitB, strong, 0u, object_);
  Call<uint32_t>(sym::KeepStrongestHitB, Report(100), 0u, object_);
  Start(sym::SlotBurstStarter5);
  Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
  awards_.clear();
  ClearCalls();
  Call(sym::PartSlotUnitUpdate, object_);

  EXPECT_EQ(SlotWord(0, kHealth), 0);
  EXPECT_EQ(SlotWord(0, kDestroyed), 1);
  EXPECT_EQ(WorkWord(offsetof(PartSlotUnitWork, defeated)), 1u);
  EXPECT_EQ(Peek<uint32_t>(work_ + kBodyLink + 8), attacker);
  EXPECT_EQ(Peek<uint32_t>(work_ + kBodyLink + 4), 9u);
  ASSERT_EQ(awards_.size(), 1u);
  EXPECT_EQ(awards_[0].args, (std::vector<uint32_t>{object_, work_ + kHit, 200000}));
  const auto requests = CallsOf(sym::SetRequestWord);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].r[0], 304u);
  EXPECT_EQ(requests[0].r[1], attacker);
  EXPECT_EQ(requests[0].r[2], 9u);
  // The three pools emptied, the defeat sequence started, event 6 raised.
  EXPECT_TRUE(Tasks(20).empty());
  EXPECT_EQ(Tasks(5), std::vector<uint32_t>{Addr(sym::DefeatSequenceStarter)});
  const TaskManager& m = *gp<TaskManager>(manager_);
  for (const TaskRecord& r : m.pool30) EXPECT_EQ(r.state.get(), 0u);
  const auto signals = CallsOf(sym::SignalOneShotEvent);
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(signals[0].r[0], 6u);
  for (uint32_t s = 0; s < 7; ++s) {
    if (Entry(s) != 0) {
      EXPECT_EQ(Peek<uint32_t>(Entry(s) + 8), 0u);
    }
  }
  // The frame's flash pass still ran: the body's hit flashes on its second
  // hit frame; the gauge shows the body gone.
  EXPECT_EQ(static_cast<uint32_t>(SlotWord(0, kColour)), 0xC0C000u);
  EXPECT_EQ(SlotWord(0, offsetof(PartSlot, flash_counter)), 2);
  EXPECT_EQ(WordAt(sym::GaugeBlock, 18), 0u);
  EXPECT_EQ(WordAt(sym::GaugeBlock, 10), 61248u);
}

}  // namespace
}  // namespace orvane::module
