// The swoop craft: a child of the three-block core. It flies along its
// spawn direction while a pull that grows every second frame drags it back
// along the reverse of its first aim at the player, so it swoops in, slows
// and turns back, its nose turning toward the pull. In mode 2 it shoots
// aimed bullets once a wait has run out. It breaks up when the core
// signals the end, bursts into three fragments with a parting shot when
// its hit points run out, and leaves once off the screen.
//
// Sections: set-up · update · turn and animate · aimed shot · hit ·
// drawing · release and remove.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/core_children.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/swoop_craft.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace swoop_craft {
namespace {

struct SwoopCraftWork {
  static constexpr uint32_t kSize = 156;

  be<uint32_t> parent_work;
  be<uint32_t> parent;
  be<uint32_t> spawn_word;
  uint8_t unused_12[4];
  be<int32_t> x, y;   // 16.16; the node and the attached entry follow this pair
  be<int32_t> frame;  // 0 to 3
  be<int32_t> frame_countdown;
  be<int32_t> frame_reload;
  be<int32_t> speed;
  be<int32_t> direction;
  be<int32_t> facing;     // 0 to 511; the attached entry follows it
  be<int32_t> first_aim;  // toward the player, fixed at the set-up
  be<int32_t> pull;
  uint8_t unused_56[8];
  be<int32_t> wait_countdown;
  be<int32_t> wait_reload;
  be<int32_t> shot_countdown;
  be<int32_t> shot_reload;
  be<int32_t> shooting;  // 0 while waiting
  be<int32_t> shooting_value;
  uint8_t unused_88[4];
  be<int32_t> hit_points;
  be<uint32_t> object;
  be<int32_t> word_100;
  uint8_t unused_104[4];
  be<uint32_t> scroll_index;
  be<uint32_t> entry;
  be<uint32_t> tint;
  be<int32_t> hit_frames;
  be<int32_t> word_124, word_128;
  uint8_t unused_132[8];
  be<int32_t> word_140;
  uint8_t unused_144[4];
  be<uint32_t> attached;  // the attached entry's serial, 0 for none
  be<uint32_t> mode;
};
XRT_CHECK_OFFSET(SwoopCraftWork, x, 16);
XRT_CHECK_OFFSET(SwoopCraftWork, speed, 36);
XRT_CHECK_OFFSET(SwoopCraftWork, pull, 52);
XRT_CHECK_OFFSET(SwoopCraftWork, wait_countdown, 64);
XRT_CHECK_OFFSET(SwoopCraftWork, shooting_value, 84);
XRT_CHECK_OFFSET(SwoopCraftWork, hit_points, 92);
XRT_CHECK_OFFSET(SwoopCraftWork, scroll_index, 108);
XRT_CHECK_OFFSET(SwoopCraftWork, tint, 116);
XRT_CHECK_OFFSET(SwoopCraftWork, word_140, 140);
XRT_CHECK_OFFSET(SwoopCraftWork, attached, 148);
XRT_CHECK_SIZE(SwoopCraftWork, SwoopCraftWork::kSize);

// The block the attached entry is filled from: it follows the craft's
// position pair and facing word one layer below it.
struct SwoopAttachment {
  be<uint32_t> kind;
  be<uint32_t> position;
  uint8_t unused_8[8];
  be<int32_t> layer;
  uint8_t unused_20[4];
  be<uint32_t> facing;
  uint8_t unused_28[8];
};
XRT_CHECK_OFFSET(SwoopAttachment, layer, 16);
XRT_CHECK_OFFSET(SwoopAttachment, facing, 24);
XRT_CHECK_SIZE(SwoopAttachment, 36);

// The spawn word of the parent record.
constexpr uint32_t kParentParameter = 7;
// The core's link slot the craft watches.
constexpr uint32_t kSignalSlot = 0;

constexpr int32_t kDrawOrder = 125;
constexpr int32_t kBox = 16;
constexpr uint32_t kScrollIndex = 2;
constexpr uint32_t kAttachmentKind = 3;
constexpr int32_t kScreenMargin = 16 * kUnit;
constexpr uint32_t kTurnStep = 4;
constexpr int32_t kLastFrame = 3;
constexpr int32_t kLowHitPoints = 63;
constexpr uint32_t kFrameBlinkBits = 0xE;

// The shooting set-up by mode: hit points, the wait before shooting starts
// and its reload, the shot reload and the value the switch takes.
struct SwoopShooting {
  int32_t hit_points, wait, wait_reload, shot_reload, shooting_value;
};
constexpr SwoopShooting kModeShooting[] = {
    {256, 0, 64, 8, 2},
    {256, 24, 64, 16, 1},
    {80, 8, 64, 8, 3},
};
// Mode 2 without the player-state byte waits long and shoots seldom.
constexpr int32_t kHeldWait = 128, kHeldShotReload = 64;

constexpr int32_t kLowestShotY = 80 * kUnit;
constexpr uint32_t kAimedBulletKind = 17;
constexpr int32_t kAimedSpeed = -16, kAimedHeldSpeed = -26;

constexpr uint32_t kBurstSound = 5;
constexpr uint32_t kBurstSoundArguments[3] = {90, 40, 32};
constexpr uint32_t kPartingBulletKind = 25;
constexpr int32_t kPartingSpeedMode0 = -7;

constexpr uint32_t kBodySprites = 33999;
constexpr uint32_t kShadowLayer = 217;
constexpr uint32_t kGlowPattern = 0x02238000;
constexpr int32_t kThrusterDx = 0x180000, kThrusterDy = -0x580000;

gp<SwoopCraftWork> SwoopWorkOf(gp<ObjectRecord> object) { return gp<SwoopCraftWork>(object->work_address); }
uint32_t SwoopLayer(gp<ObjectRecord> object) { return static_cast<uint32_t>(BaseDrawOrder(object)); }
uint32_t SwoopAddress(gp<SwoopCraftWork> work, size_t offset) { return work.address() + static_cast<uint32_t>(offset); }

// No more hits, and removal at the next frame step.
void SwoopRemove(GuestContext& c, gp<ObjectRecord> object) { EndChild(c, object, SwoopWorkOf(object)->entry); }

// ---- set-up -----------------------------------------------------------------

void SwoopCraftInit(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SwoopCraftWork> work(TakeWorkOrLeave(c, object, SwoopCraftWork::kSize, sym::SwoopCraftInit));
  if (!work) return;
  SwoopCraftWork& w = *work;
  TakeCoreChildSpawn(w, object, kParentParameter);
  w.facing = w.direction.get();
  w.first_aim =
      static_cast<int32_t>(c.Call<uint32_t>(sym::AimAtTargetPlayer, object, object->x.get(), object->y.get()));

  w.word_128 = 1;
  w.object = object.address();
  w.word_100 = 0;
  w.scroll_index = kScrollIndex;
  w.frame_reload = 1;
  w.frame_countdown = 1;
  w.word_124 = 128;
  w.word_140 = 0;
  object->draw_order = kDrawOrder;

  // A full collision list gives no entry: the craft then can't be hit.
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::AddCollisionGroup, 1u, 0u));
  w.entry = entry.address();
  if (entry) {
    entry->context = object.address();
    entry->handler = c.Address(sym::SwoopCraftHit);
    entry->enabled = 1;
    if (const gp<HitShape> node = LayoutCell(entry, 0)) {
      node->params.position = SwoopAddress(work, offsetof(SwoopCraftWork, x));
      node->params.flags = 1;
      node->params.extent_right = kBox;
      node->params.extent_left = kBox;
      node->params.extent_down = kBox;
      node->params.extent_up = kBox;
    }
  }

  const GameBlock block = GameBlock::Current(c);
  const uint32_t mode = block->mode.get();
  w.hit_points = kModeShooting[0].hit_points;
  w.mode = mode;
  if (mode < std::size(kModeShooting)) {
    const SwoopShooting& s = kModeShooting[mode];
    w.hit_points = s.hit_points;
    w.wait_countdown = s.wait;
    w.wait_reload = s.wait_reload;
    w.shot_countdown = 0;
    w.shot_reload = s.shot_reload;
    w.shooting = 0;
    w.shooting_value = s.shooting_value;
    if (mode == 2) {
      if (block->fire_anywhere == 0) {
        w.wait_countdown = kHeldWait;
        w.shot_reload = kHeldShotReload;
      }
      object->second_update = c.Address(sym::SwoopCraftAimedShot);
    } else {
      object->second_update = c.Address(sym::EmptyRoutineSwoopCraft);
    }
  }  // from mode 3 on the spawner's slot +72 stays

  StackFrame frame(c.ctx, c.base, sizeof(SwoopAttachment));
  const gp<SwoopAttachment> attachment = frame.Alloc<SwoopAttachment>();
  attachment->kind = kAttachmentKind;
  attachment->position = SwoopAddress(work, offsetof(SwoopCraftWork, x));
  attachment->layer = static_cast<int32_t>(SwoopLayer(object) - 1);
  attachment->facing = SwoopAddress(work, offsetof(SwoopCraftWork, facing));
  w.attached = c.Call<uint32_t>(sym::AttachObjectEntry, object, attachment);

  SetClassRoutines(c, object, sym::SwoopCraftUpdate, sym::SwoopCraftDraw, sym::ReleaseListedEntryF);
}

