// The shutter pod: a child of the three-phase core that opens, fires the
// volley programme of the game mode while it drifts or flies toward the
// player, and speeds away. Its hits add to the core's damage total; in
// modes 1 and 2 it takes no damage itself until its volleys are over.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/core_escorts.h"
#include "generated/module/enemies/group3_object_shots.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// Runs one pod from spawn to removal around a single work record. The init copies the spawn words
// into the record, picks a programme by game mode and installs that programme's volley routine as
// the object's second update. The volley routine steps the phase, the animation frame, the speed
// and the shots, while the main update turns speed and direction into movement and the draw reads
// position, frame and fade. The pod can end in the update, when the core's state calls for it, or
// in the hit handler, when its health runs out. Both paths break the pod up first and remove it
// second, because the break-up still reads the record.
struct ShutterPodWork {
  static constexpr uint32_t kSize = 188;

  // The parent's work address is kept beside its object address because LiveParentCore takes both.
  // Go through that call for each access to the core instead of following a stored address, since
  // the core can be gone before the pod.
  be<uint32_t> parent_work;
  be<uint32_t> parent;
  be<int32_t> spawn_word;
  be<int32_t> form;  // 0 opening, 1 open
  // The hit nodes are given the address of x, not a copy, so y has to stay directly behind it.
  be<int32_t> x, y;  // 16.16; both nodes follow this pair
  be<int32_t> offset_x, offset_y;
  be<int32_t> offset_length;
  be<int32_t> offset_direction;
  be<int32_t> frame;
  be<int32_t> frame_countdown;
  be<int32_t> frame_reload;
  uint8_t unused_52[4];
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> pause_countdown;
  be<int32_t> pause_reload;
  be<int32_t> volley_countdown;
  be<int32_t> volley_reload;
  be<int32_t> volleys_left;  // 0 between bursts
  be<int32_t> volleys;
  uint8_t unused_88[8];
  be<int32_t> bursts_left;
  be<int32_t> bursts;
  be<int32_t> spread_speed;
  be<int32_t> sweep;
  be<int32_t> sweep_start;
  be<int32_t> sweep_step;
  be<int32_t> done;  // kPodDone once the programme is over
  be<int32_t> aim;
  be<int32_t> line_speed;
  be<int32_t> line_shots_left;
  be<int32_t> line_shots;
  be<int32_t> health;
  be<int32_t> start_health;
  be<uint32_t> object;
  be<int32_t> phase;  // PodPhase
  // Counts calls between speed steps while the pod leaves.
  be<int32_t> phase_counter;
  be<uint32_t> scroll_index;
  be<uint32_t> entry;
  be<uint32_t> tint;
  be<int32_t> flashes;
  // Nonzero keeps hits from lowering health, but the core still counts them.
  be<uint32_t> immune;
  be<int32_t> facing;  // +1 or -1
  be<int32_t> fade_in;
};
XRT_CHECK_OFFSET(ShutterPodWork, x, 16);
XRT_CHECK_OFFSET(ShutterPodWork, frame, 40);
XRT_CHECK_OFFSET(ShutterPodWork, speed, 56);
XRT_CHECK_OFFSET(ShutterPodWork, volleys, 84);
XRT_CHECK_OFFSET(ShutterPodWork, bursts_left, 96);
XRT_CHECK_OFFSET(ShutterPodWork, done, 120);
XRT_CHECK_OFFSET(ShutterPodWork, health, 140);
XRT_CHECK_OFFSET(ShutterPodWork, object, 148);
XRT_CHECK_OFFSET(ShutterPodWork, immune, 176);
XRT_CHECK_OFFSET(ShutterPodWork, fade_in, 184);
XRT_CHECK_SIZE(ShutterPodWork, ShutterPodWork::kSize);
// Ties the field to the shared constant, so that moving entry within the record stops the build
// instead of leaving users of the constant with a wrong offset.
static_assert(offsetof(ShutterPodWork, entry) == kPodEntryOffset);

// The phase only goes forward. The mode 0 routine stops at kPodVolleys and never sets kPodLeaving;
// its pod just keeps flying on its course.
enum PodPhase : int32_t { kPodOpening = 0, kPodVolleys = 1, kPodLeaving = 2 };
constexpr int32_t kPodDone = 2;

