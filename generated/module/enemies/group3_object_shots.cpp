// The common build's shots of four group-3 object types: the fan motion of
// object D of group 3a, the hit routine of object D of group 3b (the
// formation unit), the bullet
// cancellation of object E of group 3c and the three motion routines of
// object G of group 3d. They take their bullets from the pool themselves and
// know one gate only, the no-fire word.

#include "generated/module/enemies/group3_object_shots.h"

#include <cstring>

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/enemies/formation_unit.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace group3_object_shots {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

bool NoFire(const GuestContext& c) { return Word(c, sym::NoFireTimer).get() != 0; }

uint32_t Aim(GuestContext& c, uint32_t object, int32_t x, int32_t y) {
  return c.Call<uint32_t>(sym::StartObjectMotion, object, x, y);
}

// A request from the pool for one bullet (0 when it is full); the speed and
// the angle are the request's 16-bit words.
gp<BulletRequest> Take(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle) {
  return gp<BulletRequest>(c.Call<uint32_t>(sym::AllocBullet, kind, x, y,
                                            static_cast<int32_t>(static_cast<int16_t>(speed)),
                                            static_cast<uint32_t>(angle) & 0xFFFF));
}

void CopyTemplate(GuestContext& c, gp<BulletRequest> request, gp<BulletTemplate> t) {
  c.Call(sym::CopyBulletTemplate, request.address(), t.address());
}

// The template written straight into a request that came back.
void AttachTemplate(gp<BulletRequest> request, gp<BulletTemplate> t) {
  request->has_template = 1;
  std::memcpy(&request->bullet_template, t.get(), sizeof(BulletTemplate));
}

int32_t ModeWord(const GuestContext& c) { return static_cast<int32_t>(GameBlock::Current(c)->mode.get()); }

// ---- Group-3a object D ------------------------------------------------------

struct FanObjectWork {
  uint8_t unknown_0[8];
  be<int32_t> x;
  be<int32_t> y;
  be<int32_t> y_offset;
  uint8_t unknown_20[8];
  be<int32_t> direction;  // the fan's middle bullet
  uint8_t unknown_32[64];
  be<int32_t> speed;      // its low halfword, signed, is every bullet's speed
  be<int32_t> aim;        // turned toward the player by 2 a shot
  be<int32_t> pause;
  be<int32_t> pause_reload;
  be<int32_t> shot;
  be<int32_t> shot_reload;
  be<int32_t> shots_left;
  be<int32_t> shots_per_burst;
  uint8_t unknown_128[12];
};
XRT_CHECK_OFFSET(FanObjectWork, x, 8);
XRT_CHECK_OFFSET(FanObjectWork, direction, 28);
XRT_CHECK_OFFSET(FanObjectWork, speed, 96);
XRT_CHECK_OFFSET(FanObjectWork, shots_per_burst, 124);
XRT_CHECK_SIZE(FanObjectWork, 140);

constexpr int32_t kFanLowestShot = 0x300000;  // 48 pixels: no shot at or above it
constexpr int32_t kFanFirstSpeed = -40;
constexpr int32_t kFanSpread = 142;
constexpr uint32_t kFanBullet = 20;

// ---- Group-3b object D: the formation unit --------------------------------

constexpr int32_t kPartLowestShot = 0x300000;      // modes 1 and 2: from 48 pixels down
constexpr int32_t kPartLowestSlowShot = 0x600000;  // mode 0: from 96 pixels down
constexpr uint32_t kPartBullet = 18;

// ---- Group-3c object E ------------------------------------------------------

struct CancelRecord {
  be<int32_t> kind;   // 2: the short cancellation
  be<uint32_t> force;  // non-zero: the tag goes on through the request word
  be<uint32_t> tag;
  uint8_t unknown_12[4];
  be<uint32_t> level;  // read only by the four-word request
};
XRT_CHECK_OFFSET(CancelRecord, tag, 8);
XRT_CHECK_OFFSET(CancelRecord, level, 16);

constexpr uint32_t kShortCancel = 96, kLongCancel = 304;

// ---- Group-3d object G ------------------------------------------------------

struct BurstObjectWork {
  uint8_t unknown_0[12];
  be<int32_t> opened;  // 1 once the opening sequence is over
  be<int32_t> x;
  be<int32_t> y;
  uint8_t unknown_24[16];
  be<int32_t> frame;
  be<int32_t> frame_countdown;
  be<int32_t> frame_reload;
  uint8_t unknown_52[4];
  be<int32_t> loops;
  uint8_t unknown_60[4];
  be<int32_t> pause;
  be<int32_t> pause_reload;
  be<int32_t> shot;
  be<int32_t> shot_reload;
  be<int32_t> shots_left;
  be<int32_t> shots_per_burst;
  uint8_t unknown_88[8];
  be<int32_t> bursts_left;
  uint8_t unknown_100[4];
  be<int32_t> fan_speed;
  be<int32_t> fan_direction;  // negative: no fan this shot
  be<int32_t> fan_start;
  be<int32_t> fan_sweep;
  be<int32_t> firing;  // 2 once every burst is fired
  be<int32_t> aim;
  be<int32_t> aimed_speed;
  be<int32_t> singles_left;
  be<int32_t> singles_per_burst;
  uint8_t unknown_140[12];
  be<int32_t> state;  // 0 opening, 1 running, 2 ending
  be<int32_t> timer;
  uint8_t unknown_160[16];
  be<int32_t> word_176;  // cleared when the firing is done
  be<int32_t> drift;     // negative: drifts left
};
XRT_CHECK_OFFSET(BurstObjectWork, x, 16);
XRT_CHECK_OFFSET(BurstObjectWork, frame, 40);
XRT_CHECK_OFFSET(BurstObjectWork, loops, 56);
XRT_CHECK_OFFSET(BurstObjectWork, pause, 64);
XRT_CHECK_OFFSET(BurstObjectWork, shots_per_burst, 84);
XRT_CHECK_OFFSET(BurstObjectWork, bursts_left, 96);
XRT_CHECK_OFFSET(BurstObjectWork, fan_speed, 104);
XRT_CHECK_OFFSET(BurstObjectWork, singles_per_burst, 136);
XRT_CHECK_OFFSET(BurstObjectWork, state, 152);
XRT_CHECK_OFFSET(BurstObjectWork, word_176, 176);
XRT_CHECK_SIZE(BurstObjectWork, 184);

constexpr int32_t kFiringDone = 2;
constexpr int32_t kOpenFrames = 12, kLoopFrames = 16, kMostLoops = 16;
constexpr int32_t kDriftStep = 0x10000;
constexpr uint32_t kAimedBullet = 18, kStreamBullet = 39, kFanBullet146 = 146;

enum class BurstForm { kPairs, kTriples, kFives };

// One frame of the animation: true when the frame moved on.
void StepFrame(BurstObjectWork& w, int32_t by, bool wraps) {
  w.frame_countdown = SubWrap(w.frame_countdown.get(), 1);
  if (w.frame_countdown > 0) return;
  w.frame_countdown = w.frame_reload.get();
  w.frame = AddWrap(w.frame.get(), by);
  if (wraps && w.frame >= kLoopFrames) w.frame = 0;
}

void Animate(BurstObjectWork& w, BurstForm form) {
  const bool pairs = form == BurstForm::kPairs;
  switch (w.state.get()) {
    case 0:
      StepFrame(w, pairs ? 2 : 1, false);
      if (w.frame >= kOpenFrames) {
        w.frame = 0;
        w.opened = 1;
        w.frame_reload = 1;
        w.frame_countdown = 1;
        w.timer = 120;
        w.state = 1;
      }
      break;
    case 1:
      StepFrame(w, 1, true);
      if (pairs) {
        if (w.loops < kMostLoops) w.loops = w.loops + 1;
        break;
      }
      w.x = w.drift < 0 ? SubWrap(w.x.get(), kDriftStep) : AddWrap(w.x.get(), kDriftStep);
      if (w.firing == kFiringDone) {
        w.timer = 1;
        w.state = 2;
      }
      break;
    case 2:
      if (pairs) break;
      StepFrame(w, 1, true);
      w.timer = SubWrap(w.timer.get(), 1);
      if (w.timer < 0) {
        w.timer = 1;
        w.loops = AddWrap(w.loops.get(), 1);
      }
      break;
    default:
      break;
  }
}

// The fan's template: its steps grow with the shots already fired.
gp<BulletTemplate> FanTemplate(GuestContext& c, xrt::kit::StackFrame& frame, const BurstObjectWork& w) {
  const gp<BulletTemplate> t = frame.Alloc<BulletTemplate>();
  const int32_t k = SubWrap(w.shots_per_burst.get(), w.shots_left.get());
  const int32_t mode_speed = static_cast<int32_t>(Word(c, sym::EmitterShotSpeed).get());
  t->speed_step = -1;
  t->step_counter = 2;
  t->step_reload = 2;
  t->speed_limit = xrt::kit::MulWrap(8, AddWrap(k, 4));
  t->kind_words[0] = 0;
  t->kind_words[1] = 1;
  t->kind_words[2] = AddWrap(xrt::kit::MulWrap(2, SubWrap(k, 16)), mode_speed);
  t->kind_words[3] = 3;
  t->kind_words[4] = 3;
  t->kind_words[5] = 256;
  t->kind_words[6] = 0;
  return t;
}

void FireFanBullet(GuestContext& c, uint32_t object, const BurstObjectWork& w, int32_t speed, int32_t angle,
                   gp<BulletTemplate> t) {
  c.Call(sym::FireEnemyBulletBasic, object, kFanBullet146, w.x.get(), w.y.get(),
         static_cast<int32_t>(static_cast<int16_t>(speed)), static_cast<uint32_t>(angle) & 0xFFFF, t.address());
}

void Shoot(GuestContext& c, uint32_t object, BurstObjectWork& w, BurstForm form, uint32_t aim) {
  xrt::kit::StackFrame frame(c.ctx, c.base, 2 * sizeof(BulletTemplate));
  const gp<BulletTemplate> plain = OwnerTemplate(frame, object);
  const int32_t x = w.x, y = w.y, a = static_cast<int32_t>(aim);
  switch (form) {
    case BurstForm::kPairs: {
      if (w.shots_left == w.shots_per_burst) {
        w.aim = a;
        if (!NoFire(c)) {
          for (const int32_t angle : {SubWrap(a, 64), AddWrap(a, 64)}) {
            const gp<BulletRequest> b = Take(c, kAimedBullet, x, y, w.fan_speed.get(), angle);
            if (b) {
              b->state = kRequestPattern;
              b->fan_count = 3;
              b->fan_spacing = 32;
            }
            CopyTemplate(c, b, plain);
          }
        }
      }
      // The single bullets fire while the no-fire word is set as well.
      if (w.singles_left != 0) {
        const gp<BulletRequest> b = Take(c, kAimedBullet, x, y, w.aimed_speed.get(), w.aim.get());
        if (b) {
          b->state = kRequestPattern;
          b->speed_steps = Build().object_shot_rules.single_shot_word_26;
          b->speed_increment = 3;
          AttachTemplate(b, plain);
        }
        w.singles_left = SubWrap(w.singles_left.get(), 1);
      }
      return;
    }
    case BurstForm::kTriples: {
      w.aim = a;
      if (!NoFire(c)) CopyTemplate(c, Take(c, kStreamBullet, x, y, w.aimed_speed.get(), a), plain);
      w.aimed_speed = AddWrap(w.aimed_speed.get(), 2);
      if (w.fan_direction >= 0 && !NoFire(c)) {
        const gp<BulletTemplate> t = FanTemplate(c, frame, w);
        const int32_t d = w.fan_direction.get(), s = w.fan_speed.get();
        for (const int32_t angle : {SubWrap(d, 4), d, AddWrap(d, 4)}) FireFanBullet(c, object, w, s, angle, t);
      }
      return;
    }
    case BurstForm::kFives: {
      w.aim = a;
      c.Call(sym::FireEnemyBullet, object, kStreamBullet, x, y,
             static_cast<int32_t>(static_cast<int16_t>(w.aimed_speed.get())), aim & 0xFFFF, 3u, 44u, 0xFFFFFFFFu);
      w.aimed_speed = AddWrap(w.aimed_speed.get(), 1);
      if (w.fan_direction >= 0 && !NoFire(c)) {
        const gp<BulletTemplate> t = FanTemplate(c, frame, w);
        const int32_t d = w.fan_direction.get(), s = w.fan_speed.get();
        constexpr struct {
          int32_t slower, turn;
        } kFive[] = {{8, -24}, {4, -12}, {0, 0}, {4, 12}, {8, 24}};
        for (const auto& f : kFive) FireFanBullet(c, object, w, SubWrap(s, f.slower), AddWrap(d, f.turn), t);
      }
      return;
    }
  }
}

void BurstMotion(GuestContext& c, gp<ObjectRecord> object, BurstForm form) {
  BurstObjectWork& w = *gp<BurstObjectWork>(object->work_address.get());
  Animate(w, form);
  if (w.firing == kFiringDone) return;
  if (w.shots_left == 0) {
    w.pause = SubWrap(w.pause.get(), 1);
    if (w.pause >= 0) return;
    w.pause = w.pause_reload.get();
    w.shots_left = w.shots_per_burst.get();
    switch (form) {
      case BurstForm::kPairs: w.singles_left = w.singles_per_burst.get(); break;
      case BurstForm::kTriples: w.aimed_speed = -24; break;
      case BurstForm::kFives: w.aimed_speed = -36; break;
    }
    return;
  }
  w.shot = SubWrap(w.shot.get(), 1);
  if (w.shot >= 0) return;
  w.shot = w.shot_reload.get();
  Shoot(c, object.address(), w, form, Aim(c, object.address(), w.x, w.y));
  if (form != BurstForm::kPairs) w.fan_direction = AddWrap(w.fan_direction.get(), w.fan_sweep.get()) & 511;

  w.shots_left = SubWrap(w.shots_left.get(), 1);
  if (w.shots_left > 0) return;
  w.shots_left = 0;
  w.bursts_left = SubWrap(w.bursts_left.get(), 1);
  w.fan_direction = w.fan_start.get();
  if (w.bursts_left > 0) return;
  w.firing = kFiringDone;
  if (form != BurstForm::kPairs) w.word_176 = 0;
}

}  // namespace group3_object_shots
}  // namespace