// ---- turn and animate -------------------------------------------------------

// The reverse of the first aim: where the pull drags the craft.
uint32_t SwoopPullDirection(const SwoopCraftWork& w) {
  return (static_cast<uint32_t>(w.first_aim.get()) & kAngleMask) ^ 256;
}

void SwoopCraftTurnAndAnimate(GuestContext&, gp<ObjectRecord> object) {
  SwoopCraftWork& w = *SwoopWorkOf(object);
  const uint32_t target = SwoopPullDirection(w);
  const uint32_t current = static_cast<uint32_t>(w.facing.get()) & kAngleMask;
  const uint32_t d = (target - current) & kAngleMask;
  uint32_t facing = target;
  if (d != 0 && d < 256) {
    if (d > kTurnStep) facing = (current + kTurnStep) & kAngleMask;
  } else if (d >= 256) {
    if (512 - d > kTurnStep) facing = (current + 512 - kTurnStep) & kAngleMask;
  }
  w.facing = static_cast<int32_t>(facing & 0xFFFF);

  w.frame_countdown = SubWrap(w.frame_countdown, 1);
  if (w.frame_countdown.get() < 0) {
    w.frame = AddWrap(w.frame, 1);
    w.frame_countdown = w.frame_reload.get();
    if (w.frame.get() > kLastFrame) w.frame = 0;
  }
}

