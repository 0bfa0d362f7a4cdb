// The burst sequence: a large wreck fixed in scroll layer 1 that plays one
// timed sequence and then removes itself. It throws out fragment bursts,
// shakes the view, jolts, plays a host sound, breaks up through 32 frames of
// its animation, ends with a large burst that also speeds up the scroll of
// layer 1, sinks below the playfield and starts object kind 208 there.
// Variant B plays the same sequence on tables of its own and adds sound
// commands, an event-log entry and a second scroll push.
//
// Index:
//   [work]       the work area and the variants' tables
//   [helpers]    offset requests, fragment bursts, the layer scroll push
//   [behaviour]  the state machine
//   [routines]   init, update, draw, and their registration
#include <cstddef>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/enemies/burst_table.h"
#include "generated/module/input/play_words.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/stage/stage_control.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

// The sequence's own names stand in a namespace of their own, apart from
// the other object types of this folder.
namespace orvane::module::burst_sequence {
namespace {

// ---- [work] ----------------------------------------------------------------

enum BurstSequenceState : uint32_t {
  kOpeningBurst = 0,
  kRumble = 1,
  kSecondBurst = 2,
  kBreakUp = 3,
  kFinalBurst = 4,
  kSinking = 5,
  kSuccessor = 10,
  kRemoval = 20,
};

struct BurstSequenceWork {
  be<uint32_t> owner;
  be<int32_t> x, y;
  be<int32_t> speed;
  be<uint32_t> direction;  // low 9 bits
  be<int32_t> jolt;        // falls by 2 every frame
  be<uint32_t> jolt_direction;
  be<uint32_t> state;
  be<int32_t> timer;
  be<int32_t> layer;
  be<int32_t> frame_wait;
  be<int32_t> frame_wait_reload;
  be<int32_t> frame;  // 0 to 31, indexes the sprite tables
  be<uint32_t> reserved;
  be<uint32_t> screen_space;  // 1: x and y are screen coordinates
};
XRT_CHECK_OFFSET(BurstSequenceWork, state, 28);
XRT_CHECK_OFFSET(BurstSequenceWork, frame, 48);
XRT_CHECK_OFFSET(BurstSequenceWork, screen_space, 56);
XRT_CHECK_SIZE(BurstSequenceWork, 60);

// The play record's checkpoint that the wreck hit marks while a recording
// runs.
constexpr uint32_t kWreckHitCheckpoint = 7;

// Offset pairs of the sprite tables: whole pixels as words (table A) and as
// bytes (table B).
struct WordOffset {
  be<int32_t> x, y;
};
XRT_CHECK_SIZE(WordOffset, 8);

struct SoundCommand {
  uint32_t command, a, b, c;
};

// What one variant reads and adds.
struct BurstSequenceVariant {
  CodeSymbol init, update, draw;
  DataSymbol f0, f2, f4, s16, s18, e1, e2;
  DataSymbol groups_a, groups_b, offsets_a, offsets_b;
  bool sound_cues;  // variant B's sound commands, event-log entry and second push
};

const BurstSequenceVariant kVariantA{
    sym::InitBurstSequence,        sym::UpdateBurstSequence,      sym::DrawBurstSequence,
    sym::BurstSequenceFragmentsF0, sym::BurstSequenceFragmentsF2, sym::BurstSequenceFragmentsF4,
    sym::BurstSequenceBurstS16,    sym::BurstSequenceBurstS18,    sym::BurstSequenceBurstE1,
    sym::BurstSequenceBurstE2,     sym::BurstSequenceGroupsA,     sym::BurstSequenceGroupsB,
    sym::BurstSequenceOffsetsA,    sym::BurstSequenceOffsetsB,    false,
};
const BurstSequenceVariant kVariantB{
    sym::InitBurstSequenceB,        sym::UpdateBurstSequenceB,      sym::DrawBurstSequenceB,
    sym::BurstSequenceBFragmentsF0, sym::BurstSequenceBFragmentsF2, sym::BurstSequenceBFragmentsF4,
    sym::BurstSequenceBBurstS16,    sym::BurstSequenceBBurstS18,    sym::BurstSequenceBBurstE1,
    sym::BurstSequenceBBurstE2,     sym::BurstSequenceBGroupsA,     sym::BurstSequenceBGroupsB,
    sym::BurstSequenceBOffsetsA,    sym::BurstSequenceBOffsetsB,    true,
};

constexpr int32_t kStartX = 0x980000;  // 152.0, less layer 1's x offset
constexpr int32_t kStartY = 0xC00000;  // 192.0
constexpr int32_t kFollowedLayer = 1;
constexpr uint32_t kReservedWord = 255;
constexpr int32_t kDrawPriority = 40;
constexpr int32_t kLateGroupPriority = 60;  // group B from frame index 10 on
constexpr int32_t kLateGroupFrame = 10;
constexpr int32_t kSinkBottom = 0x1400000;  // 320.0
constexpr int32_t kSinkSpeed = 64;
constexpr uint32_t kSuccessorKind = 208;
constexpr uint32_t kSuccessorBlock = 44;
constexpr int32_t kJoltDecay = 2;
constexpr uint32_t kJoltUpLeft = 496;

constexpr SoundCommand kBurstCue{5, 94, 60, 33};
constexpr SoundCommand kRumbleCue{6, 127, 80, 50};
constexpr SoundCommand kBreakUpCue{5, 95, 50, 35};
constexpr SoundCommand kFinalCue{5, 96, 70, 37};
constexpr int32_t kRumbleCueTimer = 69;  // the rumble cue plays while the timer is this or more
// The camera shakes the rumble and the bursts ask for: each kind runs the
// offset table that the module's list of camera tables holds for it.
constexpr uint32_t kRumbleOffsets = 7;
constexpr uint32_t kBurstOffsets = 6;

int32_t Pixels(int32_t n) { return MulWrap(n, kUnit); }

// ---- [helpers] -------------------------------------------------------------

void PushCue(GuestContext& c, const SoundCommand& cue, CodeSymbol push = sym::PushSoundCommandC) {
  c.Call(push, cue.command, cue.a, cue.b, cue.c);
}

uint32_t Draw(GuestContext& c, uint32_t n) { return c.Call<uint32_t>(sym::RandomInt, n); }

struct FragmentBurst {
  DataSymbol table;
  uint32_t count;
  int32_t cx, cy;
  int32_t scatter;  // 8 or 32 pixels
  uint32_t parameters[2];
  int32_t factor, late_factor;  // speed factors of entries 0-9 and of the rest
  bool mirrored;
  bool finished;
  bool names_kind;  // the creation words also get the kind and the parameter
};

void FireFragments(GuestContext& c, gp<BurstSequenceWork> w, const FragmentBurst& b) {
  constexpr uint32_t kEarlyEntries = 10;
  CreationWords& spawn = Creation(c);
  const gp<BurstEntry> table = c.Data<BurstEntry>(b.table);
  for (uint32_t i = 0; i < b.count; ++i) {
    const BurstEntry& e = table[i];
    // Five draws an entry, particle or none, so that the seed does not
    // depend on how full pool A is.
    const uint32_t parameter = b.parameters[Draw(c, 1) == 0 ? 0 : 1];
    const int32_t half = b.scatter / 2;
    spawn.x = AddWrap(b.cx, Pixels(static_cast<int32_t>(Draw(c, b.scatter)) - half));
    spawn.y = AddWrap(b.cy, Pixels(static_cast<int32_t>(Draw(c, b.scatter)) - half));
    if (b.names_kind) {
      spawn.kind = e.kind_a.get();
      spawn.number = parameter;
    }
    const gp<DelayedEffectRecord> p(c.Call<uint32_t>(sym::StartRingEntry, e.kind_a.get(), parameter));

    const int32_t factor = i < kEarlyEntries ? b.factor : b.late_factor;
    const int32_t base = MulWrap(factor, e.speed.get()) / 10;
    const int32_t speed =
        AddWrap(AddWrap(base, static_cast<int32_t>(Draw(c, 16))), static_cast<int32_t>(i / 8));
    const int32_t d = i < kEarlyEntries ? 252 + static_cast<int32_t>(Draw(c, 8))
                                        : 244 + static_cast<int32_t>(Draw(c, 24));
    const int32_t direction = b.mirrored ? SubWrap(d, e.direction.get()) : AddWrap(e.direction.get(), d);
    c.Call<uint32_t>(sym::SetVelocityFromAngle, p.address(), speed, direction);
    if (!p) continue;

    p->anchor = w->layer.get();
    if (b.mirrored) p->mirror = 1;
    // Entries 0 to 5 keep the countdown the pool gave them.
    if (i >= 6) p->start_delay = b.mirrored ? MulWrap(2, AddWrap(e.lifetime.get(), 2)) : e.lifetime.get();
    if (b.finished) {
      p->alpha = 128;
      p->flags = 2;
    }
  }
}

void Emit(GuestContext& c, gp<BurstSequenceWork> w, DataSymbol table, uint32_t count, int32_t x,
          int32_t y, uint32_t parameter) {
  StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  const gp<BurstPosition> at = frame.Alloc<BurstPosition>();
  at->x = x;
  at->y = y;
  EmitBurstTable(c, c.Data<BurstEntry>(table), count, at, parameter, w->layer.get());
}


// ---- [behaviour] -----------------------------------------------------------

void Rumble(GuestContext& c, gp<BurstSequenceWork> w, const BurstSequenceVariant& v) {
  if ((Word(c, sym::StageFrameCounter) & 3) == 0) {
    StartEffectPattern(c, kRumbleOffsets);
    if (v.sound_cues && w->timer >= kRumbleCueTimer) PushCue(c, kRumbleCue, sym::PushSoundCommandB);
  }
  w->timer = SubWrap(w->timer, 1);
  if (w->timer >= 0) return;

  w->jolt = 32;
  w->jolt_direction = kJoltUpLeft;
  c.Call(sym::RequestHostSound, c.Address(sym::BurstSequenceHostSound));
  if (v.sound_cues) NotePlayCheckpoint(c, kWreckHitCheckpoint);
  w->state = kSecondBurst;
  w->timer = 30;
}

void SecondBurst(GuestContext& c, gp<BurstSequenceWork> w, const BurstSequenceVariant& v) {
  w->timer = SubWrap(w->timer, 1);
  if (w->timer >= 0) return;

  if (v.sound_cues) PushCue(c, kBurstCue);
  StartEffectPattern(c, kRumbleOffsets);
  const int32_t x = w->x, y = w->y;
  FireFragments(c, w, {v.f2, 11, x, AddWrap(y, Pixels(40)), 32, {42, 39}, 12, 11, false, true, false});
  FireFragments(c, w, {v.f2, 11, AddWrap(x, Pixels(16)), AddWrap(y, Pixels(44)), 32, {42, 39}, 12, 11,
                       true, true, true});
  w->frame_wait = 2;
  w->frame_wait_reload = 2;
  w->jolt = 48;
  w->jolt_direction = kJoltUpLeft;
  w->timer = 0;
  w->state = kBreakUp;
}

void BreakUp(GuestContext& c, gp<BurstSequenceWork> w, const BurstSequenceVariant& v) {
  w->frame_wait = SubWrap(w->frame_wait, 1);
  if (w->frame_wait >= 0) return;

  const int32_t f = w->frame;
  w->frame_wait = w->frame_wait_reload.get();
  if (f >= 11) w->frame_wait = 3;
  if (f >= 14) w->frame_wait = 2;
  if (f == 16) {
    StartEffectPattern(c, kBurstOffsets);
    Emit(c, w, v.s16, 9, AddWrap(w->x, Pixels(40)), SubWrap(w->y, Pixels(24)), 62);
    if (v.sound_cues) PushCue(c, kBreakUpCue);
  }
  if (f == 18) {
    StartEffectPattern(c, kBurstOffsets);
    Emit(c, w, v.s18, 9, SubWrap(w->x, Pixels(96)), AddWrap(w->y, Pixels(32)), 62);
    if (v.sound_cues) PushCue(c, kBreakUpCue);
    w->frame_wait = 15;
  }
  if (f >= 19) w->frame_wait = 6;
  w->frame = f + 1;
  if (w->frame < 23) return;

  w->frame_wait = 0;
  w->frame_wait_reload = 0;
  w->frame = 23;
  w->timer = 8;
  w->state = kFinalBurst;
}

void FinalBurst(GuestContext& c, gp<BurstSequenceWork> w, const BurstSequenceVariant& v) {
  w->timer = SubWrap(w->timer, 1);
  if (w->timer >= 0) return;
  w->timer = 0;
  w->frame_wait = SubWrap(w->frame_wait, 1);
  if (w->frame_wait >= 0) return;
  w->frame_wait = w->frame_wait_reload.get();

  if (w->frame == 23) {
    if (v.sound_cues) PushCue(c, kFinalCue);
    w->jolt_direction = 0;
    w->frame_wait = 1;
    w->frame_wait_reload = 1;
    w->jolt = 80;
    w->screen_space = 1;
    StartEffectPattern(c, kBurstOffsets);
    const int32_t x = w->x, y = w->y;
    Emit(c, w, v.e1, 18, x, SubWrap(y, Pixels(48)), 63);
    Emit(c, w, v.e2, 12, x, SubWrap(y, Pixels(48)), 64);
    Emit(c, w, v.e1, 18, SubWrap(x, Pixels(112)), SubWrap(y, Pixels(56)), 62);
    Emit(c, w, v.e1, 18, AddWrap(x, Pixels(112)), SubWrap(y, Pixels(56)), 62);
    FireFragments(c, w, {v.f4, 10, x, AddWrap(y, Pixels(40)), 32, {62, 59}, 9, 9, false, false, false});
    FireFragments(c, w, {v.f4, 10, AddWrap(x, Pixels(16)), AddWrap(y, Pixels(44)), 32, {62, 59}, 9, 9,
                         true, false, true});
    PushLayerScroll(c, 1, 44);
    if (v.sound_cues) PushLayerScroll(c, 0, 4);
  }
  if (w->frame >= 29) w->frame_wait = 2;
  w->frame = AddWrap(w->frame, 1);
  if (w->frame < 31) return;

  w->timer = 0;
  w->frame = 31;
  w->state = kSinking;
  w->speed = kSinkSpeed;
}

void StartSuccessor(GuestContext& c, gp<BurstSequenceWork> w) {
  // Kind 208 reads nothing this object sets: it gets a zeroed block.
  StackFrame frame(c.ctx, c.base, kSuccessorBlock);
  const uint32_t block = frame.Alloc<uint8_t>(kSuccessorBlock).address();
  c.Call<uint32_t>(sym::StartListedObject, kSuccessorKind, SubWrap(w->x, Pixels(16)),
                   AddWrap(w->y, Pixels(80)), block);
  w->state = kRemoval;
  w->timer = 2;
}

void RunBurstSequenceOf(GuestContext& c, gp<ObjectRecord> object, const BurstSequenceVariant& v) {
  const gp<BurstSequenceWork> w(object->work_address.get());
  if (w->jolt != 0) {
    const int32_t jolt = SubWrap(w->jolt, kJoltDecay);
    w->jolt = jolt > 0 ? jolt : 0;
  }

  switch (w->state.get()) {
    case kOpeningBurst:
      if (v.sound_cues) PushCue(c, kBurstCue);
      w->timer = 180;
      w->state = kRumble;
      FireFragments(c, w, {v.f0, 26, w->x, AddWrap(w->y, Pixels(32)), 8, {42, 39}, 12, 11, false, true,
                           true});
      Rumble(c, w, v);
      break;
    case kRumble:
      Rumble(c, w, v);
      break;
    case kSecondBurst:
      SecondBurst(c, w, v);
      break;
    case kBreakUp:
      BreakUp(c, w, v);
      break;
    case kFinalBurst:
      FinalBurst(c, w, v);
      break;
    case kSinking:
      if (w->y > kSinkBottom) w->state = kSuccessor;
      break;
    case kSuccessor:
      StartSuccessor(c, w);
      break;
    case kRemoval:
      w->timer = SubWrap(w->timer, 1);
      if (w->timer > 0) return;
      c.Call(sym::EnlistObject, object);
      break;
    default:
      break;
  }
}

// ---- [routines] ------------------------------------------------------------

void InitBurstSequenceOf(GuestContext& c, gp<ObjectRecord> object, const BurstSequenceVariant& v) {
  // Without room in the heap the init stays in its slot and tries again
  // with the next frame step; nothing is written through a missing area.
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, object, sizeof(BurstSequenceWork), c.Address(v.init)) == 0) {
    return;
  }
  const gp<BurstSequenceWork> w(object->work_address.get());
  c.Call(sym::memset, w.address(), 0u, static_cast<uint32_t>(sizeof(BurstSequenceWork)));

