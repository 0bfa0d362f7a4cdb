// The formation spawners: a whole formation of pool records around one
// point in one call, a row of the formation's table per main record, each
// followed by the row's number of secondary records at the same point.

#include <type_traits>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kRowsA = 11;
constexpr uint32_t kRowsB = 22;
constexpr int32_t kFormationEntryAlpha = 96;

// A row of a formation table; the second formation's rows add a word.
struct FormationRow {
  be<uint32_t> kind;
  be<uint32_t> entry_word_100;  // its low half goes to the main record
  be<int32_t> dx;
  be<int32_t> dy;
  be<int32_t> speed;
  be<uint32_t> angle;           // its low 9 bits are the direction
  be<uint32_t> entry_word_112;
  be<uint32_t> secondary_kind;
  be<int32_t> secondary_count;
};
XRT_CHECK_SIZE(FormationRow, 36);

struct FormationRowB : FormationRow {
  be<uint32_t> entry_word_148;
};
XRT_CHECK_SIZE(FormationRowB, 40);

struct FormationPoint {
  be<int32_t> x;
  be<int32_t> y;
};

// The creation point of a row, read from the caller's pair each time.
void PlaceFormationCreation(GuestContext& c, gp<FormationPoint> point, const FormationRow& row, uint32_t kind) {
  CreationWords& creation = Creation(c);
  creation.x = AddWrap(point->x, row.dx);
  creation.y = AddWrap(point->y, row.dy);
  creation.kind = kind;
}

template <typename Row>
void SpawnFormation(GuestContext& c, DataSymbol table, uint32_t rows, gp<FormationPoint> point,
                    uint32_t number, uint32_t value) {
  Creation(c).number = number;
  for (uint32_t i = 0; i < rows; ++i) {
    const Row& row = c.Data<Row>(table)[i];
    PlaceFormationCreation(c, point, row, row.kind);
    if (const gp<DelayedEffectRecord> entry(c.Call<uint32_t>(sym::StartRingEntry, row.kind.get(), number));
        entry) {
      entry->speed1 = row.speed.get();
      entry->angle1 = row.angle.get();
      SetDelayedEffectVelocity(c, entry->vx1, entry->vy1, row.speed, row.angle);
      entry->start_delay = row.entry_word_112.get();
      entry->anchor = static_cast<int32_t>(value);
      entry->flags = row.entry_word_100 & 0xFFFF;
      if constexpr (std::is_same_v<Row, FormationRowB>) {
        entry->mirror = row.entry_word_148.get();
      } else {
        entry->alpha = kFormationEntryAlpha;
      }
    }
    // The secondary records come even when the pool had no main record.
    for (int32_t n = 0; n < row.secondary_count.get(); ++n) {
      PlaceFormationCreation(c, point, row, row.secondary_kind);
      c.Call(sym::StartCreationRecord, row.secondary_kind.get(), number);
    }
  }
}

void SpawnFormationA(GuestContext& c, gp<FormationPoint> point, uint32_t number, uint32_t value) {
  SpawnFormation<FormationRow>(c, sym::FormationTableA, kRowsA, point, number, value);
}

void SpawnFormationB(GuestContext& c, gp<FormationPoint> point, uint32_t number, uint32_t value) {
  SpawnFormation<FormationRowB>(c, sym::FormationTableB, kRowsB, point, number, value);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SpawnFormationA, SpawnFormationA);
XRT_GUEST_ROUTINE(sym::SpawnFormationB, SpawnFormationB);

}  // namespace orvane::module
