// The chain-hook enemy's init and the hit handler of its body (hit entry B):
// the work area, both hit entries, the starting values of the body, the
// gun mounts, the chain and the game mode's attacks, and the body's
// destruction (chain_hook_enemy.h).
#include <cstddef>
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/enemies/chain_hook_enemy.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/enemy_41cd_kills.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/kill_score.h"
#include "generated/module/objects/object_overlays.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace chain_hook_init {
namespace {

constexpr int32_t kDrawDepthBase = 130;
constexpr uint32_t kHitGroup = 0;
constexpr int32_t kRestingAngle = 256;
constexpr int32_t kHookDrop = 132 * kUnit;  // the hook starts this far below the body
constexpr uint32_t kHookRestingMode = 6;
constexpr int32_t kBodyHitPoints = 61696, kCoreHitPoints = 24832;
constexpr int32_t kBodyHitPointsMode2 = 51200, kCoreHitPointsMode2 = 26624;

// The first phase of every sixth body slot (slot 0 of each segment), from
// the top; the sixth segment's keeps 0.
constexpr uint32_t kSegmentPhases[kChainHookBodySegments] = {476, 432, 388, 344, 300, 0,   304, 208, 308,
                                                             312, 256, 302, 212, 210, 305, 212, 652};
// The chain's segments start 44 phase units apart.
constexpr uint32_t kHookSegmentPhase = 212, kHookSegmentPhaseStep = 44;

// The attacks' starting values by game mode (0 to 2), each for the
// player-state byte clear and set.
struct ModeValues {
  be<int32_t> ChainHookEnemyWork::*word;
  int32_t mode[3][2];
};
constexpr ModeValues kModeValues[] = {
    {&ChainHookEnemyWork::cannon_step_timer, {{16, 16}, {16, 16}, {16, 16}}},
    {&ChainHookEnemyWork::cannon_step_interval, {{2, 2}, {2, 2}, {2, 2}}},
    {&ChainHookEnemyWork::hook_gun_delay, {{64, 64}, {64, 64}, {64, 64}}},
    {&ChainHookEnemyWork::hook_gun_rest_timer, {{0, 0}, {0, 0}, {0, 0}}},
    {&ChainHookEnemyWork::hook_gun_rest, {{48, 48}, {64, 64}, {64, 64}}},
    {&ChainHookEnemyWork::hook_gun_interval, {{2, 2}, {6, 6}, {6, 6}}},
    {&ChainHookEnemyWork::hook_gun_burst_size, {{64, 64}, {16, 16}, {8, 16}}},
    {&ChainHookEnemyWork::volley_rest_timer, {{32, 32}, {32, 32}, {32, 32}}},
    {&ChainHookEnemyWork::volley_rest, {{32, 32}, {47, 32}, {32, 32}}},
    {&ChainHookEnemyWork::volley_tick_interval, {{8, 8}, {3, 3}, {1, 1}}},
    {&ChainHookEnemyWork::volley_length, {{2, 2}, {2, 5}, {6, 12}}},
    {&ChainHookEnemyWork::volley_aim_step, {{0, 0}, {0, 0}, {1, 1}}},  // mode 2: its sign is drawn
    {&ChainHookEnemyWork::cannon_rest_timer, {{0, 0}, {0, 0}, {0, 0}}},
    {&ChainHookEnemyWork::cannon_rest, {{12, 12}, {16, 16}, {4, 4}}},
    {&ChainHookEnemyWork::cannon_interval, {{8, 8}, {8, 8}, {8, 8}}},
    {&ChainHookEnemyWork::cannon_burst_size, {{1, 1}, {1, 1}, {1, 1}}},
    {&ChainHookEnemyWork::gun_b_rest_timer, {{32, 32}, {32, 32}, {32, 32}}},
    {&ChainHookEnemyWork::gun_b_rest, {{40, 40}, {40, 40}, {40, 40}}},
    {&ChainHookEnemyWork::gun_b_long_rest, {{40, 40}, {40, 40}, {40, 40}}},
    {&ChainHookEnemyWork::gun_b_interval, {{4, 4}, {4, 4}, {4, 4}}},
    {&ChainHookEnemyWork::gun_b_burst_size, {{1, 2}, {4, 4}, {2, 4}}},
    {&ChainHookEnemyWork::gun_b_bursts_left, {{5, 5}, {5, 5}, {5, 5}}},
    {&ChainHookEnemyWork::gun_b_bursts_per_cycle, {{5, 5}, {5, 5}, {5, 5}}},
    {&ChainHookEnemyWork::gun_a_timer, {{0, 0}, {0, 0}, {0, 0}}},
    {&ChainHookEnemyWork::gun_a_interval, {{2, 2}, {8, 8}, {8, 8}}},
    {&ChainHookEnemyWork::gun_a_burst_size, {{2, 4}, {1, 1}, {1, 1}}},
};
constexpr uint32_t kAttackModes = 3;
constexpr uint32_t kDrawnSignBit = 1u << 16;

// The gun mounts' offsets from the body, one (dx, dy) pair each.
struct MountOffset {
  be<int32_t> dx, dy;
};
XRT_CHECK_SIZE(MountOffset, 8);

// Gives up the init: the entries taken so far are handed back and the
// object is enlisted for removal, so that nothing is left to call the hit
// handlers on a record that is freed and reused.
void LeaveWithoutHitEntries(GuestContext& c, gp<ObjectRecord> object, const ChainHookEnemyWork& w) {
  RetireHitEntry(c, gp<HitEntry>(w.hit_entry_a));
  RetireHitEntry(c, gp<HitEntry>(w.hit_entry_b));
  c.Call(sym::EnlistObject, object);
}

// Box `k` of an entry: kind 1, its reach, its y offset and the pair it
// follows. False for a box the entry lacks.
bool SetUpBox(gp<HitEntry> entry, uint32_t k, const UnitBox& reach, uint32_t y_offset, uint32_t follows) {
  const gp<HitShape> shape = LayoutCell(entry, k);
  if (!shape) return false;
  HitShapeParams& p = shape->params;
  p.flags = kChainHookBoxPower;
  SetBoxReach(p, reach);
  p.offset_word_y = y_offset;
  p.position = follows;
  return true;
}

// A hit entry of `boxes` boxes in the enemy's group, handled by `handler`
// with the object record; 0 without one.
gp<HitEntry> TakeHitEntry(GuestContext& c, gp<ObjectRecord> object, uint32_t boxes, CodeSymbol handler) {
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, boxes, kHitGroup));
  if (!entry) return entry;
  entry->context = object.address();
  entry->handler = c.Address(handler);
  entry->enabled = 1;
  return entry;
}

