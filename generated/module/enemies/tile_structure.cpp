// The scripted tile structure: an object without hits, moved by its script
// (heading and speed through its script event), that draws a large picture
// of sprite tiles and rides its scroll layer until it is 200 pixels above
// the top. Two of its variants start six children that move with it: each
// child is handed the address of the word pair in which the structure
// publishes its whole-pixel movement of the frame. Variant 238 is steered by
// the pad instead.
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

struct TileStructureWork {
  be<int32_t> pos_x;
  be<int32_t> pos_y;
  be<int32_t> step_x;   // whole-pixel part of this frame's x movement
  be<int32_t> step_y;
  be<int32_t> frac_x;   // the movement not yet taken out as whole pixels
  be<int32_t> frac_y;
  be<int32_t> layer;
  be<int32_t> variant;  // the kind the structure was started as
  be<int32_t> speed;
  be<int32_t> heading;
};
XRT_CHECK_OFFSET(TileStructureWork, step_x, 8);
XRT_CHECK_OFFSET(TileStructureWork, frac_x, 16);
XRT_CHECK_OFFSET(TileStructureWork, layer, 24);
XRT_CHECK_OFFSET(TileStructureWork, speed, 32);
XRT_CHECK_SIZE(TileStructureWork, 40);

// A child of the structure's child table, offsets in pixels.
struct TileStructureChild {
  be<uint16_t> kind;
  be<uint16_t> parameter;
  be<int16_t> dx, dy;
};
XRT_CHECK_SIZE(TileStructureChild, 8);
constexpr uint32_t kChildrenPerTable = 6;

// The start-parameter block of a child: its parameter and the address of
// the structure's step pair.
struct TileChildStart {
  uint8_t unused_0[12];
  be<uint32_t> parameter;
  be<uint32_t> step_pair;
  uint8_t unused_20[24];
};
XRT_CHECK_OFFSET(TileChildStart, parameter, 12);
XRT_CHECK_OFFSET(TileChildStart, step_pair, 16);
XRT_CHECK_SIZE(TileChildStart, 44);

// A pass of a variant's picture: `count` tiles from `first_id` on, placed by
// the pixel pairs (dx, dy) of `offsets`, at the structure's priority plus
// `priority_add`.
struct TilePass {
  uint32_t first_id;
  uint32_t count;
  DataSymbol offsets;
  int32_t priority_add;
};
struct TilePicture {
  int32_t variant;
  TilePass passes[2];
  int32_t y_offset;  // pixels
};
constexpr TilePicture kTilePictures[] = {
    {233, {{1039, 27, sym::TileStructureTiles233A, 5}, {1025, 14, sym::TileStructureTiles233B, 5}}, 0},
    {234, {{1082, 24, sym::TileStructureTiles234A, 5}, {1066, 16, sym::TileStructureTiles234B, 6}}, 64},
    {235, {{1123, 24, sym::TileStructureTiles235A, 4}, {1106, 17, sym::TileStructureTiles235B, 6}}, 64},
    {236, {{1159, 16, sym::TileStructureTiles236A, 4}, {1147, 12, sym::TileStructureTiles236B, 6}}, 0},
};

struct ChildTable {
  int32_t variant;
  DataSymbol children;
};
constexpr ChildTable kChildTables[] = {
    {234, sym::TileStructureChildrenA},
    {235, sym::TileStructureChildrenB},
};

constexpr int32_t kStructurePriority = 50;
constexpr int32_t kPadSteeredVariant = 238;
constexpr int32_t kStructureLeaveY = -200 * kUnit;
constexpr uint32_t kWholePixels = 0xFFFF0000, kPixelFraction = 0xFFFF;

TileStructureWork& StructureWork(gp<ObjectRecord> object) {
  return *gp<TileStructureWork>(object->work_address);
}

// Starts the six children of a child table around the structure.
void StartCarriedChildren(GuestContext& c, gp<TileStructureWork> work, DataSymbol table) {
  const gp<TileStructureChild> children(c.Address(table));
  for (uint32_t i = 0; i < kChildrenPerTable; ++i) {
    const TileStructureChild& child = children[i];
    StackFrame frame(c.ctx, c.base, sizeof(TileChildStart));
    const gp<TileChildStart> block = frame.Alloc<TileChildStart>();
    // The frame's block is zeroed: the words the structure doesn't set go out as 0.
    block->parameter = child.parameter.get();
    block->step_pair = work.address() + static_cast<uint32_t>(offsetof(TileStructureWork, step_x));
    // A child that finds no free record is lost; the others still start.
    c.Call<uint32_t>(sym::StartListedObject, static_cast<uint32_t>(child.kind.get()),
                     AddWrap(work->pos_x, child.dx * kUnit), AddWrap(work->pos_y, child.dy * kUnit),
                     block.address());
  }
}

}  // namespace

