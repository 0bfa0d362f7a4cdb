// Composite enemy B's end phase and its variant.
//
// The end: three elements break off, 34 explosions run over the body as it
// lights up, the body glows white in smoke and fire, a final explosion
// throws 45 pieces and its bursts, the screen whites out and the phase then
// signals the end of the fight every frame. The variant plays the same up to
// the final explosion, faster and without smoke; its white flash fades and
// it hands the owner to the removal list, so play goes on.
//
// The starter chooses between them with its build's test.
#include <algorithm>

#include "generated/module/composites/composite_b.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/enemies/type_1a9.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"

namespace orvane::module {
namespace {
namespace composite_b_end {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// Every burst, smoke puff and piece of the end takes its priority from this one base, adding 0 to
// 6 to it. The break phases start one lower, at 9.
constexpr int32_t kEndPriority = 10;         // above the owner's base
constexpr int32_t kUpperRise = 0x320000;     // the upper point, 50 pixels above the anchor
constexpr int32_t kExplosionRise = 0xA0000;  // the explosions sit 10 pixels higher than their offsets
constexpr int32_t kExplosions = 34;
constexpr int32_t kExplosionInterval = 4;
// Both explosion tables are read with an index reduced by this modulus, so raising it needs that
// many entries in each of them.
constexpr uint32_t kExplosionPoints = 8;
constexpr uint32_t kSecondPieceKind = 10, kSmokeKind = 12, kFireKind = 13;
// The mirror turns the small glow counted up by the explosions into the starting level of the
// white glow: 128 - 34 = 94.
constexpr int32_t kGlowMax = 255, kGlowMirror = 128;
constexpr int32_t kFinalPieces = 45;
constexpr int32_t kShardEvery = 8;
// The end starts at 208 and loses 2 a frame, which would take 104 frames to clear; the variant
// starts at 192 and loses 3, which takes 64.
constexpr int32_t kWhiteOut = 208, kFlash = 192;
constexpr uint32_t kFinalPattern = 4;
constexpr int32_t kBodyFallen = 8;
constexpr uint32_t kOwnPathFlag = 2;   // the ambrel modules' variant flag
constexpr uint32_t kEffectAngle = 26;  // a small effect's u16 angle word

// Layout elements (of library C's layout, from element 0).
constexpr uint32_t kAimedElement = 0, kSeekElement = 2, kElement10 = 10, kElement11 = 11, kElement15 = 15,
                   kBodyElement = 19;

// Both versions walk the states from kEntry to kFadingLate. From there the variant goes to kGone
// and the end to kWhitening, and each version does nothing in the other's last state.
enum State : int32_t {
  kEntry = 0,
  kBreaking = 1,
  kPrepare = 2,
  kExploding = 10,
  kGlowing = 20,
  kBurning = 25,
  kFinal = 30,
  kFading = 34,
  kFadingLate = 35,
  kGone = 36,
  kWhitening = 40,
};

// The starter fills in just state and variant. BeginEnd sets the three break countdowns and
// kPrepare the explosion fields, in both cases before anything reads them, so a new path into a
// later state must set them too.
struct EndBlock {
  be<int32_t> state;
  be<int32_t> explosion_countdown;
  be<int32_t> explosion_interval;
  be<int32_t> offset_index;  // 0..7
  be<int32_t> record_index;  // 0..7
  be<int32_t> explosions_left;
  be<int32_t> countdown;           // element 15's break, then the later states' countdown
  be<int32_t> break_countdown[2];  // elements 10 and 11
  uint8_t unused_36[20];
  be<uint32_t> variant;  // 0: the end; 1, or 2 in the ambrel modules: the variant
};
// Seven words reach offset 28, the pair of break countdowns 36, and the 20 unused bytes put
// variant at 56, which gives 60 bytes in all.
XRT_CHECK_OFFSET(EndBlock, countdown, 24);
XRT_CHECK_OFFSET(EndBlock, variant, 56);
XRT_CHECK_SIZE(EndBlock, 60);

// ---- the starter's test -------------------------------------------------------------

uint32_t BaseEndTest(const GuestContext&, gp<CompositeBWords> w) {
  const GameBlock block(w->game_block);
  // Four conditions must hold together: the last break came from a hit, neither player has a
  // continue counted, and the mode is 2. If one fails, the full end plays.
  const bool variant = CompositeBLastBreak(w)->mode.get() == kBreakByHit && block.player(0).continues().get() == 0 &&
                       block.player(1).continues().get() == 0 && w->mode.get() == 2;
  return variant ? 1 : 0;
}
uint32_t ModeOnlyEndTest(const GuestContext&, gp<CompositeBWords> w) { return w->mode.get() == 2 ? 1 : 0; }
// This test answers 0 or 2, never 1, so the value 2 also tells BeginEnd which build family asked
// for the variant. Mode 2 is required before anything else; after that a non-zero variant word is
// enough by itself.
uint32_t AmbrelEndTest(const GuestContext& c, gp<CompositeBWords> w) {
  if (w->mode.get() != 2) return 0;
  if (Word(c, sym::CompositeBEndVariantWord).get() != 0) return 2;
  const GameBlock block(w->game_block);
  const PlayerBlock one = block.player(0), two = block.player(1);
  // With the variant word at zero, the last break must be by hit and both end words of both
  // players must be zero.
  const bool quiet = CompositeBLastBreak(w)->mode.get() == kBreakByHit && one.end_word_a().get() == 0 &&
                     two.end_word_a().get() == 0 && one.end_word_b().get() == 0 && two.end_word_b().get() == 0;
  return quiet ? 2 : 0;
}

uint32_t StartCompositeBEndPhase(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CompositeBPhase f(c, owner, manager, handle);
  // Without a block the task ends here, before any of the writes below to the owner, the area and
  // the global words.
  const gp<EndBlock> b = f.run.Take<EndBlock>();
  if (!b) return f.run.End();
  b->state = kEntry;
  b->variant = 0;
  // The test's result stays in the block because SwitchTo below only separates zero from non-zero,
  // while BeginEnd still has to tell 1 from 2.
  b->variant = RunVersion<&BaseEndTest, &ModeOnlyEndTest, &AmbrelEndTest>(Build().composite_b_end_test,
                                                                          static_cast<const GuestContext&>(c), f.words);
  owner->script_running = 0;
  PartLayoutAreaC& area = *f.area;
  // A positive speed drops to 1, so the body drifts on slowly; a speed of zero or below is left as
  // it is.
  if (area.speed.get() > 0) area.speed = 1;
  area.heading = 256;
  // The entry phase raised this flag when it enabled hits; the end lowers it again.
  HoldEndFlag(c) = 0;
  Word(c, sym::EnemyDefeatWord) = 1;
  f.run.SwitchTo(b->variant.get() != 0 ? sym::CompositeBEndPhaseAlt : sym::CompositeBEndPhase);
  Word(c, sym::EnemyDefeatWordB) = 1;
  return 1;
}

// ---- one frame --------------------------------------------------------------------

// The frame's points and values, read once at its start.
struct EndFrame {
  // The frame holds references to the phase and the block, and addresses made by the points object
  // in RunEndPhase, so it must not be kept beyond the step it was built for.
  const CompositeBPhase& f;
  EndBlock& b;
  gp<BreakRecord> last;
  int32_t x0, y0, p;
  uint32_t upper, anchor, second;  // the burst points U, A and S

