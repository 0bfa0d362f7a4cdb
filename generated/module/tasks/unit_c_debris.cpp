// Unit C's debris runs E and F and the scatter burst. A debris run throws,
// every third frame, one phase of its table off one of the unit's parts: two
// flying objects at the entry's offset from the part and three particles
// around the first object's heading. Run F also links its first objects to
// the unit's shot target. The scatter burst throws thirty particles around a
// point in one call.
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/enemies/unit_c.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// One phase of a debris table (game data).
struct DebrisPhaseEntry {
  // Used for both objects of the phase.
  be<uint32_t> kind;
  // Run E gives it to the first object, run F to the second.
  be<uint32_t> value;  // its low half goes to an object
  be<int32_t> offset_x, offset_y;
  uint8_t unused_16[20];
};
XRT_CHECK_SIZE(DebrisPhaseEntry, 36);

// The starter has to supply state, part and depth; RunDebris sets the countdown, period and phase
// itself on its first run.
struct DebrisRunBlock {
  be<int32_t> state;  // 0 before the first run, then 1
  be<uint32_t> part;  // the UnitPartRecord the debris comes from
  be<int32_t> depth;
  be<int32_t> copy;
  be<int32_t> countdown, period;
  be<uint32_t> phase;  // the next table entry
  be<int32_t> side;
  uint8_t unused_32[24];
  be<uint32_t> link_index;
};
XRT_CHECK_OFFSET(DebrisRunBlock, side, 28);
XRT_CHECK_SIZE(DebrisRunBlock, 60);

// The words of a flying object that the runs set.
gp<DelayedEffectRecord> DebrisObject(uint32_t record) { return gp<DelayedEffectRecord>(record); }

constexpr uint32_t kDebrisPartE = 6;
constexpr int32_t kDebrisDepthE = 2;
constexpr uint32_t kDebrisSoundCommand = 5;
// With draws of 0 to 31 the first object's heading lies between 240 and 271.
constexpr uint32_t kDebrisHeadingBase = 240;
constexpr int32_t kDebrisSpeedBase = 72;
constexpr int32_t kDebrisSecondDelay = 2;
constexpr int32_t kDebrisSecondLevel = 112;
constexpr uint32_t kDebrisSecondValueE = 10;
constexpr uint32_t kDebrisParticleKinds[] = {0, 24, 24};
constexpr uint32_t kDebrisParticleArg = 24;
constexpr uint32_t kParticleAngleOffset = 14;  // 16-bit, 512 units a turn

enum class DebrisMember { kE, kF };

struct DebrisMemberRow {
  DataSymbol table;
  uint32_t phases;
  int32_t first_depth;  // added to the block's depth for the first object
};
// Run F's first object gets depth + 1, like the second object of either run, while run E's first
// object stays at the plain depth. The phase count tells RunDebris when to end.
DebrisMemberRow DebrisRow(DebrisMember m) {
  return m == DebrisMember::kE ? DebrisMemberRow{sym::PartBurstTableE, 6, 0}
                               : DebrisMemberRow{sym::PartBurstTableF, 10, 1};
}

uint32_t DebrisRandom(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

uint32_t NewDebrisObject(GuestContext& c, uint32_t kind, int32_t depth) {
  return c.Call<uint32_t>(sym::NewSpawnedObject, kind, depth);
}

void Throw(GuestContext& c, uint32_t record, int32_t speed, uint32_t heading) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, record, speed, heading);
}

