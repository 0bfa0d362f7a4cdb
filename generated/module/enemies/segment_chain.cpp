// The segment chain: its set-up, update (the parent's end, the head's
// flight, the segments along the line to the parent, their fire and
// bursts), burst, drawing, hit routine and release.
#include "generated/module/enemies/segment_chain.h"

#include "generated/module/build/routine_versions.h"
#include "generated/module/build/sprite_ids.h"
#include "generated/module/enemies/chain_anchor.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/gauged_core.h"
#include "generated/module/enemies/parent_pods.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Runs a row of sixteen segments strung between a parent's position and a moving head point.
// Set-up fills one work area and installs the update, draw and release routines on the object and
// the hit handler on the hit entry. Each update first settles whether the chain must end, then
// moves the head, places the segments and runs their shots or bursts; drawing reads what the
// update left behind. Hits add to a damage sum that the next update hands to the parent and then
// clears. The parent is looked up afresh by each routine that needs it and may be null.
constexpr uint32_t kSegmentHitKey = 0;
constexpr int32_t kSegmentExtent = 8;
constexpr uint32_t kSegmentTag = 0xFEDCBA98;  // a work area no set-up routine claims
constexpr int32_t kSegmentDrawOrder = 100;
constexpr int32_t kSegmentTopShade = 80;
constexpr int32_t kSegmentFieldRight = 240 * kUnit;
constexpr int32_t kSegmentFieldBottom = 320 * kUnit;
constexpr int32_t kSegmentSpeedUp = 2;
constexpr uint32_t kSegmentFrames = 4;
constexpr int32_t kTopShotParameter = 32;
constexpr int32_t kMode2ShotReset = -24;
constexpr uint32_t kArmedSprite = 20191;
constexpr uint32_t kBodyStrip = 20192;
constexpr uint32_t kSegmentShadow = 400;
constexpr int32_t kSegmentShadowDrop = 3 * kUnit;
constexpr uint32_t kSegmentLayer = 209;
constexpr uint32_t kSegmentLayerBurst = 73;
constexpr uint32_t kSegmentShadowColour = 0x800080;
// In position units. While the player-state byte is clear, mode 0 fires only from segments whose y
// is greater than this.
constexpr int32_t kMode0LowestY = 120 * kUnit;
// Mode 2's switched bullets and their spread words.
constexpr uint32_t kSwitchedKind = 27;
constexpr uint32_t kSwitchedSpreadA = 2, kSwitchedSpreadB = 44;
// The bullet's 16-bit tag word, which a shot's extra fills.
constexpr uint32_t kBulletTag = 16;

gp<SegmentChainWork> ChainWorkOf(uint32_t object) {
  return gp<SegmentChainWork>(gp<ObjectRecord>(object)->work_address);
}

// The parent's work area while the anchor the chain was spawned by is
// still there; 0 once it has gone, and the chain then ends as at the
// parent's time-out.
gp<ChainAnchorWork> LiveAnchor(const SegmentChainWork& w) {
  return gp<ChainAnchorWork>(LiveParentWork(gp<ObjectRecord>(w.object), w.parent));
}

void SegmentChainInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SegmentChainWork> work(TakeClassWork(c, object, SegmentChainWork::kSize, kSegmentTag));
  // The head's frame is drawn even when the heap has no room: the seed
  // steps as it would.
  const uint32_t frame = AdvanceRandomSeed(c) >> 16 & 1;
  // Leaving here installs no routines and no hit entry, but the random seed has already moved on.
  if (!work) return;
  SegmentChainWork& w = *work;
  w.object = object.address();
  object->class_word = 0;

  const gp<HitEntry> entry(
      c.Call<uint32_t>(sym::AddHitArea, SegmentChainWork::kSegments, kSegmentHitKey));
  // The address is kept even when it is 0. Set-up then carries on without a handler.
  w.entry = entry.address();
  if (entry) {
    // The context is the work area, not the object, so SegmentChainHit casts its last argument
    // straight to SegmentChainWork.
    entry->context = work.address();
    entry->handler = c.Address(sym::SegmentChainHit);
    entry->enabled = 1;
  }
  for (uint32_t i = 0; i < SegmentChainWork::kSegments; ++i) {
    if (const gp<HitShape> node = LayoutCell(entry, i)) {
      node->params.tag = 1;
      node->params.extent_right = kSegmentExtent;
      node->params.extent_left = kSegmentExtent;
      node->params.extent_down = kSegmentExtent;
      node->params.extent_up = kSegmentExtent;
    }
    // The delay runs only once the bursts have started, and it is lowered before it is tested.
    // Segment 0 therefore bursts in the first update, segment 1 (delay 3) in the third, segment 2
    // in the sixth and segment 15 in the forty-fifth.
    w.segments[i].burst_delay = static_cast<int32_t>(3 * i);
    // The shade starts to rise later the further a segment is from the parent: segment 1 waits 4
    // updates, segment 15 waits 60.
    w.segments[i].shade_delay = static_cast<int32_t>(4 * i);
  }
  object->draw_order = kSegmentDrawOrder;
  w.head_x = object->x.get();
  w.head_y = object->y.get();
  w.frame = frame;

  w.parent = ParentWorkAtSetUp(object);
  const uint32_t speed = SpawnParameter(object, 4), angle = SpawnParameter(object, 5);
  w.speed = static_cast<int32_t>(speed);
  w.angle = angle;
  w.launch_angle = angle;
  w.word_636 = 2;
  w.word_640 = 2;
  w.frame_period = 2;
  w.word_656 = 32;
  w.word_660 = 32;
  w.word_744 = 0;
  w.damage = 0;
  w.word_668 = 0;
  // The mode is copied once, so a later change of the game's mode does not touch a chain already
  // set up.
  w.mode = GameBlock::Current(c)->mode.get();
  if (w.mode.get() == 1 || w.mode.get() == 2) w.word_656 = 4;
  if (w.mode.get() == 2) {
    w.shot_parameter = kMode2ShotReset;
    w.shot_reset = kMode2ShotReset;
  }
  object->update = c.Address(sym::SegmentChainUpdate);
  object->draw = c.Address(sym::SegmentChainDraw);
  object->release = c.Address(sym::SegmentChainRelease);
}

// Gives one segment's sound and particles at its stored position. A nonzero link also ties the
// last particle to the core's killer words, which needs both the anchor and the core to be live;
// with 0 the routine stops after the particles.
void SegmentChainBurst(GuestContext& c, gp<SegmentChainWork> work, gp<ChainSegment> segment,
                       uint32_t link) {
  const SegmentChainWork& w = *work;
  const gp<ObjectRecord> object(w.object);
  c.Call(sym::PushSoundCommandC, 5u, 93u, 40u, 32u);
  CreationWords& words = Creation(c);
  const int32_t x = segment->x, y = segment->y;
  words.x = x;
  words.y = y;
  for (int i = 0; i < 2; ++i) {
    c.Call<uint32_t>(sym::AllocParticleB, 0u, 75u);
    c.Call<uint32_t>(sym::AllocParticleB, 0u, 75u);
    // The creation words are one shared set, so the position is written again after each pair
    // rather than relied on to outlast the calls.
    words.x = x;
    words.y = y;
  }
  words.kind = 5;
  words.number = 76;
  const uint32_t particle = c.Call<uint32_t>(sym::AllocParticleA, 5u, 76u);
  if (particle) *gp<be<uint32_t>>(particle + 144) = w.layer.get();
  if (link == 0) return;
  // The target words are the core's, while the anchor and its core are
  // still there.
  const gp<ChainAnchorWork> anchor = LiveAnchor(w);
  if (!anchor) return;
  // Two steps up: the chain's parent is the anchor, and the anchor's own parent is the core. Each
  // link is checked separately before its work area is read.
  const uint32_t core_work = LiveParentWork(gp<ObjectRecord>(anchor->object), anchor->core);
  if (!core_work) return;
  const GaugedCoreKillWords& core = *CoreKillWords(core_work);
  LinkParticleToTarget(c, particle, object->class_word.get(), core.killer_info.get(), core.killer.get(),
                       core.killer_word_a.get(), core.killer_word_b.get());
  // The extra effect is spawned only when the killer info word is 0; otherwise the linked particle
  // is all that is added.
  if (core.killer_info.get() != 0) return;
  const uint32_t effect = Build().end_effect_value;
  words.x = x;
  words.y = y;
  words.kind = 0;
  words.number = effect;
  c.Call(sym::SpawnEffect, 0u, effect, 0u);
}

// Picks the segments that may fire. Even ones and segment 1 are left out, so mode 0 arms 3, 5, 7,
// 9, 11 and 13, and modes 1 and 2 add 15. Any other mode arms none.
bool SegmentArmed(uint32_t mode, uint32_t i) {
  const bool odd = (i & 1) != 0 && i >= 2;
  if (mode == 0) return odd && i <= 14;
  if (mode == 1 || mode == 2) return odd;
  return false;
}

