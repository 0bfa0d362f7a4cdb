// The third character's ring unit damage routine and thrown-object
// destruction: the kill and its credit, the two rings with their aimed
// bullets, the wreck's motion and the credit hand-over by mode, the
// mended cases, and the libraries that carry them.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "generated/module/enemies/launched_pod_enemy.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {
namespace {

// Positions are 16.16 fixed point: 100 * kUnit is 100.0, and shifting right by 16 gives the whole
// part back.
constexpr int32_t kUnit = 0x10000;

// One call to a replaced routine: its name, the register arguments narrowed to 32 bits, and for
// the two effect routines two further words taken from the creation block.
struct Logged {
  std::string name;
  std::vector<uint32_t> args;
};

// Replaces the routines that the code under test calls with recorders sharing one log, so a test
// can check the arguments and also the order across different routines. The results that steer the
// code (players away, free bullets, the effect record) are plain members a test sets before the
// call.
class AmbrelEnemyUnitsTest : public ModuleTest {
 protected:
  explicit AmbrelEnemyUnitsTest(const BuildDescriptor& build = kAmbrelRuzareraBuild) : ModuleTest(build) {
    object_ = Alloc(2400);
    work_ = Alloc(512);
    hit_ = Alloc(32);
    attacker_ = Alloc(256);
    // The work area names its object here. The kill's score call, the owner word of the bullet
    // templates and the credit words at 2328 and 2332 are all checked against this object.
    Poke<uint32_t>(work_ + 4, object_);
    // Swaps the sine table for a straight ramp in which each of the 512 angles has its own value,
    // so a lookup at a wrong angle gives a different position or motion.
    for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(Sin(a)), a);
    Record("KillEnemyUnitA", sym::KillEnemyUnitA, 1);
    Record("AwardKillScore", sym::AwardKillScore, 3);
    Record("PlayersAway", sym::GetPlayerTargetPositionB, 3, [this] { return players_away_; });
    // The aim result is the whole part of x plus the whole part of y, so a bullet's angle tells
    // from which point it was aimed. Record has already logged the call when this runs, which is
    // why the arguments are read from the last entry.
    Record("Aim", sym::AimAtTargetPlayer, 3, [this] {
      const Logged& l = log_.back();
      return (l.args[1] >> 16) + (l.args[2] >> 16);
    });
    // Returns 0 for a full pool. Otherwise each bullet gets a block of its own, kept in call order
    // so that a test can read what was written into it after the allocation.
    Record("AllocBullet", sym::AllocBullet, 5, [this]() -> uint32_t {
      if (!bullets_available_) return 0;
      bullets_.push_back(Alloc(108));
      return bullets_.back();
    });
    // The template is inspected during the call, while its contents are those handed over. Its
    // first word is the owner and bytes 4 to 71 must be zero; one nonzero byte in any call leaves
    // templates_zeroed_ false for the rest of the test.
    Record("CopyBulletTemplate", sym::CopyBulletTemplate, 2, [this] {
      const Logged& l = log_.back();
      template_owners_.push_back(Peek<uint32_t>(l.args[1]));
      bool zero = true;
      for (uint32_t i = 4; i < 72; ++i) zero = zero && Peek<uint8_t>(l.args[1] + i) == 0;
      templates_zeroed_ = templates_zeroed_ && zero;
      return 1u;
    });
    Record("PushSoundCommandB", sym::PushSoundCommandB, 4);
    Record("PushSoundCommandC", sym::PushSoundCommandC, 4);
    Record("EnlistObject", sym::EnlistObject, 1);
    // The position does not come in the three recorded registers but in the creation block, at +0
    // and +8. Both words are appended at the moment of the call, so they show up as arguments 3
    // and 4.
    Record("SpawnEffect", sym::SpawnEffect, 3, [this] {
      const uint32_t block = Addr(sym::CreationWords);
      Logged& l = log_.back();
      l.args.push_back(Peek<uint32_t>(block));
      l.args.push_back(Peek<uint32_t>(block + 8));
      return 0u;
    });
    // Takes the position from the creation block as SpawnEffect does, and returns the record the
    // test prepared; the default of 0 stands for a full effect pool.
    Record("AllocEffectRecord", sym::AllocEffectRecord, 2, [this] {
      const uint32_t block = Addr(sym::CreationWords);
      Logged& l = log_.back();
      l.args.push_back(Peek<uint32_t>(block));
      l.args.push_back(Peek<uint32_t>(block + 8));
      return effect_record_;
    });
    Record("SetObjectTarget", sym::AmbrelSetObjectTarget, 6);
  }

