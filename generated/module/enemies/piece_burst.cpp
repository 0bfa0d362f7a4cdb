// The piece burst of the two-block core's element records: five pieces
// thrown from the piece table with a random spread around a point just below
// the record, and a debris entry at that point. Every draw is made whether
// or not the pool had a piece for it, so a burst always steps the seed the
// same number of times.
#include <cstddef>
#include <cstdint>

#include "generated/module/enemies/two_block_core.h"
#include "generated/module/objects/composite_tasks.h"
#include "generated/module/objects/creation_words.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

constexpr uint32_t kElementPieces = 5;
constexpr int32_t kPieceBurstDrop = 4 * kUnit;  // the centre lies this far below the record
constexpr int32_t kPieceAlpha = 112;
constexpr uint32_t kPieceBurstDebrisKind = 16;

void PieceBurst(GuestContext& c, gp<BurstPosition> centre, int32_t layer, uint32_t tag) {
  const gp<DebrisEntry> table = c.Data<DebrisEntry>(sym::ElementPieceTable);
  const int32_t x = centre->x, y = centre->y;
  CreationWords& spawn = Creation(c);
  for (uint32_t i = 0; i < kElementPieces; ++i) {
    const DebrisEntry& e = table[static_cast<int32_t>(i)];
    // The first piece is spawned one layer lower than the others.
    const uint32_t parameter = static_cast<uint32_t>(i == 0 ? SubWrap(layer, 1) : layer);
    spawn.x = AddWrap(x, e.offset_x);
    spawn.y = AddWrap(y, e.offset_y);
    spawn.kind = e.kind.get();
    spawn.number = parameter;
    const gp<DebrisRecord> piece(c.Call<uint32_t>(sym::SpawnPoolObject, e.kind.get(), parameter));
    const int32_t direction = AddWrap(MulWrap(AddWrap(e.direction, 1), 8), static_cast<int32_t>(DebrisDraw(c, 17)));
    if (piece) SetDebrisMotion(piece, c, MulWrap(2, e.speed) / 3, static_cast<uint32_t>(direction));
    if (i != 0) {
      const int32_t bit = static_cast<int32_t>(DebrisBit(c));
      if (piece) piece->look = AddWrap(e.look, 2 * bit);
    }
    if (piece) {
      piece->link = tag;
      piece->alpha = kPieceAlpha;
    }
    const uint32_t mark = Word(c, sym::ElementPieceMarks, DebrisDraw(c, 4));
    if (piece) {
      piece->mark = mark;
      piece->value = e.value.get() & 0xFFFF;
    }
  }
}

void PieceBurstAtElement(GuestContext& c, gp<ObjectRecord> object, uint32_t k) {
  const gp<TwinBlockCoreWork> work = TwinBlockCoreWorkOf(object.address());
  const ElementRecord& r = *work.at<ElementRecord>(offsetof(TwinBlockCoreWork, elements) + sizeof(ElementRecord) * k);
  StackFrame frame(c.ctx, c.base, sizeof(BurstPosition));
  const gp<BurstPosition> centre = frame.Alloc<BurstPosition>();
  centre->x = r.pos_x.get();
  centre->y = AddWrap(r.pos_y, kPieceBurstDrop);
  PieceBurst(c, centre, BaseDrawOrder(object), work->start_layer);
  SpawnBurstMark(c, centre->x, centre->y, kPieceBurstDebrisKind);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::PieceBurstAtElement, PieceBurstAtElement);
XRT_GUEST_ROUTINE(sym::PieceBurst, PieceBurst);

}  // namespace orvane::module
