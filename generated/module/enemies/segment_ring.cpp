// The segment ring: a child of the live three-phase core, sixteen armoured
// segments turning about a centre that travels and drifts with the scroll.
// Every hit on a segment is handed on to the core; a destroyed segment sets
// the other fifteen bursting one after another. The ring breaks up with the
// core's second phase, fires volleys by the mode, and leaves with the screen.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/formation_zigzag_shots.h"
#include "generated/module/enemies/ring_formation_update.h"
#include "generated/module/enemies/ring_growth.h"
#include "generated/module/enemies/three_phase_core.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

struct RingSegment {
  be<uint32_t> active;  // 1 until the segment bursts
  be<uint32_t> angle;   // on the ring
  be<int32_t> offset_x, offset_y;
  be<int32_t> x, y;  // its node follows this pair
  be<int32_t> hit_points;
  be<uint32_t> flash_request;  // set by a hit, cleared by the draw
  be<int32_t> flash_count;
  be<int32_t> chain_countdown;
  be<uint32_t> index;
  be<uint32_t> armed;  // the chain countdown runs
};
XRT_CHECK_OFFSET(RingSegment, x, 16);
XRT_CHECK_OFFSET(RingSegment, hit_points, 24);
XRT_CHECK_OFFSET(RingSegment, armed, 44);
XRT_CHECK_SIZE(RingSegment, 48);

struct SegmentRingWork {
  static constexpr uint32_t kSegments = 16;

  be<uint32_t> core_work;  // the parent core's work area
  be<uint32_t> core;       // the parent core's record
  be<uint32_t> variant;    // 50: an animated sprite on each segment
  be<uint32_t> draw_hold;  // while not 0 nothing is drawn
  be<int32_t> x, y;        // the centre
  uint8_t unused_24[4];
  be<int32_t> word_28, word_32;
  be<int32_t> animation_countdown;
  be<int32_t> animation_period;
  be<int32_t> animation_frame;  // 0 to 23
  uint8_t unused_48[4];
  be<int32_t> speed;
  be<int32_t> top_speed;  // reached while growing
  be<int32_t> speed_countdown;
  be<int32_t> speed_period;
  be<uint32_t> direction;
  be<int32_t> start_countdown, start_reload;    // until the volleys start
  be<int32_t> volley_countdown, volley_reload;  // between volleys
  be<uint32_t> volleys_on;
  be<uint32_t> volleys_on_value;
  be<uint32_t> volley_count;
  be<int32_t> travel_sign;  // -1 when the direction is above 256, else 1
  uint8_t unused_104[4];
  be<uint32_t> object;
  be<uint32_t> growth;  // 0 growing, 1 grown
  be<int32_t> word_116;
  be<uint32_t> drift_layer;
  be<uint32_t> group;
  be<uint32_t> extra_tint;  // of the animated sprites
  be<int32_t> hit_frames;   // frames with a node hit
  be<int32_t> alpha;        // fade-in, 0 to 160
  be<int32_t> word_140;
  uint8_t unused_144[8];
  be<int32_t> word_152;
  uint8_t unused_156[12];
  RingSegment segments[kSegments];
  be<uint32_t> turn;
  be<int32_t> word_940;
  uint8_t unused_944[4];
  be<int32_t> turn_step;
  be<int32_t> word_952;
  be<int32_t> radius;
  be<int32_t> full_radius;
  be<uint32_t> mode;
  be<int32_t> hit_proof;  // while not 0 the segments take no hit points off
  be<uint32_t> bullet_template;
  be<int32_t> bullet_parameter;
  be<uint32_t> hitter_word_20;  // of the last destroying hitter, 0 without one
  be<uint32_t> hitter;
};
XRT_CHECK_OFFSET(SegmentRingWork, x, 16);
XRT_CHECK_OFFSET(SegmentRingWork, speed, 52);
XRT_CHECK_OFFSET(SegmentRingWork, travel_sign, 100);
XRT_CHECK_OFFSET(SegmentRingWork, object, 108);
XRT_CHECK_OFFSET(SegmentRingWork, group, 124);
XRT_CHECK_OFFSET(SegmentRingWork, word_152, 152);
XRT_CHECK_OFFSET(SegmentRingWork, segments, 168);
XRT_CHECK_OFFSET(SegmentRingWork, turn, 936);
XRT_CHECK_OFFSET(SegmentRingWork, turn_step, 948);
XRT_CHECK_OFFSET(SegmentRingWork, mode, 964);
XRT_CHECK_OFFSET(SegmentRingWork, hitter, 984);
XRT_CHECK_SIZE(SegmentRingWork, 988);