  // A ramp from -2560 at angle 0 to 2550 at angle 511. The mask wraps angles past a full turn, so
  // Sin(a + 128) works for every a.
  static int32_t Sin(uint32_t a) { return 10 * static_cast<int32_t>(a & 511) - 2560; }

  // Puts a recorder at the symbol. At most six arguments can be logged, r3 to r8. The entry is
  // pushed before the result function runs, because those functions read or extend log_.back().
  // Without a result function r3 keeps the first argument, which the caller then sees as the
  // return value.
  void Record(const std::string& name, CodeSymbol symbol, int args, std::function<uint32_t()> result = {}) {
    RegisterRoutine(ThisImage(), symbol, [this, name, args, result](PPCContext& ctx, uint8_t*) {
      const uint64_t regs[] = {ctx.r3, ctx.r4, ctx.r5, ctx.r6, ctx.r7, ctx.r8};
      Logged l{name, {}};
      for (int i = 0; i < args; ++i) l.args.push_back(static_cast<uint32_t>(regs[i]));
      log_.push_back(l);
      if (result) ctx.r3 = result();
    });
  }
  // The names in call order, for checks on what comes first and last in a kill.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const Logged& l : log_) names.push_back(l.name);
    return names;
  }
  std::vector<Logged> Of(const std::string& name) const {
    std::vector<Logged> out;
    for (const Logged& l : log_) {
      if (l.name == name) out.push_back(l);
    }
    return out;
  }

  uint32_t object_ = 0, work_ = 0, hit_ = 0, attacker_ = 0;
  // Result of the player distance check: 1 lets a ring fire, 0 holds it back.
  uint32_t players_away_ = 1;
  bool bullets_available_ = true;
  uint32_t effect_record_ = 0;
  bool templates_zeroed_ = true;
  std::vector<uint32_t> bullets_, template_owners_;
  std::vector<Logged> log_;
};

// ---- the ring unit's damage routine ---------------------------------------

class AmbrelRingUnitDamageTest : public AmbrelEnemyUnitsTest {
 protected:
  // Sets only the words a hit reads here: position, hit points, the invulnerable word and the ring
  // kind. x is fixed at 100.0; y varies because the ring depends on it.
  void SetUnit(int32_t hit_points, uint32_t ring, int32_t y, uint32_t invulnerable = 0) {
    Poke<int32_t>(work_ + 8, 100 * kUnit);
    Poke<int32_t>(work_ + 12, y);
    Poke<int32_t>(work_ + 128, hit_points);
    Poke<uint32_t>(work_ + 232, invulnerable);
    Poke<uint32_t>(work_ + 236, ring);
  }
  // The hit routine's result: 1, or 0 when the hit destroys the unit (the
  // hit pass then switches its box off).
  uint32_t Hit(int32_t damage, uint32_t attacker) {
    // The damage and the attacker travel in the hit record, not in registers; an attacker of 0
    // means that nobody gets the credit.
    Poke<int32_t>(hit_ + 4, damage);
    Poke<uint32_t>(hit_ + 8, attacker);
    return Call<uint32_t>(sym::Enemy41GHitRoutine, hit_, 0u, work_);
  }
};

