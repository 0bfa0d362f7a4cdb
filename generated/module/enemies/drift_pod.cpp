// The drift pod: a child of the timed twin-block core. It rides the scroll
// of its layer along a direction at a speed its motion changes, turns
// through eight frames and, in modes 1 and 2, shoots at a fixed rhythm and
// can be destroyed; every hit it takes also counts on its parent. It breaks
// up when its hit points run out or the module's break-up signal is raised,
// and leaves once it has been on the screen and gone off it.
//
// Sections: set-up · update · motions · drawing · release · hit · break-up.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/core_children.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/parent_pods.h"
#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace drift_pod_unit {
namespace {

// Once state 1 is set, the cycle is 1, 2, 3 and back to 1. With the constants below, a round takes
// 152 runs of the motion: 1 to choose a target, 87 to slow from speed 32 to 3, and 64 to hold.
enum WanderState : int32_t { kSpeedingUp = 0, kChoosing = 1, kSlowing = 2, kHolding = 3 };

// The offset checks below pin this layout. Two places depend on it outside ordinary field access:
// the hit shape is given the address of x, and the release routine passes on the offset of entry.
struct DriftPodWork {
  static constexpr uint32_t kSize = 196;

  // Read it through DriftPodParent, which tests that the parent is still there; the bare address
  // says nothing about that.
  be<uint32_t> parent_work;
  be<uint32_t> object;
  be<int32_t> base_x, base_y;  // the wander targets are taken around it
  be<int32_t> x, y;            // 16.16; the node follows this pair
  be<int32_t> wander_dx, wander_dy;
  be<int32_t> step_countdown;
  be<int32_t> step_period;
  // Set once from the spawn direction. The wander turns heading but leaves this alone, so the pod
  // can fly one way while it is drawn and shoots another.
  be<int32_t> facing;  // also the direction of the shots
  be<int32_t> speed;
  be<int32_t> heading;
  be<int32_t> hold;
  be<uint32_t> spawn_word;
  uint8_t unused_60[16];
  be<int32_t> word_76;
  be<int32_t> wander_state;  // WanderState
  be<int32_t> shot_countdown;
  be<int32_t> shot_period;
  uint8_t unused_92[16];
  be<int32_t> spawn_direction;
  be<int32_t> frame_countdown;
  be<int32_t> frame_period;
  be<int32_t> frame;  // 0 to 7
  be<int32_t> word_124, word_128;
  uint8_t unused_132[8];
  be<uint32_t> coin;  // 0 to 2, drawn at the set-up
  uint8_t unused_144[4];
  be<int32_t> word_148, word_152;
  uint8_t unused_156[8];
  be<int32_t> hit_points;
  be<int32_t> start_hit_points;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  be<uint32_t> seen;  // has been inside the screen box
  be<uint32_t> scroll_index;
  be<uint32_t> entry;
  uint8_t unused_192[4];
};
XRT_CHECK_OFFSET(DriftPodWork, x, 16);
XRT_CHECK_OFFSET(DriftPodWork, step_countdown, 32);
XRT_CHECK_OFFSET(DriftPodWork, spawn_word, 56);
XRT_CHECK_OFFSET(DriftPodWork, word_76, 76);
XRT_CHECK_OFFSET(DriftPodWork, shot_period, 88);
XRT_CHECK_OFFSET(DriftPodWork, spawn_direction, 108);
XRT_CHECK_OFFSET(DriftPodWork, frame, 120);
XRT_CHECK_OFFSET(DriftPodWork, coin, 140);
XRT_CHECK_OFFSET(DriftPodWork, word_148, 148);
XRT_CHECK_OFFSET(DriftPodWork, hit_points, 164);
XRT_CHECK_OFFSET(DriftPodWork, tint, 172);
XRT_CHECK_OFFSET(DriftPodWork, entry, 188);
XRT_CHECK_SIZE(DriftPodWork, DriftPodWork::kSize);

// The spawn words: parent record, direction and a word the pod keeps.
constexpr uint32_t kParentParameter = 3, kDirectionParameter = 5, kKeptParameter = 6;

constexpr uint32_t kWorkTag = 0xFEDCBA98;
constexpr int32_t kDrawOrder = 123;
constexpr int32_t kBox = 18;
constexpr int32_t kHitPoints = 1024;
constexpr int32_t kFramePeriod = 2;
constexpr int32_t kFrames = 8;
// The countdown must fall below 0 before it is reloaded, so a period of n gives a shot on every (n
// + 1)th run: 2 means every third run and 6 every seventh.
constexpr int32_t kShotPeriodMode1 = 2, kShotPeriodMode2 = 2, kShotPeriodMode2Held = 6, kFirstShotWait = 8;
constexpr int32_t kHoldRuns = 64;
constexpr int32_t kSlowestSpeed = 3;
constexpr int32_t kWanderSpeed = 32, kWanderPeriod = 2;
// 8.0 in 16.16, the grid on which wander targets are picked.
constexpr int32_t kWanderStep = 0x80000;
// These bits are all clear when the frame counter modulo 16 is 0 or 1, so the low-health tint
// shows for two frames in sixteen.
constexpr uint32_t kFrameBlinkBits = 0xE;
constexpr int32_t kScreenMargin = 32 * kUnit;

constexpr uint32_t kMode1BulletKind = 30, kMode1BulletSpeed = 8;
constexpr uint32_t kMode2BulletKind = 35;
constexpr int32_t kMode2Speed = 12, kMode2HeldSpeed = -23;
// 160.0 in 16.16. Motion A holds its fire at smaller y values unless fire_anywhere is set.
constexpr int32_t kLowestShotY = 0xA00000;

constexpr uint32_t kBodySprites = 17700;
constexpr uint32_t kGlowSprite = 412;
constexpr uint32_t kGlowPattern = 0x2218000;
constexpr uint32_t kGlowColour = 0x804010;

constexpr uint32_t kBreakSound = 5;
constexpr uint32_t kBreakSoundArguments[3] = {93, 40, 32};
constexpr uint32_t kBreakParticles = 4;
constexpr uint32_t kPieceKind = 5;
constexpr int32_t kPieceSpeed = 12;
constexpr int32_t kPieceAlpha = 96;
constexpr int32_t kPieceDelay = 2;
constexpr uint32_t kMarkEffectLayer = 140;

gp<DriftPodWork> DriftPodWorkOf(gp<ObjectRecord> object) { return gp<DriftPodWork>(object->work_address); }

// The parent core while it is still the object that spawned the pod; 0 once
// it has gone, so that no hit is counted on, and no link read from, a freed
// record.
gp<TimedCoreWork> DriftPodParent(const DriftPodWork& w) {
  const gp<ObjectRecord> object(w.object);
  return gp<TimedCoreWork>(LiveParentWork(SpawnParameter(object, kParentParameter).get(), w.parent_work));
}

// The base point and the pod both move by this step, so scrolling doesn't change the distance
// between them.
int32_t DriftPodLayerStep(GuestContext& c, const DriftPodWork& w) {
  return static_cast<int32_t>(Word(c, sym::LayerStepCopy, w.scroll_index).get());
}

void DriftPodBreakUp(GuestContext& c, gp<DriftPodWork> work);

// ---- set-up -----------------------------------------------------------------

void DriftPodInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without a work area there is nothing to set up. This has to come before the hit entry, which
  // stores addresses inside the work area.
  const gp<DriftPodWork> work(TakeWorkOrLeave(c, object, DriftPodWork::kSize, kWorkTag));
  if (!work) return;
  DriftPodWork& w = *work;
  w.object = object.address();
  object->class_word = 0;