// The spawn words the parent leaves: from +132 on.
struct PodSpawnWords {
  // Pads the view so that spawn_word lands 12 bytes into the object's parameters.
  uint8_t spawner_owned_120[12];
  be<int32_t> spawn_word;
  be<int32_t> facing;
  be<uint32_t> parent;
  be<int32_t> speed_base;
};
XRT_CHECK_OFFSET(PodSpawnWords, spawn_word, 12);
XRT_CHECK_OFFSET(PodSpawnWords, speed_base, 24);

constexpr int32_t kPodDrawOrder = 127;
constexpr int32_t kPodOffsetLength = 1536, kPodOffsetDirection = 206;
constexpr int32_t kPodStartSpeed = 2, kPodStartDirection = 256;
constexpr int32_t kPodOpeningFrames = 12, kPodOpenFrames = 16;
constexpr int32_t kPodOpenCounter = 120;
constexpr int32_t kPodTopSpeed = 16;
constexpr int32_t kPodFadeInStep = 4, kPodFullFadeIn = 192;
constexpr uint32_t kPodSpreadKind = 18, kPodLineKind = 39, kPodSweepKind = 146;

// What the init sets up per mode (and, in mode 2, by the player-state byte).
struct PodProgramme {
  int32_t health;
  uint32_t immune;
  // The countdowns fire on passing below zero, so a reload of n means n + 1 calls: 44 here gives a
  // burst start on the 45th call after the previous burst.
  int32_t pause;
  // Same rule as the pause: 1 fires on every second call, 6 on every seventh.
  int32_t volley;
  int32_t volleys;
  int32_t bursts;
  // Mask and unit together span one turn of 512 angle units: 32 * 16 in the coarse programmes, 128
  // * 4 in the slow one. Change them as a pair.
  uint32_t sweep_mask;
  int32_t sweep_unit;
  // 0 and 1 both step the frame on each call, because StepPodFrame acts once the countdown is at
  // or below zero.
  int32_t frame_period;
  CodeSymbol routine;
};
constexpr PodProgramme kPodMode0{256, 0, 40, 1, 5, 1, 31, 16, 0, sym::ShutterPodVolleyA};
constexpr PodProgramme kPodMode1{128, 1, 44, 1, 9, 2, 31, 16, 1, sym::ShutterPodVolleyB};
constexpr PodProgramme kPodMode2Fast{128, 1, 24, 1, 11, 3, 31, 16, 1, sym::ShutterPodVolleyC};
constexpr PodProgramme kPodMode2Slow{128, 1, 24, 6, 4, 3, 127, 4, 1, sym::ShutterPodVolleyC};

gp<ShutterPodWork> PodOf(gp<ObjectRecord> object) { return gp<ShutterPodWork>(object->work_address); }

// Sets one hit shape of the chain. The extents are measured from the followed position, the same
// to left and right but separate above and below.
void SetUpPodNode(gp<HitEntry> entry, uint32_t k, uint32_t position, uint32_t on, int32_t across, int32_t below,
                  int32_t above) {
  const gp<HitShape> node = LayoutCell(entry, k);
  if (!node) return;  // a chain shorter than asked for
  node->params.position = position;
  node->params.flags = on;
  node->params.extent_right = across;
  node->params.extent_left = across;
  node->params.extent_down = below;
  node->params.extent_up = above;
}