// Both hit entries: A (the core, one box following core x/y) and B (the
// body, two boxes following the anchor). False when one of them or a box
// could not be had.
bool TakeHitEntries(GuestContext& c, gp<ObjectRecord> object, gp<ChainHookEnemyWork> work) {
  ChainHookEnemyWork& w = *work;
  const gp<HitEntry> a = TakeHitEntry(c, object, kChainHookCoreBoxes, sym::ChainHookEnemy_CoreHitHandler);
  w.hit_entry_a = a.address();
  if (!a) return false;
  const uint32_t core = work.address() + offsetof(ChainHookEnemyWork, core_x);
  if (!SetUpBox(a, 0, kChainHookCoreBox, 0, core)) return false;

  const gp<HitEntry> b = TakeHitEntry(c, object, kChainHookBodyBoxes, sym::HitLargeEnemyCore);
  w.hit_entry_b = b.address();
  if (!b) return false;
  const uint32_t anchor = work.address() + offsetof(ChainHookEnemyWork, anchor_x);
  for (uint32_t k = 0; k < kChainHookBodyBoxes; ++k) {
    if (!SetUpBox(b, k, kChainHookBodyBox[k], kChainHookBodyBoxYOffset[k], anchor)) return false;
  }
  return true;
}

// The attacks' starting values of game mode 0, 1 or 2; mode 2 also has a
// tougher body, a weaker core, a wider core box and a drawn sign for the
// volleys' aim step.
void SetModeValues(GuestContext& c, gp<ObjectRecord> object, ChainHookEnemyWork& w, uint32_t mode, bool state) {
  Word(c, sym::HoldFireWordB) = 1;
  for (const ModeValues& row : kModeValues) w.*row.word = row.mode[mode][state ? 1 : 0];
  if (mode == 2) {
    w.body_hit_points = kBodyHitPointsMode2;
    w.body_start_hit_points = kBodyHitPointsMode2;
    w.core_hit_points = kCoreHitPointsMode2;
    if (const gp<HitShape> box = FindCell(gp<HitEntry>(w.hit_entry_a), 0)) {
      box->params.extent_right = kChainHookCoreBoxMode2.right;
      box->params.extent_left = kChainHookCoreBoxMode2.left;
    }
    w.volley_aim_step = (AdvanceRandomSeed(c) & kDrawnSignBit) != 0 ? -1 : 1;
  }
  SetModeRoutine(c, object, mode, sym::ChainHookEnemy_AttackMode0, sym::ChainHookEnemy_AttackMode1,
                 sym::ChainHookEnemy_AttackMode2);
}

}  // namespace

// ---- [init] ----------------------------------------------------------------

