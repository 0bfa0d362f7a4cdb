// Composite unit C: the body frame (move, push, layer shift, trail, part
// histories and drift, body animations), the movement states of its main
// record, and the volley task on its owner's 30-record pool, each through
// its entry on a synthetic owner.
#include "generated/module/composites/c3c.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/task_manager.h"
#include "generated/module/tests/composite_owner_fixture.h"

namespace orvane::module {
namespace {

// One whole unit in 16.16 fixed point. Positions are written as n * kPx, and the sine table is
// scaled by the same 65536, so a plain integer speed times a sine is already a 16.16 displacement:
// speed 3 at a sine of 65536 moves 3 * kPx.
constexpr int32_t kPx = 0x10000;
// The start value for the guest's generator. Tests that check random draws step a local copy from
// the same value and compare both the results and the final seed.
constexpr uint32_t kSeed = 0x13579BDF;
// Nonzero on purpose of the checks: with index 1, a routine that ignored the body's layer would
// read a different word of the layer arrays.
constexpr uint32_t kLayer = 1;

// A full turn is 512 steps. The mask wraps larger angles, so 640 gives the same value as 128,
// which is 65536. The result is rounded to the nearest integer, and the fixture fills the guest
// table from this same function, so expected positions can be compared exactly.
int32_t SineOf(uint32_t a) {
  return static_cast<int32_t>(std::lround(65536 * std::sin(2 * std::numbers::pi * (a & 511) / 512)));
}
// Cosine is the sine a quarter turn (128 steps) ahead. The body moves by sine in x and cosine in
// y, so heading 0 points along +y and heading 128 along +x.
int32_t CosOf(uint32_t a) { return SineOf(a + 128); }
// Advances the caller's seed in place, wrapping modulo 2^32, and returns the new value. Draws are
// taken from its upper 16 bits, so one call stands for exactly one guest draw.
uint32_t NextSeed(uint32_t& seed) { return seed = seed * 1103515245u + 12345u; }
// An offset as the states draw it: RandomInt (48) - 24, in 16.16.
int32_t HostOffset(uint32_t& seed) { return (static_cast<int32_t>((NextSeed(seed) >> 16) % 49) - 24) * kPx; }

// Compares addresses, not contents, so it holds only for the two descriptor objects themselves and
// not for a copy of one.
bool SelaBuild(const BuildDescriptor& build) { return &build == &kSelaRuzareraBuild || &build == &kSelaNormalBuild; }

// An owner whose work area is the unit's, a player block (the module's
// current one) and the owner's own game block with its layer pairs, a
// sine table, and doubles at the aiming, target and bullet routines.
class C3CTest : public CompositeOwnerTest {
 protected:
  // The base fixture must have built the owner and task manager for this build first, because the
  // body writes through object_ and symbols of the loaded image. Memory for the player and work
  // blocks is allocated before the words that point to it are set.
  explicit C3CTest(const BuildDescriptor& build = kSelaRuzareraBuild) : CompositeOwnerTest(build) {
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(SineOf(a)), a);
    SetWord(sym::RandomSeed, kSeed);
    player_ = Alloc(2048);
    SetWord(sym::GameBlockPointer, player_);
    work_ = Alloc(kUnitCWorkSize);
    // Task routines receive the owner object and reach the work area through this word, while the
    // layout and move routines are called with work_ directly. Both therefore act on the same
    // block that W() exposes.
    Poke<uint32_t>(object_ + 2304, work_);
    W().layer = static_cast<int32_t>(kLayer);
    // Seek table entry k is the pair {k, 10 + k}: the countdown reload, then the speed step. Both
    // words differ from entry to entry, so a test can tell which entry was chosen; entry 6 gives
    // reload 6 and step 16.
    for (uint32_t k = 0; k < 16; ++k) {
      Poke<int32_t>(Addr(sym::Composite3CSeekTable) + 8 * k, static_cast<int32_t>(k));
      Poke<int32_t>(Addr(sym::Composite3CSeekTable) + 8 * k + 4, static_cast<int32_t>(10 + k));
    }

