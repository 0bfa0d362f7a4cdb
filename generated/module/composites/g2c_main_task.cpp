// The G2C core's final phase: its parts glow brighter through 34 volleys of
// light objects and particles, turn white, then the core bursts into 64
// table-driven pieces under a full-screen flash, unit records and effects
// scatter around it, the flash fades and the phase asks the stage for its
// next segment every frame from then on.
#include <algorithm>

#include "generated/module/composites/g2c_phase_blocks.h"
#include "generated/module/effects/effect_record.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"

namespace orvane::module {
namespace {
namespace g2c_main {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

// The value is kept in the task block between frames. Each state hands on to the next one down
// this list, except kEnd, which has no successor and keeps running.
enum State : int32_t {
  kStart = 0,
  kWait = 1,
  kArm = 2,
  kFiring = 10,
  kWhiten = 20,
  kHold = 25,
  kBurst = 30,
  kUnits = 34,
  kFade = 35,
  kEnd = 40,
};

constexpr int32_t kVolleys = 34;
constexpr int32_t kVolleyInterval = 4;
constexpr uint32_t kVolleyPoints = 8;
constexpr uint32_t kSecondPieceKind = 6;
constexpr int32_t kGlowMax = 255, kGlowBase = 128, kWhitenStep = 8;
constexpr int32_t kBurstParts = 64, kSparkEvery = 3;
// Positions carry 16 fraction bits, so 0x10000 is one pixel here and in the offsets below.
constexpr int32_t kBurstDrop = 0x100000;  // the burst's pieces start 16 pixels below the core
constexpr int32_t kSparkRise = 0x320000;  // its sparks 50 pixels above that
constexpr int32_t kUnitDrop = 0x400000;   // the scattered units 64 pixels below the core
constexpr uint32_t kUnitOffsets = 16;
// A full flash needs 192 / 3 = 64 fade steps to reach 0. They start in kUnits and carry on through
// kFade, so the flash spans both states.
constexpr int32_t kFlashFull = 192, kFlashStep = 3;
constexpr uint32_t kCameraSceneWord = 4;  // the camera words' fifth, set from the module value

// What one frame's step works from: the core's position and drawing order, copied before the step
// runs. It holds references to the run and the task block, so it must not be kept past the frame.
struct MainFrame {
  const G2CPhaseRun& r;
  G2CMainTaskBlock& b;
  int32_t x0, y0, p;
};

// Takes no position: the creation words must hold it before the call. The result is a guest
// address that can be 0, so test it before writing fields.
gp<DebrisRecord> SpawnLight(GuestContext& c, uint32_t kind, int32_t order) {
  return gp<DebrisRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, order));
}
void Throw(GuestContext& c, gp<DebrisRecord> r, int32_t speed, int32_t angle) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, r.address(), speed, angle);
}
// The floor at 0 lets later states keep calling this after the flash has gone.
void FadeFlash(G2CWorkArea& w) { w.flash_level = std::max(SubWrap(w.flash_level.get(), kFlashStep), 0); }

// The three opening bursts, tied to the final phase's link, from the pair
// the frame started with.
void OpeningBursts(const MainFrame& e) {
  GuestContext& c = e.r.t.c;
  const gp<G2CWorkArea> w = e.r.w;
  // The position is passed by guest address, so it lives on the guest stack. It is valid only
  // while this frame object is in scope, which covers all three calls below.
  StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  const gp<BurstPosition> at = frame.Alloc<BurstPosition>();
  at->x = e.x0;
  at->y = e.y0;
  const uint32_t link = TriBlockRequestOf(w, G2CWorkArea::kFinalPhase).address();
  struct Burst {
    DataSymbol table;
    uint32_t count;
    int32_t order;
  };
  const Burst bursts[] = {
      {sym::G2CFinalOpeningBurst, 4, AddWrap(e.p, 1)}, {sym::G2CSideBurstA, 6, e.p}, {sym::G2CSideBurstB, 6, e.p}};
  for (const Burst& burst : bursts) {
    c.Call<uint32_t>(sym::G2CSpawnBurstB, w.address(), link, c.Address(burst.table), burst.count, at, burst.order,
                     w->start_layer.get());
  }
}