// Random numbers are drawn even when an object could not be made, so a failed creation does not
// shift the draws that follow. Their order is first heading, first speed, second speed, second
// heading and one seed step per particle; changing it changes which draw feeds which value.
void FireDebrisPhase(GuestContext& c, gp<ObjectRecord> owner, DebrisMember m, DebrisRunBlock& b) {
  const DebrisMemberRow row = DebrisRow(m);
  const UnitPartRecord& part = *gp<UnitPartRecord>(b.part.get());
  const int32_t depth = b.depth;
  // RunDebris keeps the phase below the row's phase count, so the index stays within the table.
  const DebrisPhaseEntry& e = c.Data<DebrisPhaseEntry>(row.table)[static_cast<int32_t>(b.phase.get())];
  const int32_t x = AddWrap(part.pos_x, e.offset_x), y = AddWrap(part.pos_y, e.offset_y);
  CreationWords& args = Creation(c);
  args.x = x;
  args.y = y;

  const uint32_t first = NewDebrisObject(c, e.kind, depth + row.first_depth);
  const uint32_t heading = kDebrisHeadingBase + DebrisRandom(c, 32);
  // Draws of 0 to 15 give run E speeds of 72 to 87 and run F twice that, 144 to 174; a draw of 5
  // gives 77 or 154.
  const int32_t speed = m == DebrisMember::kE ? static_cast<int32_t>(DebrisRandom(c, 16)) + kDebrisSpeedBase
                                              : 2 * static_cast<int32_t>(DebrisRandom(c, 16)) + 2 * kDebrisSpeedBase;
  Throw(c, first, speed, heading);
  if (m == DebrisMember::kE && first) DebrisObject(first)->flags = e.value.get() & 0xFFFF;
  if (m == DebrisMember::kF) {
    const UnitCWork& w = *gp<UnitCWork>(owner->work_address.get());
    // The link words are read again in each phase, so a change during the run reaches the objects
    // thrown after it.
    if (w.shot_link_enabled.get() == 1) {
      c.Call<uint32_t>(sym::SetObjectTarget, first, owner->class_word.get(), w.shot_link_value.get(),
                       w.shot_link_a.get(), owner->free_words[0].get(), owner->free_words[1].get());
    }
  }

  // The creation words are shared, so the position is written again and the second object does not
  // depend on what the calls since the first have left there.
  args.x = x;
  args.y = y;
  const uint32_t second = NewDebrisObject(c, e.kind, depth + 1);
  if (second) {
    DebrisObject(second)->start_delay = kDebrisSecondDelay;
    if (m == DebrisMember::kF) DebrisObject(second)->flags = e.value.get() & 0xFFFF;
  }
  // Both runs use the doubled range here, 144 to 174.
  const int32_t speed2 = 2 * (static_cast<int32_t>(DebrisRandom(c, 16)) + kDebrisSpeedBase);
  // The second object stays close to the first: from a heading of 240, draws of 0 and 31 give 224
  // and 255.
  const uint32_t heading2 = heading + DebrisRandom(c, 32) - 16;
  Throw(c, second, speed2, heading2);
  if (second) {
    DebrisObject(second)->alpha = kDebrisSecondLevel;
    if (m == DebrisMember::kE) DebrisObject(second)->flags = kDebrisSecondValueE;
  }

  // Three particles about the first heading; their random step is taken
  // with or without a particle.
  args.x = x;
  args.y = y;
  args.kind = kDebrisParticleArg;
  for (uint32_t i = 0; i < 3; ++i) {
    // Written only before the third particle; the first two are created without setting this word.
    if (i == 2) args.number = static_cast<uint32_t>(depth + 1);
    const uint32_t particle = c.Call<uint32_t>(sym::NewParticle, kDebrisParticleKinds[i], depth + 1);
    const uint32_t seed = AdvanceRandomSeed(c);
    // The offset runs from -32 to 32. With a heading of 256 and an upper seed half of 100, 100 %
    // 65 = 35 gives 256 + 35 - 32 = 259.
    if (particle) {
      *gp<be<uint16_t>>(particle + kParticleAngleOffset) = static_cast<uint16_t>(heading + (seed >> 16) % 65 - 32);
    }
  }
}

// The body shared by runs E and F. The first run sets the part's flags and the counters and then
// goes straight on to the countdown, so phase 0 is thrown on that same frame.
uint32_t RunDebris(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, DebrisMember m) {
  const TaskRun run(c, owner, manager, handle);
  return RunWorker<DebrisRunBlock>(run, [&](gp<DebrisRunBlock> block) -> uint32_t {
    DebrisRunBlock& b = *block;
    if (b.state.get() == 0) {
      UnitPartRecord& part = *gp<UnitPartRecord>(b.part.get());
      if (m == DebrisMember::kE) {
        part.burst_flag = 1;
        part.hidden_flag = 1;
      } else {
        part.mark_flag = 1;
        part.burst_flag = 1;
      }
      part.anim_state = 1;
      b.countdown = 0;
      b.period = 2;
      b.phase = 0;
      b.state = 1;
    } else if (b.state.get() != 1) {
      return 1;
    }
    // A countdown of 0 falls to -1 and throws at once; reloaded with 2 it passes 1 and 0 and
    // throws on the third run after. Run E's 6 phases therefore fall on runs 1, 4, 7, 10, 13 and
    // 16, and run F's tenth on run 28.
    b.countdown = b.countdown.get() - 1;
    if (b.countdown.get() >= 0) return 1;
    b.countdown = b.period.get();
    FireDebrisPhase(c, gp<ObjectRecord>(owner), m, b);
    b.phase = b.phase.get() + 1;
    if (b.phase.get() < DebrisRow(m).phases) return 1;
    b.phase = 0;
    run.End();
    return 1;
  });
}