    // Stands in for the aiming routine: it logs the goal and the body position it was asked about
    // and returns aim_, so a test picks the angle freely and checks the arguments separately.
    RegisterRoutine(ThisImage(), sym::AngleStep, [this](PPCContext& c, uint8_t*) {
      aims_.push_back({static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                       static_cast<int32_t>(c.r6)});
      c.r3 = aim_;
    });
    // Without a live player it returns 0 and leaves both output words untouched, so whatever
    // coordinate the caller falls back on must come from the caller itself.
    RegisterRoutine(ThisImage(), sym::GetTargetPosition, [this](PPCContext& c, uint8_t*) {
      ++target_calls_;
      if (!live_) {
        c.r3 = 0;
        return;
      }
      Poke<int32_t>(static_cast<uint32_t>(c.r4), target_x_);
      Poke<int32_t>(static_cast<uint32_t>(c.r5), target_y_);
      c.r3 = 1;
    });
    // The request is logged before the room check, so bullets_ also counts refused requests. The
    // variant is not known yet; it stays 0 until the template copy that follows fills it in.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& c, uint8_t*) {
      bullets_.push_back({frame_, static_cast<int32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                          static_cast<int32_t>(c.r6), static_cast<int32_t>(c.r7), 0});
      c.r3 = 0;
      if (room_ == 0) return;
      --room_;
      c.r3 = Alloc(108);
    });
    // Reads the template while it is still on the guest stack and keeps its fields for later
    // checks. The third word, at +16, is also stored as the variant of the latest bullet, which
    // relies on the step copying a template right after each request. It only records, so a zero
    // request address is harmless here.
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& c, uint8_t*) {
      const uint32_t t = static_cast<uint32_t>(c.r4);
      Copy copy{static_cast<uint32_t>(c.r3), Peek<uint32_t>(t), Peek<uint16_t>(t + 4), Peek<uint16_t>(t + 6), {}, true};
      for (uint32_t i = 0; i < 4; ++i) copy.words[i] = Peek<int32_t>(t + 8 + 4 * i);
      for (uint32_t i = 24; i < 72; ++i) copy.rest_zero = copy.rest_zero && Peek<uint8_t>(t + i) == 0;
      if (!bullets_.empty()) bullets_.back().variant = copy.words[2];
      copies_.push_back(copy);
      c.r3 = 1;
    });
  }

  Composite3CWork& W() { return *gp<Composite3CWork>(work_); }
  void SetPlayerWord(uint32_t offset, int32_t value) { Poke<int32_t>(player_ + offset, value); }
  void SetLayerShift(int32_t d) { GameBlock(player_).layer_step(kLayer) = d; }
  void SetLayerOffset(int32_t d) { GameBlock(player_).layer_x_offset(kLayer) = d; }
  // Sets the player-state byte at +144. The volley tests show its two effects: it selects the
  // denser fan table, and it allows fire from an emitter row above 160.0.
  void SetPlayers(bool set) { Poke<uint8_t>(player_ + 144, set ? 1 : 0); }
  uint32_t Seed() { return WordAt(sym::RandomSeed); }

  void MoveStep() { EXPECT_EQ(Call<uint32_t>(sym::Composite3CMoveStep, work_), 1u); }

  MainTaskRecord& Main() { return gp<TaskManager>(manager_)->main; }
  uint32_t MainAddress() { return manager_ + offsetof(TaskManager, main); }
  // Reads the block address from the main record on each use. It is usable only after a start
  // state has obtained its memory; before that, and once a seek has handed over to its roam, there
  // is no block to look at.
  Composite3CMoveBlock& Block() { return *gp<Composite3CMoveBlock>(Main().memory.address.get()); }
  int32_t MainParameter(uint32_t n) {
    return Peek<int32_t>(MainAddress() + offsetof(MainTaskRecord, parameters) + 4 * n);
  }
  // Puts a start state into the main record with the given parameter words but does not run it.
  // The state's first frame happens at the next RunMain.
  void Install(CodeSymbol starter, std::vector<int32_t> words = {}) {
    const uint32_t p = Alloc(kTaskParameterSize);
    for (size_t n = 0; n < words.size(); ++n) Poke<int32_t>(p + 4 * static_cast<uint32_t>(n), words[n]);
    Call<uint32_t>(sym::InitMainTaskRecord, manager_, Addr(starter), p);
  }
  // The main record's routine, once, as the task runner runs it.
  void RunMain() {
    // The routine is read from the record on each call, so when a state has switched to another
    // one, the next call runs the new state. That is how a test steps from a start state into its
    // per-frame state.
    GuestContext c = Guest();
    c.Call<uint32_t>(Main().routine.get(), object_, manager_, MainAddress(),
                     MainAddress() + offsetof(MainTaskRecord, parameters));
  }
  // Makes one request per unit of the shared pool, each with its own handle block, and gives
  // nothing back, so a start state that asks afterwards gets no memory.
  void FillTaskMemory() {
    for (uint32_t n = 0; n < kTaskMemoryUnits; ++n) Call<uint32_t>(sym::AllocTaskMemoryUnits, Alloc(8), 0u);
  }

  // The defaulted comparison lets a test compare the whole log of aiming calls with one
  // expectation, covering both the arguments and the number of calls.
  struct Aim {
    int32_t tx, ty, x, y;
    bool operator==(const Aim&) const = default;
  };
  struct Bullet {
    int frame;
    int32_t type, x, y, speed, angle;
    int32_t variant;
  };
  // The template as it was at the moment of the copy. request is 0 when the bullet pool refused,
  // and rest_zero tells whether bytes 24 to 71 were all clear.
  struct Copy {
    uint32_t request, owner;
    uint16_t word_4, word_6;
    int32_t words[4];  // +8 .. +20
    bool rest_zero;
  };

  uint32_t player_ = 0;
  uint32_t aim_ = 100;
  std::vector<Aim> aims_;
  bool live_ = true;
  int32_t target_x_ = 150 * kPx, target_y_ = 400 * kPx;
  int target_calls_ = 0;
  // Requests the bullet double still grants. At 0 it returns a null address, as a full pool does
  // in these tests.
  uint32_t room_ = 1000;
  // Stamped into each logged bullet. Only the volley fixture advances it, so it must go up
  // together with the frames actually run.
  int frame_ = 0;
  std::vector<Bullet> bullets_;
  std::vector<Copy> copies_;
};

// ---- body frame --------------------------------------------------------------

TEST_F(C3CTest, TheMoveStepMovesAlongTheHeadingByTheSpeedThenLaysOut) {
  struct Row {
    int32_t speed;
    uint32_t heading;
  };
  // The rows cover standing still, an angle past one turn, a negative speed that moves backwards,
  // and an oblique heading. For {3, 640} the angle wraps to 128, sine 65536 and cosine 0, so the
  // body goes from (10, 20) to (13, 20).
  for (const Row row : {Row{0, 77}, Row{3, 128 + 512}, Row{-2, 0}, Row{7, 300}}) {
    SCOPED_TRACE(row.heading);
    W().x = 10 * kPx;
    W().y = 20 * kPx;
    W().speed = row.speed;
    W().heading = row.heading;
    MoveStep();
    const int32_t x = 10 * kPx + row.speed * SineOf(row.heading), y = 20 * kPx + row.speed * CosOf(row.heading);
    EXPECT_EQ(W().x.get(), x);
    EXPECT_EQ(W().y.get(), y);
    EXPECT_EQ(W().trail[0][0].get(), x);
    EXPECT_EQ(W().trail[0][1].get(), y);
  }
}

TEST_F(C3CTest, ThePushMovesTheBodyAndDiesDownByTwo) {
  struct Row {
    int32_t push;
    std::vector<int32_t> factors;  // per frame until it is 0
  };
  // The push moves the body first and then drops by two, stopping at 0 rather than crossing it. A
  // push of 10 moves 10 + 8 + 6 + 4 + 2 = 30 steps in total, a push of 1 moves once, and a
  // negative push also moves just once before it is cleared.
  const Row rows[] = {{0, {}}, {1, {1}}, {2, {2}}, {10, {10, 8, 6, 4, 2}}, {-3, {-3}}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.push);
    W().x = 0;
    W().y = 0;
    W().push_speed = row.push;
    W().push_angle = 40 + 512;
    int32_t x = 0, y = 0;
    for (const int32_t f : row.factors) {
      Call(sym::Composite3CPartsLayout, work_);
      x += f * SineOf(40);
      y += f * CosOf(40);
      EXPECT_EQ(W().x.get(), x);
      EXPECT_EQ(W().y.get(), y);
    }
    EXPECT_EQ(W().push_speed.get(), 0);
    // One more layout after the push has died shows that a zero push leaves the position alone.
    Call(sym::Composite3CPartsLayout, work_);
    EXPECT_EQ(W().x.get(), x);
    EXPECT_EQ(W().y.get(), y);
  }
}

