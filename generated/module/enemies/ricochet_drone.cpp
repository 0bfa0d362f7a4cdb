// The ricochet drone: a child of the three-block core. It leaves its spawn
// point with a dash that dies away over eleven frames, then drifts along its
// direction with the scroll. At a side edge it turns into the mirror
// direction with a little random change, or, in modes 0 and 2, bursts there.
// Only in modes 1 and 3 up can it be hit, and only its larger box takes
// damage. A glow grows under it and its body fades in; it breaks up when
// the core signals the end and leaves once off the screen.
//
// Sections: set-up · update · behaviour · hit · burst · drawing · remove.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/core_children.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace ricochet_drone {
namespace {

struct RicochetDroneWork {
  static constexpr uint32_t kSize = 124;

  be<uint32_t> parent_work;
  be<uint32_t> parent;
  be<uint32_t> spawn_word;
  be<uint32_t> hidden;  // body and glow are drawn only while 0
  be<int32_t> x, y;     // 16.16; both nodes follow this pair
  be<int32_t> frame;    // 0 to 2
  be<int32_t> frame_countdown;
  be<int32_t> frame_reload;
  be<int32_t> glow_phase;  // +4 a frame, up to 128
  be<int32_t> glow_size;
  be<int32_t> word_44, word_48;
  be<int32_t> speed;
  be<int32_t> direction;  // rewritten at each bounce
  be<int32_t> side;       // -1 spawned heading left of straight down, else 1
  be<int32_t> hit_points;
  be<uint32_t> object;
  be<uint32_t> edge_switch;  // the edges are tested only while 0
  uint8_t unused_76[4];
  be<uint32_t> scroll_index;
  be<uint32_t> entry;  // 0 in modes 0 and 2
  uint8_t unused_88[8];
  be<uint32_t> mode;
  be<int32_t> fade;  // 128 up to 160, 8 a drawn frame
  be<uint32_t> takes_entry;
  be<int32_t> dash;
  be<int32_t> dash_direction;
  be<int32_t> word_116;
  be<uint32_t> edge_latch;  // set at an edge, cleared once back inside
};
XRT_CHECK_OFFSET(RicochetDroneWork, x, 16);
XRT_CHECK_OFFSET(RicochetDroneWork, glow_phase, 36);
XRT_CHECK_OFFSET(RicochetDroneWork, speed, 52);
XRT_CHECK_OFFSET(RicochetDroneWork, hit_points, 64);
XRT_CHECK_OFFSET(RicochetDroneWork, scroll_index, 80);
XRT_CHECK_OFFSET(RicochetDroneWork, entry, 84);
XRT_CHECK_OFFSET(RicochetDroneWork, mode, 96);
XRT_CHECK_OFFSET(RicochetDroneWork, dash, 108);
XRT_CHECK_OFFSET(RicochetDroneWork, edge_latch, 120);
XRT_CHECK_SIZE(RicochetDroneWork, RicochetDroneWork::kSize);

// The firing routines' parameter block of the mode-1 shot (the routine
// itself fills its first eight bytes).
struct RicochetShotBlock {
  uint8_t firing_owned_0[8];
  be<int32_t> words[9];
  uint8_t unused_44[28];
};
XRT_CHECK_SIZE(RicochetShotBlock, 72);

// The spawn word of the parent record.
constexpr uint32_t kParentParameter = 6;
// The core's link slot the drone watches.
constexpr uint32_t kSignalSlot = 1;

constexpr int32_t kDrawOrder = 121;
constexpr int32_t kHitPoints = 96;
constexpr int32_t kDash = 48, kDashDecay = 4;
constexpr uint32_t kScrollIndex = 2;
constexpr int32_t kScreenMargin = 16 * kUnit;
constexpr int32_t kFrames = 3;
constexpr int32_t kGlowStep = 4, kGlowFull = 128;
constexpr int32_t kFadeStart = 128, kFadeStep = 8, kFadeFull = 160;
constexpr int32_t kRightEdge = 240 * kUnit;

// The two boxes, each with its damage switch: only the larger takes hit
// points off.
struct RicochetNode {
  uint32_t flags;
  int32_t extent;
  uint32_t takes_damage;
};
constexpr RicochetNode kNodes[] = {{1, 8, 0}, {0, 20, 1}};

constexpr uint32_t kBurstSound = 5;
constexpr uint32_t kBurstSoundArguments[3] = {90, 40, 32};

constexpr uint32_t kBulletKind = 25;
constexpr int32_t kMode0Speed = -24, kMode0Spread = 20;
constexpr uint32_t kMode1BulletKind = 144;
constexpr int32_t kMode1Words[9] = {1, 4, 4, 252, 0, 1, 16, 56, 56};  // +20 gets the draw added
constexpr int32_t kMode2Speed = -6, kMode2HeldSpeed = -17, kMode2U = 8, kMode2HeldU = 2, kMode2V = -2;

constexpr uint32_t kShadowSprite = 15721;
constexpr uint32_t kGlowSprites = 45189;
constexpr uint32_t kGlowPattern = 0x0221FF00, kGlowColour = 0x00108010;
constexpr uint32_t kBodySprites = 3085;
constexpr uint32_t kBodyColour = 0x00408040;

gp<RicochetDroneWork> DroneWorkOf(gp<ObjectRecord> object) { return gp<RicochetDroneWork>(object->work_address); }
uint32_t DroneLayer(gp<ObjectRecord> object) { return static_cast<uint32_t>(BaseDrawOrder(object)); }

void RicochetDroneBurst(GuestContext& c, gp<RicochetDroneWork> work);

// ---- set-up -----------------------------------------------------------------

void RicochetDroneInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<RicochetDroneWork> work(TakeWorkOrLeave(c, object, RicochetDroneWork::kSize, sym::RicochetDroneInit));
  if (!work) return;
  RicochetDroneWork& w = *work;
  TakeCoreChildSpawn(w, object, kParentParameter);
  const int32_t direction = w.direction;
  w.dash_direction = direction;
  w.side = direction > 256 ? -1 : 1;