// Runs once, and Wait follows in the same frame, so the timers set here lose their first count at
// once.
void Start(const MainFrame& e) {
  GuestContext& c = e.r.t.c;
  G2CWorkArea& w = *e.r.w;
  c.Call(sym::PushSoundCommandC, 5u, 95u, 50u, 35u);
  c.Call<uint32_t>(sym::EnsureMainTask, e.r.t.manager, c.Address(sym::StartMainTaskCruiseBodyB), 0u);
  OpeningBursts(e);
  // This timer starts at 34 or more and the other two near 10 and 16, so it alone decides how long
  // the wait lasts.
  e.b.timer = e.r.Random(4) + 34;
  e.b.second_timer = e.r.Random(4) + 10;
  e.b.third_timer = e.r.Random(4) + 16;
  w.speed = 32;
  w.direction = (e.r.Random(8) + 60) & static_cast<int32_t>(kAngleMask);
  e.b.state = kWait;
}

void Wait(const MainFrame& e) {
  // Only positive timers are stepped, so none drops below 0 and the sum is 0 only when all three
  // have run out.
  be<int32_t>* timers[] = {&e.b.timer, &e.b.second_timer, &e.b.third_timer};
  int32_t sum = 0;
  for (be<int32_t>* t : timers) {
    if (t->get() > 0) *t = t->get() - 1;
    sum = AddWrap(sum, t->get());
  }
  if (sum != 0) return;
  e.b.timer = 0;
  e.b.state = kArm;
}

void Arm(const MainFrame& e) {
  if (!StepCountdown(e.b.timer, 0)) return;
  G2CWorkArea& w = *e.r.w;
  e.b.volley_countdown = 0;
  e.b.volley_interval = kVolleyInterval;
  // The volleys start at a random offset pair but always at kind 0, so the places vary from run to
  // run while the order of kinds is fixed. With 34 volleys over 8 kinds, kinds 0 and 1 come up
  // five times and the other six four times.
  e.b.offset_index = e.r.Random(7);
  e.b.kind_index = 0;
  e.b.volleys_left = kVolleys;
  e.b.state = kFiring;
  w.sound_interval = 4;
  w.sound_countdown = 4;
}

// One volley: two pieces from the next offset pair with the next kind, a
// spark near the core, and the kind's particles.
void Volley(const MainFrame& e) {
  GuestContext& c = e.r.t.c;
  G2CMainTaskBlock& b = e.b;
  // The unsigned remainder keeps both indices within the 8 table entries whatever the block holds.
  const uint32_t j = static_cast<uint32_t>(b.offset_index.get()) % kVolleyPoints;
  const uint32_t k = static_cast<uint32_t>(b.kind_index.get()) % kVolleyPoints;
  const BurstPosition& offset = c.Data<BurstPosition>(sym::G2CVolleyOffsets)[j];
  const DebrisEntry& kind = c.Data<DebrisEntry>(sym::G2CVolleyKinds)[k];
  // Only the horizontal offset is halved: a pair of 32 and 32 pixels places the pieces 16 across
  // and 32 down.
  const int32_t sx = AddWrap(e.x0, offset.x.get() / 2);
  const int32_t sy = AddWrap(e.y0, offset.y.get());
  const int32_t a = e.r.Random(511);
  ThrowVolleyPieces(c, {kind.kind, kind.value, kSecondPieceKind, sx, sy, SubWrap(e.x0, 16 * 0x10000),
                        SubWrap(e.y0, 16 * 0x10000), e.p, a});

  // Stepped once a volley, not once a frame. Wait has already run this timer down to 0.
  if (StepCountdown(b.second_timer, 0)) b.second_timer = e.r.Random(5) + 40;
  b.offset_index = static_cast<int32_t>((j + 1) % kVolleyPoints);
  b.kind_index = static_cast<int32_t>((k + 1) % kVolleyPoints);

  if (kind.particle_count.get() > 0) {
    SpawnPoolEffects(c, sym::SpawnPooledEffect, kind.particle_kind, kind.particle_count, AddWrap(e.p, 1),
                     AddWrap(e.x0, kind.offset_x.get()), AddWrap(e.y0, kind.offset_y.get()), [&](uint32_t r) {
                       if (r != 0) gp<BurstSpark>(r)->word_26 = static_cast<uint16_t>(a);
                     });
  }
}