// Standing still, the body moves only by the layer's shift (none while
// paused); after ten frames the trail holds the last ten positions, each
// moved by every later frame's shift, and the unshifted trail the same
// points without this frame's.
TEST_F(C3CTest, TheTrailKeepsTenFramesMovedByTheLaterLayerShifts) {
  for (const bool paused : {false, true}) {
    SCOPED_TRACE(paused);
    SetWord(sym::ModulePauseWord, paused ? 1 : 0);
    const int32_t d = paused ? 0 : 3 * kPx;
    SetLayerShift(3 * kPx);
    std::vector<std::pair<int32_t, int32_t>> laid;  // the position after each frame's layout
    // Twelve frames are run against a trail of ten, so the two oldest positions must have dropped
    // out, and on the second pass nothing from the first is left.
    for (int32_t n = 0; n < 12; ++n) {
      W().x = 100 * n * kPx;
      W().y = n * kPx;
      MoveStep();
      EXPECT_EQ(W().x.get(), 100 * n * kPx + d);
      laid.push_back({W().x.get(), W().y.get()});
    }
    for (uint32_t j = 0; j < Composite3CWork::kTrail; ++j) {
      SCOPED_TRACE(j);
      // Trail entry j was laid j frames ago and has been shifted j times since. With a shift of
      // 3.0, entry 2 was laid at 900 + 3 = 903 on frame 9, so it now reads 909, and the unshifted
      // trail, without the current frame's shift, reads 906.
      const auto& p = laid[laid.size() - 1 - j];
      EXPECT_EQ(W().trail[j][0].get(), p.first + static_cast<int32_t>(j) * d);
      EXPECT_EQ(W().trail[j][1].get(), p.second);
      EXPECT_EQ(W().unshifted_trail[j][0].get(), p.first + static_cast<int32_t>(j) * d - d);
      EXPECT_EQ(W().unshifted_trail[j][1].get(), p.second);
    }
  }
}

TEST_F(C3CTest, EveryPartAgesItsSlotsAndSlotZeroDriftsByItsRow) {
  struct Row {
    int32_t y_amplitude, side, x_amplitude, x_divisor;
  };
  // Parts 0 and 1 drift only vertically. The others come in pairs with side -1 and 1, whose
  // horizontal drift is mirrored while the vertical drift is the same.
  const Row rows[Composite3CWork::kParts] = {{60, 0, 0, 1},   {52, 0, 0, 1},  {40, -1, 40, 3}, {40, 1, 40, 3},
                                             {44, -1, 44, 2}, {44, 1, 44, 2}, {44, -1, 44, 2}, {44, 1, 44, 2},
                                             {44, -1, 44, 3}, {44, 1, 44, 3}};
  for (uint32_t k = 0; k < Composite3CWork::kParts; ++k) {
    for (uint32_t s = 0; s < Composite3CPart::kSlots; ++s) {
      Composite3CPartSlot& slot = W().parts[k].slots[s];
      // Fills neighbouring slots with different byte patterns, so the byte comparison below
      // notices a slot copied from the wrong place or only in part. The three named fields are
      // then overwritten with usable values.
      std::memset(&slot, static_cast<int>(16 * s + k), sizeof(slot));
      slot.drift_angle = 37 * k + 500;
      slot.slot_x = 1000 * static_cast<int32_t>(k);
      slot.slot_y = -2000;
    }
  }
  // The layout ages the slots in place, so the old contents must be saved before the call.
  std::vector<Composite3CPart> before(std::begin(W().parts), std::end(W().parts));
  Call(sym::Composite3CPartsLayout, work_);
  for (uint32_t k = 0; k < Composite3CWork::kParts; ++k) {
    SCOPED_TRACE(k);
    for (uint32_t s = 1; s < Composite3CPart::kSlots; ++s) {
      EXPECT_EQ(std::memcmp(&W().parts[k].slots[s], &before[k].slots[s - 1], sizeof(Composite3CPartSlot)), 0);
    }
    const Composite3CPartSlot& now = W().parts[k].slots[0];
    // The angle advances by 8 and wraps before it is used, so the drift belongs to the new angle.
    // For part 3 that is 111 + 500 + 8 = 619, wrapped to 107.
    const uint32_t a = (37 * k + 500 + 8) & 511;
    EXPECT_EQ(now.drift_angle.get(), a);
    EXPECT_EQ(now.slot_y.get(), -2000 + rows[k].y_amplitude * CosOf(a));
    // The amplitude is multiplied by the sine before the division. Dividing first would turn 40 /
    // 3 into 13 and give a different path.
    EXPECT_EQ(now.slot_x.get(),
              1000 * static_cast<int32_t>(k) + rows[k].side * (rows[k].x_amplitude * SineOf(a) / rows[k].x_divisor));
    // These bytes of slot 0 belong to the owner: the layout carries them along when it ages the
    // slot but must not change them in slot 0 itself.
    EXPECT_EQ(std::memcmp(now.owner_owned_12, before[k].slots[0].owner_owned_12, sizeof(now.owner_owned_12)), 0);
  }
}

TEST_F(C3CTest, ASlotPointRunsItsClosedCurveOnceEvery64Frames) {
  for (uint32_t k = 0; k < Composite3CWork::kParts; ++k) {
    W().parts[k].slots[0].drift_angle = 0;
    W().parts[k].slots[0].slot_x = 5 * kPx;
    W().parts[k].slots[0].slot_y = 7 * kPx;
  }
  // 64 calls at 8 steps each make exactly one turn of 512. Samples half a turn apart have opposite
  // signs, and truncating division treats both signs alike, so the sums cancel exactly and no
  // rounding error builds up over repeated turns.
  for (int n = 0; n < 64; ++n) Call(sym::Composite3CPartsLayout, work_);
  for (uint32_t k = 0; k < Composite3CWork::kParts; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(W().parts[k].slots[0].drift_angle.get(), 0u);
    EXPECT_EQ(W().parts[k].slots[0].slot_x.get(), 5 * kPx);
    EXPECT_EQ(W().parts[k].slots[0].slot_y.get(), 7 * kPx);
  }
}