// The spawn words the ring is started with.
enum SegmentRingParameter : uint32_t {
  kRingVariant = 3,
  kRingDirection = 4,
  kRingTopSpeed = 5,
  kRingCore = 6,
  kRingStrength = 7,
  kRingTurnStep = 8,
  kRingWord952 = 9,
  kRingFullRadius = 10,
};

constexpr int32_t kRingDrawOrder = 210;
constexpr int32_t kRingHitProofFrames = 48;
constexpr uint32_t kRingGroupKind = 0;
constexpr int32_t kRingNodeBox = 8;
constexpr uint32_t kRingNodeFlags = 1;
constexpr int32_t kRingStrengthHitPoints = 3072, kRingBaseHitPoints = 256;
constexpr uint32_t kRingBulletTemplate = 45;
constexpr int32_t kRingStrongReload = 3, kRingWeakReload = 6;
constexpr uint32_t kRingFrames = 24;
constexpr int32_t kRingAlphaStep = 8, kRingAlphaTop = 160, kRingRimAlphaExtra = 32;
constexpr uint32_t kRingScore = 10;
constexpr uint32_t kRingRequestValue = 3;
constexpr uint32_t kRingVariantAnimated = 50;
constexpr uint32_t kRingRimSprite = 403, kRingCoreSprite = 396, kRingAnimatedSprite = 17617;
constexpr uint32_t kRingShardKind = 20, kRingSparkKind = 21;
constexpr int32_t kRingShardSpeed = 8, kRingSparkSpeed = 12;
constexpr uint32_t kRingShardValue = 8, kRingSparkValue = 2;
constexpr int32_t kRingSparkAlpha = 144;
constexpr uint32_t kRingEffectLayer = 140;
// The screen box the centre must stay in.
constexpr int32_t kRingTop = -0x400000, kRingBottom = 0x1800000, kRingLeft = -0x680000, kRingRight = 0x1580000;

gp<SegmentRingWork> SegmentRingWorkOf(uint32_t object) {
  return gp<SegmentRingWork>(gp<ObjectRecord>(object)->work_address);
}
uint32_t SegmentRingLayer(uint32_t object) { return static_cast<uint32_t>(BaseDrawOrder(gp<ObjectRecord>(object))); }
// The core's work area while the core that started the ring is still there.
uint32_t SegmentRingCore(const SegmentRingWork& w) { return LiveParentWork(w.core, w.core_work); }

void SegmentRingSound(GuestContext& c) { c.Call(sym::PushSoundCommandB, 5u, 90u, 40u, 32u); }

// A fragment of `kind` at the segment's position on `layer`; its record or 0.
gp<DebrisRecord> SegmentRingFragment(GuestContext& c, const RingSegment& s, uint32_t kind, uint32_t layer) {
  CreationWords& spawn = Creation(c);
  spawn.x = s.x.get();
  spawn.y = s.y.get();
  if (kind == kRingSparkKind) {
    spawn.number = layer;
    spawn.kind = kind;
  }
  const gp<DebrisRecord> r(c.Call<uint32_t>(sym::SpawnPoolObject, kind, layer));
  if (r) {
    r->value = kind == kRingSparkKind ? kRingSparkValue : kRingShardValue;
    if (kind == kRingSparkKind) r->alpha = kRingSparkAlpha;
  }
  return r;
}
void SegmentRingThrow(GuestContext& c, gp<DebrisRecord> r, int32_t speed, uint32_t angle) {
  c.Call<uint32_t>(sym::SetVelocityFromAngle, r.address(), speed, angle);
}

