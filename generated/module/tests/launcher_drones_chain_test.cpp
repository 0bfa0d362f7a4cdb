// The dropping launcher and its swarm drones run whole through the frame
// step: the launcher is started from the type table, waits 272 frames,
// falls for 47, lands and launches drones through the type table; each
// drone takes its launcher as its parent from its start block; the
// launcher is shot down, and every drone still watching it bursts with the
// launcher's kill in the next frame and is released the frame after.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <vector>

#include "generated/module/enemies/dropping_launcher.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tests/launcher_fixture.h"

namespace orvane::module {
namespace launcher_chain_cases {

constexpr uint32_t kLauncherType = 7;
constexpr int32_t kLauncherX = 160 * 0x10000, kLauncherY = 0;
constexpr uint32_t kLandingFrame = 1 + 272 + 47;
// The launches up to the kill: points 15 to 10, on the landing frame and
// then 7, 15, 23, 31 and 39 frames after it, before any drone's first
// offspring is due.
constexpr uint32_t kLaunchAfter[] = {0, 7, 15, 23, 31, 39};
constexpr uint32_t kKillFrame = kLandingFrame + 40;

class LauncherDronesChainTest : public LauncherTest {
 protected:
  LauncherDronesChainTest() {
    UseModuleRoutine(sym::StartListedObject);
    Poke<uint32_t>(object_, 0);
    SetWord(sym::ObjectTypeTable, Addr(sym::DropLauncher_Init), kLauncherType);
    SetWord(sym::ObjectTypeTable, Addr(sym::SwarmDrone_Init), kDroneType);
    SetWord(sym::SwarmDroneCount, 0);
    away_within = 1000 * kPx;
  }

  uint32_t Record(uint32_t index) { return Addr(sym::ObjectTable) + index * kObjectRecordSize; }
  void Frame() { Call(sym::RunFrameStep); }
  // The draws of one launch and of the drone's set-up in the same pass.
  void LaunchDraws(HostSeed& s, uint32_t& side) {
    s.Next();
    if ((side & 1) != 0) s.Next();
    ++side;
    for (int i = 0; i < 5; ++i) s.Next();
  }
};

TEST_F(LauncherDronesChainTest, DronesLaunchedByTheLauncherBurstWithItsKill) {
  ASSERT_EQ(Call<uint32_t>(sym::StartListedObject, kLauncherType, kLauncherX, kLauncherY, 0u) != 0, true);
  const uint32_t launcher = Record(0);
  Frame();
  const uint32_t launcher_work = Work(launcher);
  ASSERT_NE(launcher_work, 0u);
  uint32_t side = seed.Next() & 1;
  EXPECT_EQ(Seed(), seed.seed);

  size_t launched = 0;
  for (uint32_t f = 2; f < kKillFrame; ++f) {
    SCOPED_TRACE(f);
    Frame();
    if (f == kLandingFrame) {
      for (int i = 0; i < 4 * 3 + 9 * 4; ++i) seed.Next();
    }
    if (launched < std::size(kLaunchAfter) && f == kLandingFrame + kLaunchAfter[launched]) {
      LaunchDraws(seed, side);
      ++launched;
    }
    EXPECT_EQ(Seed(), seed.seed);
    EXPECT_EQ(Int(launcher_work + 12) > 0, f < kLandingFrame);
    EXPECT_EQ(WordAt(sym::SwarmDroneCount), launched);
  }
  ASSERT_EQ(launched, std::size(kLaunchAfter));

  // Each drone holds the launcher as its parent, from its start block.
  std::vector<uint32_t> drones;
  for (uint32_t i = 1; i <= launched; ++i) {
    SCOPED_TRACE(i);
    const uint32_t drone = Record(i);
    const uint32_t work = Work(drone);
    ASSERT_NE(work, 0u);
    drones.push_back(drone);
    const uint32_t k = 16 - i;
    EXPECT_EQ(Peek<uint32_t>(drone + 4), kDroneType);
    EXPECT_EQ(Peek<uint32_t>(drone + 120 + 12), 120u);
    EXPECT_EQ(Peek<uint32_t>(drone + 120 + 24), 1u);
    EXPECT_EQ(Peek<uint32_t>(drone + 120 + 28), 15 - k);
    EXPECT_EQ(Peek<uint32_t>(drone + 120 + 32), 4u);
    EXPECT_EQ(Peek<uint32_t>(drone + 120 + 36), launcher);
    for (uint32_t word : {0u, 4u, 8u, 40u}) EXPECT_EQ(Peek<uint32_t>(drone + 120 + word), 0u) << word;
    EXPECT_EQ(Peek<uint32_t>(work + 4), launcher);
    EXPECT_EQ(Peek<uint32_t>(work), launcher_work);
    EXPECT_EQ(Peek<uint32_t>(work + 8), 0u);
    // The first drone, launched slowest, is past its return and
    // hittable; the others are still returning and are not.
    EXPECT_EQ(Peek<uint32_t>(Peek<uint32_t>(work + 160) + 8), i == 1 ? 1u : 0u);
  }

  // The collision pass finds the launcher's box: a fatal hit.
  const uint32_t entry = Peek<uint32_t>(launcher_work + 956);
  ASSERT_EQ(Peek<uint32_t>(entry + 8), 1u);
  {
    GuestContext c = Guest();
    EXPECT_EQ(c.Call<uint32_t>(Peek<uint32_t>(entry + 32), Hit(6000), FirstBox(entry) + 24, Peek<uint32_t>(entry + 36)),
              0u);
  }
  EXPECT_EQ(Peek<uint32_t>(launcher_work + 932), 1u);

  // The next pass: the launcher first, then every drone sees it destroyed
  // and bursts with its kill, one draw each.
  Frame();
  for (size_t i = 0; i < drones.size(); ++i) seed.Next();
  EXPECT_EQ(Seed(), seed.seed);
  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(links.size(), drones.size());
  for (const auto& link : links) {
    EXPECT_EQ(link.r[2], 0x21u);
    EXPECT_EQ(link.r[3], attacker);
    EXPECT_EQ(link.r[4], 0x1000u + 164);
    EXPECT_EQ(link.r[5], 0x1000u + 176);
  }
  // Only the launcher scores; the drones burst without a sound.
  EXPECT_EQ(CallsOf(sym::AwardKillScore).size(), 1u);
  EXPECT_EQ(CallsOf(sym::SpawnEffect).size(), 0u);
  for (uint32_t drone : drones) {
    EXPECT_NE(Peek<uint32_t>(drone + 112), 0u);
    EXPECT_EQ(Peek<uint32_t>(Work(drone) + 8), 1u);
  }

  // The pass after releases them: the count is back to 0 and their targets
  // are queued; the wreck stays.
  const uint32_t queued = WordAt(sym::HitRemovalCount);
  Frame();
  EXPECT_EQ(WordAt(sym::SwarmDroneCount), 0u);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), queued + drones.size());
  for (uint32_t drone : drones) EXPECT_EQ(Peek<uint32_t>(drone), 0u);
  EXPECT_NE(Peek<uint32_t>(launcher), 0u);
}

}  // namespace launcher_chain_cases
}  // namespace orvane::module