// A segment's shot: through the checked firing routine where the library
// has the player-state rules, else straight from the pool, held only by the
// no-fire word.
template <bool kStateRules>
void FireSegmentShot(GuestContext& c, gp<ObjectRecord> object, uint32_t kind, int32_t x, int32_t y,
                     int32_t speed, uint32_t angle, uint32_t extra) {
  if constexpr (kStateRules) {
    c.Call(sym::FireEnemyBulletChecked, object, kind, x, y, static_cast<uint32_t>(speed), angle, extra);
  } else {
    if (Word(c, sym::NoFireTimer).get() != 0) return;
    // The speed is cut to 16 bits and then sign-extended, so a negative one survives the cast: -24
    // is passed as 0xFFFFFFE8.
    const uint32_t bullet = TakeBullet(c, object, kind & 0xFF, x, y,
                                       static_cast<uint32_t>(static_cast<int16_t>(speed)), angle & 0xFFFF);
    // An extra of 0 leaves the bullet's tag as the pool gave it, and a failed take writes nothing.
    if (bullet && extra != 0) *gp<be<uint16_t>>(bullet + kBulletTag) = static_cast<uint16_t>(extra);
  }
}

// Mode 2's switched shot, with its two spread words and no tag: the firing
// routine's ninth word is passed as 0, so that no stale stack word becomes
// the bullet's tag.
template <bool kStateRules>
void FireSwitchedShot(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t speed,
                      uint32_t angle) {
  if constexpr (kStateRules) {
    c.Call(sym::FireEnemyBullet, object, kSwitchedKind, x, y, static_cast<uint32_t>(speed), angle,
           kSwitchedSpreadA, kSwitchedSpreadB, 0u);
  } else {
    FirePodBullet(c, object, kSwitchedKind, x, y, speed, angle, kSwitchedSpreadA, kSwitchedSpreadB);
  }
}

// An armed segment's shots at (x, y); `counter` counts the armed segments
// of the frame before it. With the player-state rules the shots are fewer
// and slower while the byte is clear; without them they are those of a set
// byte.
template <bool kStateRules>
void FireSegment(GuestContext& c, const SegmentChainWork& w, const ChainAnchorWork& parent,
                 int32_t x, int32_t y, uint32_t counter) {
  const gp<ObjectRecord> o(w.object);
  const bool state = !kStateRules || GameBlock::Current(c)->fire_anywhere != 0;
  const auto shot = &FireSegmentShot<kStateRules>;
  // The first armed segment of a volley gets -1, the second 1, and so on in turn.
  const int32_t side = (counter & 1) ? 1 : -1;
  const uint32_t chain = w.chain_angle;
  // A full turn is 512 units, so 64 is an eighth. With a side angle of 0 and a chain angle of 100,
  // the first shot goes at 36 and the second at 164. Unsigned wrap below 0 does no harm, since 512
  // divides 2 to the 32nd.
  const uint32_t sideways = chain + static_cast<uint32_t>(side * AddWrap(parent.side_angle, 64));
  switch (w.mode.get()) {
    case 0: {
      const uint32_t angle = c.Call<uint32_t>(sym::AimAtPlayer, o.address(), x, y);
      // The speed rises with the segment's distance down the field: at y = 120 units it is 30 - 80
      // = -50, at 320 units it is 0. The clear byte takes off 10 more.
      const int32_t s = y / kUnit / 4 - 80;
      if (state) {
        shot(c, o, 20, x, y, s, angle, 0);
      } else if (y > kMode0LowestY) {
        shot(c, o, 20, x, y, s - 10, angle, 0);
      }
      break;
    }
    case 1:
      if (state || (Word(c, sym::StageFrameCounter).get() & 3) == 0) {
        // A quarter turn to the same side for every segment, less the parent's side angle; the
        // alternating side is not used in this mode.
        const uint32_t angle = chain - static_cast<uint32_t>(parent.side_angle.get()) - 128;
        shot(c, o, 35, x, y, -24, angle, 0);
      }
      break;
    case 2: {
      if (w.variant.get() == 1) {
        // The speed climbs from volley to volley, as the update raises shot_parameter. A clear
        // byte takes off 5, so -24 becomes -29.
        const int32_t speed = state ? w.shot_parameter.get() : SubWrap(w.shot_parameter, 5);
        FireSwitchedShot<kStateRules>(c, o, x, y, speed, sideways);
        break;
      }
      int32_t a = -4, b = -12;
      if (!state) {
        // Drawn for each segment separately; a result other than 0 skips both shots and the four
        // draws below.
        if (c.Call<uint32_t>(sym::RandomInt, 3u) != 0) break;
        a = -9;
        b = -17;
      }
      // Each draw has its own statement because C++ does not fix the order in which call arguments
      // are evaluated, and the order of draws decides which shot gets which number. With the byte
      // set, draws of 3 and 10 give the first shot speed -24 + 3 - 4 = -25 and an angle of
      // sideways + 4.
      const int32_t r1 = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u));
      const int32_t r2 = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
      shot(c, o, 45, x, y, -24 + r1 + a, sideways + static_cast<uint32_t>(2 * r2 - 16), 0);
      const int32_t r3 = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u));
      const int32_t r4 = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 16u));
      shot(c, o, 60, x, y, -24 + r3 + b, sideways + static_cast<uint32_t>(2 * r4 - 16), 1);
      break;
    }
    default:
      break;
  }
}

