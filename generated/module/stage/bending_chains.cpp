// Scene group 3: bending chains, four per side. A chain of up to 192 points
// hangs from an emitter that follows its caller's position; each point is
// turned by the steering angle the emitter had when that part of the chain
// was emitted, so the chain bends as the side's steering changes. Contact
// cuts it back at the topmost point inside the contact rectangle.
//
// Sections: [Set-up and spawn] [Update and element routines] [Hit] [Draw]

#include <algorithm>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/players/ambrel_weapon_tables.h"
#include "generated/module/stage/beam_pools.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/stage/chain_frames.h"
#include "generated/module/stage/scene_group_draws.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

using BendingChain = SceneGroup3Element;

// With four slots to a side, the layers run from 7 to 10 and from 12 to 15, so the two sides'
// ranges never meet.
constexpr uint32_t kBendingLayerSide0 = 7;   // + slot
constexpr uint32_t kBendingLayerSide1 = 12;  // + slot
// The chain has one point for every two units of length, so 384 is where all 192 points are in
// use.
constexpr int32_t kBendingLengthHeld = 384;
// Main adds this many history entries per run and the draw steps by the same number, so each drawn
// segment shows one emitted group.
constexpr uint32_t kBendingHistoryGroup = 8;
constexpr uint32_t kBendingPointSpacing = 32;
constexpr int32_t kBendingScrollStep = 4;
// In steps of 4 from 0, the phase reaches 380 and then returns to 0, a cycle of 96 runs.
constexpr int32_t kBendingScrollLast = 383;
// A contact cuts at points within 8 pixels across and 1 pixel along.
constexpr int32_t kBendingCutReachX = 0x80000;
constexpr int32_t kBendingCutReachY = 0x10000;

// Sprites of the emitter glow and of the chain.
constexpr uint32_t kBendingGlowSprite = 396, kBendingGlowCoreSprite = 388, kBendingGlowLayer = 153;
constexpr int32_t kBendingGlowRaise = 0x20000;
constexpr uint32_t kBendingChainLayer = 152, kBendingHeadLayer = 154;
constexpr uint32_t kBendingHeadGlowSprite = 403, kBendingHeadCoreSprite = 393;
// These are 336 and 330 pixels in 16.16. Larger y values lie lower on the field, and anything
// beyond the limit is not drawn.
constexpr int32_t kBendingLowestSegment = 0x1500000, kBendingLowestHead = 0x14A0000;
constexpr uint32_t kBendingHeadFlipAbove = 256;

// The index is not checked here. Callers form it as four times the side plus a slot below four, or
// count up to the pool's size.
gp<BendingChain> BendingChainAt(const GuestContext& c, uint32_t k) {
  return ElementOf(Group3Slots(c) + k);
}

// The slot used here is the head's own, which a start sets to 0. It is not the chain's place in
// the pool.
gp<SceneBoxRecord> BendingBoxOf(const GuestContext& c, gp<BendingChain> e) {
  const SceneElement& head = e->head;
  return KindRecord<SceneBoxRecord>(c, sym::SceneGroup3BoxTable, head.kind) + head.slot;
}

// [Set-up and spawn] ------------------------------------------------------

void SceneGroup3Setup(GuestContext& c) {
  SetUpChainSlots<SceneGroup3Slot>(c, sym::SceneGroup3Pool, kBendingLayerSide0, kBendingLayerSide1,
                                   sym::SceneGroup3Hit);
}

