// Enemy42B's set-up, script events and drawing, and the group timers it
// shares with its drones.

#include "generated/module/enemies/enemy_42b.h"

#include <cstdint>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// Keeps one signed byte of timer per unit group, and sets up, steers by script and draws Enemy42B.
// Set-up claims the work area and then the hit target, returning early if either is missing, and
// installs the update and draw routines last. From then on the work area carries the state: script
// events are handed its direction and speed, while drawing only reads its position, shake and
// destroyed flag. The timers lie outside it, so units with the same group number share one.
inline constexpr uint32_t kEnemy42Groups = 8;

uint32_t Enemy42GroupTimer(const GuestContext& c, uint32_t group) {
  // The spawn word's group field reaches 15: the groups past the table have
  // no timer.
  if (group >= kEnemy42Groups) return 0;
  // The byte is sign-extended, so a stored 0xFF reads back as -1, not 255.
  return static_cast<uint32_t>(
      static_cast<int32_t>(static_cast<int8_t>(c.Data<uint8_t>(sym::Enemy42GroupTimers)[group])));
}

// Only the low 8 bits are kept: a value outside -128 to 127 reads back changed, 200 as -56.
void SetEnemy42GroupTimer(const GuestContext& c, uint32_t group, int32_t value) {
  if (group >= kEnemy42Groups) return;
  c.Data<uint8_t>(sym::Enemy42GroupTimers)[group] = static_cast<uint8_t>(value);
}

namespace {

constexpr UnitBox kEnemy42BReach{56, 56, 40, 40};
constexpr int32_t kEnemy42BDrawOrder = 48, kEnemy42BRightDrawOrder = 51;
// Indexed by game mode, 0 to 2.
constexpr int32_t kEnemy42BStrength[] = {9728, 10240, 12800};
constexpr int32_t kEnemy42BHeldStrength = 9216;  // mode 2 while the player-state byte is 0
constexpr int32_t kEnemy42BRingPositionStep = 9, kEnemy42BRingDirectionStep = 5;

// Mode 2's rings: where they start and which way each of their angles
// turns.
void SetUpEnemy42BRings(GuestContext& c, Enemy42BWork& w) {
  // Both branches below draw four times but in a different order: here a sign follows each value,
  // there both values come before both signs. Merging them would hand the same draws to different
  // fields.
  const auto draw = [&](uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); };
  w.delay = 0;
  w.delay_reload = 2;
  w.ring_position_step = kEnemy42BRingPositionStep;
  w.ring_direction_step = kEnemy42BRingDirectionStep;
  if (Build().enemy_42_set_up == Enemy42SetUpVersion::kFixedMode2) {
    w.ring_position = 64 + draw(127);
    if (draw(1) != 0) w.ring_position_step = -kEnemy42BRingPositionStep;
    w.ring_direction = 128 + draw(255);
    if (draw(1) != 0) w.ring_direction_step = -kEnemy42BRingDirectionStep;
    w.hit_points = kEnemy42BStrength[2];
    return;
  }
  w.ring_position = 64 + draw(127);
  w.ring_direction = 128 + draw(255);
  w.hit_points = GameBlock::Current(c)->fire_anywhere == 0 ? kEnemy42BHeldStrength : kEnemy42BStrength[2];
  if (draw(1) != 0) w.ring_position_step = -kEnemy42BRingPositionStep;
  if (draw(1) != 0) w.ring_direction_step = -kEnemy42BRingDirectionStep;
}