  // A full collision list gives no entry: the pod then can't be hit.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionGroup, 1u, 0u));
  // Stored even when it is 0, because the update, the hit routine and the release find the entry
  // through this field.
  w.entry = entry.address();
  if (entry) {
    // The context comes back as the last argument of DriftPodHit, which is how the handler finds
    // its pod.
    entry->context = work.address();
    entry->handler = c.Address(sym::DriftPodHit);
    entry->enabled = 1;
    if (const gp<HitShape> node = LayoutCell(entry, 0)) {
      node->params.tag = 1;
      node->params.extent_right = kBox;
      node->params.extent_left = kBox;
      node->params.extent_down = kBox;
      node->params.extent_up = kBox;
      // The shape gets the address of x rather than a copy of its value, so the update only has to
      // write x and y and the hit box goes along.
      node->params.position = work.address() + static_cast<uint32_t>(offsetof(DriftPodWork, x));
    }
  }

  const int32_t direction = static_cast<int32_t>(SpawnParameter(object, kDirectionParameter).get());
  object->draw_order = kDrawOrder;
  w.x = object->x.get();
  w.y = object->y.get();
  w.scroll_index = static_cast<uint32_t>(LayerIndex(object));
  w.parent_work = PodParentAtSetUp(SpawnParameter(object, kParentParameter).get());
  w.speed = 0;
  w.heading = direction;
  w.spawn_word = SpawnParameter(object, kKeptParameter).get();
  // A countdown and period of 1 make a step due on every second run: 1 goes to 0, then to -1, and
  // is reloaded. In state 0 the pod, which starts at speed 0, therefore gains one unit of speed
  // every two runs and reaches 32 after 64.
  w.step_countdown = 1;
  w.step_period = 1;
  w.word_76 = 256;
  w.facing = direction;
  w.word_148 = 16;
  w.word_152 = 3;
  w.frame_period = kFramePeriod;
  w.word_124 = 0;
  // The draw advances the random seed, so removing or moving it would change the values that later
  // draws return.
  w.coin = (AdvanceRandomSeed(c) >> 16) % 3;
  w.word_128 = 2;
  w.spawn_direction = direction;

