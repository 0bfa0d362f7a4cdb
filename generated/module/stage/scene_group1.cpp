// Scene group 1: short chains with trails, four per side. A chain grows from
// its emitter toward increasing y, each point turned by the steering the
// emitter had when that part was emitted and drifting with the side's
// scroll along a trail; it lives while spawn calls of its kind keep coming,
// lingers for the caller's number of frames and ends with a sound.
#include <algorithm>
#include <cstddef>

#include "generated/module/build/routine_versions.h"
#include "generated/module/players/ambrel_weapon_tables.h"
#include "generated/module/stage/beam_pools.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/stage/chain_frames.h"
#include "generated/module/stage/scene_group_draws.h"
#include "generated/module/stage/scene_groups.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Runs each side's chains in a fixed pool: a spawn call only refreshes a slot that has already run
// this frame and otherwise tries to start a chain in it. The update pass clears each slot's marks,
// then calls the routine whose address the element stores, first the main routine and at the end
// the finish routine. The main routine rebuilds the points from the steering history and the trail
// and fits the hit box; the hit handler may then shorten the chain, and the draw pass writes that
// shorter length back. Spawn calls must therefore recur between updates, and drawing relies on the
// points and cell left by the last update.
constexpr int32_t kMaxLength = 352;
constexpr uint32_t kFirstLayerSide0 = 6;
constexpr uint32_t kFirstLayerSide1 = 11;
constexpr int kFrames = 8;            // animation frames 0..7
constexpr int kFlickers = 4;          // flicker counter 0..3
constexpr uint32_t kSpawnCounts = 8;  // the spawn calls' counter 0..7
constexpr int16_t kGlowLift = -10;    // layer offset while the linked record's phase is up
constexpr int32_t kEmitterLift = 0x20000;
constexpr int32_t kPointSpacing = 256;  // 16.16 sine times this: 16 pixels per point
constexpr int32_t kHitReach = 0x80000;
constexpr uint32_t kStartSound = 72;
constexpr uint32_t kStartVolume = 3;

// A view of a record in guest memory, so the two reserved byte runs only keep phase at offset 8
// and x at offset 16, which the checks below enforce.
struct LinkedRecord {
  be<uint32_t> active;  // non-zero: its offset replaces the caller's
  uint8_t record_owned_4[4];
  be<uint32_t> phase;  // sets the emitter glow's layer offset
  uint8_t record_owned_12[4];
  be<int32_t> x, y;
};
XRT_CHECK_OFFSET(LinkedRecord, phase, 8);
XRT_CHECK_OFFSET(LinkedRecord, x, 16);

// Slots are numbered across both sides, so with four per side index 5 is side 1, slot 1.
gp<SceneGroup1Element> Element(const GuestContext& c, uint32_t k) {
  return ElementOf(Group1Slots(c) + static_cast<int32_t>(k));
}

// Points of a length: one per 16 pixels, at most 22.
int32_t PointsOf(int32_t length) {
  // Length 0 gives one point, 40 gives 40 / 16 + 1 = 3, and anything from 336 up gives 22. A
  // negative length can give a count below one: -32 gives -1.
  const int32_t sixteenths = length / 16;
  return sixteenths >= static_cast<int32_t>(kGroup1Points) ? kGroup1Points : sixteenths + 1;
}

// [Set-up and spawn]

void SceneGroup1Setup(GuestContext& c) {
  SetUpChainSlots<SceneGroup1Slot>(c, sym::SceneGroup1Pool, kFirstLayerSide0, kFirstLayerSide1,
                                   sym::SceneGroup1Hit);
}

