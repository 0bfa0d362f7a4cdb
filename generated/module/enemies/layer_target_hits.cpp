// The hit routines of the layer targets D, F and G and of the structures H,
// I, J and K: damage, and on the killing hit the killer's words, a sound,
// the score, effects and debris bursts along the target, an effect pattern,
// explosions, items or drops, and the removal (the bursting structure I
// stays as a wreck). They are one design with their own numbers and burst
// layouts.
#include <cstdint>
#include <iterator>

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// The words of an effect of the effect ring that a killing hit sets.
struct RingEffect {
  uint8_t ring_owned_0[16];
  be<uint32_t> layer;
};
XRT_CHECK_OFFSET(RingEffect, layer, 16);

constexpr uint32_t kNoDamageFlag = 0x400;
constexpr uint32_t kBreakPatternKind = 6;
constexpr uint32_t kBreakPatternWord = 1;
constexpr uint32_t kExplosionKind = 1;
constexpr uint32_t kClosingEffectKind = 2;
constexpr uint32_t kDebrisDrop = 33;  // a burst point lies -8 .. +24 pixels off
constexpr int32_t kDebrisDropBase = 8;

struct KillSound {
  uint32_t command, a, b, c;
};
// What each type's killing hit plays and scores.
struct KillRule {
  KillSound sound;
  uint32_t score;
};
constexpr KillRule kUnit29XDKill{{5, 94, 60, 33}, 3940};
constexpr KillRule kUnit29XFKill{{5, 95, 50, 35}, 6320};
constexpr KillRule kUnit29XGKill{{5, 95, 50, 35}, 5630};
constexpr KillRule kUnit29XHKill{{5, 95, 50, 35}, 2950};
constexpr KillRule kUnit29XJKill{{5, 95, 50, 35}, 4890};
constexpr KillRule kUnit29XKKill{{5, 95, 50, 35}, 3620};
constexpr uint32_t kBurstingChainScore = 150000;

// What the killing hit knows of its target.
struct TargetKill {
  gp<ObjectRecord> object;
  uint32_t priority;  // the target's first drawing group's order
  uint32_t layer;
  uint32_t killer_word, killer;
};

// The opening every target's hit routine shares: false while the target
// lives on (or the hit does nothing). On a killing hit it keeps the killer's
// words (where the library's player record keeps them), plays the sound and
// awards the score.
template <typename W>
bool TakeKillingHit(GuestContext& c, gp<HitRecord> hit, gp<ObjectRecord> object, gp<W> w, const KillRule& rule,
                    TargetKill& kill) {
  if ((hit->flags.get() & kNoDamageFlag) != 0) return false;
  if (w->hit_points.get() <= 0) return false;
  w->hit_points = SubWrap(w->hit_points.get(), hit->damage.get());
  if (w->hit_points.get() >= 1) return false;

  const uint32_t killer = hit->source;
  w->killer_word = killer ? PlayerBlock(killer)->chain_hold.get() : 0;
  w->killer = killer;
  KeepKillerWords(object, killer);
  const KillSound& sound = rule.sound;
  c.Call<uint32_t>(sym::PushSoundCommandC, sound.command, sound.a, sound.b, sound.c);
  AwardKill(c, object, hit, rule.score);
  kill = {object, static_cast<uint32_t>(DrawOrderOverride(object, 0)), w->layer.get(), w->killer_word.get(),
          killer};
  return true;
}

// Five small effects at (x, y): two of kind 1, three of kind 0, the
// spawn words' parameter and kind set only before the last.
void ThrowEffectGroup(GuestContext& c, int32_t x, int32_t y, uint32_t priority) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  const uint32_t p = (priority + 3) & 0xFFFF;
  for (const uint32_t kind : {1u, 1u, 0u, 0u}) c.Call<uint32_t>(sym::SpawnPooledEffect, kind, p);
  spawn.number = priority + 3;
  spawn.kind = 0;
  c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, p);
}

int32_t RandomPixels(const GuestContext& c, int32_t base) {
  return (static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % kDebrisDrop) - base) * kUnit;
}