void Unit29_124Init(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the structure leaves before it writes anything.
  const gp<TileStructureWork> work = TakeLayerWork<TileStructureWork>(c, object, kUntaggedWorkBlocks);
  if (!work) return;
  work->pos_x = object->x.get();
  object->draw_order = kStructurePriority;
  work->pos_y = object->y.get();

  // The script's first step (and its event) runs during creation.
  StartScriptNow(c, object, sym::Unit29_124_AnimEvent);

  work->layer = LayerIndex(object);
  work->variant = static_cast<int32_t>(object->type.get());
  for (const ChildTable& t : kChildTables) {
    if (work->variant == t.variant) StartCarriedChildren(c, work, t.children);
  }

  SetClassRoutines(c, object, sym::Unit29_124_Update, sym::Unit29_124_Draw, sym::EmptyRoutineTileStructure);
}

uint32_t Unit29_124AnimEvent(GuestContext&, uint32_t, uint32_t value, uint32_t flags, uint32_t,
                             gp<ObjectRecord> object) {
  TileStructureWork& w = StructureWork(object);
  SetCourseOfFrame(w.heading, w.speed, value, flags);
  return 1;
}

void Unit29_124Update(GuestContext& c, gp<ObjectRecord> object) {
  const gp<TileStructureWork> work(object->work_address);
  TileStructureWork& w = *work;
  if (w.variant == kPadSteeredVariant) {
    StackFrame frame(c.ctx, c.base, 8);
    const gp<be<int32_t>> pad = frame.Alloc<be<int32_t>>(2);
    c.Call<uint32_t>(sym::GetPadDirectionVector, pad.address(), (pad + 1).address());
    w.pos_x = AddWrap(w.pos_x, pad[0]);
    w.pos_y = AddWrap(w.pos_y, pad[1]);
    return;
  }

  const CourseStep step = StepAlong(c, w.heading, w.speed);
  w.frac_x = AddWrap(w.frac_x, step.x);
  w.frac_y = AddWrap(w.frac_y, step.y);
  w.pos_x = AddWrap(w.pos_x, step.x);
  w.pos_y = AddWrap(w.pos_y, step.y);

  // The whole pixels of the movement are published for the children; a
  // negative sum gives a negative whole step and a positive remainder.
  w.step_x = static_cast<int32_t>(static_cast<uint32_t>(w.frac_x.get()) & kWholePixels);
  w.step_y = static_cast<int32_t>(static_cast<uint32_t>(w.frac_y.get()) & kWholePixels);
  if (w.step_x != 0) w.frac_x = static_cast<int32_t>(static_cast<uint32_t>(w.frac_x.get()) & kPixelFraction);
  if (w.step_y != 0) w.frac_y = static_cast<int32_t>(static_cast<uint32_t>(w.frac_y.get()) & kPixelFraction);

  // The layer's movement is not part of the published step.
  const uint32_t x = work.address() + static_cast<uint32_t>(offsetof(TileStructureWork, pos_x));
  const uint32_t y = work.address() + static_cast<uint32_t>(offsetof(TileStructureWork, pos_y));
  c.Call(sym::ApplyLayerScroll, static_cast<uint32_t>(w.layer.get()), x, x, y);

  if (w.pos_y <= kStructureLeaveY) c.Call(sym::EnlistObject, object);
}

void Unit29_124Draw(GuestContext& c, gp<ObjectRecord> object) {
  const TileStructureWork& w = StructureWork(object);
  const TilePicture* picture = nullptr;
  for (const TilePicture& p : kTilePictures) {
    if (p.variant == w.variant) picture = &p;
  }
  if (picture == nullptr) return;

  const ScreenPoint s = ToScreen(object, w.pos_x, w.pos_y);
  const int32_t x = s.x;
  const int32_t y = AddWrap(s.y, picture->y_offset * kUnit);
  const int32_t priority = BaseDrawOrder(object);
  for (const TilePass& pass : picture->passes) {
    const gp<be<int16_t>> offsets(c.Address(pass.offsets));
    const uint32_t first = pass.first_id;
    const auto layer = static_cast<uint32_t>(AddWrap(priority, pass.priority_add));
    for (uint32_t i = 0; i < pass.count; ++i) {
      const int32_t dx = offsets[2 * i], dy = offsets[2 * i + 1];
      PlaceByCorner(DrawSprite(c, first + i, AddWrap(x, dx * kUnit), AddWrap(y, dy * kUnit), layer));
    }
  }
}

XRT_GUEST_ROUTINE(sym::Unit29_124_Init, Unit29_124Init);
XRT_GUEST_ROUTINE(sym::Unit29_124_AnimEvent, Unit29_124AnimEvent);
XRT_GUEST_ROUTINE(sym::Unit29_124_Update, Unit29_124Update);
XRT_GUEST_ROUTINE(sym::Unit29_124_Draw, Unit29_124Draw);

}  // namespace orvane::module