// Starts the end of the whole chain. The kind must not be 0: a nonzero burst_kind is what keeps
// the update from starting the bursts again. The hit entry goes off at once, before the first
// segment has burst.
void StartSegmentBursts(SegmentChainWork& w, uint32_t kind) {
  w.burst_kind = kind;
  SetEntryActive(gp<HitEntry>(w.entry), 0);
  for (ChainSegment& s : w.segments) s.state = kSegmentCounting;
}

void FlyHead(GuestContext& c, SegmentChainWork& w) {
  const int32_t speed = w.speed;
  if (speed != 0) {
    const uint32_t a = w.angle.get() & kAngleMask;
    w.head_x = AddWrap(w.head_x, MulWrap(Sine(c, a), speed));
    // Adding 128, a quarter turn, turns the sine into the cosine for the y axis.
    w.head_y = AddWrap(w.head_y, MulWrap(Sine(c, (a + 128) & kAngleMask), speed));
    // The layer's scroll is added only while the head has speed and the module is not paused, so a
    // head at rest no longer drifts with it.
    if (!ModulePaused(c)) {
      w.head_x = AddWrap(w.head_x, static_cast<int32_t>(Word(c, sym::LayerStepCopy, w.layer).get()));
    }
  }
  if (w.flight.get() == 0) {
    // Raised after the move, so a launch speed of 40 moves the head by 40, then 42, then 44.
    w.speed = AddWrap(w.speed, kSegmentSpeedUp);
    bool stop = false;
    // All four edges are tested, so a head that leaves through a corner is clamped on both axes.
    if (w.head_x.get() >= kSegmentFieldRight) { w.head_x = kSegmentFieldRight; stop = true; }
    if (w.head_x.get() <= 0) { w.head_x = 0; stop = true; }
    if (w.head_y.get() <= 0) { w.head_y = 0; stop = true; }
    if (w.head_y.get() >= kSegmentFieldBottom) { w.head_y = kSegmentFieldBottom; stop = true; }
    if (stop) w.flight = 1;
  } else if (w.flight.get() == 1) {
    // Reached in the update after the one that set flight to 1. Zero speed also stops the frame
    // stepping in SegmentChainUpdate.
    w.speed = 0;
  }
}