  // The anchor comes from the frame's copy but the offset is read from the area at each call, so a
  // change to the offset during the step shows up in later calls.
  int32_t second_x() const { return AddWrap(x0, f.area->second_x.get()); }
  int32_t second_y() const { return AddWrap(y0, f.area->second_y.get()); }
  // Burst ties its debris to the last break's record, whereas ListBurst spawns from the table
  // alone.
  void Burst(DataSymbol table, int32_t count, uint32_t at, int32_t priority) const {
    SpawnBreakDebrisBurst(f.c, f.words.address(), last, {f.c.Address(table), count, at, priority, f.area->layer.get()});
  }
  void ListBurst(DataSymbol table, int32_t count, uint32_t at, int32_t priority) const {
    SpawnDebrisBurstList(f.c, {f.c.Address(table), count, at, priority, f.area->layer.get()});
  }
};

// The parity comes from the stage's counter and not from the phase's own time, so the first smoke
// after a state change may come one frame later.
bool EvenFrame(const GuestContext& c) { return (Word(c, sym::StageFrameCounter).get() & 1) == 0; }

// The level is copied into three bytes: 162, or 0xA2, gives 0xA2A2A2. It has to lie in 0..255, as
// a larger one would spill into the neighbouring byte.
void SetTint(gp<CompositeBWords> w, int32_t level) {
  const uint32_t v = static_cast<uint32_t>(level);
  w->tint = (((v << 8) | v) << 8) | v;
}

gp<DebrisRecord> Spawn(GuestContext& c, uint32_t kind, int32_t priority) {
  return gp<DebrisRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, priority));
}
void Throw(GuestContext& c, gp<DebrisRecord> piece, int32_t speed, int32_t angle) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, piece.address(), speed, angle);
}

