// The debris bursts of the composite enemies' phases.
#include "generated/module/composites/composite_debris.h"

#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_pool.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;

// Spawns the pieces, sparks and small effects of a burst by filling the shared creation words,
// asking a pool for a record and then setting its motion and look. The three registered burst
// functions differ only in the style they pass to ThrowDebrisBurst, which does the work for each
// table record and calls LinkDebris to tie records to a body part. The volley, shard and
// seeded-effect functions stand apart from that loop. Results depend on the order of the random
// draws, so draws are made even when a pool refuses a record.
constexpr uint32_t kDebrisSparkKind = 11;
constexpr int32_t kDebrisPieceAlpha = 112;
constexpr int32_t kDebrisSparkAlpha = 80;
constexpr int32_t kDebrisSparkSpeed = 32;
constexpr uint32_t kDebrisSparkValue = 4;
// The loop over the fixed table has no other bound, so this must not exceed the number of records
// in that table.
constexpr int32_t kFixedDebrisRecords = 12;

// The shift leaves 0..65535, which is never negative as an int32_t, so the % expressions built on
// it never give a negative remainder.
int32_t DebrisSeedHalf(const GuestContext& c) { return static_cast<int32_t>(AdvanceRandomSeed(c) >> 16); }

// Hands a piece or spark the link's words to follow.
void LinkDebris(GuestContext& c, uint32_t work, gp<PartLink> link, gp<DebrisRecord> debris, BurstLinking linking) {
  // The kNever test has to stay first: the fixed burst passes a null link, and the short circuit
  // keeps it from being read.
  if (linking == BurstLinking::kNever || link->enabled.get() != 1) return;
  if (linking == BurstLinking::kWithWorkArea && work == 0) return;
  if (linking == BurstLinking::kOwnerTarget) {
    // The owner's word is read through the owner pointer: with no pointer,
    // or no owner behind it, there is nothing to read and nothing is linked.
    // An owner whose target word is 0 is linked with 0.
    const uint32_t owner = work == 0 ? 0 : gp<be<uint32_t>>(work)->get();
    if (owner == 0) return;
  }
  // The owner's class word goes with the link; without a work area there is
  // no owner to read it from.
  const uint32_t value = work == 0 ? 0 : gp<ObjectRecord>(*gp<be<uint32_t>>(work))->class_word.get();
  // This is reached for a refused spawn too, with debris address 0, because the callers do not
  // test the record first.
  LinkKill(c, debris.address(), value, link->words[0].get(), link->words[1].get(),
         link->words[2].get(), link->words[3].get());
}

// `count` small wreckage entries of the owner's unit-entry table at (x, y):
// each of a random kind 6..8 and a random downward angle 224..288.
void SpawnUnitEntryEffects(GuestContext& c, uint32_t context, int32_t count, int32_t layer, int32_t x, int32_t y) {
  constexpr uint32_t kUnitEntryKinds = 3, kFirstUnitEntryKind = 6;
  constexpr uint32_t kUnitEntryAngles = 65, kFirstUnitEntryAngle = 224;
  for (int32_t k = 0; k < count; ++k) {
    Creation(c).number = static_cast<uint32_t>(layer);
    // Kind and angle are drawn in separate statements to fix their order; inside the call's
    // argument list the order would be unspecified. A half of 100 gives 100 % 3 + 6 = kind 7.
    const uint32_t kind = static_cast<uint32_t>(DebrisSeedHalf(c)) % kUnitEntryKinds + kFirstUnitEntryKind;
    const uint32_t angle = static_cast<uint32_t>(DebrisSeedHalf(c)) % kUnitEntryAngles + kFirstUnitEntryAngle;
    c.Call(sym::SpawnUnitEntry, context, kind, x, y, layer, angle, 0u, 0u);
  }
}

}  // namespace

void SpawnLinkedDebrisBurst(GuestContext& c, uint32_t work, gp<PartLink> link, gp<DebrisEntry> table, int32_t count,
                            gp<BurstPosition> at, int32_t priority, uint32_t burst_flag) {
  ThrowDebrisBurst(c, work, link, table, count, at, priority, burst_flag, {BurstLinking::kWithWorkArea, false});
}