TEST_F(C3CTest, TheBodyAnimationsChangeFrameOnEverySecondCallThroughSixteenFrames) {
  W().body_animations[0].frame = 14;
  W().body_animations[0].countdown = 0;
  W().body_animations[1].frame = 3;
  W().body_animations[1].countdown = 1;
  struct Row {
    int32_t frame0, countdown0, frame1, countdown1;
  };
  // The countdown is lowered first; when it falls below 0 the frame advances and the countdown
  // restarts at 1. Animation 0 starts at 0 and so advances on the first call, wrapping from 15 to
  // 0 on the third; animation 1 starts at 1 and runs one call behind.
  const Row rows[] = {{15, 1, 3, 0}, {15, 0, 4, 1}, {0, 1, 4, 0}, {0, 0, 5, 1}, {1, 1, 5, 0}};
  for (const Row& row : rows) {
    // Cleared before each call, so a flag of 1 afterwards can only have been set by that call.
    W().body_animations[0].advanced = 0;
    Call(sym::Composite3CPartsLayout, work_);
    EXPECT_EQ(W().body_animations[0].frame.get(), row.frame0);
    EXPECT_EQ(W().body_animations[0].countdown.get(), row.countdown0);
    EXPECT_EQ(W().body_animations[0].advanced.get(), row.countdown0 == 1 ? 1 : 0);
    EXPECT_EQ(W().body_animations[1].frame.get(), row.frame1);
    EXPECT_EQ(W().body_animations[1].countdown.get(), row.countdown1);
  }
}

// ---- seek ----------------------------------------------------------------------

TEST_F(C3CTest, TheSeekStartsFillTheirBlockFromTheClampedTableEntryAndAimAtTheGoal) {
  struct Row {
    const char* name;
    CodeSymbol start, seek;
    int32_t index, entry;
    int32_t speed, speed_after;
    bool live;
    int32_t goal_x;  // before the layer offset
  };
  // Index -3 is clamped to entry 0 and 40 to entry 15. A body at rest gets speed 1, while one
  // already moving keeps its speed. The point rows ignore the player even when one is live, and
  // the target rows take only x from it: the goal's y stays 280.0 although the target is at 400.0.
  const Row rows[] = {
      {"point, -3", sym::Composite3CSeekPointStart, sym::Composite3CSeekPoint, -3, 0, 0, 1, true, 96 * kPx},
      {"point, 40", sym::Composite3CSeekPointStart, sym::Composite3CSeekPoint, 40, 15, 5, 5, true, 96 * kPx},
      {"point, 6", sym::Composite3CSeekPointStart, sym::Composite3CSeekPoint, 6, 6, 2, 2, false, 96 * kPx},
      {"target", sym::Composite3CSeekTargetStart, sym::Composite3CSeekTarget, 2, 2, 0, 1, true, 150 * kPx},
      // No live player: the goal keeps parameter word 1.
      {"target, no player", sym::Composite3CSeekTargetStart, sym::Composite3CSeekTarget, 2, 2, 0, 1, false, 96 * kPx},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    aims_.clear();
    live_ = row.live;
    SetLayerOffset(10 * kPx);
    W().x = 40 * kPx;
    W().y = 100 * kPx;
    W().speed = row.speed;
    W().heading = 7;
    Install(row.start, {row.index, 96 * kPx, 280 * kPx});
    RunMain();
    const Composite3CMoveBlock& m = Block();
    EXPECT_EQ(m.state.get(), 0);
    EXPECT_EQ(m.countdown.get(), row.entry);
    EXPECT_EQ(m.reload.get(), row.entry);
    EXPECT_EQ(m.step.get(), 10 + row.entry);
    EXPECT_EQ(m.target_x.get(), row.goal_x);
    EXPECT_EQ(m.target_y.get(), 280 * kPx);
    EXPECT_EQ(W().speed.get(), row.speed_after);
    // The stored goal keeps the value without the layer offset; the offset is taken off only for
    // aiming and for the distance.
    const int32_t gx = row.goal_x - 10 * kPx;
    const int32_t ax = gx - 40 * kPx, ay = 180 * kPx;
    // The distance is estimated as the longer side plus half the shorter, and half of that is
    // kept. For the point rows the sides are 46 and 180, so the estimate is 203 and the block
    // holds 101.5, all in 16.16.
    EXPECT_EQ(m.half_distance.get(), (std::max(ax, ay) + std::min(ax, ay) / 2) / 2);
    EXPECT_EQ(aims_, (std::vector<Aim>{{gx, 280 * kPx, 40 * kPx, 100 * kPx}}));
    EXPECT_EQ(W().heading.get(), aim_);
    EXPECT_EQ(Main().routine.get(), Addr(row.seek));
  }
}

// The seek frame by frame toward a goal straight below: it speeds up on
// the countdown while more than half the first estimate (and 8.0) is left,
// then brakes with its heading held until the speed is gone, and hands
// over to the roam start of its chain.
TEST_F(C3CTest, TheSeekSpeedsUpThenBrakesToAStopAndStartsItsRoam) {
  struct Row {
    const char* name;
    CodeSymbol start, roam_start;
    int32_t roam_speed;
  };
  for (const Row row : {Row{"point", sym::Composite3CSeekPointStart, sym::Composite3CRoamPointStart, 7},
                        Row{"target", sym::Composite3CSeekTargetStart, sym::Composite3CRoamTargetStart, 12}}) {
    SCOPED_TRACE(row.name);
    // Puts the player on the y axis as well, so both chains seek the same goal straight below and
    // one model of the motion serves for both.
    target_x_ = 0;
    aim_ = 0;  // straight down the y axis
    W().x = 0;
    W().y = 0;
    W().speed = 0;
    W().heading = 0;
    Install(row.start, {1, 0, 400 * kPx});  // entry 1: reload 1, step 11
    RunMain();
    const int32_t half = 200 * kPx;
    EXPECT_EQ(Block().half_distance.get(), half);

    // A host-side model of the seek after its start frame. The speed is already 1 because the
    // start raised it from 0. With reload 1 the speed changes on every second frame, so it first
    // goes from 1 to 12 on frame 2.
    int32_t speed = 1, countdown = 1, frames = 0;
    bool braking = false;
    int32_t y = 0;
    // The frame limit ends the loop if the handover never comes; the routine check after the loop
    // then fails instead of the test hanging.
    while (Main().routine.get() != Addr(row.roam_start) && frames < 200) {
      ++frames;
      aims_.clear();
      RunMain();
      // The body moves by the speed it had on entering the frame; a change made in the same frame
      // shows in the position only one frame later.
      y += speed * CosOf(0);
      const int32_t d = 400 * kPx - y;
      // Remembered before the switch, because the frame that starts braking has already turned the
      // heading and still makes one aiming call.
      const bool was_braking = braking;
      if (!braking && d > half) {
        if (--countdown < 0) {
          countdown = 1;
          speed += 11;
        }
      }
      if (!braking && !(d > half && d > 8 * kPx)) braking = true;
      if (braking && --countdown < 0) {
        countdown = 1;
        speed -= 11;
      }
      SCOPED_TRACE(frames);
      EXPECT_EQ(W().y.get(), y);
      // The model lets its speed go negative while the routine stores 0: from 12 the steps are 1
      // and then -10, stored as 0, and that ends the seek.
      ASSERT_EQ(W().speed.get(), speed > 0 ? speed : 0);
      // Braking, the heading is no longer turned.
      EXPECT_EQ(aims_.size(), was_braking ? 0u : 1u);
    }
    EXPECT_LE(speed, 0);
    EXPECT_EQ(W().speed.get(), 0);
    EXPECT_EQ(Main().routine.get(), Addr(row.roam_start));
    // The handover restarts the whole record, so the remembered start state changes together with
    // the routine, and the parameter words now hold the roam's own speed.
    EXPECT_EQ(Main().initial.get(), Addr(row.roam_start));
    EXPECT_EQ(MainParameter(0), row.roam_speed);
    EXPECT_EQ(MainParameter(1), 0);
    EXPECT_EQ(Main().memory.count.get(), 0u);  // the seek's block was released
  }
}