void SegmentRingInit(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t o = object.address();
  const gp<SegmentRingWork> work(TakeWorkOrLeave(c, object, sizeof(SegmentRingWork), sym::SegmentRingInit));
  if (!work) return;
  SegmentRingWork& w = *work;
  w.x = object->x.get();
  w.y = object->y.get();
  w.variant = SpawnParameter(object, kRingVariant).get();
  w.direction = SpawnParameter(object, kRingDirection).get();
  w.top_speed = static_cast<int32_t>(SpawnParameter(object, kRingTopSpeed).get());
  const uint32_t core = SpawnParameter(object, kRingCore);
  w.core_work = core ? gp<ObjectRecord>(core)->work_address.get() : 0;
  w.core = core;
  const int32_t n = static_cast<int32_t>(SpawnParameter(object, kRingStrength).get());
  w.bullet_template = kRingBulletTemplate;
  w.bullet_parameter = MulWrap(10, SubWrap(n, 3));
  const int32_t reload = n != 0 ? kRingStrongReload : kRingWeakReload;
  w.start_reload = reload;
  w.volley_reload = reload;
  const int32_t hit_points = AddWrap(MulWrap(kRingStrengthHitPoints, n), kRingBaseHitPoints);
  w.turn_step = static_cast<int32_t>(SpawnParameter(object, kRingTurnStep).get());
  w.word_952 = static_cast<int32_t>(SpawnParameter(object, kRingWord952).get());
  w.full_radius = static_cast<int32_t>(SpawnParameter(object, kRingFullRadius).get());
  w.travel_sign = static_cast<int32_t>(w.direction.get()) > 256 ? -1 : 1;

  w.object = o;
  w.drift_layer = 2;
  w.word_32 = 2;
  w.word_28 = 2;
  w.word_152 = 1;
  w.word_140 = 1;
  object->draw_order = kRingDrawOrder;
  w.word_116 = 32;

  const gp<HitEntry> group(c.Call<uint32_t>(sym::AddCollisionGroup, SegmentRingWork::kSegments, kRingGroupKind));
  w.group = group.address();
  if (group) {  // without a group the ring takes no hits
    group->context = o;
    group->handler = c.Address(sym::SegmentRingHit);
    group->enabled = 1;
  }
  w.hit_proof = kRingHitProofFrames;
  for (uint32_t i = 0; i < SegmentRingWork::kSegments; ++i) {
    RingSegment& s = w.segments[i];
    if (const gp<HitShape> node = LayoutCell(group, i)) {
      HitShapeParams& p = node->params;
      p.flags = kRingNodeFlags;
      p.extent_right = kRingNodeBox;
      p.extent_left = kRingNodeBox;
      p.extent_down = kRingNodeBox;
      p.extent_up = kRingNodeBox;
      p.position = work.address() + static_cast<uint32_t>(offsetof(SegmentRingWork, segments) +
                                                          sizeof(RingSegment) * i + offsetof(RingSegment, x));
      p.copy_word = i;
    }
    s.hit_points = hit_points;
    s.active = 1;
    s.x = w.x.get();
    s.y = w.y.get();
    s.index = i;
  }
  w.animation_period = 1;
  w.speed_countdown = 8;
  w.speed_period = 8;

  const GameBlock block = GameBlock::Current(c);
  w.mode = block->mode.get();
  if (w.mode.get() == 1) {
    w.volleys_on_value = 8;
    object->second_update = c.Address(sym::SegmentRingVolleyB);
  } else if (w.mode.get() == 2) {
    w.volleys_on_value = 4;
    w.start_reload = 16;
    w.speed_countdown = 32;
    w.volley_reload = block->fire_anywhere == 0 ? 8 : 4;
    object->second_update = c.Address(sym::SegmentRingVolleyA);
  }
  SetClassRoutines(c, object, sym::SegmentRingUpdate, sym::SegmentRingDraw, sym::ReleaseListedEntryH);
}

