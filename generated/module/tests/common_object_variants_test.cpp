// The common build's group-3 object shots and batch enemy shots, run frame
// by frame on synthetic guest memory: the pool's request queue is a double
// that hands out slots of a small table (or none once they are used up),
// and every bullet a routine makes is read back as the request it left.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/enemies/escort_flyer.h"
#include "generated/module/enemies/group3_object_shots.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tests/module_fixture.h"
#include "xrt/kit/args.h"

namespace orvane::module {
namespace {

// Positions are 16.16 fixed point, so 0x300000 in the rows below is 48 units and 0x5FE666 is just
// under 96.
constexpr int32_t kPx = 0x10000;
// The capacity counts requests since the last Mark(), which hands the same slots out again.
constexpr uint32_t kSlots = 64;

// A request as a routine left it: (kind, x, y, speed, angle), the state
// byte +0, the halfwords +16 to +28 and the template words when one was
// attached.
struct Shot {
  int frame;
  uint32_t kind;
  int32_t x, y;
  // Read back as a signed halfword, so a stored 0xFFD8 compares as -40.
  int32_t speed;
  // Read back as an unsigned halfword and not reduced to the 512-unit circle: 542 stays 542, and a
  // sum past 65535 wraps.
  uint32_t angle;
  uint32_t state;
  std::array<uint32_t, 7> words;  // +16, +18, ... +28
  bool has_template;
  // Zero when no template was attached, since the pool double clears the slot it hands out.
  std::array<int32_t, 18> t;
};

// The halfwords +16 to +28 that the pool gives a fresh request.
constexpr std::array<uint32_t, 7> kFresh = {0, 1, 0, 1, 0, 1, 0};

// A call of a firing routine that takes its own template: the arguments and
// the template's words.
struct Fired {
  int frame;
  // Each argument is sign-extended from its low 32 bits, so a speed of -36 compares as -36 and an
  // address compares equal while it is below 0x80000000.
  std::vector<int64_t> args;
  // Filled for FireEnemyBulletBasic, whose seventh argument is the template's address; it stays
  // zero for FireEnemyBullet, which takes plain arguments instead.
  std::array<int32_t, 18> t;
};

// Bullets leave a routine by two ways that are checked apart: requests taken from the pool double
// are read with Shots(), while calls of the two firing routines land in basic_ and direct_ and
// take no slot.
class ObjectShotsTest : public ModuleTest {
 protected:
  explicit ObjectShotsTest(const BuildDescriptor& build = kSelaNormalBuild) : ModuleTest(build) {
    game_ = Alloc(4096);
    SetWord(sym::GameBlockPointer, game_);
    // The routines under test find the mode through GameBlockPointer, so the block has to exist
    // before this write.
    SetMode(1);
    object_ = Alloc(sizeof(ObjectRecord));
    work_ = Alloc(0x4000);
    Poke<uint32_t>(object_ + offsetof(ObjectRecord, work_address), work_);
    slots_ = Alloc(kSlots * sizeof(BulletRequest));

    // Stands in for the pool: r3 to r7 carry kind, x, y, speed and angle, and the result is the
    // slot's address, or 0 once free_ slots are taken. Refused calls leave no entry in taken_ but
    // still show in Count().
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      if (taken_.size() >= free_) {
        ctx.r3 = 0;
        return;
      }
      const uint32_t r = slots_ + static_cast<uint32_t>(taken_.size()) * sizeof(BulletRequest);
      // Slots are reused after Mark(), so an earlier row's template flag at +32 would otherwise be
      // read as this request's own.
      for (uint32_t i = 0; i < sizeof(BulletRequest); i += 4) Poke<uint32_t>(r + i, 0);
      // A fresh request has state 1; where a test expects 2, the routine under test wrote it
      // afterwards.
      Poke<uint8_t>(r, 1);
      Poke<uint8_t>(r + 1, static_cast<uint8_t>(ctx.r3));
      Poke<uint32_t>(r + 4, static_cast<uint32_t>(ctx.r4));
      Poke<uint32_t>(r + 8, static_cast<uint32_t>(ctx.r5));
      Poke<uint16_t>(r + 12, static_cast<uint16_t>(ctx.r6));
      Poke<uint16_t>(r + 14, static_cast<uint16_t>(ctx.r7));
      for (uint32_t k = 0; k < 7; ++k) Poke<uint16_t>(r + 16 + 2 * k, static_cast<uint16_t>(kFresh[k]));
      taken_.push_back({r, frame_});
      // The word changes in the middle of the routine, so a loop that reads it again before each
      // bullet stops after one, while a loop that read it beforehand carries on.
      if (stop_fire_after_first_) SetWord(sym::NoFireTimer, 1);
      ctx.r3 = r;
    });
    // Marks the request at +32 and copies 18 words to +36. A null request or template is refused
    // with 0, which lets a routine pass on a failed allocation without harm in the full-pool
    // tests.
    RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
      const auto r = static_cast<uint32_t>(ctx.r3), t = static_cast<uint32_t>(ctx.r4);
      ctx.r3 = 0;
      if (r == 0 || t == 0) return;
      Poke<uint32_t>(r + 32, 1);
      for (uint32_t i = 0; i < 72; i += 4) Poke<uint32_t>(r + 36 + i, Peek<uint32_t>(t + i));
      ctx.r3 = 1;
    });
    // The routines take their aim from this call's result, so changing aim_ moves the expected
    // angles.
    RegisterRoutine(ThisImage(), sym::StartObjectMotion, [this](PPCContext& ctx, uint8_t*) { ctx.r3 = aim_; });
    RegisterRoutine(ThisImage(), sym::TurnAngleToward, [](PPCContext& ctx, uint8_t*) {
      // Toward the target by at most the step, the short way round.
      const int32_t target = static_cast<int32_t>(ctx.r3), current = static_cast<int32_t>(ctx.r4);
      const int32_t step = static_cast<int32_t>(ctx.r5);
      // The C++ remainder keeps the dividend's sign, hence the second addition: from 500 to 10 it
      // gives -490, then 22, a short turn forward. From 10 to 510 it gives 500, which the next
      // line turns into -12.
      int32_t d = ((target - current) % 512 + 512) % 512;
      if (d > 256) d -= 512;
      // The result is not wrapped: turning from 500 toward 10 with a step of 20 gives 520, and the
      // caller has to cope with values outside 0 to 511.
      ctx.r3 = static_cast<uint32_t>(current + std::clamp(d, -step, step));
    });
    // One double serves both routines; the flag is captured by value because the lambda outlives
    // this loop.
    for (const bool direct : {false, true}) {
      RegisterRoutine(ThisImage(), direct ? sym::FireEnemyBullet : sym::FireEnemyBulletBasic,
                      [this, direct](PPCContext& ctx, uint8_t* base) {
        Fired f{frame_, {}, {}};
        // PowerPC passes eight integer arguments in registers, so the direct routine's ninth has
        // to come from the caller's stack, which is why the reader needs the memory base as well.
        const unsigned n = direct ? 9 : 7;
        for (unsigned i = 0; i < n; ++i) {
          f.args.push_back(static_cast<int32_t>(static_cast<uint32_t>(xrt::kit::detail::ReadPosition(ctx, base, i))));
        }
        // The template is copied during the call, since the memory it lies in may be written over
        // once the routine goes on.
        if (!direct) {
          for (uint32_t i = 0; i < 18; ++i) f.t[i] = Peek<int32_t>(static_cast<uint32_t>(f.args[6]) + 4 * i);
        }
        (direct ? direct_ : basic_).push_back(f);
      });
    }
    // These take no action of their own; the tests check that they were called and with which
    // arguments.
    for (CodeSymbol s : {sym::Group3bObjectDDestroy, sym::EnlistObject, sym::SetRequestWord, sym::ApplyRequestWord}) {
      RegisterRoutine(ThisImage(), s);
    }
  }


 public:
  void SetMode(uint32_t mode) { Poke<uint32_t>(game_ + 84, mode); }
  void SetNoFire(bool on) { SetWord(sym::NoFireTimer, on ? 1 : 0); }
  // Public, like the setters around it, because FanObject and BurstObject are free functions that
  // fill the work area from outside the class. Offsets are in bytes.
  void W(uint32_t offset, int32_t value) { Poke<int32_t>(work_ + offset, value); }
  int32_t W(uint32_t offset) { return Peek<int32_t>(work_ + offset); }
  // The group-3b part's parent: a record in use that owns the work area
  // `parent` (work +0 the parent's work area, +4 its record).
  void SetPartParent(uint32_t record, uint32_t parent) {
    // The part's hit reaches the parent while the record is active and its work address equals
    // work +0. Both must hold, and AParentThatHasGoneCountsNothing breaks them one at a time.
    Poke<uint32_t>(record + offsetof(ObjectRecord, active), 1);
    Poke<uint32_t>(record + offsetof(ObjectRecord, work_address), parent);
    W(0, static_cast<int32_t>(parent));
    W(4, static_cast<int32_t>(record));
  }

 protected:
  // Runs the object's routine for `frames` frames, from frame 1.
  void Run(CodeSymbol routine, int frames) {
    for (int i = 0; i < frames; ++i) {
      // Counted before the call so that the first frame is 1. The count runs on through later
      // Run() calls and through Mark(), so a second run of a test does not start at 1 again.
      ++frame_;
      Call(routine, object_);
    }
  }

  std::vector<Shot> Shots() {
    std::vector<Shot> out;
    // Fields are read from guest memory now, not when the request was made, so changes made after
    // the allocation are seen. Call this before the next Mark(), after which the slots are handed
    // out anew.
    for (const auto& [r, frame] : taken_) {
      Shot s{frame, Peek<uint8_t>(r + 1), Peek<int32_t>(r + 4), Peek<int32_t>(r + 8),
             Peek<int16_t>(r + 12), Peek<uint16_t>(r + 14), Peek<uint8_t>(r), {}, Peek<uint32_t>(r + 32) != 0, {}};
      for (uint32_t k = 0; k < 7; ++k) s.words[k] = Peek<uint16_t>(r + 16 + 2 * k);
      for (uint32_t i = 0; i < 18; ++i) s.t[i] = Peek<int32_t>(r + 36 + 4 * i);
      out.push_back(s);
    }
    return out;
  }
  std::vector<int> FramesOf(const std::vector<Shot>& shots) {
    std::vector<int> out;
    for (const Shot& s : shots) out.push_back(s.frame);
    return out;
  }
  std::vector<uint32_t> AnglesOf(const std::vector<Shot>& shots) {
    std::vector<uint32_t> out;
    for (const Shot& s : shots) out.push_back(s.angle);
    return out;
  }
  // The calls of one routine since the last Mark().
  std::vector<xrt::testkit::RecordedCall> Since(CodeSymbol s) {
    std::vector<xrt::testkit::RecordedCall> out;
    const uint32_t a = Addr(s);
    // The call log grows for the whole test, so a row has to begin at its mark to avoid counting
    // the rows before it.
    for (size_t i = mark_; i < calls().size(); ++i) {
      if (calls()[i].address == a) out.push_back(calls()[i]);
    }
    return out;
  }
  size_t Count(CodeSymbol s) { return Since(s).size(); }
  // Stale bytes where the routine's frame will be, as an earlier call
  // would leave them.
  void DirtyStack() {
    // The stack grows downward, so a routine's frame lands in this kilobyte. A template word it
    // forgets to set then reads 0xCCCCCCCC and fails the comparison of the full 18 words.
    const auto sp = static_cast<uint32_t>(ctx().r1);
    for (uint32_t i = 4; i <= 1024; i += 4) Poke<uint32_t>(sp - i, 0xCCCCCCCCu);
  }
  // Starts a new row: no calls, no requests, no fired bullets counted.
  void Mark() {
    // Only the records are reset. The work area, the mode, the no-fire word, free_ and the frame
    // count keep their values, so a row that depends on them has to set them itself.
    mark_ = calls().size();
    taken_.clear();
    basic_.clear();
    direct_.clear();
  }

  uint32_t game_ = 0, object_ = 0, work_ = 0, slots_ = 0;
  uint32_t aim_ = 300;
  // A limit on requests since the last Mark(), not a count that runs down: with 2, the first two
  // calls get a slot and later ones get 0.
  size_t free_ = kSlots;
  bool stop_fire_after_first_ = false;
  int frame_ = 0;
  size_t mark_ = 0;
  // Slot address and the frame in which it was taken, in order of allocation.
  std::vector<std::pair<uint32_t, int>> taken_;
  std::vector<Fired> basic_, direct_;
};

