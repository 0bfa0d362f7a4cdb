// The released shot, which no weapon fires: a releasing shot turns into one
// when its fuse runs out. After a two-frame launch flash it flies on the
// heading it was handed while a drift phase pushes it sideways and speeds it
// up, turns to heading 0 when the drift ends, slows to an eighth of its speed
// in every frame its box is in contact, dies at the first hit that reaches
// its handler and leaves play at the bottom of the field.

#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace released_shots {

constexpr int64_t kGroupsPerPlayer = 5;
constexpr int32_t kLimitCap = 8;
constexpr int32_t kSpreadLast = 13;
constexpr int32_t kStartExtent = 16;
constexpr uint32_t kStartBoxWord = 1;
// The shot leaves play once its y reaches 344.0.
constexpr int32_t kFieldEnd = 0x1580000;
// The drift phase: 3 more speed and 6.0 more y velocity each frame; the
// heading and velocity it leaves behind when it ends.
constexpr int32_t kDriftSpeedGain = 3;
constexpr int32_t kDriftFall = 0x60000;
constexpr uint32_t kDriftEndSpeedShift = 12;
// In contact: an eighth of the speed, a fifth of the damage, a spark every
// fourth contact frame and a puff in the others.
constexpr int32_t kContactSpeedDivisor = 8;
constexpr uint32_t kContactDamageDivisor = 5;
constexpr uint32_t kContactBits = 0x0C08;
constexpr uint32_t kSparkEvery = 4;
constexpr uint32_t kSparkKind = 0, kPuffKind = 8;
constexpr uint32_t kSparkSpread = 0x40;
constexpr uint32_t kSparkWidth = 24, kSparkHeight = 8;
constexpr int32_t kSparkCentre = 12;
constexpr int32_t kHalfTurn = 256;
constexpr int32_t kPuffDrop = 16 * 0x10000;
constexpr int32_t kSpentSpeedDivisor = 8;

constexpr uint32_t kBodyLayer = 0x96;
constexpr uint32_t kContactLayer = 0x98;
constexpr uint32_t kFlashMode = 0x0A218000;
constexpr uint32_t kBrightMode = 0x0221FF00;

std::optional<ShotGroup> GroupOf(const GuestContext& c, int64_t player, int64_t member) {
  const int64_t index = kGroupsPerPlayer * player + member;
  if (index < 0 || index >= kReleasedShotShape.groups) return std::nullopt;
  return ShotGroupOf(c, kReleasedShotShape, static_cast<uint32_t>(index));
}

}  // namespace released_shots

int32_t CountReleasedShots(GuestContext& c, uint32_t player, uint32_t member) {
  using namespace released_shots;
  // A player and member that name no group of the pool count nothing.
  const std::optional<ShotGroup> group = GroupOf(c, player, member);
  return group ? group->in_use().get() : 0;
}