  w.object = object.address();
  w.frame_reload = 1;
  w.word_44 = 1;
  w.dash = kDash;
  w.edge_switch = 0;
  w.scroll_index = kScrollIndex;
  w.frame_countdown = 1;
  w.word_48 = 1;
  w.fade = kFadeStart;
  w.mode = GameBlock::Current(c)->mode.get();
  w.word_116 = 1;
  w.takes_entry = w.mode.get() == 0 || w.mode.get() == 2 ? 0 : 1;
  object->draw_order = kDrawOrder;

  // A full collision list gives no entry: the drone then can't be hit.
  if (w.takes_entry.get() != 0) {
    const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionGroup, 2u, 0u));
    w.entry = entry.address();
    if (entry) {
      entry->context = object.address();
      entry->handler = c.Address(sym::RicochetDroneHit);
      entry->enabled = 1;
      for (uint32_t i = 0; i < std::size(kNodes); ++i) {
        const gp<HitShape> node = FindCell(entry, i);
        if (!node) break;
        node->params.position = work.address() + static_cast<uint32_t>(offsetof(RicochetDroneWork, x));
        node->params.flags = kNodes[i].flags;
        node->params.extent_right = kNodes[i].extent;
        node->params.extent_left = kNodes[i].extent;
        node->params.extent_down = kNodes[i].extent;
        node->params.extent_up = kNodes[i].extent;
        node->params.copy_word = kNodes[i].takes_damage;
      }
    }
  }

  w.hit_points = kHitPoints;
  SetClassRoutines(c, object, sym::RicochetDroneUpdate, sym::RicochetDroneDraw, sym::ReleaseListedEntryG);
}

// ---- update -----------------------------------------------------------------

void RemoveDrone(GuestContext& c, gp<ObjectRecord> object) { EndChild(c, object, DroneWorkOf(object)->entry); }

void RicochetDroneBehaviour(GuestContext& c, gp<ObjectRecord> object);

void RicochetDroneUpdate(GuestContext& c, gp<ObjectRecord> object) {
  RicochetDroneWork& w = *DroneWorkOf(object);
  const ParentLinkRecord signal = CoreLinkSignal(w.parent_work, w.parent, kSignalSlot);
  if (signal.enabled.get() != 0) {
    BreakUpOnCoreSignal(c, object, w.x, w.y, DroneLayer(object), w.speed, static_cast<uint32_t>(w.direction.get()),
                        signal);
    RemoveDrone(c, object);
    return;
  }

  // A drone that burst at an edge is enlisted already; it still moves
  // this frame.
  RicochetDroneBehaviour(c, object);

  if (!ModulePaused(c)) w.x = AddWrap(w.x, GameBlock::Current(c).layer_step(w.scroll_index).get());
  const uint32_t d = static_cast<uint32_t>(w.direction.get()) & kAngleMask;
  w.x = AddWrap(w.x, MulWrap(w.speed.get(), Sine(c, d)));
  w.y = AddWrap(w.y, MulWrap(w.speed.get(), Sine(c, d + 128)));
  if (w.dash.get() != 0) {
    const uint32_t a = static_cast<uint32_t>(w.dash_direction.get()) & kAngleMask;
    w.x = AddWrap(w.x, MulWrap(w.dash.get(), Sine(c, a)));
    w.y = AddWrap(w.y, MulWrap(w.dash.get(), Sine(c, a + 128)));
  }

  if (!InsideChildScreenBox(c, object, w.x, w.y, kScreenMargin)) RemoveDrone(c, object);
}

