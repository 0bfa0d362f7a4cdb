// The link of the two slots. A slot whose gauge fills fires its full-gauge
// burst once; with both gauges full the current unit fires the cross burst
// once and the action starts the link. While the link runs, the current
// unit fires 64 salvos (one a frame), both gauges drain, a shrinking ring
// fires while slot 0's gauge is low, and the link ends as the gauge runs
// out.
#include "generated/module/effects/particles.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/players/slot_units.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace slot_unit_link {

constexpr uint32_t kBurstSpriteCentre = 159;
constexpr uint32_t kFirstKind = 22, kSecondKind = 23, kRingKind = 24;
constexpr uint32_t kFirstFlags = 0x108020, kSecondFlags = 0x802010;
// The link's requests to the bullet manager: it runs, and it has ended.
constexpr uint32_t kLinkRunning = 2, kLinkEnded = 16;
constexpr int32_t kLinkStartWord = 80, kLinkEndWord = 64;
constexpr int32_t kSalvos = 64, kSalvoStartSpeed = 8;
constexpr int32_t kDrainFrom = 50;
constexpr int32_t kRingLow = 16, kRingHigh = 48;
constexpr uint8_t kLinkAction = 1;

// The burst's shots and flags: shot types 2 and 3 swap the pairs.
struct BurstStyle {
  uint32_t first_kind, second_kind, ring_kind;
  uint32_t first_flags, second_flags;
  uint32_t sprite;
};

BurstStyle StyleOf(const SlotUnit& u) {
  const bool large = LargeShotType(static_cast<uint8_t>(u.unit->ship_type));
  BurstStyle s{};
  s.first_kind = large ? kSecondKind : kFirstKind;
  s.second_kind = large ? kFirstKind : kSecondKind;
  s.ring_kind = large ? kRingKind + 1 : kRingKind;
  s.first_flags = large ? kSecondFlags : kFirstFlags;
  s.second_flags = large ? kFirstFlags : kSecondFlags;
  s.sprite = static_cast<uint32_t>(AddWrap(static_cast<int32_t>(kBurstSpriteCentre), u.tail->side_sign));
  return s;
}

uint32_t Masked(int32_t angle) { return static_cast<uint32_t>(angle) & kAngleMask; }

// One shot from the effect ring at (x, y), its velocity from the speed and
// angle, and its flag word where the ring had an entry.
void Shot(GuestContext& c, int32_t x, int32_t y, uint32_t kind, uint32_t sprite, uint32_t angle, int32_t speed,
          int32_t velocity_angle, uint32_t flags) {
  CreationWords& spawn = Creation(c);
  spawn.x = x;
  spawn.y = y;
  const uint32_t entry = c.Call<uint32_t>(sym::TakeEffectEntry, kind, sprite, angle, 0u);
  c.Call<uint32_t>(sym::SetEntryVelocityFromAngle, entry, speed, velocity_angle);
  if (entry != 0) Particle(entry).extension().flag_word = flags;
}

CreationWords& StartBurst(GuestContext& c) {
  CreationWords& spawn = Creation(c);
  spawn.extra = 0;
  return spawn;
}

// Sixteen waves of three from the unit.
void FullGaugeBurst(GuestContext& c, const SlotUnit& u) {
  const BurstStyle s = StyleOf(u);
  const uint32_t kind = s.first_kind;
  const uint32_t flags = s.first_flags;
  CreationWords& spawn = StartBurst(c);
  spawn.kind = kind;
  const int32_t x = u.unit->x, y = u.unit->y;
  uint32_t a = static_cast<uint32_t>(u.tail->burst_angle.get());
  for (int wave = 0; wave < 16; ++wave) {
    const int32_t wa = static_cast<int32_t>(a);
    Shot(c, x, y, kind, s.sprite, a, 80, wa, flags);
    Shot(c, x, y, kind, s.sprite, a, 76, AddWrap(wa, 11), flags);
    spawn.number = s.sprite;
    spawn.value = a;
    Shot(c, x, y, kind, s.sprite, a, 72, AddWrap(wa, 22), flags);
    a = (a + 32) & kAngleMask;
  }
}

