// The chain-hook enemy's core hit handler, its two bursts, the drawing of
// its chain and hook head and the hooks its command script calls
// (chain_hook_enemy.h).
#include "generated/module/enemies/chain_hook_enemy.h"

#include <cstddef>
#include <cstdint>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/bullets/cancel_request.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/enemies/scripted_unit_steps.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace chain_hook_core {
namespace {

constexpr uint32_t kNoDamageContact = 0x400;
constexpr uint32_t kCoreScore = 23450;
constexpr uint32_t kCoreEffectPattern = 6;
// The request a core burst leaves where the library cancels bullets on it.
constexpr uint32_t kCoreRequestWord = 64;
// The chips a burst of the core or the body leaves at the anchor, in
// order; before the last one the spawn parameters are set.
constexpr uint32_t kCoreChipKinds[] = {1, 1, 0, 0, 0};

constexpr uint32_t kCoreBurstRows = 11;

struct HookBurstRow {
  be<uint32_t> kind;
  be<uint32_t> value;
  be<int32_t> dx, dy;
  be<int32_t> speed;
  be<int32_t> direction;  // in eighths
  be<int32_t> start_delay;
  be<uint32_t> chip_kind;
  be<int32_t> chip_count;
};
XRT_CHECK_SIZE(HookBurstRow, 36);
constexpr uint32_t kHookBurstRows = 7;

// The spark each row of the hook's burst throws near the hook.
constexpr uint32_t kSparkKind = 11;
constexpr uint32_t kSparkFlags = 4;
constexpr int32_t kSparkSpeed = 32;
constexpr int32_t kSparkAlpha = 80;
constexpr int32_t kPieceAlpha = 112;

// The chain's sprites as the first two characters' modules have them.
constexpr uint32_t kSegmentShadowSprite = 15721;
constexpr uint32_t kSegmentSprite = 15719;
constexpr uint32_t kHookHeadSprite = 15697;
constexpr uint32_t kHookPlateSprite = 15802;
constexpr uint32_t kShadowColour = 0xC0C0C0;
constexpr uint32_t kHookGhosts = 4;

// The inline generator a burst runs on: its own copy of the seed, each new
// value written back to the seed word.
class BurstSeed {
 public:
  explicit BurstSeed(const GuestContext& c) : word_(Word(c, sym::RandomSeed)), seed_(word_.get()) {}
  uint32_t Next() {
    seed_ = NextSeed(seed_);
    word_ = seed_;
    return seed_ >> 16;
  }

 private:
  be<uint32_t>& word_;
  uint32_t seed_;
};

}  // namespace
}  // namespace chain_hook_core

using namespace chain_hook_core;

void ChainHookBurstCore(GuestContext& c, gp<ChainHookEnemyWork> work, uint32_t pair, int32_t depth, int32_t tag) {
  const gp<ObjectRecord> object(work->owner);
  const gp<ChainHookPoint> p(pair);
  const gp<ChainHookBurstRow> rows(c.Address(sym::ChainHookCoreBurstTable));
  CreationWords& spawn = Creation(c);
  BurstSeed seed(c);
  for (uint32_t i = 0; i < kCoreBurstRows; ++i) {
    const ChainHookBurstRow& r = rows[i];
    const int32_t x = AddWrap(p->x, r.dx);
    const int32_t y = AddWrap(p->y, r.dy);
    SetSpawnPosition(c, x, y);
    spawn.number = static_cast<uint32_t>(depth);
    spawn.kind = r.kind.get();
    const gp<DelayedEffectRecord> piece = ChainHookTakePiece(c, r.kind, depth);
    const int32_t direction = static_cast<int32_t>(r.direction.get() + seed.Next() % 17 - 8);
    if (piece) {
      SetEffectCourse(c, piece, r.speed, direction);
      piece->mirror = r.mirror.get();
    }
    const uint32_t h = seed.Next();
    if (piece) {
      piece->anchor = tag;
      piece->alpha = kPieceAlpha;
      piece->start_delay = static_cast<int32_t>(2 * (static_cast<uint32_t>(r.start_delay.get()) + (h & 1)));
      piece->flags = r.value & 0xFFFF;
    }
    LinkEffectToKill(c, piece, object, work->killer_word, work->killer);

    const int32_t chips = MulWrap(2, r.chips.get());
    if (chips <= 0) continue;
    spawn.number = static_cast<uint32_t>(AddWrap(depth, 1));
    for (int32_t k = 0; k < chips; ++k) {
      SetSpawnPosition(c, x, y);
      spawn.kind = r.chip_kind.get();
      const gp<PooledEffectRecord> chip = ChainHookTakeChip(c, r.chip_kind, AddWrap(depth, 1));
      const uint32_t life = seed.Next() % 81 + 8;
      if (chip) chip->word_26 = static_cast<uint16_t>(life);
    }
  }
}