// In all three cases the routine returns 1 and calls none of the recorded routines. Only the first
// row changes the hit points, 10 - 9 = 1; a unit already at 0 is not killed a second time.
TEST_F(AmbrelRingUnitDamageTest, AHitThatLeavesHitPointsOrFindsTheUnitShieldedChangesNothingElse) {
  struct Row {
    const char* what;
    int32_t hit_points, damage;
    uint32_t invulnerable;
    int32_t after;
  };
  const Row rows[] = {
      {"hit points left", 10, 9, 0, 1},
      {"already dead", 0, 5, 0, 0},
      {"invulnerable", 10, 20, 1, 10},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    log_.clear();
    SetUnit(row.hit_points, 1, 200 * kUnit, row.invulnerable);
    EXPECT_EQ(Hit(row.damage, attacker_), 1u);
    EXPECT_EQ(Peek<int32_t>(work_ + 128), row.after);
    EXPECT_TRUE(log_.empty());
  }
}

// Damage equal to the remaining hit points, 5 against 5, is enough to kill. The score, the sound
// and the removal happen in every row, whether or not a ring fires.
TEST_F(AmbrelRingUnitDamageTest, TheKillCreditsTheAttackerAndFiresTheRingByKind) {
  struct Row {
    const char* what;
    uint32_t ring, away;
    int32_t y;
    size_t bullets;
  };
  // The height limit is inclusive: y of exactly 96.0 still fires, while one fixed-point step less
  // does not.
  const Row rows[] = {
      {"ring 1: 32 bullets", 1, 1, 96 * kUnit, 32},
      {"ring 2: 64 bullets", 2, 1, 200 * kUnit, 64},
      {"ring 2, a player within 64.0", 2, 0, 200 * kUnit, 0},
      {"ring 2, above 96.0", 2, 1, 96 * kUnit - 1, 0},
      {"no ring", 0, 1, 200 * kUnit, 0},
      {"ring kind 3 fires nothing", 3, 1, 200 * kUnit, 0},
  };
  // Three different marker values, so that each credit word checked below can be traced to the
  // attacker field it was copied from.
  Poke<uint32_t>(attacker_ + 20, 0x77);
  Poke<uint32_t>(attacker_ + 184, 0x184);
  Poke<uint32_t>(attacker_ + 196, 0x196);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    log_.clear();
    bullets_.clear();
    template_owners_.clear();
    players_away_ = row.away;
    SetUnit(5, row.ring, row.y);
    EXPECT_EQ(Hit(5, attacker_), 0u);
    EXPECT_EQ(Peek<uint32_t>(work_ + 224), 0x77u);
    EXPECT_EQ(Peek<uint32_t>(work_ + 228), attacker_);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x184u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x196u);
    std::vector<std::string> names = Names();
    ASSERT_GE(names.size(), 2u);
    EXPECT_EQ(names[0], "KillEnemyUnitA");
    EXPECT_EQ(log_[0].args[0], work_);
    EXPECT_EQ(names[1], "AwardKillScore");
    EXPECT_EQ(log_[1].args, (std::vector<uint32_t>{object_, hit_, 370}));
    EXPECT_EQ(Of("AllocBullet").size(), row.bullets);
    // One template copy per bullet, each owned by the unit; a row without bullets expects an empty
    // list.
    EXPECT_EQ(template_owners_, std::vector<uint32_t>(row.bullets, object_));
    // The chain word is set: no vanish effect; the sound and the removal
    // close the kill.
    EXPECT_TRUE(Of("SpawnEffect").empty());
    // Counted from the end, because the number of bullet calls in between differs from row to row.
    EXPECT_EQ(names[names.size() - 2], "PushSoundCommandB");
    EXPECT_EQ(log_[log_.size() - 2].args, (std::vector<uint32_t>{5, 90, 40, 32}));
    EXPECT_EQ(names.back(), "EnlistObject");
    EXPECT_EQ(log_.back().args[0], object_);
  }
  // The flag is not reset between rows, so this covers the templates of all of them.
  EXPECT_TRUE(templates_zeroed_);
}