// ---- behaviour --------------------------------------------------------------

void RicochetDroneBehaviour(GuestContext& c, gp<ObjectRecord> object) {
  const gp<RicochetDroneWork> work = DroneWorkOf(object);
  RicochetDroneWork& w = *work;
  if (w.dash.get() != 0) {
    w.dash = SubWrap(w.dash, kDashDecay);
    if (w.dash.get() <= 0) w.dash = 0;
  }

  w.frame_countdown = SubWrap(w.frame_countdown, 1);
  if (w.frame_countdown.get() < 0) {
    w.frame = AddWrap(w.frame, 1);
    w.frame_countdown = w.frame_reload.get();
    if (w.frame.get() >= kFrames) w.frame = 0;
  }

  // A quarter sine wave: the glow has its full size after 32 frames.
  w.glow_phase = std::min(AddWrap(w.glow_phase, kGlowStep), kGlowFull);
  w.glow_size = MulWrap(Sine(c, static_cast<uint32_t>(w.glow_phase.get())), 256) / kUnit;

  if (w.edge_switch.get() != 0) return;
  const int32_t x = w.x;
  if (x > 0 && x < kRightEdge) {
    w.edge_latch = 0;
    return;
  }
  // Bounced once per visit to an edge.
  if (w.edge_latch.get() != 0) return;
  const int32_t r = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u));
  w.edge_latch = 1;
  w.direction = static_cast<int32_t>(static_cast<uint32_t>(SubWrap(SubWrap(r, w.direction), 4)) & kAngleMask);
  if (w.mode.get() == 0 || w.mode.get() == 2) {
    RicochetDroneBurst(c, work);
    RemoveDrone(c, object);
  }
}

// ---- hit --------------------------------------------------------------------

// r4 addresses the struck node's params: its copy word says whether the
// node takes damage.
uint32_t RicochetDroneHit(GuestContext& c, uint32_t hit_address, uint32_t node_params, uint32_t object_address) {
  const gp<ObjectRecord> object(object_address);
  const gp<RicochetDroneWork> work = DroneWorkOf(object);
  RicochetDroneWork& w = *work;
  if (w.hit_points.get() <= 0) return 1;
  if (gp<HitShapeParams>(node_params)->copy_word.get() != 0) {
    w.hit_points = SubWrap(w.hit_points, gp<HitRecord>(hit_address)->damage);
  }
  if (w.hit_points.get() > 0) return 1;
  RicochetDroneBurst(c, work);
  RemoveDrone(c, object);
  return 0;
}

// ---- burst ------------------------------------------------------------------

void DroneShot(GuestContext& c, const RicochetDroneWork& w) {
  const gp<ObjectRecord> object(w.object);
  const int32_t direction = w.direction;
  switch (w.mode.get()) {
    case 0: {
      const int32_t aim = direction <= 256 ? direction - kMode0Spread : direction + kMode0Spread;
      c.Call(sym::FireEnemyBulletChecked, object, kBulletKind, w.x.get(), w.y.get(), static_cast<uint32_t>(kMode0Speed),
             static_cast<uint32_t>(aim), 1u);
      break;
    }
    case 1: {
      const uint32_t q1 = (AdvanceRandomSeed(c) >> 16) & 0xFFFF;
      const uint32_t q2 = (AdvanceRandomSeed(c) >> 16) & 0xFFFF;
      const uint32_t q3 = (AdvanceRandomSeed(c) >> 16) & 0xFFFF;
      StackFrame frame(c.ctx, c.base, sizeof(RicochetShotBlock));
      const gp<RicochetShotBlock> block = frame.Alloc<RicochetShotBlock>();
      for (uint32_t i = 0; i < std::size(kMode1Words); ++i) block->words[i] = kMode1Words[i];
      block->words[3] = kMode1Words[3] + static_cast<int32_t>(q2 % 9);
      const uint32_t speed = q3 % 5 - Word(c, sym::EmitterShotSpeed).get();
      c.Call(sym::FireEnemyBulletBasic, object, kMode1BulletKind, w.x.get(), w.y.get(), speed,
             (224 + q1 % 65) & kAngleMask, block);
      break;
    }
    case 2: {
      const bool anywhere = GameBlock::Current(c)->fire_anywhere != 0;
      c.Call(sym::FireEnemyBulletVariant5, object, kBulletKind, w.x.get(), w.y.get(),
             static_cast<uint32_t>(anywhere ? kMode2Speed : kMode2HeldSpeed), static_cast<uint32_t>(direction),
             static_cast<uint32_t>(anywhere ? kMode2U : kMode2HeldU), static_cast<uint32_t>(kMode2V),
             static_cast<uint32_t>(-1));
      break;
    }
    default:
      break;
  }
}

