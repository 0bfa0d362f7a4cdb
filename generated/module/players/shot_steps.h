#pragma once
// The steps the shot units' routines share: reading their level tables,
// reaching a slot's collision entry and first box, the sound gates, the
// velocity from speed and heading, the inline random draws, the sparks of a
// spent shot and the hit that scores and spends a shot.

#include <cstdint>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/players/shot_units.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// What a unit sets a sound gate to as it queues its sound.
inline constexpr uint32_t kShotGateHold = 3;

// The field a flying shot may not leave (the spread shots have no top
// bound), and the layers shots, launch flashes and debris are drawn on.
inline constexpr int32_t kShotFieldTop = -0x280000;
inline constexpr int32_t kShotFieldBottom = 0x1680000;
inline constexpr int32_t kShotFieldLeft = -0x280000;
inline constexpr int32_t kShotFieldRight = 0x1180000;
inline constexpr uint32_t kShotLayer = 150;
inline constexpr uint32_t kShotFlashLayer = 151;
inline constexpr uint32_t kShotDebrisLayer = 152;
inline constexpr uint32_t kShotGlowMode = 0x02218000;
// Frames of launch flash; the flight animation's frames 0 to 2, each shown
// three frames; the debris frames 0 to 7, one frame each.
inline constexpr int8_t kShotLaunchFrames = 2;
inline constexpr uint8_t kShotFlightReload = 2;

inline bool ShotInsideField(int32_t x, int32_t y) {
  return y < kShotFieldBottom && kShotFieldLeft < x && x < kShotFieldRight;
}
inline void StepShotFlightFrame(gp<ShotSlot> slot) {
  constexpr int8_t kLastFlightFrame = 2;
  slot->countdown = static_cast<int8_t>(slot->countdown - 1);
  if (slot->countdown >= 0) return;
  slot->countdown = static_cast<int8_t>(slot->reload);
  slot->frame = slot->frame >= kLastFlightFrame ? 0 : static_cast<int8_t>(slot->frame + 1);
}
// False once the last debris frame has been shown.
inline bool StepShotDebrisFrame(gp<ShotSlot> slot) {
  constexpr int8_t kLastDebrisFrame = 7;
  slot->countdown = static_cast<int8_t>(slot->countdown - 1);
  if (slot->countdown >= 0) return true;
  slot->countdown = static_cast<int8_t>(slot->reload);
  slot->frame = static_cast<int8_t>(slot->frame + 1);
  return slot->frame <= kLastDebrisFrame;
}

// Entry `index` of a list of `size`-byte entries whose address the word
// `level` of a table holds.
inline uint32_t ShotLevelEntry(const GuestContext& c, DataSymbol table, uint32_t level, uint32_t index,
                               uint32_t size) {
  return Word(c, table, level).get() + size * index;
}
inline int32_t ShotEntryWord(uint32_t entry, uint32_t word) { return gp<be<int32_t>>(entry + 4 * word)->get(); }
inline int16_t ShotEntryHalf(uint32_t entry, uint32_t half) { return gp<be<int16_t>>(entry + 2 * half)->get(); }
// Entry `set` of a table of 16-bit sprite ids.
inline uint32_t ShotSpriteBase(const GuestContext& c, DataSymbol table, int32_t set) {
  return gp<be<uint16_t>>(c.Address(table) + 2 * static_cast<uint32_t>(set))->get();
}

inline gp<SpriteListEntry> ShotBodyOf(gp<ShotSlot> slot) { return gp<SpriteListEntry>(slot->body.get()); }
// The first box of the slot's body, 0 with no body or an empty box list.
inline gp<SpriteListNode> FirstShotBox(gp<ShotSlot> slot) {
  const gp<SpriteListEntry> body = ShotBodyOf(slot);
  return body ? gp<SpriteListNode>(body->first_node.get()) : gp<SpriteListNode>(0u);
}

