// Composite unit D's defeat: bursts from the core, the two slots and the
// side parts, 34 volleys of pieces while the parts brighten, a flash to
// white, the final explosion with its scatter of units, the white overlay
// fading out, and at last the request for the next stage segment, made
// again every frame until the object goes.
#include <algorithm>

#include "generated/module/composites/c3d.h"
#include "generated/module/composites/composite_b.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {
namespace {
namespace c3d_defeat {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

// The defeat is one task stepping through these states in rising order; the gaps in the numbers
// carry no steps. One countdown word is reused by nearly every state, so each state loads it for
// the next before it changes the state word. The unit's work area holds what outlives a single
// state: the brightness of the parts, the sound countdown and the overlay level, which the step
// routine draws after the state has run. The last state is never left by the step itself.
enum State : int32_t {
  kOpen = 0,
  kPartBursts = 1,
  kArm = 2,
  kVolleys = 10,
  kFlash = 20,
  kWhite = 25,
  kExplosion = 30,
  kScatter = 34,
  kFade = 35,
  kEnd = 40,
};

constexpr int32_t kPx = 0x10000;
constexpr int32_t kVolleyCount = 34, kVolleyPeriod = 4;
// Has to stay a power of two, because the offset index wraps with a mask of this value less one.
constexpr uint32_t kVolleyEntries = 8;
constexpr uint32_t kVolleySecondKind = 10;
constexpr int32_t kBrightnessMax = 255, kBrightnessBase = 128, kFlashStep = 8;
// Multiplying by this copies a level into three bytes: 128, or 0x80, gives 0x808080.
constexpr uint32_t kGreyScale = 0x10101;
constexpr uint32_t kDebrisEntries = 64, kShardEvery = 3, kScatterPairs = 34;
constexpr int32_t kOverlayFull = 192, kOverlayStep = 3;
// The final explosion's flash: the camera table of kind 4.
constexpr uint32_t kFinalFlashPattern = 4;

// Lives for one step, like the break's frame. `w` and `work` are the same work area, as reference
// and as guest pointer.
struct DefeatFrame {
  const PhaseTask& t;
  PhasedTargetWork& w;
  gp<PhasedTargetWork> work;
  Composite3DDefeatBlock& b;
  int32_t k;