// A credited debris burst at (x, y), its pair on the stack.
void BurstAt(GuestContext& c, const TargetKill& kill, int32_t x, int32_t y, int32_t delay) {
  StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> point = frame.Alloc<be<int32_t>>(2);
  point[0] = x;
  point[1] = y;
  SpawnDebrisBurst(c, point.address(), kill.priority + 2, kill.layer, kill.object->class_word, kill.killer_word,
                   kill.killer, kill.object->free_words[0], kill.object->free_words[1], delay);
}

void StartBreakPattern(GuestContext& c) {
  Creation(c).kind = kBreakPatternWord;
  StartEffectPattern(c, kBreakPatternKind);
}

// An explosion at (x, y) on the target's second drawing group's order,
// carried by its layer.
void ExplodeAt(GuestContext& c, const TargetKill& kill, int32_t x, int32_t y) {
  const uint32_t priority = static_cast<uint32_t>(DrawOrderOverride(kill.object, 1)) - 2;
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  spawn.number = priority;
  const gp<LayerSpriteEntry> explosion(c.Call<uint32_t>(sym::SpawnExplosion, kExplosionKind, priority));
  if (explosion) explosion->layer = static_cast<uint8_t>(kill.layer);
}

void SwitchOff(uint32_t entry) {
  if (const gp<HitEntry> e{entry}) e->enabled = 0;
}

// How F and G end: the pattern, one explosion just above the target, the
// hit entry off and the removal.
uint32_t EndWithOneExplosion(GuestContext& c, const TargetKill& kill, int32_t x, int32_t y, uint32_t hit_entry) {
  StartBreakPattern(c);
  ExplodeAt(c, kill, x, SubWrap(y, 0x20000));
  SwitchOff(hit_entry);
  c.Call(sym::EnlistObject, kill.object);
  return 0;
}

// ---- the structures H, J and K ----------------------------------------------

constexpr uint32_t kItemKind = 3;
constexpr uint32_t kFollowUpKind = 1;
constexpr uint32_t kDropKind = 3;
constexpr uint32_t kChainCourse = 1;
constexpr uint32_t kDropCourse = 2;
constexpr uint32_t kChainEvent = 23;
constexpr uint32_t kChainEventCount = 27;

// Five items around (cx, cy), the last with the spawn words' layer and
// kind, each marked with the structure's variant; none for a kill in the
// chain course by an attacker with a chain word.
void ThrowItems(GuestContext& c, const TargetKill& kill, int32_t cx, int32_t cy) {
  if (GameBlock(kill.object->game_block)->mode.get() == kChainCourse && kill.killer_word != 0) return;
  constexpr int32_t kSpread = 19 * kUnit;
  struct Step {
    int32_t dx, dy;
  };
  static constexpr Step kSteps[] = {{0, 0}, {-kSpread, kSpread}, {-kSpread, -kSpread}, {kSpread, kSpread},
                                    {kSpread, -kSpread}};
  const uint32_t layer = kill.priority - 1;
  CreationWords& spawn = Creation(c);
  for (size_t i = 0; i < std::size(kSteps); ++i) {
    spawn.x = AddWrap(cx, kSteps[i].dx);
    spawn.y = AddWrap(cy, kSteps[i].dy);
    if (i + 1 == std::size(kSteps)) {
      spawn.number = layer;
      spawn.kind = kItemKind;
    }
    const gp<RingEffect> item(c.Call<uint32_t>(sym::SpawnEffect, kItemKind, layer, 0u));
    if (item) item->layer = kill.layer;
  }
}

// J and K: the debris, one burst and the pattern at 48 pixels along, the
// hit entry off, the items around (x + item_dx, y), and the removal.
uint32_t EndStructure(GuestContext& c, const TargetKill& kill, int32_t x, int32_t y, uint32_t hit_entry,
                      int32_t item_dx) {
  const int32_t bx = AddWrap(x, 0x300000);
  ThrowEffectGroup(c, bx, y, kill.priority);
  BurstAt(c, kill, bx, y, 0);
  StartEffectPattern(c, kBreakPatternKind);
  SwitchOff(hit_entry);
  ThrowItems(c, kill, AddWrap(x, item_dx), y);
  c.Call(sym::EnlistObject, kill.object);
  return 0;
}

}  // namespace

