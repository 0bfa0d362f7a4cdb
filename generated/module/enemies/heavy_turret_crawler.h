#pragma once
// The two turret crawlers: the heavy one and the swaying one. Both travel
// with their scroll layer along the script's course, turn a gun toward the
// target player, sway their turret while they move and lose the turret
// before the hull; the steps they share go by the name of sway crawlers.
// Their work areas keep the words of these shared steps in
// the same order (the swaying crawler has no burst words, so its later
// words lie 8 bytes lower); the script event routine, the release routine
// and the heavy crawler's firing routines read the words that lie at one
// place in both.

#include <cstddef>
#include <cstdint>
#include <span>

#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

struct HeavyTurretCrawlerWork {
  static constexpr uint32_t kSize = 244;

  be<uint32_t> owner;
  be<int32_t> x, y;          // 16.16; the hit box follows them
  be<int32_t> gun_x, gun_y;  // the muzzle, 16.16
  be<int32_t> speed;         // 0 while the script's course stops
  be<int32_t> direction;     // low 9 bits used
  be<uint32_t> gun_angle;    // the shots' angle, 0 to 511
  be<int32_t> gun_turn_delay, gun_turn_period;
  be<int32_t> track_delay, track_period, track_frame;  // frame 0 to 5
  be<int32_t> fire_delay;
  uint8_t unused_56[4];
  be<int32_t> burst_left;
  be<int32_t> burst_length;  // shot times per burst less one
  be<uint32_t> turret_lost;
  be<int32_t> strength;
  be<int32_t> hull_strength;  // the strength the hull starts with
  be<int32_t> max_strength;   // the low-strength blink's reference
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  be<uint32_t> hit_target;  // a HitEntry
  be<uint32_t> link_key;    // the burning overlay's serial, 0 for none
  uint8_t unused_116[8];
  be<int32_t> sway_phase;  // 0 to 511
  uint8_t unused_128[4];
  be<int32_t> sway_offset;  // 16.16 times 10
  uint8_t unused_136[108];
};
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, gun_x, 12);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, speed, 20);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, gun_angle, 28);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, track_frame, 48);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, fire_delay, 52);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, burst_left, 60);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, burst_length, 64);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, turret_lost, 68);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, colour, 84);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, layer, 96);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, killer, 104);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, hit_target, 108);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, link_key, 112);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, sway_phase, 124);
XRT_CHECK_OFFSET(HeavyTurretCrawlerWork, sway_offset, 132);
XRT_CHECK_SIZE(HeavyTurretCrawlerWork, HeavyTurretCrawlerWork::kSize);

struct SwayingTurretCrawlerWork {
  static constexpr uint32_t kSize = 244;

  be<uint32_t> owner;
  be<int32_t> x, y;
  be<int32_t> gun_x, gun_y;
  be<int32_t> speed;
  be<int32_t> direction;
  be<uint32_t> gun_angle;
  be<int32_t> gun_turn_delay, gun_turn_period;
  be<int32_t> track_delay, track_period, track_frame;
  be<int32_t> fire_delay;
  uint8_t unused_56[4];
  be<uint32_t> turret_lost;
  be<int32_t> strength;
  be<int32_t> hull_strength;
  be<int32_t> max_strength;
  be<uint32_t> colour;
  be<int32_t> hit_count;
  be<uint32_t> seen;
  be<uint32_t> layer;
  be<uint32_t> killer_word;
  be<uint32_t> killer;
  uint8_t unused_100[8];
  be<uint32_t> hit_target;
  be<uint32_t> link_key;
  uint8_t unused_116[8];
  be<int32_t> sway_phase;
  uint8_t unused_128[4];
  be<int32_t> sway_offset;
  uint8_t unused_136[108];
};
XRT_CHECK_OFFSET(SwayingTurretCrawlerWork, fire_delay, 52);
XRT_CHECK_OFFSET(SwayingTurretCrawlerWork, turret_lost, 60);
XRT_CHECK_OFFSET(SwayingTurretCrawlerWork, colour, 76);
XRT_CHECK_OFFSET(SwayingTurretCrawlerWork, layer, 88);
XRT_CHECK_OFFSET(SwayingTurretCrawlerWork, killer, 96);
XRT_CHECK_SIZE(SwayingTurretCrawlerWork, SwayingTurretCrawlerWork::kSize);
// The script event routine and the release routine serve both crawlers.
static_assert(offsetof(SwayingTurretCrawlerWork, speed) == offsetof(HeavyTurretCrawlerWork, speed));
static_assert(offsetof(SwayingTurretCrawlerWork, direction) == offsetof(HeavyTurretCrawlerWork, direction));
static_assert(offsetof(SwayingTurretCrawlerWork, hit_target) == offsetof(HeavyTurretCrawlerWork, hit_target));
static_assert(offsetof(SwayingTurretCrawlerWork, link_key) == offsetof(HeavyTurretCrawlerWork, link_key));
static_assert(offsetof(SwayingTurretCrawlerWork, sway_offset) == offsetof(HeavyTurretCrawlerWork, sway_offset));