using namespace group3_object_shots;

// The drift gunner's mode-1 fire in the common build: bursts of three-bullet
// fans with a pause between bursts, with no bound on the height and no
// single shot while the player-state byte is 0.
void Group3aObjectDMotion(GuestContext& c, gp<ObjectRecord> object) {
  FanObjectWork& w = *gp<FanObjectWork>(object->work_address.get());
  if (w.shots_left == 0) {
    w.pause = SubWrap(w.pause.get(), 1);
    if (w.pause >= 0) return;
    w.pause = w.pause_reload.get();
    w.shots_left = w.shots_per_burst.get();
    return;
  }
  w.shot = SubWrap(w.shot.get(), 1);
  if (w.shot >= 0) return;
  w.shot = w.shot_reload.get();

  const int32_t y = AddWrap(w.y.get(), w.y_offset.get());
  if (y > kFanLowestShot) {
    const uint32_t aim = Aim(c, object.address(), w.x, y);
    if (w.shots_left == w.shots_per_burst) {
      w.aim = static_cast<int32_t>(aim);
      w.speed = kFanFirstSpeed;
    }
    w.aim = c.Call<int32_t>(sym::TurnAngleToward, aim, w.aim.get(), 2u);

    // The same template for the three bullets, zeroed before it is filled.
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    const gp<BulletTemplate> t = OwnerTemplate(frame, object.address());
    t->timed_motion = 1;
    t->speed_step = 1;
    t->step_counter = 56;
    t->step_reload = 1;
    t->speed_limit = 36;
    const bool each_bullet = Build().object_shot_rules.fan_checks_each_bullet;
    const bool fires = !NoFire(c);
    const int32_t d = w.direction.get();
    for (const int32_t angle : {AddWrap(d, kFanSpread), SubWrap(d, kFanSpread), d}) {
      if (each_bullet ? NoFire(c) : !fires) continue;
      CopyTemplate(c, Take(c, kFanBullet, w.x, y, w.speed.get(), angle), t);
    }
  }
  w.shots_left = SubWrap(w.shots_left.get(), 1);
}