// A test per library.
class ObjectShotsLibraryTest : public ObjectShotsTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ObjectShotsLibraryTest() : ObjectShotsTest(*GetParam()) {}
  // False for the base library alone, which does not run the common shots; the tests skip
  // themselves there.
  bool Carried() const { return GetParam() != &kSelaRuzareraBuild; }
};
INSTANTIATE_TEST_SUITE_P(AllLibraries, ObjectShotsLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_P(ObjectShotsLibraryTest, TheBaseLibraryRegistersNoneOfTheCommonShots) {
  // Object D's fan and object E's cancellation stand at the drift gunner's
  // mode-1 fire and the two-block core's cancel, which the base library
  // runs in their own forms.
  EXPECT_EQ((ThisImage().RoutineOf(sym::DriftGunnerVolleyFire) == &xrt::kit::Entry<&Group3aObjectDMotion, &ThisImage>),
            Carried());
  EXPECT_EQ(
      (ThisImage().RoutineOf(sym::TwinBlockCoreRequest) == &xrt::kit::Entry<&Group3cObjectECancelBullets, &ThisImage>),
      Carried());
  // Enemy A's ring stands at the escort flyer's death ring, which the flyer's
  // hit fires through its symbol; the base library keeps the flyer's own.
  ASSERT_NE(ThisImage().RoutineOf(sym::EscortFlyerDeathRing), nullptr);
  // The check is for "not the flyer's own", which a missing routine would also meet, so the null
  // check before it has to come first.
  EXPECT_EQ((ThisImage().RoutineOf(sym::EscortFlyerDeathRing) != &xrt::kit::Entry<&EscortFlyerDeathRing, &ThisImage>),
            Carried());
  // The family's shot stands at the small gunners' shot and object G's
  // motions at the shutter pod's volleys, which the base library runs in
  // their own forms.
  EXPECT_NE(ThisImage().RoutineOf(sym::Batch2FamilyFireShot), nullptr);
  const RecompiledFunction motions[] = {&xrt::kit::Entry<&Group3dObjectGMotion0, &ThisImage>,
                                        &xrt::kit::Entry<&Group3dObjectGMotion1, &ThisImage>,
                                        &xrt::kit::Entry<&Group3dObjectGMotion2, &ThisImage>};
  // The order matters: volley A is matched with motion 0, B with motion 1 and C with motion 2.
  const CodeSymbol volleys[] = {sym::ShutterPodVolleyA, sym::ShutterPodVolleyB, sym::ShutterPodVolleyC};
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(ThisImage().RoutineOf(volleys[k]) == motions[k], Carried()) << k;
}

// ---- Group-3a object D: fans of three ----------------------------------------

constexpr uint32_t kFanX = 8, kFanY = 12, kFanOffset = 16, kFanDirection = 28, kFanSpeed = 96, kFanAim = 100,
                   kPauseReload = 108, kShotReload = 116, kShotsLeft = 120, kShotsPerBurst = 124;

// The work area as the init leaves it in mode 1.
void FanObject(ObjectShotsTest& t, int32_t y, int32_t direction) {
  t.W(kFanX, 100 * kPx);
  t.W(kFanY, y);
  t.W(kFanOffset, 0);
  t.W(kFanDirection, direction);
  // With both reloads at 1 and one shot per burst, a fan comes every four frames. The shots left
  // and the words at +104 and +112 are not reset here, so a second call in the same test carries
  // on from the timing of the first.
  t.W(kPauseReload, 1);
  t.W(kShotReload, 1);
  t.W(kShotsPerBurst, 1);
}

TEST_P(ObjectShotsLibraryTest, FanObjectFiresAFanOnTheSecondFrameAndEveryFourthAfter) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  FanObject(*this, 200 * kPx, 256);
  W(kFanOffset, 8 * kPx);
  // Run where the gunner's init stores it, with the player-state byte 0.
  Run(sym::DriftGunnerVolleyFire, 14);
  const std::vector<Shot> shots = Shots();
  EXPECT_EQ(FramesOf(shots), (std::vector<int>{2, 2, 2, 6, 6, 6, 10, 10, 10, 14, 14, 14}));
  // The outer bullets lie 142 to either side of the direction and come before the middle one: 256
  // + 142 = 398, 256 - 142 = 114, then 256.
  EXPECT_EQ(AnglesOf(shots), (std::vector<uint32_t>{398, 114, 256, 398, 114, 256, 398, 114, 256, 398, 114, 256}));
  for (const Shot& s : shots) {
    EXPECT_EQ(s.kind, 20u);
    EXPECT_EQ(s.x, 100 * kPx);
    // The height is the object's y plus the offset word: 200 + 8 units.
    EXPECT_EQ(s.y, 208 * kPx);
    EXPECT_EQ(s.speed, -40);
    EXPECT_EQ(s.state, 1u);
    EXPECT_EQ(s.words, kFresh);
    ASSERT_TRUE(s.has_template);
    // The words not listed are zero, so this also checks that the routine leaves the last twelve
    // clear.
    EXPECT_EQ(s.t, (std::array<int32_t, 18>{static_cast<int32_t>(object_), 1, 1, 56, 1, 36}));
  }
  // The aim word takes the 300 that StartObjectMotion returns, although the fan's angles above
  // follow the direction 256.
  EXPECT_EQ(W(kFanAim), 300);
}