void InitLargeEnemy(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap, or without both hit entries and their boxes,
  // the object is enlisted and the init goes no further.
  const gp<ChainHookEnemyWork> work(TakeWorkOrLeave(c, object, kChainHookWorkSize, sym::InitLargeEnemy));
  if (!work) return;
  ChainHookEnemyWork& w = *work;
  w.owner = object.address();
  if (!TakeHitEntries(c, object, work)) {
    LeaveWithoutHitEntries(c, object, w);
    return;
  }

  object->draw_order = kDrawDepthBase;
  w.anchor_x = object->x.get();
  w.anchor_y = object->y.get();
  StartScriptNow(c, object, sym::ChainHookEnemy_AnimEvent);

  w.cover_timer = 1;
  w.cover_step_interval = 1;
  w.gun_aim_interval = 1;
  w.cover_angle = kRestingAngle;
  w.core_x = w.anchor_x.get();
  w.core_y = w.anchor_y.get();
  w.debris_tag = LayerIndex(object);

  const int32_t x = w.anchor_x, y = w.anchor_y;
  const gp<MountOffset> offsets(c.Address(sym::ChainHookMountOffsets));
  for (uint32_t i = 0; i < kChainHookMounts; ++i) {
    ChainHookMount& m = w.mount[i];
    m.x = AddWrap(x, offsets[i].dx);
    m.y = AddWrap(y, offsets[i].dy);
    m.aim = w.anim_cell.get();
    m.aim_timer = w.gun_aim_interval.get();
  }

  w.hook_direction = kRestingAngle;
  w.hook_aim = kRestingAngle;
  w.hook_y = AddWrap(y, kHookDrop);
  w.core_shield = 0;
  w.hook_x = x;
  w.hook_mode = kHookRestingMode;
  for (ChainHookPoint& p : w.history) {
    p.x = x;
    p.y = y;
  }
  for (uint32_t k = 0; k < kChainHookBodySegments; ++k) w.segment[k].slot[0].phase = kSegmentPhases[k];
  for (uint32_t k = 0; k < kChainHookHookSegments; ++k) {
    w.hook_segment[k].phase = kHookSegmentPhase + kHookSegmentPhaseStep * k;
  }

  c.Call(sym::ChainHookEnemy_DefaultsSetup, object);

  w.body_hit_points = kBodyHitPoints;
  w.body_start_hit_points = kBodyHitPoints;
  w.core_hit_points = kCoreHitPoints;
  // The mode's values, some of them by the player-state byte. Read one way,
  // the libraries other than the first character's abnormal one behave as
  // that one does with the byte set and never read it, so this init would
  // take the set byte's values there. Read the other way, the init is one
  // routine in every library, whose own steps read the mode and the byte
  // and apply the table; the other libraries' accounts of this enemy give
  // it no init of their own and say nothing of the byte. The init's own
  // steps are its account, so every library reads the byte here; the rule
  // of never reading it belongs to those libraries' own versions of the
  // enemy's routines (its attack motions).
  const GameBlock game = GameBlock::Current(c);
  const uint32_t mode = game->mode;
  if (mode < kAttackModes) SetModeValues(c, object, w, mode, game->fire_anywhere != 0);

  w.body_full_hit_points = w.body_hit_points.get();
  SetClassRoutines(c, object, sym::ChainHookEnemy_Update, sym::DrawLargeEnemy, sym::ChainHookEnemy_MessageHandler);
}

// ---- [body hit handler] ----------------------------------------------------

namespace {

constexpr uint32_t kNoDamageHit = 0x400;
constexpr uint32_t kBodyScore = 58450;
constexpr uint32_t kBodyEffectPattern = 6;
constexpr uint32_t kBurstDirector = 2;

// Each gun mount breaks into a piece that follows the debris layer, a
// thrown piece and four chips.
constexpr uint32_t kMountPieceKind = 1, kThrownPieceKind = 7, kMountChips = 4;
constexpr int32_t kPieceAlpha = 112, kPieceFlags = 2, kThrownPieceDelay = 2;
constexpr int32_t kThrownPieceSpeed = 16;
constexpr uint32_t kThrownDirections = 63, kThrownDirectionStep = 8;

// The four wreck overlays: the part anchor each follows and its offset
// (whole pixels) before the random part, drawn R(4) for x, then R(8) for y.
struct WreckOverlay {
  uint32_t anchor;  // index of part_anchor
  int32_t x, x_sign;
  int32_t y;
};
constexpr WreckOverlay kWreckOverlays[] = {{2, -40, 1, 64}, {3, 40, -1, 64}, {4, -32, 1, -4}, {5, 32, -1, -4}};
constexpr uint32_t kWreckXRange = 4, kWreckYRange = 8;

gp<DelayedEffectRecord> TakeMountPiece(GuestContext& c, uint32_t kind, int32_t depth) {
  return gp<DelayedEffectRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, depth));
}

