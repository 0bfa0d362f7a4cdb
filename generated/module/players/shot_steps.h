#pragma once
// The steps the shot units' routines share: reading their level tables,
// reaching a slot's collision entry and first box, the sound gates, the
// velocity from speed and heading, the inline random draws, the sparks of a
// spent shot and the hit that scores and spends a shot.

#include <cstdint>
#include <optional>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/players/score_award.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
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

// A flight frame's drift: the frame's scroll step of the shot's player.
inline void DriftShot(const GuestContext& c, gp<ShotSlot> slot) {
  slot->x = AddWrap(slot->x.get(), static_cast<int32_t>(Word(c, sym::SceneScrollWords, slot->player).get()));
}
// The start of a flight frame: the first one puts the shot in flight with
// `launch_frames` of launch flash; every other one drifts it.
inline void OpenShotFlightFrame(const GuestContext& c, gp<ShotSlot> slot, int8_t launch_frames) {
  if (slot->started == 0) {
    slot->state = kShotFlying;
    slot->started = 1;
    slot->launch_countdown = launch_frames;
  } else {
    DriftShot(c, slot);
  }
}
// A launch flash that follows its player sideways by the player's step.
inline void FollowShotFlash(gp<ShotSlot> slot) {
  slot->flash_x = AddWrap(slot->flash_x.get(), PlayerBlock(slot->player_record).flash_step().get());
}