  GuestContext& c() const { return t.c; }
  int32_t Random(uint32_t n) const { return static_cast<int16_t>(t.c.Call<uint32_t>(sym::RandomInt, n)); }
  gp<DebrisEntry> Table(DataSymbol table) const { return t.c.Data<DebrisEntry>(table); }
  // The final form's linked burst of `table` at `at`.
  void LinkedBurst(DataSymbol table, int32_t count, gp<BurstPosition> at, int32_t kind) const {
    Composite3DLinkedBurst(t.c, work.address(), Composite3DLink(work, 1), Table(table), count, at, kind, w.layer_index);
  }
  // These bursts take no link; they serve from the last volley onwards, while the earlier ones go
  // through LinkedBurst.
  void Burst(DataSymbol table, int32_t count, gp<BurstPosition> at, int32_t kind) const {
    Composite3DBurst(t.c, Table(table), count, at, kind, w.layer_index);
  }
  void Sound(uint32_t command, uint32_t a, uint32_t b2, uint32_t c2) const {
    t.c.Call(sym::PushSoundCommandC, command, a, b2, c2);
  }
  void ColourParts(int32_t level) const {
    for (TargetElement& e : w.elements) e.colour = MulWrap(static_cast<uint32_t>(level), kGreyScale);
  }
};

// A record of 0 means that nothing was spawned, and the write is then skipped.
void SetPool(uint32_t record, auto&& write) {
  if (record != 0) write(*gp<DebrisRecord>(record));
}

// The opening bursts and the throw of the two slots that are in use.
void Open(const DefeatFrame& f) {
  GuestContext& c = f.c();
  f.Sound(5, 95, 50, 35);
  c.Call<uint32_t>(sym::EnsureMainTask, f.t.manager, c.Address(sym::Composite3DMainRoutineDefeat), 0u);
  const gp<BurstPosition> core = Composite3DAnimPoint(f.work, kComposite3DCore);
  f.LinkedBurst(sym::Composite3DCoreBurstTable, 4, core, AddWrap(f.k, 1));
  f.LinkedBurst(sym::Composite3DSideBurstTableA, 6, core, f.k);
  f.LinkedBurst(sym::Composite3DSideBurstTableB, 6, core, f.k);

  // The shared countdown acts as the core's timer here. Its base of 34 lies well above the sides'
  // 10 and 16, which puts the core's burst last. DefeatStep runs PartBursts right after Open, so
  // the first count falls in this same frame.
  f.b.countdown = f.Random(4) + 34;
  f.b.side_a_timer = f.Random(4) + 10;
  f.b.side_b_timer = f.Random(4) + 16;
  f.w.param_a = 32;
  f.w.param_b = (f.Random(8) + 60) & static_cast<int32_t>(kAngleMask);

  for (uint32_t i = 0; i < 2; ++i) {
    PartRecord& slot = f.w.parts[i];
    // Both slots get the burst, in use or not. The pointer is the guest address of the slot's x,
    // read as a position, so y must directly follow x in the part record.
    f.LinkedBurst(sym::Composite3DSlotBurstTable, 4,
                  gp<BurstPosition>(f.work.address() + offsetof(PhasedTargetWork, parts) + sizeof(PartRecord) * i +
                                    offsetof(PartRecord, x)),
                  AddWrap(f.k, 1));
    if (slot.opening.get() != 1) continue;
    slot.word_112 = 64;
    // The draw less 8 can be negative, and the mask brings it back into the angle range: a draw of
    // 3 gives -5, which becomes five units short of a full turn.
    slot.word_116 = (f.Random(16) - 8) & static_cast<int32_t>(kAngleMask);
    // The fall begins at the slot's present x but at a fixed height, 384.0 in 16.16, whatever the
    // slot's own y was.
    slot.fall_x = slot.x.get();
    slot.fall_y = 0x1800000;
    slot.fall_word_44 = 16;
    slot.fall_word_64 = 4;
    slot.stage = 0;
  }
  f.b.state = kPartBursts;
}

// The three timers run out one by one, each with a burst and a sub-task.
void PartBursts(const DefeatFrame& f) {
  struct Timer {
    be<int32_t>& timer;
    uint32_t at;
    CodeSymbol task;
  };
  const Timer timers[] = {{f.b.countdown, kComposite3DCore, sym::Composite3DCoreBurstTask},
                          {f.b.side_a_timer, kComposite3DSideA, sym::Composite3DPartBurstTaskA},
                          {f.b.side_b_timer, kComposite3DSideB, sym::Composite3DPartBurstTaskB}};
  for (const Timer& t : timers) {
    if (!CountDownToZero(t.timer)) continue;
    // Unlike in the break, all three bursts use order k + 2, and all three sub-tasks start on this
    // task's own manager with 1 as their last argument.
    f.LinkedBurst(sym::Composite3DPartBurstTable, 7, Composite3DAnimPoint(f.work, t.at), AddWrap(f.k, 2));
    StartComposite3DSubTask(f.t, f.t.manager.address(), t.task, 1);
  }
  if (f.b.countdown.get() != 0 || f.b.side_a_timer.get() != 0 || f.b.side_b_timer.get() != 0) return;
  f.b.countdown = 0;
  f.b.state = kArm;
}

void Arm(const DefeatFrame& f) {
  if (!StepCountdown(f.b.countdown, 0)) return;
  f.w.anims[7].burst_flag_b = 1;
  f.w.anims[8].burst_flag_b = 1;
  f.b.volley_countdown = 0;
  f.b.volley_period = kVolleyPeriod;
  // Only the starting offset is random; the volley entries begin at 0. Both indices then advance
  // by one per volley, so this draw fixes which offset goes with which entry for the whole run.
  // The 34 volleys make four rounds of the eight entries and two more.
  f.b.offset_index = f.Random(7);
  f.b.volley_index = 0;
  f.b.volleys_left = kVolleyCount;
  f.b.state = kVolleys;
  f.w.sound_reload = 4;
  f.w.sound_countdown = 4;
}

// One volley: two pieces at the next offset with the next volley entry, a
// spark below the core and the entry's effects above it.
void Volley(const DefeatFrame& f) {
  GuestContext& c = f.c();
  // One angle is shared by the pieces and by the small effects spawned at the end of the volley.
  const int32_t a = f.Random(511);
  const DebrisEntry& d = f.Table(sym::Composite3DVolleyTable)[static_cast<uint32_t>(f.b.volley_index.get())];
  const BurstPosition& offset =
      c.Data<BurstPosition>(sym::Composite3DVolleyOffsets)[static_cast<uint32_t>(f.b.offset_index.get())];
  const BurstPosition& core = *Composite3DAnimPoint(f.work, kComposite3DCore);
  const int32_t cx = core.x, cy = core.y;
  // The x offset is halved, the y offset is not. For a core at (100, 200) and an offset of (20,
  // 10) pixels, the pieces start at (110, 170) and the spark at (84, 264).
  ThrowVolleyPieces(c, {.kind = d.kind,
                        .value = d.value,
                        .second_kind = kVolleySecondKind,
                        .x = AddWrap(cx, offset.x.get() / 2),
                        .y = SubWrap(AddWrap(cy, offset.y.get()), 40 * kPx),
                        .spark_x = SubWrap(cx, 16 * kPx),
                        .spark_y = AddWrap(cy, 64 * kPx),
                        .order = f.k,
                        .angle = a,
                        .whole_value = true});
  f.b.offset_index = (f.b.offset_index.get() + 1) & static_cast<int32_t>(kVolleyEntries - 1);
  const int32_t next = f.b.volley_index.get() + 1;
  f.b.volley_index = next >= static_cast<int32_t>(kVolleyEntries) ? 0 : next;

  // The effects are centred 80 pixels above the core and shifted by the entry's own offset.
  SpawnPoolEffects(c, sym::SpawnPooledEffect, d.particle_kind, d.particle_count, AddWrap(f.k, 1),
                   AddWrap(cx, d.offset_x.get()), AddWrap(SubWrap(cy, 80 * kPx), d.offset_y.get()), [&](uint32_t e) {
                     // The callback may get 0 in place of a record, which must not be written to.
                     if (e != 0) gp<BurstSpark>(e)->word_26 = static_cast<uint16_t>(a);
                   });
}

void Volleys(const DefeatFrame& f) {
  // Counted before the volley test below, so the sounds keep their own rhythm. A reload of 4
  // passes through 3, 2, 1 and 0 and acts at -1, so on every fifth frame. Draws of 0 and 1 pick
  // different sounds.
  f.w.sound_countdown = SubWrap(f.w.sound_countdown.get(), 1);
  if (f.w.sound_countdown.get() < 0) {
    f.w.sound_countdown = f.w.sound_reload.get();
    const int32_t r = f.Random(1);
    if (r == 0) f.Sound(5, 91, 60, 33);
    if (r == 1) f.Sound(5, 93, 40, 32);
  }
  if (!StepCountdown(f.b.volley_countdown, 0)) return;
  f.b.volley_countdown = f.b.volley_period.get();
  Volley(f);

  f.w.brightness = std::min(AddWrap(f.w.brightness.get(), 1), kBrightnessMax);
  // The parts get the brightness plus 128, so the stored word is only the rise above the base.
  f.ColourParts(AddWrap(f.w.brightness.get(), kBrightnessBase));
  f.b.volleys_left = SubWrap(f.b.volleys_left.get(), 1);
  // The last volley takes the count to 0 and goes on in the same frame to the closing bursts and
  // the flash.
  if (f.b.volleys_left.get() > 0) return;

  f.b.countdown = 16;
  f.Burst(sym::Composite3DPartBurstTable, 7, Composite3DAnimPoint(f.work, kComposite3DCore), AddWrap(f.k, 2));
  f.t.Start(sym::StartTask20, sym::Composite3DDefeatTask);
  f.Burst(sym::Composite3DPartBurstTable, 7, Composite3DAnimPoint(f.work, kComposite3DSideA), AddWrap(f.k, 2));
  f.Burst(sym::Composite3DPartBurstTable, 7, Composite3DAnimPoint(f.work, kComposite3DSideB), AddWrap(f.k, 2));
  f.w.brightness = SubWrap(kBrightnessBase, f.w.brightness.get());
  f.b.state = kFlash;
}

void Flash(const DefeatFrame& f) {
  // The first 16 frames only hold the level; the climb starts on the 17th, when the countdown is
  // already 0.
  if (f.b.countdown.get() > 0) {
    f.b.countdown = f.b.countdown.get() - 1;
  } else {
    f.w.brightness = AddWrap(f.w.brightness.get(), kFlashStep);
    // Steps of 8 rarely land on 255, hence the clamp. From 94, the 21st step reaches 262 and is
    // cut to 255. Here the stored word is the whole level, with no base added.
    if (f.w.brightness.get() >= kBrightnessMax) {
      f.w.brightness = kBrightnessMax;
      f.b.countdown = 16;
      f.b.state = kWhite;
      SetEndScene(f.c(), 1, 1, 0);
    }
  }
  f.ColourParts(f.w.brightness);
}

// The 64 pieces of the debris table, every third with a shard, and their
// effects; the fixed-table burst; the flash request.
void Explosion(const DefeatFrame& f) {
  GuestContext& c = f.c();
  CreationWords& spawn = Creation(c);
  f.Sound(5, 97, 70, 37);
  const int32_t k4 = AddWrap(f.k, 4), k5 = AddWrap(f.k, 5);
  // The explosion is centred on the unit's own position, not on the core's animation point as the
  // volleys are.
  const int32_t x = f.w.x, y = f.w.y;
  const gp<FinalDebrisRecord> table = c.Data<FinalDebrisRecord>(sym::Composite3DDebrisTable);
  for (uint32_t i = 0; i < kDebrisEntries; ++i) {
    const FinalDebrisRecord& d = table[i];
    // The creation words are shared, and the shard branch below overwrites them, so they are
    // filled again for each piece before its spawn call.
    spawn.number = static_cast<uint32_t>(k4);
    spawn.x = AddWrap(x, d.offset_x.get());
    spawn.y = AddWrap(y, d.offset_y.get());
    spawn.kind = d.kind;
    const uint32_t piece = c.Call<uint32_t>(sym::SpawnDelayedEffect, d.kind.get(), static_cast<uint32_t>(k4));
    SetPool(piece, [&](DebrisRecord& p) { p.value = d.value.get(); });
    // A table factor of 20 and a draw of 5 give a speed of 89. The draws for speed, angle and look
    // are taken in this order, which decides the value each one gets.
    const int32_t speed = AddWrap(AddWrap(d.speed_factor.get(), f.Random(16)), 64);
    const int32_t angle = AddWrap(AddWrap(d.direction.get(), f.Random(16)), 216);
    c.Call<uint32_t>(sym::SetVelocityFromAngle, piece, speed, angle);
    const int32_t look = AddWrap(d.look.get(), f.Random(1));
    SetPool(piece, [&](DebrisRecord& p) {
      p.look = look;
      p.link = 0;
      p.alpha = 112;
      p.word_164 = 1;
      p.word_168 = 0;
      p.word_172 = 0;
      p.mark = d.mark.get();
    });

    // Holds for i = 0, 3 and so on to 63, which makes 22 shards. They start at twice the piece's x
    // offset and 64 pixels higher, one order step further on.
    if (i % kShardEvery == 0) {
      spawn.number = static_cast<uint32_t>(k5);
      spawn.x = AddWrap(x, MulWrap(2, d.offset_x.get()));
      spawn.y = SubWrap(AddWrap(y, d.offset_y.get()), 64 * kPx);
      spawn.kind = kVolleySecondKind;
      const uint32_t shard = c.Call<uint32_t>(sym::SpawnDelayedEffect, kVolleySecondKind, static_cast<uint32_t>(k5));
      SetPool(shard, [](DebrisRecord& p) { p.value = 10; });
      c.Call<uint32_t>(sym::SetVelocityFromAngle, shard, 48, f.Random(16) + 248);
      const int32_t shard_look = f.Random(2) + 4;
      SetPool(shard, [&](DebrisRecord& p) {
        p.link = 0;
        p.look = shard_look;
        p.alpha = 160;
      });
    }
    if (d.effect_count.get() > 0) {
      SpawnSeededEffects(c, sym::SpawnPooledEffect, d.effect_kind, d.effect_count, k5, AddWrap(x, d.offset_x.get()),
                         AddWrap(y, d.offset_y.get()));
    }
  }
  // The work area's own x field is passed as the position, so its y has to follow directly.
  f.Burst(sym::Composite3DFinalBurstTable, 12, f.work.at<BurstPosition>(offsetof(PhasedTargetWork, x)), k5);
  f.w.param_a = 48;
  f.w.param_b = (f.Random(8) - 4) & static_cast<int32_t>(kAngleMask);

  StartEffectPattern(c, kFinalFlashPattern);
  f.Sound(6, 123, 90, 50);
  SetEndScene(c, 1, 1, 1);
  c.Call(sym::SetOwnTaskStateG, f.t.manager, 0u);
  f.b.state = kScatter;
  f.b.countdown = 18;
  // The overlay is drawn later in this same step, at the full 192; the fade begins with the next
  // state.
  f.w.overlay_level = kOverlayFull;
}

void ClearDirectorLayer(uint32_t record) {
  if (record != 0) gp<LayerSpriteEntry>(record)->layer = 0;
}

// A unit on a grid about the unit's position: two inline draws modulo 17.
void GridUnit(const DefeatFrame& f, uint32_t kind, int32_t y_step, int32_t y_base) {
  GuestContext& c = f.c();
  CreationWords& spawn = Creation(c);
  const int32_t u = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 17);
  const int32_t v = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 17);
  spawn.x = AddWrap(f.w.x.get(), MulWrap(u * 8 - 64, kPx));
  spawn.y = AddWrap(f.w.y.get(), MulWrap(MulWrap(v + y_base, y_step), kPx));
  ClearDirectorLayer(c.Call<uint32_t>(sym::SpawnLayerSprite, kind, 12u));
}