void BreakMount(GuestContext& c, const ChainHookEnemyWork& w, const ChainHookMount& m, int32_t depth) {
  SetSpawnPosition(c, m.x, m.y);
  if (const gp<DelayedEffectRecord> piece = TakeMountPiece(c, kMountPieceKind, AddWrap(depth, 3))) {
    piece->alpha = kPieceAlpha;
    piece->flags = kPieceFlags;
    piece->anchor = w.debris_tag.get();
  }
  SetSpawnPosition(c, m.x, m.y);
  const gp<DelayedEffectRecord> thrown = TakeMountPiece(c, kThrownPieceKind, AddWrap(depth, 3));
  if (thrown) thrown->anchor = 1;
  const uint32_t direction = kThrownDirectionStep * c.Call<uint32_t>(sym::RandomInt, kThrownDirections);
  c.Call<uint32_t>(sym::SetVelocityFromAngle, thrown, kThrownPieceSpeed, direction);
  if (thrown) {
    thrown->start_delay = kThrownPieceDelay;
    thrown->alpha = kPieceAlpha;
    thrown->flags = kPieceFlags;
  }
  Creation(c).number = static_cast<uint32_t>(AddWrap(depth, 1));
  for (uint32_t k = 0; k < kMountChips; ++k) c.Call<uint32_t>(sym::SpawnPooledEffect, 0u, AddWrap(depth, 1));
}

// The four wreck overlays, each at a random offset about its part anchor;
// the part link keeps the last one's serial.
void AddWreckOverlays(GuestContext& c, gp<ObjectRecord> object, gp<ChainHookEnemyWork> work) {
  StackFrame frame(c.ctx, c.base, sizeof(OverlayParams));
  const gp<OverlayParams> block = frame.Alloc<OverlayParams>(1);
  for (const WreckOverlay& o : kWreckOverlays) {
    *block = OverlayParams{};
    block->anchor = work.address() + offsetof(ChainHookEnemyWork, part_anchor) + sizeof(ChainHookPoint) * o.anchor;
    const int32_t rx = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kWreckXRange));
    const int32_t ry = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, kWreckYRange));
    block->offset_x = PixelsToFixed(o.x + o.x_sign * rx);
    block->offset_y = PixelsToFixed(o.y + ry);
    block->draw_param = static_cast<uint32_t>(AddWrap(BaseDrawOrder(object), 1));
    work->part_link = c.Call<uint32_t>(sym::AddObjectOverlay, object, block);
  }
}

}  // namespace

uint32_t HitLargeEnemyCore(GuestContext& c, gp<HitRecord> hit, uint32_t /*box*/, gp<ObjectRecord> object) {
  if ((hit->flags & kNoDamageHit) != 0) return 1;
  const gp<ChainHookEnemyWork> work = ChainHookWorkOf(object);
  ChainHookEnemyWork& w = *work;
  TakeKillAttribution(object, hit, w.killer_word, w.killer);
  if (w.body_hit_points <= 0 || w.core_shield != 0) return 1;
  // In its first form (the core still whole) the body takes no damage.
  if (w.second_form != 0) w.body_hit_points = SubWrap(w.body_hit_points, hit->damage);
  if (w.body_hit_points > 0) return 1;

  const int32_t depth = DrawOrderOverride(object, 0);
  Word(c, sym::HoldFireWordB) = 0;
  c.Call(sym::PushSoundCommandC, 5u, 96u, 70u, 37u);
  c.Call(sym::PushSoundCommandC, 6u, 100u, 110u, 50u);
  c.Call(sym::PushSoundCommandC, 5u, 91u, 60u, 33u);
  c.Call(sym::PushSoundCommandC, 6u, 102u, 60u, 50u);
  AwardKill(c, object, hit, kBodyScore);

  SetEntryActive(gp<HitEntry>(w.hit_entry_b), 0);
  CreationWords& spawn = Creation(c);
  spawn.kind = 0;
  w.body_down = 1;
  for (const ChainHookMount& m : w.mount) BreakMount(c, w, m, depth);
  AddWreckOverlays(c, object, work);

  w.death_state = 1;
  ChainHookBurstCore(c, work, work.address() + offsetof(ChainHookEnemyWork, core_x), AddWrap(depth, 3), w.debris_tag);
  StartEffectPattern(c, kBodyEffectPattern);

  ChainHookAnchorChips(c, w, depth);
  if (GameBlock::Current(c)->fire_anywhere == 0) {
    c.Call(sym::SpawnItem, kBurstDirector, w.anchor_x.get(), w.anchor_y.get());
  }
  return 0;
}

XRT_GUEST_ROUTINE(sym::InitLargeEnemy, InitLargeEnemy);
XRT_GUEST_ROUTINE(sym::HitLargeEnemyCore, HitLargeEnemyCore);

}  // namespace chain_hook_init
}  // namespace orvane::module
