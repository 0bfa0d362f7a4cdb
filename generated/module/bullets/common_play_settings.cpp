// The first character's normal module's play settings, set at every scene
// reset of the bullet pool: the live-bullet limit (64 in the first mode),
// the request count, and the mode's copy, speed bonus and tint. The trail's
// fade words are fixed here; the base module takes them from the level.
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace common_play_settings {

constexpr int32_t kBulletLimit = 2000;
constexpr uint32_t kWarmTint = 0x8C7474, kCoolTint = 0x7A7A8A;
constexpr int32_t kTempoBonus = 42;
constexpr uint32_t kTrailFadeCount = 3, kTrailFadeStep = 3, kTrailFadeBase = 6;

int32_t SpeedBonus(uint32_t mode, uint32_t selector, uint32_t tempo) {
  switch (mode) {
    case 1:
      return selector == 3 ? 51 : selector == 4 ? 52 : 50;
    case 2:
      return selector <= 2 ? 50 : 56;
    default:
      return xrt::kit::AddWrap(static_cast<int32_t>(tempo >> 3), kTempoBonus);
  }
}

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
  const auto bonus = static_cast<uint32_t>(SpeedBonus(mode, selector, Word(c, sym::BulletSpeedUpWord)));
  Word(c, sym::BulletSpeedBonus) = bonus;
  Word(c, sym::BulletSpeedBonusCopy) = bonus;
  Word(c, sym::TrailCount) = kTrailFadeCount;
  Word(c, sym::TrailStep) = kTrailFadeStep;
  Word(c, sym::TrailBase) = kTrailFadeBase;
  Word(c, sym::SceneClearWordA) = 0;
  Word(c, sym::SceneClearWordB) = 0;
}

}  // namespace common_play_settings
}  // namespace

// The common pool's reset calls it; the other libraries' own settings
// routines are not this one.
ORVANE_ROUTINE_VERSIONS(sym::SetBulletPoolLimits, &BuildDescriptor::bullet_pool, kNotBuilt,
                        &common_play_settings::ApplyPlaySettings, kNotBuilt, kNotBuilt);

}  // namespace orvane::module