// Ring 2 fires a pair of bullets at each of 32 steps of 16, a full turn of 512. The pair differs
// in kind, speed parameter, radius and spin, and its second bullet sits one step further round
// than the first.
TEST_F(AmbrelRingUnitDamageTest, RingBulletsLeaveFromTheirPointsAimedFromThere) {
  players_away_ = 1;
  SetUnit(1, 2, 200 * kUnit);
  Hit(1, attacker_);
  const std::vector<Logged> allocs = Of("AllocBullet");
  ASSERT_EQ(allocs.size(), 64u);
  const int32_t x = 100 * kUnit, y = 200 * kUnit;
  for (uint32_t k = 0; k < 32; ++k) {
    SCOPED_TRACE(k);
    const uint32_t a = 16 * k;
    struct Expect {
      uint32_t kind;
      int32_t parameter, radius;
      uint32_t angle;
      uint16_t spin;
    };
    // The spins are 16-bit words: 0xFFFF is -1 and 0xFFFE is -2.
    const Expect shots[2] = {{45, -16, 128, a, 0xFFFF}, {20, -6, 384, a + 16, 0xFFFE}};
    for (uint32_t s = 0; s < 2; ++s) {
      // The two shots of a step are allocated one after the other, so shot s of step k is call 2 *
      // k + s.
      const Logged& l = allocs[2 * k + s];
      // x takes the sine of the angle and y the sine a quarter turn on. For the first shot of step
      // 0, Sin(0) * 128 is -5.0 and Sin(128) * 128 is -2.5, so it leaves from (95.0, 197.5) and
      // the aim stub gives 95 + 197 = 292.
      const int32_t bx = x + Sin(shots[s].angle) * shots[s].radius;
      const int32_t by = y + Sin(shots[s].angle + 128) * shots[s].radius;
      EXPECT_EQ(l.args[0], shots[s].kind);
      EXPECT_EQ(static_cast<int32_t>(l.args[1]), bx);
      EXPECT_EQ(static_cast<int32_t>(l.args[2]), by);
      EXPECT_EQ(static_cast<int32_t>(l.args[3]), shots[s].parameter);
      EXPECT_EQ(l.args[4], static_cast<uint32_t>((bx >> 16) + (by >> 16)) & 0xFFFF);
      EXPECT_EQ(Peek<uint16_t>(bullets_[2 * k + s] + 16), shots[s].spin);
    }
  }
}

TEST_F(AmbrelRingUnitDamageTest, WithoutAttackerOrBulletsTheKillStillEnds) {
  // No attacker: no credit words, a vanish effect; a full pool or the
  // no-fire word: no bullet written, the rest of the kill runs.
  bullets_available_ = false;
  // The damage of 3 exceeds the single hit point left, and the unit still dies.
  SetUnit(1, 1, 200 * kUnit);
  Hit(3, 0);
  EXPECT_EQ(Peek<uint32_t>(work_ + 224), 0u);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
  // With the pool full, the template copy is still called for each of the 32 bullets.
  EXPECT_EQ(Of("AllocBullet").size(), 32u);
  EXPECT_EQ(Of("CopyBulletTemplate").size(), 32u);
  const std::vector<Logged> effects = Of("SpawnEffect");
  ASSERT_EQ(effects.size(), 1u);
  EXPECT_EQ(effects[0].args, (std::vector<uint32_t>{0, 125, 0, static_cast<uint32_t>(100 * kUnit),
                                                    static_cast<uint32_t>(200 * kUnit)}));
  EXPECT_EQ(Names().back(), "EnlistObject");

  log_.clear();
  // The no-fire word acts earlier than a full pool: the allocation is not even tried.
  SetWord(sym::NoFireTimer, 1);
  SetUnit(1, 1, 200 * kUnit);
  Hit(3, 0);
  EXPECT_TRUE(Of("AllocBullet").empty());
  EXPECT_EQ(Names().back(), "EnlistObject");
}

// ---- the thrown object's destruction --------------------------------------