// A smoke puff above the second point; the state-20 puff also sets the
// spawn block's kind, angle and priority, the smoke pairs' only the
// position.
void SmokePuff(const EndFrame& e, uint32_t spread, bool whole) {
  CreationWords& spawn = Creation(e.f.c);
  const int32_t p2 = AddWrap(e.p, 2);
  if (whole) spawn.kind = kSmokeKind;
  // Random(n) yields 0 to n inclusive, so the puff lies within 48 pixels to either side. The
  // factor 0x10000 turns pixels into 16.16 fixed point.
  spawn.x = AddWrap(e.second_x(), MulWrap(e.f.Random(96) - 48, 0x10000));
  // The height is 32 pixels plus 0 to spread above the second point: 32..64 for the glowing
  // state's 32, 32..56 for the smoke pairs' 24.
  spawn.y = SubWrap(e.second_y(), MulWrap(e.f.Random(spread) + 32, 0x10000));
  if (whole) {
    spawn.number = static_cast<uint32_t>(p2);
    spawn.value = 0;
    spawn.extra = 0;
  }
  e.f.c.Call<uint32_t>(sym::SpawnParticle, kSmokeKind, p2, 0u, 0u);
}

// Smoke and fire at the second point, on even frames.
void SmokePair(const EndFrame& e, uint32_t fire) {
  if (!EvenFrame(e.f.c)) return;
  SmokePuff(e, 24, false);
  CreationWords& spawn = Creation(e.f.c);
  // One draw of -16..16 serves twice, as the sideways offset in pixels and as the angle, so a fire
  // placed 10 pixels to the right also gets angle 10. The mask wraps the negative values.
  const int32_t turn = e.f.Random(32) - 16;
  const int32_t p5 = AddWrap(e.p, 5);
  spawn.kind = kFireKind;
  spawn.x = AddWrap(e.second_x(), MulWrap(turn, 0x10000));
  // The fire starts 16 to 16 + fire pixels below the second point, so the fading states' 48
  // reaches down to 64 pixels where 32 stops at 48.
  spawn.y = AddWrap(e.second_y(), MulWrap(e.f.Random(fire) + 16, 0x10000));
  spawn.value = static_cast<uint32_t>(turn) & kAngleMask;
  spawn.number = static_cast<uint32_t>(p5);
  spawn.extra = 0;
  e.f.c.Call<uint32_t>(sym::SpawnParticle, kFireKind, p5, static_cast<uint32_t>(turn) & kAngleMask, 0u);
}