// Returns 1 only for a call that gets past the ran check, even if the kind's limit then refuses a
// new chain. A call that merely refreshes a running chain returns 0, so the result does not tell
// whether a chain is alive.
uint32_t SceneGroup1Spawn(GuestContext& c, gp<SceneSpawnRecord> s, uint32_t flag) {
  const uint32_t side = OwnerSide(*s);
  const uint32_t kind = s->kind;
  const uint32_t slot = s->slot;
  // Side and slot are the caller's: any other pair lies outside the pool.
  if (side >= kSceneSides || slot >= kChainSlotsPerSide) return 0;
  const gp<SceneGroup1Element> o = Element(c, kChainSlotsPerSide * side + slot);

  // Position, linger time and kind are stored before any early return, because the update pass
  // reads them for a chain that is already running.
  o->keep_x = s->x;
  o->keep_y = s->y;
  o->linger_frames = s->linger.get();
  o->latest_kind = static_cast<int16_t>(kind);
  const gp<HitEntry> entry(o->head.entry);
  if (!entry) return 0;
  const gp<HitShape> cell = FirstCell(entry);
  cell->params.tag = flag;
  o->keep_alive = 1;
  // The update pass sets ran for a live chain, and the first call for an idle slot sets it below.
  // Later calls in the same frame stop here, so they neither advance the counters nor start a
  // second chain.
  if (o->ran != 0) return 0;

  o->side = side;
  o->ran = 1;
  const gp<ChainKindRecord> kind_record =
      KindRecord<ChainKindRecord>(c, sym::SceneGroup1KindTable, kind);
  // The slot must be free and the use count below the kind's limit; with a limit of 2, a use count
  // of 2 refuses the start.
  const bool may_start = o->head.state == kElementFree &&
                         static_cast<int32_t>(UseCountOf(o)->get()) < kind_record->limit.get();
  // Steps even when the start is refused, so the first animation frame of the next chain depends
  // on the calls made, not on the chains started.
  o->counter = o->counter.get() + 1 == kSpawnCounts ? 0 : o->counter.get() + 1;
  o->spawn_frames = 0;
  o->steering_flags = 0;
  DataSymbol values = sym::SceneGroup1ValueTable;
  DataSymbol sprites = sym::SceneGroup1SpriteTable;
  // Selector 1 changes the steering flags and both tables together; any other value keeps the
  // first pair of tables and no flags.
  if (s->table_selector.get() == 1) {
    o->steering_flags = kSteerFull;
    values = sym::SceneGroup1ValueTableB;
    sprites = sym::SceneGroup1SpriteTableB;
  }
  if (!may_start) return 1;

  SceneElement& e = o->head;
  e.slot = 0;
  e.linked = s->linked;
  *UseCountOf(o) = UseCountOf(o)->get() + 1;
  o->live_count = o->live_count.get() + 1;
  o->phase = o->phase.get() + 1 == kFlickers ? 0 : o->phase.get() + 1;

  const gp<ScenePositionRecord> position =
      KindRecord<ScenePositionRecord>(c, sym::SceneGroup1PositionTable, kind);
  e.flicker = static_cast<uint8_t>(o->phase.get());
  e.frame = static_cast<uint8_t>(o->counter.get());
  // With timer and reload both 1, the main routine counts down on one call and advances the frame
  // on the next, so each animation frame lasts two calls.
  e.timer = 1;
  e.reload = 1;
  e.sprite_set = gp<be<uint32_t>>(Word(c, sprites, kind))->get();
  e.state = kElementStarted;
  e.side = static_cast<uint8_t>(side);
  e.owner = s->owner;
  e.x = position->x;
  e.y = position->y;
  e.kind = static_cast<uint8_t>(kind);
  e.growth = kind_record->growth.get();
  e.angle = position->angle.get() & kAngleMask;
  e.value = gp<be<uint32_t>>(Word(c, values, kind))->get();

  entry->enabled = 1;
  e.length = 0;
  // The table position is kept as an offset. The main routine adds the linked record's or the
  // caller's position to it on each call, so the base must not be moved afterwards.
  e.base_x = e.x;
  e.base_y = e.y;
  cell->params.recorded_box[0] = kMaxLength;

  for (uint32_t i = 0; i < kGroup1Points; ++i) {
    o->points[i].Set(e.x, e.y);
    o->trail[i].Set(e.x, e.y);
  }
  // Point i uses the steering from i calls ago. Filling the whole history with the current value
  // keeps a young chain from bending to values left by the slot's previous chain.
  const int32_t v = SteeringOf(c, side, o->steering_flags);
  for (be<int32_t>& h : o->history) h = v;
  o->linger = o->linger_frames;

  e.sub_state = 0;
  e.routine = c.Address(sym::SceneGroup1EnterMain);
  // The word is per side, so several chains starting together on one side give one start sound. It
  // stays set until the finish routine's sound command clears it.
  be<uint32_t>& start_sound = Word(c, sym::HeldSoundFlags, side);
  if (start_sound == 0) {
    start_sound = 1;
    c.Call(sym::PushSoundCommandD, side + kSideSoundSlot, kStartSound, kStartVolume,
           side + kSideSoundPriority);
  }
  return 1;
}

// [Element routines]