  // The object stands in layer 1; +228 is that layer's x offset.
  w->owner = object.address();
  w->x = SubWrap(kStartX, GameBlock::Current(c).layer_x_offset(1));
  w->y = kStartY;
  w->layer = kFollowedLayer;
  w->frame_wait = 1;
  w->frame_wait_reload = 1;
  w->reserved = kReservedWord;

  object->draw_order = kDrawPriority;
  object->update = c.Address(v.update);
  object->draw = c.Address(v.draw);
  object->release = c.Address(sym::EmptyRoutine);
}

void UpdateBurstSequenceOf(GuestContext& c, gp<ObjectRecord> object, const BurstSequenceVariant& v) {
  if (ModulePaused(c)) return;
  RunBurstSequenceOf(c, object, v);

  const gp<BurstSequenceWork> w(object->work_address.get());
  const uint32_t layer = static_cast<uint32_t>(w->layer.get());
  const int32_t drift = ModulePaused(c) ? 0 : GameBlock::Current(c).layer_step(layer).get();
  w->x = AddWrap(w->x, drift);

  const uint32_t a = w->direction & kAngleMask;
  w->x = AddWrap(w->x, MulWrap(w->speed.get(), Sine(c, a)));
  w->y = AddWrap(w->y, MulWrap(w->speed.get(), Sine(c, a + 128)));

  if (w->screen_space == 0) {
    const GameBlock own(object->game_block.get());
    w->x = SubWrap(w->x, own.layer_x(layer));
    w->y = SubWrap(w->y, own.layer_y(layer));
  }
  if (w->jolt != 0) {
    const uint32_t b = w->jolt_direction & kAngleMask;
    w->x = AddWrap(w->x, MulWrap(w->jolt.get(), Sine(c, b)));
    w->y = AddWrap(w->y, MulWrap(w->jolt.get(), Sine(c, b + 128)));
  }
}

