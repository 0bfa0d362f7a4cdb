// The scripted sprite-pattern mover: an object without hits whose script
// frames give it a heading and a speed; it rides the scroll, leaves above
// the top bound and draws a pattern of sprites from the module's pattern
// table, mirrored where the script asks.
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/layer_riders.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {
namespace {

struct PatternMoverWork {
  be<int32_t> pos_x;
  be<int32_t> pos_y;
  be<uint32_t> layer;
  be<uint16_t> pattern_index;  // row of the pattern table
  be<uint16_t> mirrored;       // non-zero: the pattern is drawn mirrored
  be<int32_t> heading;         // the script's frame flags word
  be<int32_t> speed;           // the script's frame value word, or 0
};
XRT_CHECK_OFFSET(PatternMoverWork, pattern_index, 12);
XRT_CHECK_OFFSET(PatternMoverWork, mirrored, 14);
XRT_CHECK_OFFSET(PatternMoverWork, heading, 16);
XRT_CHECK_SIZE(PatternMoverWork, 24);

// A row of the pattern table: its offset pairs (signed pixel bytes dx, dy),
// their count and the first sprite id.
struct PatternRow {
  be<uint32_t> offsets;
  be<int32_t> count;
  be<uint32_t> first_id;
};
XRT_CHECK_SIZE(PatternRow, 12);

constexpr int32_t kMoverPriority = 10;
// The pattern mover's x drift is always the drift word of layer 2.
constexpr uint32_t kMoverDriftLayer = 2;
constexpr int32_t kMoverLeaveY = -80 * kUnit;

PatternMoverWork& MoverWork(gp<ObjectRecord> object) { return *gp<PatternMoverWork>(object->work_address); }

}  // namespace

void Unit29_102Init(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the mover leaves before it writes anything.
  const gp<PatternMoverWork> work = TakeLayerWork<PatternMoverWork>(c, object, kUntaggedWorkBlocks);
  if (!work) return;
  object->draw_order = kMoverPriority;
  work->pos_x = object->x.get();
  work->pos_y = object->y.get();

  // The script's first frame runs now, so that its register words are set
  // before the pattern is taken from them.
  StartScriptNow(c, object, sym::Unit29_102_AnimEvent);

  work->pattern_index = static_cast<uint16_t>(object->script_register(0).get());
  work->mirrored = static_cast<uint16_t>(object->script_register(1).get());
  work->layer = StartLayer(object);
  SetClassRoutines(c, object, sym::Unit29_102_Update, sym::Unit29_102_Draw, sym::EmptyRoutinePatternMover);
}

uint32_t Unit29_102AnimEvent(GuestContext&, uint32_t, uint32_t value, uint32_t flags, uint32_t,
                             gp<ObjectRecord> object) {
  PatternMoverWork& w = MoverWork(object);
  SetCourseOfFrame(w.heading, w.speed, value, flags);
  return 1;
}

void Unit29_102Update(GuestContext& c, gp<ObjectRecord> object) {
  PatternMoverWork& w = MoverWork(object);
  const GameBlock game(object->game_block);
  const CourseStep step = StepAlong(c, w.heading, w.speed);
  w.pos_x = AddWrap(w.pos_x, step.x);
  w.pos_y = AddWrap(w.pos_y, step.y);

  // Only the layer's y displacement carries the mover; its drift is layer 2's.
  w.pos_y = SubWrap(w.pos_y, game.layer_y(w.layer));
  if (!ModulePaused(c)) w.pos_x = AddWrap(w.pos_x, game.layer_step(kMoverDriftLayer));

  if (w.pos_y <= kMoverLeaveY) c.Call(sym::EnlistObject, object);
}

void Unit29_102Draw(GuestContext& c, gp<ObjectRecord> object) {
  const PatternMoverWork& w = MoverWork(object);
  const auto priority = static_cast<uint32_t>(BaseDrawOrder(object));
  const gp<PatternRow> row(c.Address(sym::PatternMoverPatterns) +
                             static_cast<uint32_t>(sizeof(PatternRow)) * w.pattern_index.get());
  const int32_t count = row->count;
  if (count <= 0) return;

  const ScreenPoint s = ToScreen(object, w.pos_x, w.pos_y);
  const gp<int8_t> offsets(row->offsets.get());
  for (uint32_t i = 0; i < static_cast<uint32_t>(count); ++i) {
    const int32_t dx = offsets[2 * i], dy = offsets[2 * i + 1];
    const uint32_t id = row->first_id.get() + i;
    const int32_t y = AddWrap(s.y, dy * kUnit);
    // Mirrored, the x offsets turn over and each sprite hangs from its
    // bottom-left corner.
    if (w.mirrored != 0) {
      const gp<SpriteCommand> sprite = DrawSprite(c, id, SubWrap(s.x, dx * kUnit), y, priority);
      MirrorSprite(sprite, 1);
      PlaceByBottomCorner(sprite);
    } else {
      PlaceByCorner(DrawSprite(c, id, AddWrap(s.x, dx * kUnit), y, priority));
    }
  }
}

XRT_GUEST_ROUTINE(sym::Unit29_102_Init, Unit29_102Init);
XRT_GUEST_ROUTINE(sym::Unit29_102_AnimEvent, Unit29_102AnimEvent);
XRT_GUEST_ROUTINE(sym::Unit29_102_Update, Unit29_102Update);
XRT_GUEST_ROUTINE(sym::Unit29_102_Draw, Unit29_102Draw);

}  // namespace orvane::module