void SpawnLinkedDebrisBurstB(GuestContext& c, uint32_t work, gp<PartLink> link, gp<DebrisEntry> table, int32_t count,
                             gp<BurstPosition> at, int32_t priority, uint32_t burst_flag) {
  ThrowDebrisBurst(c, work, link, table, count, at, priority, burst_flag, {BurstLinking::kWhenEnabled, true});
}

void SpawnDebrisBurstFixed(GuestContext& c, gp<BurstPosition> at, int32_t priority, uint32_t burst_flag) {
  // Work area 0 and a null link are acceptable here only because the style is kNever.
  ThrowDebrisBurst(c, 0, gp<PartLink>(0), c.Data<DebrisEntry>(sym::FixedDebrisTable), kFixedDebrisRecords, at, priority,
                   burst_flag, {BurstLinking::kNever, false});
}

gp<DebrisRecord> SpawnPhaseFragment(GuestContext& c, uint32_t kind, int32_t priority, int32_t x, int32_t y) {
  // The creation words are written before the pool is asked, so they keep the new kind and number
  // even when the result is null.
  CreationWords& spawn = Creation(c);
  spawn.kind = kind;
  spawn.number = static_cast<uint32_t>(priority);
  return SpawnDebrisAt<DebrisRecord>(c, kind, priority, x, y);
}

// The draws for one record run in a fixed order: piece angle, spark dx, spark dy, spark heading,
// then two for each unit entry if the style uses them. Moving a draw into a null check would make
// later records depend on how full the pools are. A count of 0 or less does nothing.
void ThrowDebrisBurst(GuestContext& c, uint32_t work, gp<PartLink> link, gp<DebrisEntry> table, int32_t count,
                      gp<BurstPosition> at, int32_t priority, uint32_t burst_flag, const DebrisBurstStyle& style) {
  for (int32_t i = 0; i < count; ++i) {
    const DebrisEntry& e = table[i];
    // The base pair is read afresh for every record, so a caller may hand
    // the address of live position words (composite B's and unit 3B's bursts
    // say so; the others name the pair's words in each record's steps).
    const int32_t x = at->x.get(), y = at->y.get();
    const int32_t px = AddWrap(x, e.offset_x.get());
    const int32_t py = AddWrap(y, e.offset_y.get());

    const gp<DebrisRecord> piece = style.piece_spawn_words
                                       ? SpawnPhaseFragment(c, e.kind.get(), priority, px, py)
                                       : SpawnDebrisAt<DebrisRecord>(c, e.kind.get(), priority, px, py);
    // Directions are steps of 8, so 64 make a full turn of 512, and the draw adds -8..8. Direction
    // 10 with a half of 20 gives 80 + 3 - 8 = 75. The sum is not wrapped here: direction 0 with a
    // draw of 0 gives -8.
    const int32_t angle = AddWrap(MulWrap(e.direction.get(), 8), DebrisSeedHalf(c) % 17 - 8);
    if (piece) {
      SetDebrisMotion(piece, c, e.speed.get(), static_cast<uint32_t>(angle));
      // With the low half only, a table value of 0x00051234 becomes 0x1234.
      piece->value = style.whole_value ? e.value.get() : e.value.get() & 0xFFFF;
      if (style.sets_link_word) piece->link = burst_flag;
      piece->alpha = kDebrisPieceAlpha;
      piece->look = e.look.get();
    }
    LinkDebris(c, work, link, piece, style.linking);

    // A record that skips its spark also skips the spark's three draws, so this style changes the
    // random sequence for all that follows.
    if (!style.even_sparks_only || i % 2 == 0) {
      // Each offset is -4..4 units, applied to the base position x, y and not to the piece's own
      // px, py.
      const int32_t dx = DebrisSeedHalf(c) % 9 - 4;
      const int32_t dy = DebrisSeedHalf(c) % 9 - 4;
      const gp<DebrisRecord> spark =
          SpawnPhaseFragment(c, kDebrisSparkKind, priority + 1, AddWrap(x, dx * kUnit), AddWrap(y, dy * kUnit));
      if (spark) {
        spark->value = kDebrisSparkValue;
        if (style.sets_link_word) spark->link = burst_flag;
      }
      // Drawn outside the null check so that a refused spark still steps the seed.
      const uint32_t spark_angle = AdvanceRandomSeed(c) >> 16 & kAngleMask;
      if (spark) {
        SetDebrisMotion(spark, c, kDebrisSparkSpeed, spark_angle);
        spark->alpha = kDebrisSparkAlpha;
        if (style.slowing_sparks) {
          spark->word_164 = 1;
          spark->word_168 = 1;
          spark->word_172 = 1;
        }
      }
      if (style.links_sparks) LinkDebris(c, work, link, spark, style.linking);
    }

    if (style.effects_as_unit_entries) {
      // Unit entries draw their own kind, so the record's particle_kind is not used here, and they
      // go one priority above the small effects of the other branch.
      SpawnUnitEntryEffects(c, style.unit_entry_context, e.particle_count.get(), priority + 1, px, py);
    } else {
      SpawnPoolEffects(c, style.small_effects, e.particle_kind.get(), e.particle_count.get(), priority, px, py,
                       [](uint32_t) {});
    }
  }
}

