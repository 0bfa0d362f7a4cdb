#pragma once
// The defeat sequence that composite enemies G4 and G5A share: part debris
// and explosion sounds, a run of bursts around the body while it brightens,
// a hold, a ramp to white, the large explosion with a full-screen flash,
// the body's drawing stopped, the flash fading and the object removed.
//
// The two units differ in where their debris starts, which tables and
// sounds they use, what their debris follows and which module words they
// set on the way; `DefeatUnit` gives those, the phases are the same.

#include <cstdint>

#include "generated/module/enemies/burst_table.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"

namespace orvane::module {

// The sequence's task memory.
struct DefeatSequenceBlock {
  static constexpr uint32_t kCountdowns = 4;
  be<int32_t> phase;
  be<int32_t> burst_countdown;
  be<int32_t> burst_period;
  be<int32_t> offset_index;  // 0..7 into the burst offsets
  be<int32_t> row_index;     // 0..7 into the burst rows
  be<int32_t> bursts_left;
  // The phase's wait; while the parts blow up, the first of the opening
  // countdowns.
  be<int32_t> countdowns[kCountdowns];
  uint8_t unused_40[16];

  be<int32_t>& wait() { return countdowns[0]; }
};
XRT_CHECK_OFFSET(DefeatSequenceBlock, bursts_left, 20);
XRT_CHECK_OFFSET(DefeatSequenceBlock, countdowns, 24);
XRT_CHECK_SIZE(DefeatSequenceBlock, 56);

enum DefeatPhase : int32_t {
  kDefeatOpen = 0,
  kDefeatPartsBlow = 1,
  kDefeatArmBursts = 2,
  kDefeatBursts = 10,
  kDefeatWhiten = 20,
  kDefeatWhite = 25,
  kDefeatExplode = 30,
  kDefeatFlash = 34,
  kDefeatFade = 35,
  kDefeatRemove = 40,
};

// What a unit gives the sequence. The layers are counted from the object's
// drawing layer plus 5: the debris on it, the bursts' trails one above, the
// large explosion four above and its trails and debris five above.
class DefeatUnit {
 public:
  // The routine the stand-alone record runs while the unit goes down.
  CodeSymbol mover;
  // The opening debris tables (6 rows each) and the large explosion's.
  DataSymbol opening_debris[2];
  DataSymbol final_debris;
  static constexpr int32_t kOpeningRows = 6, kFinalRows = 12;
  // The opening countdowns: their number and the base of each draw.
  uint32_t countdowns;
  int32_t countdown_base[DefeatSequenceBlock::kCountdowns];
  int32_t burst_period, bursts;
  DataSymbol burst_rows, burst_offsets, explosion_rows;
  uint32_t explosion_sound[4];  // the second explosion sound's command words
  // Whether the bursts' fragments keep their row's value word.
  bool burst_fragment_value;

  // The unit's words the sequence runs on.
  gp<BurstPosition> position;  // the unit's own
  gp<be<int32_t>> brightness, sound_countdown, sound_period, flash_level;
  gp<be<uint32_t>> colours;  // the body's colour words, `colour_stride` bytes apart
  uint32_t colour_count, colour_stride;

  // Runs first in every frame.
  virtual void Prepare(GuestContext&) {}
  // The centre of the bursts and of the explosion this frame.
  virtual BurstPosition Focus() const = 0;
  // Where each burst's spark starts, before its random offset.
  virtual BurstPosition SparkBase() const = 0;
  // The debris thrown from `rows` around the pair at `at`.
  virtual void Debris(GuestContext& c, gp<DebrisEntry> rows, int32_t count, gp<BurstPosition> at,
                      int32_t layer) = 0;
  // The opening debris' pair (a pair of the work area).
  virtual gp<BurstPosition> OpeningPoint() const = 0;
  // Called for each burst's fragment and for the explosion's fragments and
  // sparks; a refused one (0) is passed on too.
  virtual void Follow(GuestContext&, uint32_t) {}
  // Opening countdown `k` ran out.
  virtual void PartBlown(GuestContext&, uint32_t) {}
  // A burst's spark is out (the burst's last draw of a random number).
  virtual void BurstRan(GuestContext&, DefeatSequenceBlock&) {}
  virtual void Whitened(GuestContext&) {}
  // After the explosion's fragments and sounds, before its debris.
  virtual void Exploded(GuestContext&) {}
  // The module words set once the explosion's debris is out.
  virtual void ExplosionWords(GuestContext&) {}
  // The flash's first hold has run out; the body is still drawn.
  virtual void FlashHeld(GuestContext&, uint32_t manager) = 0;
  virtual void Faded(GuestContext&) {}

 protected:
  DefeatUnit() = default;
  ~DefeatUnit() = default;
};

// The drawing layer the sequence counts from.
int32_t DefeatLayer(gp<ObjectRecord> object);

// The first frame of a defeat sequence's starter: the block with phase 0
// and the object no longer scripted. 0 when the task memory had no room
// (the task has then ended).
gp<DefeatSequenceBlock> StartDefeatSequence(const TaskRun& run);

// One frame of the sequence: 1, or 0 in the frame in which it removes the
// object.
uint32_t RunDefeatSequence(const TaskRun& run, DefeatSequenceBlock& block, DefeatUnit& unit);

}  // namespace orvane::module