// Angles are kept as 16-bit values and not brought into 0 to 511. From 400 the outer ones are 542
// and 258; from 65500 they are 65642 - 65536 = 106 and 65358.
TEST_P(ObjectShotsLibraryTest, FanObjectAnglesWrapAsHalfwords) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  FanObject(*this, 200 * kPx, 400);
  Run(sym::Group3aObjectDMotion, 2);
  EXPECT_EQ(AnglesOf(Shots()), (std::vector<uint32_t>{542, 258, 400}));
  FanObject(*this, 200 * kPx, 65500);
  // Four frames this time, because the timing carries on from the first run: that fan came on
  // frame 2, the next is due on frame 6. Shots() still lists the first three as well.
  Run(sym::Group3aObjectDMotion, 4);
  EXPECT_EQ(AnglesOf(Shots()), (std::vector<uint32_t>{542, 258, 400, 106, 65358, 65500}));
}

TEST_P(ObjectShotsLibraryTest, FanObjectStopsAtTheTopLineAndWhileFireIsHeld) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  struct Row {
    int32_t y;
    bool no_fire;
    size_t pool;
    size_t requests, bullets;
  };
  // The line is exclusive: a height of exactly 48 units fires nothing, and one step of 1/65536
  // lower on the screen fires the fan. A refused request does not end the fan, so a pool with two
  // slots still sees three calls and yields two bullets.
  for (const Row& row : std::vector<Row>{{0x300000, false, kSlots, 0, 0},
                                         {0x300001, false, kSlots, 3, 3},
                                         {200 * kPx, true, kSlots, 0, 0},
                                         {200 * kPx, false, 0, 3, 0},
                                         {200 * kPx, false, 2, 3, 2}}) {
    SCOPED_TRACE(row.y);
    Mark();
    FanObject(*this, row.y, 256);
    // FanObject leaves these three words alone, and what the previous row left in them would shift
    // the frame on which this row fires.
    W(kShotsLeft, 0);
    Poke<int32_t>(work_ + 104, 0);
    Poke<int32_t>(work_ + 112, 0);
    SetNoFire(row.no_fire);
    free_ = row.pool;
    Run(sym::Group3aObjectDMotion, 2);
    EXPECT_EQ(Count(sym::AllocBullet), row.requests);
    EXPECT_EQ(Shots().size(), row.bullets);
    // The shot is used up either way: the burst is over.
    EXPECT_EQ(W(kShotsLeft), 0);
    EXPECT_EQ(Peek<int32_t>(work_ + 104), 1);
  }
}

TEST_P(ObjectShotsLibraryTest, FanObjectReadsTheNoFireWordOncePerFanOrPerBullet) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  // The word is set while the fan's first bullet is being made.
  FanObject(*this, 200 * kPx, 256);
  stop_fire_after_first_ = true;
  Run(sym::Group3aObjectDMotion, 2);
  // The word is set during the first allocation. A library that checks before each bullet stops at
  // one, and a library that checks once per fan completes all three.
  EXPECT_EQ(Shots().size(), GetParam()->object_shot_rules.fan_checks_each_bullet ? 1u : 3u);
}

// ---- Group-3b object D: the hit routine ----------------------------------------

constexpr uint32_t kPartX = 16, kPartY = 20, kPartGuard = 36, kPartHp = 164, kPartObject = 172,
                   kPartMode = 196;
// The parent keeps a running damage total, and the copy of the last hit record starts in the word
// right after it.
constexpr uint32_t kParentSum = 15368, kParentHit = 15372;

// One hit on a part: the state before it, then what it should leave. The result is 1 while the
// part stays and 0 when this hit destroys it.
struct HitCase {
  const char* name;
  int32_t guard, hp, damage, mode, y;
  bool no_fire;
  uint32_t result;
  int32_t hp_after;
  bool destroyed;
  // Empty when no bullet is expected.
  std::vector<int32_t> speeds;  // of the last bullet, when one is fired
};