// Past half the first estimate but within 8.0 the frame both speeds up
// and brakes, then stays braking.
TEST_F(C3CTest, AGoalWithinEightSwitchesToBrakingOnTheFirstFrame) {
  W().x = 0;
  W().y = 0;
  W().speed = 1;
  aim_ = 0;
  Install(sym::Composite3CSeekPointStart, {0, 0, 4 * kPx});  // entry 0: reload 0, step 10
  RunMain();
  // Clearing the half distance keeps the remaining distance above it, so only the 8.0 limit can
  // start the braking. On the next frame the body moves 1.0, leaving 3.0; the countdown of 0
  // expires twice, taking the speed from 1 to 11 and back to 1, and the state becomes braking.
  Block().half_distance = 0;
  RunMain();
  EXPECT_EQ(Block().state.get(), 1);
  EXPECT_EQ(W().speed.get(), 1);
  EXPECT_EQ(W().y.get(), CosOf(0));
  RunMain();
  EXPECT_EQ(W().speed.get(), 0);
  EXPECT_EQ(Main().routine.get(), Addr(sym::Composite3CRoamPointStart));
}

TEST_F(C3CTest, ASpeedStepOfZeroNeverEndsTheSeek) {
  Poke<int32_t>(Addr(sym::Composite3CSeekTable) + 8 * 3 + 4, 0);
  W().x = 0;
  W().y = 0;
  W().speed = 0;
  // Angle 256 has cosine -65536, so the body moves 1.0 a frame away from the goal and the distance
  // never falls to the point where braking starts. Each expired countdown adds a step of 0, so the
  // speed stays at the 1 set by the start.
  aim_ = 256;  // away from the goal
  Install(sym::Composite3CSeekPointStart, {3, 0, 400 * kPx});
  RunMain();
  for (int n = 0; n < 100; ++n) RunMain();
  EXPECT_EQ(W().speed.get(), 1);
  EXPECT_EQ(Main().routine.get(), Addr(sym::Composite3CSeekPoint));
}

TEST_F(C3CTest, AStoppedSeekLeavesARoamThatWasLastStartedAlone) {
  W().speed = 0;
  Install(sym::Composite3CSeekPointStart, {0, 0, 400 * kPx});
  RunMain();
  // Makes the record look as if the roam start had been the last state installed. The stopped seek
  // then skips the handover: the speed is cleared, but the seek stays the current routine and
  // keeps its block.
  Main().initial = Addr(sym::Composite3CRoamPointStart);
  W().speed = -5;
  Block().state = 1;
  RunMain();
  EXPECT_EQ(W().speed.get(), 0);
  EXPECT_EQ(Main().routine.get(), Addr(sym::Composite3CSeekPoint));
  EXPECT_NE(Main().memory.count.get(), 0u);
}

// ---- roam ----------------------------------------------------------------------

TEST_F(C3CTest, TheRoamStartsSaveTheStopAndDrawTheFirstGoalAroundIt) {
  struct Row {
    const char* name;
    CodeSymbol start, roam;
    bool live;
    int32_t centre_x;
  };
  const Row rows[] = {
      {"point", sym::Composite3CRoamPointStart, sym::Composite3CRoamPoint, true, 40 * kPx},
      {"target", sym::Composite3CRoamTargetStart, sym::Composite3CRoamTarget, true, 150 * kPx},
      // No live player: the target's x is parameter word 1.
      {"target, no player", sym::Composite3CRoamTargetStart, sym::Composite3CRoamTarget, false, 33 * kPx},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    live_ = row.live;
    SetWord(sym::RandomSeed, kSeed);
    W().x = 40 * kPx;
    W().y = 100 * kPx;
    W().speed = 0;
    W().heading = 77;
    // Word 0 is the roam speed. Word 1 is a fallback x that only the target chain uses, and only
    // without a live player.
    Install(row.start, {9, 33 * kPx});
    RunMain();
    uint32_t seed = kSeed;
    // The x offset is drawn before the y offset, and the declarators here run in that same order.
    // The seed check below then proves that the start made exactly two draws.
    const int32_t rx = HostOffset(seed), ry = HostOffset(seed);
    const Composite3CMoveBlock& m = Block();
    EXPECT_EQ(m.saved_x.get(), 40 * kPx);
    EXPECT_EQ(m.saved_y.get(), 100 * kPx);
    EXPECT_EQ(m.target_x.get(), row.centre_x + rx);
    EXPECT_EQ(m.target_y.get(), 100 * kPx + ry);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(W().speed.get(), 9);
    EXPECT_EQ(W().heading.get(), 77u);
    EXPECT_EQ(Main().routine.get(), Addr(row.roam));
  }
}