// One explosion over the body: two pieces and a spark from the next offset
// pair with the next explosion record, and the record's small effects.
void Explode(const EndFrame& e) {
  const CompositeBPhase& f = e.f;
  GuestContext& c = f.c;
  EndBlock& b = e.b;
  // The offset index starts at random and the record index at 0, and both advance by one. Their
  // distance therefore stays fixed: a start at 6 gives the pairs 6/0, 7/1, 0/2, 1/3. The unsigned
  // modulus keeps the table reads in range whatever the block holds.
  const uint32_t i = static_cast<uint32_t>(b.offset_index.get()) % kExplosionPoints;
  const uint32_t j = static_cast<uint32_t>(b.record_index.get()) % kExplosionPoints;
  const BurstPosition& offset = c.Data<BurstPosition>(sym::CompositeBExplosionOffsets)[i];
  const DebrisEntry& d = c.Data<DebrisEntry>(sym::CompositeBExplosionDebris)[j];
  // Only the horizontal offset is halved: an entry of 32 pixels moves the explosion 16 pixels
  // sideways, but 32 pixels vertically before the 10 pixel rise.
  const int32_t ox = AddWrap(e.x0, offset.x.get() / 2);
  const int32_t oy = SubWrap(AddWrap(e.y0, offset.y.get()), kExplosionRise);
  // A single angle is drawn for the whole explosion; the volley gets it here and the small effects
  // get it in the callback below.
  const int32_t a = f.Random(511);
  const int32_t p1 = AddWrap(e.p, 1);
  // The second point passed works out to 16 pixels left of the anchor and, at 50 up and 64 down,
  // 14 pixels below it.
  ThrowVolleyPieces(c, {d.kind, d.value, kSecondPieceKind, ox, oy, SubWrap(e.x0, 0x100000),
                        AddWrap(SubWrap(e.y0, kUpperRise), 0x400000), e.p, a});

  b.offset_index = static_cast<int32_t>((i + 1) % kExplosionPoints);
  b.record_index = static_cast<int32_t>((j + 1) % kExplosionPoints);

  SpawnSmallEffects(c, d.particle_kind, d.particle_count, p1, AddWrap(e.x0, d.offset_x.get()),
                    AddWrap(SubWrap(e.y0, kUpperRise), d.offset_y.get()), [&](uint32_t effect) {
                      if (effect != 0) gp<be<uint16_t>>(effect + kEffectAngle)[0] = static_cast<uint16_t>(a);
                    });
}

// The explosion countdown: an explosion when it runs out, then reloaded.
bool ExplosionDue(const EndFrame& e) {
  // The result tells the callers whether an explosion took place, and they use it to count down
  // explosions_left. The call also steps the countdown, so it must run at most once a frame.
  if (!StepCountdown(e.b.explosion_countdown, 0)) return false;
  e.b.explosion_countdown = e.b.explosion_interval.get();
  Explode(e);
  return true;
}

template <bool kVariant>
void BeginEnd(const EndFrame& e) {
  const CompositeBPhase& f = e.f;
  GuestContext& c = f.c;
  PartLayoutAreaC& area = *f.area;
  const bool own_path = kVariant && e.b.variant.get() == kOwnPathFlag;
  c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  if (!kVariant) c.Call(sym::PushSoundCommandC, 6u, 100u, 110u, 50u);
  // The motion differs in all three cases, whereas the piece run further down is shared by the
  // full end and the variant with flag 2.
  f.InstallMotion(!kVariant  ? sym::StartMotionSeekC
                  : own_path ? sym::StartMotionSeekHoverReleaseC
                             : sym::StartMotionSeekReleaseC);
  const int32_t p1 = AddWrap(e.p, 1);
  e.Burst(sym::CompositeBUpperDebris, 4, e.upper, p1);
  e.Burst(sym::CompositeBBreakDebrisA, 6, e.upper, e.p);
  e.Burst(sym::CompositeBBreakDebrisB, 6, e.upper, e.p);
  e.Burst(sym::CompositeBSecondPointDebris, 7, e.second, p1);
  // The ranges are 46..50, 14..18 and 22..26 and do not overlap, so element 10 always breaks
  // first, then 11, and 15 last.
  e.b.countdown = f.Random(4) + 46;
  e.b.break_countdown[0] = f.Random(4) + 14;
  e.b.break_countdown[1] = f.Random(4) + 22;
  area.kick_speed = 48;
  const int32_t turn = f.Random(32) - 16;
  area.elements[kAimedElement].hold_flag = 1;
  area.second_follows = 1;
  area.kick_heading = static_cast<uint32_t>(turn) & kAngleMask;
  c.Call(sym::AddUnitAttachment, f.owner);
  area.elements[kSeekElement].anim_state = 2;
  f.StartSubTask(!kVariant || own_path ? sym::StartPieceRunToState7 : sym::StartPieceRunToState5, f.manager);
  c.Call(sym::RemoveUnitAttachments, f.owner);
  e.b.state = kBreaking;
}

// Element k's position pair.
uint32_t ElementPair(const EndFrame& e, uint32_t k) {
  return e.f.area.address() + offsetof(PartLayoutAreaC, elements) + sizeof(UnitPartRecord) * k +
         offsetof(UnitPartRecord, pos_x);
}