// Runs on the default library, whose hit record copy is 36 bytes long.
class PartHitTest : public ObjectShotsTest {
 protected:
  uint32_t Hit(const HitCase& h) {
    parent_ = Alloc(16384);
    parent_record_ = Alloc(sizeof(ObjectRecord));
    SetPartParent(parent_record_, parent_);
    W(kPartX, 50 * kPx);
    W(kPartY, h.y);
    W(kPartGuard, h.guard);
    W(kPartHp, h.hp);
    W(kPartObject, static_cast<int32_t>(object_));
    W(kPartMode, h.mode);
    DirtyStack();
    // A total that does not start at zero shows that the damage is added and not just stored.
    Poke<int32_t>(parent_ + kParentSum, 1000);
    record_ = Alloc(64);
    // Each word holds its own offset, so a word copied to the wrong place shows: the one at +32
    // must arrive as 0xA0000020. The damage at +4 is then written over the pattern.
    for (uint32_t i = 0; i < 40; i += 4) Poke<uint32_t>(record_ + i, 0xA0000000u + i);
    Poke<int32_t>(record_ + 4, h.damage);
    // The second argument is junk here and 0 in the tests below, which expect the same kind of
    // result.
    return Call<uint32_t>(sym::Group3bObjectDHit, record_, 0xDEADu, work_);
  }
  uint32_t parent_ = 0, parent_record_ = 0, record_ = 0;
};

TEST_F(PartHitTest, PassesDamageOnAndFiresALastBulletByMode) {
  // Modes 1 and 2 fire at a fixed -36, from 48 units down with that line included, and obey the
  // no-fire word. Mode 0 ignores the word and starts at 96 units; its speed is the height in units
  // over 8, less 28: 200 / 8 - 28 = -3 and 96 / 8 - 28 = -16. A guarded part, or one already at 0,
  // keeps its hit points and is not destroyed.
  const std::vector<HitCase> cases = {
      {"survives", 0, 100, 40, 1, 200 * kPx, false, 1, 60, false, {}},
      {"guarded", 1, 100, 400, 1, 200 * kPx, false, 1, 100, false, {}},
      {"already down", 0, 0, 40, 1, 200 * kPx, false, 1, 0, false, {}},
      {"exactly down, mode 1", 0, 40, 40, 1, 200 * kPx, false, 0, 0, true, {-36}},
      {"mode 2 at the top line", 0, 40, 50, 2, 0x300000, false, 0, -10, true, {-36}},
      {"mode 1 above the top line", 0, 40, 50, 1, 40 * kPx, false, 0, -10, true, {}},
      {"mode 1 with fire held", 0, 40, 50, 1, 200 * kPx, true, 0, -10, true, {}},
      {"mode 0 low", 0, 40, 50, 0, 200 * kPx, false, 0, -10, true, {25 - 28}},
      {"mode 0 with fire held", 0, 40, 50, 0, 200 * kPx, true, 0, -10, true, {25 - 28}},
      {"mode 0 high", 0, 40, 50, 0, 0x5FE666, false, 0, -10, true, {}},
      {"mode 0 at the line", 0, 40, 50, 0, 96 * kPx, false, 0, -10, true, {12 - 28}},
  };
  for (const HitCase& h : cases) {
    SCOPED_TRACE(h.name);
    Mark();
    SetNoFire(h.no_fire);
    EXPECT_EQ(Hit(h), h.result);
    EXPECT_EQ(W(kPartHp), h.hp_after);
    // The parent's total grows by the full damage in each row, also when the part is guarded or
    // already down.
    EXPECT_EQ(Peek<int32_t>(parent_ + kParentSum), 1000 + h.damage);
    EXPECT_EQ(Peek<int32_t>(parent_ + kParentHit + 4), h.damage);
    EXPECT_EQ(Peek<uint32_t>(parent_ + kParentHit + 32), 0xA0000020u);  // 36 bytes in this library
    EXPECT_EQ(Count(sym::Group3bObjectDDestroy), h.destroyed ? 1u : 0u);
    EXPECT_EQ(Count(sym::EnlistObject), h.destroyed ? 1u : 0u);
    if (h.destroyed) {
      // The two calls take different things: the destroy routine gets the part's work area, the
      // enlisting gets the object record that the work area names.
      EXPECT_EQ(Since(sym::Group3bObjectDDestroy)[0].r[0], work_);
      EXPECT_EQ(Since(sym::EnlistObject)[0].r[0], object_);
    }
    const std::vector<Shot> shots = Shots();
    ASSERT_EQ(shots.size(), h.speeds.size());
    if (shots.empty()) continue;
    const Shot& s = shots[0];
    EXPECT_EQ(s.kind, 18u);
    EXPECT_EQ(s.x, 50 * kPx);
    EXPECT_EQ(s.y, h.y);
    EXPECT_EQ(s.speed, h.speeds[0]);
    EXPECT_EQ(s.angle, aim_);
    EXPECT_EQ(s.state, 2u);
    const std::array<uint32_t, 7> words =
        h.mode > 0 ? std::array<uint32_t, 7>{0, 10, 51, 1, 0, 1, 0} : std::array<uint32_t, 7>{0, 1, 0, 1, 0, 2, 4};
    EXPECT_EQ(s.words, words);
    EXPECT_TRUE(s.has_template);
    // Just the owner word is set; the other 17 must be zero in spite of the dirtied stack.
    EXPECT_EQ(s.t, (std::array<int32_t, 18>{static_cast<int32_t>(object_)}));
  }
}

// A parent that has gone (its record out of use, or holding another work
// area) is not written to: the part still takes the hit and can still be
// destroyed.
TEST_F(PartHitTest, AParentThatHasGoneCountsNothing) {
  const struct {
    const char* name;
    uint32_t active, work_offset;
  } kGone[] = {{"out of use", 0, 0}, {"another work area", 1, 64}};
  for (const auto& g : kGone) {
    SCOPED_TRACE(g.name);
    Mark();
    parent_ = Alloc(16384);
    parent_record_ = Alloc(sizeof(ObjectRecord));
    SetPartParent(parent_record_, parent_);
    Poke<uint32_t>(parent_record_ + offsetof(ObjectRecord, active), g.active);
    // In the second row the record is in use but points 64 bytes past the work area the part
    // remembers, as it would after being given to another object.
    Poke<uint32_t>(parent_record_ + offsetof(ObjectRecord, work_address), parent_ + g.work_offset);
    // Equal to the damage below, so the hit brings the part to exactly 0 and destroys it.
    W(kPartHp, 30);
    W(kPartGuard, 0);
    W(kPartObject, static_cast<int32_t>(object_));
    const uint32_t record = Alloc(64);
    Poke<int32_t>(record + 4, 30);
    EXPECT_EQ(Call<uint32_t>(sym::Group3bObjectDHit, record, 0u, work_), 0u);
    EXPECT_EQ(Peek<int32_t>(parent_ + kParentSum), 0);
    EXPECT_EQ(Peek<int32_t>(parent_ + kParentHit + 4), 0);
    EXPECT_EQ(Count(sym::Group3bObjectDDestroy), 1u);
  }
}