// The box word (r4) is not read.
uint32_t Unit29XDOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<ObjectRecord> object) {
  const gp<Unit29XDWork> w = LayerWork<Unit29XDWork>(object);
  TargetKill kill;
  if (!TakeKillingHit(c, hit, object, w, kUnit29XDKill, kill)) return 1;
  const int32_t x0 = w->pos_x, y0 = w->pos_y;

  for (int32_t i = 0; i < 2; ++i) {
    const int32_t x = AddWrap(x0, 0x380000 + i * 0x500000), y = AddWrap(y0, i * 0x60000);
    ThrowEffectGroup(c, x, y, kill.priority);
    BurstAt(c, kill, x, AddWrap(y0, RandomPixels(c, kDebrisDropBase)), 0);
  }
  StartBreakPattern(c);
  for (int32_t j = 0; j < 4; ++j) ExplodeAt(c, kill, AddWrap(x0, 0x160000 + j * 0x2C0000), SubWrap(y0, 0x20000));
  // Without a collision entry there is nothing to switch off.
  SwitchOff(w->hit_entry);
  SwitchOff(w->hit_entry_b);

  // A kill in the chain mode by an attacker with a chain word throws no
  // closing effects.
  if (!(GameBlock(object->game_block)->mode.get() == 1 && kill.killer_word != 0)) {
    CreationWords& spawn = Creation(c);
    const uint32_t priority = static_cast<uint32_t>(BaseDrawOrder(object)) - 1;
    spawn.kind = kClosingEffectKind;
    spawn.y = y0;
    spawn.number = priority;
    for (int32_t j = 0; j < 8; ++j) {
      spawn.x = AddWrap(x0, 0x160000 + j * 0x160000);
      const gp<RingEffect> effect(c.Call<uint32_t>(sym::SpawnEffect, kClosingEffectKind, priority, 0u));
      if (effect) effect->layer = kill.layer;
    }
  }
  c.Call(sym::EnlistObject, object);
  return 0;
}

// The box word (r4) is not read.
uint32_t Unit29XFOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<ObjectRecord> object) {
  const gp<Unit29XFWork> w = LayerWork<Unit29XFWork>(object);
  TargetKill kill;
  if (!TakeKillingHit(c, hit, object, w, kUnit29XFKill, kill)) return 1;
  const int32_t x0 = w->pos_x, y0 = w->pos_y;

  {
    StackFrame frame(c.ctx, c.base, 8);
    const gp<be<int32_t>> point = frame.Alloc<be<int32_t>>(2);
    point[0] = x0;
    point[1] = AddWrap(y0, 0x300000);
    SpawnDebrisBurstB(c, point.address(), kill.priority + 2, kill.layer);
  }
  for (int32_t i = 0; i < 4; ++i) {
    const int32_t y = AddWrap(y0, (i + 1) * 0x300000);
    ThrowEffectGroup(c, x0, y, kill.priority);
    const int32_t dx = SubWrap(RandomPixels(c, 0), 0x100000);
    const int32_t dy = RandomPixels(c, kDebrisDropBase);
    BurstAt(c, kill, AddWrap(x0, dx), AddWrap(y, dy), 8 * i);
  }
  return EndWithOneExplosion(c, kill, x0, y0, w->hit_entry);
}

