// The segmented neck unit's set-up, release, script events, drawing and
// hits (its update, destruction and guns are in the files beside it).
#include "generated/module/enemies/neck_unit.h"

#include <iterator>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// Creates the neck body, draws it along a curve and takes its hits. Unit28_201Init fills the work
// block and stores the handlers' addresses in the object record and the hit entry, and the
// handlers then meet in that work block. The draw reads the curve points, head angle and sway
// records from it and moves the hit box to the last segment. The hit handler lowers the hit
// points, and the hit that uses them up sets the first destruction stage, from which
// RunNeckDestruction carries on.
constexpr int32_t kNeckDrawOrder = 101;
// The body's set-up by variant: where the chaser starts below the base.
struct NeckVariant {
  int32_t facing;
  int32_t head_angle;
  int32_t segments;
  int32_t chaser_dx, chaser_dy;
};
// The chaser offsets are 16.16: 0x425000 is 66.3125 pixels and 0x245000 is 36.3125. Head angles
// 128 and 384 are the rest poses, where the draw's turn comes out as 0 for either facing.
constexpr NeckVariant kNeckStandard{1, 128, 7, 0x64400, 0x425000};
constexpr NeckVariant kNeckMirrored{-1, 384, 6, 0, 0x245000};
constexpr int32_t kNeckRise = 1024;
constexpr int32_t kNeckChaserSpeed = 12;
// The first phases of oscillators 0 to 4.
constexpr int32_t kNeckSwayPhases[] = {256, 316, 376, 436, 496};

// The hit points and gun timers by mode.
constexpr int32_t kNeckHitPointsMode0 = 3456;
constexpr int32_t kNeckHitPoints = 4096;
constexpr int32_t kNeckHitPointsLong = 4608;
constexpr int32_t kNeckLaunchTimer = 48;
constexpr int32_t kNeckLaunchPeriodMode1 = 18, kNeckVolleyPeriodMode1 = 10;
constexpr int32_t kNeckLaunchPeriodMode2 = 22, kNeckVolleyPeriodMode2 = 20;
constexpr int32_t kNeckLaunchPeriodMode2Hard = 14, kNeckVolleyPeriodMode2Hard = 4;
constexpr int32_t kNeckSweepShotPeriod = 8;
constexpr int32_t kNeckShotPeriod = 64, kNeckArmDelay = 64, kNeckFirstShots = 4;
constexpr int32_t kNeckFirstShotTimer = 36;
constexpr uint32_t kNeckFirstShotSpread = 9;

// Drawing: the base sprite, and the bias that keeps the curve's coordinates
// positive for the curve routine's unsigned shift.
constexpr uint32_t kNeckBaseSprite = 15803;
constexpr int32_t kNeckCurveBias = 128;
constexpr uint32_t kNeckNeckLayer = 80;  // the first two segments
constexpr int32_t kNeckSwayADivisor = 10;

// Hits count only while the base is this high on the screen.
constexpr int32_t kNeckLowestHit = 0xF00000;
constexpr uint32_t kNeckKillScore = 0x2008;
constexpr uint32_t kNeckBulletRequest = 96;

void SetPoint(gp<BurstPosition> p, int32_t x, int32_t y) {
  p->x = x;
  p->y = y;
}

// The Init's gun set-up by mode; any other mode leaves no hit points and
// no gun.
void SetUpNeckGun(GuestContext& c, gp<ObjectRecord> o, gp<NeckWork> w) {
  const bool hard = GameBlock::Current(c)->fire_anywhere != 0;
  switch (w->mode.get()) {
    case 1:
      w->hit_points = w->long_body() ? kNeckHitPointsLong : kNeckHitPoints;
      w->launch_count = 0;
      w->volley_timer = 0;
      w->volley_period = kNeckVolleyPeriodMode1;
      w->launch_timer = kNeckLaunchTimer;
      w->launch_period = kNeckLaunchPeriodMode1;
      o->second_update = c.Address(sym::Unit28_201_HeadGunMode1);
      break;
    case 2:
      w->hit_points = w->long_body() ? kNeckHitPointsLong : kNeckHitPoints;
      w->launch_count = 0;
      w->volley_timer = 0;
      w->launch_timer = kNeckLaunchTimer;
      w->launch_period = hard ? kNeckLaunchPeriodMode2Hard : kNeckLaunchPeriodMode2;
      w->volley_period = hard ? kNeckVolleyPeriodMode2Hard : kNeckVolleyPeriodMode2;
      o->second_update = c.Address(sym::Unit28_201_HeadGunMode2);
      break;
    case 0:
      w->hit_points = kNeckHitPointsMode0;
      w->sweep_shot_timer = 0;
      w->sweep_shot_period = kNeckSweepShotPeriod;
      w->shot_period = kNeckShotPeriod;
      w->arm_delay = kNeckArmDelay;
      w->shot_count = kNeckFirstShots;
      // Takes the upper half of a random step modulo 9, so the timer starts at 36 to 44. Of the
      // three modes only this one steps the seed here.
      w->shot_timer = kNeckFirstShotTimer +
                      static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % kNeckFirstShotSpread);
      o->second_update = c.Address(sym::Unit28_201_HeadGunMode0);
      break;
    default:
      break;
  }
}

}  // namespace