// Works both as the start and as the refresh of a chain. A valid call always stores the position
// and kind and sets the keep-alive mark, but only a chain that is not running goes on to be set
// up. The result is 0 for a bad slot or a running chain and 1 otherwise, even when the start
// itself is refused.
uint32_t SceneGroup3Spawn(GuestContext& c, gp<SceneSpawnRecord> r) {
  const uint32_t owner = r->owner;
  const uint32_t side = OwnerSide(*r);
  const uint32_t slot = r->slot;
  // Side and slot come from the caller: outside the pool nothing is written.
  if (side >= kSceneSides || slot >= kChainSlotsPerSide) return 0;
  const gp<BendingChain> e = BendingChainAt(c, kChainSlotsPerSide * side + slot);
  SceneElement& head = e->head;
  const uint32_t kind = r->kind;

  e->keep_x = r->x;
  e->keep_y = r->y;
  e->latest_kind = static_cast<int16_t>(kind);
  e->keep_alive = 1;
  // A running chain takes nothing more from the call, so its flags, history and counters stay as
  // the start left them.
  if (e->ran.get() != 0) return 0;

  e->side = side;
  e->ran = 1;
  const gp<ChainKindRecord> kind_record =
      KindRecord<ChainKindRecord>(c, sym::SceneGroup3KindTable, kind);
  const bool may_start = MayStartChain(e, kind_record);
  e->counter = NextInCycle(e->counter, 4);
  e->spawn_frames = 0;
  // The low 16 bits are sign-extended, so 0x8000 is kept as 0xFFFF8000.
  uint32_t flags = static_cast<uint32_t>(static_cast<int16_t>(r->steering_flags.get()));
  const bool alternate = r->table_selector.get() == 1;
  if (alternate) flags |= kSteerFull;
  e->steering_flags = flags;
  // A refused start has still marked the chain as run, advanced the counter, cleared the spawn
  // frames and replaced the flags. The phase and the head are untouched.
  if (!may_start) return 1;

  head.slot = 0;
  e->phase = NextInCycle(e->phase, 4);
  CountChainStart(e);

  const DataSymbol sprites =
      alternate ? sym::SceneGroup3AltSpriteTable : sym::SceneGroup3SpriteTable;
  const DataSymbol values = alternate ? sym::SceneGroup3AltValueTable : sym::SceneGroup3ValueTable;
  FillChainStart(e, {side, owner, kind, 1, kind_record,
                     KindRecord<ScenePositionRecord>(c, sym::SceneGroup3PositionTable, kind),
                     KindRecord<be<uint32_t>>(c, sprites, kind)->get(),
                     KindRecord<be<uint32_t>>(c, values, kind)->get()});

  // The chain starts straight along the side's steering; the side's steering
  // array keeps the value as read.
  const int32_t raw = ShipOf(c, side)->spread_offset.get();
  const int32_t steering = SteeringOf(c, side, flags);
  for (be<int32_t>& word : e->history) word = steering;
  // Each side has 192 words of four bytes, so side 1 begins 768 bytes in. The four chains of a
  // side share this array, and the latest start overwrites it.
  const gp<be<int32_t>> side_steering(c.Address(sym::SceneGroup3SteeringArrays) +
                                      side * kGroup3Points * 4);
  for (uint32_t i = 0; i < kGroup3Points; ++i) side_steering[i] = raw;

  // Sub-state 0 makes the first run of Main enter the running state.
  head.sub_state = 0;
  head.routine = c.Address(sym::SceneGroup3EnterMain);
  return 1;
}

// [Update and element routines] ---------------------------------------------

uint32_t SceneGroup3EnterMain(GuestContext& c, gp<BendingChain> e) {
  e->head.sub_state = 0;
  e->head.routine = c.Address(sym::SceneGroup3Main);
  return 1;
}

uint32_t SceneGroup3Finish(GuestContext&, gp<BendingChain>) { return 0; }

void SceneGroup3Update(GuestContext& c) {
  for (uint32_t k = 0; k < kGroup3Elements; ++k) {
    const gp<BendingChain> e = BendingChainAt(c, k);
    SceneElement& head = e->head;
    UpdateChainElement(
        c, e,
        [&] {
          // Main adds this reference to the base position, so the emitter follows the latest spawn
          // call without a restart.
          head.reference_x = e->keep_x;
          head.reference_y = e->keep_y;
          CountSpawnFrames(c, e, sym::SceneGroup3SpawnFrames);
          // The flags date from the start, but the steering is worked out afresh here. Main then
          // feeds it into the history.
          head.steering = static_cast<int16_t>(SteeringOf(c, e->side, e->steering_flags));
        },
        [&] {
          head.sub_state = 0;
          head.routine = c.Address(sym::SceneGroup3Finish);
        });
  }
}

// Main calls this while the pool is updated, so the emitter's glow does not depend on the group's
// draw.
void SceneGroup3DrawElement(GuestContext& c, gp<BendingChain> e) {
  const SceneElement& head = e->head;
  const int32_t y = SubWrap(head.y, kBendingGlowRaise);
  FlagSprite(c, DrawSprite(c, kBendingGlowSprite + head.flicker, head.x, y, kBendingGlowLayer),
             0x02218000, 0x00001080);
  FlagSprite(c, DrawSprite(c, kBendingGlowCoreSprite + head.flicker, head.x, y, kBendingGlowLayer),
             0x0221FF00);
}