void DrawBurstSequenceOf(GuestContext& c, gp<ObjectRecord> object, const BurstSequenceVariant& v) {
  const gp<BurstSequenceWork> w(object->work_address.get());
  const int32_t frame = w->frame;
  const uint32_t priority = static_cast<uint32_t>(frame >= kLateGroupFrame ? kLateGroupPriority : BaseDrawOrder(object));

  int32_t sx = w->x, sy = w->y;
  if (w->screen_space != 1) {
    const GameBlock own(object->game_block.get());
    sx = SubWrap(sx, own.view_x());
    sy = SubWrap(sy, own.view_y());
  }

  const WordOffset& a = c.Data<WordOffset>(v.offsets_a)[frame];
  DrawSpriteGroup(c, c.Data<SpriteGroup>(v.groups_a) + frame, AddWrap(sx, Pixels(AddWrap(a.x, 16))),
                  AddWrap(sy, Pixels(SubWrap(a.y, 52))), kDrawPriority);
  const gp<int8_t> b = c.Data<int8_t>(v.offsets_b) + 2 * frame;
  DrawSpriteGroup(c, c.Data<SpriteGroup>(v.groups_b) + frame, AddWrap(sx, Pixels(b[0])),
                  AddWrap(sy, Pixels(b[1])), priority);
}

}  // namespace