// ---- update -----------------------------------------------------------------

void SwoopCraftUpdate(GuestContext& c, gp<ObjectRecord> object) {
  const gp<SwoopCraftWork> work = SwoopWorkOf(object);
  SwoopCraftWork& w = *work;
  const ParentLinkRecord signal = CoreLinkSignal(w.parent_work, w.parent, kSignalSlot);
  if (signal.enabled.get() != 0) {
    BreakUpOnCoreSignal(c, object, w.x, w.y, SwoopLayer(object), w.speed, static_cast<uint32_t>(w.direction.get()),
                        signal);
    SwoopRemove(c, object);
    return;
  }

  SwoopCraftTurnAndAnimate(c, object);

  const uint32_t d = static_cast<uint32_t>(w.direction.get()) & kAngleMask;
  w.x = AddWrap(w.x, MulWrap(w.speed.get(), Sine(c, d)));
  w.y = AddWrap(w.y, MulWrap(w.speed.get(), Sine(c, d + 128)));
  const GameBlock game = GameBlock::Current(c);
  if (!ModulePaused(c)) w.x = AddWrap(w.x, game.layer_step(w.scroll_index).get());
  const uint32_t counter = Word(c, sym::StageFrameCounter);
  if ((counter & 1) != 0) w.pull = AddWrap(w.pull, 1);
  const uint32_t p = SwoopPullDirection(w);
  w.x = AddWrap(w.x, MulWrap(w.pull.get(), Sine(c, p)));
  w.y = AddWrap(w.y, MulWrap(w.pull.get(), Sine(c, p + 128)));

  if (!InsideChildScreenBox(c, object, w.x, w.y, kScreenMargin)) {
    SwoopRemove(c, object);
    return;
  }

  const gp<HitEntry> entry(w.entry);
  if (!entry) return;
  const uint32_t flags = TakeHitContactFlags(entry);
  w.tint = kPartColour;
  if ((flags & kCellHitFlags) != 0) {
    const int32_t before = w.hit_frames;
    w.hit_frames = AddWrap(before, 1);
    if ((before & 1) != 0) w.tint = kHitFlashColour;
  } else if (w.hit_points.get() <= kLowHitPoints && (counter & kFrameBlinkBits) == 0) {
    w.tint = kLowHealthColour;
  }
}

