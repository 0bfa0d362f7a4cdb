// The drift gunner: its init by mode with the mends for a full heap and a
// full hit list, its update (the phases, the tint, the visible area, the
// parent's break request and a parent that has gone), its hit routine with
// the attacker's words per build, the break-up's spawns and the seed, the
// two firing routines and the draw.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/tests/guided_children_fixture.h"

namespace orvane::module::drift_gunner_tests {
namespace {

// Work-area words.
constexpr uint32_t kParentWork = 0, kOwner = 4, kX = 8, kY = 12, kSink = 16, kSweepSign = 20, kSpeed = 24,
                   kHeading = 28, kBrightCountdown = 48, kBrightPeriod = 52, kBrightness = 56, kHitPoints = 64,
                   kMaxHitPoints = 68, kColour = 72, kHitCount = 76, kShown = 80, kLayer = 84, kListRecord = 88,
                   kPhase = 92, kBulletSpeed = 96, kSweepAngle = 100, kDelayCountdown = 104, kDelayReload = 108,
                   kShotCountdown = 112, kShotPeriod = 116, kVolleyLeft = 120, kVolleySize = 124, kKillValue = 132,
                   kKiller = 136;
// The break words of the parent's and the linked unit's work areas.
constexpr uint32_t kBreakValue = 132, kBreakWord = 136, kBreakEnable = 140;

// Positions are fixed point with 16 fraction bits, so 100 * kPx is 0x640000. The +1 and -1 used in
// edge cases below are therefore 1/65536 of a whole unit, the smallest step there is.
constexpr int32_t kPx = 0x10000;
// The depth that init is expected to leave at object +168 when +172 holds -1. Break-up and draw
// checks are stated relative to it: particles at 210, pieces at 211.
constexpr int32_t kDepth = 209;

class GunnerTest : public GuidedChildTest {
 protected:
  // The build is a parameter because GunnerKills runs the same setup on a different build for each
  // test instance. The plain tests use the default. All values set here must be in place before
  // Init, which copies position and spawn words into the work area.
  explicit GunnerTest(const BuildDescriptor& build = kSelaRuzareraBuild) : GuidedChildTest(build) {
    Poke<int32_t>(object_ + 32, 100 * kPx);
    Poke<int32_t>(object_ + 36, 120 * kPx);
    Poke<int32_t>(object_ + 172, -1);  // no depth override: the base depth holds
    // Speed, heading, sweep sign and the parent from spawn word 3 (+132) on.
    SetSpawnWord(132, 0);
    SetSpawnWord(136, 0);
    SetSpawnWord(140, 1);
    SetSpawnWord(144, parent_);
    RegisterRoutine(ThisImage(), sym::NewParticle, [this](PPCContext& c, uint8_t*) {
      const uint32_t creation = Addr(sym::CreationWords);
      particles_.push_back({static_cast<uint32_t>(c.r3), static_cast<uint32_t>(c.r4), Peek<int32_t>(creation),
                            Peek<int32_t>(creation + 8), 0, 0, 0});
      c.r3 = 0;
    });
    RegisterRoutine(ThisImage(), sym::PushSoundCommandC);
  }