void InitBurstSequence(GuestContext& c, gp<ObjectRecord> o) { InitBurstSequenceOf(c, o, kVariantA); }
void UpdateBurstSequence(GuestContext& c, gp<ObjectRecord> o) { UpdateBurstSequenceOf(c, o, kVariantA); }
void RunBurstSequence(GuestContext& c, gp<ObjectRecord> o) { RunBurstSequenceOf(c, o, kVariantA); }
void DrawBurstSequence(GuestContext& c, gp<ObjectRecord> o) { DrawBurstSequenceOf(c, o, kVariantA); }
void InitBurstSequenceB(GuestContext& c, gp<ObjectRecord> o) { InitBurstSequenceOf(c, o, kVariantB); }
void UpdateBurstSequenceB(GuestContext& c, gp<ObjectRecord> o) { UpdateBurstSequenceOf(c, o, kVariantB); }
void RunBurstSequenceB(GuestContext& c, gp<ObjectRecord> o) { RunBurstSequenceOf(c, o, kVariantB); }
void DrawBurstSequenceB(GuestContext& c, gp<ObjectRecord> o) { DrawBurstSequenceOf(c, o, kVariantB); }

XRT_GUEST_ROUTINE(sym::InitBurstSequence, InitBurstSequence);
XRT_GUEST_ROUTINE(sym::UpdateBurstSequence, UpdateBurstSequence);
XRT_GUEST_ROUTINE(sym::RunBurstSequence, RunBurstSequence);
XRT_GUEST_ROUTINE(sym::DrawBurstSequence, DrawBurstSequence);
XRT_GUEST_ROUTINE(sym::InitBurstSequenceB, InitBurstSequenceB);
XRT_GUEST_ROUTINE(sym::UpdateBurstSequenceB, UpdateBurstSequenceB);
XRT_GUEST_ROUTINE(sym::RunBurstSequenceB, RunBurstSequenceB);
XRT_GUEST_ROUTINE(sym::DrawBurstSequenceB, DrawBurstSequenceB);

}  // namespace orvane::module::burst_sequence
