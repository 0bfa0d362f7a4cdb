// Object type 1a-3: its set-up, per-frame update (effect arrays, shield,
// hit flashes, pending damage and the health gauge), shield layout and hit,
// removal, and the small routines reached through module data.
#include "generated/module/enemies/type_1a3.h"

#include <algorithm>
#include <cstring>

#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kType1a3WorkSize = 26500;
constexpr int32_t kType1a3T1 = 0x91E80;
constexpr int32_t kType1a3T2 = 0;
constexpr int32_t kType1a3Bars[3] = {0xCBE80, 0x91E80, 0};
constexpr int32_t kBodyLowHealth = 0x247A0;
constexpr int32_t kShadowOffsetX = 0x200000;
constexpr int32_t kShadowOffsetY = -0x600000;
constexpr int32_t kType1a3DrawOrder = 113;
constexpr uint32_t kControllerStartWord = 128;
// The shield.
constexpr int32_t kShieldHold = 48;  // frames it stays after the player event
constexpr int32_t kShieldFadeIn = 8;
constexpr int32_t kShieldTopFade = 255;
constexpr int32_t kShieldStartScale = 64;
constexpr int32_t kShieldTopScale = 160;
constexpr uint32_t kShieldCells = 3;
// The gauge's reset before phase C.
constexpr int32_t kGaugeResetFrames = 32;
constexpr int32_t kGaugeRefillFrames = 3;

gp<Type1a3Part> PartsOf(gp<Type1a3Work> work) {
  return work.at<Type1a3Part>(offsetof(Type1a3Work, parts));
}
gp<HitEntry> EntryOf(const Type1a3Part& part) { return gp<HitEntry>(part.entry); }

// The set-up cannot go on: the object is removed at the next frame step,
// through its removal routine, which lets go of what it holds.
void AbandonType1a3(GuestContext& c, gp<ObjectRecord> object) {
  object->release = c.Address(sym::Type1a3Remove);
  c.Call(sym::EnlistObject, object.address());
}

void Type1a3Init(GuestContext& c, gp<ObjectRecord> object) {
  const uint32_t o = object.address();
  if (c.Call<uint32_t>(sym::AllocWorkBlocks, o, kType1a3WorkSize, c.Address(sym::Type1a3Init)) ==
      0) {
    c.Call(sym::EnlistObject, o);  // no work area: nothing to set up
    return;
  }
  const gp<Type1a3Work> work = Type1a3WorkOf(o);
  std::memset(work.get(), 0, kType1a3WorkSize);
  ClearBodyTaskHandles(c);

  Word(c, sym::Type1a3LiveObject) = o;
  const GameBlock block = GameBlock::Current(c);
  work->mode = block->mode.get();

  const uint32_t manager =
      c.Call<uint32_t>(sym::InitTaskManager, o, c.Address(sym::Type1a3TaskMain));
  work->object = o;
  work->game_block = block.address();
  work->task_manager = manager;

  Type1a3Part* parts = work->parts;
  parts[kBodyPart].linked = 1;
  work->Late().t1 = kType1a3T1;
  work->Late().t2 = kType1a3T2;
  for (uint32_t i = 0; i < 3; ++i) work->Late().bar_maxima[i] = kType1a3Bars[i];
  parts[kBodyPart].low_health = kBodyLowHealth;

  const gp<PartTableEntry> table = c.Data<PartTableEntry>(sym::Type1a3PartTable);
  for (uint32_t i = 0; i < kType1a3Parts; ++i) {
    const uint32_t index = table[i].part;
    if (index >= kType1a3Parts) continue;  // a part the type doesn't have
    Type1a3Part& part = parts[index];
    part.health = table[i].health.get();
    part.initial_health = table[i].health.get();
    if (part.linked.get() == 0) part.low_health = part.health.get() / 4;
  }

  // Without a task manager the enemy has no phases to run.
  if (manager == 0) return AbandonType1a3(c, object);
  c.Call(sym::StartTask5, manager, c.Address(sym::Type1a3StartController), 0u);

  work->word_32 = 0;
  object->draw_order = kType1a3DrawOrder;
  work->shadow_x = kShadowOffsetX;
  work->shadow_y = kShadowOffsetY;
  work->x = object->x.get();
  work->y = object->y.get();
  work->word_16 = 16;
  for (auto& position : work->positions) {
    position[0] = work->x.get();
    position[1] = work->y.get();
  }

  object->update = c.Address(sym::Type1a3Update);
  object->release = c.Address(sym::Type1a3Remove);

  for (uint32_t i = 0; i < kType1a3Parts; ++i) {
    BuildPartEntry(c, table + static_cast<int32_t>(i), o, PartsOf(work), kType1a3Parts);
  }

  parts[kBodyPart].colour = kPartColour;
  parts[kShieldPart].colour = kPartColour;
  SetEntryActive(EntryOf(parts[kShieldPart]), 0);

  for (uint32_t i = 0; i < 3; ++i) {
    work->Late().time_left[i] = static_cast<int32_t>(Word(c, sym::Type1a3TimeLimits, i).get());
  }
  work->controller_word = kControllerStartWord;
  work->word_88 = 0;
  work->word_92 = 0;
  work->word_112 = 0;

  ClearGauge(c);
  work->word_44 = 0;
  Word(c, sym::EnemyStartWordB) = 0;
  Word(c, sym::EnemyStartWordA) = 0;
  Word(c, sym::EnemyDefeatWordB) = 0;
}