  // Runs the real init routine and then picks up the work area's address from object +2304. The
  // mode has to be written first because init reads it. Zeroing the block map frees blocks claimed
  // by earlier passes, so a test can call this in a loop without filling the heap.
  void Init(uint32_t mode) {
    SetGameWord(84, mode);
    std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    Call(sym::DriftGunnerInit, object_);
    work_ = Peek<uint32_t>(object_ + 2304);
  }
  void Update() { Call(sym::DriftGunnerUpdate, object_); }
  // Counts enlistments since the last ClearCalls. The tests read 1 as "the gunner has ended or
  // failed to start" and 0 as "still running", so a loop that ends gunners must clear the calls on
  // each pass.
  uint32_t Enlisted() { return static_cast<uint32_t>(CallsOf(sym::EnlistObject).size()); }
  int32_t Work(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  // Writes the work area's position, which update moves and the hit node points at. The object's
  // own +32 and +36 matter just for init, so call this after Init.
  void SetPos(int32_t x, int32_t y) {
    SetWorkWord(kX, static_cast<uint32_t>(x));
    SetWorkWord(kY, static_cast<uint32_t>(y));
  }
  // The table holds an x and a y word for each layer, so layer 1 uses words 2 and 3.
  void SetDrift(uint32_t layer, int32_t dx, int32_t dy) {
    SetWord(sym::LayerDriftTable, static_cast<uint32_t>(dx), 2 * layer);
    SetWord(sym::LayerDriftTable, static_cast<uint32_t>(dy), 2 * layer + 1);
  }
  // The unit named by the linked-unit word, with its break words and its
  // owner's kill words.
  void LinkUnit(uint32_t enable) {
    // Object records are 2336 bytes apart, so this picks the second record after the gunner's own.
    const uint32_t unit = object_ + 2 * 2336;
    linked_work_ = Alloc(160);
    Poke<uint32_t>(unit, 1);
    Poke<uint32_t>(unit + 2304, linked_work_);
    Poke<uint32_t>(linked_work_, unit);
    // The values 0x51 to 0x54 are all different, so the SetObjectTarget check can tell which word
    // landed in which argument and catch a swap.
    Poke<uint32_t>(linked_work_ + kBreakValue, 0x51);
    Poke<uint32_t>(linked_work_ + kBreakWord, 0x52);
    Poke<uint32_t>(linked_work_ + kBreakEnable, enable);
    Poke<uint32_t>(unit + 2328, 0x53);
    Poke<uint32_t>(unit + 2332, 0x54);
    SetWord(sym::LinkedUnitObject, unit);
  }

  std::vector<Spawn> particles_;
  uint32_t linked_work_ = 0;
};

// ---- init --------------------------------------------------------------------

struct InitRow {
  uint32_t mode;
  // Mode 3 starts with 0 hit points. The hit test below shows that such a gunner ignores damage,
  // so 0 here means it cannot be shot down rather than that it is already dead.
  int32_t hit_points;
  bool fires;
  // Compared just when fires is true. The rows that do not fire carry a filler symbol, and their
  // motion slot is expected to be 0.
  CodeSymbol motion;
};

TEST_F(GunnerTest, InitSetsUpTheGunnerByMode) {
  for (const InitRow& row :
       {InitRow{0, 2560, false, sym::DriftGunnerInit}, InitRow{1, 2560, true, sym::DriftGunnerVolleyFire},
        InitRow{2, 2560, true, sym::DriftGunnerSweepFire}, InitRow{3, 0, false, sym::DriftGunnerInit}}) {
    SCOPED_TRACE(row.mode);
    entries_.clear();
    ClearCalls();
    // The slot has to be cleared on each pass: mode 3 follows mode 2, and a sweep routine left
    // behind by the earlier pass would otherwise be mistaken for one installed by mode 3.
    Poke<uint32_t>(object_ + 72, 0);
    // The three values differ from the constructor's 0, 0 and 1, so the checks on speed, heading
    // and sweep sign prove that the spawn words were copied.
    SetSpawnWord(132, 7);
    SetSpawnWord(136, 300);
    SetSpawnWord(140, 0);
    const uint32_t seed = WordAt(sym::RandomSeed);
    Init(row.mode);
    ASSERT_NE(work_, 0u);
    // Init draws from the random generator exactly once in every mode tested. An added or dropped
    // draw would shift all later random results, so the seed is part of the contract.
    EXPECT_EQ(WordAt(sym::RandomSeed), seed * 1103515245u + 12345u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 12), 140u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 2304 + 16), 0xFEDCBA98u);
    EXPECT_EQ(WorkWord(kParentWork), parent_work_);
    EXPECT_EQ(WorkWord(kOwner), object_);
    EXPECT_EQ(Work(kX), 100 * kPx);
    EXPECT_EQ(Work(kY), 120 * kPx);
    EXPECT_EQ(Work(kSpeed), 7);
    EXPECT_EQ(Work(kHeading), 300);
    EXPECT_EQ(WorkWord(kSweepSign), 0u);
    EXPECT_EQ(Work(kLayer), 1);
    EXPECT_EQ(Work(kBrightPeriod), 1);
    EXPECT_EQ(Work(kBrightness), 0);
    EXPECT_EQ(Work(kHitPoints), row.hit_points);
    EXPECT_EQ(Work(kMaxHitPoints), row.hit_points);
    // The firing modes get 1 for the delay, the shot period and the volley size; the others get 0.
    // The frame numbers in the firing tests follow from these ones.
    const int32_t one = row.fires ? 1 : 0;
    EXPECT_EQ(Work(kDelayReload), one);
    EXPECT_EQ(Work(kShotPeriod), one);
    EXPECT_EQ(Work(kVolleySize), one);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), row.fires ? Addr(row.motion) : 0u);
    EXPECT_EQ(Peek<int32_t>(object_ + 168), kDepth);

