// The four scrolling tile layers: wrapping maps of 64 x 64 cells of 32 x 32
// pixels, drawn as quads of the display list, 11 columns by 9 rows.

#include <cstring>

#include "generated/module/entry/module_interface.h"
#include "generated/module/render/display_list.h"
#include "generated/module/render/module_render.h"
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/memory/physical_blocks.h"

namespace orvane::module {
namespace {

// Keeps four cell maps in guest memory and turns the part in view into display-list commands.
// Creation allocates one table plus a cell block for each layer, and the cell, scroll and draw
// routines check for that table first, doing nothing or returning 0 without it. Drawing reads the
// cells and the stored scroll, then adds the layer's origin, which lives outside the table and so
// outlasts a release.
constexpr uint32_t kLayerCount = 4;
constexpr uint32_t kMapSide = 64;
constexpr uint32_t kCellPixels = 32;
constexpr uint32_t kCellBytes = kMapSide * kMapSide * 8;
constexpr uint32_t kColumnsDrawn = 11;
// The first quad starts 0 to 31 pixels in, so 11 by 9 cells (352 x 288) still cover pixels 31 to
// 351 across and 31 to 287 down at every scroll.
constexpr uint32_t kRowsDrawn = 9;
constexpr uint32_t kScrollRange = 2'048;
constexpr uint32_t kPictureMask = 0x3FFFFFFF;
constexpr uint32_t kCellExtent = 0x001F001F;

struct TileLayer {
  be<uint32_t> number;
  be<uint32_t> scroll_x;  // 2,048 - (scroll x AND 0x7FF)
  be<uint32_t> scroll_y;
  be<uint32_t> cells;
};
XRT_CHECK_SIZE(TileLayer, 16);

struct TileLayerOrigin {
  be<uint32_t> x;
  be<uint32_t> y;
};
XRT_CHECK_SIZE(TileLayerOrigin, 8);

gp<TileLayer> Layers(const GuestContext& c) { return gp<TileLayer>(Word(c, sym::TileLayerTable).get()); }

// A release clears the table word but not the count, so the count alone can't show that a layer
// exists.
bool HasLayer(const GuestContext& c, uint32_t layer) {
  return Layers(c) && layer < Word(c, sym::TileLayerCount).get();
}

TileLayerOrigin& Origin(const GuestContext& c, uint32_t layer) {
  return c.Data<TileLayerOrigin>(sym::TileLayerOrigin)[layer];
}

uint32_t AllocZeroed(GuestContext& c, uint32_t bytes) {
  const uint32_t block = PhysicalAllocAligned(c, bytes, kPhysicalAlignment);
  if (block) std::memset(HostOf(block), 0, bytes);
  return block;
}

// Without all their memory there are no layers: what was allocated is given
// back and the layer routines find no table.
void CreateTileLayers(GuestContext& c) {
  const uint32_t table = AllocZeroed(c, kLayerCount * sizeof(TileLayer));
  // Stored before the cell blocks are allocated because Layers() and ReleaseTileLayers() find the
  // table through this word. If block 2 fails, the release frees blocks 0 and 1 and skips the
  // rest, whose cells are still zero.
  Word(c, sym::TileLayerTable) = table;
  Word(c, sym::TileLayerCount) = kLayerCount;
  if (!table) return;
  for (uint32_t i = 0; i < kLayerCount; ++i) {
    TileLayer& layer = Layers(c)[i];
    layer.cells = AllocZeroed(c, kCellBytes);
    // The frame set-up's summary of this routine calls these "buffer
    // slots" and sets +0 := 0x8000 (the cells' size); the layers' own
    // layout keeps the layer's number there, which is what the drawing
    // and the scroll routines read: the layer's number holds.
    layer.number = i;
    if (!layer.cells.get()) {
      ReleaseTileLayers(c);
      return;
    }
  }
  for (uint32_t i = 0; i < kLayerCount; ++i) {
    Origin(c, i).x = 0;
    // Layers 0 to 3 get y = 3840, 3584, 3328 and 3072.
    Origin(c, i).y = (15 - i) * 256;
  }
}

}  // namespace

// The cell blocks go first, since their addresses are held in the table. Clearing the word makes a
// second call do nothing.
void ReleaseTileLayers(GuestContext& c) {
  const gp<TileLayer> layers = Layers(c);
  if (layers) {
    for (uint32_t i = 0; i < kLayerCount; ++i) {
      if (layers[i].cells.get()) PhysicalFree(c, layers[i].cells.get());
    }
    PhysicalFree(c, layers.address());
  }
  Word(c, sym::TileLayerTable) = 0;
}

namespace {

uint32_t GetTileCell(GuestContext& c, uint16_t layer, uint32_t column, uint32_t row) {
  if (!HasLayer(c, layer)) return 0;
  // Both coordinates wrap at 64: column 65, row 2 gives cell 2 * 64 + 1 = 129, at byte 1032.
  return Layers(c)[layer].cells.get() + ((row & 63) * kMapSide + (column & 63)) * 8;
}

void SetTileLayerOrigin(GuestContext& c, uint16_t layer, uint32_t x, uint32_t y) {
  // Tested against the constant, not HasLayer(), because origins can be set without a table; a
  // later successful creation overwrites them.
  if (layer >= kLayerCount) return;
  Origin(c, layer).x = x & 0x1FFF;
  Origin(c, layer).y = y & 0xFFF;
}

void SetTileLayerScroll(GuestContext& c, uint16_t layer, uint32_t x, uint32_t y) {
  if (!HasLayer(c, layer)) return;
  Layers(c)[layer].scroll_x = kScrollRange - (x & 0x7FF);
  Layers(c)[layer].scroll_y = kScrollRange - (y & 0x7FF);
}

void DrawTileLayer(GuestContext& c, uint16_t layer_number, uint16_t shift, uint32_t colour) {
  if (!HasLayer(c, layer_number)) return;
  const TileLayer& layer = Layers(c)[layer_number];
  const uint32_t sx = layer.scroll_x;
  const uint32_t sy = layer.scroll_y;
  // Cell column k lands at 32k - x + 32 when shift is 0. For scroll x = 40, sx is 2008, so c0 =
  // -63 & 63 = 1 and x0 = 24. An untouched sx of 0 gives the same result as 2048: column 63 at
  // pixel 0.
  const uint32_t c0 = (0 - ((sx + kCellPixels) >> 5)) & 63;
  const uint32_t r0 = (0 - ((sy + kCellPixels) >> 5)) & 63;
  const uint32_t x0 = (sx + shift) & 31;
  const uint32_t y0 = sy & 31;
  const uint32_t base = Origin(c, layer_number).x.get() << 16 | Origin(c, layer_number).y.get();
  const gp<be<uint32_t>> cells(layer.cells.get());
  for (uint32_t j = 0; j < kRowsDrawn; ++j) {
    for (uint32_t i = 0; i < kColumnsDrawn; ++i) {
      const uint32_t cell = ((r0 + j) & 63) * kMapSide + ((c0 + i) & 63);
      const uint32_t picture = cells[cell * 2];
      // A cell whose only set bits are the top two counts as blank; those bits just go into header
      // bits 26 and 27 below.
      if (!(picture & kPictureMask)) continue;
      AppendDisplayWords(c, {kSpriteCommandHeader | ((picture >> 4) & 0x0C000000), base + picture,
                             (x0 + kCellPixels * i) << 16 | (y0 + kCellPixels * j), kCellExtent,
                             colour});
    }
  }
}

void DrawTileLayerPlain(GuestContext& c, uint32_t layer) {
  DrawTileLayer(c, static_cast<uint16_t>(layer), 0, kNeutralSpriteColour);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::CreateTileLayers, CreateTileLayers);
XRT_GUEST_ROUTINE(sym::ReleaseTileLayers, ReleaseTileLayers);
XRT_GUEST_ROUTINE(sym::GetTileCell, GetTileCell);
XRT_GUEST_ROUTINE(sym::SetTileLayerOrigin, SetTileLayerOrigin);
XRT_GUEST_ROUTINE(sym::SetTileLayerScroll, SetTileLayerScroll);
XRT_GUEST_ROUTINE(sym::DrawTileLayer, DrawTileLayer);
XRT_GUEST_ROUTINE(sym::DrawTileLayerPlain, DrawTileLayerPlain);

}  // namespace orvane::module