// The end check comes before the loop so that segments start counting down in the very update that
// sees the parent end. The parent is looked up once at the top, and that result serves the whole
// pass.
template <bool kStateRules>
void SegmentChainUpdate(GuestContext& c, uint32_t object) {
  const gp<SegmentChainWork> work = ChainWorkOf(object);
  SegmentChainWork& w = *work;
  const gp<ChainAnchorWork> parent = LiveAnchor(w);
  if (w.burst_kind.get() == 0) {
    if (!parent) {
      StartSegmentBursts(w, kAnchorOnItsOwn);
    } else {
      // The larger value wins, not the sum: a chain damage of 3 leaves a parent value of 5 alone,
      // and 7 replaces it.
      if (w.damage.get() >= parent->chain_damage.get()) parent->chain_damage = w.damage.get();
      if (const uint32_t end = parent->end_kind; end != 0) StartSegmentBursts(w, end);
    }
  }
  FlyHead(c, w);

  // The segments stand evenly on the line from the parent to the head; a
  // chain whose parent has gone leaves them where they were.
  int32_t px = 0, py = 0, step_x = 0, step_y = 0;
  if (parent) {
    px = parent->x;
    py = parent->y;
    // Segment 0 stands on the parent and segment 15 one step short of the head. With the parent at
    // 160 and the head at 0 the step is 10, and the segments stand at 160, 150 and so on down to
    // 10.
    step_x = SubWrap(px, w.head_x) / 16;
    step_y = SubWrap(py, w.head_y) / 16;
    w.chain_angle = c.Call<uint32_t>(sym::PointDirection, w.head_x.get(), w.head_y.get(), px, py);
  }
  const gp<HitEntry> entry(w.entry);
  uint32_t armed_count = 0;
  bool all_burst = true;
  for (uint32_t i = 0; i < SegmentChainWork::kSegments; ++i) {
    ChainSegment& s = w.segments[i];
    if (parent) {
      s.x = px;
      s.y = py;
      px = SubWrap(px, step_x);
      py = SubWrap(py, step_y);
    }
    if (s.state.get() == kSegmentCounting) {
      s.burst_delay = SubWrap(s.burst_delay, 1);
      if (s.burst_delay.get() <= 0) {
        // The burst routine takes a guest address, so the segment's is worked out from its offset:
        // segment 2 lies at 16 + 2 * 36 = 88 in the work area.
        const gp<ChainSegment> segment = work.at<ChainSegment>(
            static_cast<uint32_t>(offsetof(SegmentChainWork, segments) + sizeof(ChainSegment) * i));
        if (w.burst_kind.get() == kAnchorWithCore) SegmentChainBurst(c, work, segment, 1);
        if (w.burst_kind.get() == kAnchorOnItsOwn) SegmentChainBurst(c, work, segment, 0);
        // Done for any burst kind, so a kind that matches neither test above still hides the
        // segment and lets the chain finish.
        s.hidden = 1;
        s.state = kSegmentBurst;
      }
    }
    // Tested after the countdown, so the update that bursts the last segment also finds the chain
    // finished.
    if (s.state.get() != kSegmentBurst) all_burst = false;
    // A counting segment stops here: its shade, its armed flag and its hit node keep their last
    // values until it bursts.
    if (s.state.get() != kSegmentLive) continue;
    if (s.shade_delay.get() != 0) {
      s.shade_delay = s.shade_delay.get() > 0 ? s.shade_delay.get() - 1 : 0;
    } else if (s.shade.get() <= kSegmentTopShade - 1) {
      s.shade = s.shade.get() + 1;
    }
    s.armed = SegmentArmed(w.mode, i) ? 1 : 0;
    if (const gp<HitShape> node = LayoutCell(entry, i)) {
      node->params.offset_word_x = static_cast<uint32_t>(s.x.get());
      node->params.offset_word_y = static_cast<uint32_t>(s.y.get());
    }
    c.Call<uint32_t>(sym::AimAtPlayer, object, parent ? parent->x.get() : s.x.get(),
                     parent ? parent->y.get() : s.y.get());
    if (s.armed.get() != 0 && parent && parent->fire_trigger.get() != 0) {
      FireSegment<kStateRules>(c, w, *parent, s.x, s.y, armed_count);
      // Counts shots fired, not indices. The armed indices are all odd, so the index itself could
      // not alternate the sides.
      ++armed_count;
    }
  }

  // Everything below reads the parent without a test. That holds because a missing parent has
  // already set burst_kind at the top, and this branch then returns.
  if (w.burst_kind.get() != 0) {
    if (all_burst) c.Call(sym::EnlistObject, object);
    return;
  }
  if (parent->fire_trigger.get() != 0) {
    // Raised after the loop, so all segments of one volley share a speed. From -24 it takes 56
    // triggered updates to reach the cap of 32.
    const int32_t p = AddWrap(w.shot_parameter, 1);
    w.shot_parameter = p > kTopShotParameter ? kTopShotParameter : p;
  }
  // Placed after the raise, so the reset wins when both fall in one update. Nothing here sets the
  // variant back to 0.
  if (parent->switch_signal.get() != 0) {
    w.variant = 1;
    w.shot_parameter = w.shot_reset.get();
  }
  if (w.speed.get() != 0) {
    // The count is tested below 0, so a period of 2 runs 1, 0, -1 and steps the frame every third
    // update.
    w.frame_countdown = SubWrap(w.frame_countdown, 1);
    if (w.frame_countdown.get() < 0) {
      w.frame = (w.frame.get() + 1) % kSegmentFrames;
      w.frame_countdown = w.frame_period.get();
    }
  }
  // Cleared last, so hits that arrive before the next update are summed from 0.
  w.damage = 0;
}