void ShutterPodInit(GuestContext& c, gp<ObjectRecord> object) {
  // A zero address means there is no record to write to, so the init stops before touching
  // anything else.
  const uint32_t work_address = TakeWorkOrLeave(c, object, ShutterPodWork::kSize, sym::ShutterPodInit);
  if (work_address == 0) return;
  ShutterPodWork& w = *gp<ShutterPodWork>(work_address);
  const PodSpawnWords& spawn = *reinterpret_cast<const PodSpawnWords*>(object->parameters);
  object->draw_order = kPodDrawOrder;

  w.x = object->x.get();
  w.y = object->y.get();
  w.spawn_word = spawn.spawn_word.get();
  w.facing = spawn.facing.get();
  const gp<ObjectRecord> parent(spawn.parent);
  w.parent_work = parent ? parent->work_address.get() : 0;
  w.parent = spawn.parent.get();
  w.phase = kPodOpening;
  w.offset_x = 0;
  w.fade_in = 0;
  w.object = object.address();
  w.scroll_index = 2;
  w.offset_y = 64;
  w.offset_direction = kPodOffsetDirection;
  w.offset_length = kPodOffsetLength;
  w.direction = kPodStartDirection;
  w.speed = kPodStartSpeed;

  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionGroup, 2u, 0u));
  // Stored even when it is zero. The pod then runs on without hit shapes, since only the set-up
  // below depends on the entry.
  w.entry = entry.address();
  if (entry) {
    entry->context = object.address();
    entry->handler = c.Address(sym::ShutterPodHit);
    entry->enabled = 1;
    const uint32_t position = work_address + static_cast<uint32_t>(offsetof(ShutterPodWork, x));
    SetUpPodNode(entry, 0, position, 1, 4, 16, 8);
    SetUpPodNode(entry, 1, position, 0, 12, 28, 16);
  }

  const GameBlock block = GameBlock::Current(c);
  const PodProgramme* p = nullptr;
  switch (block->mode.get()) {
    case 0:
      p = &kPodMode0;
      break;
    case 1:
      p = &kPodMode1;
      break;
    case 2:
      // The byte is read here once to choose counts and timing, and again at each volley to choose
      // the pattern, so a change in between alters the pattern but not the programme.
      p = block->fire_anywhere != 0 ? &kPodMode2Fast : &kPodMode2Slow;
      break;
    default:
      break;  // no health and no volleys
  }
  if (p != nullptr) {
    const int32_t k = w.facing;
    w.health = p->health;
    w.immune = p->immune;
    w.pause_countdown = 0;
    w.pause_reload = p->pause;
    w.volley_countdown = p->volley;
    w.volley_reload = p->volley;
    w.volleys_left = 0;
    w.volleys = p->volleys;
    w.bursts_left = p->bursts;
    w.bursts = p->bursts;
    // Starts the sweep one step before angle 0, on the side that the step then crosses. With
    // facing +1 and mask 31, -1 & 31 = 31, times 16 gives 496, and the step is +16; with facing -1
    // the start is 16 and the step -16.
    const int32_t start = static_cast<int32_t>(static_cast<uint32_t>(SubWrap(0, k)) & p->sweep_mask) * p->sweep_unit;
    w.sweep = start;
    w.sweep_start = start;
    w.sweep_step = MulWrap(k, p->sweep_unit);
    w.frame_countdown = p->frame_period;
    w.frame_reload = p->frame_period;
    // Only this programme flies at the player. The direction set here replaces the default of 256,
    // and is not aimed again later.
    if (p == &kPodMode0) {
      w.line_shots_left = 1;
      w.line_shots = 1;
      // The first aim is taken from the core's position, or from the pod's
      // own where the core is no longer there.
      const gp<ThreePhaseCoreWork> core = LiveParentCore(w.parent, w.parent_work);
      const int32_t ax = core ? core->x.get() : w.x.get();
      const int32_t ay = core ? core->y.get() : w.y.get();
      w.direction = static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object.address(), ax, ay));
      // A speed base of 4, for example, gives 2 * 4 - 20 = -12.
      const int32_t speed = SubWrap(MulWrap(2, spawn.speed_base.get()), 20);
      w.spread_speed = speed;
      w.line_speed = speed;
    }
    object->second_update = c.Address(p->routine);
  }
  // Has to follow the programme set-up, as the update compares health with a quarter of this
  // value: below 64 of 256 in mode 0, below 32 of 128 in modes 1 and 2.
  w.start_health = w.health.get();
  SetClassRoutines(c, object, sym::ShutterPodUpdate, sym::ShutterPodDraw, sym::ReleaseListedEntryB);
}