void ChainHookBurstHook(GuestContext& c, uint32_t pair, int32_t depth) {
  const gp<ChainHookPoint> p(pair);
  const gp<HookBurstRow> rows(c.Address(sym::ChainHookHookBurstTable));
  CreationWords& spawn = Creation(c);
  BurstSeed seed(c);
  for (uint32_t i = 0; i < kHookBurstRows; ++i) {
    const HookBurstRow& r = rows[i];
    const int32_t x = AddWrap(p->x, r.dx);
    const int32_t y = AddWrap(p->y, r.dy);
    SetSpawnPosition(c, x, y);
    const gp<DelayedEffectRecord> piece = ChainHookTakePiece(c, r.kind, depth);
    const int32_t direction = static_cast<int32_t>(static_cast<uint32_t>(r.direction.get()) * 8 + seed.Next() % 17 - 8);
    if (piece) {
      SetEffectCourse(c, piece, r.speed, direction);
      piece->flags = r.value & 0xFFFF;
      piece->anchor = 0;
      piece->alpha = kPieceAlpha;
      piece->start_delay = r.start_delay.get();
    }

    // A spark up to 4 pixels off the hook, thrown a random way.
    const int32_t dx = static_cast<int32_t>(seed.Next() % 9) - 4;
    const int32_t dy = static_cast<int32_t>(seed.Next() % 9) - 4;
    spawn.number = static_cast<uint32_t>(AddWrap(depth, 1));
    SetSpawnPosition(c, AddWrap(p->x, PixelsToFixed(dx)), AddWrap(p->y, PixelsToFixed(dy)));
    spawn.kind = kSparkKind;
    const gp<DelayedEffectRecord> spark = ChainHookTakePiece(c, kSparkKind, AddWrap(depth, 1));
    if (spark) {
      spark->anchor = 0;
      spark->flags = kSparkFlags;
    }
    const uint32_t way = seed.Next() & kAngleMask;
    if (spark) {
      SetEffectCourse(c, spark, kSparkSpeed, static_cast<int32_t>(way));
      spark->alpha = kSparkAlpha;
    }

    const int32_t chips = r.chip_count;
    if (chips <= 0) continue;
    spawn.number = static_cast<uint32_t>(depth);
    for (int32_t k = 0; k < chips; ++k) {
      SetSpawnPosition(c, x, y);
      spawn.kind = r.chip_kind.get();
      ChainHookTakeChip(c, r.chip_kind, depth);
    }
  }
}