void Scatter(const DefeatFrame& f) {
  GuestContext& c = f.c();
  CreationWords& spawn = Creation(c);
  const gp<BurstPosition> pairs = c.Data<BurstPosition>(sym::Composite3DScatterOffsets);
  // Each table position is shifted by a draw less 4, in whole pixels, so the layout stays
  // recognisable without being exact.
  for (uint32_t i = 0; i < kScatterPairs; ++i) {
    const int32_t dx = f.Random(8) - 4;
    spawn.x = AddWrap(AddWrap(f.w.x.get(), pairs[i].x.get()), dx * kPx);
    const int32_t dy = f.Random(8) - 4;
    spawn.y = AddWrap(AddWrap(f.w.y.get(), pairs[i].y.get()), dy * kPx);
    ClearDirectorLayer(c.Call<uint32_t>(sym::SpawnLayerSprite, 3u, 12u));
  }
  spawn.kind = 1;
  spawn.number = 12;
  // Three passes add six grid units to the 34 above, 40 spawn calls in all.
  for (int pass = 0; pass < 3; ++pass) {
    GridUnit(f, 2, 8, -8);
    GridUnit(f, 1, 8, 10);
  }
}

// Called from the last three states, so the fade runs on across their changes: 192 in steps of 3
// takes 64 frames. The level is held at 0 after that, and the step routine then skips the drawing.
void FadeOverlay(PhasedTargetWork& w) {
  const int32_t level = SubWrap(w.overlay_level.get(), kOverlayStep);
  w.overlay_level = level > 0 ? level : 0;
}