uint32_t SceneGroup1EnterMain(GuestContext& c, gp<SceneGroup1Element> o) {
  // Runs once, on the first of the two routine calls that the update pass makes for a newly
  // started element; the second call then reaches the main routine in the same frame.
  o->head.sub_state = 0;
  o->head.routine = c.Address(sym::SceneGroup1Main);
  return 1;
}

// The zero result tells the update pass to end the element in the same pass.
uint32_t SceneGroup1Finish(GuestContext& c, gp<SceneGroup1Element> o) {
  o->head.length = 0;
  // Also clears the side's start-sound word.
  c.Call(sym::PushSoundCommandE, static_cast<uint32_t>(o->head.side));
  return 0;
}

// The glow sits two pixels above the emitter, on layer 149, one below the chain's segments on 150.
// The flicker counter picks one of four sprites from each of the two sets.
void SceneGroup1DrawElement(GuestContext& c, gp<SceneGroup1Element> o) {
  const SceneElement& e = o->head;
  const uint32_t layer = static_cast<uint32_t>(149 + e.layer_offset.get());
  const int32_t y = SubWrap(e.y, kEmitterLift);
  FlagSprite(c, DrawSprite(c, 396 + e.flicker, e.x, y, layer), 0x02218000, 0x00008000);
  FlagSprite(c, DrawSprite(c, 388 + e.flicker, e.x, y, layer), 0x0221FF00);
}

// The order matters: the emitter is placed first, then the length grows, the history and trail
// shift, the points are computed, and only then is the box fitted to them.
uint32_t SceneGroup1Main(GuestContext& c, gp<SceneGroup1Element> o) {
  SceneElement& e = o->head;
  const gp<LinkedRecord> linked(e.linked);
  const bool follows_linked = linked->active.get() != 0;
  e.x = AddWrap(e.base_x, follows_linked ? linked->x.get() : e.reference_x.get());
  e.y = AddWrap(e.base_y, follows_linked ? linked->y.get() : e.reference_y.get());

  const gp<HitEntry> entry(e.entry);
  const gp<SceneBoxRecord> box =
      KindRecord<SceneBoxRecord>(c, sym::SceneGroup1BoxTable, e.kind) + e.slot;
  if (e.sub_state == 0) EnterChainRunning(o, box);
  SceneGroup1DrawElement(c, o);

  e.layer_offset = 0;
  // Adds 4 and divides by 8, keeping 64 steps. Phase 116 gives step 15 and lowers the layer by 10,
  // while 115 gives 14 and does not; the range ends at 395, step 49. The glow above was drawn with
  // the previous call's offset.
  const uint32_t phase = static_cast<uint32_t>(AddWrap(linked->phase.get(), 4) >> 3) & 63;
  if (phase >= 15 && phase <= 49) e.layer_offset = kGlowLift;

  if (e.timer == 0) {
    e.timer = e.reload;
    e.frame = e.frame + 1 >= kFrames ? 0 : e.frame + 1;
  } else {
    --e.timer;
  }
  e.flicker = e.flicker + 1 == kFlickers ? 0 : e.flicker + 1;

  // Both lengths are needed: points the chain already had follow the trail, and points gained by
  // this growth begin at the emitter.
  const int32_t old_length = e.length;
  e.length = std::min(AddWrap(old_length, e.growth), kMaxLength);
  const int32_t length = e.length;

  const int32_t scroll = ScrollOf(c, e.side);
  // Runs from the last entry down so that each one takes its neighbour's value before that is
  // overwritten. Only x takes the scroll, so older trail entries have drifted further.
  for (uint32_t i = kGroup1Points - 1; i > 0; --i) {
    o->history[i] = o->history[i - 1];
    o->trail[i].Set(AddWrap(o->trail[i - 1].x, scroll), o->trail[i - 1].y);
  }
  o->history[0] = e.steering.get();
  o->trail[0].Set(e.x, e.y);

  const int32_t n_new = PointsOf(length);
  const int32_t n_old = PointsOf(old_length);
  // Point i lies 16 * i pixels out along its own angle. The sine 128 steps on, a quarter of the
  // 512-step turn, serves as the cosine. The sideways origin is the drifted trail, but y is
  // measured from the emitter's present position.
  for (int32_t i = 0; i < n_old; ++i) {
    const uint32_t a = static_cast<uint32_t>(AddWrap(o->history[i], e.angle)) & kAngleMask;
    const int32_t r = kPointSpacing * i;
    o->points[i].Set(AddWrap(o->trail[i].x, MulWrap(Sine(c, a), r)),
                     AddWrap(e.y, MulWrap(Sine(c, a + 128), r)));
  }
  // Growing from 24 to 40 takes the count from 2 to 3, so point 2 waits at the emitter for this
  // call and first leaves it on the next. The lower bound keeps a negative count from indexing
  // before the array.
  for (int32_t i = std::max(n_old, 0); i < static_cast<int32_t>(kGroup1Points); ++i) {
    o->points[i].Set(e.x, e.y);
    o->trail[i].Set(e.x, e.y);
  }

  const gp<HitShape> cell = FirstCell(entry);
  FitChainBox(cell, box, o->points, n_new, length);
  cell->params.chain_points = std::min((length >> 4) + 1, static_cast<int32_t>(kGroup1Points));
  // Cleared on each call, so the draw pass takes the cut length only if the flag was set after
  // this point. The chain length beside it is 16.16, the form CutChain compares with point
  // positions.
  cell->params.accepted = 0;
  cell->params.chain_length = static_cast<int32_t>(static_cast<uint32_t>(length) << 16);
  return 1;
}