// Spawns four effects at the pod's place and credits the kill when the core's phase was ended by
// damage. It leaves the pod itself in place; both callers follow it with RemoveEscort.
void ShutterPodBreakUp(GuestContext& c, gp<ShutterPodWork> work) {
  const ShutterPodWork& w = *work;
  const gp<ObjectRecord> object(w.object);
  const int32_t v = EscortLayer(object);
  const gp<ThreePhaseCoreWork> core = LiveParentCore(w.parent, w.parent_work);
  const uint32_t signal = ParentRequestKind(core, kPodRequest);
  if (signal == kPhaseRunning) c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u);
  const int32_t d = DrawFragmentSpread(c);

  PlaceEscortSpawn(c, w.x, w.y);
  const gp<DelayedEffectRecord> first(c.Call<uint32_t>(sym::SpawnPoolObject, 1u, v));
  // Both draws are made before the null check, so a failed spawn does not shift the random numbers
  // that later code receives.
  const uint32_t t2 = AdvanceRandomSeed(c) >> 16;
  const uint32_t t3 = AdvanceRandomSeed(c) >> 16;
  if (first) {
    // Speed falls in 14 to 18, and the direction within 8 units either side of the pod's own.
    LaunchFragment(c, first, static_cast<int32_t>(t2 % 5) + 14,
                   AddWrap(w.direction, static_cast<int32_t>(t3 % 17) - 8));
    first->start_delay = 1;
    first->alpha = 64;
  }
  if (signal == kPhaseEndedByDamage) {
    // The core is dereferenced without a check of its own. This relies on ParentRequestKind giving
    // this result only for a core that is present.
    const DefeatRequest& r = core->requests[kPodRequest];
    LinkKill(c, first.address(), object->class_word.get(), r.hitter_word_20.get(), r.hitter.get(),
           r.hitter_word_164.get(), r.hitter_word_176.get());
  }

  const gp<DelayedEffectRecord> second(c.Call<uint32_t>(sym::SpawnPoolObject, 4u, v));
  LaunchFragment(c, second, w.speed, AddWrap(w.direction, 4 * d));
  if (second) second->alpha = 144;

  const gp<DelayedEffectRecord> third(c.Call<uint32_t>(sym::SpawnPoolObject, 0u, v));
  LaunchFragment(c, third, w.speed.get() / 2, w.direction);
  if (third) {
    third->start_delay = 2;
    third->alpha = 80;
  }

  CreationWords& spawn = Creation(c);
  spawn.number = static_cast<uint32_t>(v);
  spawn.kind = 0;
  const gp<DelayedEffectRecord> fourth(c.Call<uint32_t>(sym::SpawnPoolObject, 0u, v));
  // Keeps multiples of 8 from 0 to 504, that is 64 possible directions. Like the draws above, it
  // is taken whether or not the spawn succeeded.
  const uint32_t angle = ((AdvanceRandomSeed(c) >> 16) >> 5) & 0x1F8;
  if (fourth) {
    LaunchFragment(c, fourth, 20, static_cast<int32_t>(angle));
    fourth->start_delay = 1;
    fourth->alpha = 64;
  }

  if (signal == kPhaseEndedByDamage && core->requests[kPodRequest].hitter_word_20.get() == 0) {
    SpawnEscortEffect(c, w.x, w.y);
  }
}

void ShutterPodUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ShutterPodWork> work = PodOf(object);
  ShutterPodWork& w = *work;
  const gp<ThreePhaseCoreWork> core = LiveParentCore(w.parent, w.parent_work);
  // Checked before any movement. After RemoveEscort the record must not be used again, hence the
  // return.
  if (EscortEnds(c, core, kPodRequest)) {
    ShutterPodBreakUp(c, work);
    RemoveEscort(c, object, gp<HitEntry>(w.entry));
    return;
  }
  MoveEscort(c, w.x, w.y, w.scroll_index, w.speed, w.direction, 0, 0);
  SetOffsetPair(c, w.offset_x, w.offset_y, w.offset_length, w.offset_direction);
  KeepEscortOnScreen(c, object, w.x, w.y, gp<HitEntry>(w.entry), w.tint, w.flashes,
                     w.health.get() < w.start_health.get() / 4);
}

// ---- [volleys] ----------------------------------------------------------------