void SegmentRingBurst(GuestContext& c, uint32_t work_address, uint32_t segment, uint32_t index) {
  const SegmentRingWork& w = *gp<SegmentRingWork>(work_address);
  const RingSegment& s = *gp<RingSegment>(segment);
  const uint32_t o = w.object;
  const uint32_t layer = SegmentRingLayer(o) + 1;
  SegmentRingFragment(c, s, kRingShardKind, layer);
  const gp<DebrisRecord> spark = SegmentRingFragment(c, s, kRingSparkKind, layer);
  // A second phase ended by a hit sends the sparks to that hitter, and,
  // for a hitter without its chain word, an effect at the segment.
  if (const uint32_t core = SegmentRingCore(w); core != 0) {
    const DefeatRequest& r = gp<ThreePhaseCoreWork>(core)->requests[kRingBreakPhase];
    if (r.kind.get() == kPhaseEndedByDamage) {
      LinkKill(c, spark.address(), gp<ObjectRecord>(o)->class_word.get(),
                       r.hitter_word_20.get(), r.hitter.get(), r.hitter_word_164.get(), r.hitter_word_176.get());
      if (r.hitter_word_20.get() == 0) {
        CreationWords& spawn = Creation(c);
        spawn.x = s.x.get();
        spawn.y = s.y.get();
        spawn.kind = 0;
        spawn.number = kRingEffectLayer;
        c.Call<uint32_t>(sym::SpawnEffect, 0u, kRingEffectLayer, 0u);
      }
    }
  }
  if (const gp<HitShape> node = FindCell(gp<HitEntry>(w.group), index)) node->enabled = 0;
}

void SegmentRingGrow(GuestContext&, uint32_t object) { GrowRing(*SegmentRingWorkOf(object)); }

// The burst of a segment in the chain: the request with the last
// destroying hitter, a shard and a spark thrown along its angle.
void SegmentRingChainBurst(GuestContext& c, SegmentRingWork& w, RingSegment& s, uint32_t object) {
  const uint32_t layer = SegmentRingLayer(object);
  SegmentRingSound(c);
  RequestBulletCancel(c, kRingRequestValue, w.hitter.get(), w.hitter_word_20.get(),
                      gp<ObjectRecord>(object)->free_words[1].get());
  SegmentRingThrow(c, SegmentRingFragment(c, s, kRingShardKind, layer + 2), kRingShardSpeed, s.angle);
  SegmentRingThrow(c, SegmentRingFragment(c, s, kRingSparkKind, layer + 1), kRingSparkSpeed, s.angle);
  s.active = 0;
}