void Volleys(const MainFrame& e) {
  GuestContext& c = e.r.t.c;
  G2CWorkArea& w = *e.r.w;
  // The sound has its own countdown and is stepped before the early return below, so it goes on in
  // the frames between volleys.
  if (StepCountdown(w.sound_countdown, 0)) {
    w.sound_countdown = w.sound_interval.get();
    if (e.r.Random(1) == 0)
      c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
    else
      c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  }
  if (!StepCountdown(e.b.volley_countdown, 0)) return;
  e.b.volley_countdown = e.b.volley_interval.get();
  Volley(e);
  // The parts are painted at the level plus 128, so a level of 10 gives 138. Both change only on a
  // frame that fires a volley.
  w.glow_level = std::min(AddWrap(w.glow_level.get(), 1), kGlowMax);
  G2CGreyParts(w, AddWrap(w.glow_level.get(), kGlowBase));
  e.b.volleys_left = SubWrap(e.b.volleys_left.get(), 1);
  if (e.b.volleys_left.get() > 0) return;
  e.b.timer = 16;
  w.glow_level = SubWrap(kGlowBase, w.glow_level.get());
  e.b.state = kWhiten;
}

void Whiten(const MainFrame& e) {
  G2CWorkArea& w = *e.r.w;
  // The level is held until the timer runs out and only then climbs, but the parts are repainted
  // on every frame of this state.
  if (e.b.timer.get() > 0) {
    e.b.timer = e.b.timer.get() - 1;
  } else {
    w.glow_level = AddWrap(w.glow_level.get(), kWhitenStep);
    // The climb in steps of 8 can overshoot, so the level is clamped: 250 goes to 258 and is set
    // back to 255.
    if (w.glow_level.get() >= kGlowMax) {
      w.glow_level = kGlowMax;
      e.b.timer = 16;
      e.b.state = kHold;
      SetEndScene(e.r.t.c, 1, 1, 0);
    }
  }
  G2CGreyParts(w, w.glow_level);
}

// The burst: the 64 pieces of the table with their sparks and particles,
// the fixed burst, and the flash at its full level.
void Burst(const MainFrame& e) {
  GuestContext& c = e.r.t.c;
  G2CWorkArea& w = *e.r.w;
  // The creation words are shared by the spawn calls, so position, kind and number are written
  // anew for each piece before it is spawned.
  CreationWords& spawn = Creation(c);
  c.Call(sym::PushSoundCommandC, 5u, 97u, 70u, 37u);
  c.Call(sym::PushSoundCommandC, 6u, 103u, 70u, 50u);
  const int32_t q = AddWrap(e.p, 4), q1 = AddWrap(q, 1);
  // A piece uses half its vertical offset and its particles the whole. With an offset of 32 pixels
  // the piece starts 16 + 16 = 32 pixels below the core and its particles 16 + 32 = 48 below.
  const int32_t x = w.x, yb = AddWrap(w.y.get(), kBurstDrop);
  const gp<FinalDebrisRecord> table = c.Data<FinalDebrisRecord>(sym::G2CBurstParts);
  for (int32_t i = 0; i < kBurstParts; ++i) {
    const FinalDebrisRecord& d = table[i];
    spawn.number = static_cast<uint32_t>(q);
    spawn.x = AddWrap(x, d.offset_x.get());
    spawn.y = AddWrap(yb, d.offset_y.get() / 2);
    spawn.kind = d.kind;
    const gp<DebrisRecord> piece = SpawnLight(c, d.kind, q);
    if (piece) piece->value = d.value.get() & 0xFFFF;
    const int32_t speed = AddWrap(AddWrap(d.speed_factor.get(), e.r.Random(16)), 16);
    const int32_t direction = SubWrap(AddWrap(d.direction.get(), e.r.Random(16)), 40);
    Throw(c, piece, speed, direction);
    // Drawn outside the null test, so each of the 64 entries uses the same number of draws here
    // even if its piece could not be made.
    const int32_t bit = e.r.Random(1);
    if (piece) {
      piece->link = 0;
      piece->look = AddWrap(d.look.get(), bit);
      piece->alpha = 112;
      piece->word_164 = 1;
      piece->word_168 = 0;
      piece->word_172 = 0;
      piece->mark = d.mark.get();
    }
    // Holds for i = 0, 3, up to 63, which gives 22 shards for the 64 pieces. They start 50 - 16 =
    // 34 pixels above the core.
    if (i % kSparkEvery == 0) ThrowBurstShard(c, x, SubWrap(yb, kSparkRise), q1);
    SpawnSeededEffects(c, sym::SpawnPooledEffect, d.effect_kind, d.effect_count, q1, AddWrap(x, d.offset_x.get()),
                       AddWrap(yb, d.offset_y.get()));
  }
  c.Call<uint32_t>(sym::G2CSpawnBurstFixed, e.r.w.address() + offsetof(G2CWorkArea, x), q1, w.start_layer.get());
  w.speed = 48;
  // The draw is centred on angle 0, and the mask wraps a negative result to just below a full
  // turn.
  w.direction = (e.r.Random(8) - 4) & static_cast<int32_t>(kAngleMask);
  Word(c, sym::CameraTableState, 0) = 4;
  Word(c, sym::CameraTableState, 1) = 0;
  SetEndScene(c, 1, 1, 1);
  Word(c, sym::CameraTableState, kCameraSceneWord) = Word(c, sym::G2CFlashSceneValue).get();
  e.b.state = kUnits;
  e.b.timer = 18;
  // The overlay is drawn after the step, so the flash shows at 192 on this very frame. Fading
  // begins with the next one, in Units.
  w.flash_level = kFlashFull;
}