uint32_t SceneGroup3Main(GuestContext& c, gp<BendingChain> e) {
  SceneElement& head = e->head;
  const gp<HitEntry> entry(head.entry);
  head.x = AddWrap(head.base_x, head.reference_x);
  head.y = AddWrap(head.base_y, head.reference_y);

  if (head.sub_state == 0) EnterChainRunning(e, BendingBoxOf(c, e));

  SceneGroup3DrawElement(c, e);
  StepChainAnimation(head, 4);
  head.flicker = static_cast<uint8_t>(NextInCycle(head.flicker, 4));
  // Growth resumes from whatever length the draw stored after a cut, so a chain freed from contact
  // grows out again instead of jumping back to full length.
  int32_t length = AddWrap(head.length, head.growth);
  if (length > kBendingLengthHeld) length = kBendingLengthHeld;
  head.length = length;

  // The history moves on by one group of eight; the oldest falls out.
  std::memmove(&e->history[kBendingHistoryGroup], &e->history[0],
               (kGroup3Points - kBendingHistoryGroup) * sizeof(e->history[0]));
  // A steering value turns points 0 to 7 in this run, 8 to 15 in the next, and reaches 184 to 191
  // in the 24th.
  for (uint32_t i = 0; i < kBendingHistoryGroup; ++i) e->history[i] = head.steering.get();

  const int32_t half = length / 2;
  // A length of 40 gives 21 points. The cap joins the formula without a jump: half lengths of 190
  // and 191 give 191 and 192.
  const int32_t n = half > 190 ? static_cast<int32_t>(kGroup3Points) : half + 1;

  // All 192 points, whatever the length.
  for (uint32_t i = 0; i < kGroup3Points; ++i) {
    // Each point is measured from the emitter, not from the point before it: point i lies 32 * i
    // along its own remembered angle. The bend comes only from neighbouring groups having
    // different angles.
    const uint32_t a = static_cast<uint32_t>(AddWrap(e->history[i], head.angle)) & kAngleMask;
    const int32_t d = static_cast<int32_t>(kBendingPointSpacing * i);
    // The division drops the fraction, so the x offset is in whole pixels: both 1.5 and -1.5 lose
    // their half. The y offset below keeps its fraction.
    const int32_t across = MulWrap(Sine(c, a), d) / 65536;
    e->points[i].x = AddWrap(head.x, static_cast<int32_t>(static_cast<uint32_t>(across) << 16));
    // The mask is applied before 128 is added, so the sine is asked for angles up to 128 past the
    // mask.
    e->points[i].y = AddWrap(head.y, MulWrap(Sine(c, a + 128), d));
  }

  if (head.sub_state == 1) FitChainBox(FirstCell(entry), BendingBoxOf(c, e), e->points, n, length);

  const int32_t scroll = head.scroll_phase.get() + kBendingScrollStep;
  head.scroll_phase = scroll > kBendingScrollLast ? 0 : scroll;

  const gp<HitShape> cell = FirstCell(entry);
  // The hit and the draw read these words, so they are set after the points have moved. Clearing
  // the accepted mark drops the previous cut, and a chain still in contact must be cut again.
  cell->params.chain_points = n;
  cell->params.accepted = 0;
  cell->params.chain_length = static_cast<int32_t>(static_cast<uint32_t>(length) << 16);
  return 1;
}

// [Hit] ---------------------------------------------------------------------

uint32_t SceneGroup3Hit(GuestContext& c, uint32_t contact, uint32_t cell_words,
                        gp<BendingChain> e) {
  // The caller passes the address of the params inside the shape, so stepping back by their offset
  // gives the whole cell.
  const gp<HitShape> cell(cell_words - offsetof(HitShape, params));
  return CutChain(c, contact, cell, gp<SceneElement>(e.address()), e->points, kBendingCutReachX,
                  kBendingCutReachY);
}

// [Draw] --------------------------------------------------------------------