// One step of the animation frame; from the opening on it wraps at 16.
void StepPodFrame(ShutterPodWork& w, int32_t step, bool wrap) {
  // The countdown is reloaded only when a step is taken, so a new frame_reload takes effect from
  // the next step unless the countdown is set with it, as the opening does.
  w.frame_countdown = SubWrap(w.frame_countdown, 1);
  if (w.frame_countdown.get() > 0) return;
  w.frame = AddWrap(w.frame, step);
  w.frame_countdown = w.frame_reload.get();
  if (wrap && w.frame.get() == kPodOpenFrames) w.frame = 0;
}

// The opening: when its last frame is reached the pod is open and in its
// volley phase.
void StepPodOpening(ShutterPodWork& w, int32_t step) {
  StepPodFrame(w, step, false);
  // This tests for equality, so the step has to divide 12. Mode 0 steps by 2 and opens in six
  // calls; modes 1 and 2 step by 1 and take twelve.
  if (w.frame.get() != kPodOpeningFrames) return;
  // The frame restarts at 0 together with the change of form, because the two forms index
  // different sprite runs and offset tables.
  w.frame = 0;
  w.form = 1;
  w.frame_reload = 1;
  w.frame_countdown = 1;
  w.phase_counter = kPodOpenCounter;
  w.phase = kPodVolleys;
}

// The phases of the pods that fly past (modes 1 and 2).
void StepPassingPod(ShutterPodWork& w) {
  switch (w.phase.get()) {
    case kPodOpening:
      StepPodOpening(w, 1);
      break;
    case kPodVolleys:
      StepPodFrame(w, 1, true);
      // This sideways drift comes on top of the movement that the main update makes from speed and
      // direction.
      w.x = AddWrap(w.x, w.facing.get() >= 0 ? kUnit : -kUnit);
      // The shooting step runs after this one within the same call, so the pod starts to leave on
      // the call after its last volley.
      if (w.done.get() == kPodDone) {
        w.phase_counter = 1;
        w.phase = kPodLeaving;
      }
      break;
    case kPodLeaving:
      StepPodFrame(w, 1, true);
      w.phase_counter = SubWrap(w.phase_counter, 1);
      // Reloading with 1 makes this true on every second call, so the leaving pod gains one unit
      // of speed per two calls.
      if (w.phase_counter.get() < 0) {
        w.phase_counter = 1;
        w.speed = AddWrap(w.speed, 1);
      }
      break;
    default:
      break;
  }
}

enum class PodVolley { kA, kB, kC };

// Fills the parameter block for the sweep shots. Two words depend on n, the volleys already fired
// in this burst: for n = 0 the fourth word is 32 and the seventh is the emitter speed minus 32;
// for n = 2 they are 48 and the emitter speed minus 28.
void FillEscortBulletBlock(GuestContext& c, const ShutterPodWork& w, gp<EscortBulletBlock> block) {
  const int32_t n = SubWrap(w.volleys, w.volleys_left);
  const int32_t words[11] = {
      -1,
      2,
      2,
      MulWrap(AddWrap(n, 4), 8),
      0,
      1,
      AddWrap(SubWrap(MulWrap(2, n), 32), static_cast<int32_t>(Word(c, sym::EmitterShotSpeed).get())),
      3,
      3,
      256,
      0};
  for (uint32_t i = 0; i < 11; ++i) block->words[i] = words[i];
}

void FireSweepShot(GuestContext& c, gp<ObjectRecord> object, const ShutterPodWork& w, int32_t speed, int32_t direction,
                   gp<EscortBulletBlock> block) {
  c.Call(sym::FireEnemyBulletBasic, object.address(), kPodSweepKind, w.x.get(), w.y.get(), static_cast<uint32_t>(speed),
         static_cast<uint32_t>(direction), block.address());
}