TEST_F(PartHitTest, AFullPoolStillDestroysThePart) {
  free_ = 0;
  // Mode 0 at 200 units would fire, so the pool is asked once and refuses; the destruction must
  // not depend on the answer.
  EXPECT_EQ(Hit({"", 0, 10, 10, 0, 200 * kPx, false, 0, 0, true, {}}), 0u);
  EXPECT_EQ(Count(sym::AllocBullet), 1u);
  EXPECT_EQ(Count(sym::Group3bObjectDDestroy), 1u);
  EXPECT_EQ(Count(sym::EnlistObject), 1u);
}

TEST_P(ObjectShotsLibraryTest, PartHitCopiesTheLibrarysShareOfTheHitRecord) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  const uint32_t parent = Alloc(16384), record = Alloc(64);
  for (uint32_t i = 0; i < 40; i += 4) Poke<uint32_t>(record + i, 0xB0000000u + i);
  // A marker in the ninth word tells the two copy lengths apart: 36 bytes replace it and 32 leave
  // it standing.
  Poke<uint32_t>(parent + kParentHit + 32, 0x5555);
  SetPartParent(Alloc(sizeof(ObjectRecord)), parent);
  // The pattern fills the damage word too. 0xB0000004 is negative as a signed word, so subtracting
  // it cannot bring 1000 down to zero and the hit returns 1.
  W(kPartHp, 1000);
  EXPECT_EQ(Call<uint32_t>(sym::Group3bObjectDHit, record, 0u, work_), 1u);
  const uint32_t copied = GetParam()->object_shot_rules.hit_record_copy;
  EXPECT_EQ(copied, GetParam() == &kSelaNormalBuild ? 36u : 32u);
  EXPECT_EQ(Peek<uint32_t>(parent + kParentHit + 28), 0xB000001Cu);
  EXPECT_EQ(Peek<uint32_t>(parent + kParentHit + 32), copied == 36 ? 0xB0000020u : 0x5555u);
}

// ---- Group-3c object E: the bullet cancellation ---------------------------------

TEST_P(ObjectShotsLibraryTest, CancellationTakesTheLibrarysRequestForm) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  const BuildDescriptor& b = *GetParam();
  const int32_t flag = static_cast<int32_t>(b.unit_cancel_flag);
  struct Row {
    const char* name;
    bool pool;
    int32_t kind;
    uint32_t force, mode;
    bool request;       // through SetRequestWord
    int32_t countdown;  // else the pool's words (0: untouched)
    int32_t value;
  };
  // Decides the "forced in mode 2" row: with the rule the request goes through SetRequestWord,
  // without it the pool's countdown and value are written as in mode 0.
  const bool from_1_up = b.object_shot_rules.cancel_request_from_mode_1_up;
  // Kind 2 is the short form and wins over the force word: countdown 96 with value -1. Otherwise a
  // nonzero force in mode 1 files a request, and the rest start a countdown of 304 with the
  // library's flag. Without a pool nothing happens at all.
  const std::vector<Row> rows = {
      {"no pool", false, 0, 0, 1, false, 0, 0},
      {"no pool, short", false, 2, 5, 1, false, 0, 0},
      {"short", true, 2, 5, 1, false, 96, -1},
      {"forced in mode 1", true, 0, 5, 1, true, 0, 0},
      {"forced in mode 2", true, 0, 5, 2, from_1_up, from_1_up ? 0 : 304, from_1_up ? 0 : flag},
      {"forced in mode 0", true, 0, 5, 0, false, 304, flag},
      {"not forced", true, 0, 0, 1, false, 304, flag},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Mark();
    const uint32_t manager = row.pool ? Alloc(BulletManager::Size()) : 0;
    SetWord(sym::BulletManagerPtr, manager);
    SetMode(row.mode);
    const uint32_t r = Alloc(32);
    Poke<int32_t>(r, row.kind);
    Poke<uint32_t>(r + 4, row.force);
    Poke<uint32_t>(r + 8, 0x7A6);
    Poke<uint32_t>(r + 16, 44);
    Call(sym::TwinBlockCoreRequest, r);  // as the core's defeat files it
    ASSERT_EQ(Count(sym::SetRequestWord), row.request ? 1u : 0u);
    if (row.request) {
      const xrt::testkit::RecordedCall call = Since(sym::SetRequestWord)[0];
      const uint64_t* r0 = call.r;
      EXPECT_EQ(r0[0], 304u);
      EXPECT_EQ(r0[1], 0x7A6u);
      // The argument list depends on the pool's version: the force word is checked as the third
      // argument except for vostik, and the record's word at +16 as the fourth for the base and
      // ambrel pools.
      if (b.bullet_pool != BulletPoolVersion::kVostik) {
        EXPECT_EQ(r0[2], 5u);
      }
      if (b.bullet_pool == BulletPoolVersion::kBase || b.bullet_pool == BulletPoolVersion::kAmbrel) {
        EXPECT_EQ(r0[3], 44u);
      }
    }
    if (manager) {
      EXPECT_EQ(BulletManager(manager)->cancel_countdown.get(), row.countdown);
      EXPECT_EQ(BulletManager(manager)->cancel_value.get(), row.value);
    }
    // A row that writes the pool's words has a nonzero countdown, so this also tells whether
    // ApplyRequestWord is due. It gets the same value that was stored, even when that is 0.
    const bool applied = row.countdown != 0;
    ASSERT_EQ(Count(sym::ApplyRequestWord), applied ? 1u : 0u);
    if (applied) {
      EXPECT_EQ(static_cast<int32_t>(Since(sym::ApplyRequestWord)[0].r[0]), row.value);
      EXPECT_EQ(Since(sym::ApplyRequestWord)[0].r[1], 0u);
    }
  }
}

// The test above takes its expected values from the build descriptors, so a wrong descriptor would
// pass there; these fixed values catch it.
TEST(ObjectShotRulesTest, CancellationFormsFollowTheCharacters) {
  EXPECT_TRUE(kAmbrelNormalBuild.object_shot_rules.cancel_request_from_mode_1_up);
  EXPECT_EQ(kSelaNormalBuild.unit_cancel_flag, 1u);
  EXPECT_EQ(kVostikNormalBuild.unit_cancel_flag, 0u);
}

// ---- Group-3d object G: bursts of pairs, triples and fives ------------------------

constexpr uint32_t kGX = 16, kGY = 20, kGFrame = 40, kGFrameCount = 44, kGFrameReload = 48, kGLoops = 56,
                   kGPause = 64, kGPauseReload = 68, kGShot = 72, kGShotReload = 76, kGShotsLeft = 80,
                   kGShotsPerBurst = 84, kGBursts = 96, kGFanSpeed = 104, kGFanDir = 108, kGFanStart = 112,
                   kGFanSweep = 116, kGFiring = 120, kGAim = 124, kGAimedSpeed = 128, kGSingles = 132,
                   kGSinglesPerBurst = 136, kGState = 152, kGTimer = 156, kGWord176 = 176, kGDrift = 180;