// The position of a scattered unit or effect: the offset pair, 64 pixels
// down, and up to 4 pixels either way.
void UnitPosition(const MainFrame& e, const BurstPosition& offset) {
  const G2CWorkArea& w = *e.r.w;
  CreationWords& spawn = Creation(e.r.t.c);
  // Two fresh draws on each call, so a sprite and an effect made from the same offset pair need
  // not land on the same spot.
  const int32_t a = e.r.Random(8), b = e.r.Random(8);
  spawn.x = AddWrap(AddWrap(w.x.get(), offset.x.get()), (a - 4) * 0x10000);
  spawn.y = AddWrap(AddWrap(AddWrap(w.y.get(), kUnitDrop), offset.y.get()), (b - 4) * 0x10000);
}

// Accepts 0, the result of a spawn that made nothing, so callers can pass the result straight in.
void ClearUnitLayer(uint32_t r) {
  if (r != 0) gp<LayerSpriteEntry>(r)->layer = 0;
}

// One scattered unit: two inline draws place it on a grid of 6-pixel steps
// about the core.
void ScatterUnit(const MainFrame& e, int32_t kind, uint32_t order) {
  GuestContext& c = e.r.t.c;
  const G2CWorkArea& w = *e.r.w;
  CreationWords& spawn = Creation(c);
  // Each draw gives 0 to 16. Across, u = 0 is 48 pixels left of the core, 8 is level with it and
  // 16 is 48 right. Down, v = 0 to 16 gives 0 to 96 pixels, plus the 16 of the drop.
  const int32_t u = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 17);
  const int32_t v = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % 17);
  spawn.x = AddWrap(w.x.get(), (3 * u - 24) * 0x20000);
  spawn.y = AddWrap(AddWrap(w.y.get(), 3 * v * 0x20000), kBurstDrop);
  ClearUnitLayer(c.Call<uint32_t>(sym::SpawnLayerSprite, kind, order));
}

void Units(const MainFrame& e) {
  GuestContext& c = e.r.t.c;
  G2CWorkArea& w = *e.r.w;
  // Comes before the countdown test so that the flash also fades on the frames that only wait.
  FadeFlash(w);
  if (!StepCountdown(e.b.timer, 0)) return;
  SetEndScene(c, 1, 1, 0);
  c.Call<uint32_t>(sym::SuspendAssembly4Base, e.r.t.manager);
  const gp<BurstPosition> offsets = c.Data<BurstPosition>(sym::G2CUnitOffsets);
  for (uint32_t i = 0; i < kUnitOffsets; ++i) {
    UnitPosition(e, offsets[i]);
    ClearUnitLayer(c.Call<uint32_t>(sym::SpawnLayerSprite, 3u, 12u));
  }
  const DefeatRequest& link = *TriBlockRequestOf(e.r.w, G2CWorkArea::kFinalPhase);
  // The second set of 16 effects appears only when damage ended the phase and the hitter word is
  // 0. Any other ending leaves just the sprites.
  if (link.kind.get() == kPhaseEndedByDamage && link.hitter_word_20.get() == 0) {
    for (uint32_t i = 0; i < kUnitOffsets; ++i) {
      UnitPosition(e, offsets[i]);
      const uint32_t r = c.Call<uint32_t>(sym::SpawnEffect, 3u, e.p, 0u);
      if (r != 0) EffectRecord(r)->shift_index = w.start_layer.get();
    }
  }
  // ScatterUnit writes only the position words, so the kind and number set here hold for all six
  // units of the three passes.
  Creation(c).kind = 1;
  Creation(c).number = 13;
  for (int pass = 0; pass < 3; ++pass) {
    ScatterUnit(e, 2, 12);
    ScatterUnit(e, 1, 13);
  }
  e.b.state = kFade;
  e.b.timer = 72;
}