void SegmentRingUpdate(GuestContext& c, uint32_t object) {
  const gp<SegmentRingWork> work = SegmentRingWorkOf(object);
  SegmentRingWork& w = *work;
  const GameBlock block = GameBlock::Current(c);
  const gp<HitEntry> group(w.group);
  // The ring breaks up with the core's second phase or a player's end; a
  // core that has gone can no longer signal it, and the ring breaks up too.
  const uint32_t core = SegmentRingCore(w);
  if (core == 0 || gp<ThreePhaseCoreWork>(core)->requests[kRingBreakPhase].kind.get() != 0 ||
      block.player(0)->end_signal.get() != 0 || block.player(1)->end_signal.get() != 0) {
    for (uint32_t i = 0; i < SegmentRingWork::kSegments; ++i) {
      SegmentRingBurst(c, work.address(),
                       (work.at<RingSegment>(offsetof(SegmentRingWork, segments)) + static_cast<int32_t>(i)).address(),
                       i);
    }
    SetEntryActive(group, 0);
    c.Call(sym::EnlistObject, object);
    return;
  }
  if (w.hit_proof.get() != 0) w.hit_proof = w.hit_proof.get() - 1;
  StepRingGrowth(c, object);

  int32_t x = w.x;
  if (!ModulePaused(c)) x = AddWrap(x, block.layer_step(w.drift_layer));
  const uint32_t d = w.direction.get() & kAngleMask;
  x = AddWrap(x, MulWrap(Sine(c, d), w.speed));
  const int32_t y = AddWrap(w.y, MulWrap(Sine(c, d + 128), w.speed));
  w.x = x;
  w.y = y;

  for (uint32_t i = 0; i < SegmentRingWork::kSegments; ++i) {
    RingSegment& s = w.segments[i];
    if (s.active.get() == 0) continue;
    const uint32_t a = (32 * i + w.direction.get() + w.turn.get()) & kAngleMask;
    s.angle = a;
    s.offset_x = MulWrap(Sine(c, a), w.radius);
    s.offset_y = MulWrap(Sine(c, a + 128), w.radius);
    s.x = AddWrap(x, s.offset_x);
    s.y = AddWrap(y, s.offset_y);
    if (s.armed.get() == 0) continue;
    s.chain_countdown = SubWrap(s.chain_countdown, 1);
    if (s.chain_countdown.get() <= 0) SegmentRingChainBurst(c, w, s, object);
  }
  w.turn = (w.turn.get() + static_cast<uint32_t>(w.turn_step.get())) & kAngleMask;

  const int32_t hx = AddWrap(x, block.layer_x_offset(static_cast<uint32_t>(LayerIndex(gp<ObjectRecord>(object)))));
  if (y <= kRingTop || y >= kRingBottom || hx <= kRingLeft || hx >= kRingRight) {
    SetEntryActive(group, 0);
    c.Call(sym::EnlistObject, object);
    return;
  }
  if (group) {
    const uint32_t flags = TakeHitContactFlags(group);
    w.extra_tint = kPartColour;
    if ((flags & kCellHitFlags) != 0) {
      const int32_t count = w.hit_frames;
      w.hit_frames = AddWrap(count, 1);
      if (count & 1) w.extra_tint = kHitFlashColour;
    }
  }
  w.animation_countdown = SubWrap(w.animation_countdown, 1);
  if (w.animation_countdown.get() < 0) {
    const uint32_t frame = static_cast<uint32_t>(w.animation_frame.get()) + 1;
    w.animation_frame = static_cast<int32_t>(frame == kRingFrames ? 0 : frame);
    w.animation_countdown = w.animation_period.get();
  }
}

void SegmentRingDraw(GuestContext& c, uint32_t object) {
  SegmentRingWork& w = *SegmentRingWorkOf(object);
  const uint32_t layer = SegmentRingLayer(object);
  w.alpha = std::min(AddWrap(w.alpha, kRingAlphaStep), kRingAlphaTop);
  if (w.draw_hold.get() != 0) return;
  const uint32_t alpha = static_cast<uint32_t>(w.alpha.get());
  for (RingSegment& s : w.segments) {
    uint32_t colour = kPartColour;
    if (s.flash_request.get() != 0) {
      s.flash_count = AddWrap(s.flash_count, 1);
      if (s.flash_count.get() & 1) colour = kHitFlashColour;
    }
    s.flash_request = 0;
    if (s.active.get() == 0) continue;
    if (const gp<SpriteCommand> rim = DrawFadedSprite(c, kRingRimSprite, s.x, s.y, layer, alpha + kRingRimAlphaExtra)) {
      rim->colour = colour;
    }
    if (w.variant.get() == kRingVariantAnimated) {
      const gp<SpriteCommand> spin =
          DrawSprite(c, kRingAnimatedSprite + static_cast<uint32_t>(w.animation_frame.get()), s.x, s.y, layer + 1);
      if (spin) spin->colour = w.extra_tint.get();
    }
    if (const gp<SpriteCommand> body = DrawFadedSprite(c, kRingCoreSprite, s.x, s.y, layer + 1, alpha)) {
      body->colour = colour;
    }
  }
}

void SegmentRingFire(GuestContext& c, uint32_t object, uint32_t kind, const RingSegment& s, int32_t parameter,
                     uint32_t angle) {
  c.Call(sym::FireEnemyBulletChecked, object, kind, s.x.get(), s.y.get(), parameter, angle, 0u);
}

