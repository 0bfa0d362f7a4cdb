// The composite unit 3A's listed-object attacks as the common build carries
// them: the object fan (rows of five objects spread around the direction
// toward the target) and the starter of the listed-object worker, a 104-byte
// block of the values that worker reads. That starter is the build's copy of
// family 3B2's drop starter, registered in its place.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/sub_task_model.h"
#include "generated/module/composites/unit3a_workers.h"
#include "generated/module/enemies/two_block_core.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace unit3a_listed_objects {

// The worker's block, word by word (the worker gives the words their use).
struct ListedObjectBlock {
  be<int32_t> words[26];
};
XRT_CHECK_SIZE(ListedObjectBlock, 104);

struct FixedWord {
  uint32_t offset;
  int32_t value;
};
// The words that don't depend on the side; +44 is the task's row word, +48,
// +52 and +84 the side's, and +56 and +72 to +80 are left as they were.
constexpr FixedWord kFixed[] = {{0, 0},   {4, 56},  {8, 4},    {12, 16},  {16, 0},   {20, 4},
                                {24, 0},  {28, 1},  {32, 48},  {36, 5},   {40, -32}, {60, 1},
                                {64, 24}, {68, 32}, {88, 960}, {92, 256}, {96, 1},   {100, -1}};
// The side's offset at +52: 32 pixels in this build's block, where the
// base library's drop starter stores 2 pixels; the worker here reads this
// build's value.
constexpr int32_t kMuzzleSide = 0x200000;

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct ObjectFanBlock {
  be<int32_t> tag;                    // +0, the objects' word +12
  be<int32_t> pause, pause_reload;    // +4, +8
  be<int32_t> volley, volley_reload;  // +12, +16
  be<int32_t> volleys_left;           // +20
  be<int32_t> volleys_per_burst;      // +24
  uint8_t starter_28[4];
  be<int32_t> lead;   // +32, taken off the target angle
  be<int32_t> style;  // +36, the objects' word +20
  uint8_t starter_40[4];
  be<int32_t> dx, dy;  // +44, +48
  be<int32_t> rows;    // +52
};
XRT_CHECK_OFFSET(ObjectFanBlock, lead, 32);
XRT_CHECK_OFFSET(ObjectFanBlock, dx, 44);
XRT_CHECK_SIZE(ObjectFanBlock, 56);

// What each fan object is started with.
struct FanObjectInit {
  uint8_t unset_0[12];
  be<int32_t> tag;        // +12
  be<int32_t> direction;  // +16
  be<int32_t> style;      // +20
  be<uint32_t> owner;     // +24
  be<int32_t> row;        // +28, the row index times 4
  be<int32_t> target;     // +32, the target angle of the volley
  uint8_t unset_36[8];
};
XRT_CHECK_OFFSET(FanObjectInit, tag, 12);
XRT_CHECK_OFFSET(FanObjectInit, target, 32);
XRT_CHECK_SIZE(FanObjectInit, kSpawnParameterBytes);

constexpr uint32_t kFanObjectType = 180;
// The five directions of a row, around the row's centre.
constexpr int32_t kRowSpread[5] = {0, 48, -48, 96, -96};

}  // namespace unit3a_listed_objects
}  // namespace

// Aims every frame; after the pause, one volley every interval: `rows` rows
// of five objects, each row numbered in the objects' word +28.
uint32_t CompositeUnit3AObjectFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                        uint32_t) {
  using namespace unit3a_listed_objects;
  const TaskRun run = SubTaskRun(c, owner, manager, handle);
  return RunWorker<ObjectFanBlock>(run, [&](gp<ObjectFanBlock> bp) -> uint32_t {
    ObjectFanBlock& b = *bp;
    const gp<TwinBlockCoreWork> area(owner->work_address);
    const int32_t x = area->x.get(), y = area->y.get();
    const int32_t target = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
    if (b.volleys_left.get() == 0) {
      b.pause = SubWrap(b.pause.get(), 1);
      if (b.pause.get() < 0) {
        b.pause = b.pause_reload.get();
        b.volleys_left = b.volleys_per_burst.get();
      }
      return 1;
    }
    b.volley = SubWrap(b.volley.get(), 1);
    if (b.volley.get() >= 0) return 1;
    b.volley = b.volley_reload.get();
    const int32_t centre = SubWrap(target, b.lead.get());
    // The frame is zeroed whole: only the words below are the objects'.
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(FanObjectInit));
    const gp<FanObjectInit> init = frame.Alloc<FanObjectInit>();
    init->tag = b.tag.get();
    init->direction = centre;
    init->style = b.style.get();
    init->owner = owner.address();
    init->target = target;
    const int32_t ox = AddWrap(x, b.dx.get()), oy = AddWrap(y, b.dy.get());
    for (int32_t r = 0; r < b.rows.get(); ++r) {
      init->row = 4 * r;
      for (const int32_t spread : kRowSpread) {
        init->direction = AddWrap(centre, spread);
        c.Call<uint32_t>(sym::StartListedObject, kFanObjectType, ox, oy, init.address());
      }
    }
    b.volleys_left = SubWrap(b.volleys_left.get(), 1);
    if (b.volleys_left.get() <= 0) {
      b.volleys_left = 0;
      run.End();
    }
    return 1;
  });
}

uint32_t CompositeUnit3AListedObjectStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                            gp<be<int32_t>> parameters) {
  using namespace unit3a_listed_objects;
  return StartSubTask<ListedObjectBlock>(c, owner, manager, handle, sym::CompositeUnit3AListedObjectWorker,
                                         [&](gp<ListedObjectBlock> b) {
                                           for (const FixedWord& w : kFixed) b->words[w.offset / 4] = w.value;
                                           const bool left = parameters[1].get() != 0;
                                           b->words[44 / 4] = parameters[2].get();
                                           b->words[48 / 4] = left ? 1 : -1;
                                           b->words[52 / 4] = left ? -kMuzzleSide : kMuzzleSide;
                                           b->words[84 / 4] = left ? 1 : 0;
                                         });
}

}  // namespace orvane::module