NeckPoint NeckHeadPoint(GuestContext& c, gp<NeckWork> w) {
  StackFrame frame(c.ctx, c.base, 4 * sizeof(BurstPosition));
  const gp<BurstPosition> start = frame.Alloc<BurstPosition>();
  const gp<BurstPosition> bend = frame.Alloc<BurstPosition>();
  const gp<BurstPosition> end = frame.Alloc<BurstPosition>();
  const gp<BurstPosition> head = frame.Alloc<BurstPosition>();
  SetPoint(start, w->curve_start_x, w->curve_start_y);
  SetPoint(bend, w->curve_bend_x, w->curve_bend_y);
  SetPoint(end, w->curve_end_x, w->curve_end_y);
  // Past the curve's end, which the curve routine holds at its end.
  const int32_t t = 7 * (127 / (w->segment_count.get() - 1));
  // With seven segments t is 7 * 21 = 147 and with six 7 * 25 = 175, both beyond the curve's range
  // of 0 to 128. The bend point serves as both inner control points. The segment count has to be
  // above 1 for the division.
  c.Call(sym::CubicBezierPoint, t, start, bend, bend, end, head);
  return {head->x, head->y};
}

void Unit28_201Init(GuestContext& c, gp<ObjectRecord> o) {
  const gp<NeckWork> w(TakeClassWork(c, o, static_cast<uint32_t>(sizeof(NeckWork)), sym::Unit28_201_Init));
  // Without room in the heap the body leaves before it writes anything.
  if (!w) {
    c.Call(sym::EnlistObject, o);
    return;
  }
  // The hit handler is given only the work block and finds its object through this address.
  w->owner = o.address();
  w->kind_word = o->type.get();
  o->draw_order = kNeckDrawOrder;
  w->pos_x = o->x.get();
  w->pos_y = o->y.get();
  o->script_step = c.Address(sym::Unit28_201_AnimEvent);
  o->script_running = 1;
  o->script_word = 0;
  // This first run can already call Unit28_201AnimEvent, so the step handler and the work block
  // have to be in place before it.
  c.Call<uint32_t>(sym::AnimScriptInterpreter, o);

  w->layer = LayerIndex(o);
  const NeckVariant& v = w->kind_word.get() == kNeckMirroredKind ? kNeckMirrored : kNeckStandard;
  w->facing = v.facing;
  w->chaser_angle = 0;
  w->head_angle = v.head_angle;
  w->segment_count = v.segments;
  w->rise = kNeckRise;
  w->chaser_speed = kNeckChaserSpeed;
  w->chaser_y = AddWrap(w->pos_y, v.chaser_dy);
  w->chaser_x = AddWrap(w->pos_x, v.chaser_dx);
  w->curve_end_x = w->chaser_x.get();
  w->curve_end_y = w->chaser_y.get();

  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionEntry, 1u, 0u));
  w->hit_entry = entry.address();
  // A full list leaves the body without a hit box: it can't be shot.
  if (entry) {
    entry->context = w.address();
    entry->handler = c.Address(sym::Unit28_201_OnHit);
    entry->enabled = 1;
  }
  if (const gp<HitShape> box = LayoutCell(entry, 0)) {
    const DataSymbol table = w->long_body() ? sym::NeckBoxBytesLong : sym::NeckBoxBytesShort;
    // A row has four bytes and the row used is the last segment's: seven segments read at offset
    // 24, six at offset 20 of the other table.
    const gp<uint8_t> bytes(c.Address(table) + 4 * static_cast<uint32_t>(w->segment_count.get() - 1));
    box->params.extent_right = bytes[0];
    box->params.extent_left = bytes[1];
    box->params.extent_down = bytes[2];
    box->params.extent_up = bytes[3];
  }
  // Only the current record of the first five groups gets a phase, 60 apart on the 512-step
  // circle. The older records and groups 5 and 6 are left alone.
  for (uint32_t g = 0; g < std::size(kNeckSwayPhases); ++g) w->sway[g][0].phase = kNeckSwayPhases[g];

  w->mode = GameBlock::Current(c)->mode.get();
  // Mode and segment count must be set before this, since both choose the hit points, and the
  // maximum is copied only afterwards.
  SetUpNeckGun(c, o, w);
  w->max_hit_points = w->hit_points.get();

  o->update = c.Address(sym::Unit28_201_Update);
  o->draw = c.Address(sym::Unit28_201_Draw);
  o->release = c.Address(sym::Unit28_201_Release);
  // OnHit raises this shared word when the body is beaten, so a new body starts with it down.
  Word(c, sym::BreakUpSignal) = 0;
}