void RicochetDroneBurst(GuestContext& c, gp<RicochetDroneWork> work) {
  const RicochetDroneWork& w = *work;
  const uint32_t layer = DroneLayer(gp<ObjectRecord>(w.object));
  c.Call(sym::PushSoundCommandB, kBurstSound, kBurstSoundArguments[0], kBurstSoundArguments[1],
         kBurstSoundArguments[2]);
  const int32_t spread = BurstSpread((AdvanceRandomSeed(c) >> 16) % 15);
  const uint32_t direction = static_cast<uint32_t>(w.direction.get());

  if (const gp<DelayedEffectRecord> f = ThrowFragment(c, w.x, w.y, 4, layer)) {
    SetFragmentFlight(c, f, w.speed, direction + static_cast<uint32_t>(4 * spread));
    f->alpha = 144;
  }
  if (const gp<DelayedEffectRecord> f = ThrowFragment(c, w.x, w.y, 0, layer)) {
    SetFragmentFlight(c, f, w.speed.get() / 2, direction);
    f->start_delay = 2;
    f->alpha = 80;
  }
  Creation(c).kind = 0;
  Creation(c).number = layer;
  const gp<DelayedEffectRecord> f = ThrowFragment(c, w.x, w.y, 0, layer);
  // The draw is made with or without a fragment.
  const uint32_t a = ((AdvanceRandomSeed(c) >> 16) & 63) * 8;
  if (f) {
    SetFragmentFlight(c, f, 20, a);
    f->start_delay = 1;
    f->alpha = 64;
  }

  DroneShot(c, w);
}

// ---- drawing ----------------------------------------------------------------

void RicochetDroneDraw(GuestContext& c, gp<ObjectRecord> object) {
  RicochetDroneWork& w = *DroneWorkOf(object);
  const uint32_t layer = DroneLayer(object);

  // The shadow, 32 above the drone at three quarters of its distance from
  // screen column 160.
  const int32_t scroll = GameBlock::Current(c).layer_x_offset(0);
  const int32_t p = AddWrap(w.x, scroll) / kUnit;
  const int32_t v = (p - 160) * 240 / 2 / 160;
  DrawChildSprite(c, kShadowSprite, SubWrap(AddWrap(PixelsToFixed(v), 160 * kUnit), scroll), SubWrap(w.y, 32 * kUnit),
                  layer - 1, kShadowPattern);

  w.fade = std::min(AddWrap(w.fade, kFadeStep), kFadeFull);
  if (w.hidden.get() != 0) return;

  DrawChildSprite(c, kGlowSprites + static_cast<uint32_t>(w.glow_size.get()), w.x, w.y, layer, kGlowPattern,
                  kGlowColour);
  const uint32_t k = (static_cast<uint32_t>(AddWrap(w.direction, 4)) >> 3) & 63;
  const gp<be<uint16_t>> entry(c.Address(sym::DirectionFrames) + 4 * k);
  const uint32_t t0 = entry[0], t1 = entry[1];
  const uint32_t id = kBodySprites + 3 * (t0 >> 1) + static_cast<uint32_t>(w.frame.get());
  const uint32_t bits = (t1 << 18 | (static_cast<uint32_t>(w.fade.get()) & 0xFF)) << 8;
  DrawChildSprite(c, id, w.x, w.y, layer + 1, bits | kAdditivePattern, kBodyColour);
}

// ---- remove -----------------------------------------------------------------

void RemoveWithEntryG(GuestContext& c, gp<ObjectRecord> object) { RemoveDrone(c, object); }

}  // namespace

XRT_GUEST_ROUTINE(sym::RicochetDroneInit, RicochetDroneInit);
XRT_GUEST_ROUTINE(sym::RicochetDroneUpdate, RicochetDroneUpdate);
XRT_GUEST_ROUTINE(sym::RicochetDroneDraw, RicochetDroneDraw);
XRT_GUEST_ROUTINE(sym::RicochetDroneHit, RicochetDroneHit);
XRT_GUEST_ROUTINE(sym::RicochetDroneBehaviour, RicochetDroneBehaviour);
XRT_GUEST_ROUTINE(sym::RicochetDroneBurst, RicochetDroneBurst);
XRT_GUEST_ROUTINE(sym::RemoveWithEntryG, RemoveWithEntryG);

}  // namespace ricochet_drone
}  // namespace orvane::module
