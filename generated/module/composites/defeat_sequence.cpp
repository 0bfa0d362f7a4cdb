// The defeat sequence of composite enemies G4 and G5A.
#include "generated/module/composites/defeat_sequence.h"

#include <algorithm>

#include "generated/module/composites/composite_debris.h"
#include "generated/module/composites/part_layout_a.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace defeat_sequence {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// One unit in 16.16, used to turn a whole-number random scatter into a coordinate.
constexpr int32_t kOneUnit = 0x10000;
constexpr int32_t kBurstDrop = 0x280000;  // the bursts start 40 units below the focus
constexpr uint32_t kBurstSparkKind = 1;
constexpr int32_t kBurstSparkSpeed = 28;
constexpr int32_t kWhitenHold = 32;
constexpr int32_t kWhitenStep = 8;
constexpr int32_t kFullBright = 255;
constexpr int32_t kFlashStart = 192;
constexpr int32_t kFlashStep = 3;
// Each hold lasts one frame more than its number, because RanOut only reports a count that has
// gone below 0: 5, 73 and 121 frames.
constexpr int32_t kFlashHold = 4, kFadeHold = 72, kRemoveHold = 120;
constexpr uint32_t kTrailAngle = 26;  // a small pool entry's u16 heading

// A random number from 0 to n, n included. Draws come one after another from the same generator,
// so adding, dropping or reordering one changes what the later ones get.
uint32_t Draw(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

// Counts down and tells whether the count went below zero.
bool RanOut(be<int32_t>& countdown) {
  // A count of 4 returns true on the fifth call and a count of 0 on the next one. It is left at -1
  // and stays below 0 from then on, so whoever acts on true must reload it or change phase.
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}

// Returns 0 when the pool refuses. Callers guard their field writes for that case but still pass
// the 0 on to the velocity call and to Follow.
gp<DebrisRecord> Spawn(GuestContext& c, uint32_t kind, int32_t layer) {
  return gp<DebrisRecord>(c.Call<uint32_t>(sym::SpawnPoolEntity, kind, layer));
}

// Writes one grey level into the three low bytes of each colour word: level 0x80 gives 0x808080.
void Colour(const DefeatUnit& unit, int32_t level) {
  const uint32_t v = static_cast<uint32_t>(level);
  for (uint32_t k = 0; k < unit.colour_count; ++k)
    gp<be<uint32_t>>(unit.colours.address() + k * unit.colour_stride)[0] = v * 0x10000 + v * 0x100 + v;
}

void Open(const TaskRun& run, DefeatSequenceBlock& b, DefeatUnit& unit, int32_t layer) {
  GuestContext& c = run.c();
  c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  ReinstallLayout(c, gp<TaskManager>(run.manager()), unit.mover);
  for (const DataSymbol table : unit.opening_debris)
    unit.Debris(c, gp<DebrisEntry>(c.Address(table)), DefeatUnit::kOpeningRows, unit.OpeningPoint(), layer);
  constexpr uint32_t kCountdownDraw = 4;
  // The unit's count must not exceed the block's four countdowns. The first of them is the same
  // word as wait(), so no wait can run until the parts have blown.
  for (uint32_t k = 0; k < unit.countdowns; ++k)
    b.countdowns[k] = AddWrap(static_cast<int32_t>(Draw(c, kCountdownDraw)), unit.countdown_base[k]);
  b.phase = kDefeatPartsBlow;
}

// Lowers each running countdown and calls PartBlown once, on its step from 1 to 0; one that starts
// at 0 gets no call. None may start below 0, since it would neither be lowered nor count as out
// and the phase would never end. The opening frame already counts: a base of 10 with a draw of 3
// blows on the 13th run, that frame included.
void PartsBlow(GuestContext& c, DefeatSequenceBlock& b, DefeatUnit& unit) {
  bool all_out = true;
  for (uint32_t k = 0; k < unit.countdowns; ++k) {
    be<int32_t>& n = b.countdowns[k];
    if (n.get() > 0) {
      n = n.get() - 1;
      if (n.get() == 0) unit.PartBlown(c, k);
    }
    all_out = all_out && n.get() == 0;
  }
  if (!all_out) return;
  b.wait() = 0;
  b.phase = kDefeatArmBursts;
}

void ArmBursts(GuestContext& c, DefeatSequenceBlock& b, DefeatUnit& unit) {
  if (!RanOut(b.wait())) return;
  constexpr uint32_t kOffsetDraw = 7;
  constexpr int32_t kSoundPeriod = 4;
  // With the countdown at 0 the first burst comes in the first frame of the next phase, then one
  // every burst_period + 1 frames. The sound count starts full at 4, so the first sound comes in
  // the fifth frame and then every fifth.
  b.burst_countdown = 0;
  b.burst_period = unit.burst_period;
  // The offsets start at a random row while the burst rows start at 0, so the pairing of the two
  // varies from one defeat to the next.
  b.offset_index = static_cast<int32_t>(Draw(c, kOffsetDraw));
  b.row_index = 0;
  b.bursts_left = unit.bursts;
  *unit.sound_period = kSoundPeriod;
  *unit.sound_countdown = kSoundPeriod;
  b.phase = kDefeatBursts;
}

// The small pool entries of a row, each headed `angle`. The count is game
// data: once the pool refuses it refuses the rest of the run, and the
// spawn words already hold what the remaining entries would set.
void Trails(GuestContext& c, uint32_t kind, int32_t count, int32_t layer, int32_t x, int32_t y, uint32_t angle) {
  // The spawn words' number is not set here; the caller must have stored the trail layer in it.
  CreationWords& spawn = Creation(c);
  for (int32_t k = 0; k < count; ++k) {
    spawn.x = x;
    spawn.y = y;
    spawn.kind = kind;
    const uint32_t entry = c.Call<uint32_t>(sym::SpawnSmallPoolEntity, kind, layer);
    if (entry == 0) return;
    gp<be<uint16_t>>(entry + kTrailAngle)[0] = static_cast<uint16_t>(angle);
  }
}

// Runs every frame of the phase. The sound has its own countdown and is handled before the early
// return, so it keeps its rhythm between bursts.
void Burst(GuestContext& c, DefeatSequenceBlock& b, DefeatUnit& unit, const BurstPosition& at, int32_t layer) {
  constexpr uint32_t kSoundDraw = 1;
  constexpr uint32_t kAngleDraw = 511, kSpeedDraw = 16, kScatterDraw = 32;
  if (RanOut(*unit.sound_countdown)) {
    *unit.sound_countdown = unit.sound_period->get();
    if (Draw(c, kSoundDraw) == 0)
      c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
    else
      c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  }
  if (!RanOut(b.burst_countdown)) return;
  b.burst_countdown = b.burst_period.get();
  constexpr uint32_t kTableRows = 8;
  const uint32_t row_index = static_cast<uint32_t>(b.row_index.get());
  const uint32_t offset_index = static_cast<uint32_t>(b.offset_index.get());
  const DebrisEntry& row = gp<DebrisEntry>(c.Address(unit.burst_rows))[row_index];
  const BurstPosition& offset = gp<BurstPosition>(c.Address(unit.burst_offsets))[offset_index];
  // One angle serves the fragment, the spark and the trails, so a whole burst flies the same way.
  const uint32_t angle = Draw(c, kAngleDraw);

  CreationWords& spawn = Creation(c);
  // Only half of the x offset is used, but all of the y offset. With the focus at (100, 50) units
  // and an offset of (32, 8), the fragment starts at (116, 98).
  spawn.x = AddWrap(at.x.get(), offset.x.get() / 2);
  spawn.y = AddWrap(AddWrap(at.y.get(), offset.y.get()), kBurstDrop);
  const gp<DebrisRecord> fragment = Spawn(c, row.kind.get(), layer);
  c.Call(sym::SetVelocityFromAngle, fragment.address(), AddWrap(static_cast<int32_t>(Draw(c, kSpeedDraw)), 16), angle);
  if (fragment && unit.burst_fragment_value) fragment->value = row.value.get() & 0xFFFF;
  unit.Follow(c, fragment.address());

  const BurstPosition base = unit.SparkBase();
  spawn.kind = kBurstSparkKind;
  // A draw of 0..32 less 16 scatters the spark by -16 to 16 whole units on each axis, x drawn
  // before y.
  spawn.x = AddWrap(base.x.get(), MulWrap(static_cast<int32_t>(Draw(c, kScatterDraw)) - 16, kOneUnit));
  spawn.number = static_cast<uint32_t>(layer);
  spawn.y = AddWrap(base.y.get(), MulWrap(static_cast<int32_t>(Draw(c, kScatterDraw)) - 16, kOneUnit));
  const gp<DebrisRecord> spark = Spawn(c, kBurstSparkKind, layer);
  if (spark) spark->link = 0;
  c.Call(sym::SetVelocityFromAngle, spark.address(), kBurstSparkSpeed, angle);
  if (spark) {
    spark->look = 2;
    spark->value = 2;
    spark->alpha = 48;
  }
  // The hook runs before the indices and bursts_left move on, so it still sees the values of the
  // burst just thrown.
  unit.BurstRan(c, b);

  // Both indices wrap from 7 to 0. `row` was bound before the step, so the trails below still use
  // this burst's row.
  b.offset_index = (b.offset_index.get() + 1) & 7;
  b.row_index = b.row_index.get() + 1 >= static_cast<int32_t>(kTableRows) ? 0 : b.row_index.get() + 1;
  if (row.particle_count.get() > 0) {
    const int32_t trail_layer = AddWrap(layer, 1);
    spawn.number = static_cast<uint32_t>(trail_layer);
    Trails(c, row.particle_kind.get(), row.particle_count.get(), trail_layer,
           AddWrap(unit.position->x.get(), row.offset_x.get()), AddWrap(unit.position->y.get(), row.offset_y.get()),
           angle);
  }
  *unit.brightness = std::min(AddWrap(unit.brightness->get(), 1), kFullBright);
  Colour(unit, unit.brightness->get() + 128);
  // The count is tested after the burst is thrown, so a unit with a count of 0 would still throw
  // one.
  b.bursts_left = SubWrap(b.bursts_left.get(), 1);
  if (b.bursts_left.get() > 0) return;
  b.wait() = kWhitenHold;
  *unit.brightness = 128 - unit.brightness->get();
  b.phase = kDefeatWhiten;
}

// Holds the brightness for 32 frames, then raises it by 8 a frame and clamps it at 255. From 100
// that takes 20 steps, the last going from 252 to 255.
void Whiten(GuestContext& c, DefeatSequenceBlock& b, DefeatUnit& unit) {
  if (b.wait().get() > 0) {
    b.wait() = b.wait().get() - 1;
  } else {
    *unit.brightness = AddWrap(unit.brightness->get(), kWhitenStep);
    if (unit.brightness->get() >= kFullBright) {
      *unit.brightness = kFullBright;
      // A wait of 1 gives two white frames, and the explosion comes in the frame after them.
      b.wait() = 1;
      b.phase = kDefeatWhite;
      unit.Whitened(c);
    }
  }
  Colour(unit, unit.brightness->get());
}

void Explode(const TaskRun& run, DefeatSequenceBlock& b, DefeatUnit& unit, const BurstPosition& at, int32_t layer) {
  GuestContext& c = run.c();
  constexpr uint32_t kExplosionRows = 41;
  constexpr uint32_t kSparkEvery = 3;
  constexpr uint32_t kExplosionSparkKind = 1;
  constexpr int32_t kExplosionSparkSpeed = 64;
  constexpr uint32_t kExplosionSparkSpread = 63;
  c.Call(sym::PushSoundCommandC, 5u, 97u, 70u, 37u);
  c.Call(sym::PushSoundCommandC, unit.explosion_sound[0], unit.explosion_sound[1], unit.explosion_sound[2],
         unit.explosion_sound[3]);
  const int32_t fragment_layer = AddWrap(layer, 4), trail_layer = AddWrap(layer, 5);
  const gp<FinalDebrisRecord> rows(c.Address(unit.explosion_rows));
  CreationWords& spawn = Creation(c);
  // Each row throws one fragment, and every third row, from 0 to 39, adds a spark: 14 in all.
  for (uint32_t i = 0; i < kExplosionRows; ++i) {
    const FinalDebrisRecord& row = rows[i];
    const int32_t x = AddWrap(at.x.get(), row.offset_x.get()), y = AddWrap(at.y.get(), row.offset_y.get());
    spawn.number = static_cast<uint32_t>(fragment_layer);
    spawn.kind = row.kind.get();
    spawn.x = x;
    spawn.y = y;
    const gp<DebrisRecord> fragment = Spawn(c, row.kind.get(), fragment_layer);
    c.Call(sym::SetVelocityFromAngle, fragment.address(), AddWrap(row.speed_factor.get(), 16),
           AddWrap(row.direction.get(), 480));
    if (fragment) {
      fragment->link = 0;
      fragment->look = row.look.get() / 2;
      fragment->alpha = 112;
      fragment->mark = row.mark.get();
      fragment->value = row.value.get() & 0xFFFF;
    }
    unit.Follow(c, fragment.address());
    if (i % kSparkEvery == 0) {
      spawn.y = at.y.get();
      spawn.kind = kExplosionSparkKind;
      spawn.number = static_cast<uint32_t>(fragment_layer);
      spawn.x = unit.position->x.get();
      const gp<DebrisRecord> spark = Spawn(c, kExplosionSparkKind, fragment_layer);
      if (spark) spark->link = 0;
      // The angle runs from 480 to 543, which on a 512-step circle is 32 steps below 0 to 31 above
      // it.
      c.Call(sym::SetVelocityFromAngle, spark.address(), kExplosionSparkSpeed,
             AddWrap(static_cast<int32_t>(Draw(c, kExplosionSparkSpread)), 480));
      if (spark) {
        spark->alpha = 80;
        spark->value = 4;
        spark->look = 2;
      }
      unit.Follow(c, spark.address());
    }
    if (row.effect_count.get() > 0) {
      spawn.number = static_cast<uint32_t>(trail_layer);
      // The row's own x and y are passed on, because a spark may have overwritten the spawn words
      // by now.
      SpawnSeededEffects(c, sym::SpawnSmallPoolEntity, row.effect_kind.get(), row.effect_count.get(), trail_layer, x,
                         y);
    }
  }
  unit.Exploded(c);
  {
    // Debris takes a guest address, but `at` is a host-side copy, so the pair is placed on the
    // guest stack for the call.
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
    const gp<BurstPosition> centre(frame.Alloc<BurstPosition>(1));
    *centre = at;
    unit.Debris(c, gp<DebrisEntry>(c.Address(unit.final_debris)), DefeatUnit::kFinalRows, centre, trail_layer);
  }
  unit.ExplosionWords(c);
  b.phase = kDefeatFlash;
  b.wait() = kFlashHold;
  *unit.flash_level = kFlashStart;
}

// The flash fades by 3 a frame; true once the phase's wait has run out.
bool Fading(DefeatSequenceBlock& b, DefeatUnit& unit) {
  *unit.flash_level = std::max(SubWrap(unit.flash_level->get(), kFlashStep), 0);
  // The wait alone ends the phase, not the level. From 192 the level reaches 0 on the 64th call: 5
  // in the flash phase and 59 of the fade phase's 73.
  return RanOut(b.wait());
}

}  // namespace defeat_sequence
}  // namespace