namespace chain_hook_core {
namespace {

// Point k of n along the curve through the four links' newest pairs, 16.16.
// The weights add up to 2^21, so a shift by 5 leaves 16.16; x is moved by
// 128 pixels first so that its sum stays positive.
ChainHookPoint ChainCurvePoint(const ChainHookEnemyWork& w, int32_t k, int32_t n) {
  const uint32_t a = n == 1 ? 0 : static_cast<uint32_t>(127 * k / (n - 1));
  const uint32_t b = 128 - a;
  const uint32_t weight[kChainHookLinks] = {b * b * b, 3 * a * b * b, 3 * a * a * b, a * a * a};
  uint32_t x = 0;
  uint32_t y = 0;
  for (uint32_t i = 0; i < kChainHookLinks; ++i) {
    const ChainHookPoint& pair = w.link[i].pair[0];
    x += weight[i] * (static_cast<uint32_t>(pair.x.get()) + 128);
    y += weight[i] * static_cast<uint32_t>(pair.y.get());
  }
  ChainHookPoint point;
  point.x = static_cast<int32_t>((x >> 5) - 0x800000);
  point.y = static_cast<int32_t>(y >> 5);
  return point;
}

// The chain's segments along the curve: each with its shadow (unless it
// hangs loose) and its sprite, graded from dark to normal while the body
// has its normal tint.
void DrawChainSegments(GuestContext& c, gp<ChainHookEnemyWork> work, int32_t n, int32_t depth) {
  const ChainHookEnemyWork& w = *work;
  const uint32_t tint = w.body_tint;
  const gp<ChainHookHookSegment> segments(work.address() + offsetof(ChainHookEnemyWork, hook_segment));
  for (int32_t k = 0; k < n; ++k) {
    ChainHookHookSegment& s = segments[k];
    const ChainHookPoint point = ChainCurvePoint(w, k, n);
    const int32_t divisor = 28 - 2 * k;
    s.x = AddWrap(point.x, 2 * kUnit);
    s.y = AddWrap(point.y, divisor == 0 ? 0 : s.swing / divisor);
    if (s.loose != 0) continue;
    const int32_t layer = AddWrap(depth, k);
    FlagSprite(c,
               DrawSprite(c, BuildSpriteId(kSegmentShadowSprite), AddWrap(s.x, MulWrap(3 * kUnit, k)),
                          SubWrap(s.y, MulWrap(11 * kUnit, k)), static_cast<uint32_t>(layer - 1)),
               kShadowPattern, kShadowColour);
    const gp<SpriteCommand> sprite =
        DrawSprite(c, BuildSpriteId(kSegmentSprite), s.x, s.y, static_cast<uint32_t>(layer));
    if (sprite) sprite->colour = tint == kChainHookNormalTint ? static_cast<uint32_t>(8 * k + 64) * 0x010101 : tint;
  }
}

// The hook's head, faced along the hook's aim (kept within a half turn
// about straight up and mirrored past it), its four fading ghosts and its
// plate; none once the hook has burst.
void DrawHookHead(GuestContext& c, const ChainHookEnemyWork& w, int32_t depth) {
  uint32_t t = w.hook_aim;
  if (t > 384) t = 384;
  if (t < 128) t = 128;
  const int32_t x = AddWrap(AddWrap(w.hook_x, 2 * kUnit), MulWrap(Sine(c, t), 256));
  const int32_t y = AddWrap(AddWrap(w.hook_y, 8 * kUnit), MulWrap(Sine(c, t + 128), 256));
  const bool flip = t > 256;
  const uint32_t frame = (flip ? t - 256 : 256 - t) / 8;
  const gp<int8_t> offset(c.Address(sym::ChainHookHeadOffsets) + 2 * frame);
  const int32_t dx = PixelsToFixed(offset[0]);
  const int32_t head_x = flip ? SubWrap(SubWrap(x, dx), 4 * kUnit) : AddWrap(x, dx);
  const int32_t head_y =
      AddWrap(AddWrap(y, PixelsToFixed(offset[1])), w.segment[kChainHookBodySegments - 1].slot[0].y_offset / 8);
  if (w.hook_burst != 0) return;

  const uint32_t head = BuildSpriteId(kHookHeadSprite) + frame;
  const uint32_t mirror = flip ? kMirrorBit : 0;
  const int32_t plate_x = AddWrap(head_x, 24 * kUnit);
  const int32_t plate_y = SubWrap(head_y, 88 * kUnit);
  const uint32_t below = static_cast<uint32_t>(depth - 1);
  for (uint32_t k = 0; k < kHookGhosts; ++k) {
    const int32_t step = PixelsToFixed(static_cast<int32_t>(k));
    FlagSprite(c, DrawSprite(c, head, SubWrap(plate_x, step), AddWrap(plate_y, step), below),
               kAdditivePatternB | (24 + 8 * k) << kFadeShift | mirror, 0);
  }
  FlagSprite(c, DrawSprite(c, BuildSpriteId(kHookPlateSprite), plate_x, plate_y, below), kShadowPattern);
  const gp<SpriteCommand> sprite = DrawSprite(c, head, head_x, head_y, static_cast<uint32_t>(depth));
  if (!sprite) return;
  sprite->colour = w.body_tint.get();
  MirrorSprite(sprite, flip ? 1 : 0);
}

}  // namespace
}  // namespace chain_hook_core

void ChainHookDrawChain(GuestContext& c, gp<ChainHookEnemyWork> work, int32_t depth) {
  ChainHookEnemyWork& w = *work;
  const int32_t n = static_cast<int32_t>(w.hook_segment_count.get());
  if (n > 0) DrawChainSegments(c, work, n, depth);
  DrawHookHead(c, w, n > 0 ? AddWrap(depth, n) : depth);
}