class AmbrelThrownObjectTest : public AmbrelEnemyUnitsTest {
 protected:
  // Links object, thrower, owner and work area, and gives each possible credit word its own value,
  // so the arguments of the hand-over show which record they came from. The linked record's word
  // at +8 starts at 1 so that its clearing can be seen.
  AmbrelThrownObjectTest() {
    owner_ = Alloc(600);
    linked_ = Alloc(16);
    // The thrower: a live record holding the work area the object keeps.
    thrower_ = Alloc(2336);
    Poke<uint32_t>(thrower_, 1);
    Poke<uint32_t>(thrower_ + 2304, owner_);
    Poke<uint32_t>(thrower_ + 2312, 1);
    Poke<uint32_t>(object_ + 132, thrower_);
    Poke<uint32_t>(work_ + 0, owner_);
    Poke<int32_t>(work_ + 8, 30 * kUnit);
    Poke<int32_t>(work_ + 12, 40 * kUnit);
    Poke<int32_t>(work_ + 20, 3);
    Poke<uint32_t>(work_ + 24, 100);
    Poke<uint32_t>(work_ + 96, linked_);
    Poke<uint32_t>(work_ + 184, 0xA);
    Poke<uint32_t>(work_ + 188, 0xB);
    Poke<uint32_t>(object_ + 12, 0xC);
    Poke<uint32_t>(object_ + 2328, 0xD);
    Poke<uint32_t>(object_ + 2332, 0xE);
    Poke<uint32_t>(owner_ + 456, 1);
    Poke<uint32_t>(owner_ + 464, 0x64);
    Poke<uint32_t>(owner_ + 468, 0x68);
    Poke<uint32_t>(owner_ + 508, 0x108);
    Poke<uint32_t>(owner_ + 512, 0x112);
    Poke<uint32_t>(linked_ + 8, 1);
  }
  uint32_t owner_ = 0, linked_ = 0, thrower_ = 0;
};