void FirePodVolley(GuestContext& c, gp<ObjectRecord> object, ShutterPodWork& w, PodVolley volley, uint32_t aim) {
  const bool s = GameBlock::Current(c)->fire_anywhere != 0;
  const uint32_t o = object.address();
  const uint32_t counter = Word(c, sym::StageFrameCounter).get();
  // True only for the first volley of a burst, because volleys_left is lowered after the volley
  // has been fired.
  const bool first_volley = w.volleys_left.get() == w.volleys.get();
  switch (volley) {
    case PodVolley::kA:
      // The two fans are centred 64 units either side of the aim, leaving the middle to the line
      // shot. Later volleys of the burst skip them.
      if (first_volley) {
        w.aim = static_cast<int32_t>(aim);
        const int32_t speed = s ? w.spread_speed.get() : w.spread_speed.get() / 2;
        const uint32_t count = s ? 3 : 2, spread = s ? 32 : 20;
        c.Call(sym::FireEnemyBullet, o, kPodSpreadKind, w.x.get(), w.y.get(), static_cast<uint32_t>(speed), aim - 64,
               count, spread, 0u);
        c.Call(sym::FireEnemyBullet, o, kPodSpreadKind, w.x.get(), w.y.get(), static_cast<uint32_t>(speed),
               static_cast<uint32_t>(AddWrap(w.aim, 64)), count, spread, 0u);
      }
      // line_shots is 1, so the line goes out with the first volley and the other four volleys of
      // mode 0 fire nothing.
      if (w.line_shots_left.get() != 0) {
        const int32_t speed = s ? w.line_speed.get() : w.line_speed.get() / 2;
        c.Call(sym::FireEnemyBulletVariant5, o, kPodSpreadKind, w.x.get(), w.y.get(), static_cast<uint32_t>(speed),
               static_cast<uint32_t>(w.aim.get()), s ? 3u : 2u, 3u, 0u);
        w.line_shots_left = SubWrap(w.line_shots_left, 1);
      }
      return;
    case PodVolley::kB:
      w.aim = static_cast<int32_t>(aim);
      // Without the player-state byte a line shot needs a stage frame divisible by 5. The speed
      // below still advances on skipped volleys, so it follows the volley number and not the shots
      // fired.
      if (s || counter % 5 == 0) {
        c.Call(sym::FireEnemyBulletChecked, o, kPodLineKind, w.x.get(), w.y.get(),
               static_cast<uint32_t>(w.line_speed.get()), aim, 0u);
      }
      w.line_speed = AddWrap(w.line_speed, 2);
      break;
    case PodVolley::kC:
      // The first volley must take the aim directly, as w.aim still holds the previous burst's
      // value. Later ones without the byte start from the last aim, so the line trails the player.
      if (s || first_volley) {
        w.aim = static_cast<int32_t>(aim);
      } else {
        w.aim =
            static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, aim, static_cast<uint32_t>(w.aim.get()), 2u));
      }
      c.Call(sym::FireEnemyBullet, o, kPodLineKind, w.x.get(), w.y.get(), static_cast<uint32_t>(w.line_speed.get()),
             static_cast<uint32_t>(w.aim.get()), 3u, 44u, 0xFFFFFFFFu);
      w.line_speed = AddWrap(w.line_speed, 1);
      break;
  }
  // Holds back only the sweep shots that follow. The caller still advances the sweep and the
  // volley count, so the programme keeps its timing.
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  // The block lives in this frame and is valid only until the function returns, so all the sweep
  // shots that use it are fired from here.
  StackFrame frame(c.ctx, c.base, sizeof(EscortBulletBlock));
  const gp<EscortBulletBlock> block = frame.Alloc<EscortBulletBlock>();
  FillEscortBulletBlock(c, w, block);
  const int32_t sp = w.spread_speed, sw = w.sweep;
  if (volley == PodVolley::kB) {
    if (s) {
      for (const int32_t turn : {-4, 0, 4}) FireSweepShot(c, object, w, sp, AddWrap(sw, turn), block);
    } else if ((counter & 3) == 0) {
      FireSweepShot(c, object, w, sp, sw, block);
    }
  } else if (s) {
    struct Spoke {
      int32_t slower, turn;
    };
    // Five spokes around the sweep angle, with the outer ones given a speed value lower by 4 or 8.
    for (const Spoke k : {Spoke{8, -24}, Spoke{4, -12}, Spoke{0, 0}, Spoke{4, 12}, Spoke{8, 24}}) {
      FireSweepShot(c, object, w, SubWrap(sp, k.slower), AddWrap(sw, k.turn), block);
    }
  } else {
    FireSweepShot(c, object, w, sp, sw, block);
  }
}