    ASSERT_EQ(entries_.size(), 1u);
    // The work area keeps the address of its hit entry, which lets the gunner switch the entry off
    // when it ends.
    EXPECT_EQ(WorkWord(kListRecord), Entry());
    const auto added = CallsOf(sym::RegisterHitEntry);
    ASSERT_EQ(added.size(), 1u);
    EXPECT_EQ(added[0].r[0], 1u);
    EXPECT_EQ(added[0].r[1], 0u);
    // Word +8 of the entry is 1 while the gunner can be hit. The later tests expect 0 there once
    // it has left the area, broken up or been destroyed.
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 1u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 32), Addr(sym::DriftGunnerHit));
    EXPECT_EQ(Peek<uint32_t>(Entry() + 36), work_);
    EXPECT_EQ(Peek<uint32_t>(Node() + 32), 28u);
    EXPECT_EQ(Peek<uint32_t>(Node() + 36), 28u);
    EXPECT_EQ(Peek<uint32_t>(Node() + 40), 40u);
    EXPECT_EQ(Peek<uint32_t>(Node() + 44), 14u);
    // The node holds the address of the work area's x word and not a copy, so moving the gunner
    // moves its hit box with no further update.
    EXPECT_EQ(Peek<uint32_t>(Node() + 60), work_ + kX);
    ExpectSlots(sym::DriftGunnerUpdate, sym::DriftGunnerDraw, sym::ReleaseListRecord);
    EXPECT_EQ(Enlisted(), 0u);
  }
}

// No work area, or no hit entry: the gunner is enlisted and installs nothing.
TEST_F(GunnerTest, FullHeapOrFullHitListLeavesTheGunnerUnmade) {
  // The full heap comes first because the second pass empties the block map again and so undoes
  // FillHeap.
  for (const bool heap_full : {true, false}) {
    SCOPED_TRACE(heap_full);
    ClearCalls();
    // The slots get known values before the call, so any routine that a failed init installs shows
    // up as a change. The init slot must keep its own address.
    Poke<uint32_t>(object_ + 64, Addr(sym::DriftGunnerInit));
    Poke<uint32_t>(object_ + 68, 0);
    Poke<uint32_t>(object_ + 84, 0);
    Poke<uint32_t>(object_ + 2304, 0);
    SetGameWord(84, 1);
    list_full_ = !heap_full;
    if (heap_full) {
      FillHeap();
    } else {
      std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
    }
    Call(sym::DriftGunnerInit, object_);
    EXPECT_EQ(Enlisted(), 1u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), Addr(sym::DriftGunnerInit));
    EXPECT_EQ(Peek<uint32_t>(object_ + 68), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 72), 0u);
    EXPECT_EQ(Peek<uint32_t>(object_ + 84), 0u);
    // The work word is checked for the full heap alone. For a full hit list the test makes no
    // claim about it.
    if (heap_full) {
      EXPECT_EQ(Peek<uint32_t>(object_ + 2304), 0u);
    }
  }
}

// ---- update --------------------------------------------------------------------

TEST_F(GunnerTest, BrightensThenFadesWhileSinkingThenDrifts) {
  Init(0);
  // Layer 1 is the layer that init gives the gunner. The x and y drifts differ so that a mix-up of
  // the two axes would show.
  SetDrift(1, 0x100, 0x200);
  std::vector<int32_t> phase_at;
  int fade_start = 0, drift_start = 0;
  for (int update = 1; update <= 80; ++update) {
    Update();
    const int32_t b = Work(kBrightness);
    // Brightness rises on every second update: 1 on updates 1 and 2, 2 on updates 3 and 4, 14 on
    // updates 27 and 28. It reaches 15 on update 29, where the fade begins.
    if (update < 29) {
      EXPECT_EQ(b, (update + 1) / 2) << update;
    }
    // Both starts record the first update on which the phase is seen, since each phase lasts many
    // updates.
    if (Work(kPhase) == 1 && fade_start == 0) fade_start = update;
    if (Work(kPhase) == 2 && drift_start == 0) drift_start = update;
  }
  EXPECT_EQ(fade_start, 29);
  EXPECT_EQ(drift_start, 29 + 44);
  EXPECT_EQ(Work(kBrightness), 0);
  // One unit of sink a frame of the fade, and the hit box sinks with it.
  EXPECT_EQ(Work(kSink), 45 * kPx);
  EXPECT_EQ(Peek<int32_t>(Node() + 56), 45 * kPx);
  // The layer's pull from the fade's first frame on, twice on the frame
  // on which the drift takes over from the fade.
  const int32_t pulled = 80 - 29 + 1 + 1;
  EXPECT_EQ(Work(kX), 100 * kPx - pulled * 0x100);
  EXPECT_EQ(Work(kY), 120 * kPx - pulled * 0x200);
  EXPECT_EQ(Enlisted(), 0u);
}

