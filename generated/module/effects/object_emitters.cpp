// The object emitters: adding one, finding one by handle to move, retune or
// remove it, and the frame routine the frame step runs for every object that
// has added any.
#include "generated/module/effects/object_emitters.h"

#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// The counter stops one short of the slots: an object makes at most 19
// additions in its life, whatever it removes.
constexpr uint32_t kEmitterAdditions = 19;
// Must stay a power of two: the random first frame and the index into the frame offset table are
// masked with this value minus 1.
constexpr uint32_t kEmitterFrames = 16;

// Types from 3 on emit more slowly, fainter, draw no extra sprite and blend
// their base sprite another way.
constexpr int32_t kHeavyEmitterType = 3;
constexpr int32_t kEmitterReload = 5;
// Delays the first emission alone; every later one is timed by emit_reload, which is the same for
// both sorts of emitter.
constexpr int32_t kHeavyEmitterFirstEmit = 7;
constexpr uint32_t kEmitterIntensity = 192;
constexpr uint32_t kHeavyEmitterIntensity = 80;
constexpr uint32_t kEmitterExtraColour = 0x801010;
constexpr uint32_t kHeavyEmitterExtraColour = 0x7080;
constexpr int32_t kEmitterRetunedPriority = 129;

constexpr uint32_t kEmitterExtraPattern = 0x02218000;
constexpr uint32_t kEmitterBasePattern = 0x02210000;
constexpr uint32_t kHeavyEmitterPattern = 0x02130000;
constexpr uint32_t kEmitterBaseColour = 0x505050;

// The effects leave 48 units either side of the base angle, at speed 12.
constexpr uint32_t kEmitterSpreadRange = 96;
constexpr int32_t kEmitterSpreadHalf = 48;
constexpr int32_t kEmitterEffectSpeed = 12;

uint32_t EmitterSeedHalf(uint32_t seed) { return seed >> 16; }

// The first emitter in use with the handle among the slots the counter
// covers; 0 when there is none (a handle of 0 is never given out).
gp<ObjectEmitter> FindObjectEmitter(gp<ObjectRecord> object, uint32_t handle) {
  // Stopping at the counter misses nothing as long as counter and slots start out empty together:
  // each addition raises the counter by one and takes the lowest free slot, so an emitter in use
  // always lies below it.
  for (uint32_t i = 0; i < object->sprite_count_a.get() && i < kObjectEmitters; ++i) {
    const gp<ObjectEmitter> e = EmitterOf(object, i);
    if (e->in_use.get() != 0 && e->handle.get() == handle) return e;
  }
  return gp<ObjectEmitter>(0);
}

uint32_t AddObjectEmitter(GuestContext& c, gp<ObjectRecord> object, gp<EmitterParameters> parameters) {
  const uint32_t count = object->sprite_count_a.get();
  if (count + 1 > kEmitterAdditions) return 0;
  object->sprite_count_a = count + 1;
  uint32_t serial = object->emitter_serial.get() + 1;
  // A handle of 0 means "no emitter" to callers and to the slots that store handles, so a serial
  // that wraps from 0xFFFFFFFF goes on at 1.
  if (serial == 0) serial = 1;
  object->emitter_serial = serial;

  gp<ObjectEmitter> e(0);
  for (uint32_t i = 0; i < kObjectEmitters && !e; ++i) {
    if (EmitterOf(object, i)->in_use.get() == 0) e = EmitterOf(object, i);
  }
  // The counter and the serial keep their new values.
  if (!e) return 0;

  // The seed advances only once a slot is found, so a refused addition leaves the random sequence
  // as it was.
  const uint32_t seed = AdvanceRandomSeed(c);
  const int32_t type = parameters->sprite_set.get();
  const bool heavy = type >= kHeavyEmitterType;
  // Every field is written from here on, so a reused slot keeps nothing of the emitter removed
  // from it.
  e->in_use = 1;
  e->type = type;
  // With countdown and reload both 1 the frame advances on every second update, so a full round of
  // 16 frames takes 32 updates.
  e->frame_countdown = 1;
  e->frame_reload = 1;
  e->frame = EmitterSeedHalf(seed) & (kEmitterFrames - 1);
  e->emit_countdown = heavy ? kHeavyEmitterFirstEmit : kEmitterReload;
  e->emit_reload = kEmitterReload;
  e->intensity = heavy ? kHeavyEmitterIntensity : kEmitterIntensity;
  e->cleared_32 = 0;
  e->handle = serial;
  e->extra_colour = heavy ? kHeavyEmitterExtraColour : kEmitterExtraColour;
  // The block is copied, so the caller may drop it after the call. Its follow and angle_word are
  // still addresses that later updates read, and what they point to must outlive the emitter.
  e->p = *parameters;
  return e->handle;
}