inline bool ShotInsideField(int32_t x, int32_t y) {
  return y < kShotFieldBottom && kShotFieldLeft < x && x < kShotFieldRight;
}
// A flight frame's launch flash and move: while the launch lasts `kFlash`
// shows it, on its last frame trailing the player's step; then the shot
// moves. False once it has left the field.
template <auto kFlash>
bool StepShotLaunchAndMove(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->launch_countdown != 0) {
    if (slot->launch_countdown == 1) FollowShotFlash(slot);
    kFlash(c, slot);
    slot->launch_countdown = static_cast<int8_t>(slot->launch_countdown - 1);
  }
  const int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  slot->x = x;
  slot->y = y;
  return ShotInsideField(x, y);
}
inline void StepShotFlightFrame(gp<ShotSlot> slot, int8_t last_frame = 2) {
  slot->countdown = static_cast<int8_t>(slot->countdown - 1);
  if (slot->countdown >= 0) return;
  slot->countdown = static_cast<int8_t>(slot->reload);
  slot->frame = slot->frame >= last_frame ? 0 : static_cast<int8_t>(slot->frame + 1);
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

// A gun shot spawn's slots: its group (gun + 4 x player; none for a gun
// number past the pool), the picks of the level's batch under the members'
// live limits (8 at most while two players are in play), and the group's
// animation phase and spread index, advanced whether or not a slot was free.
struct GunShotPicks {
  ShotGroup group;
  ShotPicks picks;
  int32_t phase, spread;
};
inline std::optional<GunShotPicks> PickGunShotSlots(const GuestContext& c, const ShotUnitShape& shape,
                                                    gp<ShotRequest> request, DataSymbol batch_sizes,
                                                    DataSymbol members) {
  constexpr uint32_t kGunsPerPlayer = 4;
  constexpr int32_t kLimitCap = 8, kSpreadLast = 13;
  const uint32_t p = static_cast<uint8_t>(PlayerBlock(request->player_record)->number);
  const int64_t group_index = static_cast<int64_t>(request->member.get()) + kGunsPerPlayer * p;
  if (group_index < 0 || group_index >= shape.groups) return std::nullopt;
  const ShotGroup group = ShotGroupOf(c, shape, static_cast<uint32_t>(group_index));
  const uint32_t level = request->level;
  const int32_t batch = static_cast<int8_t>(*gp<uint8_t>(c.Address(batch_sizes) + level));
  auto limit = [&](uint32_t k) {
    return CappedShotLimit(c, ShotEntryHalf(ShotLevelEntry(c, members, level, k, 4), 1), kLimitCap);
  };
  const ShotPicks picks = SearchShotSlots(group, batch, limit);
  const int32_t phase = AdvanceShotCounter(group.phase(), 2);
  const int32_t spread = AdvanceShotCounter(group.spread(), kSpreadLast);
  return GunShotPicks{group, picks, phase, spread};
}

// The gun shots' gun positions: a block per player of `player_bytes`, one of
// 128 bytes per gun, the gun's x and y at +16 and +20.
struct ShotGunPosition {
  int32_t x, y;
};
inline ShotGunPosition ShotGunOf(const GuestContext& c, gp<ShotSlot> slot, uint32_t player_bytes) {
  constexpr uint32_t kGunBlockSize = 128;
  const uint32_t player = static_cast<uint8_t>(PlayerBlock(slot->player_record)->number);
  const uint32_t block = c.Address(sym::Type1OptionBlock) + player_bytes * player +
                         kGunBlockSize * static_cast<uint32_t>(slot->gun.get());
  return {gp<be<int32_t>>(block + 16)->get(), gp<be<int32_t>>(block + 20)->get()};
}

// The direction entry of a gun shot's heading: its sprite row and flip code.
struct ShotDirection {
  uint32_t index, row, flip;
};
inline ShotDirection ShotDirectionOf(const GuestContext& c, int32_t heading) {
  const uint32_t d = static_cast<uint32_t>(AddWrap(heading, 4) >> 3) & 63;
  const uint32_t entry = c.Address(sym::GunShotDirections) + 4 * d;
  return {d, gp<be<uint16_t>>(entry)->get(), gp<be<uint16_t>>(entry + 2)->get()};
}

// Where a gun shot starts: the member's offset entry (x, y) divided down to
// pixels, turned by the request's heading and added to its position.
inline void PlaceTurnedShot(const GuestContext& c, gp<ShotSlot> slot, gp<ShotRequest> request, uint32_t offset) {
  const uint16_t heading = static_cast<uint16_t>(request->heading.get());
  const uint32_t a = (0u - heading) & kAngleMask;
  const int32_t dx = ShotEntryWord(offset, 0) / 256, dy = ShotEntryWord(offset, 1) / 256;
  const int32_t cosine = MulWrap(Sine(c, a + 128), 16), sine = MulWrap(Sine(c, a), 16);
  slot->x = AddWrap(request->x.get(), SubWrap(MulWrap(cosine, dx), MulWrap(sine, dy)) / 256);
  slot->y = AddWrap(request->y.get(), AddWrap(MulWrap(sine, dx), MulWrap(cosine, dy)) / 256);
}

inline gp<HitEntry> ShotBodyOf(gp<ShotSlot> slot) { return gp<HitEntry>(slot->body.get()); }
// The first box of the slot's body, 0 with no body or an empty box list.
inline gp<HitShape> FirstShotBox(gp<ShotSlot> slot) {
  const gp<HitEntry> body = ShotBodyOf(slot);
  return body ? gp<HitShape>(body->first_shape.get()) : gp<HitShape>(0u);
}
// The first box, with the entry's copy word (where it has one) copied into
// it as the box is fetched.
inline gp<HitShape> FetchShotBox(gp<ShotSlot> slot) {
  const gp<HitShape> box = FirstShotBox(slot);
  if (box) {
    if (const uint32_t word = ShotBodyOf(slot)->copy_word) box->params.copy_word = word;
  }
  return box;
}

// Sizes a shot's box: `extent_x` to either side, `extent_y` above and
// below, and the damage it deals.
inline void SizeShotBox(gp<HitShape> box, int32_t extent_x, int32_t extent_y, int32_t damage) {
  box->params.extent_right = extent_x;
  box->params.extent_left = extent_x;
  box->params.extent_down = extent_y;
  box->params.extent_up = extent_y;
  box->params.value = static_cast<uint32_t>(damage);
}
// The box of a flying shot: its member's extents from the level's table and
// the damage base.
inline void SizeShotFlightBox(const GuestContext& c, DataSymbol table, gp<ShotSlot> slot, gp<HitShape> box) {
  const uint32_t sizes = ShotLevelEntry(c, table, slot->level, slot->member, 8);
  SizeShotBox(box, ShotEntryWord(sizes, 0), ShotEntryWord(sizes, 1), slot->damage);
}
// A spawn's claim of a picked slot for batch member `k`: counted in its
// group, given the first frame `phase` and `spread_word`'s low byte, the
// flight animation, the sprite set pair of `sprites` (the member's entry),
// the request's player, and new.
inline void TakeShotSlot(const ShotGroup& group, gp<ShotSlot> slot, uint32_t k, int32_t phase, uint32_t spread_word,
                         uint32_t sprites, gp<ShotRequest> request) {
  slot->member = static_cast<uint8_t>(k);
  group.live(k) = group.live(k) + 1;
  group.in_use() = group.in_use() + 1;
  slot->frame = static_cast<int8_t>(phase);
  slot->spread = static_cast<uint8_t>(spread_word);
  slot->countdown = 0;
  slot->reload = kShotFlightReload;
  slot->sprite_set = ShotEntryWord(sprites, 0);
  slot->sprite_set_b = ShotEntryWord(sprites, 1);
  slot->player = static_cast<uint8_t>(PlayerBlock(request->player_record)->number);
  slot->player_record = request->player_record.get();
  slot->state = kShotNew;
}
// The claim of the units whose members draw variants: the slot also gets
// the member's next variant, in the range the reset seeds.
inline void ClaimShotSlot(const ShotGroup& group, gp<ShotSlot> slot, uint32_t k, int32_t phase, uint32_t spread_word,
                          uint32_t sprites, gp<ShotRequest> request) {
  TakeShotSlot(group, slot, k, phase, spread_word, sprites, request);
  slot->variant = static_cast<uint8_t>(AdvanceShotCounter(group.variant(k), group.shape().last_variant()));
}

// A shot's damage and hit points from the member's damage entry; the launch
// damage is the damage scaled by `launch_percent` / 100 (100 unless the unit
// says otherwise) in 32-bit unsigned arithmetic.
inline void SetShotDamage(gp<ShotSlot> slot, uint32_t damage_entry, uint32_t launch_percent = 100) {
  const uint32_t damage = static_cast<uint32_t>(ShotEntryWord(damage_entry, 0));
  slot->launch_damage = static_cast<int32_t>(damage * launch_percent / 100u);
  slot->damage = static_cast<int32_t>(damage);
  slot->hit_points = ShotEntryWord(damage_entry, 1);
}

// A spawned shot's collision entry in the player's list, its first box's
// record word, its hit handler; then the slot's first routine.
inline void AttachShotBody(GuestContext& c, gp<ShotSlot> slot, uint32_t record_word, CodeSymbol hit,
                           CodeSymbol first_routine) {
  slot->body = c.Call<uint32_t>(sym::AddCollisionBody, 1u, static_cast<uint32_t>(slot->player) + 4);
  if (const gp<HitShape> box = FirstShotBox(slot)) box->params.tag = record_word;
  if (const gp<HitEntry> body = ShotBodyOf(slot)) {
    body->context = slot.address();
    body->handler = c.Address(hit);
  }
  slot->started = 0;
  slot->routine = c.Address(first_routine);
}

// A start routine's set-up: the first box `extent` to every side with the
// launch damage, on the slot's position pair at `box_place` (+8 the shot,
// +32 its launch flash) with box word `box_word` (left as it is without
// one); the body switched on; the flight routine next; the launch flash
// `flash_rise` above the shot with the sprite set's flash sprite and the
// slot's variant.
struct ShotStart {
  int32_t extent;
  uint32_t box_place;
  std::optional<uint32_t> box_word;
  CodeSymbol flight;
  DataSymbol flash_sprites;
  int32_t flash_rise;
};
inline uint32_t StartShot(GuestContext& c, gp<ShotSlot> slot, const ShotStart& start) {
  if (const gp<HitShape> box = FirstShotBox(slot)) {
    SizeShotBox(box, start.extent, start.extent, slot->launch_damage);
    box->params.position = slot.address() + start.box_place;
    if (start.box_word) box->params.copy_word = *start.box_word;
  }
  if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 1;
  slot->started = 0;
  slot->routine = c.Address(start.flight);
  slot->flash_x = slot->x.get();
  slot->flash_y = SubWrap(slot->y.get(), start.flash_rise);
  slot->flash_sprite =
      static_cast<uint16_t>(ShotSpriteBase(c, start.flash_sprites, slot->sprite_set) + slot->variant);
  return 1;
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

// An effect a shot spawns: its kind, place, the spawn's value (a heading or
// a speed) and its spread, with the shots' effect sprite.
struct ShotEffect {
  uint32_t kind;
  int32_t x, y;
  uint32_t value, spread;
};
inline constexpr uint32_t kShotEffectSprite = 153;
// Spawns an effect through the effect block; the block's other words than
// the place are written where `whole` is set.
inline void SpawnShotEffect(GuestContext& c, const ShotEffect& effect, bool whole = true) {
  CreationWords& block = Creation(c);
  block.x = effect.x;
  block.y = effect.y;
  if (whole) {
    block.value = effect.value;
    block.number = kShotEffectSprite;
    block.kind = effect.kind;
    block.extra = effect.spread;
  }
  c.Call<uint32_t>(sym::SpawnParticle, effect.kind, kShotEffectSprite, effect.value, effect.spread);
}
// A whole-pixel offset as a 16.16 step.
inline int32_t ShotPixels(int32_t pixels) { return static_cast<int32_t>(static_cast<uint32_t>(pixels) << 16); }

// One spark of a spent shot at the shot's place plus (dx, dy) pixels, of
// kind 1 unless the unit says otherwise.
inline void SpawnShotSpark(GuestContext& c, gp<ShotSlot> slot, int32_t dx, int32_t dy, bool whole,
                           uint32_t kind = 1) {
  constexpr uint32_t kSparkSpread = 64;
  SpawnShotEffect(c,
                  ShotEffect{kind, AddWrap(slot->x.get(), ShotPixels(dx)), AddWrap(slot->y.get(), ShotPixels(dy)),
                             static_cast<uint32_t>(slot->heading.get()), kSparkSpread},
                  whole);
}

// A spent shot's first frame: it takes no more hits, its speed drops to
// 1/`divisor`, it moves on its heading jittered by -8 to +10 in steps of 2
// (draw `d`; the heading itself is kept) and its debris animation starts.
inline void StartShotDebris(const GuestContext& c, gp<ShotSlot> slot, int32_t divisor, uint32_t d) {
  if (const gp<HitShape> box = FirstShotBox(slot)) box->enabled = 0;
  slot->started = 1;
  slot->speed = slot->speed / divisor;
  const uint32_t jittered = static_cast<uint32_t>(AddWrap(slot->heading.get(), 2 * static_cast<int32_t>(d % 10) - 8));
  SetShotVelocity(c, slot, slot->speed, jittered & kAngleMask);
  slot->frame = 0;
  slot->countdown = 0;
  slot->reload = 0;
  slot->state = kShotSpent;
}
// A debris frame: the move, the frame drawn, and false once the last debris
// frame has been shown.
inline bool RunShotDebrisFrame(GuestContext& c, gp<ShotSlot> slot, DataSymbol sprites, uint32_t mode) {
  const int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  slot->x = x;
  slot->y = y;
  FlagSprite(c,
             DrawSprite(c, ShotSpriteBase(c, sprites, slot->sprite_set) + static_cast<uint32_t>(slot->frame), x, y,
                        kShotDebrisLayer),
             mode);
  return StepShotDebrisFrame(slot);
}

// A launch flash on the flash layer, mirrored while the shot heads into the
// second half turn; not counted among the flagged sprites.
inline void DrawMirroredShotFlash(GuestContext& c, gp<ShotSlot> slot) {
  constexpr uint32_t kMirroredFlashLayer = 0x97;
  constexpr int32_t kHalfTurn = 256;
  MirrorSprite(DrawSprite(c, slot->flash_sprite, slot->flash_x, slot->flash_y, kMirroredFlashLayer),
               slot->heading >= kHalfTurn ? 1 : 0);
}

// The spreading and fused carrier shots' group owner: the player's number,
// or, in the common build, the unit the request names (its word +32).
inline int64_t CarrierShotOwner(const GuestContext&, gp<ShotRequest> request) {
  return static_cast<uint8_t>(PlayerBlock(request->player_record)->number);
}
inline int64_t CarrierShotOwnerOfRequest(const GuestContext&, gp<ShotRequest> request) {
  return request->unit.get();
}
inline int64_t CarrierShotOwnerOf(const GuestContext& c, gp<ShotRequest> request) {
  return RunVersion<&CarrierShotOwner, &CarrierShotOwnerOfRequest>(Build().carrier_shots, c, request);
}

// The launch of the spreading and fused carrier shots: the unit's own
// frames and step, or the common build's long launch of ten frames, from
// the second on the flash trailing the player's own movement, and the flash
// shown only once the countdown is below 2 (on the last frame).
inline constexpr int8_t kLongShotLaunchFrames = 10;
inline int8_t CarrierShotLaunchFrames(int8_t own) {
  return Build().carrier_shots == CarrierShotVersion::kRequestGroups ? kLongShotLaunchFrames : own;
}
template <auto kFlash>
void StepLongShotLaunch(GuestContext& c, gp<ShotSlot> slot) {
  constexpr int8_t kShownFrames = 2;
  if (slot->launch_countdown < kLongShotLaunchFrames) {
    const PlayerBlock player(slot->player_record);
    slot->flash_x = AddWrap(slot->flash_x.get(), player.sub_entry_move_x(slot->player).get());
  }
  if (slot->launch_countdown < kShownFrames) kFlash(c, slot);
}
// A carrier shot's flight frame begins: on the first the shot flies, its
// launch of `own` frames (or the long launch) ahead; on the others it
// drifts with its player's scroll. Gives whether it is the first.
inline bool BeginCarrierShotFrame(const GuestContext& c, gp<ShotSlot> slot, int8_t own) {
  if (slot->started != 0) {
    slot->x = AddWrap(slot->x.get(), static_cast<int32_t>(Word(c, sym::SceneScrollWords, slot->player).get()));
    return false;
  }
  slot->started = 1;
  slot->state = kShotFlying;
  slot->launch_countdown = CarrierShotLaunchFrames(own);
  return true;
}
// One launch frame and its count; gives whether the launch ended with it.
template <auto kOwnStep, auto kFlash>
bool StepCarrierShotLaunch(GuestContext& c, gp<ShotSlot> slot) {
  RunVersion<kOwnStep, &StepLongShotLaunch<kFlash>>(Build().carrier_shots, c, slot);
  slot->launch_countdown = static_cast<int8_t>(slot->launch_countdown - 1);
  return slot->launch_countdown == 0;
}

// What a shot's hit handler hands the award. Every handler hands the hit,
// the player's record and the level. The units whose handler marks the hit
// (the aimed gun, spreading and fused carrier shots) add, where the
// library's award takes them, the shot's position and whether it is still
// launching. The other units' handlers hand nothing more; but where the
// library's award reads a position and a flag, a call without them would
// leave it an address no one gave, so those words are the shot's own
// position and no flag: the hit is credited as an ordinary one.
enum class ShotAward { kPlain, kMarked };

// Scores a hit on `slot` for its player at the shot's level, in `form`.
inline void AwardShotHit(GuestContext& c, gp<HitRecord> hit, gp<ShotSlot> slot, ShotAward form) {
  const uint32_t launching = form == ShotAward::kMarked && slot->launch_countdown != 0 ? 1u : 0u;
  AwardHit(c, hit, slot->player_record.get(), static_cast<uint32_t>(slot->level), slot.address() + 8, launching);
}

// A hit on a flying shot scores for its player (in `form`) and takes the
// hit's damage off its hit points; with none left the shot takes no more
// hits and turns to `spent`. Any other state takes nothing.
inline uint32_t TakeShotHit(GuestContext& c, gp<HitRecord> hit, gp<ShotSlot> slot, CodeSymbol spent,
                            ShotAward form) {
  if (slot->state != kShotFlying) return 1;
  AwardShotHit(c, hit, slot, form);
  slot->hit_points = SubWrap(slot->hit_points.get(), hit->damage.get());
  if (slot->hit_points <= 0) {
    if (const gp<HitShape> box = FirstShotBox(slot)) box->enabled = 0;
    slot->started = 0;
    slot->routine = c.Address(spent);
  }
  return 1;
}

}  // namespace orvane::module