TEST_F(GunnerTest, TintShowsHitsAndTheLowHealthBlink) {
  // The contact word is what the hit box has gathered since the last update. The update turns it
  // into a tint and a hit count and then clears it, so one contact is not counted twice.
  struct Row {
    uint32_t contact;
    int32_t hit_count, hit_points;
    uint32_t tick;
    uint32_t colour;
    int32_t hit_count_after;
  };
  Init(0);
  // Contacts 0x1 and 0x800 count as hits, and the tint shows when the count was even before the
  // hit, so steady fire flickers. Contact 0x1000 leaves the count alone. The blink needs fewer
  // than 640 hit points, a quarter of 2560: 639 turns red on ticks 16 and 17 but not on tick 2,
  // and 640 stays plain.
  for (const Row& row : {Row{0x1, 0, 2560, 0, 0x00C0C000, 1}, Row{0x800, 1, 2560, 0, 0x00808080, 2},
                         Row{0x1000, 0, 639, 16, 0x00FF1010, 0}, Row{0, 0, 639, 0x11, 0x00FF1010, 0},
                         Row{0, 0, 639, 2, 0x00808080, 0}, Row{0, 0, 640, 0, 0x00808080, 0}}) {
    SCOPED_TRACE(row.contact);
    Poke<uint32_t>(Node() + 20, row.contact);
    SetWorkWord(kHitCount, static_cast<uint32_t>(row.hit_count));
    SetWorkWord(kHitPoints, static_cast<uint32_t>(row.hit_points));
    SetWord(sym::StageTickWord, row.tick);
    Update();
    EXPECT_EQ(WorkWord(kColour), row.colour);
    EXPECT_EQ(Work(kHitCount), row.hit_count_after);
    EXPECT_EQ(Peek<uint32_t>(Node() + 20), 0u);
  }
}

// The area's edges with the layer's x offset added; it is left only after
// the gunner has been inside.
TEST_F(GunnerTest, LeavesTheVisibleAreaOnlyAfterHavingBeenInside) {
  struct Row {
    int32_t x, y;
    uint32_t shown;
    bool ends;
  };
  // With 10 units of offset, x = -66 is tested as -56 and x = 286 as 296. These are the outer
  // edges, and a value exactly on an edge already counts as outside. The y limits, -16 and 336,
  // take no offset.
  const int32_t offset = 10 * kPx;
  for (const Row& row : {Row{100 * kPx, -16 * kPx, 0, false}, Row{100 * kPx, -16 * kPx, 1, true},
                         Row{100 * kPx, -16 * kPx + 1, 0, false}, Row{100 * kPx, 336 * kPx, 1, true},
                         Row{100 * kPx, 336 * kPx - 1, 1, false}, Row{-66 * kPx, 100 * kPx, 1, true},
                         Row{-66 * kPx + 1, 100 * kPx, 1, false}, Row{286 * kPx, 100 * kPx, 1, true},
                         Row{286 * kPx - 1, 100 * kPx, 1, false}}) {
    SCOPED_TRACE(row.x);
    SCOPED_TRACE(row.y);
    ClearCalls();
    Init(0);
    SetGameWord(Build().layer_x_offsets + 4, static_cast<uint32_t>(offset));
    SetPos(row.x, row.y);
    SetWorkWord(kShown, row.shown);
    Update();
    EXPECT_EQ(Enlisted(), row.ends ? 1u : 0u);
    EXPECT_EQ(Peek<uint32_t>(Entry() + 8), row.ends ? 0u : 1u);
    // The first row is the one that stays alive without having been inside: it sits on the top
    // edge with the shown word at 0. One fraction step lower, the third row counts as inside and
    // must set the word.
    const bool inside = !row.ends && (row.shown != 0 || row.y != -16 * kPx);
    if (inside) {
      EXPECT_EQ(WorkWord(kShown), 1u);
    }
    // Leaving the area ends the gunner silently, unlike a break-up, which pushes one sound
    // command.
    EXPECT_TRUE(CallsOf(sym::PushSoundCommandC).empty());
  }
}

TEST_F(GunnerTest, MovesAlongItsHeadingCarriedByItsLayerUnlessPaused) {
  struct Row {
    uint32_t paused, heading;
  };
  // Off the axes the sine goes to x and the cosine to y.
  for (const Row& row : {Row{0, 128 + 512}, Row{1, 128 + 512}, Row{0, 100 + 512}}) {
    // Headings run 512 steps to the circle and are wrapped: 128 + 512 acts as 128, a quarter turn,
    // and 100 + 512 acts as 100.
    SCOPED_TRACE(row.heading);
    Init(0);
    SetWorkWord(kSpeed, 3);
    SetWorkWord(kHeading, row.heading);
    SetGameWord(Build().layer_step_words + 4, static_cast<uint32_t>(2 * kPx));
    SetWord(sym::ModulePauseWord, row.paused);
    Update();
    const uint32_t a = row.heading & 511;
    // A pause drops the layer's step of 2 units but not the gunner's own movement. The cosine is
    // read from the sine table a quarter turn ahead, at a + 128.
    EXPECT_EQ(Work(kX), 100 * kPx + 3 * SineOf(a) + (row.paused ? 0 : 2 * kPx));
    EXPECT_EQ(Work(kY), 120 * kPx + 3 * SineOf(a + 128));
  }
}

// ---- break-up --------------------------------------------------------------------

