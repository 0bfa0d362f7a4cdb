#pragma once
// Composite enemy B: a large enemy whose body part-layout library C lays out
// in its owner's work area, and whose life is a chain of phase tasks on the
// owner's 5-record pool: the entry, two breaks and the end (or its variant,
// which lets the owner go instead of ending the fight).
//
// The work area is library C's (PartLayoutAreaC); this header adds the
// enemy's own words of it, the records of its breaks and the debris bursts
// its phases throw.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/composites/composite_debris.h"
#include "generated/module/composites/part_layout_c.h"
#include "generated/module/enemies/burst_table.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

// How a break came about, and the words its debris is linked with.
struct BreakRecord {
  be<uint32_t> mode;    // 1 by a hit (link the pieces), 2 by the time limit
  be<uint32_t> source;  // a word of the hit's source, 0 for none
  be<uint32_t> link_b, link_c, link_d;
};
XRT_CHECK_SIZE(BreakRecord, 20);
inline constexpr uint32_t kBreakByHit = 1;
// A break record is a link record without its first two words.
inline gp<PartLink> BreakLink(gp<BreakRecord> record) {
  return gp<PartLink>(record.address() - offsetof(PartLink, enabled));
}
static_assert(offsetof(PartLink, words) - offsetof(PartLink, enabled) == offsetof(BreakRecord, source));

// The enemy's own words of its work area (library C's are in
// PartLayoutAreaC).
struct CompositeBWords {
  uint8_t layout_owned_0[4];
  be<uint32_t> game_block;  // the GameBlock
  uint8_t layout_owned_8[16];
  be<uint32_t> manager;  // the owner's TaskManager
  be<uint32_t> mode;     // the play mode, 0..2
  uint8_t layout_owned_32[16];
  be<int32_t> sound_countdown;
  be<int32_t> sound_reload;
  be<int32_t> white_out;  // the overlay's alpha, 0 for none
  uint8_t layout_owned_60[4];
  be<uint32_t> open_sequence;   // the attack loop's open-sequence task (pool of 20)
  be<uint32_t> close_sequence;  // the attack loop's close-sequence task (pool of 20)
  uint8_t layout_owned_72[9664];
  be<uint32_t> hit_entry;  // the owner's HitEntry, or 0
  uint8_t layout_owned_9740[116];
  be<uint32_t> tint;  // the body's colour, which the tint task applies
  uint8_t layout_owned_9860[32];
  be<uint32_t> breaking_a;  // set by the damage event, cleared as a break ends
  uint8_t layout_owned_9896[4];
  be<uint32_t> breaking_b;
  // From +9988 the owner's three break records (CompositeBBreak), then
  // words of its own.
  uint8_t layout_owned_9904[148];
};
XRT_CHECK_OFFSET(CompositeBWords, game_block, 4);
XRT_CHECK_OFFSET(CompositeBWords, manager, 24);
XRT_CHECK_OFFSET(CompositeBWords, sound_countdown, 48);
XRT_CHECK_OFFSET(CompositeBWords, white_out, 56);
XRT_CHECK_OFFSET(CompositeBWords, open_sequence, 64);
XRT_CHECK_OFFSET(CompositeBWords, close_sequence, 68);
XRT_CHECK_OFFSET(CompositeBWords, hit_entry, 9736);
XRT_CHECK_OFFSET(CompositeBWords, tint, 9856);
XRT_CHECK_OFFSET(CompositeBWords, breaking_a, 9892);
XRT_CHECK_OFFSET(CompositeBWords, breaking_b, 9900);
XRT_CHECK_SIZE(CompositeBWords, 10052);

inline gp<CompositeBWords> CompositeBWordsOf(gp<ObjectRecord> owner) {
  return gp<CompositeBWords>(owner->work_address.get());
}

// The glow level 0..255 and the three break records (one per health
// threshold, in the order of the breaks). They lie among the owner's words
// from its first health threshold on, which one build keeps a word later
// than the others (Build().type1a10_tail_shift).
inline constexpr uint32_t kCompositeBGlow = 9960, kCompositeBFirstBreak = 9988;
inline constexpr uint32_t kCompositeBBreaks = 3;
inline be<int32_t>& CompositeBGlow(gp<CompositeBWords> w) {
  return *w.at<be<int32_t>>(kCompositeBGlow + Build().type1a10_tail_shift);
}
inline gp<BreakRecord> CompositeBBreak(gp<CompositeBWords> w, uint32_t index) {
  return w.at<BreakRecord>(kCompositeBFirstBreak + index * static_cast<uint32_t>(sizeof(BreakRecord)) +
                           Build().type1a10_tail_shift);
}
inline gp<BreakRecord> CompositeBLastBreak(gp<CompositeBWords> w) { return CompositeBBreak(w, kCompositeBBreaks - 1); }