void ThrowVolleyPieces(GuestContext& c, const VolleyPieces& v) {
  constexpr uint32_t kVolleySparkKind = 11, kVolleySparkValue = 4;
  constexpr int32_t kVolleySparkSpeed = 28, kVolleySparkAlpha = 80, kVolleySparkLook = 3;
  CreationWords& spawn = Creation(c);
  auto draw = [&](uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); };
  auto spawn_at = [&](uint32_t kind, int32_t order) {
    return gp<DebrisRecord>(c.Call<uint32_t>(sym::SpawnDelayedEffect, kind, static_cast<uint32_t>(order)));
  };
  // Called for refused records as well, with address 0; the speed argument is drawn before the
  // call either way.
  auto thrown = [&](gp<DebrisRecord> r, int32_t speed) {
    c.Call<uint32_t>(sym::SetVelocityFromAngle, r.address(), speed, v.angle);
  };
  const int32_t p1 = AddWrap(v.order, 1), p2 = AddWrap(v.order, 2);
  const uint32_t value = v.whole_value ? v.value : v.value & 0xFFFF;

  spawn.x = v.x;
  spawn.y = v.y;
  const gp<DebrisRecord> piece = spawn_at(v.kind, p1);
  if (piece) piece->value = value;
  thrown(piece, draw(16) + 16);
  if (piece) piece->link = 0;
  // The draw stands left of the && so that it is made even when there is no piece to mark.
  if (draw(10) < 5 && piece) piece->mark = 1;

  spawn.x = v.x;
  spawn.y = v.y;
  const gp<DebrisRecord> second = spawn_at(v.second_kind, v.order);
  if (second) second->value = value;
  thrown(second, draw(16) + 16);
  if (second) second->link = 0;

  // Only the spark writes kind and number into the creation words; the two pieces pass theirs as
  // call arguments alone.
  spawn.kind = kVolleySparkKind;
  // Positions carry 16 fraction bits, so a draw of 5 adds 0x50000, which is 5 pixels. The x draw
  // comes before the y draw.
  spawn.x = AddWrap(v.spark_x, MulWrap(draw(32), 0x10000));
  spawn.y = AddWrap(v.spark_y, MulWrap(draw(32), 0x10000));
  spawn.number = static_cast<uint32_t>(p2);
  const gp<DebrisRecord> spark = spawn_at(kVolleySparkKind, p2);
  if (spark) {
    spark->link = 0;
    spark->value = kVolleySparkValue;
  }
  thrown(spark, kVolleySparkSpeed);
  if (spark) {
    spark->look = kVolleySparkLook;
    spark->alpha = kVolleySparkAlpha;
  }
}

void ThrowBurstShard(GuestContext& c, int32_t x, int32_t y, int32_t order) {
  constexpr int32_t kShardSpeed = 48, kShardAlpha = 160;
  CreationWords& spawn = Creation(c);
  spawn.y = y;
  spawn.number = static_cast<uint32_t>(order);
  spawn.kind = kDebrisSparkKind;
  spawn.x = x;
  const gp<DebrisRecord> shard(
      c.Call<uint32_t>(sym::SpawnDelayedEffect, kDebrisSparkKind, static_cast<uint32_t>(order)));
  if (shard) shard->value = kDebrisSparkValue;
  // The heading is drawn as an argument, before the velocity is set and whether or not the shard
  // exists.
  c.Call<uint32_t>(sym::SetVelocityFromAngle, shard.address(), kShardSpeed, c.Call<uint32_t>(sym::RandomInt, 511u));
  if (shard) {
    shard->alpha = kShardAlpha;
    shard->look = 0;
  }
}