// Sizes a shot's box: `extent_x` to either side, `extent_y` above and
// below, and the damage it deals.
inline void SizeShotBox(gp<SpriteListNode> box, int32_t extent_x, int32_t extent_y, int32_t damage) {
  box->high_x = extent_x;
  box->low_x = extent_x;
  box->high_y = extent_y;
  box->low_y = extent_y;
  box->value = static_cast<uint32_t>(damage);
}
// The box of a flying shot: its member's extents from the level's table and
// the damage base.
inline void SizeShotFlightBox(const GuestContext& c, DataSymbol table, gp<ShotSlot> slot, gp<SpriteListNode> box) {
  const uint32_t sizes = ShotLevelEntry(c, table, slot->level, slot->member, 8);
  SizeShotBox(box, ShotEntryWord(sizes, 0), ShotEntryWord(sizes, 1), slot->damage);
}
// A placed shot's collision entry on the player's list, its first box
// marked with `box_word`, hits going to `hit` with the slot.
inline void AttachShotBody(GuestContext& c, gp<ShotSlot> slot, uint32_t player, uint32_t box_word, CodeSymbol hit) {
  slot->body = c.Call<uint32_t>(sym::AddCollisionBody, 1u, player + 4);
  if (const gp<SpriteListNode> box = FirstShotBox(slot)) box->record_word = box_word;
  if (const gp<SpriteListEntry> body = ShotBodyOf(slot)) {
    body->handler_argument = slot.address();
    body->handler = c.Address(hit);
  }
}

// The launch gate and the kill gate: a unit queues a sound only while the
// gates it tests are 0.
inline be<uint32_t>& LaunchGate(const GuestContext& c) { return Word(c, sym::SoundRepeatGuardB); }
inline be<uint32_t>& KillGate(const GuestContext& c) { return Word(c, sym::SoundRepeatGuardA); }
// A sound command: its sound, volume and priority (the slot is p + 3).
struct ShotSound {
  uint32_t sound, volume, priority;
};
inline void PlayShotSound(GuestContext& c, uint32_t player, const ShotSound& sound) {
  c.Call(sym::PushSoundCommandB, player + 3, sound.sound, sound.volume, sound.priority);
}

inline void SetShotVelocity(const GuestContext& c, gp<ShotSlot> slot, int32_t speed, uint32_t heading) {
  slot->vy = MulWrap(speed, Sine(c, heading + 128));
  slot->vx = MulWrap(speed, Sine(c, heading));
}

// One inline draw: the upper half of the next seed.
inline uint32_t ShotRandomDraw(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

// One spark of a spent shot at the shot's place plus (dx, dy) pixels; the
// effect block's other words are written where `whole` is set.
inline void SpawnShotSpark(GuestContext& c, gp<ShotSlot> slot, int32_t dx, int32_t dy, bool whole) {
  constexpr uint32_t kSparkSprite = 153, kSparkKind = 1, kSparkSpread = 64;
  CreationWords& block = Creation(c);
  block.x = AddWrap(slot->x.get(), static_cast<int32_t>(static_cast<uint32_t>(dx) << 16));
  block.y = AddWrap(slot->y.get(), static_cast<int32_t>(static_cast<uint32_t>(dy) << 16));
  if (whole) {
    block.value = static_cast<uint32_t>(slot->heading.get());
    block.number = kSparkSprite;
    block.kind = kSparkKind;
    block.extra = kSparkSpread;
  }
  c.Call<uint32_t>(sym::SpawnParticle, kSparkKind, kSparkSprite, static_cast<uint32_t>(slot->heading.get()),
                   kSparkSpread);
}

// A hit on a flying shot scores for its player and takes the hit's damage
// off its hit points; with none left the shot takes no more hits and turns
// to `spent`. Any other state takes nothing.
inline uint32_t TakeShotHit(GuestContext& c, gp<HitRecord> hit, gp<ShotSlot> slot, CodeSymbol spent) {
  if (slot->state != kShotFlying) return 1;
  c.Call(sym::AwardHitScore, hit.address(), slot->player_record.get(), static_cast<uint32_t>(slot->level));
  slot->hit_points = SubWrap(slot->hit_points.get(), hit->damage.get());
  if (slot->hit_points <= 0) {
    if (const gp<SpriteListNode> box = FirstShotBox(slot)) box->active = 0;
    slot->started = 0;
    slot->routine = c.Address(spent);
  }
  return 1;
}

}  // namespace orvane::module