// The roam turns at most 4 a frame toward its goal and draws a new goal
// only within 16.0 of it: the target chain's around the target's x (the
// body's own x without a live player), the point chain's around the stop;
// the y always around the stopping height.
TEST_F(C3CTest, TheRoamRedrawsItsGoalOnlyWithinSixteen) {
  struct Row {
    const char* name;
    CodeSymbol start;
    bool live;
    int32_t goal_distance;
    bool redraws;
    int32_t centre_x;
  };
  // The limit is inclusive: 17.0 keeps the goal and 16.0 replaces it. The centres are all
  // different, so each row shows which source the new x came from: the stop at 40, the player at
  // 150 or the body's current 60.
  const Row rows[] = {
      {"point, far", sym::Composite3CRoamPointStart, true, 17 * kPx, false, 0},
      {"point, near", sym::Composite3CRoamPointStart, true, 16 * kPx, true, 40 * kPx},
      {"target, near", sym::Composite3CRoamTargetStart, true, 16 * kPx, true, 150 * kPx},
      {"target, near, no player", sym::Composite3CRoamTargetStart, false, 10 * kPx, true, 60 * kPx},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    live_ = true;
    SetLayerOffset(5 * kPx);
    W().x = 40 * kPx;
    W().y = 100 * kPx;
    Install(row.start, {0});
    RunMain();
    // The player is live during the start and may vanish only now, so the last row tests the
    // roam's own fallback and not the one in its start state.
    live_ = row.live;
    // Moved away from the stop at 40.0 so that a goal drawn around the stop differs from one drawn
    // around the body. The zero speed set next keeps the distance to the goal exact during the
    // frame.
    W().x = 60 * kPx;
    W().speed = 0;
    W().heading = 10;
    aim_ = 200;
    // The goal in screen form lies straight below the body.
    Block().target_x = 65 * kPx;
    Block().target_y = 100 * kPx + row.goal_distance;
    SetWord(sym::RandomSeed, kSeed);
    aims_.clear();
    RunMain();
    EXPECT_EQ(aims_, (std::vector<Aim>{{60 * kPx, 100 * kPx + row.goal_distance, 60 * kPx, 100 * kPx}}));
    // The aim is 200 and the heading 10, so the turn is cut to 4 and gives 14.
    EXPECT_EQ(W().heading.get(), 14u);
    uint32_t seed = kSeed;
    if (!row.redraws) {
      EXPECT_EQ(Block().target_x.get(), 65 * kPx);
      EXPECT_EQ(Seed(), kSeed);
      continue;
    }
    // The new y is centred on 100.0, the saved stopping height, and not on the old goal.
    const int32_t rx = HostOffset(seed), ry = HostOffset(seed);
    EXPECT_EQ(Block().target_x.get(), row.centre_x + rx);
    EXPECT_EQ(Block().target_y.get(), 100 * kPx + ry);
    EXPECT_EQ(Seed(), seed);
  }
}

TEST_F(C3CTest, StartStatesWithoutTaskMemoryWriteNothingAndTryAgain) {
  for (const CodeSymbol start : {sym::Composite3CSeekPointStart, sym::Composite3CSeekTargetStart,
                                 sym::Composite3CRoamPointStart, sym::Composite3CRoamTargetStart}) {
    Install(start, {3, 50 * kPx, 60 * kPx});
  }
  // Uses up the pool before the states run, so the memory request of each start fails.
  FillTaskMemory();
  for (const CodeSymbol start : {sym::Composite3CSeekPointStart, sym::Composite3CSeekTargetStart,
                                 sym::Composite3CRoamPointStart, sym::Composite3CRoamTargetStart}) {
    Install(start, {3, 50 * kPx, 60 * kPx});
    W().speed = 0;
    W().heading = 9;
    RunMain();
    // The start state stays installed and so runs again on the next frame. Speed, heading and seed
    // are unchanged because the memory must be obtained before anything is written or drawn; a
    // seek that raised the speed first would leave 1 here.
    EXPECT_EQ(Main().routine.get(), Addr(start));
    EXPECT_EQ(Main().memory.address.get(), 0u);
    EXPECT_EQ(W().speed.get(), 0);
    EXPECT_EQ(W().heading.get(), 9u);
    EXPECT_EQ(Seed(), kSeed);
  }
}

// ---- drift ---------------------------------------------------------------------

// The per-build layer words: the sela libraries keep the layer shift at
// +208 + 4i, the layer offset at +224 + 4i and the drift pair at +272 + 8i;
// the six others 4 bytes lower.
class C3CBuildTest : public C3CTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  C3CBuildTest() : C3CTest(*GetParam()) {}
  // The amount to subtract from an offset in the sela layout. The drift pair of layer 1 is at 280
  // there and at 276 in the other builds.
  uint32_t Lower() const { return SelaBuild(*GetParam()) ? 0 : 4; }
};

TEST_P(C3CBuildTest, TheDriftTakesItsLayersPairAndAJitterThenMoves) {
  for (const uint32_t layer : {0u, 1u}) {
    SCOPED_TRACE(layer);
    // The other layer's pair differs, so a wrong layer shows.
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t pair = 272 + 8 * i - Lower();
      // Written to the owner's own game block and not to the player block, because the drift takes
      // its pair from there, unlike the layer shift and offset.
      Poke<int32_t>(game_block_ + pair, (3 + 10 * static_cast<int32_t>(i)) * kPx);
      Poke<int32_t>(game_block_ + pair + 4, 9 * kPx + 5 + static_cast<int32_t>(i));
    }
    const int32_t ex = (3 + 10 * static_cast<int32_t>(layer)) * kPx, ey = 9 * kPx + 5 + static_cast<int32_t>(layer);
    SetWord(sym::RandomSeed, kSeed);
    W().layer = static_cast<int32_t>(layer);
    W().x = 100 * kPx;
    W().y = 200 * kPx;
    W().speed = 2;
    W().heading = 128;
    Install(sym::Composite3CDriftStart);
    // The start frame only switches the routine; the body is not moved until the next one.
    RunMain();
    EXPECT_EQ(Main().routine.get(), Addr(sym::Composite3CDrift));
    EXPECT_EQ(W().x.get(), 100 * kPx);
    RunMain();
    uint32_t seed = kSeed;
    // The jitter is the upper half of the new seed read as a signed 16-bit value, so in 16.16 it
    // is at most half a unit either way. Only x gets it, and only one draw is made.
    const int32_t jitter = static_cast<int16_t>(NextSeed(seed) >> 16);
    EXPECT_EQ(Seed(), seed);
    EXPECT_EQ(W().x.get(), 100 * kPx - ex - jitter + 2 * SineOf(128));
    // Multiplying by 10 before dividing by 9 keeps the small remainder. For layer 0, ey is 589829,
    // which gives 655365; dividing first would give 655360, and the odd 5 in the table value is
    // there to show the difference.
    EXPECT_EQ(W().y.get(), 200 * kPx - (10 * ey) / 9 + 2 * CosOf(128));
  }
}

TEST_P(C3CBuildTest, TheLayoutShiftsByTheLayersWordAndTheSeekTakesOffItsOffset) {
  // Writes the raw offset for the build under test instead of using the block's accessor, so the
  // layout of each library is checked independently of that accessor.
  SetPlayerWord(208 + 4 * kLayer - Lower(), 2 * kPx);
  W().x = 10 * kPx;
  W().y = 20 * kPx;
  W().speed = 0;
  MoveStep();
  EXPECT_EQ(W().x.get(), 12 * kPx);

  SetPlayerWord(224 + 4 * kLayer - Lower(), 30 * kPx);
  Install(sym::Composite3CSeekPointStart, {0, 100 * kPx, 20 * kPx});
  RunMain();
  // The goal's x is 100 - 30 = 70 after the layer offset, while the body's x is passed as it
  // stands, at the 12.0 left by the shifted move.
  EXPECT_EQ(aims_.back(), (Aim{70 * kPx, 20 * kPx, 12 * kPx, 20 * kPx}));
}