// The box word (r4) is not read.
uint32_t Unit29XGOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<ObjectRecord> object) {
  const gp<Unit29XGWork> w = LayerWork<Unit29XGWork>(object);
  TargetKill kill;
  if (!TakeKillingHit(c, hit, object, w, kUnit29XGKill, kill)) return 1;
  const int32_t x0 = w->pos_x, y0 = w->pos_y;

  // Early and late in the stage the bursts run back from the target's far
  // end.
  const int32_t clock = SequenceClock(object);
  const bool backwards = clock < 391 || clock > 1344;
  const int32_t start = backwards ? AddWrap(x0, 0x1400000) : x0;
  const int32_t step = backwards ? -0x300000 : 0x300000;
  const int32_t y = AddWrap(y0, 0x300000);
  for (int32_t i = 0; i < 6; ++i) {
    const int32_t x = AddWrap(start, i * step);
    ThrowEffectGroup(c, x, y, kill.priority);
    BurstAt(c, kill, AddWrap(x, 0x200000), AddWrap(y, RandomPixels(c, kDebrisDropBase)), 0);
  }
  return EndWithOneExplosion(c, kill, x0, y0, w->hit_entry);
}

// The box word (r4) is not read.
uint32_t Unit29XHOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<ObjectRecord> object) {
  const gp<Unit29XHWork> w = LayerWork<Unit29XHWork>(object);
  TargetKill kill;
  const bool slot_records = Build().unit_2b_ignore_player_byte;
  if (!TakeKillingHit(c, hit, object, w, kUnit29XHKill, kill)) return 1;
  const int32_t x = w->pos_x, y = w->pos_y;
  const int32_t bx = AddWrap(x, 0x300000);
  ThrowEffectGroup(c, bx, AddWrap(y, 0x200000), kill.priority);
  BurstAt(c, kill, bx, AddWrap(y, 0x400000), 0);
  BurstAt(c, kill, bx, AddWrap(y, 0x300000), 0);
  StartEffectPattern(c, kBreakPatternKind);
  SwitchOff(w->hit_entry);

  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = SubWrap(y, 0x20000);
  const uint32_t follow_up_layer = static_cast<uint32_t>(DrawOrderOverride(object, 1)) - 2;
  const gp<LayerSpriteEntry> follow_up(c.Call<uint32_t>(sym::SpawnLayerSprite, kFollowUpKind, follow_up_layer));
  if (follow_up) follow_up->layer = static_cast<uint8_t>(kill.layer);

  // The last window's structure drops items while neither player has ended:
  // two on the third course in the plain player state, else one (always one
  // in the first character's normal module).
  const GameBlock block(object->game_block);
  const bool drops = w->last_window.get() != 0 && block.player(0)->end_signal.get() == 0 &&
                     block.player(1)->end_signal.get() == 0;
  const int32_t drop_y = AddWrap(y, 0x300000);
  if (!slot_records && block->fire_anywhere == 0 && block->mode.get() == kDropCourse) {
    if (drops) c.Call<uint32_t>(sym::SpawnItem, kDropKind, AddWrap(x, 0x240000), drop_y);
    if (drops) c.Call<uint32_t>(sym::SpawnItem, kDropKind, AddWrap(x, 0x4C0000), drop_y);
  } else if (drops) {
    c.Call<uint32_t>(sym::SpawnItem, kDropKind, AddWrap(x, 0x380000), drop_y);
  }
  c.Call(sym::EnlistObject, object);
  return 0;
}

// The box word (r4) is not read.
uint32_t Unit29XJOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<ObjectRecord> object) {
  const gp<Unit29XJWork> w = LayerWork<Unit29XJWork>(object);
  TargetKill kill;
  if (!TakeKillingHit(c, hit, object, w, kUnit29XJKill, kill)) return 1;
  return EndStructure(c, kill, w->pos_x, w->pos_y, w->hit_entry, 0x380000);
}

// The box word (r4) is not read.
uint32_t Unit29XKOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<ObjectRecord> object) {
  const gp<Unit29XKWork> w = LayerWork<Unit29XKWork>(object);
  TargetKill kill;
  if (!TakeKillingHit(c, hit, object, w, kUnit29XKKill, kill)) return 1;
  return EndStructure(c, kill, w->pos_x, w->pos_y, w->hit_entry, 0x3C0000);
}

