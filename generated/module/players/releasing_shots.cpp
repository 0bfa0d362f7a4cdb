// The releasing shot, fired as a batch of up to five members, each with its
// own start offset, speed, heading, turn and hit points, or none of them when
// any member would pass its live limit (its released shots counted with it).
// A member's three-frame launch flash follows the player sideways; then
// every third frame it loses 2 of speed and turns by 8. Its fuse burns from
// frame 10 to 23, and past 23 the member ends and a released shot takes its
// place, on the vertically mirrored heading with the turn as its drift. A
// member whose hit points run out first is destroyed with a sound.

#include <algorithm>

#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

namespace releasing_shots {

constexpr int32_t kLimitCap = 5;
constexpr int32_t kPhaseLast = 23;
constexpr int32_t kSpreadLast = 13;
constexpr int32_t kStartExtent = 8;
constexpr uint32_t kStartBoxWord = 1;
constexpr int32_t kFlashRise = 4 * 0x10000;
constexpr int8_t kLaunchFrames = 3;
// The fuse: frames 10 to 23, the first shown two frames, the others one.
constexpr int8_t kFuseFirstFrame = 10;
constexpr int8_t kFuseLastFrame = 23;
constexpr int8_t kFuseFirstCountdown = 1;
constexpr uint8_t kFuseReload = 0;
// Every third frame: 2 less speed and a turn of 8.
constexpr int32_t kStepFrames = 2;
constexpr int32_t kStepSlowdown = 2;
constexpr int32_t kStepTurn = 8;
constexpr int32_t kHalfTurn = 256;
// The field a member stays in (no top bound).
constexpr int32_t kFieldBottom = 0x1500000;
constexpr int32_t kSpentSpeedDivisor = 4;

constexpr uint32_t kBodyUnderLayer = 0x95;
constexpr uint32_t kBodyLayer = 0x96;
constexpr uint32_t kBodyUnderMode = 0x02138000;
constexpr uint32_t kFuseSprite = 0xB06E;
constexpr uint32_t kFuseMode = 0x02219000;
constexpr uint32_t kFuseColour = 0x00008060;
constexpr ShotSound kKillSound{0x51, 0x1A, 0x11};

// Member k's live limit: lowered to 5 while two players are in play.
int32_t LimitOf(const GuestContext& c, uint32_t level, uint32_t k) {
  return CappedShotLimit(c, ShotEntryHalf(ShotLevelEntry(c, sym::ReleasingShotMembers, level, k, 4), 1), kLimitCap);
}

// A spread heading: every heading but straight down moves away from it by
// the spread (a signed byte).
uint32_t SpreadHeading(int32_t entry_heading, uint8_t spread) {
  const int32_t h = static_cast<int32_t>(static_cast<uint32_t>(entry_heading) & kAngleMask);
  if (h == kHalfTurn) return static_cast<uint32_t>(h);
  const int32_t s = static_cast<int8_t>(spread);
  return static_cast<uint32_t>(h < kHalfTurn ? h - s : h + s) & kAngleMask;
}

void PlaceMember(GuestContext& c, gp<ShotRequest> request, const ShotGroup& group, uint32_t k, uint32_t index,
                 int32_t spread) {
  const uint32_t level = request->level;
  const gp<ShotSlot> slot = group.slot(index);
  ClaimShotSlot(group, slot, k, kFuseFirstFrame, Word(c, sym::ReleasingShotSpreadTable, static_cast<uint32_t>(spread)),
                ShotLevelEntry(c, sym::ReleasingShotSpriteSets, level, k, 8), request);
  slot->countdown = kFuseFirstCountdown;
  slot->reload = kFuseReload;
  const uint32_t offset = ShotLevelEntry(c, sym::ReleasingShotOffsets, level, k, 16);
  slot->x = AddWrap(ShotEntryWord(offset, 0), request->x.get());
  slot->y = AddWrap(ShotEntryWord(offset, 1), request->y.get());
  slot->level = static_cast<uint8_t>(level);
  slot->speed = ShotEntryHalf(ShotLevelEntry(c, sym::ReleasingShotMembers, level, k, 4), 0);
  const uint32_t heading = SpreadHeading(ShotEntryWord(offset, 2), slot->spread);
  slot->heading = static_cast<int32_t>(heading);
  slot->drift = ShotEntryWord(offset, 3);
  slot->step_timer = kStepFrames;
  const uint32_t damage = ShotLevelEntry(c, sym::ReleasingShotDamagePairs, level, k, 8);
  slot->launch_damage = ShotEntryWord(damage, 0);
  slot->damage = ShotEntryWord(damage, 0);
  slot->hit_points = ShotEntryWord(damage, 1);
  SetShotVelocity(c, slot, slot->speed, heading);

  AttachShotBody(c, slot, 0, sym::ReleasingShotHit, sym::ReleasingShotStart);
  slot->spawn_cleared = 0;
}

uint32_t Spawn(GuestContext& c, gp<ShotRequest> request) {
  const uint32_t p = static_cast<uint8_t>(PlayerBlock(request->player_record)->number);
  // A group offset that names no group of the pool places nothing.
  const int64_t group_index = static_cast<int64_t>(p) + request->member.get();
  if (group_index < 0 || group_index >= kReleasingShotShape.groups) return 0;
  const ShotGroup group = ShotGroupOf(c, kReleasingShotShape, static_cast<uint32_t>(group_index));
  const uint32_t level = request->level;
  // A batch size from the level table never runs past the group's five
  // member words.
  const int32_t batch = static_cast<int8_t>(*gp<uint8_t>(c.Address(sym::ReleasingShotBatchSizes) + level));
  const uint32_t n = static_cast<uint32_t>(std::clamp<int32_t>(batch, 0, kReleasingShotShape.members));

  // All or nothing: a member at its live limit, its released shots counted
  // with it, refuses the whole batch.
  int32_t picked[kMaxShotMembers] = {-1, -1, -1, -1, -1};
  uint32_t k = 0;
  for (uint32_t probe = 0; probe < kReleasingShotShape.slots; ++probe) {
    const int32_t index = AdvanceShotProbe(group);
    if (group.slot(static_cast<uint32_t>(index))->state != kShotFree) continue;
    if (k >= n) break;
    const int32_t live = AddWrap(group.live(k).get(), CountReleasedShots(c, p, k));
    if (LimitOf(c, level, k) <= live) return 0;
    picked[k] = index;
    if (++k == n) break;
  }
  if (n == 0 || k < n) return 0;

  AdvanceShotCounter(group.phase(), kPhaseLast);
  const int32_t spread = AdvanceShotCounter(group.spread(), kSpreadLast);
  for (uint32_t member = 0; member < n; ++member) {
    PlaceMember(c, request, group, member, static_cast<uint32_t>(picked[member]), spread);
  }
  return 1;
}

uint32_t Start(GuestContext& c, gp<ShotSlot> slot) {
  // The box sits on the launch flash while the launch lasts.
  return StartShot(c, slot,
                   ShotStart{kStartExtent, 32, kStartBoxWord, sym::ReleasingShotFlight,
                             sym::ReleasingShotFlashSprites, kFlashRise});
}

void LaunchFlash(GuestContext& c, gp<ShotSlot> slot) { DrawMirroredShotFlash(c, slot); }

// The fuse has burnt out: a released shot takes the member's place, on the
// heading mirrored top to bottom, with the member's turn as its drift.
void Release(GuestContext& c, gp<ShotSlot> slot) {
  StackFrame frame(c.ctx, c.base, sizeof(ShotRequest));
  const gp<ShotRequest> request = frame.Alloc<ShotRequest>();
  c.Call(sym::memset, request.address(), 0u, static_cast<uint32_t>(sizeof(ShotRequest)));
  request->player_record = slot->player_record.get();
  request->level = slot->level;
  request->member = slot->member;
  request->released_heading =
      static_cast<int16_t>(static_cast<uint32_t>(SubWrap(kHalfTurn, slot->heading.get())) & kAngleMask);
  request->x = slot->x.get();
  request->y = slot->y.get();
  request->drift = slot->drift.get();
  SpawnReleasedShot(c, request);
}

uint32_t Flight(GuestContext& c, gp<ShotSlot> slot) {
  OpenShotFlightFrame(c, slot, kLaunchFrames);

  if (slot->launch_countdown != 0) {
    if (slot->launch_countdown == 2 || slot->launch_countdown == 1) FollowShotFlash(slot);
    LaunchFlash(c, slot);
    slot->launch_countdown = static_cast<int8_t>(slot->launch_countdown - 1);
    if (slot->launch_countdown == 0) {
      // The launch is over: the box follows the shot with the level's sizes.
      if (const gp<HitShape> box = FirstShotBox(slot)) {
        box->params.position = slot.address() + 8;
        SizeShotFlightBox(c, sym::ReleasingShotHitBoxes, slot, box);
        box->params.copy_word = 0;
      }
    }
  }

  slot->step_timer = slot->step_timer - 1;
  if (slot->step_timer < 0) {
    slot->step_timer = kStepFrames;
    const int32_t speed = SubWrap(slot->speed.get(), kStepSlowdown);
    slot->speed = speed < 1 ? 0 : speed;
    if (slot->drift != 0) {
      const int32_t turn = slot->drift > 0 ? -kStepTurn : kStepTurn;
      slot->heading = static_cast<int32_t>(static_cast<uint32_t>(AddWrap(slot->heading.get(), turn)) & kAngleMask);
    }
    SetShotVelocity(c, slot, slot->speed, static_cast<uint32_t>(slot->heading.get()) & kAngleMask);
  }

  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  const int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  slot->y = y;
  slot->x = x;
  if (!(y < kFieldBottom && x < kShotFieldRight && x > kShotFieldLeft)) return 0;

  slot->countdown = static_cast<int8_t>(slot->countdown - 1);
  if (slot->countdown < 0) {
    slot->countdown = static_cast<int8_t>(slot->reload);
    slot->frame = static_cast<int8_t>(slot->frame + 1);
    if (slot->frame > kFuseLastFrame) {
      Release(c, slot);
      slot->frame = 0;
      return 0;
    }
  }

  const uint32_t f = static_cast<uint32_t>(static_cast<int32_t>(slot->frame));
  const uint32_t body = ShotSpriteBase(c, sym::ReleasingShotBodySprites, slot->sprite_set) + f;
  FlagSprite(c, DrawSprite(c, body, x, y, kBodyUnderLayer), kBodyUnderMode, kNeutralSpriteColour);
  FlagSprite(c, DrawSprite(c, body, x, y, kBodyLayer), kShotGlowMode);
  FlagSprite(c, DrawSprite(c, kFuseSprite + f, x, y, kBodyLayer), kFuseMode, kFuseColour);
  return 1;
}

uint32_t Hit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ShotSlot> slot) {
  return TakeShotHit(c, hit, slot, sym::ReleasingShotSpent, ShotAward::kPlain);
}

uint32_t Spent(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->started == 0) {
    StartShotDebris(c, slot, kSpentSpeedDivisor, ShotRandomDraw(c));
    if (KillGate(c) == 0) {
      KillGate(c) = kShotGateHold;
      PlayShotSound(c, slot->player, kKillSound);
    }
  }
  return RunShotDebrisFrame(c, slot, sym::ReleasingShotDebrisSprites, kShotGlowMode) ? 1 : 0;
}

}  // namespace releasing_shots

XRT_GUEST_ROUTINE(sym::SpawnReleasingShots, releasing_shots::Spawn);
XRT_GUEST_ROUTINE(sym::ReleasingShotStart, releasing_shots::Start);
XRT_GUEST_ROUTINE(sym::ReleasingShotFlight, releasing_shots::Flight);
XRT_GUEST_ROUTINE(sym::ReleasingShotLaunchFlash, releasing_shots::LaunchFlash);
XRT_GUEST_ROUTINE(sym::ReleasingShotHit, releasing_shots::Hit);
XRT_GUEST_ROUTINE(sym::ReleasingShotSpent, releasing_shots::Spent);

}  // namespace orvane::module