// The volley countdowns both volley routines share: true on a frame that
// fires. Before the volleys start, the start countdown runs (while `gate`).
bool SegmentRingVolleyDue(SegmentRingWork& w, bool gate) {
  if (w.volleys_on.get() == 0) {
    if (!gate) return false;
    w.start_countdown = SubWrap(w.start_countdown, 1);
    if (w.start_countdown.get() < 0) {
      w.start_countdown = w.start_reload.get();
      w.volleys_on = w.volleys_on_value.get();
    }
    return false;
  }
  w.volley_countdown = SubWrap(w.volley_countdown, 1);
  if (w.volley_countdown.get() >= 0) return false;
  w.volley_countdown = w.volley_reload.get();
  return true;
}

void SegmentRingVolleyA(GuestContext& c, uint32_t object) {
  SegmentRingWork& w = *SegmentRingWorkOf(object);
  if (!SegmentRingVolleyDue(w, w.speed.get() != 0)) return;
  const bool strong = GameBlock::Current(c)->fire_anywhere != 0;
  const uint32_t count = w.volley_count;
  for (const RingSegment& s : w.segments) {
    if (s.active.get() == 0) continue;
    const uint32_t a = s.angle;
    if (!strong) {
      SegmentRingFire(c, object, 27, s, -40, a);
      if ((count & 3) == 0) SegmentRingFire(c, object, 55, s, -48, a + 256);
    } else {
      SegmentRingFire(c, object, 27, s, -20, a);
      SegmentRingFire(c, object, 27, s, -24, a + 32);
      if (count & 1) SegmentRingFire(c, object, 55, s, -28, a + 256);
    }
  }
  w.volley_count = count + 1;
}

void SegmentRingVolleyB(GuestContext& c, uint32_t object) {
  SegmentRingWork& w = *SegmentRingWorkOf(object);
  if (!SegmentRingVolleyDue(w, true)) return;
  const uint32_t t = Word(c, sym::StageFrameCounter);
  const bool strong = GameBlock::Current(c)->fire_anywhere != 0;
  for (const RingSegment& s : w.segments) {
    if (s.active.get() == 0) continue;
    const uint32_t b = (s.angle.get() + 1) & 510;
    const uint32_t angle = w.turn_step.get() > 0 ? b + 128 : b - 128;
    if (strong || t % 3 == 0) {
      SegmentRingFire(c, object, w.bullet_template, s, w.bullet_parameter, angle);
    }
  }
}

void ReleaseListedEntryH(GuestContext& c, uint32_t object) {
  RetireHitEntry(c, gp<HitEntry>(SegmentRingWorkOf(object)->group));
}