uint32_t SpawnReleasedShot(GuestContext& c, gp<ShotRequest> request) {
  using namespace released_shots;
  const uint32_t p = static_cast<uint8_t>(PlayerBlock(request->player_record)->number);
  const int32_t m = request->member;
  // A member number that names no group of the pool places nothing.
  const std::optional<ShotGroup> found = GroupOf(c, p, m);
  if (!found) return 1;
  const ShotGroup& group = *found;
  const uint32_t level = request->level;
  const uint32_t member = static_cast<uint32_t>(m);
  const uint32_t members = ShotLevelEntry(c, sym::ReleasedShotMembers, level, member, 4);
  const int32_t limit = CappedShotLimit(c, ShotEntryHalf(members, 1), kLimitCap);
  const ShotPicks picks = SearchShotSlots(group, 1, [&](uint32_t) { return limit; });
  const int32_t phase = AdvanceShotCounter(group.phase(), 2);
  const int32_t spread = AdvanceShotCounter(group.spread(), kSpreadLast);
  if (picks.slot[0] < 0) return 1;

  // Every shot of the group counts in its one count word; the slot keeps
  // its member number.
  const gp<ShotSlot> slot = group.slot(static_cast<uint32_t>(picks.slot[0]));
  ClaimShotSlot(group, slot, 0, phase, Word(c, sym::ReleasedShotSpreadTable, static_cast<uint32_t>(spread)),
                ShotLevelEntry(c, sym::ReleasedShotSpriteSets, level, member, 8), request);
  slot->member = static_cast<uint8_t>(member);
  slot->level = static_cast<uint8_t>(level);
  const uint32_t offset = ShotLevelEntry(c, sym::ReleasedShotOffsets, level, member, 16);
  slot->x = AddWrap(request->x.get(), ShotEntryWord(offset, 0));
  slot->y = AddWrap(request->y.get(), ShotEntryWord(offset, 1));
  slot->speed = ShotEntryHalf(members, 0);
  slot->heading = request->released_heading.get();
  slot->drift = request->drift.get();
  slot->drift_frames = ShotEntryWord(offset, 3);
  const uint32_t damage = ShotLevelEntry(c, sym::ReleasedShotDamagePairs, level, member, 8);
  slot->launch_damage = ShotEntryWord(damage, 0);
  slot->damage = ShotEntryWord(damage, 0);
  slot->hit_points = ShotEntryWord(damage, 1);
  slot->contact_frames = 0;
  SetShotVelocity(c, slot, slot->speed, static_cast<uint32_t>(slot->heading.get()) & kAngleMask);

  AttachShotBody(c, slot, 0, sym::ReleasedShotHit, sym::ReleasedShotStart);
  slot->spawn_cleared = 0;
  return 1;
}

namespace released_shots {

uint32_t Start(GuestContext& c, gp<ShotSlot> slot) {
  return StartShot(c, slot,
                   ShotStart{kStartExtent, 8, kStartBoxWord, sym::ReleasedShotFlight, sym::ReleasedShotFlashSprites, 0});
}

void LaunchFlash(GuestContext& c, gp<ShotSlot> slot) {
  FlagSprite(c, DrawSprite(c, slot->flash_sprite, slot->flash_x, slot->flash_y, kShotFlashLayer), kFlashMode);
}

// A frame in contact: a spark every fourth one, a puff in the others, and
// the contact flash.
void ShowContact(GuestContext& c, gp<ShotSlot> slot) {
  const int32_t x = slot->x, y = slot->y;
  slot->contact_frames = static_cast<uint8_t>(slot->contact_frames + 1);
  if (slot->contact_frames % kSparkEvery == 0) {
    const int32_t a = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kSparkWidth));
    const int32_t b = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kSparkHeight));
    SpawnShotEffect(c, ShotEffect{kSparkKind, AddWrap(x, ShotPixels(a - kSparkCentre)), AddWrap(y, ShotPixels(b)),
                                  static_cast<uint32_t>(AddWrap(slot->heading.get(), kHalfTurn)), kSparkSpread});
  } else {
    SpawnShotEffect(c, ShotEffect{kPuffKind, x, AddWrap(y, kPuffDrop), static_cast<uint32_t>(slot->speed.get()), 0});
  }
  FlagSprite(c,
             DrawSprite(c,
                        ShotSpriteBase(c, sym::ReleasedShotContactSprites, slot->sprite_set) +
                            static_cast<uint32_t>(slot->frame),
                        x, y, kContactLayer),
             kBrightMode);
}