INSTANTIATE_TEST_SUITE_P(Libraries, C3CBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- volley --------------------------------------------------------------------

class C3CVolleyTest : public C3CTest {
 protected:
  // The emitters sit 68.0 to each side of the body and 24.0 above it, so this position puts them
  // at x 52 and 188 on row 276, well below the 160.0 firing limit.
  C3CVolleyTest() {
    W().x = 120 * kPx;
    W().y = 300 * kPx;
    SetWord(sym::BulletSpeedWord, 5);
  }
  // The single frame run here executes the starter, which only prepares the block. It counts as
  // frame 0, so the step's own first frame is frame 1.
  uint32_t Launch() {
    const uint32_t handle = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::Composite3CVolleyStarter), 0u);
    frame_ = 0;
    Frame();
    return handle;
  }
  // The step's frames, counted from 1.
  void Frames(int n) {
    for (int k = 0; k < n; ++k) {
      ++frame_;
      Frame();
    }
  }
  // A request of size 0 returns the block the task already holds, so this serves as a lookup while
  // the task is running.
  uint32_t BlockOf(uint32_t handle) { return Call<uint32_t>(sym::AllocTaskMemory30, manager_, handle, 0u); }
  bool Running(uint32_t handle) { return Call<uint32_t>(sym::FindTaskRecord30, manager_, handle) != 0; }
  // Leaves garbage on the guest stack below the current frame, where the
  // step builds its bullet template.
  void DirtyStack() {
    const uint32_t sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
  }
  // Merges bullets of the same frame into one entry. A volley that was held back logs nothing, so
  // the list shows the volley rhythm only while firing is allowed.
  std::vector<int> VolleyFrames() const {
    std::vector<int> out;
    for (const Bullet& b : bullets_) {
      if (out.empty() || out.back() != b.frame) out.push_back(b.frame);
    }
    return out;
  }
};

TEST_F(C3CVolleyTest, TheStarterFillsItsBlockFlipsTheTargetPlayerAndSwitchesToTheStep) {
  for (const uint32_t before : {0u, 1u}) {
    SCOPED_TRACE(before);
    // Removes the task of the previous pass, so each pass starts from an empty pool.
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    Poke<uint32_t>(object_ + 8, before);
    const uint32_t handle = Launch();
    const uint32_t b = BlockOf(handle);
    ASSERT_NE(b, 0u);
    // Pairs of byte offset and expected word. Later tests use +32 as the spin and +36 as its step;
    // 64 matches the swing's size and 25 the bullet type they expect.
    const std::pair<uint32_t, int32_t> words[] = {{0, 0},  {4, 16}, {8, 0},   {12, 3}, {16, 0}, {20, 8},
                                                  {32, 0}, {36, 9}, {40, 64}, {44, 4}, {56, 25}};
    for (const auto& [offset, value] : words) EXPECT_EQ(Peek<int32_t>(b + offset), value) << offset;
    EXPECT_EQ(Peek<uint32_t>(object_ + 8), 1 - before);
    const uint32_t record = Call<uint32_t>(sym::FindTaskRecord30, manager_, handle);
    EXPECT_EQ(Peek<uint32_t>(record + offsetof(TaskRecord, routine)), Addr(sym::Composite3CVolleyStep));
  }
}

TEST_F(C3CVolleyTest, WithoutTaskMemoryTheTaskEndsAndTheOwnerIsLeftAlone) {
  const uint32_t hog = Call<uint32_t>(sym::StartTask30, manager_, Addr(sym::GuestReturnOne), 0u);
  // A second task takes nearly all of the pool's memory and stays alive holding it, so the
  // starter's own request fails. The owner's word at +8 must then be untouched, which means the
  // flip comes after the request.
  ASSERT_NE(Call<uint32_t>(sym::AllocTaskMemory30, manager_, hog, 399u * 64u), 0u);
  Poke<uint32_t>(object_ + 8, 0);
  const uint32_t handle = Launch();
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(Peek<uint32_t>(object_ + 8), 0u);
  EXPECT_TRUE(bullets_.empty());
}

// The first volley on the step's second frame, then every fourth; the spin
// step grows from 9 to 10 on the 64th frame, then every fourth frame.
TEST_F(C3CVolleyTest, VolleysComeEveryFourthFrameAndTheSpinGrowsFromTheSixtyFourth) {
  SetPlayers(true);
  const uint32_t handle = Launch();
  const uint32_t b = BlockOf(handle);
  struct Row {
    int frame;
    int32_t spin_step;
  };
  // The frames must be in rising order, because each row runs only the difference from the frame
  // already reached.
  for (const Row row : {Row{63, 9}, Row{64, 10}, Row{67, 10}, Row{68, 11}, Row{72, 12}}) {
    Frames(row.frame - frame_);
    EXPECT_EQ(Peek<int32_t>(b + 36), row.spin_step) << row.frame;
  }
  const std::vector<int> frames = VolleyFrames();
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames[0], 2);
  EXPECT_EQ(frames[1], 6);
  EXPECT_EQ(frames[2], 10);
  // Volleys fall on frames 2 + 4n; with 72 frames run, the last is 2 + 4 * 17 = 70.
  EXPECT_EQ(frames.back(), 70);
}