void DrawBendingChain(GuestContext& c, gp<BendingChain> e, bool plain) {
  SceneElement& head = e->head;
  const gp<HitShape> cell = FirstCell(gp<HitEntry>(head.entry));
  int32_t length;
  // A cut length is 16.16 and is brought back to whole units. Storing it in the head makes the
  // next run of Main grow from the cut.
  if (cell->params.accepted.get() != 0) {
    length = cell->params.chain_length.get() / 65536;
    head.length = length;
    cell->params.extent_down = length;
  } else {
    length = cell->params.extent_down.get();
  }
  int32_t n = length / 2 + 1;
  if (n > static_cast<int32_t>(kGroup3Points)) n = kGroup3Points;
  const uint32_t set = head.sprite_set;
  const uint32_t head_base = TableHalf(c, sym::SceneGroup3HeadSprites, set);
  const uint32_t chain_base = TableHalf(c, sym::SceneGroup3ChainSprites, set);
  const uint32_t glow_base = TableHalf(c, sym::SceneGroup3GlowSprites, set);

  for (int32_t i = 0; i < n; i += static_cast<int32_t>(kBendingHistoryGroup)) {
    const ChainPoint& p = e->points[i];
    // The walk goes on past a point that is too low, because a bent chain can come back above the
    // limit further along.
    if (p.y.get() > kBendingLowestSegment) continue;
    // The last segment of a full chain looks toward its last point.
    const uint32_t toward =
        std::min<uint32_t>(static_cast<uint32_t>(i) + kBendingHistoryGroup, kGroup3Points - 1);
    // This point may lie beyond the visible length: with 51 points, the segment at 48 looks toward
    // point 56. That works because Main places all 192 points.
    const ChainPoint& q = e->points[toward];
    const SegmentFrame f = SegmentFrameOf(static_cast<int32_t>(
        c.Call<uint32_t>(sym::PointDirection, q.x.get(), q.y.get(), p.x.get(), p.y.get())));
    const gp<SpriteCommand> segment =
        DrawSprite(c, chain_base + 4 * f.frame, p.x, p.y, kBendingChainLayer);
    MirrorSprite(segment, f.mirror);
    if (plain) {
      if (segment) segment->colour = 0x007070FF;
      continue;
    }
    // Three neighbouring segments share a glow step: points 0, 8 and 16 use the head's frame, and
    // 24, 32 and 40 use the next, wrapping after four.
    const uint32_t offset = TableHalf(c, sym::SceneGroup3GlowOffsets,
                                      (static_cast<uint32_t>(i) / 8 / 3 + head.frame) % 4);
    FlagSprite(c, DrawSprite(c, glow_base + 4 * f.frame + offset, p.x, p.y, kBendingChainLayer),
               f.mirror << 26 | 0x02219000, 0x000000FF);
  }

  // The table is indexed by point count less one, so 51 points read word 50. The comparison is
  // signed, so a negative word leaves the head unmirrored.
  const uint32_t flip = Word(c, sym::SceneGroup3HeadFlips, static_cast<uint32_t>(n - 1));
  const uint32_t mirror =
      static_cast<int32_t>(flip) > static_cast<int32_t>(kBendingHeadFlipAbove) ? 1 : 0;
  // A chain cut above its origin has no points to show; its head still
  // reads the point the length gives, as the game does.
  const int32_t at = n < static_cast<int32_t>(kGroup3Points)
                         ? n
                         : static_cast<int32_t>(kGroup3Points - kBendingHistoryGroup);
  // The head sits one past the counted points, at point 51 for a count of 51. A full chain has no
  // point 192 and uses point 184.
  const ChainPoint tip = *(gp<ChainPoint>(e.address() + offsetof(BendingChain, points)) + at);
  if (tip.y.get() > kBendingLowestHead) return;
  MirrorSprite(DrawSprite(c, head_base + head.frame, tip.x, tip.y, kBendingHeadLayer), mirror);
  const uint32_t offset = TableHalf(c, sym::SceneGroup3GlowOffsets, head.frame);
  // The offset is subtracted, so an offset of 2 picks sprites 401 and 391. Plain mode changes only
  // the segments, and these are still drawn.
  FlagSprite(c, DrawSprite(c, kBendingHeadGlowSprite - offset, tip.x, tip.y, kBendingHeadLayer),
             0x02218000, 0x00101080);
  FlagSprite(c, DrawSprite(c, kBendingHeadCoreSprite - offset, tip.x, tip.y, kBendingHeadLayer),
             0x0221FF00);
}

}  // namespace

// The side is used as given, so it must be 0 or 1. The play mode is read once and applies to all
// four chains.
void SceneGroup3Draw(GuestContext& c, uint32_t side) {
  const bool plain = PlainPlayMode(c);
  for (uint32_t slot = 0; slot < kChainSlotsPerSide; ++slot) {
    const gp<BendingChain> e = BendingChainAt(c, kChainSlotsPerSide * side + slot);
    if (e->live_count.get() != 0) DrawBendingChain(c, e, plain);
  }
}

XRT_GUEST_ROUTINE(sym::SceneGroup3Setup, SceneGroup3Setup);
XRT_GUEST_ROUTINE(sym::SceneGroup3Update, SceneGroup3Update);
XRT_GUEST_ROUTINE(sym::SceneGroup3Spawn, SceneGroup3Spawn);
XRT_GUEST_ROUTINE(sym::SceneGroup3EnterMain, SceneGroup3EnterMain);
XRT_GUEST_ROUTINE(sym::SceneGroup3Main, SceneGroup3Main);
XRT_GUEST_ROUTINE(sym::SceneGroup3Finish, SceneGroup3Finish);
XRT_GUEST_ROUTINE(sym::SceneGroup3DrawElement, SceneGroup3DrawElement);
// The hit and the draw are chosen by separate descriptor fields, so a build may pair one form's
// hit with another's draw. The forms must therefore agree on what the shared element and cell
// words mean.
ORVANE_ROUTINE_VERSIONS(sym::SceneGroup3Hit, &BuildDescriptor::long_beam_hit, &SceneGroup3Hit, &LongBeamHit,
                        kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::SceneGroup3Draw, &BuildDescriptor::beam_pools, &SceneGroup3Draw, &LongBeamPoolDraw,
                        &AmbrelDrawWeaponGroupB);

}  // namespace orvane::module