void BreakElements(const EndFrame& e) {
  struct ElementBreak {
    // The entries refer to the block's own countdowns, so stepping them in the loop changes the
    // block and carries over to the next frame.
    be<int32_t>& countdown;
    uint32_t element;
    CodeSymbol task;
  };
  const ElementBreak breaks[] = {{e.b.countdown, kElement15, sym::StartPieceBreakG},
                                 {e.b.break_countdown[0], kElement10, sym::StartPieceBreakI},
                                 {e.b.break_countdown[1], kElement11, sym::StartPieceBreakH}};
  for (const ElementBreak& k : breaks) {
    // A countdown that has run out is passed in again until the slowest one is done, so this
    // relies on it reporting its end once and then staying at 0.
    if (!CountDownToZero(k.countdown)) continue;
    e.Burst(sym::CompositeBPartDebris, 7, ElementPair(e, k.element), AddWrap(e.p, 2));
    e.f.StartSubTask(k.task, e.f.manager);
  }
  // The sum is zero only when all three have run out, which holds as long as none of them goes
  // below zero.
  if (e.b.countdown.get() + e.b.break_countdown[0].get() + e.b.break_countdown[1].get() == 0) {
    e.b.countdown = 0;
    e.b.state = kPrepare;
  }
}

template <bool kVariant>
void FinalExplosion(const EndFrame& e) {
  const CompositeBPhase& f = e.f;
  GuestContext& c = f.c;
  PartLayoutAreaC& area = *f.area;
  CreationWords& spawn = Creation(c);
  c.Call(sym::PushSoundCommandC, 5u, 97u, 70u, 37u);
  if (kVariant)
    c.Call(sym::PushSoundCommandC, 6u, 100u, 110u, 50u);
  else
    c.Call(sym::PushSoundCommand, 6u, 217u, 125u, 254u);
  const int32_t q = AddWrap(e.p, 4), q1 = AddWrap(q, 1);

  const gp<FinalDebrisRecord> table = c.Data<FinalDebrisRecord>(sym::CompositeBFinalDebris);
  for (int32_t k = 0; k < kFinalPieces; ++k) {
    const FinalDebrisRecord& d = table[k];
    spawn.number = static_cast<uint32_t>(q);
    spawn.x = AddWrap(e.x0, d.offset_x.get());
    spawn.y = AddWrap(e.y0, d.offset_y.get());
    spawn.kind = d.kind;
    const gp<DebrisRecord> piece = Spawn(c, d.kind, q);
    // The piece's fields are written only if a record came back.
    if (piece) piece->value = d.value.get() & 0xFFFF;
    const int32_t s = d.speed_factor;
    // A speed factor of 40 gives 3 * 40 / 2 = 60, plus 80 makes 140, and half of that is 70. Both
    // divisions drop the fraction, so 41 also gives 70.
    Throw(c, piece, (MulWrap(3, s) / 2 + 80) / 2, AddWrap(d.direction.get(), 480));
    if (piece) {
      piece->look = d.look.get();
      piece->alpha = 112;
      piece->mark = d.mark.get();
    }
    // The shards come with pieces 0, 8, 16, 24, 32 and 40, six in all, from the upper point and
    // not from the piece's own place.
    if (k % kShardEvery == 0) ThrowBurstShard(c, e.x0, SubWrap(e.y0, kUpperRise), q1);
    SpawnSeededEffects(c, sym::SpawnPooledEffect, d.effect_kind, d.effect_count, q1, AddWrap(e.x0, d.offset_x.get()),
                       AddWrap(e.y0, d.offset_y.get()));
  }

  e.ListBurst(sym::CompositeBAnchorDebris, 12, e.anchor, q1);
  area.kick_speed = 48;
  // The kick strays by at most 4 units to either side, against 16 at the start of the end.
  area.kick_heading = static_cast<uint32_t>(f.Random(8) - 4) & kAngleMask;
  StartEffectPattern(c, kFinalPattern);
  c.Call(sym::SetOwnTaskStateB, f.manager);
  area.elements[kBodyElement].anim_state = kBodyFallen;
  if (area.attachment.get() != 0) c.Call(sym::RemoveObjectEmitter, f.owner, area.attachment.get());
  // Clearing the handle keeps a later test of it from removing the same emitter twice.
  area.attachment = 0;

  if (kVariant) {
    SignalFloatingBody(c);
    f.words->white_out = kFlash;
  } else {
    e.ListBurst(sym::CompositeBSecondDebrisA, 18, e.second, q1);
    e.ListBurst(sym::CompositeBSecondDebrisB, 12, e.second, AddWrap(q, 2));
    SetEndScene(c, 1, 1, 1);
    f.words->white_out = kWhiteOut;
  }
  e.b.state = kFading;
  e.b.countdown = 18;
}

