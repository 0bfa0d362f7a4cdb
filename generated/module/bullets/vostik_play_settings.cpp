// The fourth character's play settings, set at every scene reset of the
// bullet pool: the live-bullet limit (64 in the first mode), the request
// count, the mode's copy, speed bonus and tint, and the trail's fade words by
// the level. The second and third modes' bonuses are fixed (52 and 56).
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace vostik_play_settings {

constexpr int32_t kBulletLimit = 2000;
constexpr uint32_t kWarmTint = 0x8C7474, kCoolTint = 0x7A7A8A;
constexpr int32_t kTempoBonus = 42;
constexpr uint32_t kSecondModeBonus = 52, kThirdModeBonus = 56;

uint32_t SpeedBonus(uint32_t mode, uint32_t tempo) {
  if (mode == 1) return kSecondModeBonus;
  if (mode == 2) return kThirdModeBonus;
  return static_cast<uint32_t>(xrt::kit::AddWrap(static_cast<int32_t>(tempo >> 3), kTempoBonus));
}

// The trail's fade words (count, step, base) by level; levels from 4 on
// take the second row.
struct TrailFade {
  uint32_t count, step, base;
};
constexpr TrailFade kTrailFades[] = {{8, 6, 10}, {6, 4, 6}, {4, 4, 6}, {4, 4, 6}, {6, 4, 6}};
constexpr uint32_t kLastTrailFade = 4;

void ApplyPlaySettings(GuestContext& c) {
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return;
  manager->limit = kBulletLimit;
  manager->request_count = 0;
  const GameBlock block(manager->game_block);
  const uint32_t mode = block->mode;
  const auto selector = static_cast<uint32_t>(block->stage.get());
  Word(c, sym::BulletModeCopy) = mode;
  if (mode == 0) manager->limit = kFirstModeBulletLimit;
  Word(c, sym::TrailColour) = mode == 1 || mode == 2 ? kCoolTint : kWarmTint;
  const uint32_t bonus = SpeedBonus(mode, Word(c, sym::BulletSpeedUpWord));
  Word(c, sym::BulletSpeedBonus) = bonus;
  Word(c, sym::BulletSpeedBonusCopy) = bonus;
  const TrailFade& fade = kTrailFades[selector < kLastTrailFade ? selector : kLastTrailFade];
  Word(c, sym::TrailCount) = fade.count;
  Word(c, sym::TrailStep) = fade.step;
  Word(c, sym::TrailBase) = fade.base;
}

}  // namespace vostik_play_settings
}  // namespace

// The fourth character's pool reset calls it.
ORVANE_ROUTINE_VERSIONS(sym::SetBulletPoolLimits, &BuildDescriptor::bullet_pool, kNotBuilt, kNotBuilt,
                        kNotBuilt, &vostik_play_settings::ApplyPlaySettings);

}  // namespace orvane::module
