// The enemy-bullet pool: a firing routine queues a shot request (one bullet)
// with AllocBullet, may attach a template and widen the request into a
// pattern with the four setters; the manager's frame (bullet_update.cpp)
// turns the queue into bullets.
//   Requests   - AllocBullet, CopyBulletTemplate, the pattern setters
//   Pool       - GetBulletCount, ConfigureBulletPool, ResetBulletPool

#include "generated/module/bullets/bullet_manager.h"

#include "generated/module/bullets/common_bullet_pool.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {
namespace bullet_manager {

constexpr uint32_t kTemplateSize = sizeof(BulletTemplate);

// --- Requests ---------------------------------------------------------------

uint32_t AllocBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, uint32_t speed, uint32_t angle) {
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return 0;
  const int32_t n = manager->request_count;
  if (n > static_cast<int32_t>(kShotRequests) - 1) return 0;

  const gp<BulletRequest> r = manager.request(static_cast<uint32_t>(n));
  manager->request_count = n + 1;
  r->state = kRequestSingle;
  r->kind = static_cast<uint8_t>(kind);
  r->x = x;
  r->y = y;
  r->speed = static_cast<int16_t>(speed);
  r->direction = static_cast<uint16_t>(angle);
  r->layer_offset = 0;
  // A plain request is one way of one bullet at one speed (+18, +22 and +26
  // hold 1, not 256): the pattern setters widen it, and the manager reads
  // these as counts.
  r->fan_count = 1;
  r->fan_spacing = 0;
  r->ways = 1;
  r->way_spacing = 0;
  r->speed_steps = 1;
  r->speed_increment = 0;
  r->has_template = 0;
  c.Call(sym::memset, r.address() + offsetof(BulletRequest, bullet_template), 0u, kTemplateSize);
  return r.address();
}

uint32_t CopyBulletTemplate(GuestContext& c, gp<BulletRequest> r, uint32_t bullet_template) {
  if (!r || bullet_template == 0) return 0;
  r->has_template = 1;
  c.Call(sym::memcpy, r.address() + offsetof(BulletRequest, bullet_template), bullet_template, kTemplateSize);
  return 1;
}

// The pattern setters (speed steps, ways, bullets per way): each stores its
// two halfwords and makes the request a pattern.
template <auto Count, auto Spacing>
uint32_t SetPattern(GuestContext&, gp<BulletRequest> r, uint32_t count, uint32_t spacing) {
  if (!r) return 0;
  BulletRequest& request = *r.get();
  request.*Count = static_cast<uint16_t>(count);
  request.*Spacing = static_cast<uint16_t>(spacing);
  request.state = kRequestPattern;
  return 1;
}

// The priority's setter leaves a single bullet single.
uint32_t SetShotPriority(GuestContext&, gp<BulletRequest> r, uint32_t priority) {
  if (!r) return 0;
  r->layer_offset = static_cast<int16_t>(priority);
  return 1;
}

// --- Pool -------------------------------------------------------------------

uint32_t GetBulletCount(GuestContext& c) {
  const BulletManager manager = BulletManager::Current(c);
  return manager ? static_cast<uint32_t>(manager->count.get()) : 0;
}

// The speed bonus and afterimage tint of each mode (3 and above as 0).
struct ModeSettings {
  bool first_mode_limit;
  uint32_t colour;
};
constexpr ModeSettings kModeSettings[] = {
    {true, 0x8C7474},   // 0
    {false, 0x8A7A7A},  // 1
    {false, 0x8A7A7A},  // 2
    {false, 0x8C7474},  // 3 and above
};
constexpr int32_t kBaseBonus = 42;

int32_t SpeedBonus(uint32_t mode, uint32_t level, uint32_t speed_up) {
  switch (mode) {
    case 1:
      return level == 3 ? 51 : level == 4 ? 52 : 50;
    case 2:
      return 56;
    default:
      return static_cast<int32_t>(speed_up >> 3) + kBaseBonus;
  }
}