TEST_F(AmbrelThrownObjectTest, TheWreckFliesOnAndTheCreditGoesByMode) {
  // The credit list is the full argument list of the hand-over: the wreck, the object's word at
  // +12, then four words from the work area and the object in mode 0, or from the owner in mode 1.
  // A vanish effect is expected when the third of these is 0.
  struct Row {
    const char* what;
    uint32_t mode, owner_switch, owner_kind, work_kind;
    std::vector<uint32_t> credit;  // empty: no hand-over
    bool vanish;
    bool thrower_gone = false;  // its record freed: its work area is not read
  };
  const uint32_t wreck = Alloc(160);
  // The last two rows have an owner kind of 0, which would bring a vanish effect if the hand-over
  // ran. They therefore show that a switched-off owner or a missing thrower skips both steps.
  const std::vector<Row> rows = {
      {"mode 0: the work area's words", 0, 1, 0x64, 0xA, {wreck, 0xC, 0xA, 0xB, 0xD, 0xE}, false},
      {"mode 0 without target word: a vanish effect", 0, 1, 0x64, 0, {wreck, 0xC, 0, 0xB, 0xD, 0xE}, true},
      {"mode 1: the owner's words", 1, 1, 0x64, 0xA, {wreck, 0xC, 0x64, 0x68, 0x108, 0x112}, false},
      {"mode 1 without hit kind: a vanish effect", 1, 1, 0, 0xA, {wreck, 0xC, 0, 0x68, 0x108, 0x112}, true},
      {"mode 1, the owner's switch off: neither", 1, 0, 0, 0xA, {}, false},
      {"mode 1, the thrower gone: neither", 1, 1, 0, 0xA, {}, false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    log_.clear();
    effect_record_ = wreck;
    Poke<uint32_t>(owner_ + 456, row.owner_switch);
    Poke<uint32_t>(owner_ + 464, row.owner_kind);
    Poke<uint32_t>(work_ + 184, row.work_kind);
    // Each run clears this word, so it has to be set again before the next one.
    Poke<uint32_t>(linked_ + 8, 1);
    Poke<uint32_t>(thrower_, row.thrower_gone ? 0 : 1);
    Call(sym::AmbrelDestroyObjectC, work_, row.mode);
    ASSERT_GE(log_.size(), 2u);
    EXPECT_EQ(log_[0].name, "PushSoundCommandC");
    EXPECT_EQ(log_[0].args, (std::vector<uint32_t>{5, 93, 40, 32}));
    EXPECT_EQ(log_[1].name, "AllocEffectRecord");
    EXPECT_EQ(log_[1].args, (std::vector<uint32_t>{22, 208, static_cast<uint32_t>(30 * kUnit),
                                                   static_cast<uint32_t>(40 * kUnit)}));
    EXPECT_EQ(Peek<uint32_t>(wreck + 100), 10u);
    EXPECT_EQ(Peek<uint32_t>(wreck + 104), 3u);
    EXPECT_EQ(Peek<uint32_t>(wreck + 108), 100u);
    // The motion is the speed times the table value: 3 * Sin(100) = 3 * -1560 = -4680 for x, and a
    // quarter turn on, 3 * Sin(228) = 3 * -280 = -840 for y.
    EXPECT_EQ(Peek<int32_t>(wreck + 36), 3 * Sin(100));
    EXPECT_EQ(Peek<int32_t>(wreck + 40), 3 * Sin(228));
    EXPECT_EQ(Peek<uint32_t>(wreck + 140), 224u);
    const std::vector<Logged> credit = Of("SetObjectTarget");
    if (row.credit.empty()) {
      EXPECT_TRUE(credit.empty());
    } else {
      ASSERT_EQ(credit.size(), 1u);
      EXPECT_EQ(credit[0].args, row.credit);
    }
    EXPECT_EQ(Of("SpawnEffect").size(), row.vanish ? 1u : 0u);
    // The linked record is released in every row, including those without a hand-over.
    EXPECT_EQ(Peek<uint32_t>(linked_ + 8), 0u);
  }
}

TEST_F(AmbrelThrownObjectTest, AFullPoolOrNoLinkedRecordStillEndsTheObject) {
  // A full effect pool: no wreck, the hand-over (with no record) and the
  // vanish effect still run.
  effect_record_ = 0;
  // A zero target word asks for the vanish effect, so one call covers both the missing wreck and
  // the effect.
  Poke<uint32_t>(work_ + 184, 0);
  Call(sym::AmbrelDestroyObjectC, work_, 0u);
  const std::vector<Logged> credit = Of("SetObjectTarget");
  ASSERT_EQ(credit.size(), 1u);
  EXPECT_EQ(credit[0].args[0], 0u);
  EXPECT_EQ(Of("SpawnEffect").size(), 1u);
  EXPECT_EQ(Peek<uint32_t>(linked_ + 8), 0u);
  // An object linked to no record writes nothing through address 0 (the
  // guest's first page is not mapped: a write there stops the program).
  Poke<uint32_t>(work_ + 96, 0);
  log_.clear();
  Call(sym::AmbrelDestroyObjectC, work_, 0u);
  EXPECT_EQ(Of("SetObjectTarget").size(), 1u);
}

// ---- the libraries --------------------------------------------------------

class AmbrelEnemyUnitsBuildTest : public AmbrelEnemyUnitsTest,
                                  public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  // Runs the fixture on the build given by the test parameter instead of the default one.
  AmbrelEnemyUnitsBuildTest() : AmbrelEnemyUnitsTest(*GetParam()) {}
};

TEST_P(AmbrelEnemyUnitsBuildTest, OnlyTheThirdCharactersLibrariesCarryTheUnitVariants) {
  const bool ambrel = GetParam() == &kAmbrelRuzareraBuild || GetParam() == &kAmbrelNormalBuild;
  // The ring unit's damage routine is its hit routine, which every library
  // has on its own rules.
  EXPECT_NE(ThisImage().RoutineOf(sym::Enemy41GHitRoutine), nullptr);
  // The launched pod's destruction: the third character's at the pod's own
  // symbol, which the pod's update and hit handler call.
  const RecompiledFunction own_destroy = &::xrt::kit::Entry<&AmbrelDestroyObjectC, &ThisImage>;
  // Comparing with the flag checks both directions: the two third-character builds must have this
  // routine at the pod's symbol, and every other build must not.
  EXPECT_EQ(ThisImage().RoutineOf(sym::LaunchedPodEnemy_Destroy) == own_destroy, ambrel);
  EXPECT_EQ(ThisImage().RoutineOf(sym::AmbrelAttackLargeEnemyD) != nullptr, ambrel);
}

INSTANTIATE_TEST_SUITE_P(Libraries, AmbrelEnemyUnitsBuildTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
