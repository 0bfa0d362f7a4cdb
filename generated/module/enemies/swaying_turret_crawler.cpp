// The swaying turret crawler: the turret crawlers' shared steps with its
// own numbers and looks, and its three firing routines, one per game mode,
// which fire single shots (two in mode 2) along the gun at a fixed interval.
// Its script event routine is the heavy crawler's and its release routine
// the turret classes' shared one.
#include <cstddef>
#include <cstdint>
#include <span>

#include "generated/module/enemies/child_objects.h"
#include "generated/module/enemies/directed_fire.h"
#include "generated/module/enemies/heavy_turret_crawler.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr SwayCrawlerSetUp kSwayingCrawlerSetUp = {
    .box_extent = 18,
    .gun_dx = 0,
    .gun_dy = 4,
    .random_track_frame = true,
    .strength = 84,
    .hull_strength = 80,
    .mode0_level_shift = 2,
    .mode0_delay = 80,
    .later_delay = 48,
    .anim_event = sym::SwayingTurretCrawler_AnimEvent,
    .on_hit = sym::SwayingTurretCrawler_OnHit,
    .update = sym::SwayingTurretCrawler_Update,
    .draw = sym::SwayingTurretCrawler_Draw,
    .release = sym::SwayingTurretCrawler_OnRelease,
    .fire_modes = {sym::SwayingTurretCrawler_AltMotionMode0, sym::SwayingTurretCrawler_AltMotionMode1,
                   sym::SwayingTurretCrawler_AltMotionMode2},
};

constexpr SwayCrawlerMotion kSwayingCrawlerMotion = {
    .sway_step = 10, .pause_stops_travel = false, .slow_tracks = false};

constexpr SwayCrawlerLooks kSwayingCrawlerLooks = {
    .shadow_offsets = sym::CrawlerShadowOffsets,
    .hull_offsets = sym::SwayingCrawlerHullOffsets,
    .turret_offsets = sym::SwayingCrawlerTurretOffsets,
    .hull_sprites = 9759,
    .turret_sprites = 9951,
    .shadow_dy = -6,
    .hull_dx = 0,
    .turret_dy = 1,
};

constexpr SwayCrawlerEffect kSwayingTurretEffects[] = {
    {.kind = 7,
     .depth_step = 1,
     .at_gun = true,
     .dy = -2,
     .fixed_layer = -1,
     .speed = 0,
     .extra = SwayCrawlerEffect::kNone},
    {.kind = 0,
     .depth_step = 1,
     .at_gun = true,
     .dy = -2,
     .fixed_layer = -1,
     .speed = 24,
     .extra = SwayCrawlerEffect::kFrameBase},
};
constexpr SwayCrawlerEffect kSwayingHullEffects[] = {
    {.kind = 8,
     .depth_step = 2,
     .at_gun = false,
     .dy = -2,
     .fixed_layer = -1,
     .speed = 0,
     .extra = SwayCrawlerEffect::kAttribution},
    {.kind = 0,
     .depth_step = 2,
     .at_gun = false,
     .dy = -2,
     .fixed_layer = -1,
     .speed = 24,
     .extra = SwayCrawlerEffect::kTrail},
};
constexpr SwayCrawlerDeath kSwayingCrawlerDeath = {
    .turret = {.score = 160, .effects = kSwayingTurretEffects, .particles = 4, .wreck_dy = 0, .explosion = 0},
    .hull = {.score = 380, .effects = kSwayingHullEffects, .particles = 4, .wreck_dy = -2, .explosion = 2},
};

// ---- firing -------------------------------------------------------------------

constexpr uint32_t kSwayingSpecialPhase = 2;
constexpr int32_t kSwayingHoldFireInterval = 64;

// A mode's fire: the interval (a base less three sixteenths of the level,
// or less half of it), the gun angle snapped to the nearest of 32 or 16
// directions (or kept), and its shots' kinds and speeds.
struct SwayingShot {
  uint32_t kind;
  int32_t speed;
};
// Where the heading enemies aim finely the crawler snaps by `fine_snap`
// and fires only the first `fine_shots` of its shots.
struct SwayingFire {
  int32_t interval;
  bool half_level;
  AimSnap snap;
  std::span<const SwayingShot> shots;
  AimSnap fine_snap;
  size_t fine_shots;
};
constexpr SwayingShot kSwayingMode0Shots[] = {{15, 4}};
constexpr SwayingShot kSwayingMode1Shots[] = {{15, -10}};
constexpr SwayingShot kSwayingMode2Shots[] = {{17, -14}, {15, -12}};
constexpr SwayingFire kSwayingMode0 = {136, true, kAimKept, kSwayingMode0Shots, kAimKept, 1};
constexpr SwayingFire kSwayingMode1 = {53, false, kAim16Ways, kSwayingMode1Shots, kAimKept, 1};
constexpr SwayingFire kSwayingMode2 = {53, false, kAim32Ways, kSwayingMode2Shots, kAim64Ways, 1};