// The box word (r4) is not read. The killing hit scores by the chain of
// bursts it extends and leaves the wreck in play.
uint32_t Unit29XIOnHit(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<ObjectRecord> object) {
  const gp<Unit29XIWork> w = LayerWork<Unit29XIWork>(object);
  be<uint32_t>& chain = Word(c, sym::BurstChainCount);
  const KillRule rule{{5, 94, 60, 33}, kBurstingChainScore * (chain.get() + 1)};
  TargetKill kill;
  if (!TakeKillingHit(c, hit, object, w, rule, kill)) return 1;
  chain = chain.get() + 1;
  const int32_t x = w->pos_x, y = w->pos_y;
  CreationWords& spawn = Creation(c);
  for (int i = 0; i < 3; ++i) {
    spawn.x = x;
    spawn.y = y;
    c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, kill.priority + 1);
  }
  const uint32_t variant = kill.layer;
  const int32_t above = SubWrap(y, 0x20000);
  spawn.x = x;
  spawn.y = above;
  const gp<DelayedEffectRecord> smoke(c.Call<uint32_t>(sym::SpawnDelayedEffect, 22u, kill.priority + 3));
  if (smoke) smoke->anchor = static_cast<int32_t>(variant);
  LinkKill(c, smoke, object->class_word.get(), kill.killer_word, kill.killer,
                   object->free_words[0].get(), object->free_words[1].get());
  if (smoke) smoke->flags = 8;

  spawn.x = x;
  spawn.y = above;
  const gp<DelayedEffectRecord> flame(c.Call<uint32_t>(sym::SpawnDelayedEffect, 21u, kill.priority + 4));
  if (flame) flame->anchor = static_cast<int32_t>(variant);
  const uint32_t d = c.Call<uint32_t>(sym::RandomInt, 63u);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, flame, 12u, 8 * d);
  if (flame) {
    flame->start_delay = 2;
    flame->alpha = 192;
    flame->flags = 10;
  }

  const uint32_t follow_up_layer = static_cast<uint32_t>(DrawOrderOverride(object, 1)) - 2;
  spawn.x = x;
  spawn.y = above;
  spawn.kind = kFollowUpKind;
  spawn.number = follow_up_layer;
  const gp<LayerSpriteEntry> follow_up(c.Call<uint32_t>(sym::SpawnLayerSprite, kFollowUpKind, follow_up_layer));
  if (follow_up) follow_up->layer = static_cast<uint8_t>(variant);
  SwitchOff(w->hit_entry);

  // A kill in the chain course by an attacker with a chain word throws no
  // closing effect.
  if (!(w->course.get() == kChainCourse && kill.killer_word != 0)) {
    const uint32_t closing_layer = static_cast<uint32_t>(BaseDrawOrder(object)) - 1;
    spawn.x = x;
    spawn.y = y;
    spawn.kind = kClosingEffectKind;
    spawn.number = closing_layer;
    const gp<RingEffect> effect(c.Call<uint32_t>(sym::SpawnEffect, kClosingEffectKind, closing_layer, 0u));
    if (effect) effect->layer = variant;
  }

  // The wreck stays: its update fires the rings or smokes.
  w->smoke_countdown = 0;
  w->state = w->course.get() == kDropCourse ? kFiringRings : kSmoking;
  w->ring_angle = c.Call<uint32_t>(sym::RandomInt, 511u);
  if (chain.get() > kChainEventCount) RaiseOneShotEvent(c, kChainEvent);
  return 0;
}

XRT_GUEST_ROUTINE(sym::Unit29XD_OnHit, Unit29XDOnHit);
XRT_GUEST_ROUTINE(sym::Unit29XF_OnHit, Unit29XFOnHit);
XRT_GUEST_ROUTINE(sym::Unit29XG_OnHit, Unit29XGOnHit);
XRT_GUEST_ROUTINE(sym::Unit29XH_OnHit, Unit29XHOnHit);
XRT_GUEST_ROUTINE(sym::Unit29XJ_OnHit, Unit29XJOnHit);
XRT_GUEST_ROUTINE(sym::Unit29XK_OnHit, Unit29XKOnHit);
XRT_GUEST_ROUTINE(sym::Unit29XI_OnHit, Unit29XIOnHit);

}  // namespace orvane::module