void Enemy42BInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<Enemy42BWork> work(
      TakeUnitWork(c, object, Enemy42BWork::kSize, sym::Enemy42BInit, ScoreLink::kKeep).address());
  if (!work) return;
  Enemy42BWork& w = *work;
  const gp<UnitHead> head(work.address());
  const gp<HitEntry> target = GiveUnitHitTarget(c, object, head, 1, 0, sym::Enemy42BHitRoutine, kEnemy42BReach, 0);
  // Stored before the script starts, because the event handler passes this entry on.
  w.hit_target = target.address();
  if (!target) return;

  object->draw_order = kEnemy42BDrawOrder;
  w.x = object->x.get();
  w.y = object->y.get();
  StartScriptNow(c, object, sym::Enemy42BAnimEvent);
  w.ground_x = w.x.get();
  w.ground_y = w.y.get();
  w.layer = static_cast<uint32_t>(LayerIndex(object));

  w.spawn_word = object->spawn_word_b.get();
  // Replaces the default order set above. A spawn word of 0x53 has kind 3, so it draws at 51, and
  // its group is 5.
  if ((w.spawn_word & 15) == kEnemy42AttachRight) object->draw_order = kEnemy42BRightDrawOrder;
  w.group = (w.spawn_word >> 4) & 15;
  // Clears the timer for the whole group, including units already using it.
  SetEnemy42GroupTimer(c, w.group, 0);

  const uint32_t mode = GameBlock::Current(c)->mode.get();
  w.mode = mode;
  // Modes 0 and 1 take 9728 and 10240 from the table. Mode 2 gets its strength with its rings and
  // alone has a second update; higher modes are given no strength here.
  if (mode < 2) {
    w.hit_points = kEnemy42BStrength[mode];
  } else if (mode == 2) {
    SetUpEnemy42BRings(c, w);
    object->second_update = c.Address(sym::Enemy42BMotion);
  }
  w.volley_countdown = 0;
  AdvanceRandomSeed(c);
  SetClassRoutines(c, object, sym::Enemy42BUpdate, sym::Enemy42BDraw, sym::Unit29XI_ReleaseTwinA);
}

// The script steers the unit and makes it vulnerable or not.
uint32_t Enemy42BAnimEvent(GuestContext&, uint32_t event, uint32_t value, uint32_t angle, uint32_t,
                           gp<ObjectRecord> object) {
  Enemy42BWork& w = *Enemy42BWorkOf(object);
  return FollowScriptEvent(event, w.direction, w.speed, value, angle, gp<HitEntry>(w.hit_target));
}

// The body, and while it lives the three layers of its shell, shaken by the
// last hit.
struct Enemy42BShellLayer {
  uint32_t id;
  int32_t numerator, denominator;
  int32_t order_step;
  uint32_t mode;
};
constexpr Enemy42BShellLayer kEnemy42BShell[] = {
    {1223, 1, 2, 1, 0x02234000},
    {1223, 2, 3, 1, 0x02218000},
    {1224, 1, 1, 0, 0x0223C000},
};

void Enemy42BDraw(GuestContext& c, gp<ObjectRecord> object) {
  const Enemy42BWork& w = *Enemy42BWorkOf(object);
  const int32_t order = BaseDrawOrder(object);
  const ScreenPoint at = ToScreen(object, w.x, w.y);
  DrawSprite(c, 1225, at.x, at.y, static_cast<uint32_t>(order));
  // The body is already drawn, so a wreck keeps it and loses just the shell.
  if (w.destroyed != 0) return;
  for (const Enemy42BShellLayer& s : kEnemy42BShell) {
    // Multiplying before dividing keeps the fraction, as 1 / 2 alone would be 0 in integers. A
    // shake of 131072 moves the three layers by 65536, 87381 and 131072, so they spread apart.
    const int32_t dx = MulWrap(w.shake_x.get(), s.numerator) / s.denominator;
    const int32_t dy = MulWrap(w.shake_y.get(), s.numerator) / s.denominator;
    FlagSprite(
        c,
        DrawSprite(c, s.id, AddWrap(at.x, dx), AddWrap(at.y, dy), static_cast<uint32_t>(AddWrap(order, s.order_step))),
        s.mode);
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Enemy42BInit, Enemy42BInit);
XRT_GUEST_ROUTINE(sym::Enemy42BAnimEvent, Enemy42BAnimEvent);
XRT_GUEST_ROUTINE(sym::Enemy42BDraw, Enemy42BDraw);

}  // namespace orvane::module