// [Update]

void SceneGroup1Update(GuestContext& c) {
  for (uint32_t k = 0; k < kGroup1Elements; ++k) {
    const gp<SceneGroup1Element> o = Element(c, k);
    SceneElement& e = o->head;
    o->ran = 0;
    if (o->live_count == 0) {
      o->keep_alive = 0;
      continue;
    }
    e.reference_x = o->keep_x;
    e.reference_y = o->keep_y;
    // Restarts from 0 at a slot's first accepted spawn call and stops at the held limit. The word
    // below is shared by the slots, so each live one overwrites it before its own steering is
    // computed.
    o->spawn_frames = std::min(o->spawn_frames.get() + 1, kSpawnFramesHeld);
    Word(c, sym::SceneGroup1SpawnFrames) = o->spawn_frames;
    e.steering = static_cast<int16_t>(SteeringOf(c, o->side, o->steering_flags));

    if (e.state != kElementFree) {
      // A spawn call of another kind does not keep this chain alive; the chain lingers and ends
      // before the slot can take the new kind.
      if (o->latest_kind.get() != static_cast<int32_t>(e.kind)) o->keep_alive = 0;
      o->ran = 1;
      const int8_t state = static_cast<int8_t>(e.state);
      if (o->keep_alive != 0) {
        o->linger = o->linger_frames;
      } else if (state >= kElementRunning && state != kElementHeld) {
        // The chain ends when the count drops below zero: with a linger of 2 the values run 1, 0,
        // -1, so it finishes on the third update without a matching call. A held element does not
        // count down.
        o->linger = SubWrap(o->linger, 1);
        if (o->linger.get() < 0) {
          e.sub_state = 0;
          e.routine = c.Address(sym::SceneGroup1Finish);
        }
      }
      // A started element gets two calls, the first only switching its routine, so the chain does
      // not lose its first frame.
      if (state <= kElementStarted) c.Call<uint32_t>(e.routine.get(), o.address());
      if (c.Call<uint32_t>(e.routine.get(), o.address()) == 0) EndChainElement(o);
    }
    // Cleared after use, so a fresh spawn call is needed before the next update to hold the chain.
    o->keep_alive = 0;
  }
}

// [Hit and draw]

uint32_t SceneGroup1Hit(GuestContext& c, uint32_t contact, uint32_t cell_24,
                        gp<SceneGroup1Element> o) {
  // The handler receives an address 24 bytes into the cell, so the cell's start is recovered
  // before the points are tested with a reach of eight pixels each way.
  const gp<HitShape> cell(cell_24 - 24);
  return CutChain(c, contact, cell, gp<SceneElement>(o.address()), o->points, kHitReach, kHitReach);
}

}  // namespace