// The shield stands while the player event holds, fading in by 8 a frame,
// and fades out over the 47 frames after it.
void UpdateShield(GuestContext& c, gp<Type1a3Work> work) {
  Type1a3Work& w = *work;
  const gp<HitEntry> shield = EntryOf(w.parts[kShieldPart]);
  if (w.defeated.get() == 0 && Type1a3PlayerEventActive(c, work) != 0) {
    if (w.shield_counter.get() == 0) {
      w.shield_fade = 0;
      w.shield_scale = kShieldStartScale;
      w.shield_word = 0;
      SetEntryActive(shield, 1);
      Type1a3LayoutShield(c, work);
    }
    w.shield_counter = kShieldHold;
  }
  const int32_t counter = w.shield_counter;
  if (counter == 0) {
    w.shield_fade = 0;
    return;
  }
  SetEntryActive(shield, 1);
  if (counter >= kShieldHold) {
    w.shield_fade = std::min(AddWrap(w.shield_fade, kShieldFadeIn), kShieldTopFade);
  } else {
    w.shield_fade = counter * kShieldTopFade / kShieldHold;
  }
  w.shield_counter = counter - 1;
  if (counter - 1 == 0) {
    SetEntryActive(shield, 0);
    w.shield_fade = 0;
  }
}

// After phase B the gauge waits 32 frames, clears, and 4 frames later is
// shown refilled.
void StepGaugeReset(GuestContext& c, Type1a3Work& w) {
  switch (w.Late().gauge_reset.get()) {
    case kGaugeResetStart:
      w.Late().gauge_reset_timer = kGaugeResetFrames;
      w.Late().gauge_reset = kGaugeResetWait;
      [[fallthrough]];
    case kGaugeResetWait:
      w.Late().gauge_reset_timer = w.Late().gauge_reset_timer.get() - 1;
      if (w.Late().gauge_reset_timer.get() < 0) {
        ClearGauge(c);
        w.Late().gauge_reset_timer = kGaugeRefillFrames;
        w.Late().gauge_reset = kGaugeRefillWait;
      }
      break;
    case kGaugeRefillWait:
      w.Late().gauge_reset_timer = w.Late().gauge_reset_timer.get() - 1;
      if (w.Late().gauge_reset_timer.get() < 0) {
        c.Data<GaugeBlock>(sym::GaugeBlock)->refill = 1;
        w.Late().gauge_reset = kGaugeRefilled;
      }
      break;
    default:
      break;
  }
}

void Type1a3Update(GuestContext& c, uint32_t object) {
  const gp<Type1a3Work> work = Type1a3WorkOf(object);
  UpdateWorkArrayA(c, object);
  UpdateWorkArrayB(c, object);

  UpdateShield(c, work);

  Type1a3Work& w = *work;
  if (w.defeated.get() == 0) {
    for (uint32_t i = 0; i < kType1a3Parts; ++i) {
      FlashOrBlink(c, PartsOf(work) + static_cast<int32_t>(i), w.pending_damage.get() != 0,
                   PartsOf(work), kType1a3Parts);
    }
    if (w.pending_damage.get() != 0) {
      if (w.no_damage.get() == 0) {
        Type1a3ApplyDamage(c, work, w.pending_damage,
                           work.at<HitRecord>(offsetof(Type1a3Work, pending_hit)));
      }
      w.pending_damage = 0;
    }
  }

  StepGaugeReset(c, w);
  ShowGaugeBars(c, w.parts[kBodyPart].health, w.Late().t1, w.Late().t2, w.Late().bar_maxima);
}