void RemoveObjectEmitter(GuestContext&, gp<ObjectRecord> object, uint32_t handle) {
  // The counter is not lowered: the slot is free for a later addition.
  if (const gp<ObjectEmitter> e = FindObjectEmitter(object, handle)) e->in_use = 0;
}

// The new values replace the offset: with a follow address set they are relative to the followed
// pair, otherwise they are the position itself.
uint32_t SetObjectEmitterPosition(GuestContext&, gp<ObjectRecord> object, uint32_t handle, int32_t x, int32_t y) {
  const gp<ObjectEmitter> e = FindObjectEmitter(object, handle);
  if (!e) return 0;
  e->p.offset_x = x;
  e->p.offset_y = y;
  return 1;
}

// Changes the emitter's own priority to a fixed value. Its effects change with it only if
// particle_priority is 0, since a value given there takes precedence.
uint32_t SetObjectEmitterPriority(GuestContext&, gp<ObjectRecord> object, uint32_t handle) {
  const gp<ObjectEmitter> e = FindObjectEmitter(object, handle);
  if (!e) return 0;
  e->p.priority = kEmitterRetunedPriority;
  return 1;
}

void EmitFromEmitter(GuestContext& c, gp<ObjectEmitter> e, int32_t x, int32_t y) {
  const uint32_t r1 = EmitterSeedHalf(AdvanceRandomSeed(c));
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  const int32_t priority = e->p.particle_priority.get() != 0 ? e->p.particle_priority.get() : e->p.priority.get();
  spawn.number = static_cast<uint32_t>(priority);
  const uint32_t frame_offset = Word(c, sym::EmitterFrameOffsets, e->frame.get() & (kEmitterFrames - 1));
  spawn.extra = frame_offset;
  const DataSymbol kinds = (r1 & 1) != 0 ? sym::EmitterParticleKindsA : sym::EmitterParticleKindsB;
  const uint32_t kind = Word(c, kinds, static_cast<uint32_t>(e->type.get()));
  spawn.kind = kind;
  // The position is not among the arguments; it travels only in the creation words, which
  // therefore have to be filled before this call.
  const gp<SpriteEffectRecord> q(c.Call<uint32_t>(sym::SpawnSpriteEffect, kind, priority, frame_offset));

  int32_t base = e->p.base_angle.get();
  if (const uint32_t word = e->p.angle_word) base = AddWrap(base, gp<be<int32_t>>(word)->get());
  // Drawn before q is tested, so an emission uses up this draw whether or not it got an effect.
  const uint32_t r2 = EmitterSeedHalf(AdvanceRandomSeed(c));
  // The offset from the base runs from -47 to +48. For a base of 256, a remainder of 0 gives 304
  // and one of 95 gives 209; for a base of 0, a remainder of 95 gives -47, which the mask turns
  // into 465.
  const uint32_t angle = static_cast<uint32_t>(AddWrap(SubWrap(base, static_cast<int32_t>(r2 % kEmitterSpreadRange)),
                                                       kEmitterSpreadHalf)) &
                         kAngleMask;
  // A full pool gives no effect; the timer was reloaded all the same.
  if (!q) return;
  q->angle = angle;
  q->speed = kEmitterEffectSpeed;
  // A turn has 512 units, so adding 128 is a quarter turn: vy follows the cosine of the angle and
  // vx its sine.
  q->vy = MulWrap(Sine(c, angle + 128), kEmitterEffectSpeed);
  q->vx = MulWrap(Sine(c, angle), kEmitterEffectSpeed);
  // Lanes are passed one higher so that 0, the value of a zeroed parameter block, can mean "leave
  // the lane as spawned"; 1 asks for lane 0.
  if (const int32_t lane = e->p.effect_lane.get(); lane > 0) q->lane = lane - 1;
}