int32_t DefeatLayer(gp<ObjectRecord> object) {
  // With a draw order of 10 and an offset of 2 the debris lies on 17, the burst trails on 18, the
  // explosion on 21 and its trails on 22.
  return xrt::kit::AddWrap(xrt::kit::AddWrap(object->draw_order.get(), object->draw_order_offset.get()), 5);
}

gp<DefeatSequenceBlock> StartDefeatSequence(const TaskRun& run) {
  const gp<DefeatSequenceBlock> block = run.Take<DefeatSequenceBlock>();
  if (!block) {
    run.End();
    return block;
  }
  // Only the phase needs a value here: Open and ArmBursts write the other words before a later
  // phase reads them.
  block->phase = kDefeatOpen;
  gp<ObjectRecord>(run.owner())->script_running = 0;
  return block;
}

// Runs one phase a frame, except that the opening falls through into the parts' countdowns. Each
// phase sets the wait and the phase word for its successor, so the numbers only need to be
// distinct. An unknown phase does nothing and returns 1.
uint32_t RunDefeatSequence(const TaskRun& run, DefeatSequenceBlock& b, DefeatUnit& unit) {
  using namespace defeat_sequence;
  GuestContext& c = run.c();
  const gp<ObjectRecord> object(run.owner());
  const int32_t layer = DefeatLayer(object);
  // Prepare comes before Focus, so the centre is taken from whatever the unit has just updated.
  unit.Prepare(c);
  const BurstPosition at = unit.Focus();
  switch (b.phase.get()) {
    case kDefeatOpen:
      Open(run, b, unit, layer);
      [[fallthrough]];
    case kDefeatPartsBlow:
      PartsBlow(c, b, unit);
      break;
    case kDefeatArmBursts:
      ArmBursts(c, b, unit);
      break;
    case kDefeatBursts:
      Burst(c, b, unit, at, layer);
      break;
    case kDefeatWhiten:
      Whiten(c, b, unit);
      break;
    case kDefeatWhite:
      if (RanOut(b.wait())) {
        b.wait() = 0;
        b.phase = kDefeatExplode;
      }
      break;
    case kDefeatExplode:
      if (RanOut(b.wait())) Explode(run, b, unit, at, layer);
      break;
    case kDefeatFlash:
      if (Fading(b, unit)) {
        unit.FlashHeld(c, run.manager());
        b.wait() = kFadeHold;
        b.phase = kDefeatFade;
      }
      break;
    case kDefeatFade:
      if (Fading(b, unit)) {
        unit.Faded(c);
        b.wait() = kRemoveHold;
        b.phase = kDefeatRemove;
      }
      break;
    case kDefeatRemove:
      if (Fading(b, unit)) {
        c.Call(sym::EnlistObject, object);
        return 0;
      }
      break;
    default:
      break;
  }
  // Drawn after the phase has run, so the frame of the explosion already shows the flash at its
  // full 192.
  if (unit.flash_level->get() != 0) DrawWhiteOutOverlay(c, unit.flash_level->get());
  return 1;
}

}  // namespace orvane::module