struct BreakRow {
  // The enable word picks the kind of break: 0 none, 1 with the flash linked to the unit, 2 plain.
  // With enable 1, a value of 0 adds the extra effect and the tested value 5 does not.
  const char* name;
  uint32_t enable, value;
  bool parent_gone;
  bool ends, links, effect;
};

class GunnerBreaks : public GunnerTest, public ::testing::WithParamInterface<BreakRow> {};

TEST_P(GunnerBreaks, ParentsBreakRequestBreaksTheGunnerUp) {
  const BreakRow& row = GetParam();
  Init(0);
  // The linked unit is present in every row, so a missing link comes from the row's request and
  // not from the lack of a unit.
  LinkUnit(1);
  SetParentWord(kBreakEnable, row.enable);
  SetParentWord(kBreakValue, row.value);
  // The request words are written before the parent goes. In the ParentGone row they still ask for
  // a linked break with the effect, and the gunner must not act on them.
  if (row.parent_gone) FreeParent();
  SetPos(50 * kPx, 60 * kPx);
  // Taken after Init, which has made a draw of its own, so the check below counts the break-up's
  // draw alone.
  uint32_t seed = WordAt(sym::RandomSeed);
  Update();

  EXPECT_EQ(Enlisted(), row.ends ? 1u : 0u);
  if (!row.ends) {
    EXPECT_TRUE(pieces_.empty());
    return;
  }
  EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
  const auto sounds = CallsOf(sym::PushSoundCommandC);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(std::vector<uint64_t>(sounds[0].r, sounds[0].r + 4), (std::vector<uint64_t>{5, 93, 40, 32}));
  ASSERT_EQ(particles_.size(), 2u);
  for (const Spawn& p : particles_) {
    EXPECT_EQ(p.kind, 0u);
    EXPECT_EQ(p.parameter, static_cast<uint32_t>(kDepth + 1));
    EXPECT_EQ(p.x, 50 * kPx);
    EXPECT_EQ(p.y, 60 * kPx);
  }
  // The order matters to the indexes: the flash is spawned first and the debris second.
  ASSERT_EQ(pieces_.size(), 2u);
  const Spawn& flash = pieces_[0];
  EXPECT_EQ(flash.kind, 5u);
  EXPECT_EQ(flash.parameter, static_cast<uint32_t>(kDepth + 2));
  EXPECT_EQ(Peek<int32_t>(flash.record + offsetof(DelayedEffectRecord, alpha)), 128);
  const Spawn& debris = pieces_[1];
  EXPECT_EQ(debris.kind, 5u);
  EXPECT_EQ(debris.kind_word, 5u);
  EXPECT_EQ(debris.parameter_word, static_cast<uint32_t>(kDepth + 2));
  EXPECT_EQ(debris.x, 50 * kPx);
  seed = seed * 1103515245u + 12345u;
  EXPECT_EQ(WordAt(sym::RandomSeed), seed);
  // Six bits of the new seed pick one of 64 directions, 8 steps apart on the 512-step circle. Bits
  // worth 10 give angle 80, and the largest, 63, gives 504.
  const uint32_t angle = 8 * ((seed >> 16) & 63);
  EXPECT_EQ(Peek<int32_t>(debris.record + offsetof(DelayedEffectRecord, speed1)), 12);
  EXPECT_EQ(Peek<uint32_t>(debris.record + offsetof(DelayedEffectRecord, angle1)), angle);
  EXPECT_EQ(Peek<int32_t>(debris.record + offsetof(DelayedEffectRecord, vx1)), 12 * SineOf(angle));
  EXPECT_EQ(Peek<int32_t>(debris.record + offsetof(DelayedEffectRecord, vy1)), 12 * SineOf(angle + 128));
  EXPECT_EQ(Peek<int32_t>(debris.record + offsetof(DelayedEffectRecord, start_delay)), 2);
  EXPECT_EQ(Peek<int32_t>(debris.record + offsetof(DelayedEffectRecord, alpha)), 64);

  const auto links = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(links.size(), row.links ? 1u : 0u);
  if (row.links) {
    EXPECT_EQ(links[0].r[0], flash.record);
    // The link takes the break words from the linked unit's work area and the kill words from its
    // object, in that order. The parent's own value, 0 or 5 in these rows, is not what gets
    // passed.
    EXPECT_EQ(std::vector<uint64_t>(links[0].r + 2, links[0].r + 6), (std::vector<uint64_t>{0x51, 0x52, 0x53, 0x54}));
  }
  ASSERT_EQ(effects_.size(), row.effect ? 1u : 0u);
  if (row.effect) {
    EXPECT_EQ(effects_[0].kind, 0u);
    EXPECT_EQ(effects_[0].parameter, 140u);
    EXPECT_EQ(effects_[0].kind_word, 0u);
    EXPECT_EQ(effects_[0].parameter_word, 140u);
    EXPECT_EQ(effects_[0].x, 50 * kPx);
  }
}

