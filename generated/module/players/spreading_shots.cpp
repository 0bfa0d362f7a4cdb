// The spreading shots (a group per player): each member flies straight for
// its delay and then opens into a fan of sprites to both sides whose width
// grows frame by frame to its full 128, the hit box growing with it while the
// stage frame counter allows. For its first two frames a member deals three
// times its damage; a member whose hit points run out breaks into eight
// frames of debris, stronger and slower to fade when hit in its launch.

#include "generated/module/build/routine_versions.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/shot_steps.h"
#include "generated/module/players/shot_units.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

namespace spreading_shots {

// A slot's side block: the fan's width (0 to 128), the delay before it
// opens, and the side toggle of the spawn that placed it.
struct SideBlock {
  be<int16_t> width;
  be<uint16_t> delay;
  be<int32_t> side;
};
XRT_CHECK_OFFSET(SideBlock, delay, 2);
XRT_CHECK_OFFSET(SideBlock, side, 4);
XRT_CHECK_SIZE(SideBlock, kSpreadingShotSideBytes);

// A sprite set's fan: its elements' list and count; an element is a sprite
// id base and a signed distance from the shot (0: the shot itself).
struct FanPattern {
  be<uint32_t> elements;
  be<int32_t> count;
};
XRT_CHECK_SIZE(FanPattern, 8);
struct FanElement {
  be<int32_t> sprite;
  be<int32_t> distance;
};
XRT_CHECK_SIZE(FanElement, 8);

constexpr int32_t kLimitCap = 4;
constexpr int32_t kPhaseLast = 2, kSpreadLast = 13;
constexpr uint32_t kLaunchDamagePercent = 300;
constexpr ShotSound kLaunchSound{73, 10, 16};
constexpr ShotSound kKillSound{74, 44, 17};

constexpr int16_t kFullWidth = 128;
// The fan's elements open a little more than a quarter turn to either side
// of its base angle; a shot heading back mirrors the angle.
constexpr int32_t kFanTurn = 160;
constexpr int32_t kBackHeading = 256;
constexpr uint32_t kBodyColour = 0x00A080FF;
constexpr uint32_t kEchoColour = 0x00404080;
constexpr uint32_t kFlashMode = 0x02138000;
constexpr uint32_t kLaunchGlowSprite = 403;
constexpr uint32_t kLaunchGlowColour = 0x00608020;
constexpr uint32_t kDebrisEchoMode = 0x02130000;
constexpr uint32_t kDebrisGlowSprite = 407;
constexpr uint32_t kDebrisGlowLayer = 153;

gp<SideBlock> SideOf(gp<ShotSlot> slot) { return gp<SideBlock>(slot->side_block.get()); }
uint32_t Flip(gp<ShotSlot> slot) { return slot->heading >= kBackHeading ? 1u : 0u; }

// ---- Spawn ---------------------------------------------------------------------

// A member's live limit: lowered to 4 while two players are in play, or (the
// common build) the table's limit alone.
int32_t CappedLimit(const GuestContext& c, int32_t limit) { return CappedShotLimit(c, limit, kLimitCap); }
int32_t TableLimit(const GuestContext&, int32_t limit) { return limit; }

uint32_t Spawn(GuestContext& c, gp<ShotRequest> request) {
  const ShotUnitShape shape = SpreadingShotShapeOfBuild();
  // An owner that names no group of the pool places nothing.
  const int64_t owner = CarrierShotOwnerOf(c, request);
  if (owner < 0 || owner >= shape.groups) return 1;
  const ShotGroup group = ShotGroupOf(c, shape, static_cast<uint32_t>(owner));
  const uint32_t level = request->level;

  const int32_t batch = static_cast<int8_t>(*gp<uint8_t>(c.Address(sym::SpreadingShotBatchSizes) + level));
  auto limit = [&](uint32_t k) {
    const int32_t table = ShotEntryHalf(ShotLevelEntry(c, sym::SpreadingShotMembers, level, k, 4), 1);
    return RunVersion<&CappedLimit, &TableLimit>(Build().carrier_shots, c, table);
  };
  const ShotPicks picks = SearchShotSlots(group, batch, limit);
  const int32_t phase = AdvanceShotCounter(group.phase(), kPhaseLast);
  const int32_t spread = AdvanceShotCounter(group.spread(), kSpreadLast);
  group.side_toggle() = SubWrap(group.side_toggle().get(), 1) & 1;

  const uint32_t fan_step = c.Address(sym::SpreadingShotFanSteps) + 8 * level;
  for (uint32_t k = 0; k < picks.members; ++k) {
    if (picks.slot[k] < 0) continue;
    const gp<ShotSlot> slot = group.slot(static_cast<uint32_t>(picks.slot[k]));
    ClaimShotSlot(group, slot, k, phase,
                  Word(c, sym::SpreadingShotSpreadTable, static_cast<uint32_t>(spread)).get(),
                  ShotLevelEntry(c, sym::SpreadingShotSpriteSets, level, k, 8), request);
    const gp<SideBlock> side = SideOf(slot);
    side->width = 0;
    side->delay = static_cast<uint16_t>(ShotEntryWord(fan_step, 0));
    side->side = group.side_toggle().get();
    slot->level = static_cast<uint8_t>(level);

    const uint32_t offset = ShotLevelEntry(c, sym::SpreadingShotOffsets, level, k, 12);
    slot->x = AddWrap(request->x.get(), ShotEntryWord(offset, 0));
    slot->y = AddWrap(request->y.get(), ShotEntryWord(offset, 1));
    const int32_t speed = ShotEntryHalf(ShotLevelEntry(c, sym::SpreadingShotMembers, level, k, 4), 0);
    slot->speed = speed;
    const uint32_t heading = static_cast<uint32_t>(ShotEntryWord(offset, 2)) & kAngleMask;
    slot->heading = static_cast<int32_t>(heading);
    SetShotDamage(slot, ShotLevelEntry(c, sym::SpreadingShotDamagePairs, level, k, 8), kLaunchDamagePercent);
    SetShotVelocity(c, slot, speed, heading);
    AttachShotBody(c, slot, 0, sym::SpreadingShotHit, sym::SpreadingShotStart);
  }

  // One launch sound a call, placed or not, while neither gate holds; its
  // slot follows the group's owner.
  if (LaunchGate(c) == 0 && KillGate(c) == 0) {
    LaunchGate(c) = kShotGateHold;
    PlayShotSound(c, static_cast<uint32_t>(owner), kLaunchSound);
  }
  return 1;
}

uint32_t Start(GuestContext& c, gp<ShotSlot> slot) {
  slot->flash_x = slot->x.get();
  slot->flash_y = slot->y.get();
  slot->started = 0;
  slot->routine = c.Address(sym::SpreadingShotFlight);
  slot->flash_sprite = static_cast<uint16_t>(ShotSpriteBase(c, sym::SpreadingShotFlashSprites, slot->sprite_set) +
                                             static_cast<int8_t>(slot->variant));
  return 1;
}

// ---- Flight --------------------------------------------------------------------

void LaunchFlash(GuestContext& c, gp<ShotSlot> slot) {
  const int32_t x = slot->flash_x, y = slot->flash_y;
  FlagSprite(c, DrawSprite(c, slot->flash_sprite, x, y, kShotFlashLayer), Flip(slot) << kTopBitsShift | kFlashMode);
  FlagSprite(c, DrawSprite(c, kLaunchGlowSprite + slot->level, x, y, kShotFlashLayer), kShotGlowMode,
             kLaunchGlowColour);
}

// The launch's own step: two frames with the flash, which on the second
// follows the player's own movement.
void StepLaunch(GuestContext& c, gp<ShotSlot> slot) {
  if (slot->launch_countdown == 1) {
    slot->flash_x = AddWrap(slot->flash_x.get(), PlayerBlock(slot->player_record).own_move_x().get());
  }
  LaunchFlash(c, slot);
}

// The body as the fan's centre element or the flying shot draws it, with
// its echo one step behind where `echo` is set.
void DrawBody(GuestContext& c, gp<ShotSlot> slot, uint32_t id, bool echo) {
  const int32_t x = slot->x, y = slot->y;
  const gp<SpriteCommand> body = DrawSprite(c, id, x, y, kShotLayer);
  MirrorSprite(body, Flip(slot));
  if (body) body->colour = kBodyColour;
  if (!echo) return;
  FlagSprite(c, DrawSprite(c, id, SubWrap(x, slot->vx.get()), SubWrap(y, slot->vy.get()), kShotLayer),
             Flip(slot) << kTopBitsShift | kShotGlowMode, kEchoColour);
}

// The delay before the fan opens: counted down under the body and its echo,
// or held with the body alone.
void CountDelay(GuestContext& c, gp<ShotSlot> slot, uint32_t id) {
  const gp<SideBlock> side = SideOf(slot);
  side->delay = static_cast<uint16_t>(side->delay - 1);
  DrawBody(c, slot, id, true);
}
void HoldDelay(GuestContext& c, gp<ShotSlot> slot, uint32_t id) { DrawBody(c, slot, id, false); }

void DrawFan(GuestContext& c, gp<ShotSlot> slot) {
  const gp<SideBlock> side = SideOf(slot);
  const int32_t set = slot->sprite_set;
  int32_t width = side->width;
  if (width < kFullWidth) {
    width = AddWrap(width, ShotEntryWord(c.Address(sym::SpreadingShotFanSteps) + 8 * slot->level, 1));
    if (width >= kFullWidth) width = kFullWidth;
    side->width = static_cast<int16_t>(width);
  }
  const int32_t sine = Sine(c, static_cast<uint32_t>(width));

  // The box grows with the fan on the frames the stage counter allows.
  const gp<HitShape> box = FirstShotBox(slot);
  if ((Word(c, sym::StageFrameCounter).get() & 1) != 0 && box) {
    const int32_t growth = static_cast<int32_t>(Word(c, sym::SpreadingShotBoxGrowth, static_cast<uint32_t>(set)).get());
    const int32_t ext = static_cast<int32_t>(static_cast<uint32_t>(MulWrap(sine, growth)) << 4) / 65536;
    const uint32_t sizes = ShotLevelEntry(c, sym::SpreadingShotHitBoxes, slot->level, slot->member, 8);
    box->params.extent_right = AddWrap(ShotEntryWord(sizes, 0), ext);
    box->params.extent_left = AddWrap(ShotEntryWord(sizes, 0), ext);
    box->params.extent_down = AddWrap(ShotEntryWord(sizes, 1), ext);
    box->params.extent_up = AddWrap(ShotEntryWord(sizes, 1), ext);
  }

  int32_t base_angle = static_cast<int32_t>(Word(c, sym::SpreadingShotFanAngles, static_cast<uint32_t>(set)).get());
  if (slot->heading > kBackHeading) base_angle = SubWrap(512, base_angle);
  const gp<FanPattern> pattern(c.Address(sym::SpreadingShotFanPatterns) + 8 * static_cast<uint32_t>(set));
  const uint32_t flip = Flip(slot);
  for (int32_t i = 0; i < pattern->count; ++i) {
    const gp<FanElement> element(pattern->elements + 8 * static_cast<uint32_t>(i));
    const uint32_t id = static_cast<uint32_t>(element->sprite.get()) + static_cast<uint32_t>(slot->frame);
    const int32_t d = element->distance;
    if (d == 0) {
      DrawBody(c, slot, id, true);
      continue;
    }
    const uint32_t a = static_cast<uint32_t>(d > 0 ? AddWrap(base_angle, kFanTurn) : SubWrap(base_angle, kFanTurn)) &
                       kAngleMask;
    const int32_t reach = d > 0 ? MulWrap(sine, d) : SubWrap(0, MulWrap(sine, d));
    const int32_t m = static_cast<int32_t>(static_cast<uint32_t>(reach) << 8) / 65536;
    const gp<SpriteCommand> sprite =
        DrawSprite(c, id, AddWrap(slot->x.get(), MulWrap(m, Sine(c, a))),
                   AddWrap(slot->y.get(), MulWrap(m, Sine(c, a + 128))), kShotLayer);
    MirrorSprite(sprite, flip);
    if (sprite) sprite->colour = kBodyColour;
  }
}

uint32_t Flight(GuestContext& c, gp<ShotSlot> slot) {
  // The box is set up on the first frame, dealing the launch damage.
  if (BeginCarrierShotFrame(c, slot, kShotLaunchFrames)) {
    if (const gp<HitShape> box = FirstShotBox(slot)) {
      const uint32_t sizes = ShotLevelEntry(c, sym::SpreadingShotHitBoxes, slot->level, slot->member, 8);
      SizeShotBox(box, ShotEntryWord(sizes, 0), ShotEntryWord(sizes, 1), slot->launch_damage);
      box->params.position = slot.address() + 8;
    }
    if (const gp<HitEntry> body = ShotBodyOf(slot)) body->enabled = 1;
  }

  if (slot->launch_countdown != 0 && StepCarrierShotLaunch<&StepLaunch, &LaunchFlash>(c, slot)) {
    if (const gp<HitShape> box = FirstShotBox(slot)) box->params.value = static_cast<uint32_t>(slot->damage.get());
  }

  const int32_t x = AddWrap(slot->x.get(), slot->vx.get());
  const int32_t y = AddWrap(slot->y.get(), slot->vy.get());
  slot->x = x;
  slot->y = y;
  if (!ShotInsideField(x, y)) return 0;

  StepShotFlightFrame(slot);

  if (SideOf(slot)->delay != 0) {
    const uint32_t id = ShotSpriteBase(c, sym::SpreadingShotBodySprites, slot->sprite_set) +
                        static_cast<uint32_t>(slot->frame);
    RunVersion<&CountDelay, &HoldDelay>(Build().spreading_shot_delay, c, slot, id);
    return 1;
  }
  DrawFan(c, slot);
  return 1;
}

// ---- Hit and spent ----------------------------------------------------------------

uint32_t Hit(GuestContext& c, gp<HitRecord> hit, uint32_t, gp<ShotSlot> slot) {
  return TakeShotHit(c, hit, slot, sym::SpreadingShotSpent, ShotAward::kMarked);
}

// The debris of a shot hit in its launch and of one hit later: the first
// echo's fade level and its drop to the second, the echoes' colour, the
// glow's drop below the shot and its colour.
struct DebrisLook {
  uint32_t fade, fade_drop, echo_colour;
  int32_t glow_y;
  uint32_t glow_colour;
};
constexpr DebrisLook kLaunchDebris{128, 24, 0x00C080DF, 0x80000, 0x00802000};
constexpr DebrisLook kLateDebris{8, 2, 0x00080808, 0, 0x00208060};

uint32_t Spent(GuestContext& c, gp<ShotSlot> slot) {
  const bool in_launch = slot->launch_countdown != 0;
  if (slot->started == 0) {
    if (const gp<HitShape> box = FirstShotBox(slot)) box->enabled = 0;
    slot->started = 1;
    if (in_launch) {
      slot->speed = slot->speed / 2;
    } else {
      // One more step, then back the way it came, slowly.
      slot->x = AddWrap(slot->x.get(), slot->vx.get());
      slot->y = AddWrap(slot->y.get(), slot->vy.get());
      slot->heading = AddWrap(slot->heading.get(), kBackHeading);
      slot->speed = slot->speed / 8;
    }
    const uint32_t d1 = ShotRandomDraw(c);
    const uint32_t d2 = ShotRandomDraw(c), d3 = ShotRandomDraw(c);
    const uint32_t jittered =
        static_cast<uint32_t>(AddWrap(slot->heading.get(), 2 * static_cast<int32_t>(d1 % 10) - 8));
    SetShotVelocity(c, slot, slot->speed, jittered & kAngleMask);
    slot->frame = 0;
    slot->countdown = 0;
    slot->reload = 0;
    slot->state = kShotSpent;
    SpawnShotSpark(c, slot, static_cast<int32_t>(d2 % 25) - 12, static_cast<int32_t>(d3 % 9), true);
    if (KillGate(c) == 0) {
      KillGate(c) = kShotGateHold;
      PlayShotSound(c, slot->player, kKillSound);
    }
  }
  slot->x = AddWrap(slot->x.get(), slot->vx.get());
  slot->y = AddWrap(slot->y.get(), slot->vy.get());

  const DebrisLook& look = in_launch ? kLaunchDebris : kLateDebris;
  const int32_t x = slot->x, y = slot->y;
  const uint32_t id =
      ShotSpriteBase(c, sym::SpreadingShotDebrisSprites, slot->sprite_set) + static_cast<uint32_t>(slot->frame);
  const gp<SpriteCommand> debris = DrawSprite(c, id, x, y, kShotDebrisLayer);
  if (debris) debris->colour = kBodyColour;
  uint32_t fade = look.fade;
  for (int32_t j = 1; j <= 2; ++j) {
    const uint32_t mode = (fade & 255) << kFadeShift | static_cast<uint32_t>(j & 1) << kTopBitsShift | kDebrisEchoMode;
    FlagSprite(c,
               DrawSprite(c, id, AddWrap(x, MulWrap(j, slot->vx.get())), AddWrap(y, MulWrap(j, slot->vy.get())),
                          kShotDebrisLayer),
               mode, look.echo_colour);
    fade -= look.fade_drop;
  }
  FlagSprite(c, DrawSprite(c, kDebrisGlowSprite, x, AddWrap(y, look.glow_y), kDebrisGlowLayer), kShotGlowMode,
             look.glow_colour);

  return StepShotDebrisFrame(slot) ? 1 : 0;
}

}  // namespace spreading_shots

XRT_GUEST_ROUTINE(sym::SpawnSpreadingShots, spreading_shots::Spawn);
XRT_GUEST_ROUTINE(sym::SpreadingShotStart, spreading_shots::Start);
XRT_GUEST_ROUTINE(sym::SpreadingShotFlight, spreading_shots::Flight);
XRT_GUEST_ROUTINE(sym::SpreadingShotLaunchFlash, spreading_shots::LaunchFlash);
XRT_GUEST_ROUTINE(sym::SpreadingShotHit, spreading_shots::Hit);
XRT_GUEST_ROUTINE(sym::SpreadingShotSpent, spreading_shots::Spent);

}  // namespace orvane::module