  const GameBlock block = GameBlock::Current(c);
  switch (block->mode.get()) {
    case 1:
      w.shot_period = kShotPeriodMode1;
      w.shot_countdown = kFirstShotWait;
      w.hit_points = kHitPoints;
      object->second_update = c.Address(sym::DriftPodMotionA);
      break;
    case 2:
      w.shot_countdown = kFirstShotWait;
      // The period is fixed here for the pod's whole life, while motion B looks at fire_anywhere
      // again at each shot. A change of the flag alters how the pod fires but not how often.
      w.shot_period = block->fire_anywhere != 0 ? kShotPeriodMode2 : kShotPeriodMode2Held;
      w.hit_points = kHitPoints;
      object->second_update = c.Address(sym::DriftPodMotionB);
      break;
    default:
      break;  // no hit points and no motion of its own
  }
  // Must follow the switch that sets the hit points. The update compares against a quarter of this
  // value: from 1024, the low-health blink begins below 256.
  w.start_hit_points = w.hit_points.get();
  SetClassRoutines(c, object, sym::DriftPodUpdate, sym::DriftPodDraw, sym::ReleaseListedEntryE);
}

// ---- update -----------------------------------------------------------------

void DriftPodUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<DriftPodWork> work = DriftPodWorkOf(object);
  DriftPodWork& w = *work;
  const gp<HitEntry> entry(w.entry);
  // Tested before anything else, so a raised signal ends the pod without another move. The
  // break-up comes before EndChild because it still reads the work area and the object.
  if (Word(c, sym::BreakUpSignal).get() != 0) {
    DriftPodBreakUp(c, work);
    EndChild(c, object, entry.address());
    return;
  }

  const uint32_t flags = TakeHitContactFlags(entry);
  // The tint is rebuilt on each update, so a flash can't outlast its cause. A hit takes precedence
  // over the low-health blink.
  w.tint = kPartColour;
  if ((flags & kCellHitFlags) != 0) {
    // Counts updates with a hit, not damage. The flash shows on odd counts, so steady fire makes
    // the pod flicker instead of staying lit.
    w.hit_frames = AddWrap(w.hit_frames, 1);
    if ((w.hit_frames.get() & 1) != 0) w.tint = kHitFlashColour;
  } else if (w.hit_points.get() < w.start_hit_points.get() / 4 &&
             (Word(c, sym::StageFrameCounter).get() & kFrameBlinkBits) == 0) {
    w.tint = kLowHealthColour;
  }

  // The wander targets' base point drifts with the layer too.
  if (!ModulePaused(c)) w.base_x = AddWrap(w.base_x, DriftPodLayerStep(c, w));
  // There are 512 units to a turn, so adding 128 is a quarter turn: heading 0 moves the pod along
  // y and heading 128 along x. The pod's own motion goes on while the module is paused; only the
  // scroll step is left out.
  const uint32_t a = static_cast<uint32_t>(w.heading.get()) & kAngleMask;
  w.x = AddWrap(w.x, MulWrap(Sine(c, a), w.speed.get()));
  w.y = AddWrap(w.y, MulWrap(Sine(c, a + 128), w.speed.get()));
  if (!ModulePaused(c)) w.x = AddWrap(w.x, DriftPodLayerStep(c, w));

  if (InsideChildScreenBox(c, object, w.x, w.y, kScreenMargin)) {
    // Without this mark, a pod spawned outside the box would be ended on its first update, before
    // it could fly in.
    w.seen = 1;
  } else if (w.seen.get() == 1) {
    // Leaving the screen skips DriftPodBreakUp, so there is no sound, no particles and no linked
    // kill.
    EndChild(c, object, entry.address());
    return;
  }

  w.frame_countdown = SubWrap(w.frame_countdown, 1);
  if (w.frame_countdown.get() < 0) {
    // With a period of 2 a frame stays for three updates, so the eight frames take 24.
    w.frame_countdown = w.frame_period.get();
    w.frame = AddWrap(w.frame, 1);
    if (w.frame.get() == kFrames) w.frame = 0;
  }
}