void Unit28_201Release(GuestContext& c, gp<ObjectRecord> o) {
  Word(c, sym::NeckLowOnScreen) = 0;
  RetireHitEntry(c, NeckHitEntry(NeckWorkOf(o)));
}

uint32_t Unit28_201AnimEvent(GuestContext&, uint32_t code, int32_t speed, int32_t angle, uint32_t,
                             gp<ObjectRecord> o) {
  const gp<NeckWork> w = NeckWorkOf(o);
  w->script_angle = angle;
  // Directions run from 0 to 511, so a larger angle word stops the speed: angle 600 with speed 40
  // stores 600 and 0.
  w->script_speed = angle < 512 ? speed : 0;
  // The script's first step runs before the body has its hit box: the
  // switches then find none and change nothing.
  if (code == 4) SetEntryActive(NeckHitEntry(w), 1);
  if (code == 5) SetEntryActive(NeckHitEntry(w), 0);
  return 1;
}

void Unit28_201Draw(GuestContext& c, gp<ObjectRecord> o) {
  const gp<NeckWork> w = NeckWorkOf(o);
  const GameBlock block(o->game_block);
  // The view is cut to whole pixels and the base uses the same cut value below, so base and
  // segments scroll together: a view at 10.75 counts as 10.
  const int32_t vx = block.view_x() / kUnit;
  const int32_t vy = block.view_y() / kUnit;
  const int32_t p = BaseDrawOrder(o);
  const bool mirrored = w->facing.get() < 0;

  const gp<SpriteCommand> base = DrawSprite(c, kNeckBaseSprite, SubWrap(w->pos_x, MulWrap(vx, kUnit)),
                                            SubWrap(w->pos_y, MulWrap(vy, kUnit)), static_cast<uint32_t>(p + 1));
  FlagSprite(c, base, kShadowPattern);
  if (mirrored) MirrorSprite(base, 1);

  StackFrame frame(c.ctx, c.base, 4 * sizeof(BurstPosition));
  const gp<BurstPosition> start = frame.Alloc<BurstPosition>();
  const gp<BurstPosition> bend = frame.Alloc<BurstPosition>();
  const gp<BurstPosition> end = frame.Alloc<BurstPosition>();
  const gp<BurstPosition> at = frame.Alloc<BurstPosition>();
  SetPoint(start, AddWrap(w->curve_start_x, kNeckCurveBias), AddWrap(w->curve_start_y, kNeckCurveBias));
  SetPoint(end, AddWrap(w->curve_end_x, kNeckCurveBias), AddWrap(w->curve_end_y, kNeckCurveBias));
  SetPoint(bend, AddWrap(w->curve_bend_x, kNeckCurveBias), AddWrap(w->curve_bend_y, kNeckCurveBias));

  const gp<NeckSegment> table(c.Address(w->long_body() ? sym::NeckSegmentsLong : sym::NeckSegmentsShort));
  const int32_t facing = w->facing;
  for (int32_t k = 0; k < w->segment_count.get(); ++k) {
    const NeckSegment& s = table[k];
    c.Call(sym::CubicBezierPoint, s.t.get(), start, bend, bend, end, at);
    int32_t x = MulWrap(SubWrap(SubWrap(at->x, vx), kNeckCurveBias), kUnit);
    int32_t y = MulWrap(SubWrap(SubWrap(at->y, vy), kNeckCurveBias), kUnit);
    // Measured from the rest pose so that both facings share the frames: a mirrored head at 344
    // gives 40, as a standard one at 168 does, and a divisor of 8 makes that frame 5. The division
    // rounds towards zero.
    const int32_t turn = facing >= 0 ? SubWrap(w->head_angle, 128) : SubWrap(384, w->head_angle);
    const int32_t divisor = s.frame_divisor;
    const int32_t animation = divisor != 0 ? turn / divisor : 0;
    x = AddWrap(x, MulWrap(facing, s.x_offset));
    y = AddWrap(y, s.y_offset.get());

    // The hit box follows the head.
    if (k == w->segment_count.get() - 1) {
      // Set before the frame offsets and the sway are added, so those move the head's sprite but
      // not its box.
      if (const gp<HitShape> box = LayoutCell(NeckHitEntry(w), 0)) {
        box->params.offset_word_x = static_cast<uint32_t>(x);
        box->params.offset_word_y = static_cast<uint32_t>(y);
      }
    }
    if (const uint32_t offsets = s.frame_offsets) {
      // The pairs are counted from frame 0. A negative frame steps back through unsigned
      // wrap-around, so frame -2 reads 4 bytes before that address.
      const uint32_t pair = offsets + 2 * static_cast<uint32_t>(animation);
      x = AddWrap(x, MulWrap(facing * *gp<int8_t>(pair), kUnit));
      y = AddWrap(y, MulWrap(*gp<int8_t>(pair + 1), kUnit));
    }
    // Sway record indices come from the game's table: one outside the
    // records adds no sway.
    if (const NeckSwayRecord* a = w->SwayRecord(s.sway_a)) y = AddWrap(y, a->sway_y.get() / kNeckSwayADivisor);
    // Index 14 is group 2, age 2, so the segment shows that oscillator as it was two frames ago. A
    // zero divisor skips the second sway and keeps the division defined.
    if (const int32_t d = s.sway_divisor; d != 0) {
      if (const NeckSwayRecord* b = w->SwayRecord(s.sway_b)) {
        x = AddWrap(x, b->sway_x.get() / d);
        y = AddWrap(y, b->sway_y.get() / d);
      }
    }
    const uint32_t layer = k < 2 ? kNeckNeckLayer : static_cast<uint32_t>(p);
    const gp<SpriteCommand> e = DrawSprite(c, s.base_sprite.get() + static_cast<uint32_t>(animation), x, y, layer);
    if (!e) continue;
    e->colour = w->tint.get() == kNeckNeutralTint ? s.colour.get() : w->tint.get();
    if (mirrored) MirrorSprite(e, 1);
  }
}