// Two bursts of two shots, a shot every other frame, no pause; the
// animation running (state 1).
void BurstObject(ObjectShotsTest& t) {
  t.W(kGX, 60 * kPx);
  t.W(kGY, 150 * kPx);
  t.W(kGFrameCount, 5);
  t.W(kGFrameReload, 5);
  t.W(kGPauseReload, 0);
  t.W(kGShotReload, 1);
  t.W(kGShotsPerBurst, 2);
  t.W(kGBursts, 2);
  t.W(kGFanSpeed, 20);
  t.W(kGFanDir, 100);
  t.W(kGFanStart, 100);
  t.W(kGFanSweep, 10);
  t.W(kGAimedSpeed, 7);
  t.W(kGSinglesPerBurst, 1);
  t.W(kGState, 1);
  // A value that is easy to recognise, so a test can tell whether the routine cleared the word or
  // left it alone.
  t.W(kGWord176, 9);
  // Clears what a previous run left, so a test can set the object up again. The frame, timer, loop
  // count and drift are not touched; tests that depend on those write them.
  for (uint32_t o : {kGShotsLeft, kGShot, kGPause, kGFiring, kGSingles}) t.W(o, 0);
}

TEST_P(ObjectShotsLibraryTest, PairsBurstFiresThePairOnItsFirstShotAndTheSinglesAfter) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  BurstObject(*this);
  Run(sym::Group3dObjectGMotion0, 12);
  // Frame 1 starts the first burst; shots on frames 2 and 4; frame 5 the
  // second burst, shots on frames 7 and 9, then the firing is done.
  const std::vector<Shot> shots = Shots();
  // Two shots per burst, but three bullets on the first and none on the second: the pair belongs
  // to the first shot, and the one single allowed per burst goes out with it.
  EXPECT_EQ(FramesOf(shots), (std::vector<int>{2, 2, 2, 7, 7, 7}));
  // The pair flies 64 units, an eighth of a turn, to either side of the aim: 300 - 64 = 236 and
  // 300 + 64 = 364.
  EXPECT_EQ(AnglesOf(shots), (std::vector<uint32_t>{236, 364, 300, 236, 364, 300}));
  const uint16_t w26 = GetParam()->object_shot_rules.single_shot_word_26;
  EXPECT_EQ(w26, GetParam() == &kVostikNormalBuild || GetParam() == &kVostikRuzareraBuild ? 3 + 1 : 3);
  for (size_t i = 0; i < shots.size(); ++i) {
    const Shot& s = shots[i];
    const bool single = i % 3 == 2;
    EXPECT_EQ(s.kind, 18u);
    EXPECT_EQ(s.x, 60 * kPx);
    EXPECT_EQ(s.y, 150 * kPx);
    EXPECT_EQ(s.speed, single ? 7 : 20);
    EXPECT_EQ(s.state, 2u);
    EXPECT_EQ(s.words, single ? (std::array<uint32_t, 7>{0, 1, 0, 1, 0, w26, 3})
                              : (std::array<uint32_t, 7>{0, 3, 32, 1, 0, 1, 0}));
    EXPECT_TRUE(s.has_template);
    EXPECT_EQ(s.t, (std::array<int32_t, 18>{static_cast<int32_t>(object_)}));
  }
  EXPECT_EQ(W(kGFiring), 2);
  EXPECT_EQ(W(kGWord176), 9);  // only the drifting forms clear it
  EXPECT_EQ(W(kGFanDir), 100);
}

TEST_F(ObjectShotsTest, PairsBurstKeepsItsSinglesWhileFireIsHeld) {
  BurstObject(*this);
  // With two singles per burst, both shots of a burst have one to fire, on frames 2 and 4 and
  // again on 7 and 9. The pairs, which would show speed 20, are held back by the word.
  W(kGSinglesPerBurst, 2);
  SetNoFire(true);
  Run(sym::Group3dObjectGMotion0, 12);
  const std::vector<Shot> shots = Shots();
  EXPECT_EQ(FramesOf(shots), (std::vector<int>{2, 4, 7, 9}));
  for (const Shot& s : shots) EXPECT_EQ(s.speed, 7);
}

TEST_F(ObjectShotsTest, TriplesBurstFiresAnAimedStreamAndASweepingFan) {
  BurstObject(*this);
  W(kGState, 3);  // no drift
  const int32_t s = 5;
  SetWord(sym::EmitterShotSpeed, static_cast<uint32_t>(s));
  // Six frames cover one burst: the second starts on frame 5 and would not shoot until frame 7.
  Run(sym::Group3dObjectGMotion1, 6);
  // Aimed bullets on frames 2 and 4, speeds -24 and -22.
  const std::vector<Shot> shots = Shots();
  ASSERT_EQ(shots.size(), 2u);
  EXPECT_EQ(shots[0].kind, 39u);
  EXPECT_EQ(shots[0].speed, -24);
  EXPECT_EQ(shots[1].speed, -22);
  EXPECT_EQ(shots[0].state, 1u);
  EXPECT_EQ(shots[0].angle, aim_);
  EXPECT_EQ(shots[0].t, (std::array<int32_t, 18>{static_cast<int32_t>(object_)}));
  ASSERT_EQ(basic_.size(), 6u);
  // Three bullets 4 units apart around the fan direction. It is 100 for the first shot and, after
  // a sweep of 10, 110 for the second.
  const std::vector<int64_t> angles = {96, 100, 104, 106, 110, 114};
  for (size_t i = 0; i < basic_.size(); ++i) {
    const Fired& f = basic_[i];
    EXPECT_EQ(f.frame, i < 3 ? 2 : 4);
    EXPECT_EQ(f.args[0], object_);
    EXPECT_EQ(f.args[1], 146);
    EXPECT_EQ(f.args[2], 60 * kPx);
    EXPECT_EQ(f.args[3], 150 * kPx);
    EXPECT_EQ(f.args[4], 20);
    EXPECT_EQ(f.args[5], angles[i]);
    // The shot's index within its burst, which two template words follow: 8 * (k + 4) gives 32 and
    // 40, and 2 * (k - 16) + 5 gives -27 and -25.
    const int32_t k = i < 3 ? 0 : 1;
    EXPECT_EQ(f.t, (std::array<int32_t, 18>{0, 0, -1, 2, 2, 8 * (k + 4), 0, 1, 2 * (k - 16) + s, 3, 3, 256, 0}));
  }
  // The fan's direction moved on by the sweep after each shot and went back
  // to its start with the burst.
  EXPECT_EQ(W(kGFanDir), 100);
  EXPECT_EQ(W(kGAim), 300);
}

TEST_F(ObjectShotsTest, FivesBurstFiresThroughTheFiringRoutines) {
  BurstObject(*this);
  W(kGState, 3);
  W(kGBursts, 1);
  W(kGShotsPerBurst, 1);
  W(kGFanSpeed, 30);
  SetWord(sym::EmitterShotSpeed, 6);
  // One frame starts the burst, one fires its single shot and one ends it.
  Run(sym::Group3dObjectGMotion2, 3);
  ASSERT_EQ(direct_.size(), 1u);
  EXPECT_EQ(direct_[0].args, (std::vector<int64_t>{object_, 39, 60 * kPx, 150 * kPx, -36, 300, 3, 44, -1}));
  ASSERT_EQ(basic_.size(), 5u);
  // Pairs of speed and angle around speed 30 and direction 100. Each step of 12 units away from
  // the middle costs 4 of speed: 26 at 88 and 112, 22 at 76 and 124.
  const std::vector<std::pair<int64_t, int64_t>> fan = {{22, 76}, {26, 88}, {30, 100}, {26, 112}, {22, 124}};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(basic_[i].args[4], fan[i].first);
    EXPECT_EQ(basic_[i].args[5], fan[i].second);
    EXPECT_EQ(basic_[i].t[8], 2 * (0 - 16) + 6);
  }
  // The burst starts the aimed speed at -36, replacing the 7 from the setup, and each shot then
  // raises it by 1.
  EXPECT_EQ(W(kGAimedSpeed), -35);
  EXPECT_EQ(W(kGFiring), 2);
  EXPECT_EQ(W(kGWord176), 0);
  EXPECT_EQ(W(kGBursts), 0);
}