// The burst countdowns and the volley they start; the programme is done
// after the last burst.
void StepPodShooting(GuestContext& c, gp<ObjectRecord> object, ShutterPodWork& w, PodVolley volley) {
  if (w.done.get() == kPodDone) return;
  // Between bursts. The init leaves the pause at 0, so the first call already loads a burst; that
  // call fires nothing, and the volley countdown starts on the next one.
  if (w.volleys_left.get() == 0) {
    w.pause_countdown = SubWrap(w.pause_countdown, 1);
    if (w.pause_countdown.get() >= 0) return;
    w.pause_countdown = w.pause_reload.get();
    w.volleys_left = w.volleys.get();
    if (volley == PodVolley::kA) {
      w.line_shots_left = w.line_shots.get();
    } else {
      // Each burst restarts its speed ramp. Volley B adds 2 per volley, running from -24 to -8
      // over nine volleys; C adds 1, from -36 to -26 over eleven.
      w.line_speed = volley == PodVolley::kB ? -24 : -36;
    }
    return;
  }
  w.volley_countdown = SubWrap(w.volley_countdown, 1);
  if (w.volley_countdown.get() >= 0) return;
  w.volley_countdown = w.volley_reload.get();
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object.address(), w.x.get(), w.y.get());
  FirePodVolley(c, object, w, volley, aim);
  if (volley != PodVolley::kA) {
    // The mask wraps the angle in both directions. In mode 1 with facing +1 a burst sweeps 496, 0,
    // 16 and so on up to 112.
    w.sweep = static_cast<int32_t>(static_cast<uint32_t>(AddWrap(w.sweep, w.sweep_step)) & kAngleMask);
  }
  w.volleys_left = SubWrap(w.volleys_left, 1);
  if (w.volleys_left.get() > 0) return;
  w.volleys_left = 0;
  w.bursts_left = SubWrap(w.bursts_left, 1);
  // Each burst repeats the same sweep from its start angle.
  w.sweep = w.sweep_start.get();
  if (w.bursts_left.get() > 0) return;
  // From here on hits in modes 1 and 2 lower the pod's own health.
  if (volley != PodVolley::kA) w.immune = 0;
  w.done = kPodDone;
}

void ShutterPodVolleyA(GuestContext& c, gp<ObjectRecord> object) {
  ShutterPodWork& w = *PodOf(object);
  if (w.phase.get() == kPodOpening) {
    StepPodOpening(w, 2);
  } else if (w.phase.get() == kPodVolleys) {
    StepPodFrame(w, 1, true);
    // Speed climbs from 2 to 16 in 14 calls, and only once the pod is open.
    if (w.speed.get() < kPodTopSpeed) w.speed = AddWrap(w.speed, 1);
  }
  StepPodShooting(c, object, w, PodVolley::kA);
}

void ShutterPodVolleyB(GuestContext& c, gp<ObjectRecord> object) {
  ShutterPodWork& w = *PodOf(object);
  StepPassingPod(w);
  StepPodShooting(c, object, w, PodVolley::kB);
}

void ShutterPodVolleyC(GuestContext& c, gp<ObjectRecord> object) {
  ShutterPodWork& w = *PodOf(object);
  StepPassingPod(w);
  StepPodShooting(c, object, w, PodVolley::kC);
}

// ---- [hits and drawing] -----------------------------------------------------

uint32_t ShutterPodHit(GuestContext& c, uint32_t hit_address, uint32_t, uint32_t owner) {
  const gp<HitRecord> hit(hit_address);
  const gp<ObjectRecord> object(owner);
  const gp<ShutterPodWork> work = PodOf(object);
  ShutterPodWork& w = *work;
  const int32_t damage = hit->damage;
  // The core counts every hit while it is there to count it.
  if (const gp<ThreePhaseCoreWork> core = LiveParentCore(w.parent, w.parent_work)) {
    core->pending_damage = AddWrap(core->pending_damage, damage);
    std::memcpy(&core->pending_hit, hit.operator->(), sizeof(HitRecord));
  }
  // A pod without health is not broken up by hits. The result is 1 while the pod stays and 0 once
  // it has been removed.
  if (w.health.get() <= 0) return 1;
  if (w.immune.get() == 0) w.health = SubWrap(w.health, damage);
  if (w.health.get() > 0) return 1;
  ShutterPodBreakUp(c, work);
  RemoveEscort(c, object, gp<HitEntry>(w.entry));
  return 0;
}