// Eight waves of two: one from the unit, its mirror from the other slot.
void LinkSalvo(GuestContext& c, const SlotUnit& u) {
  const BurstStyle s = StyleOf(u);
  const gp<PlayerShipTail> t = u.tail;
  CreationWords& spawn = StartBurst(c);
  spawn.kind = s.second_kind;
  const PlayerSlotRecord& other = u.other_slot();
  uint32_t a = static_cast<uint32_t>(t->burst_angle.get());
  for (int wave = 0; wave < 8; ++wave) {
    Shot(c, u.unit->x, u.unit->y, s.first_kind, s.sprite, a, t->link_speed, static_cast<int32_t>(a), s.first_flags);
    const uint32_t mirrored = Masked(-static_cast<int32_t>(a));
    spawn.value = mirrored;
    spawn.number = s.sprite;
    Shot(c, other.x, other.y, s.second_kind, s.sprite, mirrored, t->link_speed, static_cast<int32_t>(mirrored),
         s.first_flags);
    a = (a + 64) & kAngleMask;
  }
  t->link_speed = AddWrap(t->link_speed, 1);
  t->burst_angle = Masked(AddWrap(t->burst_angle, s.first_kind == kFirstKind ? 2 : -2));
  t->salvos_left = SubWrap(t->salvos_left, 1);
}

// Sixteen shots from a ring round the unit whose radius shrinks with the
// gauge, each turned inward.
void ShrinkingRing(GuestContext& c, const SlotUnit& u, int32_t gauge) {
  const BurstStyle s = StyleOf(u);
  const gp<PlayerShipTail> t = u.tail;
  const int32_t radius = MulWrap(SubWrap(MulWrap(5, gauge), 80), 16);
  const uint32_t a = static_cast<uint32_t>(t->burst_angle.get());
  t->burst_angle = Masked(SubWrap(static_cast<int32_t>(a), 4));
  CreationWords& spawn = StartBurst(c);
  spawn.kind = s.ring_kind;
  spawn.number = s.sprite;
  uint32_t k = a;
  for (int shot = 0; shot < 16; ++shot) {
    const int32_t x = AddWrap(u.unit->x, MulWrap(Sine(c, k), radius));
    const int32_t y = AddWrap(u.unit->y, MulWrap(Sine(c, k + 128), radius));
    spawn.value = k;
    Shot(c, x, y, s.ring_kind, s.sprite, k, 16, static_cast<int32_t>((k + 224) & kAngleMask), s.first_flags);
    k = (k + 32) & kAngleMask;
  }
}

// Thirty-two waves of four: two from the unit, two mirrored from the other
// slot. The fourth shot mirrors the second: its angle is the wave's
// mirrored angle turned 8 further.
void CrossBurst(GuestContext& c, const SlotUnit& u) {
  const BurstStyle s = StyleOf(u);
  CreationWords& spawn = StartBurst(c);
  spawn.kind = s.second_kind;
  const PlayerSlotRecord& other = u.other_slot();
  const int32_t x = u.unit->x, y = u.unit->y;
  uint32_t a = static_cast<uint32_t>(u.tail->burst_angle.get());
  for (int wave = 0; wave < 32; ++wave) {
    const int32_t wa = static_cast<int32_t>(a);
    const uint32_t mirrored = Masked(-wa);
    Shot(c, x, y, s.first_kind, s.sprite, a, 64, wa, s.first_flags);
    Shot(c, x, y, s.first_kind, s.sprite, a, 48, AddWrap(wa, 8), s.first_flags);
    Shot(c, other.x, other.y, s.second_kind, s.sprite, mirrored, 64, static_cast<int32_t>(mirrored), s.second_flags);
    spawn.value = mirrored;
    spawn.number = s.sprite;
    Shot(c, other.x, other.y, s.second_kind, s.sprite, mirrored, 48, static_cast<int32_t>(Masked(-(wa + 8))),
         s.second_flags);
    a = (a + 16) & kAngleMask;
  }
}