namespace chain_hook_core {
namespace {

// The request word a core burst sends where the library does so: with a
// chaining killer in a mode above 0 the killer's request, else a plain
// cancel through the bullet manager.
void SendCoreRequest(GuestContext& c, gp<ObjectRecord> object, const ChainHookEnemyWork& w) {
  if (w.killer_word != 0 && static_cast<int32_t>(GameBlock::Current(c)->mode.get()) > 0) {
    RequestBulletCancel(c, kCoreRequestWord, w.killer.get(), w.killer_word.get(), object->free_words[1].get());
    return;
  }
  ApplyBulletRequest(c, kCoreRequestWord, 0, 0);
}

}  // namespace
}  // namespace chain_hook_core

uint32_t ChainHookCoreHitHandler(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<ObjectRecord> object) {
  if ((hit->flags & kNoDamageContact) != 0) return 1;
  const gp<ChainHookEnemyWork> work = ChainHookWorkOf(object);
  ChainHookEnemyWork& w = *work;
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  if (w.core_hit_points <= 0 || w.core_shield != 0) return 1;
  w.core_hit_points = SubWrap(w.core_hit_points, hit->damage);
  if (w.core_hit_points > 0) return 1;

  const int32_t depth = DrawOrderOverride(object, 0);
  AwardKill(c, object, hit, kCoreScore);
  w.cover_close_request = 1;
  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  c.Call(sym::PushSoundCommandC, 6u, 102u, 60u, 50u);
  {
    StackFrame frame(c.ctx, c.base, sizeof(ChainHookPoint));
    const gp<ChainHookPoint> core = frame.Alloc<ChainHookPoint>(1);
    core->x = w.core_x.get();
    core->y = w.core_y.get();
    ChainHookBurstCore(c, work, core.address(), AddWrap(depth, 3), w.debris_tag);
  }
  StartEffectPattern(c, kCoreEffectPattern);

  ChainHookAnchorChips(c, w, depth);
  if (Build().chain_hook_core_request) SendCoreRequest(c, object, w);

  SetEntryActive(gp<HitEntry>(w.hit_entry_a), 0);
  w.second_form = 1;
  return 0;
}

void ChainHookAnchorChips(GuestContext& c, const ChainHookEnemyWork& w, int32_t depth) {
  CreationWords& spawn = Creation(c);
  const uint32_t last = sizeof(kCoreChipKinds) / sizeof(kCoreChipKinds[0]) - 1;
  for (uint32_t i = 0; i <= last; ++i) {
    SetSpawnPosition(c, w.anchor_x, w.anchor_y);
    if (i == last) {
      spawn.kind = 0;
      spawn.number = static_cast<uint32_t>(AddWrap(depth, 1));
    }
    ChainHookTakeChip(c, kCoreChipKinds[i], AddWrap(depth, 1));
  }
}

// ---- [script hooks] --------------------------------------------------------

void ChainHookSetHookMode6(GuestContext&, gp<ObjectRecord> object) { ChainHookWorkOf(object)->hook_mode = 6; }

void ChainHookSendHook(GuestContext&, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t speed) {
  ChainHookEnemyWork& w = *ChainHookWorkOf(object);
  w.hook_target_x = x;
  w.hook_target_y = y;
  w.hook_speed = speed;
  w.hook_speed_row = 0;
  w.hook_mode = 0;
}

void ChainHookRequestCoverClose(GuestContext&, gp<ObjectRecord> object) {
  ChainHookWorkOf(object)->cover_close_request = 1;
}

void ChainHookOpenCover(GuestContext&, gp<ObjectRecord> object) {
  ChainHookWorkOf(object)->cover_state = kChainHookCoverOpening;
}

XRT_GUEST_ROUTINE(sym::ChainHookEnemy_CoreHitHandler, ChainHookCoreHitHandler);
XRT_GUEST_ROUTINE(sym::ChainHookEnemy_BurstCore, ChainHookBurstCore);
XRT_GUEST_ROUTINE(sym::ChainHookEnemy_BurstHook, ChainHookBurstHook);
XRT_GUEST_ROUTINE(sym::ChainHookEnemy_DrawChain, ChainHookDrawChain);
XRT_GUEST_ROUTINE(sym::ChainHookEnemy_SetHookMode6, ChainHookSetHookMode6);
XRT_GUEST_ROUTINE(sym::ChainHookEnemy_SendHook, ChainHookSendHook);
XRT_GUEST_ROUTINE(sym::ChainHookEnemy_RequestCoverClose, ChainHookRequestCoverClose);
XRT_GUEST_ROUTINE(sym::ChainHookEnemy_OpenCover, ChainHookOpenCover);

}  // namespace orvane::module
