// The play settings that the bullet pool's reset sets at every scene: the
// live-bullet limit (64 in the first mode), the request count, and the
// mode's copy, speed bonus and tint, with the trail's fade words. The first
// character's normal module fixes the fade words and takes its second and
// third modes' bonuses by the stage; the fourth character's takes the fade
// words by the level and fixes those bonuses (52 and 56). The base module
// takes its settings from the level (bullet_manager.cpp), the third
// character's fixes its fade words too (ambrel_bullet_pool.cpp).
#include <cstdint>
#include <optional>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace play_settings {

constexpr int32_t kBulletLimit = 2000;
constexpr uint32_t kWarmTint = 0x8C7474, kCoolTint = 0x7A7A8A;
constexpr int32_t kTempoBonus = 42;

// The first character's normal module.
constexpr uint32_t kTrailFadeCount = 3, kTrailFadeStep = 3, kTrailFadeBase = 6;

// The steps both forms share: the limits, the request count, the mode's
// copy and tint. Gives the mode and the stage, or nothing before the pool
// exists.
struct Scene {
  uint32_t mode, stage;
};
std::optional<Scene> SetLimitsAndTint(GuestContext& c) {
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return std::nullopt;
  manager->limit = kBulletLimit;
  manager->request_count = 0;
  const GameBlock block(manager->game_block);
  const Scene scene{block->mode, static_cast<uint32_t>(block->stage.get())};
  Word(c, sym::BulletModeCopy) = scene.mode;
  if (scene.mode == 0) manager->limit = kFirstModeBulletLimit;
  Word(c, sym::TrailColour) = scene.mode == 1 || scene.mode == 2 ? kCoolTint : kWarmTint;
  return scene;
}

// The first mode's bonus grows with the tempo word.
uint32_t TempoBonus(GuestContext& c) {
  return static_cast<uint32_t>(xrt::kit::AddWrap(static_cast<int32_t>(Word(c, sym::BulletSpeedUpWord) >> 3), kTempoBonus));
}

void SetBonusAndFade(GuestContext& c, uint32_t bonus, uint32_t count, uint32_t step, uint32_t base) {
  Word(c, sym::BulletSpeedBonus) = bonus;
  Word(c, sym::BulletSpeedBonusCopy) = bonus;
  Word(c, sym::TrailCount) = count;
  Word(c, sym::TrailStep) = step;
  Word(c, sym::TrailBase) = base;
}

// The first character's normal module: the second and third modes' bonuses
// by the stage, fixed fade words, and two scene words cleared.
void CommonPlaySettings(GuestContext& c) {
  const std::optional<Scene> scene = SetLimitsAndTint(c);
  if (!scene) return;
  uint32_t bonus = 0;
  switch (scene->mode) {
    case 1:
      bonus = scene->stage == 3 ? 51 : scene->stage == 4 ? 52 : 50;
      break;
    case 2:
      bonus = scene->stage <= 2 ? 50 : 56;
      break;
    default:
      bonus = TempoBonus(c);
  }
  SetBonusAndFade(c, bonus, kTrailFadeCount, kTrailFadeStep, kTrailFadeBase);
  Word(c, sym::SceneClearWordA) = 0;
  Word(c, sym::SceneClearWordB) = 0;
}

// The fourth character's modules: fixed bonuses in the second and third
// modes, the fade words by the level (count, step, base; levels from 4 on
// take the last row).
constexpr uint32_t kSecondModeBonus = 52, kThirdModeBonus = 56;
struct TrailFade {
  uint32_t count, step, base;
};
constexpr TrailFade kTrailFades[] = {{8, 6, 10}, {6, 4, 6}, {4, 4, 6}, {4, 4, 6}, {6, 4, 6}};
constexpr uint32_t kLastTrailFade = 4;

}  // namespace play_settings
}  // namespace

void VostikApplyPlaySettings(GuestContext& c) {
  using namespace play_settings;
  const std::optional<Scene> scene = SetLimitsAndTint(c);
  if (!scene) return;
  const uint32_t bonus = scene->mode == 1 ? kSecondModeBonus : scene->mode == 2 ? kThirdModeBonus : TempoBonus(c);
  const TrailFade& fade = kTrailFades[scene->stage < kLastTrailFade ? scene->stage : kLastTrailFade];
  SetBonusAndFade(c, bonus, fade.count, fade.step, fade.base);
}

// Every library's pool reset and the two stage set-ups run the scene's play
// settings: the base module's, the first character's normal module's, the
// third character's and the fourth character's.
ORVANE_ROUTINE_VERSIONS(sym::ConfigureBulletPool, &BuildDescriptor::bullet_pool, &ConfigureBulletPool,
                        &play_settings::CommonPlaySettings, &AmbrelSetUpBulletPool, &VostikApplyPlaySettings);

}  // namespace orvane::module
