// The two burst modes, each run once a frame for its burst record. Both
// cancel the enemy bullets in every frame and grow the burst's hit box in
// steps; each ends its burst by clearing the record's active word.
//
//   Mode B   stays with the player: pulls it up, breaks out in a ring of
//            sparks, grows while throwing sparks and clouds, and fades
//   Mode A   throws an orb that flies while the player steers it, contracts
//            and blows up into a growing blast
#include <algorithm>

#include "generated/module/effects/burst_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kBurstBlastLayer = 150;
constexpr uint32_t kBurstBlastColour = 0x8070A0;

int32_t BurstStageLevel(const GuestContext& c) { return BurstGameBlock(c)->stage.get(); }

// Only x follows the stage layer. Where a state sets x from the player later in the frame, that
// value replaces the drift.
void DriftBurstWithStage(const GuestContext& c, gp<BurstRecord> r) {
  r->x = AddWrap(r->x.get(), BurstGameBlock(c).layer_step(1).get());
}

}  // namespace

// ---------------------------------------------------------------------------
// Mode B

namespace {

// The order counts: the cloud picture is drawn for the states below kBurstFade, so a new state
// must be placed with that test in mind.
enum BurstModeBState : int32_t { kBurstGather, kBurstAura, kBurstBreakOut, kBurstGrow, kBurstSpin, kBurstFade };

constexpr int32_t kBurstPullTop = 0xD80000;  // 216.0
constexpr int32_t kBurstPullStart = 80;
constexpr int32_t kBurstPullStep = 8;
constexpr int32_t kBurstCloudDrop = 0x680000;  // 104.0 below the player
constexpr uint32_t kBurstCloudLayer = 150;
constexpr uint32_t kBurstCloudLevel = 128;
constexpr uint32_t kBurstSpriteLayer = 152;
constexpr int32_t kBurstSpriteLevel = 160;
constexpr int32_t kBurstFadeLevelTop = 400;
constexpr int32_t kBurstFadeLevelStep = 16;
constexpr uint32_t kBurstSpriteColour = 0x707080;
constexpr int32_t kBurstAuraLoopEnd = 7;
constexpr int32_t kBurstAuraLoopStart = 3;
constexpr int32_t kBurstAuraFrames = 12;
constexpr int32_t kBurstAuraLastFrame = 11;
constexpr int32_t kBurstAuraRise = 40;
constexpr uint32_t kBurstAuraLayer = 151;
constexpr int32_t kBurstAuraCountdown = 9;
constexpr int32_t kBurstBreakOutSize = 70;
constexpr int32_t kBurstBreakOutStep = 9;
constexpr uint32_t kBurstRingSparks = 32;
constexpr uint32_t kBurstRingSpacing = 16;
constexpr int32_t kBurstBreakOutEnd = 11;
constexpr int32_t kBurstCloudEvery = 4;
constexpr int32_t kBurstGrowthStep = 0x40000;  // 4.0
constexpr int32_t kBurstGrowEnd = 9;
constexpr int32_t kBurstSpinEnd = 18;
constexpr int32_t kBurstSpinRestart = 10;
constexpr int32_t kBurstFadeEnd = 26;

// The pull is in sixteenths of a pixel: 80 shifted by 12 is 5.0 in 16.16. Below the 216.0 line it
// is set to 80 and cut to 72 in the same frame, so the player rises 4.5 pixels a frame. Past the
// line it loses half a pixel a frame and moves the player 4.0, 3.5 and so on down to 0.5, another
// 18 pixels, before it stops at 0.
void PullBurstPlayer(gp<BurstRecord> r, PlayerBlock p) {
  const int32_t y = SubWrap(p.y().get(), static_cast<int32_t>(static_cast<uint32_t>(r->pull.get()) << 12));
  p.y() = y;
  if (y > kBurstPullTop) r->pull = kBurstPullStart;
  if (r->pull.get() != 0) {
    const int32_t pull = SubWrap(r->pull.get(), kBurstPullStep);
    r->pull = pull > 0 ? pull : 0;
  }
}

// Pins the burst to a point below the player in every frame it runs, so the burst's position and
// hit point follow the player's moves. The fade drops the grey cloud group and leaves just the
// additive sprite.
void DrawBurstCloud(GuestContext& c, gp<BurstRecord> r, PlayerBlock p, uint32_t counter) {
  r->x = p.x().get();
  r->y = AddWrap(p.y().get(), kBurstCloudDrop);
  const uint32_t step = static_cast<uint32_t>(r->step.get());
  if (r->sub_state.get() < kBurstFade) {
    const BytePixelOffset d = PixelOffsetAt(c, sym::BurstCloudOffsets, step);
    DrawSpriteGroupGrey(c, SpriteGroupAt(c, sym::BurstCloudFrames, step), ShiftedBy(r->x.get(), d.dx),
                        ShiftedBy(r->y.get(), d.dy), kBurstCloudLayer, kBurstCloudLevel);
  }
  r->hit_x = r->x.get();
  r->hit_y = r->y.get();
  // The fade begins at step 18, which gives 400 - 16 x 18 = 112, and loses 16 a step until step 25
  // gives 0. Changing the step range of the fade without the top value would move the level out of
  // the byte it is masked to.
  const int32_t level = r->sub_state.get() == kBurstFade
                            ? SubWrap(kBurstFadeLevelTop, MulWrap(kBurstFadeLevelStep, r->step.get()))
                            : kBurstSpriteLevel;
  // The stage counter's low two bits run the sprite through four numbers, from the base downwards.
  const uint32_t id = Build().burst_unit.burst_sprite_base - (counter & 3);
  FlagSprite(c, DrawSprite(c, id, r->x.get(), r->y.get(), kBurstSpriteLayer),
             kAdditivePattern | (static_cast<uint32_t>(level) & 255) << kFadeShift, kBurstSpriteColour);
}

// Frames 3 to 6 repeat for as long as the count arrives at 7 from below, because the loop test is
// an equality. SpinBurst ends the loop by setting the frame to 7 itself: the next advance gives 8,
// misses the test and runs on to 12, where the aura is switched off and frame 11 is drawn a last
// time.
void DrawBurstAura(GuestContext& c, gp<BurstRecord> r, PlayerBlock p) {
  if (CountDown(r->aura_countdown)) {
    r->aura_frame = AddWrap(r->aura_frame.get(), 1);
    r->aura_countdown = r->aura_reload.get();
    if (r->aura_frame.get() == kBurstAuraLoopEnd) r->aura_frame = kBurstAuraLoopStart;
    if (r->aura_frame.get() >= kBurstAuraFrames) {
      r->aura = 0;
      r->aura_frame = kBurstAuraLastFrame;
    }
  }
  const uint32_t frame = static_cast<uint32_t>(r->aura_frame.get());
  const BytePixelOffset d = PixelOffsetAt(c, sym::BurstAuraOffsets, frame);
  DrawBurstSpriteGroup(c, SpriteGroupAt(c, sym::BurstAuraFrames, frame), ShiftedBy(p.x().get(), d.dx),
                       ShiftedBy(p.y().get(), d.dy + kBurstAuraRise), kBurstAuraLayer, 0);
}

// A cloud every fifth frame while the player moves by itself.
void DropBurstClouds(GuestContext& c, gp<BurstRecord> r, bool still) {
  // The countdown is restarted before the player's movement is looked at, so the rhythm goes on
  // while the player is still and no cloud is owed afterwards.
  if (!CountDown(r->countdown)) return;
  r->countdown = kBurstCloudEvery;
  if (!still) AddParticle(c, ParticleBlockAt(c, 1), kCloud, r->x.get(), r->y.get(), 0);
}

// Sets up the break-out and shows its flash, sound and sparks in the same frame. The cloud flag
// takes effect in the next frame, since RunBurstModeB draws before it runs the state.
void BreakOutBurst(GuestContext& c, gp<BurstRecord> r, PlayerBlock p) {
  r->cloud = 1;
  r->step_reload = 0;
  r->sub_state = kBurstBreakOut;
  r->step_countdown = 0;
  // Starting at 9 with the end at 11, the break-out shows pictures 9 and 10 for one frame each.
  // The end test is an equality, so this value must stay below it.
  r->step = kBurstBreakOutStep;
  r->size = kBurstBreakOutSize;
  // Set here because the ring of sparks needs the position at once, before DrawBurstCloud has run
  // for the first time.
  r->x = p.x().get();
  r->y = AddWrap(p.y().get(), kBurstCloudDrop);
  r->strength = StageStrengthOf(c, Build().burst_unit.break_out_strength);
  c.Call(sym::PushSoundCommandB, 6u, 106u, 70u, 80u);
  StartBurstFlash(c);
  // 32 sparks 16 units apart make 512 units, one full turn.
  for (uint32_t k = 0; k < kBurstRingSparks; ++k) {
    AddParticle(c, ParticleBlockAt(c, 0), kSpark, r->x.get(), r->y.get(), k * kBurstRingSpacing);
  }
}

// Runs the main part of the burst: sparks, clouds, growth and a repeating sound, until the cycles
// are used up and the fade takes over.
void SpinBurst(GuestContext& c, gp<BurstRecord> r, bool still, uint32_t counter) {
  // Two sparks in opposite directions, turning one way on odd frames and
  // the other on even ones.
  const int32_t t = r->cycles.get();
  const int32_t n = static_cast<int32_t>(counter);
  // The cycles left set the turning rate, so the sparks turn faster towards the end. With 4 cycles
  // left, counter 11 gives 11 x 4 = 44 and counter 10 gives -(10 x 2) = -20; with 1 left the
  // factors are 7 and 5. The second spark is half a turn, 256 units, away.
  const int32_t a = (counter & 1) != 0 ? MulWrap(n, 8 - t) : SubWrap(0, MulWrap(n, 6 - t));
  AddParticle(c, ParticleBlockAt(c, 0), kSpark, r->x.get(), r->y.get(), static_cast<uint32_t>(a) & kAngleMask);
  AddParticle(c, ParticleBlockAt(c, 0), kSpark, r->x.get(), r->y.get(),
              static_cast<uint32_t>(SubWrap(a, 256)) & kAngleMask);
  DropBurstClouds(c, r, still);

  if (CountDown(r->step_countdown)) {
    r->size = AddWrap(r->size.get(), kBurstGrowthStep);
    r->step_countdown = r->step_reload.get();
    r->step = AddWrap(r->step.get(), 1);
    // Strength grows with the stage level on each step of the spin; the growing state before it
    // enlarges the burst without adding strength.
    r->strength = AddWrap(r->strength.get(), MulWrap(2, BurstStageLevel(c)));
    // The first cycle enters at step 9 and takes nine steps to 18; each later one restarts at 10
    // and takes eight. Four cycles are therefore 33 steps, two cycles 17.
    if (r->step.get() == kBurstSpinEnd) {
      r->step = kBurstSpinRestart;
      r->cycles = SubWrap(r->cycles.get(), 1);
      if (r->cycles.get() <= 0) {
        r->sub_state = kBurstFade;
        r->step_reload = StarterFlag(r) != 0 ? 0 : 2;
        // Undoes the restart at 10, because the fade counts from 18 and takes its level from the
        // step.
        r->step = kBurstSpinEnd;
        c.Call(sym::PushSoundCommandB, 6u, 108u, 70u, 80u);
        // Puts the aura on its loop end so that the next advance leaves the loop and plays the
        // closing frames.
        r->aura_frame = kBurstAuraLoopEnd;
        // Leaving here keeps the repeating sound 107 from being pushed in the same frame as the
        // closing sound 108.
        return;
      }
    }
  }
  if (CountDown(r->sound_countdown)) {
    r->sound_countdown = r->sound_reload.get();
    c.Call(sym::PushSoundCommandB, 6u, 107u, 70u, 80u);
  }
}

}  // namespace