// What a crawler's set-up takes of its own: its box, where its muzzle
// starts from the hull, whether the track animation starts at a random
// frame, and its strengths and first fire delays. The first delay is a
// random 0..15 less the level shifted right by `mode0_level_shift` plus
// `mode0_delay` in mode 0, less three sixteenths of the level plus
// `later_delay` in modes 1 and 2.
struct SwayCrawlerSetUp {
  int32_t box_extent;
  int32_t gun_dx, gun_dy;  // pixels
  bool random_track_frame;
  int32_t strength, hull_strength;
  uint32_t mode0_level_shift;
  int32_t mode0_delay, later_delay;
  CodeSymbol anim_event, on_hit;
  CodeSymbol update, draw, release;
  CodeSymbol fire_modes[3];
};

// What a crawler's frame does of its own: how far its sway turns per moving
// frame, whether the pause word stops its travel (the frame step does not
// run the update while paused in any case) and whether its tracks run
// slower at low speed.
struct SwayCrawlerMotion {
  int32_t sway_step;
  bool pause_stops_travel;
  bool slow_tracks;
};

// The crawler's looks: its offset tables (signed byte pairs in pixels: the
// shadow's and turret's by direction, the hull's by direction and track
// frame), the first hull and turret sprites, and where the shadow, hull and
// turret stand off their tables' offsets (pixels).
struct SwayCrawlerLooks {
  DataSymbol shadow_offsets, hull_offsets, turret_offsets;
  uint32_t hull_sprites, turret_sprites;
  int32_t shadow_dy, hull_dx, turret_dy;
};

// One effect object of a destruction: kind and depth step (on the death
// depth), where it stands (off the muzzle or the hull, pixels), the layer
// word it is given (the crawler's layer unless `fixed_layer` is set), its
// speed along a random angle (0: none given), and what else it is given:
// the kill attribution, frame base 2, or frame base 2 with variant 2 and
// life 80.
struct SwayCrawlerEffect {
  enum Extra : uint8_t { kNone, kAttribution, kFrameBase, kTrail };
  uint32_t kind;
  int32_t depth_step;
  bool at_gun;
  int32_t dy;
  int32_t fixed_layer;  // -1: the crawler's layer
  int32_t speed;
  Extra extra;
};

// A destruction stage: its score, its effect objects, its particles (off
// the muzzle on the first stage, off the hull on the last), and on the last
// the wreck's offset and the explosion kind.
struct SwayCrawlerStage {
  int32_t score;
  std::span<const SwayCrawlerEffect> effects;
  uint32_t particles;
  int32_t wreck_dy;
  uint32_t explosion;
};
struct SwayCrawlerDeath {
  SwayCrawlerStage turret, hull;
};

// The shared steps, for either work area. The init stops without a work
// area or hit target (the object is then enlisted) and returns 0.
template <typename Work>
gp<Work> SetUpSwayCrawler(GuestContext& c, gp<ObjectRecord> object, const SwayCrawlerSetUp& s);
template <typename Work>
void UpdateSwayCrawler(GuestContext& c, gp<ObjectRecord> object, const SwayCrawlerMotion& m);
template <typename Work>
void DrawSwayCrawler(GuestContext& c, gp<ObjectRecord> object, const SwayCrawlerLooks& looks);
template <typename Work>
uint32_t HitSwayCrawler(GuestContext& c, gp<HitRecord> hit, gp<HitShapeParams> box, gp<Work> work,
                        const SwayCrawlerDeath& death);

}  // namespace orvane::module
