// The frame-tick stamp and the estimate of how much the finished frame's
// display list will cost to draw.

#include "generated/module/entry/module_interface.h"
#include "generated/module/render/display_list.h"
#include "xrt/kit/atomic_word.h"

namespace orvane::module {
namespace {

using xrt::kit::LoadWord;
using xrt::kit::StoreWord;

// A quad's texture cells are 32 texels wide and high.
constexpr uint32_t kCellSize = 32;
constexpr uint32_t kCellCost = 82;

struct QuadCommand {
  be<uint32_t> header;
  be<uint32_t> texture;   // u in bits 16-20, v in bits 0-4
  be<uint32_t> position;
  be<uint32_t> size;      // (width - 1) << 16 | (height - 1)
  be<uint32_t> colour;
};
XRT_CHECK_SIZE(QuadCommand, 20);

uint32_t CellsAcross(uint32_t offset, uint32_t extent) {
  return offset != 0 && extent + offset > kCellSize ? 2 : 1;
}

}  // namespace

// The frame-lag callback reads the stamp on a thread of its caller's while
// the worker stamps it: each of the two words is read and stored whole.
uint32_t StampFrameTick(GuestContext& c, uint32_t phase) {
  const gp<be<uint32_t>> stamp(c.Address(sym::FrameTickStamp));
  const gp<be<uint32_t>> armed(c.Address(sym::FrameTickArmed));
  switch (phase) {
    case 0:
      StoreWord(armed, 0);
      StoreWord(stamp, 0);
      return 0;
    case 1:
      StoreWord(armed, 1);
      break;
    case 2:
      if (LoadWord(armed)) StoreWord(stamp, c.Call<uint32_t>(sym::GetTickCount));
      StoreWord(armed, 0);
      break;
    case 3:
    case 4:
      break;
    default:
      if (LoadWord(armed)) StoreWord(stamp, c.Call<uint32_t>(sym::GetTickCount));
      break;
  }
  return LoadWord(stamp);
}

void EstimateFrameLoad(GuestContext& c, gp<FrameLoadRecord> record) {
  if (!record) return;
  *record = FrameLoadRecord{};
  record->other_quads = 64'800;
  const uint32_t end = Word(c, sym::DisplayListWrite);
  for (uint32_t read = Word(c, sym::DisplayListStart); read && read < end;) {
    const uint32_t kind = gp<be<uint32_t>>(read)->get() >> 28;
    if (kind == kKindNothing || kind == kKindMarker) {
      read += 4;
      continue;
    }
    if (kind != kKindQuad) break;
    const QuadCommand& quad = *gp<QuadCommand>(read);
    const uint32_t width = (quad.size.get() >> 16) + 1;
    const uint32_t height = (quad.size.get() & 0xFFFF) + 1;
    const uint32_t u = (quad.texture.get() >> 16) & 0x1F;
    const uint32_t v = quad.texture.get() & 0x1F;
    const uint32_t cells = CellsAcross(u, width) * CellsAcross(v, height);
    record->cells = record->cells.get() + cells;
    record->cell_cost = record->cell_cost.get() + kCellCost * cells;
    if (width == 256 && height == 256) {
      record->quads_256 = record->quads_256.get() + 0xC000;
    } else if (width == 128 && height == 128) {
      record->quads_128 = record->quads_128.get() + 0x3000;
    } else {
      record->other_quads = record->other_quads.get() + width * height * 3 / 4;
    }
    read += sizeof(QuadCommand);
  }
}

XRT_GUEST_ROUTINE(sym::StampFrameTick, StampFrameTick);
XRT_GUEST_ROUTINE(sym::EstimateFrameLoad, EstimateFrameLoad);

}  // namespace orvane::module