// Runs the states in the order of the enum, one way only. The player is pulled first so that cloud
// and aura are drawn at the moved position. Drawing comes before the switch, so a state change is
// first seen in the next frame.
void RunBurstModeB(GuestContext& c, gp<BurstRecord> r) {
  const PlayerBlock p = BurstPlayer(r);
  const bool still = p.own_move_x().get() == 0 && p.own_move_y().get() == 0;

  PullBurstPlayer(r, p);
  DriftBurstWithStage(c, r);
  CancelBulletsForBurst(c);
  r->frames = AddWrap(r->frames.get(), 1);
  const uint32_t counter = Word(c, sym::StageFrameCounter);

  if (r->cloud.get() != 0) DrawBurstCloud(c, r, p, counter);
  if (r->aura.get() != 0) DrawBurstAura(c, r, p);

  switch (r->sub_state.get()) {
    case kBurstGather:
      // This countdown is shared: it times the gathering, then the aura, and later spaces the
      // clouds, so each state change has to load it for the next user.
      if (CountDown(r->countdown)) {
        r->sub_state = kBurstAura;
        r->aura = 1;
        r->aura_frame = 0;
        r->aura_countdown = 1;
        r->aura_reload = 1;
        r->countdown = kBurstAuraCountdown;
      }
      break;
    case kBurstAura:
      if (CountDown(r->countdown)) BreakOutBurst(c, r, p);
      break;
    case kBurstBreakOut:
      r->step = AddWrap(r->step.get(), 1);
      if (r->step.get() == kBurstBreakOutEnd) {
        r->sub_state = kBurstGrow;
        // The step starts over at 0 for the growing pictures, and the zero reload gives them the
        // shortest spacing.
        r->step = 0;
        r->step_countdown = 0;
        r->step_reload = 0;
        r->countdown = kBurstCloudEvery;
      }
      break;
    case kBurstGrow:
      DropBurstClouds(c, r, still);
      if (CountDown(r->step_countdown)) {
        r->size = AddWrap(r->size.get(), kBurstGrowthStep);
        r->step = AddWrap(r->step.get(), 1);
        r->step_countdown = r->step_reload.get();
        // The step is left at 9, from where the spin goes on.
        if (r->step.get() == kBurstGrowEnd) {
          r->sub_state = kBurstSpin;
          // A set starter flag halves the cycles from 4 to 2 and shortens the reload, which makes
          // the whole burst briefer.
          const bool quick = StarterFlag(r) != 0;
          r->step_reload = quick ? 0 : 1;
          r->cycles = quick ? 2 : 4;
          r->sound_countdown = 2;
          r->sound_reload = 4;
        }
      }
      break;
    case kBurstSpin:
      SpinBurst(c, r, still, counter);
      break;
    case kBurstFade:
      if (CountDown(r->step_countdown)) {
        r->step = AddWrap(r->step.get(), 1);
        r->step_countdown = r->step_reload.get();
        // The record is given up at step 26, after the last level of the fade. The hit box below
        // is still brought up to date in this frame.
        if (r->step.get() == kBurstFadeEnd) r->active = 0;
      }
      break;
    default:
      break;
  }

  SyncBurstHitBox(r);
}