constexpr uint32_t kPodShadowSprite = 44292, kPodBodySprite = 403;
constexpr uint32_t kPodOpeningSprite = 32531, kPodOpenSprite = 32543;
constexpr uint32_t kPodShadowColour = 0x505050, kPodBodyColour = 0x800080;
constexpr uint32_t kPodShadowPattern = 0x02070000;

void ShutterPodDraw(GuestContext& c, gp<ObjectRecord> object) {
  ShutterPodWork& w = *PodOf(object);
  const int32_t sx = ParallaxX(AddWrap(w.x, w.offset_x), ScrollWord(c));
  FlagSprite(c, DrawSprite(c, kPodShadowSprite, sx, AddWrap(w.y, w.offset_y), 209), kPodShadowPattern,
             kPodShadowColour);
  // The fade advances per draw and reaches its cap of 192 after 48 draws.
  const int32_t level = AddWrap(w.fade_in, kPodFadeInStep);
  w.fade_in = level > kPodFullFadeIn ? kPodFullFadeIn : level;
  const uint32_t a = static_cast<uint32_t>(w.fade_in.get()) & 0xFF;

  const int32_t form = w.form;
  if (form != 0 && form != 1) return;
  FlagSprite(c, DrawSprite(c, kPodBodySprite, w.x, w.y, 211), kAdditivePattern | a << kFadeShift, kPodBodyColour);
  const uint32_t frame = static_cast<uint32_t>(w.frame.get());
  // The opening run covers 32531 to 32542 and the open run begins right behind it at 32543, so an
  // opening frame of 12 would show an open sprite.
  const uint32_t id = (form == 0 ? kPodOpeningSprite : kPodOpenSprite) + frame;
  BodyOffset d = FramePixels(c.Address(form == 0 ? sym::ShutterOpeningOffsets : sym::ShutterOpenOffsets), frame);
  if (form == 1) d.dy += 4;
  // The offset is multiplied by facing so that it mirrors with the sprite: a dx of 5 gives +4
  // pixels for facing +1 and -4 for facing -1.
  const int32_t px = AddWrap(w.x, PixelsToFixed(MulWrap(d.dx - 1, w.facing)));
  const int32_t py = AddWrap(w.y, PixelsToFixed(d.dy));
  if (const gp<SpriteCommand> part = DrawSprite(c, id, px, py, 210)) {
    part->colour = w.tint.get();
    if (w.facing.get() == -1) MirrorSprite(part, 1);
  }
}

}  // namespace

// The init and the collision entry refer to these routines by symbol, so a symbol handed out there
// needs its registration here.
XRT_GUEST_ROUTINE(sym::ShutterPodInit, ShutterPodInit);
XRT_GUEST_ROUTINE(sym::ShutterPodUpdate, ShutterPodUpdate);
XRT_GUEST_ROUTINE(sym::ShutterPodDraw, ShutterPodDraw);
// The common build's libraries run their own motions in the pod's slot.
ORVANE_ROUTINE_VERSIONS(sym::ShutterPodVolleyA, &BuildDescriptor::object_shots, &ShutterPodVolleyA,
                        &Group3dObjectGMotion0);
ORVANE_ROUTINE_VERSIONS(sym::ShutterPodVolleyB, &BuildDescriptor::object_shots, &ShutterPodVolleyB,
                        &Group3dObjectGMotion1);
ORVANE_ROUTINE_VERSIONS(sym::ShutterPodVolleyC, &BuildDescriptor::object_shots, &ShutterPodVolleyC,
                        &Group3dObjectGMotion2);
XRT_GUEST_ROUTINE(sym::ShutterPodHit, ShutterPodHit);
XRT_GUEST_ROUTINE(sym::ShutterPodBreakUp, ShutterPodBreakUp);

}  // namespace orvane::module