void SpawnSeededEffects(GuestContext& c, CodeSymbol spawner, uint32_t kind, int32_t count, int32_t order, int32_t x,
                        int32_t y) {
  constexpr uint32_t kSeededEffectAngle = 26;  // the effect's u16 angle word
  // The count is game data: once the pool refuses it refuses the rest of
  // the run, so the remaining effects only step the seed, which is done at
  // once (the spawn words already hold what they would set).
  CreationWords& spawn = Creation(c);
  for (int32_t k = 0; k < count; ++k) {
    spawn.x = x;
    spawn.y = y;
    spawn.number = static_cast<uint32_t>(order);
    spawn.kind = kind;
    const uint32_t effect = c.Call<uint32_t>(spawner, kind, static_cast<uint32_t>(order));
    const uint32_t seed = AdvanceRandomSeed(c);
    if (effect == 0) {
      // The refused effect has already taken its own step, so only the later ones remain. With a
      // count of 10 and a refusal at k = 3, four steps are done and 10 - 1 - 3 = 6 are left.
      Word(c, sym::RandomSeed) = SeedAfterSteps(seed, static_cast<uint32_t>(count - 1 - k));
      return;
    }
    // The range is 480..543, stored without wrapping at 512, so it spans 32 units on either side
    // of heading 0; 543 is the same heading as 31.
    gp<be<uint16_t>>(effect + kSeededEffectAngle)[0] = static_cast<uint16_t>(480 + ((seed >> 16) & 63));
  }
}

void DrawWhiteOutOverlay(GuestContext& c, int32_t level) {
  constexpr uint32_t kWhiteOutSprite = 368;
  constexpr uint32_t kWhiteOutTiles = 80;
  constexpr uint32_t kWhiteOutColumns = 8;
  constexpr int32_t kWhiteOutTileSize = 0x200000;
  constexpr uint32_t kWhiteOutDepth = 135;
  constexpr uint32_t kWhiteOutPattern = 0x02230000;
  constexpr uint32_t kWhiteOutColour = 0x00FFFFFF;
  // Only the low byte counts, so a level of 256 draws with alpha 0.
  const uint32_t alpha = static_cast<uint32_t>(level) & 0xFF;
  uint32_t drawn = 0;
  for (uint32_t t = 0; t < kWhiteOutTiles; ++t) {
    // The tiles fill 8 columns by 10 rows, each 32 pixels square. Tile 13 lands in column 5, row
    // 1, at x = 0xA00000 and y = 0x200000.
    const int32_t x = static_cast<int32_t>(t % kWhiteOutColumns) * kWhiteOutTileSize;
    const int32_t y = static_cast<int32_t>(t / kWhiteOutColumns) * kWhiteOutTileSize;
    const gp<SpriteCommand> tile(c.Call<uint32_t>(sym::DrawSpriteById, kWhiteOutSprite, x, y, kWhiteOutDepth));
    if (!tile) continue;
    // The OR keeps the header bits already set by the draw call and puts alpha in bits 8..15;
    // level 0x80 adds 0x8000.
    tile->header = tile->header.get() | kWhiteOutPattern | alpha << 8;
    tile->x = tile->reference_x.get();
    tile->y = tile->reference_y.get();
    tile->colour = kWhiteOutColour;
    ++drawn;
  }
  // Refused tiles were skipped before the count, so the tally grows only by the tiles really
  // drawn, 80 at most.
  be<uint32_t>& tally = Word(c, sym::FrameTallies, kFlaggedSpriteTally);
  tally = tally.get() + drawn;
}

XRT_GUEST_ROUTINE(sym::SpawnLinkedDebrisBurst, SpawnLinkedDebrisBurst);
XRT_GUEST_ROUTINE(sym::SpawnLinkedDebrisBurstB, SpawnLinkedDebrisBurstB);
XRT_GUEST_ROUTINE(sym::SpawnDebrisBurstFixed, SpawnDebrisBurstFixed);

}  // namespace orvane::module