// The flash fading: the variant's by 3 a frame, the end's by 2.
void Fade(gp<CompositeBWords> w, int32_t step) { w->white_out = std::max(SubWrap(w->white_out.get(), step), 0); }

// The state machine; false when the frame ends without the overlay.
template <bool kVariant>
bool EndStep(const EndFrame& e) {
  const CompositeBPhase& f = e.f;
  GuestContext& c = f.c;
  EndBlock& b = e.b;
  const gp<CompositeBWords> w = f.words;
  // The glow lives in the enemy's words and not in the block, so its value on entry is whatever
  // was there before. The numbers traced below assume it starts at 0.
  be<int32_t>& glow = CompositeBGlow(w);
  switch (b.state.get()) {
    case kEntry:
      // The elements' countdowns take their first step in the same frame that sets them.
      BeginEnd<kVariant>(e);
      BreakElements(e);
      break;
    case kBreaking:
      BreakElements(e);
      break;
    case kPrepare:
      // The break states left the countdown at 0, so it becomes -1 here; nothing reads it again
      // until the last explosion sets it to 16.
      b.countdown = SubWrap(b.countdown.get(), 1);
      b.explosion_countdown = 0;
      b.explosion_interval = kExplosionInterval;
      b.offset_index = f.Random(7);
      b.record_index = 0;
      b.explosions_left = kExplosions;
      w->sound_reload = 4;
      w->sound_countdown = 4;
      b.state = kExploding;
      break;
    case kExploding:
      // The sound runs on its own countdown and stands before the early exit below, so it is also
      // heard on frames without an explosion.
      if (StepCountdown(w->sound_countdown, 0)) {
        w->sound_countdown = w->sound_reload.get();
        if (f.Random(1) == 0)
          c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
        else
          c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
      }
      if (!ExplosionDue(e)) break;
      glow = std::min(AddWrap(glow.get(), 1), kGlowMax);
      // The 34 explosions raise the glow from 0 to 34, so the tint climbs from 129 to 162.
      SetTint(w, AddWrap(glow.get(), 128));
      b.explosions_left = SubWrap(b.explosions_left.get(), 1);
      if (b.explosions_left.get() <= 0) {
        b.countdown = 16;
        f.StartSubTask(sym::StartTimedEventListTask, f.manager);
        // The full end gets a second supply for the glowing state, where explosions go on beside
        // the smoke. The variant keeps 0.
        if (!kVariant) b.explosions_left = kExplosions;
        glow = SubWrap(kGlowMirror, glow.get());
        b.state = kGlowing;
      }
      break;
    case kGlowing:
      // For 16 frames the glow holds at 94, with smoke on even frames only; afterwards the glow
      // rises and the full end puffs every frame.
      if (b.countdown.get() > 0) {
        if (!kVariant && EvenFrame(c)) SmokePuff(e, 32, true);
        b.countdown = b.countdown.get() - 1;
      } else {
        if (!kVariant) SmokePuff(e, 32, true);
        // From 94 the full end needs 81 steps of 2 to reach the limit, and the variant 21 steps of
        // 8. The last step overshoots, hence the clamp.
        glow = AddWrap(glow.get(), kVariant ? 8 : 2);
        if (glow.get() >= kGlowMax) {
          glow = kGlowMax;
          b.countdown = kVariant ? 16 : 50;
          b.state = kBurning;
          SetEndScene(c, 1, 1, 0);
        }
      }
      SetTint(w, glow);
      // The order of the tests matters: ExplosionDue steps the countdown and spawns, so it must
      // not be called once the supply is used up.
      if (!kVariant && b.explosions_left.get() != 0 && ExplosionDue(e))
        b.explosions_left = SubWrap(b.explosions_left.get(), 1);
      break;
    case kBurning:
      if (!kVariant) SmokePair(e, 32);
      if (StepCountdown(b.countdown, 0)) {
        EndSceneGate(c) = 0;
        // A zero countdown lets kFinal set off the explosion without a further wait.
        b.countdown = 0;
        b.state = kFinal;
      }
      break;
    case kFinal:
      if (!kVariant) SmokePair(e, 32);
      if (StepCountdown(b.countdown, 0)) FinalExplosion<kVariant>(e);
      break;
    case kFading:
    case kFadingLate: {
      // The state is read before it changes below, so one case can serve both halves of the fade:
      // 18 frames, then 72.
      const bool late = b.state.get() == kFadingLate;
      if (!kVariant) SmokePair(e, 48);
      Fade(w, kVariant ? 3 : 2);
      if (!StepCountdown(b.countdown, 0)) break;
      if (!late) {
        if (kVariant) SetEndScene(c, 1, 1, 0);
        b.state = kFadingLate;
        b.countdown = 72;
      } else if (kVariant) {
        EndSceneGate(c) = 0;
        b.countdown = 120;
        b.state = kGone;
      } else {
        // After roughly 90 frames at 2 a frame the full end's level has fallen from 208 to about
        // 28, so the whitening rises from there and not from black.
        b.state = kWhitening;
        b.countdown = 90;
      }
      break;
    }
    case kGone:
      if (!kVariant) break;
      Fade(w, 3);
      if (StepCountdown(b.countdown, 0)) {
        // The owner is handed over here, and the false result skips the overlay for this frame.
        c.Call(sym::EnlistObject, f.owner);
        return false;
      }
      break;
    case kWhitening:
      if (kVariant) break;
      w->white_out = std::min(AddWrap(w->white_out.get(), 3), 255);
      // The value is compared before the countdown steps, so the dim request and the gate change
      // happen once, shortly before the end.
      if (b.countdown.get() == 16) {
        GameBlock::Fixed(c).top_dim_request() = 1;
        EndSceneGate(c) = 0;
      }
      if (StepCountdown(b.countdown, 0)) {
        *c.Data<uint8_t>(sym::StageSegmentRequest) = 1;
        // The state is left unchanged, so the request is written again on later frames, and the
        // overlay is no longer drawn.
        return false;
      }
      break;
    default:
      break;
  }
  return true;
}