TEST_F(ObjectShotsTest, ANegativeFanDirectionSuppressesThatShotsFanOnly) {
  BurstObject(*this);
  // The first shot sees -20 and fires no fan; adding the sweep of 30 gives 10 for the second,
  // whose fan then starts at 10 - 4 = 6.
  W(kGFanDir, -20);
  W(kGFanSweep, 30);
  Run(sym::Group3dObjectGMotion1, 5);
  EXPECT_EQ(W(kGFanDir), 100);  // the burst is over: back to its start
  // The aimed bullets do not depend on the fan's direction, so both shots still have theirs.
  EXPECT_EQ(Shots().size(), 2u);
  // The first shot's fan is suppressed; the sweep and mask make it 10.
  ASSERT_EQ(basic_.size(), 3u);
  EXPECT_EQ(basic_[0].args[5], 6);
  EXPECT_EQ(basic_[0].frame, 4);
}

TEST_F(ObjectShotsTest, FireHeldStopsTheTriplesButNotTheDirectStream) {
  BurstObject(*this);
  SetNoFire(true);
  Run(sym::Group3dObjectGMotion1, 12);
  EXPECT_TRUE(Shots().empty());
  EXPECT_TRUE(basic_.empty());
  Mark();
  BurstObject(*this);
  Run(sym::Group3dObjectGMotion2, 4);
  // The routine calls FireEnemyBullet even with the word set and leaves the decision to it; the
  // double records the two calls and does not look at the word.
  EXPECT_EQ(direct_.size(), 2u);  // it honours the word itself
  EXPECT_TRUE(basic_.empty());
  // Two shots on from -36: the speed moves with each shot although fire is held.
  EXPECT_EQ(W(kGAimedSpeed), -34);
}

TEST_F(ObjectShotsTest, AFullPoolLeavesTheBurstsToRunTheirCourse) {
  const CodeSymbol routines[] = {sym::Group3dObjectGMotion0, sym::Group3dObjectGMotion1,
                                 sym::Group3dObjectGMotion2};
  for (int k = 0; k < 3; ++k) {
    SCOPED_TRACE(k);
    Mark();
    BurstObject(*this);
    W(kGState, 3);
    free_ = 0;
    Run(routines[k], 12);
    EXPECT_TRUE(Shots().empty());
    // Motion 0 asks for a pair and a single in each of two bursts, 6 in all; motion 1 for one
    // aimed bullet on each of four shots. Motion 2 fires through the two firing routines and never
    // asks the pool itself.
    EXPECT_EQ(Count(sym::AllocBullet), k == 0 ? 6u : k == 1 ? 4u : 0u);
    // The template copies are asked for the missing requests and refuse them.
    for (const auto& call : Since(sym::CopyBulletTemplate)) EXPECT_EQ(call.r[0], 0u);
    EXPECT_EQ(W(kGFiring), 2);
    EXPECT_EQ(W(kGBursts), 0);
  }
}

TEST_F(ObjectShotsTest, WithTheFiringDoneOnlyTheAnimationRuns) {
  BurstObject(*this);
  W(kGFiring, 2);
  W(kGDrift, -1);
  W(kGFrameCount, 1);
  Run(sym::Group3dObjectGMotion1, 1);
  EXPECT_EQ(Count(sym::StartObjectMotion), 0u);
  EXPECT_EQ(W(kGFrame), 1);
  // The drift is still applied once firing is done: -1 takes x from 60 to 59 units.
  EXPECT_EQ(W(kGX), 59 * kPx);
  // In this form the running animation goes over to its ending state as soon as the firing is
  // done.
  EXPECT_EQ(W(kGState), 2);
  EXPECT_EQ(W(kGPause), 0);
}

TEST_F(ObjectShotsTest, AnimationOpensLoopsAndEnds) {
  struct Row {
    int routine;  // 0, 1 or 2
    int32_t state, frame, count, timer, drift, loops;
    int32_t frame_after, state_after, loops_after, timer_after, x_after;
  };
  // In the opening rows, 8 + 2 = 10 goes on opening, while 10 + 2 = 12 restarts at frame 0 in
  // state 1 with the timer at 120. A frame count above 1 holds the frame for that call. In the
  // ending rows a timer of 0 counts a loop and goes back to 1, while a timer of 1 just drops to 0.
  // The pairs form does not move on in state 2, nor does motion 1 in state 3.
  const std::vector<Row> rows = {
      // Opening: the pairs form steps by 2, the others by 1; at 12 it runs.
      {0, 0, 8, 1, 0, 0, 0, 10, 0, 0, 0, 60},
      {0, 0, 10, 1, 0, 0, 0, 0, 1, 0, 120, 60},
      {1, 0, 11, 1, 0, 0, 0, 0, 1, 0, 120, 60},
      {2, 0, 10, 1, 0, 0, 0, 11, 0, 0, 0, 60},
      {1, 0, 10, 3, 0, 0, 0, 10, 0, 0, 0, 60},
      // Running: frame 16 wraps; the pairs count loops up to 16; the others drift.
      {0, 1, 15, 1, 0, 0, 15, 0, 1, 16, 0, 60},
      {0, 1, 3, 1, 0, 0, 16, 4, 1, 16, 0, 60},
      {1, 1, 15, 1, 0, 5, 0, 0, 1, 0, 0, 61},
      {2, 1, 3, 2, 0, -1, 0, 3, 1, 0, 0, 59},
      // Ending: the timer turning negative counts a loop.
      {2, 2, 3, 1, 0, 0, 4, 4, 2, 5, 1, 60},
      {1, 2, 3, 1, 1, 0, 4, 4, 2, 4, 0, 60},
      {0, 2, 3, 1, 1, 0, 4, 3, 2, 4, 1, 60},
      {1, 3, 3, 1, 1, 0, 4, 3, 3, 4, 1, 60},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.state << " " << r.frame);
    BurstObject(*this);
    W(kGFiring, 2);
    W(kGState, r.state);
    W(kGFrame, r.frame);
    W(kGFrameCount, r.count);
    W(kGTimer, r.timer);
    // Its sign gives the direction and its size does not matter: 5 moves x by one unit, as -1 does
    // the other way. The step is taken even on a call that holds the frame.
    W(kGDrift, r.drift);
    W(kGLoops, r.loops);
    W(12, 0);
    // A running drifting form would end at once with the firing done.
    if (r.state == 1 && r.routine != 0) {
      W(kGFiring, 0);
      // A long pause keeps a burst from starting, so the row sees the animation alone.
      W(kGPause, 100);
    }
    const CodeSymbol routines[] = {sym::Group3dObjectGMotion0, sym::Group3dObjectGMotion1,
                                   sym::Group3dObjectGMotion2};
    Call(routines[r.routine], object_);
    EXPECT_EQ(W(kGFrame), r.frame_after);
    EXPECT_EQ(W(kGState), r.state_after);
    EXPECT_EQ(W(kGLoops), r.loops_after);
    EXPECT_EQ(W(kGTimer), r.timer_after);
    EXPECT_EQ(W(kGX), r.x_after * kPx);
    if (r.state == 0 && r.state_after == 1) {
      // Leaving the opening sets the word at +12 and cuts the frame reload from the 5 of the setup
      // to 1, so the running animation steps on each frame.
      EXPECT_EQ(W(12), 1);
      EXPECT_EQ(W(kGFrameReload), 1);
      EXPECT_EQ(W(kGFrameCount), 1);
    }
  }
}

