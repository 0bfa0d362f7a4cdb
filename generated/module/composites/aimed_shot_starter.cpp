// The starter of the aimed shot task of unit group 2 in the fourth
// character's modules: its block is filled once, with a shorter volley
// interval than the common build's and the unit's whole burst word, and the
// task goes on as the aimed shot task from the next frame.
#include <cstdint>

#include "generated/module/composites/common_attack_tasks.h"

namespace orvane::module {
namespace {
namespace aimed_shot_starter {

struct AimedShotStartWords {
  be<int32_t> words[20];
  void Set(uint32_t offset, int32_t value) { words[offset / 4] = value; }
};
XRT_CHECK_SIZE(AimedShotStartWords, 80);

uint32_t AimedShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                          gp<be<int32_t>> p) {
  return StartQuietSubTask<AimedShotStartWords>(c, owner, manager, handle, sym::AimedShotTask,
                                                [&](AimedShotStartWords& b) {
    const struct {
      uint32_t offset;
      int32_t value;
    } words[] = {{4, 30}, {8, 16}, {12, 0}, {16, 4}, {20, 0}, {24, p[0].get()}, {28, 0}, {36, 256},
                 {40, 49}, {44, -16}, {48, 0}, {56, 0}, {60, 0}};
    for (const auto& w : words) b.Set(w.offset, w.value);
    // Which way the shots' +18 alternates first: one step of the generator.
    b.Set(64, static_cast<int32_t>(SharedRandomHalf(c) & 1));
  });
}

}  // namespace aimed_shot_starter
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::AimedShotStarter, &BuildDescriptor::fourth_character_objects, kNotBuilt,
                        &aimed_shot_starter::AimedShotStarter);

}  // namespace orvane::module