// ---- motions ----------------------------------------------------------------

// Counts the step countdown down; true when it went below 0 (and is
// reloaded).
bool DriftPodStepDue(DriftPodWork& w) {
  w.step_countdown = SubWrap(w.step_countdown, 1);
  if (w.step_countdown.get() >= 0) return false;
  w.step_countdown = w.step_period.get();
  return true;
}

// A new target a few steps from the base point: the pod turns toward it and
// slows down from speed 32.
void DriftPodChooseTarget(GuestContext& c, DriftPodWork& w) {
  // A draw of 7 gives (7 - 5) * 8.0, a target 16 pixels to the right of the base point; a draw of
  // 5 leaves that axis on the base point.
  w.wander_dx = (static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 10u)) - 5) * kWanderStep;
  w.wander_dy = (static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 10u)) - 5) * kWanderStep;
  w.wander_state = kSlowing;
  // The target is passed first and the pod's own position second. The angle is taken once, so the
  // pod flies straight on this heading until the next choice, even if it passes the target.
  w.heading = static_cast<int32_t>(c.Call<uint32_t>(sym::AngleStep, AddWrap(w.base_x, w.wander_dx),
                                                    AddWrap(w.base_y, w.wander_dy), w.x.get(), w.y.get()));
  w.step_period = kWanderPeriod;
  w.speed = kWanderSpeed;
  w.step_countdown = kWanderPeriod;
}

// Nothing moves the pod out of state 0 here: it keeps speeding up. States 1
// to 3 form the wander cycle for whoever sets them.
void DriftPodWander(GuestContext& c, DriftPodWork& w) {
  switch (w.wander_state.get()) {
    case kSpeedingUp:
      if (DriftPodStepDue(w)) w.speed = AddWrap(w.speed, 1);
      break;
    case kChoosing:
      // kHolding leaves hold at 0, so a pod coming from there chooses on its next run. A hold set
      // from elsewhere is waited out first, and a negative one is brought back to 0.
      if (w.hold.get() != 0) {
        w.hold = SubWrap(w.hold, 1);
        if (w.hold.get() <= 0) w.hold = 0;
      } else {
        DriftPodChooseTarget(c, w);
      }
      break;
    case kSlowing:
      if (DriftPodStepDue(w)) {
        w.speed = SubWrap(w.speed, 1);
        // From 32 down to 3 is 29 steps of three runs each, 87 runs in all. The speed is left as
        // it is during the hold, so the pod creeps on instead of stopping.
        if (w.speed.get() <= kSlowestSpeed) {
          w.hold = kHoldRuns;
          w.wander_state = kHolding;
        }
      }
      break;
    case kHolding:
      w.hold = SubWrap(w.hold, 1);
      if (w.hold.get() <= 0) {
        w.wander_state = kChoosing;
        w.hold = 0;
      }
      break;
    default:
      break;
  }
}

// The shot countdown runs whether or not a shot can be fired.
bool DriftPodShotDue(DriftPodWork& w) {
  // A first wait of 8 makes the first shot due on the ninth run.
  w.shot_countdown = SubWrap(w.shot_countdown, 1);
  if (w.shot_countdown.get() >= 0) return false;
  w.shot_countdown = w.shot_period.get();
  return true;
}