// The afterimages of each level (4 and above as 1): count, step, base.
struct TrailSettings {
  uint32_t count, step, base;
};
constexpr TrailSettings kTrailSettings[] = {
    {8, 6, 10},  // 0
    {6, 4, 6},   // 1
    {4, 4, 6},   // 2
    {4, 4, 6},   // 3
    {6, 4, 6},   // 4 and above
};

}  // namespace bullet_manager

void ConfigureBulletPool(GuestContext& c) {
  using namespace bullet_manager;
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return;
  manager->limit = static_cast<int32_t>(kBullets);
  manager->request_count = 0;

  const GameBlock block(manager->game_block);
  const uint32_t mode = block->mode;
  const auto level = static_cast<uint32_t>(block->stage.get());
  Word(c, sym::BulletModeCopy) = mode;

  const ModeSettings& m = kModeSettings[mode < 3 ? mode : 3];
  if (m.first_mode_limit) manager->limit = kFirstModeBulletLimit;
  const auto bonus = static_cast<uint32_t>(SpeedBonus(mode, level, Word(c, sym::BulletSpeedUpWord)));
  Word(c, sym::BulletSpeedBonus) = bonus;
  Word(c, sym::BulletSpeedBonusCopy) = bonus;
  Word(c, sym::TrailColour) = m.colour;

  const TrailSettings& t = kTrailSettings[level < 4 ? level : 4];
  Word(c, sym::TrailCount) = t.count;
  Word(c, sym::TrailStep) = t.step;
  Word(c, sym::TrailBase) = t.base;
}

namespace bullet_manager {

void ResetBulletPool(GuestContext& c, uint32_t game_block) {
  if (Build().bullet_pool == BulletPoolVersion::kCommon) return ResetCommonBulletPool(c, game_block);
  const uint32_t block = c.Address(sym::BulletManagerBlock);
  Word(c, sym::BulletManagerPtr) = block;
  const BulletManager manager(block);
  c.Call(sym::memset, block, 0u, BulletManager::Size());

  manager->head = 0;
  manager->tail = 0;
  manager->count = 0;
  manager->cancel_value = 0;
  manager->cancel_countdown = 0;
  manager->game_block = game_block;
  for (uint32_t k = 0; k < kBullets; ++k) {
    const gp<LiveBullet> b = manager.record(k);
    b->state = kBulletFree;
    b->game_block = game_block;
    b->previous = 0;
  }

  for (uint32_t k = 0; k < kBullets; ++k) Word(c, sym::BulletFreeRing, k) = manager.record(k).address();
  Word(c, sym::BulletRingTake) = 0;
  Word(c, sym::BulletRingReturn) = 0;

  c.Call(sym::ConfigureBulletPool);

  // The animation phase and the two start frames are drawn from the
  // module's generator inline, one step each.
  Word(c, sym::BulletNumberCount) = 0;
  Word(c, sym::BulletAnimPhase) = (AdvanceRandomSeed(c) >> 16) & 3;
  Word(c, sym::BulletStartFrame) = (AdvanceRandomSeed(c) >> 16) & 7;
  Word(c, sym::BulletStartWord) = (AdvanceRandomSeed(c) >> 16) & 7;
}

}  // namespace bullet_manager

XRT_GUEST_ROUTINE(sym::AllocBullet, bullet_manager::AllocBullet);
XRT_GUEST_ROUTINE(sym::CopyBulletTemplate, bullet_manager::CopyBulletTemplate);
XRT_GUEST_ROUTINE(sym::SetShotSpeedSteps,
                  (bullet_manager::SetPattern<&BulletRequest::speed_steps, &BulletRequest::speed_increment>));
XRT_GUEST_ROUTINE(sym::SetShotWays, (bullet_manager::SetPattern<&BulletRequest::ways, &BulletRequest::way_spacing>));
XRT_GUEST_ROUTINE(sym::SetShotSpread,
                  (bullet_manager::SetPattern<&BulletRequest::fan_count, &BulletRequest::fan_spacing>));
XRT_GUEST_ROUTINE(sym::SetShotPriority, bullet_manager::SetShotPriority);
XRT_GUEST_ROUTINE(sym::GetBulletCount, bullet_manager::GetBulletCount);
XRT_GUEST_ROUTINE(sym::ResetBulletPool, bullet_manager::ResetBulletPool);

}  // namespace orvane::module