void DrawObjectEmitter(GuestContext& c, gp<ObjectEmitter> e, int32_t x, int32_t y) {
  const EmitterSprites& sprites =
      *gp<EmitterSprites>(c.Address(sym::EmitterSpriteTable) + sizeof(EmitterSprites) * e->p.sprite_set.get());
  const uint32_t priority = static_cast<uint32_t>(e->p.priority.get());
  const bool heavy = e->type.get() >= kHeavyEmitterType;
  if (!heavy) {
    FlagSprite(c, DrawSprite(c, sprites.extra, x, y, priority), kEmitterExtraPattern, e->extra_colour.get());
  }
  const uint32_t frame_offset = Word(c, sym::EmitterFrameOffsets, e->frame.get() & (kEmitterFrames - 1));
  // The shift binds before the OR. Masking first keeps a larger intensity out of the neighbouring
  // pattern bits: 0x1C0 would fade like 0xC0.
  const uint32_t pattern = (heavy ? kHeavyEmitterPattern : kEmitterBasePattern) | (e->intensity.get() & 255)
                                                                                      << kFadeShift;
  FlagSprite(c, DrawSprite(c, sprites.base.get() + frame_offset, x, y, priority), pattern, kEmitterBaseColour);
}

void UpdateObjectEmitters(GuestContext& c, gp<ObjectRecord> object) {
  // The counter is read again for every slot.
  for (uint32_t i = 0; i < object->sprite_count_a.get() && i < kObjectEmitters; ++i) {
    const gp<ObjectEmitter> e = EmitterOf(object, i);
    if (e->in_use.get() == 0) continue;

    // Position is worked out afresh from the offset on each update and never stored back, so
    // following a moving pair does not accumulate.
    int32_t x = e->p.offset_x.get();
    int32_t y = e->p.offset_y.get();
    if (const uint32_t follow = e->p.follow) {
      x = AddWrap(x, gp<be<int32_t>>(follow)->get());
      y = AddWrap(y, gp<be<int32_t>>(follow + 4)->get());
    }

    e->emit_countdown = SubWrap(e->emit_countdown.get(), 1);
    // The test is for below 0, so a countdown of n fires on update n + 1: a start of 5 emits on
    // the sixth update, a start of 7 on the eighth. Emission comes before the frame step below, so
    // the effect gets the frame offset the emitter was last drawn with.
    if (e->emit_countdown.get() < 0) {
      e->emit_countdown = e->emit_reload.get();
      EmitFromEmitter(c, e, x, y);
    }

    e->frame_countdown = SubWrap(e->frame_countdown.get(), 1);
    if (e->frame_countdown.get() < 0) {
      e->frame = e->frame.get() + 1;
      e->frame_countdown = e->frame_reload.get();
      // The equality test is enough because the frame starts within 0 to 15 and rises by one at a
      // time.
      if (e->frame.get() == kEmitterFrames) e->frame = 0;
    }

    DrawObjectEmitter(c, e, x, y);
  }
}

}  // namespace

// The routine takes a guest address, so the host's parameters are first copied into guest stack
// memory. That block is needed only during the call, as the routine keeps its own copy.
uint32_t AddEmitter(GuestContext& c, gp<ObjectRecord> owner, const EmitterParameters& p) {
  StackFrame frame(c.ctx, c.base, sizeof(EmitterParameters));
  const gp<EmitterParameters> block = frame.Alloc<EmitterParameters>(1);
  *block = p;
  return c.Call<uint32_t>(sym::AddObjectEmitter, owner, block);
}

// May be called repeatedly: a slot that already holds a handle is skipped, so only a missing
// companion is added. `slots` must have room for two words.
void AttachCompanionPair(GuestContext& c, gp<ObjectRecord> owner, be<uint32_t>* slots, uint32_t follow,
                         uint32_t angle_word, int32_t priority) {
  constexpr int32_t kOffsets[2] = {0x100000, -0x200000};
  for (int32_t i = 0; i < 2; ++i) {
    EmitterParameters p{};
    p.sprite_set = kCompanionKind;
    p.follow = follow;
    p.offset_y = kOffsets[i];
    p.priority = SubWrap(priority, i);
    p.particle_priority = SubWrap(priority, i);
    p.angle_word = angle_word;
    p.base_angle = kCompanionAngle;
    AddSlotEmitter(c, owner, slots[i], p);
  }
}

// Callers such as AddEmitter and StopSlotEmitters reach these routines by symbol through c.Call,
// so a changed parameter list has to be matched at those calls.
XRT_GUEST_ROUTINE(sym::AddObjectEmitter, AddObjectEmitter);
XRT_GUEST_ROUTINE(sym::RemoveObjectEmitter, RemoveObjectEmitter);
XRT_GUEST_ROUTINE(sym::SetObjectEmitterPosition, SetObjectEmitterPosition);
XRT_GUEST_ROUTINE(sym::SetObjectEmitterPriority, SetObjectEmitterPriority);
XRT_GUEST_ROUTINE(sym::UpdateObjectEmitters, UpdateObjectEmitters);

}  // namespace orvane::module