// The mode-0 period: the base build takes off the whole halved level
// (136 - (G >> 1)), the common build only its low 28 bits
// (136 - ((I >> 1) & 0x0FFFFFFF)). The common build's routine is said to
// differ from the base one only where the base build reads the player-state
// byte, yet its own formula writes the mask; each library follows its own
// build's formula, so the two differ for a level word of 2^29 or more.
int32_t SwayingFireInterval(const GuestContext& c, const SwayingFire& fire) {
  const uint32_t level = Word(c, sym::DifficultyLevel).get();
  const uint32_t less = fire.half_level ? (level >> 1) & Build().heading_mode_0_level_mask : MulWrap(3u, level) >> 4;
  const int32_t interval = SubWrap(fire.interval, static_cast<int32_t>(less));
  return PlayerStateHoldsFire(c) ? AddWrap(interval, kSwayingHoldFireInterval) : interval;
}

template <const SwayingFire& kFire>
void SwayingTurretCrawlerFire(GuestContext& c, gp<ObjectRecord> object) {
  SwayingTurretCrawlerWork& w = *gp<SwayingTurretCrawlerWork>(object->work_address);
  if (w.turret_lost != 0 || gp<HitEntry>(w.hit_target)->enabled == 0) return;
  if (Word(c, sym::SpecialPhaseWord) == kSwayingSpecialPhase || Word(c, sym::ShotHoldWordB) != 0) {
    w.fire_delay = SwayingFireInterval(c, kFire);
    return;
  }
  w.fire_delay = SubWrap(w.fire_delay, 1);
  if (w.fire_delay >= 0) return;
  // Re-armed before the tests: a refused shot still waits a whole interval.
  w.fire_delay = SwayingFireInterval(c, kFire);
  const int32_t x = w.gun_x, y = w.gun_y;
  if (c.Call<uint32_t>(sym::IsInsideFiringArea, x, y) == 0 || c.Call<uint32_t>(sym::IsClearOfPlayers, x, y) == 0) {
    return;
  }
  const bool fine = Build().heading_enemies_fine_aim;
  const uint32_t angle = SnapAim(w.gun_angle.get(), fine ? kFire.fine_snap : kFire.snap);
  const auto shots = fine ? kFire.shots.first(kFire.fine_shots) : kFire.shots;
  for (const SwayingShot& shot : shots) FireUnitShot(c, object, {shot.kind, x, y, shot.speed, angle});
}

// ---- routines -----------------------------------------------------------------

void SwayingTurretCrawlerInit(GuestContext& c, gp<ObjectRecord> object) {
  SetUpSwayCrawler<SwayingTurretCrawlerWork>(c, object, kSwayingCrawlerSetUp);
}

void SwayingTurretCrawlerUpdate(GuestContext& c, gp<ObjectRecord> object) {
  UpdateSwayCrawler<SwayingTurretCrawlerWork>(c, object, kSwayingCrawlerMotion);
}

void SwayingTurretCrawlerDraw(GuestContext& c, gp<ObjectRecord> object) {
  DrawSwayCrawler<SwayingTurretCrawlerWork>(c, object, kSwayingCrawlerLooks);
}

uint32_t SwayingTurretCrawlerOnHit(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> box,
                                   gp<SwayingTurretCrawlerWork> work) {
  return HitSwayCrawler(c, hit, box, work, kSwayingCrawlerDeath);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::SwayingTurretCrawler_AltMotionMode2, SwayingTurretCrawlerFire<kSwayingMode2>);
XRT_GUEST_ROUTINE(sym::SwayingTurretCrawler_AltMotionMode1, SwayingTurretCrawlerFire<kSwayingMode1>);
XRT_GUEST_ROUTINE(sym::SwayingTurretCrawler_AltMotionMode0, SwayingTurretCrawlerFire<kSwayingMode0>);
XRT_GUEST_ROUTINE(sym::SwayingTurretCrawler_Draw, SwayingTurretCrawlerDraw);
XRT_GUEST_ROUTINE(sym::SwayingTurretCrawler_Update, SwayingTurretCrawlerUpdate);
XRT_GUEST_ROUTINE(sym::SwayingTurretCrawler_OnHit, SwayingTurretCrawlerOnHit);
// Every library sets the crawler up with these steps: the other libraries
// read no player-state byte, so their first delay has no added wait.
XRT_GUEST_ROUTINE(sym::SwayingTurretCrawler_Init, SwayingTurretCrawlerInit);

}  // namespace orvane::module