// The frame's step; false when the frame ends without the flash.
bool MainStep(const MainFrame& e) {
  GuestContext& c = e.r.t.c;
  G2CWorkArea& w = *e.r.w;
  G2CMainTaskBlock& b = e.b;
  switch (b.state.get()) {
    case kStart:
      Start(e);
      Wait(e);
      break;
    case kWait:
      Wait(e);
      break;
    case kArm:
      Arm(e);
      break;
    case kFiring:
      Volleys(e);
      break;
    case kWhiten:
      Whiten(e);
      break;
    case kHold:
      if (StepCountdown(b.timer, 0)) {
        EndSceneGate(c) = 0;
        b.timer = 0;
        b.state = kBurst;
      }
      break;
    case kBurst:
      if (StepCountdown(b.timer, 0)) Burst(e);
      break;
    case kUnits:
      Units(e);
      break;
    case kFade:
      FadeFlash(w);
      if (StepCountdown(b.timer, 0)) {
        EndSceneGate(c) = 0;
        b.state = kEnd;
        b.timer = 120;
      }
      break;
    case kEnd:
      FadeFlash(w);
      // Tested before the timer is stepped, while it counts down from 120, so the dimming is
      // requested shortly ahead of the segment request.
      if (b.timer.get() == 16) GameBlock::Fixed(c).top_dim_request() = 1;
      if (StepCountdown(b.timer, 0)) {
        *c.Data<uint8_t>(sym::StageSegmentRequest) = 1;
        // The state stays kEnd, so the segment request is repeated on later frames. The false
        // result skips the overlay, whose level has long been 0.
        return false;
      }
      break;
    default:
      break;
  }
  return true;
}

uint32_t G2CMainTaskStarter(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const G2CPhaseRun r(c, owner, manager, handle);
  const gp<G2CMainTaskBlock> b = r.t.TakeMemory<G2CMainTaskBlock>();
  if (!b) return r.t.EndWithoutMemory();
  // Only the state needs a value before the switch: Start sets the three timers and Arm the volley
  // fields before they are read.
  b->state = kStart;
  owner->script_running = 0;
  G2CWorkArea& w = *r.w;
  // Only a positive count is brought to 1; 0 or less is left as it is.
  if (w.word_16.get() > 0) w.word_16 = 1;
  w.motion_word = 0;
  w.phase_task_active = 1;
  Word(c, sym::EnemyDefeatWord) = 1;
  // The entry's Start sets this flag to 1; the final phase clears it.
  HoldEndFlag(c) = 0;
  Word(c, sym::EnemyDefeatWordB) = 1;
  c.Call<uint32_t>(sym::StopSlot0AndFlagEntries);
  r.t.SwitchTo(sym::G2CMainTask);
  return 1;
}

uint32_t G2CMainTask(GuestContext& c, gp<ObjectRecord> owner, gp<TaskManager> manager, uint32_t handle) {
  const G2CPhaseRun r(c, owner, manager, handle);
  const gp<G2CMainTaskBlock> b = r.t.Memory5<G2CMainTaskBlock>();
  if (!b) return r.t.EndWithoutMemory();
  // The position and order are read before the step, so all of it works from the same values.
  const MainFrame e{r, *b, r.w->x, r.w->y, r.Order()};
  if (!MainStep(e)) return 1;
  // The level is read again here because the step may just have raised or faded it.
  if (r.w->flash_level.get() != 0) DrawWhiteOutOverlay(c, r.w->flash_level);
  return 1;
}

}  // namespace g2c_main
}  // namespace

// The starter switches to the task through its symbol, so both routines have to be registered.
XRT_GUEST_ROUTINE(sym::G2CMainTaskStarter, g2c_main::G2CMainTaskStarter);
XRT_GUEST_ROUTINE(sym::G2CMainTask, g2c_main::G2CMainTask);

}  // namespace orvane::module
