/*
 * Calls the enemy bullet firing routines and checks what they leave in a pool entry in guest
 * memory. A test sets the mode and the fire-anywhere byte in the game block and calls a member,
 * which asks the AllocBullet double for an entry, fills its fields and has a template placed at
 * +36. The test then counts the requests and reads the entry back. There is a single entry, so a
 * later shot overwrites an earlier one, and the call log runs on through a test unless ClearCalls
 * empties it.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "generated/module/bullets/plain_bullet_fire.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// A game block and a bullet pool double that hands out one 108-byte entry
// and copies templates as the bullet code does.
class BulletFiringTest : public ModuleTest {
 protected:
  explicit BulletFiringTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    game_block_ = Alloc(512);
    SetWord(sym::GameBlockPointer, game_block_);
    entry_ = Alloc(108);
    // Reads pool_full_ at the time of the call, so a test can switch it between shots. A full pool
    // returns address 0 and leaves the entry untouched.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      c.r3 = pool_full_ ? 0 : entry_;
      if (!pool_full_) Poke<uint8_t>(entry_, 1);
    });
    // Returns 0 before any write when either address is 0. The 72 bytes copied to +36 end exactly
    // at 108, the size of the entry.
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t* base) {
      const auto entry = static_cast<uint32_t>(c.r3);
      const auto source = static_cast<uint32_t>(c.r4);
      c.r3 = 0;
      if (!entry || !source) return;
      Poke<uint32_t>(entry + 32, 1);
      std::memcpy(base + entry + 36, base + source, 72);
      c.r3 = 1;
    });
  }
  void SetMode(uint32_t mode, uint8_t anywhere = 0) {
    Poke<uint32_t>(game_block_ + 84, mode);
    Poke<uint8_t>(game_block_ + 144, anywhere);
  }
  size_t Fired() { return CallsTo(Addr(sym::AllocBullet)); }
  uint16_t EntryHalf(uint32_t offset) { return Peek<uint16_t>(entry_ + offset); }
  uint32_t TemplateWord(uint32_t offset) { return Peek<uint32_t>(entry_ + 36 + offset); }

  static constexpr uint32_t kShooter = 0x40001000;
  uint32_t game_block_ = 0;
  uint32_t entry_ = 0;
  bool pool_full_ = false;
};

TEST_F(BulletFiringTest, TheHeightLimitStopsBulletsNearTheTop) {
  struct Case {
    int32_t y;
    uint8_t anywhere;
    size_t fired;
  };
  // The limit itself still fires: 0xA00000 passes and one less doesn't. The fire-anywhere byte
  // lifts the limit even for a negative y.
  for (const Case& k :
       {Case{0xA00000, 0, 1}, Case{0x9FFFFF, 0, 0}, Case{-0x10000, 0, 0}, Case{-0x10000, 1, 1}}) {
    ClearCalls();
    SetMode(0, k.anywhere);
    Call(sym::FireEnemyBullet, kShooter, 3u, 0x10000, k.y, 0u, 0u, 5u, 6u, 0u);
    EXPECT_EQ(Fired(), k.fired) << k.y;
  }
  // The members without the limit fire anywhere.
  ClearCalls();
  SetMode(0);
  Call(sym::FireEnemyBulletNoHeight, kShooter, 3u, 0, 0, 0u, 0u, 0u);
  EXPECT_EQ(Fired(), 1u);
}

TEST_F(BulletFiringTest, FillsTheEntryAndSlowsTheBulletInTheSlowMode) {
  SetMode(1);
  // The argument after the shooter reaches the pool with its high bits cut, 0x103 giving 3, and
  // 0xFFFF arrives sign-extended as -1. The slow mode halves 5 to 2 at +18.
  Call(sym::FireEnemyBullet, kShooter, 0x103u, 0x10000, 0xA00000, 0xFFFFu, 0x1234u, 5u, 0x9000u,
       0x10000u);
  ASSERT_EQ(Fired(), 1u);
  const auto& alloc = calls()[0];
  EXPECT_EQ(alloc.r[0], 3u);
  EXPECT_EQ(static_cast<int32_t>(alloc.r[3]), -1);
  EXPECT_EQ(EntryHalf(18), 2u);
  EXPECT_EQ(EntryHalf(20), 0x2000u);
  EXPECT_EQ(Peek<uint8_t>(entry_), 2u);
  EXPECT_EQ(TemplateWord(0), kShooter);
  EXPECT_EQ(Peek<uint16_t>(entry_ + 36 + 6), 0u);
  // A non-zero tag whose low half is 0 still writes the tag word.
  Poke<uint16_t>(entry_ + 16, 0x7777);
  Call(sym::FireEnemyBullet, kShooter, 3u, 0, 0xA00000, 0u, 0u, 5u, 6u, 0x10000u);
  EXPECT_EQ(EntryHalf(16), 0u);
  // The fire-anywhere byte turns the slow mode off.
  SetMode(1, 1);
  Call(sym::FireEnemyBullet, kShooter, 3u, 0, 0, 0u, 0u, 5u, 0x9000u, 0u);
  EXPECT_EQ(EntryHalf(18), 5u);
  EXPECT_EQ(EntryHalf(20), 0x9000u);
}

TEST_F(BulletFiringTest, OnlyVariantFiveIgnoresTheNoFireTimer) {
  // The timer stays at 224 for the whole test, so both shots of variant 5 are fired while it
  // blocks the other two members.
  SetWord(sym::NoFireTimer, 224);
  Call(sym::FireEnemyBullet, kShooter, 3u, 0, 0xA00000, 0u, 0u, 5u, 6u, 0u);
  Call(sym::FireEnemyBulletVariant2, kShooter, 3u, 0, 0, 0u, 0u, 5u, 6u);
  EXPECT_EQ(Fired(), 0u);
  Call(sym::FireEnemyBulletVariant5, kShooter, 3u, 0, 0xA00000, 0u, 0u, 7u, 0xFFFDu, 0u);
  EXPECT_EQ(Fired(), 1u);
  EXPECT_EQ(EntryHalf(26), 7u);
  EXPECT_EQ(EntryHalf(28), 0xFFFDu);
  // It copies the template itself outside the slow mode.
  EXPECT_EQ(CallsTo(Addr(sym::CopyBulletTemplate)), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry_ + 32), 1u);
  EXPECT_EQ(TemplateWord(0), kShooter);
  SetMode(1);
  // The calls aren't cleared, so the one CopyBulletTemplate call counted below comes from this
  // slow-mode shot alone. The half rounds towards zero; an arithmetic shift would turn -3 into -2.
  Call(sym::FireEnemyBulletVariant5, kShooter, 3u, 0, 0xA00000, 0u, 0u, 7u, 0xFFFFFFFDu, 0u);
  EXPECT_EQ(EntryHalf(28), 0xFFFFu);  // -3 / 2 = -1
  EXPECT_EQ(CallsTo(Addr(sym::CopyBulletTemplate)), 1u);
}

TEST_F(BulletFiringTest, WritesEachMembersTemplateParameters) {
  struct Case {
    CodeSymbol member;
    uint32_t p[4];
    uint32_t tag;
  };
  // Arguments 7 to 11 are 70, 80, 90, 100, 110.
  const Case cases[] = {
      {sym::FireEnemyBulletVariant4, {1, 80, 90, 70}, 100},
      {sym::FireEnemyBulletVariant3, {70, 80, 90, 0xFFFFFFFF}, 100},
      {sym::FireEnemyBulletVariant1, {1, 80, 90, 70}, 100},
      {sym::FireEnemyBulletVariant2, {2, 70, 0, 0xFFFFFFFF}, 80},
      {sym::FireEnemyBulletVariant7, {90, 100, 110, 0xFFFFFFFF}, 0},
  };
  for (const Case& k : cases) {
    // Wipes the previous row's values. Without this the 80 that variant 2 puts at +16 could still
    // be there when variant 7 is expected to show 0.
    std::memset(HostOf(entry_), 0, 108);
    GuestContext c = Guest();
    c.Call(k.member, kShooter, 3u, 0, 0xA00000, 0u, 0u, 70u, 80u, 90u, 100u, 110u);
    EXPECT_EQ(Peek<uint16_t>(entry_ + 36 + 6), 1u);
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(TemplateWord(8 + 4 * i), k.p[i]) << i;
    EXPECT_EQ(EntryHalf(16), k.tag);
  }
}

TEST_F(BulletFiringTest, TheCallersTemplateGetsTheShooterAndAFullPoolWritesNothing) {
  const uint32_t buffer = Alloc(72);
  Poke<uint16_t>(buffer + 6, 9);
  // The caller's buffer is changed in place: its first word becomes the shooter and the 9 at +6 is
  // overwritten with 0.
  Call(sym::FireEnemyBulletKind2, kShooter, 3u, 0, 0xA00000, 0u, 0u, 8u, 3u, buffer);
  EXPECT_EQ(Peek<uint32_t>(buffer), kShooter);
  EXPECT_EQ(Peek<uint16_t>(buffer + 6), 0u);
  EXPECT_EQ(EntryHalf(18), 8u);
  pool_full_ = true;
  std::memset(HostOf(entry_), 0, 108);
  Call(sym::FireEnemyBulletAlt, kShooter, 3u, 0, 0xA00000, 0u, 0u, 1u, 2u, 3u, 4u, 5u);
  for (uint32_t offset = 0; offset < 108; offset += 4)
    EXPECT_EQ(Peek<uint32_t>(entry_ + offset), 0u);
  // No template buffer at all: nothing is written through address 0.
  pool_full_ = false;
  Call(sym::FireEnemyBulletBasic, kShooter, 3u, 0, 0xA00000, 0u, 0u, 0u);
  // Three requests in all, because the one that the full pool refused counts too.
  EXPECT_EQ(Fired(), 3u);
}

// The plain shot in every library: its limit, delay and interval in the
// template, and its layer in the entry's field where the library's member
// takes one (the third character's leaves it 0).
class PlainBulletTest : public BulletFiringTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // GetParam() already works here, as GoogleTest sets the parameter before it constructs the
  // fixture.
  PlainBulletTest() : BulletFiringTest(*GetParam()) {}
};

TEST_P(PlainBulletTest, ThePlainShotKeepsItsLayerWhereTheLibrarysMemberTakesOne) {
  const bool layer_kept = GetParam()->ambrel_mode_routines != OwnRoutineVersion::kCarried;
  GuestContext c = Guest();
  // The three values don't lie in argument order: 70 goes to template +20, 80 to +12 and 90 to
  // +16.
  FirePlainBullet(c, kShooter, 3, 0, 0xA00000, 0, 0, 70, 80, 90, 9);
  ASSERT_EQ(Fired(), 1u);
  EXPECT_EQ(TemplateWord(20), 70u);
  EXPECT_EQ(TemplateWord(12), 80u);
  EXPECT_EQ(TemplateWord(16), 90u);
  EXPECT_EQ(EntryHalf(16), layer_kept ? 9u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Libraries, PlainBulletTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