// The link's requests 2 and 16 go to the bullet manager's request words and
// its listeners, like every unit request of this module; they are not host
// requests, which only the game flow's end of play posts.
void Request(GuestContext& c, uint32_t value) {
  ApplyBulletRequest(c, value, static_cast<uint32_t>(OrdinaryRequestFlag()), 0);
}

void DrainGauges(const SlotUnit& u) {
  SlotPlayerRecord& p = *u.record;
  int32_t d = 1;
  if (u.slot().gauge.get() >= kDrainFrom) {
    d = AddWrap(p.level_value, u.unit->hold_fire_mode == kLinkAction ? 1 : 0);
  }
  for (uint32_t k = 0; k < kPlayerSlots; ++k) p.slot(k).gauge = SubWrap(p.slot(k).gauge, d);
  if (p.slot(0).gauge.get() <= 0) {
    p.slot(0).gauge = 0;
    p.slot(1).gauge = 0;
  }
}

void RunLinked(GuestContext& c, const SlotUnit& u) {
  SlotPlayerRecord& p = *u.record;
  const gp<PlayerShipTail> t = u.tail;
  if (u.block->sounds_stopped_b.get() != 0) return;  // the hold word freezes the link
  if (t->salvos_left.get() != 0) {
    Request(c, kLinkRunning);
    t->salvo_delay = SubWrap(t->salvo_delay, 1);
    if (t->salvo_delay.get() < 0) {
      t->salvo_delay = 0;
      LinkSalvo(c, u);
    }
  }
  DrainGauges(u);
  const int32_t g = p.slot(0).gauge;
  if (g == 0) {
    p.link_word = 0;
    Request(c, kLinkEnded);
    p.link_value = kLinkEndWord;
    c.Call(sym::RaisePlayerLevel, u.unit->status.get());
  } else if (g >= kRingLow && g <= kRingHigh) {
    t->salvo_delay = SubWrap(t->salvo_delay, 1);
    if (t->salvo_delay.get() < 0) {
      t->salvo_delay = 0;
      ShrinkingRing(c, u, g);
    }
  }
}

void RunCharging(GuestContext& c, const SlotUnit& u) {
  SlotPlayerRecord& p = *u.record;
  const gp<PlayerShipTail> t = u.tail;
  if (u.block.slot_gauge_gate().get() != 0 || p.slot(0).gauge.get() < kFullGauge ||
      p.slot(1).gauge.get() < kFullGauge) {
    t->link_ready = 0;
    return;
  }
  if (p.cross_burst.get() == 0) {
    p.cross_burst = 1;
    CrossBurst(c, u);
  }
  if (u.unit->hold_fire_mode != kLinkAction) {
    t->link_ready = 1;
    return;
  }
  p.link_word = 1;
  c.Call(sym::RaiseOneShotEvent37);  // through the one-shot gate
  p.link_value = kLinkStartWord;
  Request(c, kLinkRunning);
  const uint32_t seed = AdvanceRandomSeed(c);
  t->salvo_delay = 0;
  t->link_speed = kSalvoStartSpeed;
  t->salvos_left = kSalvos;
  t->burst_angle = static_cast<int32_t>(((seed >> 16) & 63) * 8);
  p.cross_burst = 0;
  p.ring_burst[u.number & 1] = 0;
}

}  // namespace slot_unit_link
}  // namespace

void RunUnitLink(GuestContext& c, const SlotUnit& u) {
  using namespace slot_unit_link;
  SlotPlayerRecord& p = *u.record;
  be<uint32_t>& burst_fired = p.ring_burst[u.number & 1];
  if (u.slot().gauge.get() >= kFullGauge && burst_fired.get() == 0) {
    burst_fired = 1;
    FullGaugeBurst(c, u);
  }
  if (!u.current()) return;
  if (p.link_word.get() != 0) {
    RunLinked(c, u);
  } else {
    RunCharging(c, u);
  }
}

}  // namespace orvane::module