// The effect request the attack sequences raise and the owner's update
// fades: while the flag is set the level rises to 255, once it is cleared
// it falls to 0 and the code is cleared. It lies among the same words.
struct CompositeBEffect {
  be<uint32_t> flag;
  be<int32_t> code;
  be<int32_t> level;  // 0..255
};
XRT_CHECK_SIZE(CompositeBEffect, 12);
inline constexpr uint32_t kCompositeBEffect = 10232;
inline gp<CompositeBEffect> CompositeBEffectOf(gp<CompositeBWords> w) {
  return w.at<CompositeBEffect>(kCompositeBEffect + Build().type1a10_tail_shift);
}

// The owner's draw-priority base.
inline int32_t CompositeBPriority(gp<ObjectRecord> owner) {
  return xrt::kit::AddWrap(owner->draw_order.get(), owner->draw_order_offset.get());
}

// ---- debris bursts --------------------------------------------------------------

// The burst's table of `count` DebrisEntry records, thrown from the x/y pair
// at `at` on `priority`; `layer` goes into the pieces' layer word.
struct CompositeBBurst {
  uint32_t table;
  int32_t count;
  uint32_t at;
  int32_t priority;
  int32_t layer;
};

// SpawnBreakDebrisBurst and SpawnBreakDebrisBurstB with the work area
// `area`, and SpawnDebrisBurstList, as the phases call them directly.
void SpawnBreakDebrisBurst(GuestContext& c, uint32_t area, gp<BreakRecord> record, const CompositeBBurst& burst);
void SpawnBreakDebrisBurstB(GuestContext& c, uint32_t area, gp<BreakRecord> record, const CompositeBBurst& burst);
void SpawnDebrisBurstList(GuestContext& c, const CompositeBBurst& burst);

// ---- the phases' frame ------------------------------------------------------------

// One run of a phase routine on the owner's 5-record pool, with the two
// views of the owner's work area.
struct CompositeBPhase {
  GuestContext& c;
  gp<ObjectRecord> owner;
  uint32_t manager;
  TaskRun run;
  gp<CompositeBWords> words;
  gp<PartLayoutAreaC> area;

  CompositeBPhase(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle)
      : c(c),
        owner(owner),
        manager(manager),
        run(c, owner.address(), manager, handle, TaskPool::k5),
        words(CompositeBWordsOf(owner)),
        area(LayoutAreaCOf(owner)) {}

  // R(n): 0..n.
  int32_t Random(uint32_t n) const { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }
  // A sub-task on the 20-record pool of `on`, without parameters or with
  // the first parameter word `first`; its handle, 0 when the pool is full.
  uint32_t StartSubTask(CodeSymbol starter, uint32_t on) const;
  uint32_t StartSubTask(CodeSymbol starter, uint32_t on, int32_t first) const;
  bool SubTaskRuns(uint32_t handle) const { return c.Call<uint32_t>(sym::HasRunningTask20, manager, handle) != 0; }
  // Starts the next phase or attack routine on the 5-record pool.
  void StartPhase(CodeSymbol starter) const { c.Call<uint32_t>(sym::StartTask5, manager, c.Address(starter), 0u); }
  // Starts the mode's routine of `starters` (none for a mode outside 0..2).
  void StartByMode(const CodeSymbol (&starters)[3]) const;
  // The body's motion: library C's approach toward (x, y) with speed class
  // `speed_class`, left alone when `unless_running` and it runs already.
  void Approach(int32_t speed_class, int32_t x, int32_t y, bool unless_running = false) const;
  // The main task record set up for `starter` without parameters, unless it
  // was started with it already.
  void InstallMotion(CodeSymbol starter) const;
  // The spark effect of a break that came from a hit without a source.
  void BreakSpark(gp<BreakRecord> record, int32_t x, int32_t y) const;
};

// A countdown that runs its action in the frame in which it reaches 0 (and
// does nothing at 0).
inline bool CountDownToZero(be<int32_t>& countdown) {
  if (countdown.get() <= 0) return false;
  countdown = countdown.get() - 1;
  return countdown.get() == 0;
}
// A countdown stepped once a frame, due when it goes below `floor`.
inline bool StepCountdown(be<int32_t>& countdown, int32_t floor) {
  countdown = xrt::kit::SubWrap(countdown.get(), 1);
  return countdown.get() < floor;
}

// Burst points the phases hand to the debris bursts: x/y pairs in a guest
// frame.
class CompositeBPoints {
 public:
  CompositeBPoints(GuestContext& c, uint32_t count) : frame_(c.ctx, c.base, 8 * count) {
    for (uint32_t i = 0; i < count; ++i) points_[i] = frame_.Alloc<BurstPosition>();
  }
  uint32_t Set(uint32_t i, int32_t x, int32_t y) {
    points_[i]->x = x;
    points_[i]->y = y;
    return points_[i].address();
  }

 private:
  static constexpr uint32_t kMaxPoints = 4;
  xrt::kit::StackFrame frame_;
  gp<BurstPosition> points_[kMaxPoints];
};

}  // namespace orvane::module