uint32_t Flight(GuestContext& c, gp<ShotSlot> slot) {
  OpenShotFlightFrame(c, slot, kShotLaunchFrames);

  if (slot->launch_countdown != 0) {
    if (slot->launch_countdown == 1) FollowShotFlash(slot);
    LaunchFlash(c, slot);
    slot->launch_countdown = static_cast<int8_t>(slot->launch_countdown - 1);
    if (slot->launch_countdown == 0) {
      if (const gp<HitShape> box = FirstShotBox(slot)) {
        SizeShotFlightBox(c, sym::ReleasedShotHitBoxes, slot, box);
        box->params.copy_word = 0;
      }
    }
  }

  // In contact the shot moves at an eighth of its speed and hits for a
  // fifth of its damage; the stored speed stays.
  const bool contact = (TakeHitContactFlags(ShotBodyOf(slot)) & kContactBits) != 0;
  const uint32_t heading = static_cast<uint32_t>(slot->heading.get()) & kAngleMask;
  const gp<HitShape> box = FirstShotBox(slot);
  if (!contact) {
    SetShotVelocity(c, slot, slot->speed, heading);
    if (box) box->params.value = static_cast<uint32_t>(slot->damage.get());
  } else {
    SetShotVelocity(c, slot, slot->speed / kContactSpeedDivisor, heading);
    if (box) box->params.value = static_cast<uint32_t>(slot->damage.get()) / kContactDamageDivisor;
    ShowContact(c, slot);
  }

  slot->x = AddWrap(slot->x.get(), slot->vx.get());
  slot->y = AddWrap(slot->y.get(), slot->vy.get());
  if (slot->y >= kFieldEnd) return 0;

  // The drift's velocity words reach only this frame's trail: the next
  // frame takes its velocity from the speed and heading again.
  if (slot->drift_frames != 0) {
    slot->drift_frames = slot->drift_frames - 1;
    slot->speed = AddWrap(slot->speed.get(), kDriftSpeedGain);
    slot->x = AddWrap(slot->x.get(), slot->drift.get());
    slot->vy = AddWrap(slot->vy.get(), kDriftFall);
    if (slot->drift_frames == 0) {
      slot->heading = 0;
      slot->vy = static_cast<int32_t>(static_cast<uint32_t>(slot->speed.get()) << kDriftEndSpeedShift);
      slot->vx = 0;
    }
  }

  StepShotFlightFrame(slot);

  const int32_t x = slot->x, y = slot->y;
  const int32_t set = slot->sprite_set;
  DrawSprite(c, ShotSpriteBase(c, sym::ReleasedShotBodySprites, set) + static_cast<uint32_t>(slot->frame), x, y,
             kBodyLayer);
  FlagSprite(c, DrawSprite(c, ShotSpriteBase(c, sym::ReleasedShotTrailSprites, set), x, SubWrap(y, slot->vy.get()),
                           kBodyLayer),
             kShotGlowMode);
  return 1;
}

// The first hit that reaches the handler scores and ends the shot.
uint32_t Hit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ShotSlot> slot) {
  if (slot->state != kShotFlying) return 1;
  AwardShotHit(c, hit, slot, ShotAward::kPlain);
  if (const gp<HitShape> box = FirstShotBox(slot)) box->enabled = 0;
  slot->started = 0;
  slot->routine = c.Address(sym::ReleasedShotSpent);
  return 1;
}

uint32_t Spent(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    const uint32_t d1 = ShotRandomDraw(c);
    const uint32_t d2 = ShotRandomDraw(c), d3 = ShotRandomDraw(c);
    StartShotDebris(c, slot, kSpentSpeedDivisor, d1);
    SpawnShotSpark(c, slot, static_cast<int32_t>(d2 % 25) - 12, static_cast<int32_t>(d3 % 9), true);
  }
  return RunShotDebrisFrame(c, slot, sym::ReleasedShotDebrisSprites, kBrightMode) ? 1 : 0;
}

}  // namespace released_shots

XRT_GUEST_ROUTINE(sym::CountReleasedShots, CountReleasedShots);
XRT_GUEST_ROUTINE(sym::SpawnReleasedShot, SpawnReleasedShot);
XRT_GUEST_ROUTINE(sym::ReleasedShotStart, released_shots::Start);
XRT_GUEST_ROUTINE(sym::ReleasedShotFlight, released_shots::Flight);
XRT_GUEST_ROUTINE(sym::ReleasedShotLaunchFlash, released_shots::LaunchFlash);
XRT_GUEST_ROUTINE(sym::ReleasedShotHit, released_shots::Hit);
XRT_GUEST_ROUTINE(sym::ReleasedShotSpent, released_shots::Spent);

}  // namespace orvane::module