// The body frame and mirror of a chain angle.
struct SegmentFacing {
  uint32_t frame, mirror;
};
// Folds 128 directions onto 33 frames, 0 to 32, with a mirror code for each quarter. Adding 2
// before the shift rounds to the nearest step of 4 units, and the mask wraps a full turn. An angle
// of 160 gives g = 40, so frame 24 with mirror 2; an angle of 512 gives frame 0.
SegmentFacing FacingOf(uint32_t chain_angle) {
  const uint32_t g = static_cast<uint32_t>(static_cast<int32_t>(chain_angle + 2) >> 2) & 127;
  if (g <= 32) return {g, 0};
  if (g <= 64) return {64 - g, 2};
  if (g <= 95) return {g - 64, 3};
  return {128 - g, 1};
}

void SegmentChainDraw(GuestContext& c, uint32_t object) {
  const SegmentChainWork& w = *ChainWorkOf(object);
  const gp<ChainAnchorWork> parent = LiveAnchor(w);
  // Chosen for the whole chain, so segments still waiting to burst change layer together with the
  // first one.
  const uint32_t layer = w.burst_kind.get() != 0 ? kSegmentLayerBurst : kSegmentLayer;
  const SegmentFacing facing = FacingOf(w.chain_angle);
  for (const ChainSegment& s : w.segments) {
    if (s.hidden.get() != 0) continue;
    gp<SpriteCommand> body;
    if (s.armed.get() != 0) {
      body = DrawSprite(c, BuildSpriteId(kArmedSprite), s.x, s.y, layer);
    } else {
      body = DrawSprite(c, BuildSpriteId(kBodyStrip) + facing.frame, s.x, s.y, layer - 1);
      // The mirror code goes into the header's top bits by OR, which keeps the bits already there.
      // Armed segments use one sprite and are not turned.
      if (body) body->header = body->header.get() | facing.mirror << kTopBitsShift;
    }
    if (body && parent) body->colour = parent->colour.get();
    // The shade goes into this sprite alone; the body above is drawn without it.
    const gp<SpriteCommand> shadow =
        DrawFadedSprite(c, kSegmentShadow, s.x, AddWrap(s.y, kSegmentShadowDrop), layer,
                        static_cast<uint32_t>(s.shade.get()));
    if (shadow) shadow->colour = kSegmentShadowColour;
  }
}

uint32_t SegmentChainHit(GuestContext&, uint32_t hit, uint32_t, uint32_t work) {
  SegmentChainWork& w = *gp<SegmentChainWork>(work);
  const gp<HitRecord> record(hit);
  // The parent keeps one hit record, so a later hit overwrites an earlier one, while the damage
  // below adds up: hits of 3 and 4 leave 7. With the parent gone the damage is still summed.
  if (const gp<ChainAnchorWork> parent = LiveAnchor(w)) parent->chain_hit = *record;
  w.damage = AddWrap(w.damage, record->damage);
  return 1;
}

// As the anchor's release: a full release list switches the entry off.
void SegmentChainRelease(GuestContext& c, uint32_t object) {
  RetireHitEntry(c, gp<HitEntry>(ChainWorkOf(object)->entry));
}

// Turns the plain guest addresses of the registered routine into the typed pointers that the
// update passes directly.
void SegmentChainBurstEntry(GuestContext& c, uint32_t work, uint32_t segment, uint32_t link) {
  SegmentChainBurst(c, gp<SegmentChainWork>(work), gp<ChainSegment>(segment), link);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SegmentChainInit, SegmentChainInit);
// The base library's update softens the segments' fire by the
// player-state byte; the other seven fire straight from the pool.
ORVANE_ROUTINE_VERSIONS(sym::SegmentChainUpdate, &BuildDescriptor::player_state_fire_rules,
                        &SegmentChainUpdate<false>, &SegmentChainUpdate<true>);
XRT_GUEST_ROUTINE(sym::SegmentChainBurst, SegmentChainBurstEntry);
// Set-up stores the addresses of these symbols in the object and the hit entry, so each name must
// stay matched to its routine.
XRT_GUEST_ROUTINE(sym::SegmentChainDraw, SegmentChainDraw);
XRT_GUEST_ROUTINE(sym::SegmentChainHit, SegmentChainHit);
XRT_GUEST_ROUTINE(sym::SegmentChainRelease, SegmentChainRelease);

}  // namespace orvane::module