template <bool kVariant>
uint32_t RunEndPhase(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  const CompositeBPhase f(c, owner, manager, handle);
  return RunWorker<EndBlock>(f.run, [&](gp<EndBlock> b) -> uint32_t {
    const int32_t x0 = f.area->x, y0 = f.area->y;
    CompositeBPoints points(c, 3);
    EndFrame e{f,
               *b,
               CompositeBLastBreak(f.words),
               x0,
               y0,
               AddWrap(CompositeBPriority(owner), kEndPriority),
               points.Set(0, x0, SubWrap(y0, kUpperRise)),
               points.Set(1, x0, y0),
               0};
    // The second point needs the frame's own helpers, so it is filled in after the frame has been
    // built with a 0 in its place.
    e.second = points.Set(2, e.second_x(), e.second_y());
    if (!EndStep<kVariant>(e)) return 0;
    // The overlay is drawn after the step and so shows the level this frame has just set.
    if (f.words->white_out.get() != 0) DrawWhiteOutOverlay(c, f.words->white_out);
    return 1;
  });
}

}  // namespace composite_b_end
}  // namespace

XRT_GUEST_ROUTINE(sym::StartCompositeBEndPhase, composite_b_end::StartCompositeBEndPhase);
// The two routines are the same template; the starter's SwitchTo picks between them, and true must
// stay with the Alt symbol.
XRT_GUEST_ROUTINE(sym::CompositeBEndPhase, composite_b_end::RunEndPhase<false>);
XRT_GUEST_ROUTINE(sym::CompositeBEndPhaseAlt, composite_b_end::RunEndPhase<true>);

}  // namespace orvane::module
