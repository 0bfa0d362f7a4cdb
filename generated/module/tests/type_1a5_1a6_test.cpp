/*
 * Checks two shooter types by running their guest routines on a child object made by the fixture,
 * then reading back its memory, its sprites and the arguments of its firing calls. Spawn makes the
 * child and runs the setup routine; the tests then run motion or draw by symbol, one motion call
 * standing for one frame. The firing doubles hand the address of the caller's shot block to Seen,
 * which copies what matters into blocks while the call is still in progress. Recorded calls,
 * blocks and ninth_arguments pile up over runs, so tests that count them clear them after Spawn.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/child_fixture.h"

namespace orvane::module {
namespace {

// The symbols are the expected contents of the callback words: update at child + 64, draw at + 68,
// motion at + 72, removal at + 84, and hit at + 32 of the hit entry. size is the word expected at
// child + 2316.
struct ShooterRow {
  const char* name;
  CodeSymbol init, update, motion, draw, removal, hit;
  uint32_t size;
};
const ShooterRow kShooters[] = {
    {"1a-5", sym::Type1a5Init, sym::Type1a5Update, sym::Type1a5Motion, sym::Type1a5Draw,
     sym::RemoveEntry96Type1a5, sym::GuestReturnOneType1a5, 204},
    {"1a-6", sym::Type1a6Init, sym::Type1a6Update, sym::Type1a6Motion, sym::Type1a6Draw,
     sym::RemoveEntry96Type1a6, sym::GuestReturnOneType1a6, 192},
};

// A caller's shot block as a firing double saw it when it was called.
struct ShotBlock {
  uint32_t address;
  int32_t side;
  // False as soon as one byte outside 8 to 11 is nonzero.
  bool otherwise_zero;
};

class ShooterTest : public ChildTest {
 protected:
  ShooterTest() {
    // 77 is a marker: the aimed shot must carry it as its sixth argument, which shows that the aim
    // result is passed on unchanged.
    RegisterRoutine(ThisImage(), sym::AimAtTargetPlayer, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 77; });
    // Arguments one to eight travel in r3 to r10, so the ninth, index 8, is read from the stack.
    // The slot is a 64-bit big-endian value, and the cast keeps its low half as the guest address.
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletKind2, [this](PPCContext& ctx, uint8_t* base) {
      Seen(static_cast<uint32_t>(xrt::LoadBE<uint64_t>(base, xrt::kit::detail::StackSlot(ctx, 8))));
    });
    // Here the block is the seventh argument and still in a register: r3 + 6 is r9.
    RegisterRoutine(ThisImage(), sym::FireEnemyBulletBasic,
                    [this](PPCContext& ctx, uint8_t*) { Seen(static_cast<uint32_t>(ctx.r9)); });
  }
  // Stores the block's contents by value. This has to happen inside the call: both shots of a
  // volley use the same block address, so a read after the run would find just the side written
  // last.
  void Seen(uint32_t block) {
    bool zero = true;
    for (uint32_t i = 0; i < 72; ++i) {
      if (i < 8 || i >= 12) zero = zero && Peek<uint8_t>(block + i) == 0;
    }
    blocks.push_back({block, Peek<int32_t>(block + 8), zero});
  }
  // The constants come back in the checks: 40 and 100 pixels at work + 8 and + 12, the 2 at + 20,
  // and 30, the base of the firing angles, at + 24 and + 128.
  void Spawn(CodeSymbol init, int32_t y = 100 * kPixel, uint32_t interval = 3) {
    MakeChild(40 * kPixel, y, 2, 30, interval);
    Run(init);
  }
  // Runs the firing routine `frames` times; the 1-based calls that fired.
  std::vector<int> FiringCalls(CodeSymbol motion, CodeSymbol fire, int frames) {
    std::vector<int> fired;
    for (int call = 1; call <= frames; ++call) {
      // Comparing the length of the record before and after lists a motion call once, however many
      // shots it fires.
      const size_t before = CallsOf(fire).size();
      Run(motion);
      if (CallsOf(fire).size() != before) fired.push_back(call);
    }
    return fired;
  }
  std::vector<ShotBlock> blocks;
};

TEST_F(ShooterTest, SetsUpBothTypes) {
  for (const ShooterRow& row : kShooters) {
    // Set again for each row, because a setup advances the generator.
    SetWord(sym::RandomSeed, 99);
    Spawn(row.init);
    const uint32_t work = ChildWork();
    EXPECT_EQ(Peek<uint32_t>(child() + 2316), row.size) << row.name;
    EXPECT_EQ(Peek<uint32_t>(child() + 2320), Addr(row.init)) << row.name;
    EXPECT_EQ(ChildWord(0), parent_work());
    EXPECT_EQ(ChildWord(4), child());
    EXPECT_EQ(static_cast<int32_t>(ChildWord(8)), 40 * kPixel);
    EXPECT_EQ(static_cast<int32_t>(ChildWord(12)), 100 * kPixel);
    EXPECT_EQ(ChildWord(20), 2u);
    EXPECT_EQ(ChildWord(24), 30u);
    EXPECT_EQ(ChildWord(128), 30u);
    EXPECT_EQ(ChildWord(48), 1u);
    EXPECT_EQ(ChildWord(92), 1u);
    EXPECT_EQ(Peek<int32_t>(child() + 168), 216);
    // Two draws; the second gives the frame.
    EXPECT_EQ(Seed(), SeedAfter(99, 2)) << row.name;
    // Bits 16 to 18 of the seed after the second draw, so the frame lies in 0 to 7.
    EXPECT_EQ(ChildWord(52), (SeedAfter(99, 2) >> 16) & 7) << row.name;
    EXPECT_EQ(Peek<uint32_t>(child() + 64), Addr(row.update)) << row.name;
    EXPECT_EQ(Peek<uint32_t>(child() + 68), Addr(row.draw)) << row.name;
    EXPECT_EQ(Peek<uint32_t>(child() + 72), Addr(row.motion)) << row.name;
    EXPECT_EQ(Peek<uint32_t>(child() + 84), Addr(row.removal)) << row.name;

    const uint32_t entry = ChildWord(96);
    EXPECT_EQ(Peek<uint32_t>(entry + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(entry + 32), Addr(row.hit)) << row.name;
    EXPECT_EQ(Peek<uint32_t>(entry + 36), work);
    const uint32_t cell = Cell(entry, 0);
    EXPECT_EQ(Peek<uint32_t>(cell + 24), 63u);
    for (uint32_t offset : {32u, 36u, 40u, 44u}) EXPECT_EQ(Peek<uint32_t>(cell + offset), 8u);
    EXPECT_EQ(Peek<uint32_t>(cell + 56), 0u);
    // The cell holds the address of the work's x and y words, not a copy of them.
    EXPECT_EQ(Peek<uint32_t>(cell + 60), work + 8);
  }
  Spawn(sym::Type1a5Init);
  // Word 112 is 5 although Spawn passed an interval of 3. The values fit the timing tested below:
  // 5 calls between volleys, 8 volleys, 16 calls before the first aimed shot and 24 between later
  // ones.
  EXPECT_EQ(ChildWord(112), 5u);
  EXPECT_EQ(ChildWord(116), 8u);
  EXPECT_EQ(static_cast<int32_t>(ChildWord(172)), -32);
  EXPECT_EQ(ChildWord(184), 16u);
  EXPECT_EQ(ChildWord(188), 24u);
  // An interval other than the default shows that word 112 of this type comes from the parameter.
  Spawn(sym::Type1a6Init, 100 * kPixel, 9);
  EXPECT_EQ(ChildWord(100), 16u);
  EXPECT_EQ(ChildWord(104), 8u);
  EXPECT_EQ(ChildWord(112), 9u);
  EXPECT_EQ(ChildWord(116), 0u);
  EXPECT_EQ(ChildWord(120), 4u);
}

TEST_F(ShooterTest, TheCellTakesTheEntrysNodeWord) {
  // A display list whose entries carry a node word hands it to the cell.
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& ctx, uint8_t*) {
    // The double builds just what this test needs of an entry: the node word at + 24 and the
    // cell's address at + 28. The setup has to carry the mark 0x1234 over to cell + 64.
    const uint32_t entry = Alloc(40), cell = Alloc(100);
    Poke<uint32_t>(entry + 24, 0x1234);
    Poke<uint32_t>(entry + 28, cell);
    ctx.r3 = entry;
  });
  for (const ShooterRow& row : kShooters) {
    Spawn(row.init);
    EXPECT_EQ(Peek<uint32_t>(Cell(ChildWord(96), 0) + 64), 0x1234u) << row.name;
  }
}

TEST_F(ShooterTest, Type1a5FiresEightVolleysAndAnAimedShotEvery25Calls) {
  struct Case {
    uint8_t state;
    uint32_t p, q, r;  // the aimed shot's parameters, the volleys' seventh argument
  };
  // The player state changes the shots' parameters but not their timing, so both cases share the
  // call lists below.
  for (const Case& k : {Case{0, 16, 16, 5}, Case{1, 41, 8, 12}}) {
    SetPlayerState(k.state);
    Spawn(sym::Type1a5Init);
    // Dirtying the stack first gives the zero check its meaning: a block the routine had not
    // cleared could otherwise pass by luck.
    DirtyStack();
    ClearCalls();
    blocks.clear();
    ninth_arguments.clear();
    std::vector<int> volleys, aimed;
    for (int call = 1; call <= 100; ++call) {
      const size_t v = CallsOf(sym::FireEnemyBulletKind2).size();
      const size_t a = CallsOf(sym::FireEnemyBullet).size();
      Run(sym::Type1a5Motion);
      if (CallsOf(sym::FireEnemyBulletKind2).size() != v) volleys.push_back(call);
      if (CallsOf(sym::FireEnemyBullet).size() != a) aimed.push_back(call);
    }
    // Volley n, counted from 0, falls on call 1 + 6n, which puts the eighth on call 43. A ninth
    // would come on call 49; its absence shows that the volleys end while the aimed shots, on 17 +
    // 25n, go on.
    EXPECT_EQ(volleys, (std::vector<int>{1, 7, 13, 19, 25, 31, 37, 43}));
    EXPECT_EQ(aimed, (std::vector<int>{17, 42, 67, 92}));
    const auto shots = CallsOf(sym::FireEnemyBulletKind2);
    ASSERT_EQ(shots.size(), 16u);
    ASSERT_EQ(blocks.size(), 16u);
    for (size_t i = 0; i < shots.size(); ++i) {
      EXPECT_EQ(shots[i].r[1], 72u);
      EXPECT_EQ(static_cast<int32_t>(shots[i].r[4]), -32);
      // The two shots lie 192 to either side of the base angle 30. 30u - 192 wraps around as
      // unsigned, and the cast to 32 bits lets the recorded register match it.
      EXPECT_EQ(static_cast<uint32_t>(shots[i].r[5]), i % 2 == 0 ? 30u + 192 : 30u - 192);
      EXPECT_EQ(shots[i].r[6], k.r);
      EXPECT_EQ(shots[i].r[7], 16u);
      EXPECT_EQ(blocks[i].side, i % 2 == 0 ? 1 : -1);
      // The block carries nothing but its side into the bullets.
      EXPECT_TRUE(blocks[i].otherwise_zero) << i;
    }
    EXPECT_EQ(blocks[0].address, blocks[1].address);
    const auto aims = CallsOf(sym::FireEnemyBullet);
    EXPECT_EQ(aims[0].r[1], 30u);
    EXPECT_EQ(static_cast<int32_t>(aims[0].r[4]), -48);
    EXPECT_EQ(aims[0].r[5], 77u);
    EXPECT_EQ(aims[0].r[6], k.p);
    EXPECT_EQ(aims[0].r[7], k.q);
    EXPECT_EQ(ninth_arguments, (std::vector<uint32_t>{4, 4, 4, 4}));
  }
}

TEST_F(ShooterTest, Type1a5AimsAbove64PixelsWithoutFiring) {
  // The limit includes 64 itself: at 63 pixels the shot is held back, at 64 it is fired. Seventeen
  // calls are just enough to reach the first aimed shot.
  for (int32_t y : {63 * kPixel, 64 * kPixel}) {
    Spawn(sym::Type1a5Init, y);
    ClearCalls();
    for (int call = 1; call <= 17; ++call) Run(sym::Type1a5Motion);
    EXPECT_EQ(CallsOf(sym::AimAtTargetPlayer).size(), 1u);
    EXPECT_EQ(CallsOf(sym::FireEnemyBullet).size(), y >= 64 * kPixel ? 1u : 0u) << y;
  }
}

TEST_F(ShooterTest, Type1a6StartsOnItsEighteenthCallAndNeverStops) {
  struct Case {
    uint32_t interval;
    std::vector<int> fired;
  };
  const Case cases[] = {
      {3, {18, 22, 26, 30, 34, 38}},
      {0, {18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40}},
  };
  // The period is interval + 1 calls. With 3 the shots fall on 18 + 4n, the last within 40 calls
  // being 38; with 0 every call from the 18th on fires.
  for (const Case& k : cases) {
    Spawn(sym::Type1a6Init, 100 * kPixel, k.interval);
    DirtyStack();
    ClearCalls();
    blocks.clear();
    EXPECT_EQ(FiringCalls(sym::Type1a6Motion, sym::FireEnemyBulletBasic, 40), k.fired) << k.interval;
    const auto shot = CallsOf(sym::FireEnemyBulletBasic).front();
    EXPECT_EQ(shot.r[1], 70u);
    EXPECT_EQ(shot.r[4], 0u);
    EXPECT_EQ(shot.r[5], 30u);
    EXPECT_EQ(blocks.front().side, -1);
    EXPECT_TRUE(blocks.front().otherwise_zero);
  }
}

TEST_F(ShooterTest, DrawsTheirSpriteGroups) {
  struct Sprite {
    uint32_t id, layer, mode, colour;
  };
  struct Case {
    CodeSymbol init, draw;
    std::vector<Sprite> sprites;
  };
  const Case cases[] = {
      {sym::Type1a5Init, sym::Type1a5Draw,
       {{10814 + 3, 214, 0x0223C000, 0x808080},
        {10942 + 3, 214, 0x0221FF00, 0x808080},
        {10814 + 3, 218, 0x02238000, 0x808080},
        {10942 + 3, 218, 0x02218000, 0x808080},
        {45204, 218, 0x02218000, 0x802080}}},
      {sym::Type1a6Init, sym::Type1a6Draw,
       {{10814 + 3, 214, 0x0223C000, 0x808080},
        {10942 + 3, 214, 0x0221FF00, 0x808080},
        {45204, 214, 0x0221FF00, 0x802080}}},
  };
  for (const Case& k : cases) {
    Spawn(k.init);
    // Replaces the random frame from the setup so that the ids are fixed: 3 is added to 10814 and
    // 10942, while 45204 is expected as it stands.
    SetChildWord(52, 3);
    sprites.clear();
    // Zeroed after the setup, so that the final tally counts the sprites of this draw alone.
    SetWord(sym::FrameTallies, 0, kFlaggedSpriteTally);
    Run(k.draw);
    // Has to end the test on a mismatch, since the loop uses one index for both lists.
    ASSERT_EQ(sprites.size(), k.sprites.size());
    for (size_t i = 0; i < sprites.size(); ++i) {
      EXPECT_EQ(sprites[i].id, k.sprites[i].id) << i;
      EXPECT_EQ(sprites[i].layer, k.sprites[i].layer) << i;
      EXPECT_EQ(sprites[i].x, 40 * kPixel);
      EXPECT_EQ(sprites[i].y, 100 * kPixel);
      EXPECT_EQ(SpriteMode(sprites[i]), 0x11000000u | k.sprites[i].mode) << i;
      EXPECT_EQ(SpriteColour(sprites[i]), k.sprites[i].colour) << i;
    }
    EXPECT_EQ(WordAt(sym::FrameTallies, kFlaggedSpriteTally), k.sprites.size());
  }
}

TEST_F(ShooterTest, ASetUpWithoutRoomEndsTheObjectWritingNothing) {
  for (const ShooterRow& row : kShooters) {
    entries_left = 0;
    SetWord(sym::RandomSeed, 5);
    Spawn(row.init);
    EXPECT_TRUE(Enlisted()) << row.name;
    EXPECT_EQ(ChildWord(96), 0u);
    EXPECT_EQ(Peek<uint32_t>(child() + 84), 0u);
    // An unchanged seed shows that the setup gives up before its random draws.
    EXPECT_EQ(Seed(), 5u);
    // Ends the shortage of entries, so that the second half fails for want of work blocks alone.
    entries_left = -1;

    RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
    // Spawn won't do here: the zero at child + 2304 must be written after the child is made and
    // before the setup runs, so that a write by the setup would show.
    MakeChild(0, 0, 0, 0);
    Poke<uint32_t>(child() + 2304, 0);
    Run(row.init);
    EXPECT_TRUE(Enlisted()) << row.name;
    EXPECT_EQ(Peek<uint32_t>(child() + 2304), 0u);
    EXPECT_EQ(Peek<uint32_t>(child() + 84), 0u);
    // The next row's first half needs the module's own allocator again.
    UseModuleRoutine(sym::AllocWorkBlocks);
  }
}

}  // namespace
}  // namespace orvane::module
