// The third character's bullet pool: its per-stage set-up (the live limit,
// the speed bonus and the afterimage tint by the game's mode and stage) and
// its spawner, which starts bullets faster in the first mode the harder the
// game and the more the target is boosted, with an escalation that a fully
// boosted target meets every eighth frame.
//   Set-up   - AmbrelSetUpBulletPool
//   Spawner  - AmbrelSpawnLiveBullet

#include "generated/module/bullets/bullet_manager.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"

namespace orvane::module {
namespace {
namespace ambrel_bullet_pool {

// --- Set-up -----------------------------------------------------------------

constexpr int32_t kFirstModeLimit = 200;
constexpr uint32_t kWarmTint = 0x8C7474;  // modes 0 and 3 on
constexpr uint32_t kCoolTint = 0x8A7A7A;  // modes 1 and 2
constexpr uint32_t kLevelBonusBase = 26;  // mode 0's bonus, and what modes 3 on add to the level's eighth
// The afterimages' count, step and base.
constexpr uint32_t kTrailCount = 4, kTrailStep = 3, kTrailBase = 4;

uint32_t SpeedBonus(uint32_t mode, int32_t stage, uint32_t level) {
  switch (mode) {
    case 0:
      return kLevelBonusBase;
    case 1:
      return stage == 3 ? 51 : stage == 4 ? 52 : 50;
    case 2:
      return stage == 3 ? 50 : stage == 4 ? 53 : 47;
    default:
      return (level >> 3) + kLevelBonusBase;
  }
}

// --- Spawner ----------------------------------------------------------------

constexpr uint16_t kBaseLayer = 213;
constexpr uint16_t kBulletSprite = 2735;
constexpr int32_t kFirstModeFloor = 16;
constexpr int32_t kLowestSpeed = 2;
// The encounter phase (and the word beside it) at which bullets start faster.
constexpr uint32_t kHotPhase = 2;
constexpr int32_t kHotPhaseBonus = 5;

// The first mode's additions for a stage up to 4: the base one, the extra
// one for a boosted target and the escalation's cap for a fully boosted one,
// each from the difficulty level L.
struct SpeedRow {
  uint32_t base, extra, cap;
};

SpeedRow SpeedRowFor(uint32_t l, bool hot_phase, uint32_t stage) {
  if (hot_phase) {
    if (stage <= 2) return {l >> 3, l >> 3, l >> 4};
    return {(l >> 5) + (l >> 3), (l >> 5) + (l >> 4), l >> 4};
  }
  if (stage <= 2) return {l >> 4, l >> 4, (3 * l) >> 4};
  if (stage == 3) return {(l >> 4) + (l >> 5), (l >> 5) + (l >> 4), l >> 3};
  return {l >> 3, l >> 4, l >> 3};
}

// The bullet's requested speed (+38 after every step) and its effective
// speed.
void SetStartSpeed(const GuestContext& c, gp<LiveBullet> b, GameBlock source, int16_t speed) {
  const auto mode = Word(c, sym::BulletModeCopy).get();
  const bool hot_phase = Word(c, sym::BulletBoostWordA) == kHotPhase;
  b->requested_speed = static_cast<int16_t>(AddWrap(speed, static_cast<int32_t>(Word(c, sym::BulletSpeedBonus).get())));
  const auto add = [&](uint32_t amount) {
    b->requested_speed = static_cast<int16_t>(b->requested_speed.get() + static_cast<int32_t>(amount));
  };

  if (mode == 2) {
    if (hot_phase || Word(c, sym::BulletBoostWordB) == kHotPhase) add(kHotPhaseBonus);
  } else if (mode == 0) {
    const auto stage = static_cast<uint32_t>(source->stage.get());
    // 2 for a fully boosted target, 1 for a boosted one.
    const uint32_t boost = source.ambrel_bullet_variant_word(1) != 0   ? 2
                           : source.ambrel_bullet_variant_word(0) != 0 ? 1
                                                                       : 0;
    if (stage <= 4) {
      const SpeedRow row = SpeedRowFor(Word(c, sym::DifficultyLevel), hot_phase, stage);
      add(row.base);
      be<uint32_t>& streak = Word(c, sym::BulletEscalationCount);
      if (boost == 0) {
        streak = 0;
      } else {
        add(row.extra);
        if (boost == 2) {
          if ((Word(c, sym::StageFrameCounter) & 7) == 0) {
            const uint32_t grown = streak + 1;
            streak = grown < row.cap ? grown : row.cap;
          }
          add(streak);
        } else {
          streak = 0;
        }
      }
    }
    if (b->requested_speed <= kFirstModeFloor) b->requested_speed = static_cast<int16_t>(kFirstModeFloor);
  }
  const int16_t s = b->requested_speed;
  b->speed = s >= 3 ? s : static_cast<int16_t>(kLowestSpeed);
}

// The afterimages: one for every (cap x 103) >> 9 of speed beyond the cap
// (40 in the first mode, 96 in the others), counting at most the cap.
void SetTrailLength(const GuestContext& c, gp<LiveBullet> b) {
  const auto mode = static_cast<int32_t>(Word(c, sym::BulletModeCopy).get());
  const int32_t cap = mode > 0 ? 96 : 40;
  int32_t over = b->speed.get() - cap;
  if (over > cap) over = cap;
  b->trail_length = static_cast<int8_t>(over / ((cap * 103) >> 9));
}

// The record at the ring index, the index moving on by one. The ring hands
// its records out in a fixed order, and a record there may still be in
// flight; such a record is passed over (the index moving on as for any
// record taken) so that it is never linked twice. 0 when every record is in
// flight.
gp<LiveBullet> TakeFreeRecord(const GuestContext& c) {
  be<uint32_t>& take = Word(c, sym::BulletRingTake);
  for (uint32_t tries = 0; tries < kBullets; ++tries) {
    const uint32_t index = take < kBullets ? take.get() : 0;
    const gp<LiveBullet> b(Word(c, sym::BulletFreeRing, index));
    take = index + 1 == kBullets ? 0 : index + 1;
    if (b && b->state == kBulletFree) return b;
  }
  return gp<LiveBullet>(0);
}

}  // namespace ambrel_bullet_pool
}  // namespace

void AmbrelSetUpBulletPool(GuestContext& c) {
  using namespace ambrel_bullet_pool;
  const BulletManager manager = BulletManager::Current(c);
  if (!manager) return;
  manager->limit = static_cast<int32_t>(kBullets);
  manager->request_count = 0;

  const GameBlock block(manager->game_block);
  const uint32_t mode = block->mode;
  const int32_t stage = block->stage;
  Word(c, sym::BulletModeCopy) = mode;
  if (mode == 0) manager->limit = kFirstModeLimit;
  Word(c, sym::TrailColour) = mode == 1 || mode == 2 ? kCoolTint : kWarmTint;
  const uint32_t bonus = SpeedBonus(mode, stage, Word(c, sym::DifficultyLevel));
  Word(c, sym::BulletSpeedBonus) = bonus;
  Word(c, sym::BulletSpeedBonusCopy) = bonus;
  Word(c, sym::BulletEscalationCount) = 0;
  Word(c, sym::TrailCount) = kTrailCount;
  Word(c, sym::TrailStep) = kTrailStep;
  Word(c, sym::TrailBase) = kTrailBase;
}

uint32_t AmbrelSpawnLiveBullet(GuestContext& c, uint32_t kind, int32_t x, int32_t y, int16_t speed, uint16_t angle,
                               uint32_t bullet_template, uint16_t spin) {
  using namespace ambrel_bullet_pool;
  kind &= 0xFF;
  const BulletManager manager = BulletManager::Current(c);
  if (!BulletMayStart(c, manager, kind)) return 0;

  const gp<LiveBullet> b = TakeFreeRecord(c);
  if (!b) return 0;
  const GameBlock source(b->game_block);
  b->state = kBulletNew;
  b->kind = static_cast<uint8_t>(kind);
  b->created = 1;
  b->number_mode = 0;
  b->bounded = 1;
  b->priority = spin;
  b->layer = static_cast<int16_t>((spin + kBaseLayer) & kAngleMask);
  b->base_layer = kBaseLayer;
  b->x = SubWrap(x, source.bullet_start_drift(true).get());
  b->y = y;
  be<uint32_t>& created = Word(c, sym::FrameTallies, kCreatedBulletTally);
  created = created + 1;

  SetStartSpeed(c, b, source, speed);
  SetTrailLength(c, b);

  b->angle = static_cast<uint16_t>(angle & kAngleMask);
  const int32_t s = b->speed;
  // The module's directions run from 0 down the screen to 128 to the right:
  // x moves by the sine and y by the cosine, as every shot aimed with them
  // (and the other libraries' spawners) assumes. The spawner's own steps say
  // +28 takes the cosine and +32 the sine; the module's rule for directions,
  // of which the spawner's velocity is one instance, holds, since the
  // literal steps would mirror every bullet about the diagonal.
  b->vx = MulWrap(Sine(c, angle), s);
  b->vy = MulWrap(Sine(c, angle + 128u), s);

  b->frame = 0;
  b->timer = 0;
  b->sprite_mode = kBulletSprite;
  b->timer_reload = 1;

  bullet_update::TakeTemplate(b, bullet_template);
  bullet_update::RegisterBullet(c, b);
  bullet_update::LinkBullet(manager, b);
  return b.address();
}

}  // namespace orvane::module