// A shot that falls due while the no-fire timer runs, or while the pod is too high, is dropped and
// not postponed: the countdown has already been reloaded, so the next chance comes a full period
// later.
void DriftPodMotionA(GuestContext& c, gp<ObjectRecord> object) {
  DriftPodWork& w = *DriftPodWorkOf(object);
  DriftPodWander(c, w);
  if (!DriftPodShotDue(w)) return;
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  if (GameBlock::Current(c)->fire_anywhere == 0 && w.y.get() < kLowestShotY) return;
  TakeBullet(c, object, kMode1BulletKind, w.x, w.y, kMode1BulletSpeed, static_cast<uint32_t>(w.facing.get()) & 0xFFFF);
}

// Unlike motion A, this one tests neither the no-fire timer nor the height itself; fire_anywhere
// only selects the firing routine and the speed.
void DriftPodMotionB(GuestContext& c, gp<ObjectRecord> object) {
  DriftPodWork& w = *DriftPodWorkOf(object);
  DriftPodWander(c, w);
  if (!DriftPodShotDue(w)) return;
  const uint32_t o = object.address();
  const uint32_t facing = static_cast<uint32_t>(w.facing.get());
  if (GameBlock::Current(c)->fire_anywhere != 0) {
    c.Call(sym::FireEnemyBullet, o, kMode2BulletKind, w.x.get(), w.y.get(), static_cast<uint32_t>(kMode2Speed), facing,
           1u, 48u, 0u);
  } else {
    c.Call(sym::FireEnemyBulletChecked, o, kMode2BulletKind, w.x.get(), w.y.get(),
           static_cast<uint32_t>(kMode2HeldSpeed), facing, 0u);
  }
}

// ---- drawing ----------------------------------------------------------------

// 32 facings from 16 drawn ones: the left half mirrors the right.
void DriftPodDraw(GuestContext& c, gp<ObjectRecord> object) {
  const DriftPodWork& w = *DriftPodWorkOf(object);
  const uint32_t p = static_cast<uint32_t>(BaseDrawOrder(object));
  // Adding 8 rounds to the nearest of 32 steps of 16 units. Facing 128 gives d = 8, drawn as it
  // is; facing 384 gives d = 24, which is mirrored to k = 8 and uses the same sprites.
  const uint32_t d = (static_cast<uint32_t>(AddWrap(w.facing, 8)) >> 4) & 31;
  const bool mirrored = d >= 16;
  const uint32_t k = mirrored ? 32 - d : d;
  // k runs from 0 to 16, so i runs from 0 to 135. The sprites and the offset table share this
  // index, eight frames to a facing, and have to be kept in step.
  const uint32_t i = 8 * k + static_cast<uint32_t>(w.frame.get());
  const PixelOffset offset = OffsetPairAt(c, sym::DriftPodDrawOffsets, i);
  // The offsets belong to the unmirrored sprite, so flipping it also flips the sign of dx; dy is
  // the same for both halves.
  const int32_t x = AddWrap(w.x, mirrored ? SubWrap(0, offset.dx) : offset.dx);
  const int32_t y = AddWrap(w.y, offset.dy);

  const gp<SpriteCommand> body = DrawSprite(c, kBodySprites + i, x, y, p);
  if (mirrored) MirrorSprite(body, 1);
  FlagSprite(c, DrawSprite(c, kGlowSprite, x, y, p), kGlowPattern, kGlowColour);
}

// ---- release ----------------------------------------------------------------

void ReleaseListedEntryE(GuestContext& c, gp<ObjectRecord> object) {
  RemoveChildEntry(c, object, offsetof(DriftPodWork, entry));
}

// ---- hit --------------------------------------------------------------------

uint32_t DriftPodHit(GuestContext& c, uint32_t hit_address, uint32_t, uint32_t work_address) {
  const gp<HitRecord> hit(hit_address);
  const gp<DriftPodWork> work(work_address);
  DriftPodWork& w = *work;
  // A pod with no hit points left ignores further hits, so it can't break up twice or go on adding
  // damage to its parent.
  if (w.hit_points.get() <= 0) return 1;
  const int32_t damage = hit->damage;
  if (const gp<TimedCoreWork> parent = DriftPodParent(w)) {
    // The parent is charged the full damage, even beyond what the pod had left: a hit of 50 on a
    // pod with 10 points adds 50. The damage adds up, whereas the hit record is overwritten and
    // keeps just the latest hit.
    parent->pending_damage = AddWrap(parent->pending_damage, damage);
    std::memcpy(&parent->pending_hit, hit.operator->(), sizeof(HitRecord));
  }
  w.hit_points = SubWrap(w.hit_points, damage);
  if (w.hit_points.get() > 0) return 1;

  // The break-up needs the work area, the object's class word and the parent, so it has to run
  // before EndChild.
  DriftPodBreakUp(c, work);
  EndChild(c, gp<ObjectRecord>(w.object), w.entry);
  return 0;
}