// ---------------------------------------------------------------------------
// Mode A

namespace {

// The value 2 has no state: a record holding it would draw nothing and stay there, while drift,
// bullet cancelling and the hit box update go on.
enum BurstModeAState : int32_t { kOrbHold = 0, kOrbFlight = 1, kOrbBlow = 3, kOrbBlast = 4, kOrbBlastFade = 5 };

constexpr int32_t kOrbHoldDx = 0x80000;   // 8.0 right of the player
constexpr int32_t kOrbHoldDy = 0x400000;  // 64.0 above
constexpr int32_t kOrbSizeStep = 0x50000;
constexpr int32_t kOrbSizes = 16;
constexpr uint32_t kOrbGlowLayer = 149;
constexpr uint32_t kOrbLayer = 161;
constexpr uint32_t kOrbGlowPattern = 0x2238000;
constexpr uint32_t kOrbSteerLeft = 4;
constexpr uint32_t kOrbSteerRight = 8;
constexpr int32_t kOrbSteerStep = 0x4000;
constexpr int32_t kOrbWallLeft = 0x40000;      // 4.0
constexpr int32_t kOrbWallRight = 0xEC0000;    // 236.0
constexpr int32_t kOrbBottomLine = 0x13C0000;  // 316.0
constexpr int32_t kOrbContractionStep = 0x2000;
constexpr int32_t kOrbBlowEnd = 7;
constexpr int32_t kOrbBlastEnd = 23;
constexpr int32_t kOrbBlastRestart = 7;
constexpr int32_t kOrbBlastFadeEnd = 31;
// The blow-up also draws the picture seven steps further on.
constexpr int32_t kOrbBlowSecondPicture = 7;

void DrawBurstBlast(GuestContext& c, gp<BurstRecord> r, int32_t step) {
  DrawBurstSpriteGroup(c, SpriteGroupAt(c, sym::BurstBlastFrames, static_cast<uint32_t>(step)), r->x.get(), r->y.get(),
                       kBurstBlastLayer, kBurstBlastColour);
}

// The orb is drawn `distance` below the burst's own point and closes in on it as the distance
// shrinks; the glow stays level with that point, half the distance to the right. The hit point
// goes with the orb.
void DrawBurstOrb(GuestContext& c, gp<BurstRecord> r) {
  const int32_t d = r->distance.get();
  // The picture number rises as the orb closes in, one for every 5.0 of distance: 80.0 or more
  // gives 0, 40.0 gives 16 - 8 = 8, and anything under 10.0 gives 15. The clamp is needed at both
  // ends, since a distance under 5.0 would give 16.
  const int32_t n = std::clamp(SubWrap(kOrbSizes, d / kOrbSizeStep), 0, kOrbSizes - 1);
  const uint32_t id = Build().burst_unit.orb_sprite_base + static_cast<uint32_t>(n);
  const gp<SpriteCommand> glow = DrawSprite(c, id, AddWrap(r->x.get(), d / 2), r->y.get(), kOrbGlowLayer);
  FlagSprite(c, glow, kOrbGlowPattern, 0);
  DrawSprite(c, id, r->x.get(), AddWrap(r->y.get(), d), kOrbLayer);
  r->hit_x = r->x.get();
  r->hit_y = AddWrap(r->y.get(), d);
}

// Flies the orb; true when its contraction is used up.
bool FlyBurstOrb(GuestContext& c, gp<BurstRecord> r, PlayerBlock p) {
  const uint32_t a = static_cast<uint32_t>(r->direction.get()) & kAngleMask;
  const int32_t speed = r->speed.get();
  // The flight and the player's steering are kept apart and added only here. The buttons are read
  // further down, so a press first moves the orb in the next frame.
  int32_t x = AddWrap(r->x.get(), AddWrap(MulWrap(Sine(c, a), speed), r->side_velocity.get()));
  r->y = AddWrap(r->y.get(), MulWrap(Sine(c, a + 128), speed));
  const ButtonWords buttons = ReadBurstButtons(c, p);
  // Each frame a button is held changes the side velocity by a quarter pixel per frame. It stays
  // after the button is let go, and holding both directions cancels out.
  if ((buttons.held & kOrbSteerLeft) != 0) r->side_velocity = SubWrap(r->side_velocity.get(), kOrbSteerStep);
  if ((buttons.held & kOrbSteerRight) != 0) r->side_velocity = AddWrap(r->side_velocity.get(), kOrbSteerStep);

  // The walls turn the orb back and reverse the player's steering.
  if (x < kOrbWallLeft || x > kOrbWallRight) {
    // The orb is put back on the wall line, so that the next frame's move starts from inside the
    // field.
    x = x < kOrbWallLeft ? kOrbWallLeft : kOrbWallRight;
    // 512 less the direction mirrors the sideways part and keeps the other: 40 becomes 472, with
    // the opposite sine and the same cosine.
    r->direction = SubWrap(512, r->direction.get());
    r->side_velocity = SubWrap(0, r->side_velocity.get());
  }
  r->x = x;
  const int32_t d = r->distance.get();
  // The orb's drawn height is tested, using the distance from before this frame's contraction.
  if (AddWrap(r->y.get(), d) >= kOrbBottomLine) {
    r->speed = r->speed.get() / 2;
    // 256 less the direction turns the vertical part round and keeps the sideways one: 40 becomes
    // 216.
    r->direction = SubWrap(256, r->direction.get());
  }

  // The contraction speeds up every frame, whatever the flight does.
  r->contraction = AddWrap(r->contraction.get(), kOrbContractionStep);
  // The contraction gains an eighth of a pixel per frame. Counted from zero, the distance has
  // dropped by n(n + 1)/16 pixels after n frames, 17 pixels after 16. This bounds the flight
  // whatever the walls and the player do.
  r->distance = SubWrap(d, r->contraction.get());
  return r->distance.get() <= 0;
}

// The blast opens at the burst's own point, where the orb has just arrived. From here the position
// is no longer steered and moves only with the stage.
void BlowUpBurstOrb(GuestContext& c, gp<BurstRecord> r) {
  r->contraction = 0;
  r->sub_state = kOrbBlow;
  r->strength = StageStrengthOf(c, Build().burst_unit.blast_strength);
  c.Call(sym::PushSoundCommandB, 6u, 105u, 90u, 80u);
  StartBurstFlash(c);
}

}  // namespace