// ---- The first batch's enemy A: the ring of eight ------------------------------

TEST_F(ObjectShotsTest, RingShotFiresEightBulletsAllRoundWithItsTemplate) {
  SetWord(sym::EmitterShotSpeed, 4);
  DirtyStack();
  Call(sym::Batch1EnemyARingShot, object_, 30 * kPx, 20 * kPx);
  const std::vector<Shot> shots = Shots();
  // A full turn is 512 units, so eight bullets stand 64 apart, starting from 0.
  EXPECT_EQ(AnglesOf(shots), (std::vector<uint32_t>{0, 64, 128, 192, 256, 320, 384, 448}));
  for (const Shot& s : shots) {
    EXPECT_EQ(s.kind, 145u);
    EXPECT_EQ(s.x, 30 * kPx);
    EXPECT_EQ(s.y, 20 * kPx);  // at any height
    EXPECT_EQ(s.speed, 0);
    EXPECT_EQ(s.state, 1u);
    EXPECT_EQ(s.words, kFresh);
    EXPECT_TRUE(s.has_template);
    EXPECT_EQ(s.t, (std::array<int32_t, 18>{static_cast<int32_t>(object_), 0, -3, 0, 0, 19, 24, 1, 20, 1, 1, 1}));
  }
}

TEST_F(ObjectShotsTest, RingShotStopsWithFireHeldAndWhenThePoolFills) {
  SetNoFire(true);
  Call(sym::Batch1EnemyARingShot, object_, 30 * kPx, 200 * kPx);
  EXPECT_EQ(Count(sym::AllocBullet), 0u);
  SetNoFire(false);
  free_ = 3;
  Call(sym::Batch1EnemyARingShot, object_, 30 * kPx, 200 * kPx);
  EXPECT_EQ(AnglesOf(Shots()), (std::vector<uint32_t>{0, 64, 128}));
  // The ring does not stop at the first refusal: all eight bullets are asked for, though three
  // slots were free.
  EXPECT_EQ(Count(sym::AllocBullet), 8u);
}

// ---- The second batch's family shot ---------------------------------------------

TEST_P(ObjectShotsLibraryTest, FamilyShotPicksKindAndSpeedByModeAndWord) {
  if (!Carried()) GTEST_SKIP() << "not carried";
  const bool plain = GetParam()->object_shot_rules.family_plain_shot;
  EXPECT_EQ(plain, GetParam() == &kAmbrelNormalBuild || GetParam() == &kAmbrelRuzareraBuild);
  struct Row {
    uint32_t word, mode;
    int32_t speed;
    bool no_fire;
    bool fires;
    uint32_t kind;
    int32_t motion;
  };
  // Kind 15 goes with a word of 0 or 1, and kind 18 with 2, 5 and the all-ones word, which
  // therefore does not count as a negative number; the plain libraries use 15 throughout. Modes 0
  // and 1 obey the no-fire word, while mode 2 does so in the plain libraries alone. Modes other
  // than 0, 1 and 2 fire nothing.
  const std::vector<Row> rows = {
      {1, 0, 12, false, true, 15, 12},
      {2, 0, 12, false, true, plain ? 15u : 18u, 12},
      {0xFFFFFFFF, 1, 12, false, true, plain ? 15u : 18u, -2},
      {0, 2, 6, false, true, 15, 0},
      {5, 2, 6, true, !plain, plain ? 15u : 18u, 0},
      {0, 0, 12, true, false, 15, 0},
      {0, 1, 12, true, false, 15, 0},
      {0, 3, 12, false, false, 15, 0},
      {0, 0xFFFFFFFF, 12, false, false, 15, 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.word << " " << r.mode << " " << r.no_fire);
    Mark();
    W(100, static_cast<int32_t>(r.word));
    W(132, static_cast<int32_t>(r.mode));
    SetNoFire(r.no_fire);
    DirtyStack();
    Call(sym::Batch2FamilyFireShot, work_, object_, 70 * kPx, 10 * kPx, r.speed, 0x1F0u);
    const std::vector<Shot> shots = Shots();
    ASSERT_EQ(shots.size(), r.fires ? 1u : 0u);
    if (!r.fires) continue;
    const Shot& s = shots[0];
    EXPECT_EQ(s.kind, r.kind);
    EXPECT_EQ(s.x, 70 * kPx);
    EXPECT_EQ(s.y, 10 * kPx);
    EXPECT_EQ(s.speed, r.motion);
    EXPECT_EQ(s.angle, 0x1F0u);
    // Mode 2 in the libraries that are not plain fills the request's template in place, so the
    // copy routine is not called although a template is attached.
    const bool pattern = r.mode == 2 && !plain;
    EXPECT_EQ(s.state, pattern ? 2u : 1u);
    EXPECT_EQ(s.words, pattern ? (std::array<uint32_t, 7>{0, 1, 0, 1, 0, 2, 3}) : kFresh);
    EXPECT_TRUE(s.has_template);
    EXPECT_EQ(s.t, (std::array<int32_t, 18>{static_cast<int32_t>(object_)}));
    EXPECT_EQ(Count(sym::CopyBulletTemplate), pattern ? 0u : 1u);
    if (!pattern) {
      // The template came from the routine's own frame, over the stale bytes.
      const auto sp = static_cast<uint32_t>(ctx().r1);
      const uint64_t t = Since(sym::CopyBulletTemplate)[0].r[1];
      // Below the caller's stack pointer and within the dirtied kilobyte, so the exact match of
      // the template above shows that the routine set or cleared each word itself.
      EXPECT_LT(t, sp);
      EXPECT_GE(t, sp - 1024);
    }
  }
}

TEST_F(ObjectShotsTest, FamilyShotWithAFullPoolWritesNothing) {
  free_ = 0;
  for (uint32_t mode : {0u, 1u, 2u}) {
    Mark();
    W(132, static_cast<int32_t>(mode));
    Call(sym::Batch2FamilyFireShot, work_, object_, 0, 0, 12, 0u);
    EXPECT_EQ(Count(sym::AllocBullet), 1u);
    // The template copy is asked for and refuses the missing request.
    EXPECT_EQ(Count(sym::CopyBulletTemplate), mode == 2 ? 0u : 1u);
    if (mode != 2) {
      EXPECT_EQ(Since(sym::CopyBulletTemplate)[0].r[0], 0u);
    }
  }
}

}  // namespace
}  // namespace orvane::module
