// The drifting shooter pod: launched by a parent object, it flies out
// along its heading, brakes to a crawl, waits, then speeds up again while
// it drifts with scroll layer 3. In mode 2 it fires aimed fans; it leaves
// the play area silently and breaks into six pieces and six particles once
// the module's break-up signal is raised. Hits never hurt it.
//
// Also here: the grey tint step that lies among the pod's routines.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/drifters.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/parent_pods.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/hit_registry.h"

// The pod's own names stand in a namespace of their own, apart from the
// other object types of this folder.
namespace orvane::module::drifting_pod {
namespace {

enum SpeedState : uint32_t { kBraking = 0, kWaitingOrSpeeding = 1 };

struct DriftingPodWork {
  be<uint32_t> parent_work;
  be<int32_t> x, y;
  uint8_t unused_12[16];
  be<uint32_t> speed_state;
  be<int32_t> pulse_phase;
  uint8_t unused_36[12];
  be<int32_t> wait_timer;
  uint8_t unused_52[16];
  be<int32_t> speed;
  uint8_t unused_72[4];
  be<uint32_t> heading;
  uint8_t unused_80[76];
  be<int32_t> frame_timer;
  be<int32_t> frame_period;
  be<int32_t> frame;
  uint8_t unused_168[4];
  be<uint32_t> owner;
  uint8_t unused_176[16];
  be<uint32_t> drift_layer;
  uint8_t unused_196[16];
  be<int32_t> fire_timer;
  be<int32_t> fire_period;
  be<uint32_t> mode;
  be<uint32_t> hit_entry;
};
XRT_CHECK_OFFSET(DriftingPodWork, x, 4);
XRT_CHECK_OFFSET(DriftingPodWork, speed_state, 28);
XRT_CHECK_OFFSET(DriftingPodWork, pulse_phase, 32);
XRT_CHECK_OFFSET(DriftingPodWork, wait_timer, 48);
XRT_CHECK_OFFSET(DriftingPodWork, speed, 68);
XRT_CHECK_OFFSET(DriftingPodWork, heading, 76);
XRT_CHECK_OFFSET(DriftingPodWork, frame_timer, 156);
XRT_CHECK_OFFSET(DriftingPodWork, frame, 164);
XRT_CHECK_OFFSET(DriftingPodWork, owner, 172);
XRT_CHECK_OFFSET(DriftingPodWork, drift_layer, 192);
XRT_CHECK_OFFSET(DriftingPodWork, fire_timer, 212);
XRT_CHECK_OFFSET(DriftingPodWork, mode, 220);
XRT_CHECK_OFFSET(DriftingPodWork, hit_entry, 224);
XRT_CHECK_SIZE(DriftingPodWork, 228);

// What the parent leaves in its work area when it is destroyed: who killed
// it, which the pieces of the break-up are credited to.
struct PodParentKill {
  uint8_t parent_owned_0[252];
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> killer_word_a;
  be<uint32_t> killer_word_b;
};
XRT_CHECK_OFFSET(PodParentKill, killer_word, 252);
XRT_CHECK_SIZE(PodParentKill, 268);

// A row of the break-apart table: one piece's spawn word, its offset from
// the pod and its flight.
struct BreakApartRow {
  be<uint32_t> routine_word;
  be<uint32_t> tag;  // its low half goes to the piece's flags
  be<int32_t> dx, dy;
  be<int32_t> speed;
  be<uint32_t> angle;
  be<int32_t> start_delay;
  uint8_t unused_28[8];
  be<uint32_t> mirror;
};
XRT_CHECK_OFFSET(BreakApartRow, start_delay, 24);
XRT_CHECK_OFFSET(BreakApartRow, mirror, 36);
XRT_CHECK_SIZE(BreakApartRow, 40);
constexpr uint32_t kBreakApartPieces = 6;

constexpr uint32_t kWorkTag = 0xFEDCBA98;
constexpr uint32_t kParentParameter = 6;  // the parent record, record +144

constexpr uint32_t kHitGroup = 21;
constexpr uint32_t kHitBoxes = 2;
constexpr PodNodeLayout kInnerBox{63, {12, 12, 12, 12}};
constexpr PodNodeLayout kOuterBox{62, {24, 24, 24, 24}};

constexpr int32_t kFirstWait = 8;
constexpr int32_t kMode2Wait = 16;
constexpr int32_t kMode2LateWait = 48;
constexpr int32_t kLateClock = 352;

constexpr int32_t kBrakeStep = 3;
constexpr int32_t kCrawlSpeed = 16;

// The volleys of mode 2: a fan of four from the pod's rim, or, without
// the fire-anywhere byte, a pair of fast bullets that fly against their
// angle.
constexpr uint32_t kBulletKind = 34;
constexpr int32_t kMuzzleRadius = 192;
constexpr uint32_t kFanAngles[] = {16, 496, 224, 288};
constexpr int32_t kFanSpeed = 10;
constexpr uint32_t kPairAngles[] = {2, static_cast<uint32_t>(-2)};
constexpr int32_t kPairSpeed = -20;
constexpr int32_t kFanPeriod = 2;
constexpr int32_t kPairPeriod = 4;

constexpr DriftArea kPodArea{32 * kUnit, -40 * kUnit, 280 * kUnit};
constexpr int32_t kFrameMask = 15;
constexpr int32_t kPulseStep = 8;

constexpr uint32_t kBodySprite = 10590;
constexpr uint32_t kGlowSprite = 10606;
constexpr uint32_t kSpriteLayer = 209;
constexpr uint32_t kGlowPattern = 0x02238000;
constexpr int32_t kPulseBase = 64;
constexpr int32_t kPulseDepth = 112;

constexpr uint32_t kBreakSound = 5;
constexpr uint32_t kBreakSoundArguments[3] = {93, 40, 32};
constexpr uint32_t kBreakParticles = 6;
constexpr uint32_t kBreakParticleKind = 0;
constexpr int32_t kPieceAlpha = 192;
constexpr uint32_t kEndEffectKind = 0;
constexpr uint32_t kEndEffectParameter = 140;

gp<DriftingPodWork> WorkOf(gp<ObjectRecord> object) { return gp<DriftingPodWork>(object->work_address); }

void SetSpawnPoint(GuestContext& c, int32_t x, int32_t y) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
}

// The parent's kill words while the parent is still the live object whose
// work area the pod took; a parent that has gone credits nobody.
PodParentKill ParentKill(const DriftingPodWork& w) {
  const gp<ObjectRecord> owner(w.owner);
  const uint32_t parent = LiveParentWork(SpawnParameter(owner, kParentParameter).get(), w.parent_work);
  if (!parent) return PodParentKill{};
  return *gp<PodParentKill>(parent);
}

void FireVolley(GuestContext& c, gp<ObjectRecord> object, const DriftingPodWork& w) {
  const bool fan = GameBlock::Current(c)->fire_anywhere != 0;
  const int32_t speed = fan ? kFanSpeed : kPairSpeed;
  const std::span<const uint32_t> angles = fan ? std::span<const uint32_t>(kFanAngles)
                                               : std::span<const uint32_t>(kPairAngles);
  for (uint32_t turn : angles) {
    const uint32_t a = (w.heading.get() + turn) & kAngleMask;
    const int32_t x = AddWrap(w.x, MulWrap(Sine(c, a), kMuzzleRadius));
    const int32_t y = AddWrap(w.y, MulWrap(Sine(c, a + 128), kMuzzleRadius));
    c.Call(sym::FireEnemyBulletChecked, object, kBulletKind, x, y, speed, a, 0u);
  }
}

void StepSpeed(DriftingPodWork& w) {
  if (w.speed_state == kBraking) {
    w.speed = SubWrap(w.speed, kBrakeStep);
    if (w.speed.get() <= kCrawlSpeed) {
      w.speed = kCrawlSpeed;
      w.speed_state = kWaitingOrSpeeding;
    }
    return;
  }
  // Once the wait has run out the timer swings between 1 and 0, and the pod
  // gains speed every second frame, without a cap.
  if (w.wait_timer == 0) {
    w.wait_timer = 1;
    w.speed = AddWrap(w.speed, 1);
  } else {
    w.wait_timer = std::max(SubWrap(w.wait_timer, 1), 0);
  }
}

// The pod's six pieces and six particles, and the end effect when the
// parent's killer is unknown.
void BreakApart(GuestContext& c, gp<DriftingPodWork> work) {
  DriftingPodWork& w = *work;
  const gp<ObjectRecord> owner(w.owner);
  const PodParentKill kill = ParentKill(w);

  c.Call<uint32_t>(sym::PushSoundCommandC, kBreakSound, kBreakSoundArguments[0], kBreakSoundArguments[1],
                   kBreakSoundArguments[2]);
  const int32_t p = AddWrap(BaseDrawOrder(owner), 1);

  for (uint32_t i = 0; i < kBreakParticles; ++i) {
    SetSpawnPoint(c, w.x, w.y);
    c.Call<uint32_t>(sym::SpawnPooledEffect, kBreakParticleKind, p);
  }

  Creation(c).number = static_cast<uint32_t>(p);
  const gp<BreakApartRow> rows = c.Data<BreakApartRow>(sym::PodBreakApartTable);
  for (uint32_t i = 0; i < kBreakApartPieces; ++i) {
    const BreakApartRow& row = rows[i];
    SetSpawnPoint(c, AddWrap(w.x, row.dx), AddWrap(w.y, row.dy));
    Creation(c).kind = row.routine_word.get();
    const gp<DelayedEffectRecord> q(
        c.Call<uint32_t>(sym::SpawnListObject, row.routine_word.get(), static_cast<uint32_t>(p)));
    if (q) {
      const uint32_t angle = row.angle;
      q->alpha = kPieceAlpha;
      q->angle1 = angle;
      q->speed1 = row.speed.get();
      q->vy1 = MulWrap(row.speed, Sine(c, angle + 128));
      q->vx1 = MulWrap(row.speed, Sine(c, angle));
      q->mirror = row.mirror.get();
      q->flags = row.tag.get() & 0xFFFF;
      q->start_delay = row.start_delay.get();
      q->anchor = static_cast<int32_t>(w.drift_layer.get());
    }
    LinkKill(c, q.address(), owner->class_word.get(), kill.killer_word.get(),
                     kill.killer.get(), kill.killer_word_a.get(), kill.killer_word_b.get());
  }

  if (kill.killer_word == 0) {
    CreationWords& spawn = Creation(c);
    spawn.kind = kEndEffectKind;
    spawn.number = kEndEffectParameter;
    SetSpawnPoint(c, w.x, w.y);
    c.Call<uint32_t>(sym::SpawnEffect, kEndEffectKind, kEndEffectParameter, 0u);
  }
}

// ---- routines ---------------------------------------------------------------

void Init(GuestContext& c, gp<ObjectRecord> object) {
  const gp<DriftingPodWork> work(
      TakeWorkOrLeave(c, object, static_cast<uint32_t>(sizeof(DriftingPodWork)), kWorkTag));
  if (!work) return;
  DriftingPodWork& w = *work;
  StartDrifterFlight(w, object);
  w.parent_work = PodParentAtSetUp(SpawnParameter(object, kParentParameter));

  // A full list gives no entry: the pod flies on without hit boxes.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionEntry, kHitBoxes, kHitGroup));
  w.hit_entry = entry.address();
  if (entry) {
    entry->context = work.address();
    entry->handler = c.Address(sym::GuestReturnOneDriftingPod);
    entry->enabled = 1;
    const uint32_t anchor = work.address() + offsetof(DriftingPodWork, x);
    LayOutPodNode(LayoutCell(entry, 0), kInnerBox, anchor);
    LayOutPodNode(LayoutCell(entry, 1), kOuterBox, anchor);
  }

  // One draw the pod makes no use of.
  AdvanceRandomSeed(c);

  w.wait_timer = kFirstWait;
  w.frame_timer = 1;
  w.frame_period = 1;
  const GameBlock game = GameBlock::Current(c);
  w.mode = game->mode.get();
  if (w.mode == 2) {
    w.wait_timer = game.sequence_clock() >= kLateClock ? kMode2LateWait : kMode2Wait;
    w.fire_timer = 0;
    w.fire_period = game->fire_anywhere == 0 ? kPairPeriod : kFanPeriod;
  }
  SetClassRoutines(c, object, sym::Unit28_208_Update, sym::Unit28_208_Draw, sym::Unit28_208_Release);
}

void Update(GuestContext& c, gp<ObjectRecord> object) {
  const gp<DriftingPodWork> work = WorkOf(object);
  DriftingPodWork& w = *work;
  if (Word(c, sym::BreakUpSignal) != 0) {
    BreakApart(c, work);
    c.Call(sym::EnlistObject, object);
    return;
  }

  if (w.mode == 2) {
    w.fire_timer = SubWrap(w.fire_timer, 1);
    if (w.fire_timer.get() < 0) {
      w.fire_timer = w.fire_period.get();
      FireVolley(c, object, w);
    }
  }

  StepSpeed(w);
  DriftAlongHeading(c, w.x, w.y, w.heading, w.speed, w.drift_layer);

  const GameBlock game = GameBlock::Current(c);
  const int32_t x = AddWrap(w.x, game.layer_x_offset(static_cast<uint32_t>(LayerIndex(object))));
  if (InsideDriftArea(x, w.y, kPodArea)) {
    w.frame_timer = SubWrap(w.frame_timer, 1);
    if (w.frame_timer.get() < 0) {
      w.frame_timer = w.frame_period.get();
      w.frame = AddWrap(w.frame, 1) & kFrameMask;
    }
    w.pulse_phase = AddWrap(w.pulse_phase, kPulseStep);
    return;
  }
  // Out of the play area it leaves without a trace.
  SetEntryActive(gp<HitEntry>(w.hit_entry), 0);
  c.Call(sym::EnlistObject, object);
}

void Draw(GuestContext& c, gp<ObjectRecord> object) {
  const DriftingPodWork& w = *WorkOf(object);
  const uint32_t v = static_cast<uint32_t>(w.frame.get());
  const uint32_t glow = BuildSpriteId(kGlowSprite) + v;
  const uint32_t body = BuildSpriteId(kBodySprite) + v;

  FlagSprite(c, DrawSprite(c, glow, w.x, w.y, kSpriteLayer), kGlowPattern);
  DrawSprite(c, body, w.x, w.y, kSpriteLayer);
  // The pulsing overlay: its fade swings around 64 with the pulse phase.
  const int32_t s = Sine(c, static_cast<uint32_t>(w.pulse_phase.get()));
  const uint32_t level = static_cast<uint32_t>(kPulseBase + (MulWrap(s, kPulseDepth) >> 13)) & 0xFF;
  FlagSprite(c, DrawSprite(c, glow, w.x, w.y, kSpriteLayer), kAdditivePattern | level << kFadeShift);
}

void Release(GuestContext& c, gp<ObjectRecord> object) {
  RetireHitEntry(c, gp<HitEntry>(WorkOf(object)->hit_entry));
}

// The tint step: a grey level that brightens by 6 a frame up to 255, and
// the grey tint it gives (half the level above 128 in each colour byte).
struct TintBlock {
  uint8_t owner_words_0[88];
  be<int32_t> level;
  uint8_t owner_words_92[144];
  be<uint32_t> tint;
};
XRT_CHECK_OFFSET(TintBlock, level, 88);
XRT_CHECK_OFFSET(TintBlock, tint, 236);

constexpr int32_t kTintStep = 6;
constexpr int32_t kTintTop = 255;
constexpr uint32_t kTintBase = 128;

void BrightenTint(GuestContext&, gp<TintBlock> block) {
  const int32_t level = std::min(AddWrap(block->level, kTintStep), kTintTop);
  block->level = level;
  const uint32_t grey = static_cast<uint32_t>(level / 2) + kTintBase;
  block->tint = grey | grey << 8 | grey << 16;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Unit28_208_Init, Init);
XRT_GUEST_ROUTINE(sym::Unit28_208_Update, Update);
XRT_GUEST_ROUTINE(sym::Unit28_208_Draw, Draw);
XRT_GUEST_ROUTINE(sym::Unit28_208_Release, Release);
XRT_GUEST_ROUTINE(sym::Unit28_208_BreakApart, BreakApart);
XRT_GUEST_ROUTINE(sym::BrightenTint, BrightenTint);

}  // namespace orvane::module::drifting_pod