// ---- aimed shot -------------------------------------------------------------

// Once the wait has run out nothing stops the shooting again: the craft
// shoots every shot_reload + 1 frames for as long as it is below y 80.
void SwoopCraftAimedShot(GuestContext& c, gp<ObjectRecord> object) {
  SwoopCraftWork& w = *SwoopWorkOf(object);
  if (w.y.get() <= kLowestShotY) return;
  if (w.shooting.get() == 0) {
    w.wait_countdown = SubWrap(w.wait_countdown, 1);
    if (w.wait_countdown.get() < 0) {
      w.wait_countdown = w.wait_reload.get();
      w.shooting = w.shooting_value.get();
    }
    return;
  }
  w.shot_countdown = SubWrap(w.shot_countdown, 1);
  if (w.shot_countdown.get() >= 0) return;
  w.shot_countdown = w.shot_reload.get();
  const uint32_t aim = c.Call<uint32_t>(sym::AimAtTargetPlayer, object, w.x.get(), w.y.get());
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  const int32_t speed = GameBlock::Current(c)->fire_anywhere != 0 ? kAimedSpeed : kAimedHeldSpeed;
  c.Call(sym::FireEnemyBulletChecked, object, kAimedBulletKind, w.x.get(), w.y.get(), static_cast<uint32_t>(speed), aim,
         1u);
}

// ---- hit --------------------------------------------------------------------

uint32_t SwoopCraftHit(GuestContext& c, uint32_t hit_address, uint32_t, uint32_t object_address) {
  const gp<ObjectRecord> object(object_address);
  const gp<HitRecord> hit(hit_address);
  SwoopCraftWork& w = *SwoopWorkOf(object);
  const uint32_t layer = SwoopLayer(object);
  if (w.hit_points.get() <= 0) return 1;
  w.hit_points = SubWrap(w.hit_points, hit->damage);
  if (w.hit_points.get() > 0) return 1;

  c.Call(sym::PushSoundCommandB, kBurstSound, kBurstSoundArguments[0], kBurstSoundArguments[1],
         kBurstSoundArguments[2]);
  const int32_t spread = BurstSpread(c.Call<uint32_t>(sym::RandomInt, 14u));
  const uint32_t direction = static_cast<uint32_t>(w.direction.get());

  gp<DelayedEffectRecord> fragment = ThrowFragment(c, w.x, w.y, 4, layer);
  c.Call(sym::SetVelocityFromAngle, fragment, w.speed.get(), direction + static_cast<uint32_t>(4 * spread));
  if (fragment) fragment->alpha = 144;

  fragment = ThrowFragment(c, w.x, w.y, 0, layer);
  c.Call(sym::SetVelocityFromAngle, fragment, w.speed.get() / 2, direction);
  if (fragment) {
    fragment->start_delay = 2;
    fragment->alpha = 80;
  }

  Creation(c).kind = 0;
  Creation(c).number = layer;
  fragment = ThrowFragment(c, w.x, w.y, 0, layer);
  c.Call(sym::SetVelocityFromAngle, fragment, 20u, 8 * c.Call<uint32_t>(sym::RandomInt, 63u));
  if (fragment) {
    fragment->start_delay = 1;
    fragment->alpha = 64;
  }

  // The parting shot needs the player-state byte, and is mode 0's or 1's.
  if (GameBlock::Current(c)->fire_anywhere != 0) {
    if (w.mode.get() == 0) {
      c.Call(sym::FireEnemyBulletChecked, object, kPartingBulletKind, w.x.get(), w.y.get(),
             static_cast<uint32_t>(kPartingSpeedMode0), direction, 1u);
    } else if (w.mode.get() == 1) {
      const uint32_t speed = 1 - Word(c, sym::EmitterShotSpeed).get();
      c.Call(sym::FireEnemyBulletVariant3, object, kPartingBulletKind, w.x.get(), w.y.get(), speed, direction, 1u, 8u,
             1u, 1u);
    }
  }
  SwoopRemove(c, object);
  return 0;
}