// The defeated two-block core clears the screen of enemy bullets: briefly
// with the cancel flag -1, or for a long while, through the request word
// when a forcing hit ended it in the chain mode. The common build's long
// cancel carries the library's unit flag (1 in the first character's
// normal module), where the base's carries 0; the third character's
// libraries take the request word in every mode from 1 up.
void Group3cObjectECancelBullets(GuestContext& c, uint32_t record) {
  const gp<CancelRecord> r(record);
  if (r->kind == 2) {
    ApplyBulletRequest(c, kShortCancel, static_cast<uint32_t>(kCancelRequestFlag), 0);
    return;
  }
  const ObjectShotRules& rules = Build().object_shot_rules;
  const int32_t mode = ModeWord(c);
  if (r->force != 0 && (rules.cancel_request_from_mode_1_up ? mode >= 1 : mode == 1)) {
    RequestBulletCancel(c, kLongCancel, r->tag.get(), r->force.get(), r->level.get());
    return;
  }
  ApplyBulletRequest(c, kLongCancel, static_cast<uint32_t>(OrdinaryRequestFlag()), 0);
}

void Group3dObjectGMotion0(GuestContext& c, gp<ObjectRecord> object) { BurstMotion(c, object, BurstForm::kPairs); }
void Group3dObjectGMotion1(GuestContext& c, gp<ObjectRecord> object) { BurstMotion(c, object, BurstForm::kTriples); }
void Group3dObjectGMotion2(GuestContext& c, gp<ObjectRecord> object) { BurstMotion(c, object, BurstForm::kFives); }