// One volley's bullets by the player-state byte: the table's rows in order
// for the left fan, then the right, with the spin's swing on their centres.
TEST_F(C3CVolleyTest, TheFansFollowTheirTableInOrderWithTheSwing) {
  struct FanRow {
    int32_t offset, left, right;
  };
  // Each row is an angle offset from the fan's centre and the variant for the left and the right
  // fan. The 11 sparse rows give 22 bullets a volley and the 15 dense rows give 30.
  const std::vector<FanRow> sparse = {{0, 3, 2},  {-40, 4, 4}, {-80, 3, 3}, {-120, 2, 2}, {-160, 3, 3}, {-200, 4, 4},
                                      {40, 2, 3}, {80, 3, 2},  {120, 4, 3}, {160, 3, 4},  {200, 2, 3}};
  const std::vector<FanRow> dense = {{0, 3, 2},    {-24, 4, 4},  {-48, 3, 3},  {-72, 2, 2}, {-96, 3, 3},
                                     {-120, 4, 4}, {-144, 3, 3}, {-168, 2, 2}, {24, 2, 3},  {48, 3, 2},
                                     {72, 4, 3},   {96, 3, 4},   {120, 2, 3},  {144, 3, 4}, {168, 4, 3}};
  for (const bool set : {false, true}) {
    SCOPED_TRACE(set);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    bullets_.clear();
    copies_.clear();
    SetPlayers(set);
    const uint32_t handle = Launch();
    Poke<int32_t>(BlockOf(handle) + 32, 100);  // the spin: 109 at the first volley
    // With garbage on the stack, the zero check on the template passes only if the step clears the
    // rest of it itself.
    DirtyStack();
    Frames(2);
    const std::vector<FanRow>& fan = set ? dense : sparse;
    ASSERT_EQ(bullets_.size(), 2 * fan.size());
    // The spin advances before the volley uses it, so 100 becomes 109. The sine there is about
    // 0.973, giving a swing of 62: the left centre moves from 248 to 310 and the right from 264 to
    // 202, so the fans swing in opposite directions.
    const int32_t swing = (SineOf(109) * 64) >> 16;
    EXPECT_EQ(Peek<int32_t>(BlockOf(handle) + 32), 109);
    for (size_t k = 0; k < bullets_.size(); ++k) {
      SCOPED_TRACE(k);
      const bool left = k < fan.size();
      const FanRow& r = fan[left ? k : k - fan.size()];
      const Bullet& bullet = bullets_[k];
      EXPECT_EQ(bullet.type, 25);
      EXPECT_EQ(bullet.x, left ? 52 * kPx : 188 * kPx);
      EXPECT_EQ(bullet.y, 276 * kPx);
      EXPECT_EQ(bullet.speed, 11);
      EXPECT_EQ(bullet.angle, left ? 248 + swing + r.offset : 264 - swing + r.offset);
      EXPECT_EQ(bullet.variant, left ? r.left : r.right);
      const Copy& copy = copies_[k];
      EXPECT_NE(copy.request, 0u);
      EXPECT_EQ(copy.owner, object_);
      EXPECT_EQ(copy.word_4, 0u);
      EXPECT_EQ(copy.word_6, 1u);
      EXPECT_EQ(copy.words[0], 1);
      EXPECT_EQ(copy.words[1], 0);
      EXPECT_EQ(copy.words[3], -1);
      EXPECT_TRUE(copy.rest_zero);
    }
  }
}

// Nothing is made while the no-fire word is set, nor with the byte clear
// while the emitter row lies above 160.0; the volleys count on all the
// same, and a set byte lets the same row fire.
TEST_F(C3CVolleyTest, TheFiringRuleHoldsBackBulletsButNotTheVolleys) {
  struct Row {
    const char* name;
    bool no_fire, set;
    int32_t y;
    size_t bullets;
  };
  // The emitter row is 24.0 above the body, so a body at 184.0 puts it exactly on 160.0, which
  // still fires, and one 65536th less does not.
  const Row rows[] = {
      {"row at 160", false, false, 184 * kPx, 22},
      {"row above 160", false, false, 184 * kPx - 1, 0},
      {"row above 160, byte set", false, true, 100 * kPx, 30},
      {"no fire", true, true, 300 * kPx, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Call<uint32_t>(sym::KillAllTasks30, manager_);
    bullets_.clear();
    SetWord(sym::NoFireTimer, row.no_fire ? 1 : 0);
    SetPlayers(row.set);
    W().y = row.y;
    const uint32_t handle = Launch();
    Frames(2);
    EXPECT_EQ(bullets_.size(), row.bullets);
    // The same values in every row show that the volley's counter and spin moved on even where no
    // bullet was made.
    EXPECT_EQ(Peek<int32_t>(BlockOf(handle) + 8), 3);
    EXPECT_EQ(Peek<int32_t>(BlockOf(handle) + 32), 9);
  }
}

TEST_F(C3CVolleyTest, AChangedByteSwitchesTheNextVolleysTable) {
  SetPlayers(false);
  Launch();
  Frames(2);
  EXPECT_EQ(bullets_.size(), 22u);
  // The byte is read again at each volley, so the change takes effect on frame 6 without
  // restarting the task.
  SetPlayers(true);
  Frames(4);
  EXPECT_EQ(bullets_.size(), 22u + 30u);
}

TEST_F(C3CVolleyTest, TheTaskWordEndsTheTaskOnlyRightAfterAVolley) {
  SetPlayers(true);
  const uint32_t handle = Launch();
  Frames(2);
  const uint32_t record = Call<uint32_t>(sym::FindTaskRecord30, manager_, handle);
  Poke<uint16_t>(record + offsetof(TaskRecord, mark), 1);
  // Frames 3 to 5 lie between two volleys; the mark is already set, but the task keeps running
  // because it is tested only after a volley.
  Frames(3);
  EXPECT_TRUE(Running(handle));
  EXPECT_EQ(bullets_.size(), 30u);
  // The volley frame that ends the task still returns 1.
  ++frame_;
  GuestContext c = Guest();
  // Calls the step directly in place of a manager frame, so its return value can be seen. The 60
  // bullets afterwards show that the volley was fired before the task ended.
  EXPECT_EQ(c.Call<uint32_t>(sym::Composite3CVolleyStep, object_, manager_, handle,
                             record + offsetof(TaskRecord, parameters)),
            1u);
  EXPECT_FALSE(Running(handle));
  EXPECT_EQ(bullets_.size(), 60u);
}

// With room for five requests the first rows of the left fan get them and
// the rest are lost; the next volley's angles and counts are unchanged.
TEST_F(C3CVolleyTest, AFullBulletPoolLosesTheLaterRowsOnly) {
  SetPlayers(true);
  room_ = 5;
  const uint32_t handle = Launch();
  Frames(2);
  // The step copies a template for refused requests too, so there are 30 copies, and only the
  // first five carry a bullet address.
  ASSERT_EQ(copies_.size(), 30u);
  for (size_t k = 0; k < copies_.size(); ++k) EXPECT_EQ(copies_[k].request != 0, k < 5) << k;
  room_ = 1000;
  Frames(4);
  ASSERT_EQ(bullets_.size(), 60u);
  // The spin has advanced by 9 in each of two volleys. At 18 the swing is 14, so the first bullet
  // of the second volley, index 30 because refused requests are logged as well, is aimed at 262.
  const int32_t swing = (SineOf(18) * 64) >> 16;
  EXPECT_EQ(bullets_[30].angle, 248 + swing);
  EXPECT_EQ(Peek<int32_t>(BlockOf(handle) + 32), 18);
}

}  // namespace
}  // namespace orvane::module