INSTANTIATE_TEST_SUITE_P(Gunner, GunnerBreaks,
                         ::testing::Values(BreakRow{"NoRequest", 0, 0, false, false, false, false},
                                           BreakRow{"LinkedWithEffect", 1, 0, false, true, true, true},
                                           BreakRow{"LinkedWithValue", 1, 5, false, true, true, false},
                                           BreakRow{"Plain", 2, 0, false, true, false, false},
                                           // A parent that has gone ends its gunner as a plain request does.
                                           BreakRow{"ParentGone", 1, 0, true, true, false, false}),
                         [](const ::testing::TestParamInfo<BreakRow>& info) { return std::string(info.param.name); });

// A full spawn ring skips the records' words; the seed still advances.
TEST_F(GunnerTest, BreakUpWithFullRingStillDrawsTheDebrisAngle) {
  Init(0);
  pool_full_ = true;
  SetParentWord(kBreakEnable, 2);
  const uint32_t seed = WordAt(sym::RandomSeed);
  Update();
  // Both spawns are still asked for when the ring is full; what fails is getting a record back.
  EXPECT_EQ(pieces_.size(), 2u);
  EXPECT_EQ(WordAt(sym::RandomSeed), seed * 1103515245u + 12345u);
  EXPECT_EQ(Enlisted(), 1u);
}

// ---- hit -------------------------------------------------------------------------

TEST_F(GunnerTest, HitTakesDamageAndDestroysAtZero) {
  // The routine returns 1 while the gunner survives and 0 when the hit destroys it. Starting at 0
  // hit points means no damage is taken: a hit of 10 leaves 0 and returns 1. An overkill is stored
  // as it falls, so 100 - 300 leaves -200.
  struct Row {
    int32_t hit_points, damage;
    uint32_t result;
    int32_t after;
    bool destroyed;
  };
  for (const Row& row :
       {Row{0, 10, 1, 0, false}, Row{100, 99, 1, 1, false}, Row{100, 100, 0, 0, true}, Row{100, 300, 0, -200, true}}) {
    SCOPED_TRACE(row.hit_points);
    ClearCalls();
    pieces_.clear();
    Init(0);
    LinkUnit(1);
    SetWorkWord(kHitPoints, static_cast<uint32_t>(row.hit_points));
    // Word 1 of the hit is the damage and word 2 the attacker. With no attacker here, the kill
    // words must come out as 0.
    const uint32_t hit = Words({0, static_cast<uint32_t>(row.damage), 0, 0, 0, 0, 0, 0});
    EXPECT_EQ(Call<uint32_t>(sym::DriftGunnerHit, hit, 0u, work_), row.result);
    EXPECT_EQ(Work(kHitPoints), row.after);
    EXPECT_EQ(Enlisted(), row.destroyed ? 1u : 0u);
    EXPECT_EQ(pieces_.size(), row.destroyed ? 2u : 0u);
    // Destroyed by hits, the flash links even without the parent's request.
    EXPECT_EQ(CallsOf(sym::SetObjectTarget).size(), row.destroyed ? 1u : 0u);
    if (row.destroyed) {
      EXPECT_EQ(Peek<uint32_t>(Entry() + 8), 0u);
      EXPECT_EQ(WorkWord(kKiller), 0u);
      EXPECT_EQ(WorkWord(kKillValue), 0u);
      EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0u);
    }
  }
}

// The attacker's record is laid out differently from build to build, so the two offsets are listed
// for each one. The third word, at +20, is the same in all eight.
struct AttackerRow {
  const BuildDescriptor* build;
  uint32_t word_b, word_c;  // where the attacker keeps its two kill words
};

class GunnerKills : public GunnerTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  GunnerKills() : GunnerTest(*GetParam()) {}
};

TEST_P(GunnerKills, KillKeepsTheAttackersWords) {
  static const std::vector<AttackerRow> rows = {{&kSelaRuzareraBuild, 164, 176},   {&kSelaNormalBuild, 168, 184},
                                                {&kTamoRuzareraBuild, 164, 176},   {&kTamoNormalBuild, 164, 176},
                                                {&kAmbrelRuzareraBuild, 184, 196}, {&kAmbrelNormalBuild, 184, 196},
                                                {&kVostikRuzareraBuild, 164, 176}, {&kVostikNormalBuild, 164, 176}};
  const AttackerRow& row = LibraryRow(rows, GetParam());
  Init(0);
  SetWorkWord(kHitPoints, 10);
  const uint32_t attacker = Alloc(256);
  // Each word holds 0x1000 plus its own byte offset, so a copied value names the place it was read
  // from: 0x10A4 can only come from +164.
  for (uint32_t k = 0; k < 64; ++k) Poke<uint32_t>(attacker + 4 * k, 0x1000 + 4 * k);
  const uint32_t hit = Words({0, 10, attacker, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(Call<uint32_t>(sym::DriftGunnerHit, hit, 0u, work_), 0u);
  EXPECT_EQ(WorkWord(kKiller), attacker);
  EXPECT_EQ(WorkWord(kKillValue), 0x1000u + 20);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2328), 0x1000u + row.word_b);
  EXPECT_EQ(Peek<uint32_t>(object_ + 2332), 0x1000u + row.word_c);
}