void SceneGroup1Draw(GuestContext& c, uint32_t side) {
  for (uint32_t k = kChainSlotsPerSide * side; k < kChainSlotsPerSide * (side + 1); ++k) {
    const gp<SceneGroup1Element> o = Element(c, k);
    SceneElement& e = o->head;
    if (o->live_count == 0) continue;
    const gp<HitShape> cell = FirstCell(gp<HitEntry>(e.entry));
    int32_t shown = cell->params.extent_down;
    // After a hit the cut length becomes the element's length, so the next main call grows the
    // chain again from the cut instead of from its former end.
    if (cell->params.accepted != 0) {
      shown = cell->params.chain_length / 0x10000;
      e.length = shown;
      cell->params.extent_down = shown;
    }
    int32_t n = shown / 16 > 20 ? static_cast<int32_t>(kGroup1Points) : shown / 16 + 1;
    // Without a hit the last point is left out, since it may still be waiting at the emitter.
    // Length 40 has three points and draws up to the second; lengths 0 to 15 draw nothing.
    if (cell->params.accepted == 0) n = std::max(n - 1, 0);

    const uint32_t set = e.sprite_set;
    const uint32_t frame_offset = TableHalf(c, sym::SceneGroup1FrameOffsets, e.frame);
    const uint32_t segment = TableHalf(c, sym::SceneGroup1SegmentBases, set) + frame_offset;
    const uint32_t head = TableHalf(c, sym::SceneGroup1HeadBases, set) + frame_offset;
    const uint32_t glow = TableHalf(c, sym::SceneGroup1GlowBases, set);
    const uint32_t layer = static_cast<uint32_t>(150 + e.layer_offset.get());
    const bool plain = PlainPlayMode(c);

    // Kept outside the loop because the tip sprite reuses the last segment's direction.
    int32_t direction = 0;
    for (int32_t i = 0; i + 1 < n; ++i) {
      const ChainPoint& from = o->points[i];
      const ChainPoint& to = o->points[i + 1];
      direction = static_cast<int32_t>(c.Call<uint32_t>(sym::PointDirection, to.x.get(), to.y.get(),
                                                        from.x.get(), from.y.get()));
      // Folds the direction onto seven frames and a mirror bit: 10 gives frame 1, and 505 gives
      // frame 1 mirrored.
      const SegmentFrame f = SegmentFrameOf(direction);
      FlagSprite(c, DrawSprite(c, segment + 4 * f.frame, to.x, to.y, layer),
                 f.mirror << 26 | 0x0221C000);
      if (plain) continue;
      // The glow's animation runs one frame ahead for every three segments along the chain: at
      // frame 7, segments 0 to 2 use 7 and segments 3 to 5 use 0.
      const uint32_t g = (e.frame + static_cast<uint32_t>(i) / 3) % 8;
      const uint32_t id = glow + 4 * f.frame + TableHalf(c, sym::SceneGroup1GlowOffsets, g);
      FlagSprite(c, DrawSprite(c, id, to.x, to.y, layer), f.mirror << 26 | 0x02218000, 0x00808000);
    }
    if (n == 0) continue;
    const SegmentFrame f = SegmentFrameOf(direction);
    const ChainPoint& end = o->points[n - 1];
    MirrorSprite(DrawSprite(c, head + 4 * f.frame, end.x, end.y,
                            static_cast<uint32_t>(165 + e.layer_offset.get())),
                 f.mirror);
  }
}

XRT_GUEST_ROUTINE(sym::SceneGroup1Setup, SceneGroup1Setup);
// Update and draw name the same descriptor member and should keep doing so, because the draw reads
// the points and cell that its matching update leaves.
ORVANE_ROUTINE_VERSIONS(sym::SceneGroup1Update, &BuildDescriptor::beam_pools, &SceneGroup1Update,
                        &SegmentBeamPoolUpdate, &AmbrelUpdateWeaponTableA);
XRT_GUEST_ROUTINE(sym::SceneGroup1Spawn, SceneGroup1Spawn);
XRT_GUEST_ROUTINE(sym::SceneGroup1EnterMain, SceneGroup1EnterMain);
XRT_GUEST_ROUTINE(sym::SceneGroup1Main, SceneGroup1Main);
XRT_GUEST_ROUTINE(sym::SceneGroup1Finish, SceneGroup1Finish);
XRT_GUEST_ROUTINE(sym::SceneGroup1DrawElement, SceneGroup1DrawElement);
ORVANE_ROUTINE_VERSIONS(sym::SceneGroup1Hit, &BuildDescriptor::ambrel_unit_variants, &SceneGroup1Hit,
                        &AmbrelHitWeaponEntryA);
ORVANE_ROUTINE_VERSIONS(sym::SceneGroup1Draw, &BuildDescriptor::beam_pools, &SceneGroup1Draw, &SegmentBeamPoolDraw,
                        &AmbrelDrawWeaponGroupA);

}  // namespace orvane::module
