// The wreck thrower shared by the large units, and the large unit's own
// form of it.
#include "generated/module/composites/wreck_tables.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/timed_twin_core.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace wreck_pieces {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;

constexpr uint32_t kSmallPieceType = 11;
constexpr uint32_t kSmallPieceValue = 4;
constexpr int32_t kUnitBeaten = 1;  // the unit end word after a defeat

// The thrower's own copy of the module's seed: every step is stored back.
struct SeedCopy {
  // The seed is read from the module once, when the copy is made, and every step works on from the
  // copy. A routine called between two steps may read the stored seed, but a change it makes there
  // is overwritten by the next step.
  const GuestContext& c;
  uint32_t seed;
  // Hands out the upper 16 bits of the new seed, so a draw lies in 0..65535 before the caller cuts
  // it down with a remainder or a mask.
  uint32_t Step() {
    seed = NextSeed(seed);
    Word(c, sym::RandomSeed) = seed;
    return seed >> 16;
  }
};

// Sets speed, angle and both velocity parts together so that they agree. 128 table units are a
// quarter turn: direction 0 gives no x velocity and the full speed along +y, direction 128 the
// full speed along +x.
void Fly(const GuestContext& c, gp<DebrisRecord> piece, int32_t speed, int32_t direction) {
  piece->speed = speed;
  piece->angle = static_cast<uint32_t>(direction);
  piece->velocity_y = MulWrap(speed, Sine(c, static_cast<uint32_t>(direction) + 128));
  piece->velocity_x = MulWrap(speed, Sine(c, static_cast<uint32_t>(direction)));
}

}  // namespace wreck_pieces
}  // namespace

// The link service ignores a refused piece (0), so it is called all the same.
void LinkWreckPiece(GuestContext& c, const WreckPieceLink& link, uint32_t piece) {
  switch (link.mode) {
    case WreckPieceLink::Mode::kNever:
      return;
    case WreckPieceLink::Mode::kWhileDefeated:
      // The end word is read anew for each piece, so pieces of one throw can differ if the word
      // changes while the loop runs.
      if (static_cast<int32_t>(Word(c, sym::BreakUpSignal).get()) != wreck_pieces::kUnitBeaten) return;
      break;
    case WreckPieceLink::Mode::kAlways:
      break;
  }
  if (link.hit_words_only) {
    // This form leaves words 0, 3 and 4 of the link unused.
    LinkKillByKillerWords(c, piece, link.words[1], link.words[2]);
  } else {
    LinkKill(c, piece, link.words[0], link.words[1], link.words[2], link.words[3], link.words[4]);
  }
}