INSTANTIATE_TEST_SUITE_P(Gunner, GunnerKills, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---- firing ------------------------------------------------------------------------

TEST_F(GunnerTest, VolleysFireAlongTheHeadingEveryFourthFrame) {
  // State byte 0 gives one bullet along the heading. State byte 1 gives three: 142 steps to each
  // side and then the middle one. At y = 48 the routine neither aims nor starts a volley.
  struct Row {
    uint8_t state_byte;
    int32_t y;
    std::vector<int32_t> angles;  // of each shot frame
  };
  for (const Row& row :
       {Row{0, 120 * kPx, {256}}, Row{1, 120 * kPx, {256 + 142, 256 - 142, 256}}, Row{1, 48 * kPx, {}}}) {
    SCOPED_TRACE(row.state_byte);
    shots_.clear();
    ClearCalls();
    Init(1);
    Poke<uint8_t>(game_block_ + 144, row.state_byte);
    SetWorkWord(kHeading, 256);
    SetWorkWord(kY, static_cast<uint32_t>(row.y));
    // The aim result differs from the heading of 256 on purpose. It must end up in the sweep angle
    // word without bending the shots.
    aim_ = 300;
    std::vector<int> fired_on;
    for (int frame = 1; frame <= 10; ++frame) {
      const size_t before = shots_.size();
      Call(sym::DriftGunnerVolleyFire, object_);
      if (shots_.size() != before) fired_on.push_back(frame);
    }
    if (row.angles.empty()) {
      EXPECT_TRUE(shots_.empty());
      EXPECT_TRUE(CallsOf(sym::AimAtPlayer).empty());
      EXPECT_EQ(Work(kVolleyLeft), 0);
      continue;
    }
    // With delay, period and size all 1, a volley comes on frame 2 and then every four frames,
    // which makes three volleys in ten frames.
    EXPECT_EQ(fired_on, (std::vector<int>{2, 6, 10}));
    ASSERT_EQ(shots_.size(), 3 * row.angles.size());
    for (size_t i = 0; i < shots_.size(); ++i) {
      const Shot& s = shots_[i];
      EXPECT_EQ(s.address, Addr(sym::FireEnemyBulletVariant4));
      EXPECT_EQ(s.shooter, object_);
      EXPECT_EQ(s.kind, 20u);
      EXPECT_EQ(s.y, row.y);
      EXPECT_EQ(s.speed, -40);
      EXPECT_EQ(static_cast<int32_t>(s.angle), row.angles[i % row.angles.size()]);
      EXPECT_EQ(std::vector<uint32_t>(s.words, s.words + 4), (std::vector<uint32_t>{36, 56, 1, 0}));
    }
    EXPECT_EQ(Work(kSweepAngle), 300);
  }
}

TEST_F(GunnerTest, SweepTurnsOnEveryShotFrameAndFiresByTheTick) {
  struct Row {
    uint8_t state_byte;
    uint32_t sweep_sign;
    std::vector<uint32_t> ticks;  // of the shot frames 2, 4, 6
    std::vector<int32_t> fired;   // the sweep angles fired at
  };
  // A shot frame fires at the current angle and then turns by 6, up or down by the sweep sign. In
  // the last row tick 4 fires nothing, yet the angle still moves from 106 to 112, so the next pair
  // leaves at 112. State byte 0 fires on ticks 3 and 6, state byte 1 on 1, 2 and 4.
  for (const Row& row :
       {Row{1, 1, {1, 2, 4}, {100, 106, 112}}, Row{1, 0, {1, 2, 4}, {100, 94, 88}}, Row{0, 1, {3, 4, 6}, {100, 112}}}) {
    SCOPED_TRACE(row.state_byte);
    shots_.clear();
    Init(2);
    Poke<uint8_t>(game_block_ + 144, row.state_byte);
    SetWorkWord(kHeading, 100);
    SetWorkWord(kSweepSign, row.sweep_sign);
    for (int frame = 1; frame <= 6; ++frame) {
      SetWord(sym::StageTickWord, frame % 2 == 0 ? row.ticks[static_cast<size_t>(frame / 2 - 1)] : 1);
      Call(sym::DriftGunnerSweepFire, object_);
    }
    ASSERT_EQ(shots_.size(), 2 * row.fired.size());
    for (size_t i = 0; i < row.fired.size(); ++i) {
      for (size_t k = 0; k < 2; ++k) {
        const Shot& s = shots_[2 * i + k];
        EXPECT_EQ(s.address, Addr(sym::FireEnemyBulletChecked));
        EXPECT_EQ(s.kind, 45u);
        EXPECT_EQ(s.speed, -40);
        // Each firing sends two bullets in opposite directions, a quarter turn to either side of
        // the sweep angle: at 100 they go to 228 and -28. The negative angle is passed on without
        // wrapping.
        EXPECT_EQ(static_cast<int32_t>(s.angle), row.fired[i] + (k == 0 ? 128 : -128));
        EXPECT_EQ(s.words[0], 0u);
      }
    }
    // Three shot frames of 6 steps make 18, even in the row where just two of them fired.
    EXPECT_EQ(Work(kSweepAngle), 100 + (row.sweep_sign ? 18 : -18));
    EXPECT_EQ(Work(kVolleyLeft), 1);
  }
}

// ---- drawing -----------------------------------------------------------------------

TEST_F(GunnerTest, DrawsGlowCoreAndHaloByBrightness) {
  struct Row {
    int32_t brightness;
    uint32_t tick;
  };
  Init(0);
  // The table holds 104 pairs of signed bytes, x before y. The patterns run from -3 to 3 and from
  // -2 to 2, so reading the bytes as unsigned would throw the picture far off.
  for (uint32_t i = 0; i < 104; ++i) {
    Poke<int8_t>(Addr(sym::GunnerOffsetTable) + 2 * i, static_cast<int8_t>(i % 7 - 3));
    Poke<int8_t>(Addr(sym::GunnerOffsetTable) + 2 * i + 1, static_cast<int8_t>(i % 5 - 2));
  }
  SetGameWord(0, 0);
  Poke<int32_t>(object_ + 184, 3);  // the base depth's offset
  // The sink lowers the second and third pictures to y = 125, while the first stays at 120.
  SetWorkWord(kSink, static_cast<uint32_t>(5 * kPx));
  for (const Row& row : {Row{0, 9}, Row{15, 7}, Row{8, 0x100}}) {
    SCOPED_TRACE(row.brightness);
    drawn_.clear();
    SetWorkWord(kBrightness, static_cast<uint32_t>(row.brightness));
    SetWord(sym::StageTickWord, row.tick);
    const uint32_t flagged = WordAt(sym::FrameTallies, 9);
    Call(sym::DriftGunnerDraw, object_);
    ASSERT_EQ(drawn_.size(), 3u);
    const int32_t d = kDepth + 3;
    EXPECT_EQ(drawn_[0].id, 396u + static_cast<uint32_t>((15 - row.brightness) / 2));
    EXPECT_EQ(drawn_[0].x, 100 * kPx);
    EXPECT_EQ(drawn_[0].y, 120 * kPx);
    EXPECT_EQ(drawn_[0].layer, static_cast<uint32_t>(d - 1));
    EXPECT_EQ(Header(drawn_[0]), kEntryHeader | 0x02070000u);

    // The frame is a group of eight chosen by brightness plus the tick's low three bits. At
    // brightness 0 and tick 9, 15 * 39 / 47 is 12, so i = 96 + 1 = 97. Tick bits of 7 would give
    // 103, the last pair in the table.
    const uint32_t i = 8 * static_cast<uint32_t>(15 * (39 - row.brightness) / 47) + (row.tick & 7);
    const int32_t dx = static_cast<int32_t>(i % 7) - 3, dy = static_cast<int32_t>(i % 5) - 2;
    EXPECT_EQ(drawn_[1].id, 10622u + i);
    EXPECT_EQ(drawn_[1].x, 100 * kPx + dx * kPx);
    EXPECT_EQ(drawn_[1].y, 125 * kPx + dy * kPx);
    EXPECT_EQ(drawn_[1].layer, static_cast<uint32_t>(d));
    EXPECT_EQ(Header(drawn_[1]), kEntryHeader);
    EXPECT_EQ(Colour(drawn_[1]), 0x00808080u);

    EXPECT_EQ(drawn_[2].id, 411u - static_cast<uint32_t>(row.brightness));
    EXPECT_EQ(drawn_[2].x, drawn_[1].x);
    EXPECT_EQ(drawn_[2].y, drawn_[1].y);
    EXPECT_EQ(Header(drawn_[2]), kEntryHeader | 0x0221F000u);
    EXPECT_EQ(Colour(drawn_[2]), 0x00800080u);
    // Two of the three pictures carry extra header bits, the first and the third, and the tally
    // rises by two per draw.
    EXPECT_EQ(WordAt(sym::FrameTallies, 9), flagged + 2);
  }
}

}  // namespace
}  // namespace orvane::module::drift_gunner_tests
