// Object types 1a-5 and 1a-6: two drifting child shooters of a multi-phase
// enemy, ending with the parent's first phase. Type 1a-5 fires an aimed shot
// every 25 frames and eight paired volleys at the start; type 1a-6 waits,
// then fires single shots along its angle at the interval it was spawned
// with. They share their update, release and removal with the other
// children and differ in their firing, their sprites and their set-up.
#include <cstddef>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

struct Type1a5Work {
  ChildWorkA head;
  uint8_t unused_100[8];
  be<int32_t> shot_countdown;
  be<int32_t> shot_reload;
  be<uint32_t> volleys_left;
  uint8_t unused_120[8];
  be<uint32_t> base_angle;
  uint8_t unused_132[40];
  be<uint32_t> volley_parameter;
  uint8_t unused_176[8];
  be<int32_t> aim_countdown;
  be<int32_t> aim_reload;
  uint8_t unused_192[12];
};
XRT_CHECK_OFFSET(Type1a5Work, shot_countdown, 108);
XRT_CHECK_OFFSET(Type1a5Work, base_angle, 128);
XRT_CHECK_OFFSET(Type1a5Work, volley_parameter, 172);
XRT_CHECK_OFFSET(Type1a5Work, aim_countdown, 184);
XRT_CHECK_SIZE(Type1a5Work, 204);

struct Type1a6Work {
  ChildWorkA head;
  be<int32_t> start_countdown;
  be<int32_t> start_reload;
  be<int32_t> shot_countdown;
  be<int32_t> shot_reload;
  be<uint32_t> firing;        // not 0 once it has started
  be<uint32_t> firing_value;  // what `firing` becomes
  uint8_t unused_124[4];
  be<uint32_t> base_angle;
  uint8_t unused_132[60];
};
XRT_CHECK_OFFSET(Type1a6Work, start_countdown, 100);
XRT_CHECK_OFFSET(Type1a6Work, firing_value, 120);
XRT_CHECK_OFFSET(Type1a6Work, base_angle, 128);
XRT_CHECK_SIZE(Type1a6Work, 192);

constexpr uint32_t kShotInterval = 6;  // spawn parameter of type 1a-6
constexpr HitBox kShooterBox{63, 8, 0};

// Aimed shots of kind 30 from 64 pixels down; volleys of kind 72 start 192
// units either side of the base angle.
constexpr uint32_t kAimedKind = 30;
constexpr int32_t kLowestAimedY = 0x400000;
constexpr uint32_t kVolleyKind = 72;
constexpr uint32_t kVolleyAngle = 192;
constexpr uint32_t kSingleShotKind = 70;

// Type 1a-5 draws its body and glow twice, the second time with its halo
// over the parent's layers.
constexpr ChildSprite kType1a5Sprites[] = {
    {kShooterBodyStrip, true, 214, 0x0223C000, kKeepColour},
    {kShooterGlowStrip, true, 214, 0x0221FF00, kKeepColour},
    {kShooterBodyStrip, true, 218, 0x02238000, kKeepColour},
    {kShooterGlowStrip, true, 218, 0x02218000, kKeepColour},
    {kShooterHalo, false, 218, 0x02218000, kShooterHaloColour},
};

// The set-up both types share; the work area or 0.
uint32_t SetUpShooter(GuestContext& c, gp<ObjectRecord> object, uint32_t size, CodeSymbol init,
                      CodeSymbol hit) {
  const uint32_t work = SetUpChildWork(c, object, size, init);
  if (!work) return 0;
  const gp<ChildWorkA> w(work);
  const gp<HitEntry> entry = SetUpChildEntry(c, object, work, 1, hit);
  w->entry = entry.address();
  if (!entry) return 0;
  SetUpHitCell(LayoutCell(entry, 0), kShooterBox, work + offsetof(ChildWorkA, x));

  object->draw_order = kChildSpriteNumber;
  // The first draw only advances the generator.
  AdvanceRandomSeed(c);
  w->frame = (AdvanceRandomSeed(c) >> 16) & 7;

  w->x = object->x.get();
  w->y = object->y.get();
  w->drift = static_cast<uint32_t>(LayerIndex(object));
  w->parent = ParentWorkAtSetUp(object);
  w->speed = static_cast<int32_t>(SpawnParameter(object, 4).get());
  w->angle = SpawnParameter(object, 5).get();
  w->frame_countdown = 0;
  w->frame_reload = 1;
  return work;
}

void Type1a5Init(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a5Work> w(SetUpShooter(c, object, sizeof(Type1a5Work), sym::Type1a5Init,
                                       sym::GuestReturnOneType1a5));
  if (!w) return;
  w->base_angle = w->head.angle.get();
  w->shot_countdown = 0;
  w->shot_reload = 5;
  w->volleys_left = 8;
  w->volley_parameter = static_cast<uint32_t>(-32);
  w->aim_countdown = 16;
  w->aim_reload = 24;
  object->second_update = c.Address(sym::Type1a5Motion);
  object->update = c.Address(sym::Type1a5Update);
  object->draw = c.Address(sym::Type1a5Draw);
  object->release = c.Address(sym::RemoveEntry96Type1a5);
}