// A player's shot hit the unit: the damage goes to the parent's sum, then
// to the unit's hit points; the hit that uses them up fires a last bullet
// at the player and breaks the unit up (0).
uint32_t CommonFormationUnitHit(GuestContext& c, uint32_t hit_address, uint32_t, uint32_t work) {
  const gp<HitRecord> hit(hit_address);
  FormationUnitWork& w = *gp<FormationUnitWork>(work);
  CountFormationHit(w, hit, Build().object_shot_rules.hit_record_copy);
  if (w.hit_points <= 0) return 1;
  if (w.follow_flag == 0) w.hit_points = SubWrap(w.hit_points.get(), hit->damage.get());
  if (w.hit_points > 0) return 1;

  const int32_t x = w.x, y = w.y;
  const uint32_t aim = Aim(c, w.owner, x, y);
  xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
  const gp<BulletTemplate> t = OwnerTemplate(frame, w.owner);
  if (static_cast<int32_t>(w.mode.get()) > 0) {
    if (y >= kPartLowestShot && !NoFire(c)) {
      const gp<BulletRequest> b = Take(c, kPartBullet, x, y, -36, static_cast<int32_t>(aim));
      if (b) {
        b->state = kRequestPattern;
        b->fan_count = 10;
        b->fan_spacing = 51;
      }
      CopyTemplate(c, b, t);
    }
  } else if (y >= kPartLowestSlowShot) {
    // The lower the unit, the faster its last bullet; this one fires even
    // while the no-fire word is set.
    const int32_t speed = (y >> 16) / 8 - 28;
    const gp<BulletRequest> b = Take(c, kPartBullet, x, y, speed, static_cast<int32_t>(aim));
    if (b) {
      b->state = kRequestPattern;
      b->speed_steps = 2;
      b->speed_increment = 4;
      AttachTemplate(b, t);
    }
  }
  c.Call(sym::Group3bObjectDDestroy, work);
  c.Call(sym::EnlistObject, w.owner.get());
  return 0;
}

}  // namespace orvane::module