// Each entry steps the seed in a fixed order: main direction, main bit, the two jitters, small
// direction, small bit, with the style leaving some out. The default style takes three steps an
// entry, a style with everything on six. Keep the draws outside the null tests, or a refused piece
// would shift all later random results.
void ThrowWreckPieces(GuestContext& c, gp<WreckPieceEntry> table, int32_t count, uint32_t point, int32_t layer,
                      int32_t scroll_layer, const WreckPieceLink& link, const WreckThrowStyle& style) {
  using namespace wreck_pieces;
  SeedCopy seed{c, Word(c, sym::RandomSeed).get()};
  CreationWords& spawn = Creation(c);
  const gp<BurstPosition> at(point);
  for (int32_t i = 0; i < count; ++i) {
    const gp<WreckPieceEntry> e = table + i;
    // Read once per entry and used for the main piece, the small piece and the sparks alike.
    const int32_t px = at->x.get(), py = at->y.get();

    // The position reaches the spawn routine through these shared words, so they must be filled
    // before the call, which itself passes only type and layer.
    spawn.x = AddWrap(px, e->offset_x.get());
    spawn.y = AddWrap(py, e->offset_y.get());
    spawn.number = static_cast<uint32_t>(layer);
    const gp<DebrisRecord> main(
        c.Call<uint32_t>(sym::SpawnDelayedEffect, static_cast<uint32_t>(e->type.get()), static_cast<uint32_t>(layer)));
    const uint32_t value = static_cast<uint32_t>(e->word_100.get());
    if (main) main->value = style.value_low_half ? value & 0xFFFF : value;

    // Entry direction 0 gives 8..24 and direction 3 gives 32..48; neighbouring directions overlap
    // by half their range.
    const int32_t direction =
        AddWrap(MulWrap(AddWrap(e->direction.get(), 1), 8), static_cast<int32_t>(seed.Step() % 17));
    if (main) {
      Fly(c, main, e->speed.get(), direction);
      if (!style.main_drawn_bit) {
        main->link = static_cast<uint32_t>(scroll_layer);
        if (style.main_alpha) main->alpha = 112;
        main->look = e->word_112.get();
      }
    }
    if (style.main_drawn_bit) {
      // Drawn before the test for a refused piece, to keep the seed's order. The bit adds 0 or 2
      // to the entry's look.
      const uint32_t bit = seed.Step() & 1;
      if (main) {
        main->link = static_cast<uint32_t>(scroll_layer);
        if (style.marks_part) main->mark = static_cast<uint32_t>(style.part_index);
        if (style.main_alpha) main->alpha = 112;
        main->look = AddWrap(e->word_112.get(), static_cast<int32_t>(2 * bit));
      }
    }
    LinkWreckPiece(c, link, main.address());

    int32_t jx = 0, jy = 0;
    if (style.small_jitter) {
      // A remainder of 0..8 less 4 gives -4..4 whole pixels, x drawn before y; the factor 65536
      // below turns them into 16.16.
      jx = static_cast<int32_t>(seed.Step() % 9) - 4;
      jy = static_cast<int32_t>(seed.Step() % 9) - 4;
    }
    const int32_t small_layer = AddWrap(layer, style.small_layer_offset);
    // The small piece starts from the throw point itself, without the entry's offset.
    spawn.x = AddWrap(px, MulWrap(jx, 65536));
    spawn.y = AddWrap(py, MulWrap(jy, 65536));
    spawn.number = static_cast<uint32_t>(small_layer);
    spawn.kind = kSmallPieceType;
    const gp<DebrisRecord> small(
        c.Call<uint32_t>(sym::SpawnDelayedEffect, kSmallPieceType, static_cast<uint32_t>(small_layer)));
    if (small) {
      small->link = static_cast<uint32_t>(scroll_layer);
      small->value = kSmallPieceValue;
    }
    const int32_t small_direction = static_cast<int32_t>(seed.Step() & kAngleMask);
    if (small) Fly(c, small, style.small_speed, small_direction);
    if (style.small_drawn_bit) {
      const uint32_t bit = seed.Step() & 1;
      if (small) {
        if (style.marks_part) small->mark = static_cast<uint32_t>(style.part_index);
        small->alpha = style.small_alpha;
        // With an entry look of 10 the small piece gets 12 or 14. Without the drawn bit it keeps
        // the look it was created with and takes only the alpha.
        small->look = AddWrap(e->word_112.get(), static_cast<int32_t>(2 + 2 * bit));
      }
    } else if (small) {
      small->alpha = style.small_alpha;
    }
    LinkWreckPiece(c, link, small.address());

    // The count is read again on every round.
    if (e->spark_count.get() > 0) spawn.number = static_cast<uint32_t>(layer);
    for (int32_t k = 0; k < e->spark_count.get(); ++k) {
      // Position and kind are set again for each spark, so that it does not depend on what the
      // previous spawn call left in the shared words.
      spawn.x = AddWrap(px, e->offset_x.get());
      spawn.y = AddWrap(py, e->offset_y.get());
      spawn.kind = static_cast<uint32_t>(e->spark_type.get());
      c.Call(sym::SpawnPooledEffect, static_cast<uint32_t>(e->spark_type.get()), static_cast<uint32_t>(layer));
    }
  }
}

// Throws in the default style. A `link_flag` other than 1 leaves the link at its default mode, so
// no piece is tied to the hit.
void SpawnWreckPieces(GuestContext& c, uint32_t work, gp<WreckPieceEntry> table, int32_t count, uint32_t point,
                      int32_t layer, int32_t scroll_layer, uint32_t link_flag) {
  const gp<TimedCoreWork> w(work);
  const gp<ObjectRecord> object(w->object.get());
  const gp<TimedCoreLateWords> late = TimedCoreLate(w);
  WreckPieceLink link;
  if (link_flag == 1) {
    link.mode = WreckPieceLink::Mode::kWhileDefeated;
    // The five words are taken once before the throw, so each piece carries the same hit even
    // though the end word is tested piece by piece.
    link.words[0] = object->class_word.get();
    link.words[1] = late->hitter_word_20.get();
    link.words[2] = late->hitter.get();
    link.words[3] = object->free_words[0].get();
    link.words[4] = object->free_words[1].get();
  }
  ThrowWreckPieces(c, table, count, point, layer, scroll_layer, link, WreckThrowStyle{});
}

XRT_GUEST_ROUTINE(sym::SpawnWreckPieces, SpawnWreckPieces);

}  // namespace orvane::module