uint32_t PartDebrisRunE(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunDebris(c, owner, manager, handle, DebrisMember::kE);
}

uint32_t PartDebrisRunF(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  return RunDebris(c, owner, manager, handle, DebrisMember::kF);
}

// Prepares the block for run E. The sound command is pushed inside the setup function, so it goes
// out only when there is task memory and the run will follow.
uint32_t PartDebrisStarterE(GuestContext& c, uint32_t owner, uint32_t manager, uint32_t handle, uint32_t) {
  const gp<ObjectRecord> o(owner);
  const gp<UnitCWork> work(o->work_address.get());
  return StartWorker<DebrisRunBlock>(
      TaskRun(c, owner, manager, handle), sym::PartDebrisRunE, [&](gp<DebrisRunBlock> b) {
        b->state = 0;
        // The part is stored as a guest address inside the owner's work area, which must therefore
        // outlast the run.
        b->part = work.address() +
                  static_cast<uint32_t>(offsetof(UnitCWork, part_records) + kDebrisPartE * sizeof(UnitPartRecord));
        // The depth is worked out once, so later changes to the owner's draw order do not reach
        // this run.
        b->depth = o->draw_order.get() + o->draw_order_offset.get() + kDebrisDepthE;
        b->copy = work->burst_copy_word.get();
        c.Call(sym::PushSoundCommandC, kDebrisSoundCommand, 94u, 60u, 33u);
      });
}

constexpr int32_t kScatterDepth = 5;
constexpr uint32_t kScatterKind = 4;
constexpr uint32_t kScatterFirst = 16, kScatterEnd = 46;

}  // namespace

// The owner serves only to work out the depth. Kind and number are the same for the whole burst
// and are set once before the loop; position, heading and serial are set for each particle.
void PartScatterBurst(GuestContext& c, uint32_t owner, int32_t x, int32_t y, uint32_t heading) {
  const gp<ObjectRecord> o(owner);
  const int32_t depth = o->draw_order.get() + o->draw_order_offset.get() + kScatterDepth;
  CreationWords& args = Creation(c);
  args.kind = kScatterKind;
  args.number = static_cast<uint32_t>(depth);
  for (uint32_t n = kScatterFirst; n < kScatterEnd; ++n) {
    args.extra = n;
    // The three draws are made in this order, for x, y and heading. An r1 of 40 gives 40 % 33 - 16
    // = -9, which puts the particle 9 pixels to the side in 16.16 form.
    const uint32_t r1 = AdvanceRandomSeed(c) >> 16, r2 = AdvanceRandomSeed(c) >> 16, r3 = AdvanceRandomSeed(c) >> 16;
    args.x = AddWrap(x, MulWrap(static_cast<int32_t>(r1 % 33) - 16, 0x10000));
    args.y = AddWrap(y, MulWrap(static_cast<int32_t>(r2 % 33) - 16, 0x10000));
    // The heading varies from 16 units below the given one to 15 above it.
    const uint32_t h = heading + (r3 & 31) - 16;
    args.value = h;
    c.Call<uint32_t>(sym::NewParticleB, kScatterKind, depth, h, n);
  }
}

// Binds the symbols to the functions; the starter names its run routine by symbol.
XRT_GUEST_ROUTINE(sym::PartDebrisStarterE, PartDebrisStarterE);
XRT_GUEST_ROUTINE(sym::PartDebrisRunE, PartDebrisRunE);
XRT_GUEST_ROUTINE(sym::PartDebrisRunF, PartDebrisRunF);
XRT_GUEST_ROUTINE(sym::PartScatterBurst, PartScatterBurst);

}  // namespace orvane::module
