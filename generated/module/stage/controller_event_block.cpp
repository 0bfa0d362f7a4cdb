// The second and fourth characters' controller event: the large controller
// starts it in its waiting state, and its start lays out the event's work
// block (the controller's two words, ten sparks with random lives and
// alternating angles, the run-up of its speed from a standstill) and hands
// the block and the event's frame routine to its instance.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/events/event_scheduler.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace controller_event_block {

using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr uint32_t kSparks = 10;

struct ControllerSpark {
  be<uint32_t> word_0;
  be<uint32_t> delay;  // 4 frames apart
  be<uint32_t> word_8;
  be<uint32_t> life;  // 8 to 15
  uint8_t unknown_16[4];
  be<uint32_t> angle;  // 448 or 192, spark by spark
  uint8_t unknown_24[16];
};
XRT_CHECK_OFFSET(ControllerSpark, life, 12);
XRT_CHECK_OFFSET(ControllerSpark, angle, 20);
XRT_CHECK_SIZE(ControllerSpark, 40);

struct ControllerEventBlock {
  be<uint32_t> second_word;  // the controller's parameter words, crossed over
  be<uint32_t> first_word;
  uint8_t unknown_8[8];
  be<uint32_t> word_16;
  be<uint32_t> level;  // 255
  be<uint32_t> word_24;
  uint8_t unknown_28[8];
  be<int32_t> speed;
  be<int32_t> speed_step;
  be<int32_t> top_speed;
  uint8_t unknown_48[4];
  be<int32_t> position;  // 12-bit fraction
  ControllerSpark sparks[kSparks];
};
XRT_CHECK_OFFSET(ControllerEventBlock, word_16, 16);
XRT_CHECK_OFFSET(ControllerEventBlock, speed, 36);
XRT_CHECK_OFFSET(ControllerEventBlock, top_speed, 44);
XRT_CHECK_OFFSET(ControllerEventBlock, position, 52);
XRT_CHECK_OFFSET(ControllerEventBlock, sparks, 56);
XRT_CHECK_SIZE(ControllerEventBlock, 456);

struct ControllerParameters {
  be<uint32_t> first;
  be<uint32_t> second;
};

constexpr uint32_t kSparkDelayStep = 4;
constexpr uint32_t kFirstAngle = 448, kAngleStep = 256, kAngleMask = 511;
constexpr uint32_t kShortestLife = 8, kLifeMask = 7;
constexpr int32_t kSpeedStep = 16, kTopSpeed = 256, kRunUpSteps = 16, kRunUpScale = 4096;
constexpr uint32_t kLevel = 255;

// One step of the module's random seed, in place (the seed RandomInt steps).
uint32_t StepSeed(GuestContext& c) {
  be<uint32_t>& seed = Word(c, sym::RandomSeed);
  seed = MulWrap(seed.get(), 1103515245u) + 12345u;
  return seed.get();
}

void InitControllerEventBlock(GuestContext& c, uint32_t id, uint32_t parameters) {
  const gp<ControllerEventBlock> b = c.Data<ControllerEventBlock>(sym::ControllerEventBlock);
  if (const gp<EventNode> node(c.Call<uint32_t>(sym::FindEventNode, id)); node) node->argument = b.address();

  c.Call(sym::memset, b.address(), 0u, static_cast<uint32_t>(sizeof(ControllerEventBlock)));
  const gp<ControllerParameters> p(parameters);
  b->second_word = p->second.get();
  b->first_word = p->first.get();
  b->word_16 = 0;

  for (uint32_t k = 0; k < kSparks; ++k) {
    ControllerSpark& spark = b->sparks[k];
    spark.word_0 = 0;
    spark.delay = kSparkDelayStep * k;
    spark.word_8 = 0;
    spark.life = kShortestLife + ((StepSeed(c) >> 16) & kLifeMask);
    spark.angle = (kFirstAngle + kAngleStep * k) & kAngleMask;
  }

  b->speed_step = kSpeedStep;
  b->top_speed = kTopSpeed;
  // The run-up from a standstill: the position falls back by the speed
  // before each rise of it.
  int32_t speed = 0, position = 0;
  for (int32_t step = 0; step < kRunUpSteps; ++step) {
    position = SubWrap(position, MulWrap(speed, kRunUpScale));
    speed += kSpeedStep;
  }
  b->speed = speed;
  b->position = position;
  b->word_24 = 0;
  b->level = kLevel;

  if (const gp<EventNode> node(c.Call<uint32_t>(sym::FindEventNode, id)); node) {
    node->end_argument = b.address();
    node->end_routine = c.Address(sym::EmptyRoutine);
  }
  if (const gp<EventNode> node(c.Call<uint32_t>(sym::FindEventNode, id)); node) {
    node->routine = c.Address(sym::ControllerEventFrame);
  }
}

}  // namespace controller_event_block
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::InitControllerEventBlock, &BuildDescriptor::controller_event_block, kNotBuilt,
                        &controller_event_block::InitControllerEventBlock);

}  // namespace orvane::module