// Holds the orb by the player, flies it, then plays the blow-up, the blast and its fade. Unlike
// mode B the burst lets go of the player once the hold is over.
void RunBurstModeA(GuestContext& c, gp<BurstRecord> r) {
  DriftBurstWithStage(c, r);
  CancelBulletsForBurst(c);
  r->frames = AddWrap(r->frames.get(), 1);

  // Copied before the switch, so drawing and state step of one frame use the same state even when
  // the step changes it.
  const int32_t state = r->sub_state.get();
  if (state == kOrbFlight) DrawBurstOrb(c, r);
  // At step 2 the blow-up draws picture 9 first and then picture 2.
  if (state == kOrbBlow) DrawBurstBlast(c, r, AddWrap(r->step.get(), kOrbBlowSecondPicture));
  if (state == kOrbBlow || state == kOrbBlast || state == kOrbBlastFade) {
    DrawBurstBlast(c, r, r->step.get());
    r->hit_x = r->x.get();
    r->hit_y = r->y.get();
  }

  const PlayerBlock p = BurstPlayer(r);
  const bool quick = StarterFlag(r) != 0;
  switch (state) {
    case kOrbHold:
      // The orb follows the player until the hold runs out; setting both coordinates discards this
      // frame's drift.
      r->x = AddWrap(p.x().get(), kOrbHoldDx);
      r->y = SubWrap(p.y().get(), kOrbHoldDy);
      if (CountDown(r->countdown)) {
        r->direction = 0;
        r->sub_state = kOrbFlight;
      }
      break;
    case kOrbFlight:
      if (FlyBurstOrb(c, r, p)) BlowUpBurstOrb(c, r);
      break;
    case kOrbBlow:
      if (CountDown(r->step_countdown)) {
        r->size = AddWrap(r->size.get(), 4);
        r->step = AddWrap(r->step.get(), 1);
        r->step_countdown = r->step_reload.get();
        // The blast takes over at step 7 without resetting it, which is also the step its later
        // cycles restart from, so every cycle has the same 16 steps.
        if (r->step.get() == kOrbBlowEnd) {
          r->step_reload = quick ? 0 : 1;
          r->sub_state = kOrbBlast;
        }
      }
      break;
    case kOrbBlast:
      if (CountDown(r->step_countdown)) {
        r->size = AddWrap(r->size.get(), 2);
        r->step = AddWrap(r->step.get(), 1);
        r->step_countdown = r->step_reload.get();
        // Strength rises by six times the stage level per step, during the blast only.
        r->strength = AddWrap(r->strength.get(), MulWrap(6, BurstStageLevel(c)));
        if (r->step.get() == kOrbBlastEnd) {
          r->step = kOrbBlastRestart;
          r->cycles = SubWrap(r->cycles.get(), 1);
          // Tested after the decrement, so a count of 1 or less still gives one full cycle.
          if (r->cycles.get() <= 0) {
            r->step_reload = quick ? 0 : 2;
            // Moves the step from the restart value back to 23, where the fade pictures begin;
            // they run to 30 before the record is given up at 31.
            r->step = kOrbBlastEnd;
            r->sub_state = kOrbBlastFade;
          }
        }
      }
      break;
    case kOrbBlastFade:
      if (CountDown(r->step_countdown)) {
        r->step = AddWrap(r->step.get(), 1);
        r->step_countdown = r->step_reload.get();
        if (r->step.get() == kOrbBlastFadeEnd) r->active = 0;
      }
      break;
    default:
      break;
  }

  // Comes after the switch so that size, strength and hit point changed in this frame are already
  // in the record.
  SyncBurstHitBox(r);
}

XRT_GUEST_ROUTINE(sym::RunBurstModeB, RunBurstModeB);
XRT_GUEST_ROUTINE(sym::RunBurstModeA, RunBurstModeA);

}  // namespace orvane::module