void Type1a6Init(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a6Work> w(SetUpShooter(c, object, sizeof(Type1a6Work), sym::Type1a6Init,
                                       sym::GuestReturnOneType1a6));
  if (!w) return;
  w->base_angle = w->head.angle.get();
  w->start_countdown = 16;
  w->start_reload = 8;
  w->shot_countdown = 0;
  w->shot_reload = static_cast<int32_t>(SpawnParameter(object, kShotInterval).get());
  w->firing = 0;
  w->firing_value = 4;
  object->second_update = c.Address(sym::Type1a6Motion);
  object->update = c.Address(sym::Type1a6Update);
  object->draw = c.Address(sym::Type1a6Draw);
  object->release = c.Address(sym::RemoveEntry96Type1a6);
}

// Counts a countdown down; true when it ran out, and it then starts again
// from its reload.
bool Elapsed(be<int32_t>& countdown, const be<int32_t>& reload) {
  countdown = SubWrap(countdown, 1);
  if (countdown >= 0) return false;
  countdown = reload.get();
  return true;
}

void Type1a5Motion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a5Work> w(object->work_address);
  const int32_t x = w->head.x, y = w->head.y;
  // Where the library's patterns ignore the player-state byte they fire as
  // for a set byte.
  const bool state =
      !Build().unit_fire_ab_player_state_rules || GameBlock::Current(c)->fire_anywhere != 0;

  if (Elapsed(w->aim_countdown, w->aim_reload)) {
    const uint32_t a = c.Call<uint32_t>(sym::AngleToTarget, object, x, y);
    // Above 64 pixels the aim is taken but nothing is fired.
    if (y >= kLowestAimedY) {
      c.Call(sym::FireEnemyBullet, object, kAimedKind, x, y, static_cast<uint32_t>(-48), a,
             state ? 41u : 16u, state ? 8u : 16u, 4u);
    }
  }

  if (w->volleys_left.get() != 0 && Elapsed(w->shot_countdown, w->shot_reload)) {
    // One block for both shots of the volley.
    StackFrame frame(c.ctx, c.base, sizeof(ShotBlock));
    const gp<ShotBlock> block = frame.Alloc<ShotBlock>();
    const uint32_t p = state ? 12 : 5;
    block->side = 1;
    c.Call(sym::FireEnemyBulletKind2, object, kVolleyKind, x, y, w->volley_parameter.get(),
           w->base_angle.get() + kVolleyAngle, p, 16u, block);
    block->side = -1;
    c.Call(sym::FireEnemyBulletKind2, object, kVolleyKind, x, y, w->volley_parameter.get(),
           w->base_angle.get() - kVolleyAngle, p, 16u, block);
    w->volleys_left = w->volleys_left.get() - 1;
  }
}

void Type1a6Motion(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Type1a6Work> w(object->work_address);
  if (w->firing.get() != 0) {
    // Once started it fires until it ends.
    if (Elapsed(w->shot_countdown, w->shot_reload)) {
      StackFrame frame(c.ctx, c.base, sizeof(ShotBlock));
      const gp<ShotBlock> block = frame.Alloc<ShotBlock>();
      block->side = -1;
      c.Call(sym::FireEnemyBulletBasic, object, kSingleShotKind, w->head.x.get(), w->head.y.get(), 0u,
             w->base_angle.get(), block);
    }
  } else if (Elapsed(w->start_countdown, w->start_reload)) {
    w->firing = w->firing_value.get();
  }
}

void Type1a5Draw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ChildWorkA> w(object->work_address);
  DrawChildSprites(c, kType1a5Sprites, w->frame, w->x, w->y);
}

void Type1a6Draw(GuestContext& c, gp<ObjectRecord> object) {
  const gp<ChildWorkA> w(object->work_address);
  DrawChildSprites(c, kShooterLead, w->frame, w->x, w->y);
  DrawChildSprites(c, kShooterTrail, w->frame, w->x, w->y);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Type1a5Init, Type1a5Init);
XRT_GUEST_ROUTINE(sym::Type1a5Motion, Type1a5Motion);
XRT_GUEST_ROUTINE(sym::Type1a5Draw, Type1a5Draw);
XRT_GUEST_ROUTINE(sym::Type1a6Init, Type1a6Init);
XRT_GUEST_ROUTINE(sym::Type1a6Motion, Type1a6Motion);
XRT_GUEST_ROUTINE(sym::Type1a6Draw, Type1a6Draw);

}  // namespace orvane::module
