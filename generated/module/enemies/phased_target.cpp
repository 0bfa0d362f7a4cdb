// The phased target: a large target of up to six elements, each with its own
// hit body and colour, whose core carries the health shown on a two-bar
// gauge. Its tasks drive it; this is its object side and its spark ring.
//
//   [set-up]   PhasedTargetInit
//   [frame]    PhasedTargetUpdate, PhasedTargetTick
//   [release]  PhasedTargetRelease
//   [sparks]   SparkRingAdd, SparkRingStep
#include "generated/module/enemies/phased_target.h"

#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/draw_task_slots.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/sprites/hit_registry.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr int32_t kTargetStartX = 120 * kUnit;  // on the screen
constexpr int32_t kTargetStartY = 500 * kUnit;  // below it
constexpr int32_t kTargetDrawOrder = 120;
constexpr uint32_t kTargetWord28 = 16;
constexpr uint8_t kTargetStartSound[4] = {5, 96, 70, 37};

// The three modes' set-ups: the element table and the two gauge bars
// (modes other than 1 and 2 play as mode 0). The core flashes below a
// quarter of the second bar.
struct TargetModeSetUp {
  DataSymbol table;
  int32_t first_segment, second_segment;
};
constexpr TargetModeSetUp kTargetModes[] = {
    {sym::PhasedTargetSetUpMode0, 0x19600, 0x10500},
    {sym::PhasedTargetSetUpMode1, 0x18780, 0xAE00},
    {sym::PhasedTargetSetUpMode2, 0x24400, 0x10500},
};

// The words the target's tasks start from (work-area offset, value).
struct TargetStartWord {
  uint32_t offset;
  int32_t value;
};
constexpr TargetStartWord kTargetStartWords[] = {
    {76, 256},    {80, 4},      {188, 256},   {192, 1},     {560, 256},   {564, 1},
    {900, 256},   {1188, 300},  {1476, 388},  {1764, 344},  {2052, 476},  {2340, 432},
    {2628, 300},  {2916, 344},  {3204, 388},  {3492, 432},  {3780, 212},  {4068, 168},
    {4356, 300},  {4644, 344},  {4932, 388},  {5220, 432},  {6848, 256},  {6872, 1},
    {7052, 0},    {7136, 256},
};

// Sparks leave the play field 40 pixels beyond its edges.
constexpr int32_t kSparkLowX = -40 * kUnit, kSparkHighX = 280 * kUnit;
constexpr int32_t kSparkLowY = -40 * kUnit, kSparkHighY = 392 * kUnit;
constexpr uint32_t kSparkWord40 = 255;
constexpr uint32_t kSparkWord48 = 30;
constexpr uint32_t kSparkDriftLayer = 1;

}  // namespace

// ---- [set-up] --------------------------------------------------------------

void PhasedTargetInit(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the object gives up and goes; nothing is
  // written through a missing work area.
  const gp<PhasedTargetWork> work(
      TakeClassWork(c, object, static_cast<uint32_t>(sizeof(PhasedTargetWork)), sym::PhasedTargetInit));
  if (!work) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  PhasedTargetWork& w = *work;
  ClearCompositeDrawSlots(c);

  const GameBlock block = GameBlock::Current(c);
  w.mode = block->mode.get();
  const uint32_t manager = c.Call<uint32_t>(sym::InitTaskManager, object, c.Address(sym::PhasedTargetTick));
  w.object = object.address();
  w.game_block = block.address();
  w.manager = manager;

  const TargetModeSetUp& set_up = kTargetModes[w.mode < 3 ? w.mode.get() : 0];
  TargetElement& core = w.elements[0];
  core.linked = 1;
  core.low_health = set_up.second_segment / 4;
  w.second_segment = set_up.second_segment;
  w.first_segment = set_up.first_segment;
  w.gauge_second_segment = set_up.second_segment;

  // The table names its element: one past the six has no record to fill.
  const gp<PartTableEntry> table = c.Data<PartTableEntry>(set_up.table);
  const uint32_t k = table->part;
  if (k < PhasedTargetWork::kElements) {
    TargetElement& e = w.elements[k];
    e.initial_health = table->health.get();
    e.health = table->health.get();
    if (e.linked.get() == 0) e.low_health = table->health.get() / 4;
  }

  // Without a task manager (all ten in use) the target has no tasks.
  if (manager != 0) c.Call<uint32_t>(sym::StartTask5, manager, c.Address(sym::PhasedTargetStartTask), 0u);

  w.layer_index = 0;
  object->draw_order = kTargetDrawOrder;
  const int32_t x = SubWrap(kTargetStartX, block.layer_x_offset(w.layer_index));
  w.x = x;
  w.y = kTargetStartY;
  w.word_28 = kTargetWord28;
  for (TargetPoint& p : w.history) {
    p.x = x;
    p.y = kTargetStartY;
  }
  for (const TargetStartWord& s : kTargetStartWords) *gp<be<int32_t>>(work.address() + s.offset) = s.value;

  object->release = c.Address(sym::PhasedTargetRelease);
  object->update = c.Address(sym::PhasedTargetUpdate);

  BuildPartEntry(c, table, object.address(), work.at<TargetElement>(offsetof(PhasedTargetWork, elements)),
                 PhasedTargetWork::kElements);
  for (TargetElement& e : w.elements) e.colour = kPartColour;

  w.phase_time[0] = Word(c, sym::PhasedTargetTimeLimits, 0).get();
  w.phase_time[1] = Word(c, sym::PhasedTargetTimeLimits, 1).get();
  ClearGauge(c);
  w.word_56 = 0;
  Word(c, sym::EnemyStartWordB) = 0;
  Word(c, sym::EnemyStartWordA) = 0;
  c.Call<uint32_t>(sym::PushSoundCommandC, kTargetStartSound[0], kTargetStartSound[1], kTargetStartSound[2],
                   kTargetStartSound[3]);
}

