// The firing motions that every library but the base one gives two parts
// attached to a parent in the middle play mode: one fires rings of eight
// bullets around itself once it is low enough on the screen, the other
// rises from its parent and fires a turning three-way spread until it has
// crossed the screen.
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace attached_part_motions {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The parent's position, in its own work area.
struct PartParentWork {
  uint8_t owned_0[8];
  be<int32_t> x, y;
};
XRT_CHECK_OFFSET(PartParentWork, x, 8);

// The mask wraps the angle to one of 512 steps a turn, so negative and overgrown angles are valid:
// -4 reads entry 508. Adding 128, a quarter turn, gives the cosine.
int32_t Sine(const GuestContext& c, int32_t angle) { return c.Data<be<int32_t>>(sym::SineTable512)[angle & 511]; }

// A zeroed bullet template naming the part as the shooter.
gp<BulletTemplate> PartTemplate(StackFrame& frame, gp<ObjectRecord> object) {
  // The template is held in the caller's stack frame, so the pointer is good only until that frame
  // ends.
  const gp<BulletTemplate> shot = frame.Alloc<BulletTemplate>();
  shot->owner = object.address();
  return shot;
}

// --- The ring burst ------------------------------------------------------------

struct RingBurstPartWork {
  be<uint32_t> parent;
  be<int32_t> offset_x, offset_y;
  be<int32_t> x, y;
  be<int32_t> phase;  // 0 entry, 1 active
  be<int16_t> entry_step;
  be<int16_t> entry_countdown;
  be<int16_t> entry_interval;
  be<int16_t> growth_countdown;
  be<int16_t> growth_interval;
  // Counts below 0 before it reloads, so an interval of 5 gives a burst every 6 frames. The other
  // countdowns in this struct work the same way.
  be<int16_t> burst_countdown;
  be<int16_t> burst_interval;
  be<int16_t> bursts_left;
  be<int16_t> bursts_per_group;
  uint8_t owned_42[34];
  // Grows or falls without being wrapped here; the users mask it, Sine to 9 bits and the bullet's
  // angle to 16.
  be<int32_t> ring_angle;
  be<int32_t> ring_turn;  // a frame
  uint8_t owned_84[32];
  be<int32_t> start_delay;
  uint8_t owned_120[4];
  be<int32_t> growth;  // 0 to 24
  uint8_t owned_128[4];
  be<int32_t> sprite_word;
  uint8_t owned_136[56];
  be<uint32_t> hit_entry;
};
XRT_CHECK_OFFSET(RingBurstPartWork, phase, 20);
XRT_CHECK_OFFSET(RingBurstPartWork, entry_step, 24);
XRT_CHECK_OFFSET(RingBurstPartWork, bursts_per_group, 40);
XRT_CHECK_OFFSET(RingBurstPartWork, ring_angle, 76);
XRT_CHECK_OFFSET(RingBurstPartWork, start_delay, 116);
XRT_CHECK_OFFSET(RingBurstPartWork, growth, 124);
XRT_CHECK_OFFSET(RingBurstPartWork, sprite_word, 132);
XRT_CHECK_OFFSET(RingBurstPartWork, hit_entry, 192);

constexpr int16_t kEntrySteps = 47;
constexpr int32_t kRingGrowthMost = 24;
constexpr int32_t kRingStartDelay = 40;
constexpr int32_t kRingLowestY = 0x400000;  // 64.0: higher up the part holds its fire
constexpr int16_t kGroupPause = 16;
constexpr uint32_t kRingBulletKind = 20;
constexpr int32_t kRingBulletSpeed = -32;
constexpr int32_t kRingRadius = 512;  // times the sine: 8.0

void FireRing(GuestContext& c, gp<ObjectRecord> object, const RingBurstPartWork& w) {
  // A held ring is not put off: the caller still reloads its countdown and uses up one burst of
  // the group.
  if (Word(c, sym::NoFireTimer) != 0) return;
  StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> shot = PartTemplate(frame, object);
  for (int32_t k = 0; k < 8; ++k) {
    // Eight steps of 64 make the full turn of 512: with ring_angle 10 the bullets leave at 10, 74,
    // 138 and so on to 458.
    const int32_t a = AddWrap(w.ring_angle.get(), 64 * k);
    const uint32_t entry = c.Call<uint32_t>(
        sym::AllocBullet, kRingBulletKind, AddWrap(w.x.get(), MulWrap(Sine(c, a), kRingRadius)),
        AddWrap(w.y.get(), MulWrap(Sine(c, AddWrap(a, 128)), kRingRadius)), kRingBulletSpeed,
        static_cast<uint32_t>(a) & 0xFFFF);
    c.Call<uint32_t>(sym::CopyBulletTemplate, entry, shot.address());
    // AllocBullet can return 0, and the write would then land at address 16 of guest memory.
    if (entry) *gp<be<uint16_t>>(entry + 16) = 0xFFFF;
  }
}

// One frame of the part. Phase 0 ties it to its parent and returns early; phase 1 no longer reads
// the parent, so x and y stay as the last entry frame left them unless something else moves them.
void PartRingBurstMotion(GuestContext& c, gp<ObjectRecord> object) {
  RingBurstPartWork& w = *gp<RingBurstPartWork>(object->work_address);
  if (w.phase == 0) {
    const PartParentWork& parent = *gp<PartParentWork>(w.parent);
    w.x = AddWrap(parent.x.get(), w.offset_x.get());
    w.y = AddWrap(parent.y.get(), w.offset_y.get());
    w.entry_countdown = static_cast<int16_t>(w.entry_countdown - 1);
    if (w.entry_countdown < 0) {
      w.entry_countdown = w.entry_interval.get();
      w.entry_step = static_cast<int16_t>(w.entry_step + 1);
    }
    // Clamped to 47 on the frame that ends the entry. The phase changes with it, so this setup
    // runs once.
    if (w.entry_step >= kEntrySteps) {
      w.phase = 1;
      w.entry_step = kEntrySteps;
      w.growth = 0;
      // A ring that does not turn at all takes 272, like one turning backwards.
      w.sprite_word = w.ring_turn > 0 ? 240 : 272;
      // The hit entry is switched on only now, when the entry is over; a part that has none holds
      // 0 here and skips it.
      if (w.hit_entry != 0) gp<HitEntry>(w.hit_entry)->enabled = 1;
      w.start_delay = kRingStartDelay;
    }
    return;
  }
  if (w.phase != 1) return;

  // Stands before the start delay's return, so the part goes on growing while it waits to fire.
  w.growth_countdown = static_cast<int16_t>(w.growth_countdown - 1);
  if (w.growth_countdown < 0) {
    if (w.growth < kRingGrowthMost) w.growth = w.growth + 1;
    w.growth_countdown = w.growth_interval.get();
  }
  // The frame that takes the delay from 1 to 0 returns as well, so 40 means 40 full frames without
  // turning or firing. A negative delay is set to 0 and costs one frame.
  if (w.start_delay != 0) {
    if (w.start_delay > 0) w.start_delay = w.start_delay - 1;
    if (w.start_delay < 0) w.start_delay = 0;
    return;
  }
  // Turned before the height test: a part that is still too high keeps its ring turning, while its
  // burst countdown stands still.
  w.ring_angle = AddWrap(w.ring_angle.get(), w.ring_turn.get());
  if (w.y < kRingLowestY) return;

  w.burst_countdown = static_cast<int16_t>(w.burst_countdown - 1);
  if (w.burst_countdown >= 0) return;
  w.burst_countdown = w.burst_interval.get();
  FireRing(c, object, w);
  // With bursts_per_group 3 and burst_interval 5, the bursts of a group come 6 frames apart, and
  // the pause of 16 puts 17 frames between the third and the next group's first.
  w.bursts_left = static_cast<int16_t>(w.bursts_left - 1);
  if (w.bursts_left <= 0) {
    // A short pause after each group of bursts.
    w.burst_countdown = kGroupPause;
    w.bursts_left = w.bursts_per_group.get();
  }
}

// --- The sweeping spread -----------------------------------------------------------

struct SweepShotPartWork {
  be<uint32_t> parent;
  uint8_t owned_4[8];
  be<int32_t> phase;  // 0 entry, 10 rising, 20 active
  be<int32_t> x, y;
  be<int16_t> growth_countdown;
  be<int16_t> growth_interval;
  uint8_t owned_28[8];
  be<int32_t> shot_countdown;
  be<int32_t> shot_interval;
  uint8_t owned_44[48];
  be<int32_t> entry_step;
  // Taken off y each rising frame, then raised by 0x800, a 32nd of a pixel in 16.16.
  be<int32_t> rise_speed;
  uint8_t owned_100[4];
  be<int32_t> direction;
  uint8_t owned_108[40];
  be<int32_t> growth;  // 0 to 20
  uint8_t owned_152[4];
  be<int32_t> side;  // 128 turning one way, 384 the other
  uint8_t owned_160[52];
  be<uint32_t> hit_entry;
};
XRT_CHECK_OFFSET(SweepShotPartWork, phase, 12);
XRT_CHECK_OFFSET(SweepShotPartWork, growth_countdown, 24);
XRT_CHECK_OFFSET(SweepShotPartWork, shot_countdown, 36);
XRT_CHECK_OFFSET(SweepShotPartWork, entry_step, 92);
XRT_CHECK_OFFSET(SweepShotPartWork, direction, 104);
XRT_CHECK_OFFSET(SweepShotPartWork, growth, 148);
XRT_CHECK_OFFSET(SweepShotPartWork, side, 156);
XRT_CHECK_OFFSET(SweepShotPartWork, hit_entry, 212);

enum SweepPhase : int32_t { kSweepEntry = 0, kSweepRising = 10, kSweepActive = 20 };
constexpr int32_t kSweepRiseAbove = 0x480000;  // starts 72.0 above the parent
constexpr int32_t kSweepTopY = 0x200000;
constexpr int32_t kSweepRiseGain = 0x800;
// In 16.16 the middle is 120.0 and the edges are 300.0 and -60.0, well outside the range between
// which the side is chosen.
constexpr int32_t kSweepMiddle = 0x780000;
constexpr int32_t kSweepRightEdge = 0x12C0000;
constexpr int32_t kSweepLeftEdge = -0x3C0000;
constexpr int32_t kSweepGrowthMost = 20;
constexpr int32_t kSweepTurn = 4;
constexpr uint32_t kSweepBulletKind = 51;
constexpr int32_t kSweepBulletSpeed = -40;

void FireSpread(GuestContext& c, gp<ObjectRecord> object, const SweepShotPartWork& w) {
  if (Word(c, sym::NoFireTimer) != 0) return;
  StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> shot = PartTemplate(frame, object);
  for (int32_t k = 0; k < 3; ++k) {
    // Steps of 170 split the turn of 512 almost evenly: direction 100 fires at 100, 270 and 440.
    // The mask turns a direction that has gone negative into its 16-bit form, -4 into 65532.
    const auto direction = static_cast<uint32_t>(AddWrap(w.direction.get(), 170 * k)) & 0xFFFF;
    const uint32_t entry = c.Call<uint32_t>(sym::AllocBullet, kSweepBulletKind, w.x.get(), w.y.get(),
                                            kSweepBulletSpeed, direction);
    c.Call<uint32_t>(sym::CopyBulletTemplate, entry, shot.address());
  }
}

// Phases run 0, 10, 20 and never go back here; a value outside these three leaves the part
// untouched. Growth and firing belong to the active phase alone.
void PartSweepShotMotion(GuestContext& c, gp<ObjectRecord> object) {
  SweepShotPartWork& w = *gp<SweepShotPartWork>(object->work_address);
  switch (w.phase.get()) {
    case kSweepEntry: {
      const PartParentWork& parent = *gp<PartParentWork>(w.parent);
      w.x = parent.x.get();
      // Set afresh from the parent on each entry frame, so the part follows it until the rise
      // begins.
      w.y = SubWrap(parent.y.get(), kSweepRiseAbove);
      w.entry_step = AddWrap(w.entry_step.get(), 2);
      // Steps of 2 from 0 reach 46 on frame 23, which does not pass; frame 24 makes 48, and the
      // step is clamped to 47.
      if (w.entry_step > 46) {
        w.phase = kSweepRising;
        w.entry_step = 47;
      }
      return;
    }
    case kSweepRising:
      // The old speed moves the part before it is raised, so a rise_speed of 0 gives one frame
      // without movement.
      w.y = SubWrap(w.y.get(), w.rise_speed.get());
      w.rise_speed = AddWrap(w.rise_speed.get(), kSweepRiseGain);
      // Clamping to 32.0 hides any overshoot of the last step. A part that starts its rise above
      // that line is set down on it and goes active at once.
      if (w.y <= kSweepTopY) {
        w.y = kSweepTopY;
        w.phase = kSweepActive;
        // The half of the screen the part is in decides both its turn and the edge where it ends:
        // from 120.0 rightwards it turns down and ends at the left edge, otherwise it turns up and
        // ends at the right.
        w.side = w.x >= kSweepMiddle ? 384 : 128;
      }
      return;
    case kSweepActive:
      break;
    default:
      return;
  }

  // Runs before the turn below, so a spread uses the direction left by the previous frame.
  w.shot_countdown = SubWrap(w.shot_countdown.get(), 1);
  if (w.shot_countdown < 0) {
    w.shot_countdown = w.shot_interval.get();
    FireSpread(c, object, w);
  }
  w.growth_countdown = static_cast<int16_t>(w.growth_countdown - 1);
  if (w.growth_countdown < 0) {
    if (w.growth < kSweepGrowthMost) w.growth = w.growth + 1;
    w.growth_countdown = w.growth_interval.get();
  }
  // A side other than 128 or 384 neither turns the spread nor lets the part leave.
  bool gone = false;
  if (w.side == 128) {
    w.direction = AddWrap(w.direction.get(), kSweepTurn);
    gone = w.x >= kSweepRightEdge;
  } else if (w.side == 384) {
    w.direction = SubWrap(w.direction.get(), kSweepTurn);
    gone = w.x <= kSweepLeftEdge;
  }
  if (!gone) return;
  // Switched off before the object is enlisted, so the entry does not stay enabled for a part that
  // has left.
  if (w.hit_entry != 0) gp<HitEntry>(w.hit_entry)->enabled = 0;
  c.Call(sym::EnlistObject, object.address());
}

}  // namespace attached_part_motions
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::PartRingBurstMotion, &BuildDescriptor::shared_common_routines, kNotBuilt,
                        &attached_part_motions::PartRingBurstMotion);
ORVANE_ROUTINE_VERSIONS(sym::PartSweepShotMotion, &BuildDescriptor::shared_common_routines, kNotBuilt,
                        &attached_part_motions::PartSweepShotMotion);

}  // namespace orvane::module