// The frame's state step; false when the frame ends without the overlay.
bool DefeatStep(const DefeatFrame& f) {
  GuestContext& c = f.c();
  switch (f.b.state.get()) {
    case kOpen:
      Open(f);
      PartBursts(f);
      break;
    case kPartBursts:
      PartBursts(f);
      break;
    case kArm:
      Arm(f);
      break;
    case kVolleys:
      Volleys(f);
      break;
    case kFlash:
      Flash(f);
      break;
    case kWhite:
      if (StepCountdown(f.b.countdown, 0)) {
        // Reopens nothing by itself: the gate word is cleared here and the countdown zeroed for
        // the explosion state that follows.
        EndSceneGate(c) = 0;
        f.b.countdown = 0;
        f.b.state = kExplosion;
      }
      break;
    case kExplosion:
      if (StepCountdown(f.b.countdown, 0)) Explosion(f);
      break;
    case kScatter:
      FadeOverlay(f.w);
      if (StepCountdown(f.b.countdown, 0)) {
        // The same pair of calls as in the explosion, but with 0 as the last scene argument. The
        // scatter is thrown on this one frame, before the state moves on.
        SetEndScene(c, 1, 1, 0);
        c.Call(sym::SetOwnTaskStateG, f.t.manager, 0u);
        Scatter(f);
        f.b.state = kFade;
        f.b.countdown = 72;
      }
      break;
    case kFade:
      FadeOverlay(f.w);
      if (StepCountdown(f.b.countdown, 0)) {
        EndSceneGate(c) = 0;
        f.b.state = kEnd;
        f.b.countdown = 120;
      }
      break;
    case kEnd:
      FadeOverlay(f.w);
      // Tested before the countdown is stepped, so the dim request goes out while 16 is still
      // left, ahead of the stage request.
      if (f.b.countdown.get() == 16) GameBlock::Fixed(c).top_dim_request() = 1;
      if (StepCountdown(f.b.countdown, 0)) {
        *c.Data<uint8_t>(sym::StageAdvanceRequest) = 1;
        // The state stays at kEnd with its countdown spent, which is why the request is made again
        // on later frames. False also skips the overlay.
        return false;
      }
      break;
    default:
      break;
  }
  return true;
}

}  // namespace c3d_defeat
}  // namespace

