// The spread shots: a batch of shots per request, each member with its own
// offset, heading, speed, hit points and sprite set from the level's tables.
// The spread shot flies straight and turns its body sprite with its heading;
// the pulled spread shot is pulled sideways toward the player and takes its
// hit box in a start step. Both show a two-frame launch flash, score on
// every hit and end off the field or after eight debris frames.

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace spread_shots {

// The field a flying shot may not leave (no top bound).
constexpr int32_t kFieldBottom = 0x1680000;
constexpr int32_t kFieldLeft = -0x280000;
constexpr int32_t kFieldRight = 0x1180000;

constexpr uint32_t kShotLayer = 150;
constexpr uint32_t kFlashLayer = 151;
constexpr uint32_t kDebrisLayer = 152;
constexpr uint32_t kTrailMode = 0x02138000;
constexpr uint32_t kGlowMode = 0x02218000;
constexpr uint32_t kFlashGlowColour = 0x00106080;
constexpr uint32_t kDebrisGlowColour = 0x00204080;
constexpr uint32_t kLaunchGlowSprite = 397;
constexpr uint32_t kDebrisGlowSprite = 401;
constexpr uint32_t kSparkSprite = 153;
constexpr uint32_t kSparkKind = 1;
constexpr uint32_t kSparkSpread = 64;
constexpr uint32_t kGateHold = 3;
constexpr int8_t kLaunchFrames = 2;
constexpr uint8_t kFlightReload = 2;
constexpr int8_t kLastFlightFrame = 2;
constexpr int8_t kLastDebrisFrame = 7;
constexpr int32_t kHalfTurn = 256;

// A sound command: its sound, volume and priority (the slot is p + 3).
struct ShotSound {
  uint32_t sound, volume, priority;
};

// What tells the two units apart.
struct SpreadUnit {
  ShotUnitShape shape;
  DataSymbol batch_sizes;   // s8 by level
  DataSymbol limits;        // spread shot: s8 by level
  DataSymbol speeds;        // spread shot: u16 by level
  DataSymbol members;       // pulled shot: (s16 speed, s16 limit) per member, listed by level
  DataSymbol damage_pairs, offsets, sprite_sets, hit_boxes, spread_table;
  DataSymbol flash_sprites, body_sprites, debris_sprites;  // u16 by sprite set
  int32_t spread_last;
  int32_t limit_cap;
  ShotSound launch_sound, kill_sound;
  CodeSymbol first_routine, flight, spent, hit;
  bool turned_body;          // the body sprite turns with the heading (rows of 3 per 8 units)
  bool pulled;               // pulled toward the player's x; the start step takes the box
  int32_t spent_speed_divisor;
};

const SpreadUnit kSpreadShot{kSpreadShotShape,
                             sym::SpreadShotBatchSizes,
                             sym::SpreadShotLimits,
                             sym::SpreadShotSpeeds,
                             {},
                             sym::SpreadShotDamagePairs,
                             sym::SpreadShotOffsets,
                             sym::SpreadShotSpriteSets,
                             sym::SpreadShotHitBoxes,
                             sym::SpreadShotSpreadTable,
                             sym::SpreadShotFlashSprites,
                             sym::SpreadShotBodySprites,
                             sym::SpreadShotDebrisSprites,
                             7,
                             7,
                             {70, 30, 16},
                             {71, 25, 17},
                             sym::SpreadShotFlight,
                             sym::SpreadShotFlight,
                             sym::SpreadShotSpent,
                             sym::SpreadShotHit,
                             true,
                             false,
                             4};
const SpreadUnit kPulledShot{kPulledShotShape,
                             sym::PulledShotBatchSizes,
                             {},
                             {},
                             sym::PulledShotMembers,
                             sym::PulledShotDamagePairs,
                             sym::PulledShotOffsets,
                             sym::PulledShotSpriteSets,
                             sym::PulledShotHitBoxes,
                             sym::PulledShotSpreadTable,
                             sym::PulledShotFlashSprites,
                             sym::PulledShotBodySprites,
                             sym::PulledShotDebrisSprites,
                             13,
                             6,
                             {75, 24, 16},
                             {76, 23, 17},
                             sym::PulledShotStart,
                             sym::PulledShotFlight,
                             sym::PulledShotSpent,
                             sym::PulledShotHit,
                             false,
                             true,
                             2};

// Entry `index` of a list of `size`-byte entries whose address the word
// `level` of a table holds.
uint32_t LevelEntry(const GuestContext& c, DataSymbol table, uint32_t level, uint32_t index, uint32_t size) {
  return Word(c, table, level).get() + size * index;
}
int32_t EntryWord(uint32_t entry, uint32_t word) { return gp<be<int32_t>>(entry + 4 * word)->get(); }
int16_t EntryHalf(uint32_t entry, uint32_t half) { return gp<be<int16_t>>(entry + 2 * half)->get(); }
uint32_t SpriteBase(const GuestContext& c, DataSymbol table, int32_t set) {
  return gp<be<uint16_t>>(c.Address(table) + 2 * static_cast<uint32_t>(set))->get();
}

gp<SpriteListEntry> BodyOf(gp<ShotSlot> slot) { return gp<SpriteListEntry>(slot->body.get()); }
// The first box of the slot's body, 0 with no body or an empty box list.
gp<SpriteListNode> FirstBox(gp<ShotSlot> slot) {
  const gp<SpriteListEntry> body = BodyOf(slot);
  return body ? gp<SpriteListNode>(body->first_node.get()) : gp<SpriteListNode>(0u);
}

be<uint32_t>& LaunchGate(const GuestContext& c) { return Word(c, sym::SoundRepeatGuardB); }
be<uint32_t>& KillGate(const GuestContext& c) { return Word(c, sym::SoundRepeatGuardA); }
void PlayShotSound(GuestContext& c, uint32_t player, const ShotSound& sound) {
  c.Call(sym::PushSoundCommandB, player + 3, sound.sound, sound.volume, sound.priority);
}

void SetVelocity(const GuestContext& c, gp<ShotSlot> slot, int32_t speed, uint32_t heading) {
  slot->vy = MulWrap(speed, Sine(c, heading + 128));
  slot->vx = MulWrap(speed, Sine(c, heading));
}

// The spread shot's body and flash rows: 3 sprites per 8 heading units,
// mirrored past half a turn.
uint32_t TurnedRows(const SpreadUnit& unit, int32_t heading) {
  if (!unit.turned_body) return 0;
  const int32_t a = heading >= kHalfTurn ? 2 * kHalfTurn - heading : heading;
  return 3 * static_cast<uint32_t>(a / 8);
}
uint32_t FlipOf(int32_t heading) { return heading >= kHalfTurn ? 1 : 0; }

// The box a flying shot takes: its member's extents, the damage base, the
// shot's position followed.
void SetFlightBox(GuestContext& c, const SpreadUnit& unit, gp<ShotSlot> slot, gp<SpriteListNode> box) {
  const uint32_t sizes = LevelEntry(c, unit.hit_boxes, slot->level, slot->member, 8);
  box->high_x = EntryWord(sizes, 0);
  box->low_x = EntryWord(sizes, 0);
  box->high_y = EntryWord(sizes, 1);
  box->low_y = EntryWord(sizes, 1);
  box->value = static_cast<uint32_t>(slot->damage.get());
}

uint32_t Spawn(GuestContext& c, const SpreadUnit& unit, gp<ShotRequest> request) {
  const uint32_t p = static_cast<uint8_t>(PlayerBlock(request->player_record)->number);
  // A player number past the pool's groups places nothing.
  if (p >= unit.shape.groups) return 1;
  const uint32_t level = request->level;
  const ShotGroup group = ShotGroupOf(c, unit.shape, p);
  const bool gates_open = LaunchGate(c) == 0 && KillGate(c) == 0;
  const int32_t batch = static_cast<int8_t>(*gp<uint8_t>(c.Address(unit.batch_sizes) + level));

  auto limit = [&](uint32_t k) {
    const int32_t table = unit.pulled ? EntryHalf(LevelEntry(c, unit.members, level, k, 4), 1)
                                      : static_cast<int8_t>(*gp<uint8_t>(c.Address(unit.limits) + level));
    return CappedShotLimit(c, table, unit.limit_cap);
  };
  const ShotPicks picks = SearchShotSlots(group, batch, limit);
  const int32_t phase = AdvanceShotCounter(group.phase(), 2);
  const int32_t spread = AdvanceShotCounter(group.spread(), unit.spread_last);

  bool sounded = false;
  for (uint32_t k = 0; k < picks.members; ++k) {
    if (picks.slot[k] < 0) continue;
    const gp<ShotSlot> slot = group.slot(static_cast<uint32_t>(picks.slot[k]));
    slot->member = static_cast<uint8_t>(k);
    group.live(k) = group.live(k) + 1;
    group.in_use() = group.in_use() + 1;
    slot->variant = static_cast<uint8_t>(AdvanceShotCounter(group.variant(k), 2));
    slot->frame = static_cast<int8_t>(phase);
    slot->spread = static_cast<uint8_t>(Word(c, unit.spread_table, static_cast<uint32_t>(spread)).get());
    slot->countdown = 0;
    slot->reload = kFlightReload;
    const uint32_t sprites = LevelEntry(c, unit.sprite_sets, level, k, 8);
    slot->sprite_set = EntryWord(sprites, 0);
    slot->sprite_set_b = EntryWord(sprites, 1);
    slot->player = static_cast<uint8_t>(p);
    slot->player_record = request->player_record.get();
    slot->state = kShotNew;

    const uint32_t offset = LevelEntry(c, unit.offsets, level, k, 12);
    slot->x = AddWrap(request->x.get(), EntryWord(offset, 0));
    slot->y = AddWrap(request->y.get(), EntryWord(offset, 1));
    const int32_t speed = unit.pulled ? EntryHalf(LevelEntry(c, unit.members, level, k, 4), 0)
                                      : gp<be<uint16_t>>(c.Address(unit.speeds) + 2 * level)->get();
    slot->speed = speed;
    slot->level = static_cast<uint8_t>(level);
    const uint32_t heading = static_cast<uint32_t>(EntryWord(offset, 2)) & kAngleMask;
    slot->heading = static_cast<int32_t>(heading);
    const uint32_t damage = LevelEntry(c, unit.damage_pairs, level, k, 8);
    const uint32_t first = static_cast<uint32_t>(EntryWord(damage, 0));
    slot->launch_damage = static_cast<int32_t>(first * 100u / 100u);
    slot->damage = static_cast<int32_t>(first);
    slot->hit_points = EntryWord(damage, 1);
    SetVelocity(c, slot, speed, heading);

    slot->body = c.Call<uint32_t>(sym::AddCollisionBody, 1u, p + 4);
    if (const gp<SpriteListNode> box = FirstBox(slot)) box->record_word = 1;
    if (const gp<SpriteListEntry> body = BodyOf(slot)) {
      body->handler_argument = slot.address();
      body->handler = c.Address(unit.hit);
    }
    slot->started = 0;
    slot->routine = c.Address(unit.first_routine);

    if (gates_open && !sounded) {
      LaunchGate(c) = kGateHold;
      PlayShotSound(c, p, unit.launch_sound);
      sounded = true;
    }
  }
  return 1;
}

uint32_t Start(GuestContext& c, const SpreadUnit& unit, gp<ShotSlot> slot) {
  constexpr int32_t kStartExtent = 32;
  if (const gp<SpriteListNode> box = FirstBox(slot)) {
    box->high_x = kStartExtent;
    box->low_x = kStartExtent;
    box->high_y = kStartExtent;
    box->low_y = kStartExtent;
    box->position = slot.address() + 8;
    box->value = static_cast<uint32_t>(slot->launch_damage.get());
  }
  if (const gp<SpriteListEntry> body = BodyOf(slot)) body->active = 1;
  slot->started = 0;
  slot->routine = c.Address(unit.flight);
  slot->flash_x = slot->x.get();
  slot->flash_y = slot->y.get();
  slot->flash_sprite = static_cast<uint16_t>(SpriteBase(c, unit.flash_sprites, slot->sprite_set) + slot->variant);
  return 1;
}

void LaunchFlash(GuestContext& c, const SpreadUnit& unit, gp<ShotSlot> slot) {
  const int32_t heading = slot->heading;
  const uint32_t flip = FlipOf(heading);
  FlagSprite(c, DrawSprite(c, slot->flash_sprite + TurnedRows(unit, heading), slot->flash_x, slot->flash_y, kFlashLayer),
             flip << kTopBitsShift | kTrailMode, kNeutralSpriteColour);
  FlagSprite(c,
             DrawSprite(c, kLaunchGlowSprite + 2u * slot->level, slot->flash_x,
                        SubWrap(slot->flash_y.get(), 2 * kUnit), kFlashLayer),
             kGlowMode, kFlashGlowColour);
}

uint32_t Flight(GuestContext& c, const SpreadUnit& unit, gp<ShotSlot> slot) {
  const PlayerBlock player(slot->player_record);
  if (slot->started == 0) {
    if (const gp<SpriteListNode> box = FirstBox(slot)) {
      if (unit.pulled) {
        box->active = 1;
      } else {
        box->position = slot.address() + 8;
      }
      SetFlightBox(c, unit, slot, box);
    }
    if (!unit.pulled) {
      if (const gp<SpriteListEntry> body = BodyOf(slot)) body->active = 1;
      slot->flash_x = slot->x.get();
      slot->flash_y = slot->y.get();
      slot->flash_sprite = static_cast<uint16_t>(SpriteBase(c, unit.flash_sprites, slot->sprite_set) + slot->variant);
    }
    slot->started = 1;
    slot->state = kShotFlying;
    slot->launch_countdown = kLaunchFrames;
  } else {
    slot->x = AddWrap(slot->x.get(), static_cast<int32_t>(Word(c, sym::SceneScrollWords, slot->player).get()));
  }

  if (slot->launch_countdown != 0) {
    if (slot->launch_countdown != kLaunchFrames) {
      slot->flash_x = AddWrap(slot->flash_x.get(), player.flash_step().get());
    }
    LaunchFlash(c, unit, slot);
    slot->launch_countdown = static_cast<int8_t>(slot->launch_countdown - 1);
  }

  int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  if (unit.pulled) x = AddWrap(x, SubWrap(player.x().get(), x) / 16);
  slot->x = x;
  slot->y = y;
  if (!(y < kFieldBottom && kFieldLeft < x && x < kFieldRight)) return 0;

  slot->countdown = static_cast<int8_t>(slot->countdown - 1);
  if (slot->countdown < 0) {
    slot->countdown = static_cast<int8_t>(slot->reload);
    slot->frame = slot->frame >= kLastFlightFrame ? 0 : static_cast<int8_t>(slot->frame + 1);
  }

  const int32_t heading = slot->heading;
  const uint32_t flip = FlipOf(heading);
  const uint32_t body_sprite = SpriteBase(c, unit.body_sprites, slot->sprite_set) + static_cast<uint32_t>(slot->frame);
  MirrorSprite(DrawSprite(c, body_sprite + TurnedRows(unit, heading), x, y, kShotLayer), flip);
  FlagSprite(c, DrawSprite(c, body_sprite, SubWrap(x, slot->vx.get()), SubWrap(y, slot->vy.get()), kShotLayer),
             flip << kTopBitsShift | kTrailMode, kNeutralSpriteColour);
  return 1;
}

uint32_t Hit(GuestContext& c, const SpreadUnit& unit, gp<HitRecord> hit, gp<ShotSlot> slot) {
  if (slot->state != kShotFlying) return 1;
  c.Call(sym::AwardHitScore, hit.address(), slot->player_record.get(), static_cast<uint32_t>(slot->level));
  slot->hit_points = SubWrap(slot->hit_points.get(), hit->damage.get());
  if (slot->hit_points <= 0) {
    if (const gp<SpriteListNode> box = FirstBox(slot)) box->active = 0;
    slot->started = 0;
    slot->routine = c.Address(unit.spent);
  }
  return 1;
}

// One spark of a spent shot at the shot's place plus (dx, dy) pixels; the
// block's other words are written where `whole` is set.
void SpawnSpark(GuestContext& c, gp<ShotSlot> slot, int32_t dx, int32_t dy, bool whole) {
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
uint32_t RandomDraw(const GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

uint32_t Spent(GuestContext& c, const SpreadUnit& unit, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    if (const gp<SpriteListNode> box = FirstBox(slot)) box->active = 0;
    slot->started = 1;
    const uint32_t d1 = RandomDraw(c);
    const uint32_t d2 = RandomDraw(c), d3 = RandomDraw(c);
    const uint32_t d4 = unit.pulled ? 0 : RandomDraw(c);
    const uint32_t d5 = unit.pulled ? 0 : RandomDraw(c);
    slot->speed = slot->speed / unit.spent_speed_divisor;
    const uint32_t jittered = static_cast<uint32_t>(slot->heading.get() + 2 * static_cast<int32_t>(d1 % 10) - 8);
    SetVelocity(c, slot, slot->speed, jittered & kAngleMask);
    slot->frame = 0;
    slot->countdown = 0;
    slot->reload = 0;
    slot->state = kShotSpent;
    const uint32_t p = slot->player;
    if (unit.pulled) {
      SpawnSpark(c, slot, static_cast<int32_t>(d2 % 25) - 12, static_cast<int32_t>(d3 % 9), true);
      if (KillGate(c) == 0) {
        KillGate(c) = kGateHold;
        PlayShotSound(c, p, unit.kill_sound);
      }
    } else {
      SpawnSpark(c, slot, static_cast<int32_t>(d2 % 9) - 4, static_cast<int32_t>(d3 % 9), false);
      SpawnSpark(c, slot, static_cast<int32_t>(d4 % 9) - 4, static_cast<int32_t>(d5 % 9), true);
      if (LaunchGate(c) == 0 && KillGate(c) == 0) {
        LaunchGate(c) = kGateHold;
        PlayShotSound(c, p, unit.kill_sound);
      }
    }
  }

  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  const int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  slot->y = y;
  slot->x = x;
  const int32_t set = slot->sprite_set;
  FlagSprite(c,
             DrawSprite(c, SpriteBase(c, unit.debris_sprites, set) + static_cast<uint32_t>(slot->frame), x, y,
                        kDebrisLayer),
             kTrailMode, kNeutralSpriteColour);
  FlagSprite(c,
             DrawSprite(c, kDebrisGlowSprite + 4u * static_cast<uint32_t>(set), x, SubWrap(y, 6 * kUnit),
                        kDebrisLayer),
             kGlowMode, kDebrisGlowColour);

  slot->countdown = static_cast<int8_t>(slot->countdown - 1);
  if (slot->countdown < 0) {
    slot->countdown = static_cast<int8_t>(slot->reload);
    slot->frame = static_cast<int8_t>(slot->frame + 1);
    if (slot->frame > kLastDebrisFrame) return 0;
  }
  return 1;
}

template <const SpreadUnit& kUnit>
uint32_t SpawnOf(GuestContext& c, gp<ShotRequest> request) {
  return Spawn(c, kUnit, request);
}
template <const SpreadUnit& kUnit>
uint32_t FlightOf(GuestContext& c, gp<ShotSlot> slot) {
  return Flight(c, kUnit, slot);
}
template <const SpreadUnit& kUnit>
uint32_t SpentOf(GuestContext& c, gp<ShotSlot> slot) {
  return Spent(c, kUnit, slot);
}
template <const SpreadUnit& kUnit>
uint32_t HitOf(GuestContext& c, gp<HitRecord> hit, uint32_t box_area, gp<ShotSlot> slot) {
  (void)box_area;
  return Hit(c, kUnit, hit, slot);
}
template <const SpreadUnit& kUnit>
void LaunchFlashOf(GuestContext& c, gp<ShotSlot> slot) {
  LaunchFlash(c, kUnit, slot);
}
uint32_t PulledStart(GuestContext& c, gp<ShotSlot> slot) { return Start(c, kPulledShot, slot); }

}  // namespace spread_shots

XRT_GUEST_ROUTINE(sym::SpawnSpreadShots, spread_shots::SpawnOf<spread_shots::kSpreadShot>);
XRT_GUEST_ROUTINE(sym::SpreadShotFlight, spread_shots::FlightOf<spread_shots::kSpreadShot>);
XRT_GUEST_ROUTINE(sym::SpreadShotSpent, spread_shots::SpentOf<spread_shots::kSpreadShot>);
XRT_GUEST_ROUTINE(sym::SpreadShotHit, spread_shots::HitOf<spread_shots::kSpreadShot>);
XRT_GUEST_ROUTINE(sym::SpreadShotLaunchFlash, spread_shots::LaunchFlashOf<spread_shots::kSpreadShot>);
XRT_GUEST_ROUTINE(sym::SpawnPulledShots, spread_shots::SpawnOf<spread_shots::kPulledShot>);
XRT_GUEST_ROUTINE(sym::PulledShotStart, spread_shots::PulledStart);
XRT_GUEST_ROUTINE(sym::PulledShotFlight, spread_shots::FlightOf<spread_shots::kPulledShot>);
XRT_GUEST_ROUTINE(sym::PulledShotSpent, spread_shots::SpentOf<spread_shots::kPulledShot>);
XRT_GUEST_ROUTINE(sym::PulledShotHit, spread_shots::HitOf<spread_shots::kPulledShot>);
XRT_GUEST_ROUTINE(sym::PulledShotLaunchFlash, spread_shots::LaunchFlashOf<spread_shots::kPulledShot>);

}  // namespace orvane::module