// ---- drawing ----------------------------------------------------------------

// 17 directions, those on the left drawn mirrored: the thruster glow above,
// the body, and its shadow layer.
void SwoopCraftDraw(GuestContext& c, gp<ObjectRecord> object) {
  const SwoopCraftWork& w = *SwoopWorkOf(object);
  const uint32_t layer = SwoopLayer(object);
  uint32_t g = (static_cast<uint32_t>(AddWrap(w.facing, 8)) >> 4) & 31;
  const uint32_t mirror = g >= 16 ? 1 : 0;
  if (mirror) g = 32 - g;
  const int8_t step = gp<int8_t>(c.Address(sym::SwoopCraftFrameTable))[w.frame.get()];
  const uint32_t n = 3 * g + static_cast<uint32_t>(static_cast<int32_t>(step));
  const PixelOffset offset = OffsetPairAt(c, sym::SwoopCraftDrawOffsets, n);
  const int32_t x = AddWrap(w.x, mirror ? SubWrap(0, offset.dx) : offset.dx);
  const int32_t y = AddWrap(w.y, offset.dy);
  const uint32_t mirror_bits = mirror << kTopBitsShift;

  DrawChildSprite(c, kBodySprites + n, AddWrap(x, kThrusterDx), AddWrap(y, kThrusterDy), layer - 1,
                  mirror_bits | kGlowPattern, 0);
  DrawChildSprite(c, kBodySprites + n, x, y, layer, mirror_bits, w.tint);
  DrawChildSprite(c, kBodySprites + n, x, y, kShadowLayer, mirror_bits | kGlowPattern, w.tint);
}

// ---- release and remove -----------------------------------------------------

void ReleaseListedEntryF(GuestContext& c, gp<ObjectRecord> object) {
  RemoveChildEntry(c, object, offsetof(SwoopCraftWork, entry));
}

void RemoveWithEntryF(GuestContext& c, gp<ObjectRecord> object) { SwoopRemove(c, object); }

}  // namespace

XRT_GUEST_ROUTINE(sym::SwoopCraftInit, SwoopCraftInit);
XRT_GUEST_ROUTINE(sym::SwoopCraftUpdate, SwoopCraftUpdate);
XRT_GUEST_ROUTINE(sym::SwoopCraftDraw, SwoopCraftDraw);
XRT_GUEST_ROUTINE(sym::SwoopCraftAimedShot, SwoopCraftAimedShot);
XRT_GUEST_ROUTINE(sym::ReleaseListedEntryF, ReleaseListedEntryF);
XRT_GUEST_ROUTINE(sym::WanderingTwinGun_OnRelease, ReleaseListedEntryF);
// The common build's libraries run their own destruction in the hit's place.
ORVANE_ROUTINE_VERSIONS(sym::SwoopCraftHit, &BuildDescriptor::shared_common_routines, &SwoopCraftHit,
                        &ShotDamageBurst);
XRT_GUEST_ROUTINE(sym::SwoopCraftTurnAndAnimate, SwoopCraftTurnAndAnimate);
XRT_GUEST_ROUTINE(sym::RemoveWithEntryF, RemoveWithEntryF);

}  // namespace swoop_craft
}  // namespace orvane::module