uint32_t Composite3DDefeatStarter(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Composite3DDefeatBlock> b = t.TakeMemory<Composite3DDefeatBlock>();
  if (!b) return t.EndWithoutMemory();
  b->state = c3d_defeat::kOpen;
  PhasedTargetWork& w = *t.OwnerWork<PhasedTargetWork>();
  owner->script_running = 0;
  // Positive values drop to 1, while zero and negative ones stay as they are. The cast is what
  // lets a negative word be seen as such.
  if (static_cast<int32_t>(w.word_28.get()) > 0) w.word_28 = 1;
  w.word_32 = 256;
  Word(c, sym::SequenceModeWordB) = 1;
  Word(c, sym::PhaseBFlag) = 1;
  HoldEndFlag(c) = 0;
  // Sent after the mode and phase words are set, so whatever reacts to the broadcast finds the new
  // values.
  c.Call<uint32_t>(sym::PhaseChangeBroadcast);
  t.SwitchTo(sym::Composite3DDefeatStep);
  return 1;
}

uint32_t Composite3DDefeatStep(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const PhaseTask t{c, owner, manager, handle};
  const gp<Composite3DDefeatBlock> b = t.Memory5<Composite3DDefeatBlock>();
  if (!b) return t.EndWithoutMemory();
  const gp<PhasedTargetWork> work = t.OwnerWork<PhasedTargetWork>();
  const c3d_defeat::DefeatFrame f{t, *work, work, *b, Composite3DOrder(owner)};
  if (!c3d_defeat::DefeatStep(f)) return 1;
  // Drawn after the state step, so it shows this frame's level. Both ways out return 1, so the
  // step never ends its own task once it has its memory.
  if (work->overlay_level.get() != 0) DrawWhiteOutOverlay(c, work->overlay_level);
  return 1;
}

XRT_GUEST_ROUTINE(sym::Composite3DDefeatStarter, Composite3DDefeatStarter);
XRT_GUEST_ROUTINE(sym::Composite3DDefeatStep, Composite3DDefeatStep);

}  // namespace orvane::module