// With the release queue full, an entry left as it was would go on taking
// contacts and calling its hit routine with this object after the object's
// record has gone to the next object: it is switched off instead.
void Type1a3Remove(GuestContext& c, uint32_t object) {
  for (const Type1a3Part& part : Type1a3WorkOf(object)->parts) {
    if (part.entry.get() != 0) RetireHitEntry(c, gp<HitEntry>(part.entry.get()));
  }
  Word(c, sym::Type1a3LiveObject) = 0;
}

void Type1a3TaskMain(GuestContext& c, uint32_t object, uint32_t, uint32_t) {
  Type1a3PhaseTimers(c, Type1a3WorkOf(object));
}

uint32_t Type1a3ShieldHit(GuestContext& c, uint32_t, uint32_t, uint32_t object) {
  const gp<Type1a3Work> work = Type1a3WorkOf(object);
  Type1a3Part& shield = work->parts[kShieldPart];
  if (shield.hit_latch.get() == 0) {
    work->shield_scale = std::min(AddWrap(work->shield_scale, 1), kShieldTopScale);
    Type1a3LayoutShield(c, work);
    shield.hit_latch = 1;
  }
  return 1;
}

void Type1a3SetPartsActive(GuestContext&, uint32_t object, uint32_t value) {
  for (const Type1a3Part& part : Type1a3WorkOf(object)->parts) SetEntryActive(EntryOf(part), value);
}

void Type1a3HideShield(GuestContext&, uint32_t object) {
  SetEntryActive(EntryOf(Type1a3WorkOf(object)->parts[kShieldPart]), 0);
}

// A value that runs up from 0 to n and back down to 0 again as x counts up,
// with a period of 2n.
uint32_t PingPong(GuestContext&, uint32_t x, uint32_t n) {
  const uint32_t period = 2 * n;
  const uint32_t place = x - Divide(x, period) * period;
  return place >= n ? period - place : place;
}

}  // namespace

void Type1a3LayoutShield(GuestContext& c, gp<Type1a3Work> work) {
  const int32_t scale = work->shield_scale;
  const gp<HitEntry> shield = EntryOf(work->parts[kShieldPart]);
  for (uint32_t k = 0; k < kShieldCells; ++k) {
    const int32_t a = static_cast<int32_t>(Word(c, sym::Type1a3ShieldLayout, 2 * k).get());
    const int32_t b = static_cast<int32_t>(Word(c, sym::Type1a3ShieldLayout, 2 * k + 1).get());
    const int32_t x = MulWrap(a, scale) / 16;
    const int32_t y = MulWrap(b, scale) / 16;
    if (const gp<HitShape> cell = LayoutCell(shield, k)) {
      cell->params.extent_right = x;
      cell->params.extent_left = x;
      cell->params.extent_down = y;
      cell->params.extent_up = y;
    }
  }
}

uint32_t Type1a3PlayerEventActive(GuestContext& c, gp<Type1a3Work> work) {
  const GameBlock block(work->game_block);
  return block.player(0).event_word().get() != 0 || block.player(1).event_word().get() != 0 ||
                 Word(c, sym::NoFireTimer).get() != 0
             ? 1
             : 0;
}

XRT_GUEST_ROUTINE(sym::Type1a3Init, Type1a3Init);
XRT_GUEST_ROUTINE(sym::Type1a3Update, Type1a3Update);
XRT_GUEST_ROUTINE(sym::Type1a3Remove, Type1a3Remove);
XRT_GUEST_ROUTINE(sym::Type1a3TaskMain, Type1a3TaskMain);
XRT_GUEST_ROUTINE(sym::Type1a3LayoutShield, Type1a3LayoutShield);
XRT_GUEST_ROUTINE(sym::Type1a3ShieldHit, Type1a3ShieldHit);
XRT_GUEST_ROUTINE(sym::Type1a3SetPartsActive, Type1a3SetPartsActive);
XRT_GUEST_ROUTINE(sym::Type1a3HideShield, Type1a3HideShield);
XRT_GUEST_ROUTINE(sym::Type1a3PlayerEventActive, Type1a3PlayerEventActive);
XRT_GUEST_ROUTINE(sym::PingPong, PingPong);
XRT_GUEST_ROUTINE(sym::PingPongTwin1, PingPong);
XRT_GUEST_ROUTINE(sym::PingPongTwin2, PingPong);
XRT_GUEST_ROUTINE(sym::PingPongTwin3, PingPong);

}  // namespace orvane::module