uint32_t Unit28_201OnHit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<NeckWork> w) {
  // A body already beaten ignores further hits. Without this a second hit would restart the
  // destruction and award the kill again.
  if (w->hit_points.get() <= 0) return 1;
  // The limit 0xF00000 is 240 pixels. A hit that fails either test still returns 1 but costs no
  // hit points.
  if (w->pos_y.get() <= kNeckLowestHit && w->vulnerable.get() != 0) {
    w->hit_points = SubWrap(w->hit_points, hit->damage);
  }
  if (w->hit_points.get() >= 1) return 1;

  w->state = kNeckFirstBurst;
  w->defeated = 1;
  Word(c, sym::BreakUpSignal) = 1;
  const uint32_t source = hit->source;
  const gp<ObjectRecord> o(w->owner);
  // Without a source there is no player block to read, so the word is 0, which the destruction
  // takes as a kill that does not feed the chain.
  w->killer_word = source != 0 ? PlayerBlock(source)->chain_hold.get() : 0;
  w->killer = source;
  KeepKillerWords(o, source);
  // Copied only after KeepKillerWords has worked on the record. The bullet cancel below passes the
  // second copy, so these steps keep their order.
  w->killer_copy_a = o->free_words[0].get();
  w->killer_copy_b = o->free_words[1].get();

  AwardKill(c, o, hit, kNeckKillScore);
  CancelEnemyBullets(c, kNeckBulletRequest, kPhaseEndedByDamage, w->killer_word, w->killer, w->killer_copy_b);
  SetEntryActive(NeckHitEntry(w), 0);
  return 0;
}

XRT_GUEST_ROUTINE(sym::Unit28_201_Init, Unit28_201Init);
XRT_GUEST_ROUTINE(sym::Unit28_201_Release, Unit28_201Release);
XRT_GUEST_ROUTINE(sym::Unit28_201_AnimEvent, Unit28_201AnimEvent);
XRT_GUEST_ROUTINE(sym::Unit28_201_Draw, Unit28_201Draw);
XRT_GUEST_ROUTINE(sym::Unit28_201_OnHit, Unit28_201OnHit);

}  // namespace orvane::module