uint32_t SegmentRingHit(GuestContext& c, uint32_t hit_address, uint32_t node, uint32_t object) {
  const gp<HitRecord> hit(hit_address);
  const gp<SegmentRingWork> work = SegmentRingWorkOf(object);
  SegmentRingWork& w = *work;
  const uint32_t i = gp<HitShapeParams>(node)->copy_word;
  RingSegment& s = w.segments[i];
  const int32_t damage = hit->damage;
  // Every hit counts against the core, while the core is there to take it.
  if (const uint32_t core = SegmentRingCore(w); core != 0) {
    ThreePhaseCoreWork& parent = *gp<ThreePhaseCoreWork>(core);
    parent.pending_damage = AddWrap(parent.pending_damage, damage);
    std::memcpy(&parent.pending_hit, hit.operator->(), sizeof(HitRecord));
  }
  if (s.hit_points.get() <= 0) return 1;
  s.flash_request = 1;
  if (w.hit_proof.get() == 0) s.hit_points = SubWrap(s.hit_points, damage);
  if (s.hit_points.get() > 0) return 1;

  s.active = 0;
  // The hitter's words, read on its library's own player record.
  const gp<ObjectRecord> record(object);
  const uint32_t hitter = hit->source;
  const HitSource from = HitSourceOf(hitter);
  w.hitter_word_20 = from.value;
  w.hitter = hitter;
  record->free_words[1] = from.c;
  record->free_words[0] = from.b;
  AwardKill(c, object, hit_address, kRingScore);
  SegmentRingSound(c);

  const uint32_t layer = SegmentRingLayer(object) + 1;
  const gp<DebrisRecord> shard = SegmentRingFragment(c, s, kRingShardKind, layer);
  SegmentRingThrow(c, shard, kRingShardSpeed, s.angle);
  LinkKill(c, shard.address(), record->class_word.get(), w.hitter_word_20.get(),
                   w.hitter.get(), record->free_words[0].get(), record->free_words[1].get());
  SegmentRingThrow(c, SegmentRingFragment(c, s, kRingSparkKind, layer), kRingSparkSpeed, s.angle);

  const gp<HitEntry> group(w.group);
  if (const gp<HitShape> n = FindCell(group, i)) n->enabled = 0;
  CancelEnemyBullets(c, kRingRequestValue, kPhaseEndedByDamage, w.hitter_word_20, w.hitter, record->free_words[1]);
  // The other fifteen burst in turn, two frames apart.
  for (uint32_t m = 1; m < SegmentRingWork::kSegments; ++m) {
    const uint32_t j = (i + m) % SegmentRingWork::kSegments;
    if (const gp<HitShape> n = FindCell(group, j)) n->enabled = 0;
    w.segments[j].chain_countdown = static_cast<int32_t>(2 * m);
    w.segments[j].armed = 1;
  }
  return 1;
}

void SegmentRingDismiss(GuestContext& c, uint32_t object) {
  SetEntryActive(gp<HitEntry>(SegmentRingWorkOf(object)->group), 0);
  c.Call(sym::EnlistObject, object);
}

}  // namespace

// The fourth character's formation keeps its pieces at 36 bytes, and the
// words from the spin angle on 192 bytes nearer; its update and growth and
// its pieces' hit run where the init stores the ring's. How its init and
// draw lay out and show those pieces is not known, so the ring's own init
// and draw stand at their symbols in every library.
XRT_GUEST_ROUTINE(sym::SegmentRingInit, SegmentRingInit);
ORVANE_ROUTINE_VERSIONS(sym::SegmentRingUpdate, &BuildDescriptor::formation_motions, &SegmentRingUpdate,
                        &SegmentRingUpdate, &FormationUpdate);
XRT_GUEST_ROUTINE(sym::SegmentRingDraw, SegmentRingDraw);
// The common build's formation fires its mode-2 spread with its own motion
// (the fourth character's through its smaller pieces), and its sideways
// bursts too, the fourth character's with another.
ORVANE_ROUTINE_VERSIONS(sym::SegmentRingVolleyA, &BuildDescriptor::formation_motions, &SegmentRingVolleyA,
                        &FormationSpreadMotion, &FormationSpreadMotion);
ORVANE_ROUTINE_VERSIONS(sym::SegmentRingVolleyB, &BuildDescriptor::formation_motions, &SegmentRingVolleyB,
                        &FormationSideShotMotion, &FourthFormationSideShotMotion);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryH, ReleaseListedEntryH);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryHSecond, ReleaseListedEntryH);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryHThird, ReleaseListedEntryH);
ORVANE_ROUTINE_VERSIONS(sym::SegmentRingHit, &BuildDescriptor::formation_motions, &SegmentRingHit, &SegmentRingHit,
                        &FormationPieceHit);
XRT_GUEST_ROUTINE(sym::SegmentRingBurst, SegmentRingBurst);
ORVANE_ROUTINE_VERSIONS(sym::SegmentRingGrow, &BuildDescriptor::formation_motions, &SegmentRingGrow,
                        &SegmentRingGrow, &FormationStateStep);
XRT_GUEST_ROUTINE(sym::SegmentRingDismiss, SegmentRingDismiss);

}  // namespace orvane::module