// ---- [sparks] --------------------------------------------------------------

void SparkRingAdd(GuestContext& c, gp<ObjectRecord> object, int32_t x, int32_t y, int32_t layer,
                  uint32_t angle, int32_t speed, int32_t frame) {
  PhasedTargetWork& w = *PhasedTargetWorkOf(object.address());
  uint32_t index = w.spark_index;
  SparkEntry* free = nullptr;
  for (uint32_t probe = 0; probe < kSparkCount && !free; ++probe) {
    index = (index + 1) % kSparkCount;
    w.spark_index = index;
    if (w.sparks[index].in_use.get() == 0) free = &w.sparks[index];
  }
  if (!free) return;  // all 128 fly
  SparkEntry& e = *free;
  e.stage = 0;
  e.flip = 0;
  e.in_use = 1;
  if ((AdvanceRandomSeed(c) >> 16) & 1) e.flip = 1;
  e.x = x;
  e.y = y;
  e.word_8 = 0;
  e.angle = angle;
  e.speed = speed;
  e.frame = frame;
  e.word_32 = 0;
  e.word_36 = 0;
  e.word_40 = kSparkWord40;
  e.layer = layer;
  e.word_48 = kSparkWord48;
}

void SparkRingStep(GuestContext& c, gp<ObjectRecord> object) {
  for (SparkEntry& e : PhasedTargetWorkOf(object.address())->sparks) {
    if (e.in_use.get() != 1 || static_cast<uint32_t>(e.stage.get()) > 1) continue;
    const uint32_t a = e.angle;
    e.y = AddWrap(e.y, MulWrap(Sine(c, a + 128), e.speed.get()));
    e.x = AddWrap(e.x, MulWrap(Sine(c, a), e.speed.get()));
    e.x = AddWrap(e.x, c.Call<int32_t>(sym::GetLayerDrift, kSparkDriftLayer));
    if (e.y <= kSparkLowY || e.y >= kSparkHighY) e.in_use = 0;
    if (e.x <= kSparkLowX || e.x >= kSparkHighX) e.in_use = 0;
  }
}

// ---- [frame] ---------------------------------------------------------------

void PhasedTargetUpdate(GuestContext& c, gp<ObjectRecord> object) {
  SparkRingStep(c, object);
  const gp<PhasedTargetWork> work = PhasedTargetWorkOf(object.address());
  PhasedTargetWork& w = *work;
  if (w.ended.get() == 0) {
    // Each element resets its own colour first, so the core's red low-health
    // blink stays only on the core.
    const gp<TargetElement> elements = work.at<TargetElement>(offsetof(PhasedTargetWork, elements));
    for (uint32_t e = 0; e < PhasedTargetWork::kElements; ++e) {
      FlashOrBlink(c, elements + static_cast<int32_t>(e), false, elements, PhasedTargetWork::kElements,
                   kHitFlashColour);
    }
  }

  GaugeBlock& gauge = *c.Data<GaugeBlock>(sym::GaugeBlock);
  gauge.maxima[0] = w.first_segment.get();
  gauge.maxima[1] = w.gauge_second_segment.get();
  const int32_t over = SubWrap(w.elements[0].health, w.second_segment);
  if (over > 0) {
    gauge.values[0] = over;
    gauge.values[1] = w.gauge_second_segment.get();
  } else {
    gauge.values[0] = 0;
    gauge.values[1] = w.elements[0].health.get();
  }
}

void PhasedTargetTick(GuestContext& c, gp<ObjectRecord> object) {
  PhasedTargetTimers(c, PhasedTargetWorkOf(object.address()));
}

// ---- [release] -------------------------------------------------------------

void PhasedTargetRelease(GuestContext& c, gp<ObjectRecord> object) {
  for (const TargetElement& e : PhasedTargetWorkOf(object.address())->elements) {
    RetireHitEntry(c, gp<HitEntry>(e.entry));
  }
}

XRT_GUEST_ROUTINE(sym::PhasedTargetInit, PhasedTargetInit);
XRT_GUEST_ROUTINE(sym::PhasedTargetUpdate, PhasedTargetUpdate);
XRT_GUEST_ROUTINE(sym::PhasedTargetRelease, PhasedTargetRelease);
XRT_GUEST_ROUTINE(sym::PhasedTargetTick, PhasedTargetTick);
XRT_GUEST_ROUTINE(sym::SparkRingAdd, SparkRingAdd);
XRT_GUEST_ROUTINE(sym::SparkRingStep, SparkRingStep);

}  // namespace orvane::module