// ---- break-up ---------------------------------------------------------------

void DriftPodPlaceSpawn(GuestContext& c, const DriftPodWork& w) {
  // The spawn routines take their position from these shared words, so they are written again
  // before each spawn instead of relying on what the previous one left there.
  Creation(c).x = w.x.get();
  Creation(c).y = w.y.get();
}

void DriftPodBreakUp(GuestContext& c, gp<DriftPodWork> work) {
  const DriftPodWork& w = *work;
  const gp<ObjectRecord> object(w.object);
  // The effects are layered from this base: particles at b + 1, the two pieces at b + 2.
  const int32_t b = DrawOrderOverride(object, 0);
  c.Call(sym::PushSoundCommandC, kBreakSound, kBreakSoundArguments[0], kBreakSoundArguments[1],
         kBreakSoundArguments[2]);
  for (uint32_t i = 0; i < kBreakParticles; ++i) {
    DriftPodPlaceSpawn(c, w);
    c.Call(sym::SpawnPooledEffect, 0u, AddWrap(b, 1));
  }

  // Linked to the player who ended the core, while the core is there to
  // name that player.
  DriftPodPlaceSpawn(c, w);
  const uint32_t link = c.Call<uint32_t>(sym::SpawnPoolObject, kPieceKind, AddWrap(b, 2));
  const uint32_t signal = Word(c, sym::BreakUpSignal);
  const gp<TimedCoreWork> parent = DriftPodParent(w);
  const gp<TimedCoreLateWords> late = parent ? TimedCoreLate(parent) : gp<TimedCoreLateWords>();
  // Both conditions are needed: a pod that is shot down without the linked signal gets no link,
  // and late is null once the parent has gone. Later reads of late rely on this flag.
  const bool linked = signal == kLinkedBreakUp && late;
  if (linked) {
    LinkKill(c, link, object->class_word.get(), late->hitter_word_20.get(), late->hitter.get(),
           late->target_word_c.get(), late->target_word_d.get());
  }

  DriftPodPlaceSpawn(c, w);
  Creation(c).kind = kPieceKind;
  Creation(c).number = static_cast<uint32_t>(AddWrap(b, 2));
  const gp<DelayedEffectRecord> piece(c.Call<uint32_t>(sym::SpawnPoolObject, kPieceKind, AddWrap(b, 2)));
  // Gives a multiple of 8 from 0 to 504, one of 64 directions around the turn; a draw of 10 gives
  // 80. It is drawn before the test of piece, so the seed advances even when no piece was made.
  const uint32_t a = ((AdvanceRandomSeed(c) >> 16) & 63) * 8;
  if (piece) {
    SetFragmentFlight(c, piece, kPieceSpeed, a);
    piece->alpha = kPieceAlpha;
    piece->start_delay = kPieceDelay;
  }

  // Testing linked first is what makes it valid to read late here.
  if (linked && late->hitter_word_20.get() == 0) {
    DriftPodPlaceSpawn(c, w);
    Creation(c).kind = 0;
    Creation(c).number = kMarkEffectLayer;
    c.Call(sym::SpawnEffect, 0u, kMarkEffectLayer, 0u);
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DriftPodInit, DriftPodInit);
XRT_GUEST_ROUTINE(sym::DriftPodUpdate, DriftPodUpdate);
XRT_GUEST_ROUTINE(sym::DriftPodDraw, DriftPodDraw);
XRT_GUEST_ROUTINE(sym::DriftPodMotionA, DriftPodMotionA);
XRT_GUEST_ROUTINE(sym::DriftPodMotionB, DriftPodMotionB);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryE, ReleaseListedEntryE);
// The same routine serves a second symbol, so objects released through it also depend on the
// offset of entry in DriftPodWork.
XRT_GUEST_ROUTINE(sym::WaypointGunshipRelease, ReleaseListedEntryE);
XRT_GUEST_ROUTINE(sym::DriftPodHit, DriftPodHit);
XRT_GUEST_ROUTINE(sym::DriftPodBreakUp, DriftPodBreakUp);

}  // namespace drift_pod_unit
}  // namespace orvane::module
