#pragma once
// The diagonal carrier's work area, and the view that other objects read it
// through.
//
// The work area starts with the words every library keeps at one offset
// (its owner and position, the launch path, the frame's damage and the hit
// message kept of it); the words from +136 on lie Build().diagonal_carrier_shift
// bytes further in the libraries whose hit messages are longer. It is the
// longer message kept at +104 that moves them, so the shift starts at +136
// for every routine of the carrier, the common build's set-up and volleys
// included (not only the words from +316 on). The
// carrier's own routines reach them through CarrierWork; objects that keep
// the carrier's work area (its flank gunners) through CarrierView, which
// gives a word only while the carrier is the live object holding that work
// area and only where the area reaches it.

#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

// ---- [work] ----------------------------------------------------------------

struct CarrierPoint {
  be<int32_t> x, y;  // 16.16
};

// The words up to +136, at the same offset in every library.
struct CarrierWorkFront {
  UnitHead head;
  CarrierPoint centre;     // the launch path's centre, from firing stage 2 on
  CarrierPoint path_a[5];  // the path points +20 .. +56
  uint8_t unused_60[8];
  CarrierPoint path_b[3];  // the path points +68 .. +88
  be<uint32_t> path_set;
  be<uint32_t> damage_a;  // the frame's largest hit
  be<int32_t> damage_b;   // written by other objects
  HitRecord kept_hit;     // the message of the largest hit (longer ones run on)
};
XRT_CHECK_OFFSET(CarrierWorkFront, centre, 12);
XRT_CHECK_OFFSET(CarrierWorkFront, path_b, 68);
XRT_CHECK_OFFSET(CarrierWorkFront, path_set, 92);
XRT_CHECK_OFFSET(CarrierWorkFront, kept_hit, 104);
XRT_CHECK_SIZE(CarrierWorkFront, 136);

// A countdown that reloads as it goes below 0, moving the frame on.
struct CarrierAnimator {
  be<int32_t> countdown, reload, frame;
};

// One step of a sway history: its angle and the offset it has built up.
struct CarrierSwayRecord {
  be<int32_t> angle;
  uint8_t unused_4[4];
  be<int32_t> offset;
};
XRT_CHECK_SIZE(CarrierSwayRecord, 12);

inline constexpr uint32_t kCarrierLaunches = 32;
inline constexpr uint32_t kCarrierSwayHistories = 4, kCarrierSwayRecords = 6, kCarrierTrail = 24;

// The words from +136 on, as the base library lays them out (offsets in the
// checks are the base library's).
struct CarrierWorkBack {
  uint8_t unused_136[8];
  be<uint32_t> pool_b_attacker;  // written by other objects
  uint8_t unused_148[20];
  be<uint32_t> pool_b_state;  // 0 live, 2 exhausted
  be<uint32_t> pool_b_kill;   // 1 when pool B's end killed the carrier
  be<uint32_t> dead;
  be<uint32_t> done[kCarrierLaunches];  // one per launch, set by the launched object
  be<int32_t> speed;
  be<int32_t> direction;  // its low 9 bits are the angle
  be<int32_t> initial_direction;
  be<int32_t> facing;  // 64, 192, 320 or 448
  be<int32_t> roll;    // 0 .. 511
  CarrierAnimator anim_a, anim_b, anim_c;
  be<int32_t> turret_frame;
  be<int32_t> turret_angle;
  be<int32_t> turret_target;  // written by other objects
  be<int32_t> lean, lean_target;
  be<uint32_t> lean_hold;
  be<uint32_t> lean_ramp;  // 0 idle, 1 rising, 2 falling
  be<int32_t> lean_countdown, lean_reload;
  be<uint32_t> anim_a_state;  // 0 off, 1 running, 2 finished
  be<uint32_t> anim_b_state;
  be<uint32_t> turret_on;   // written by other objects
  be<uint32_t> fire_stage;  // 0 waiting, 1 volleys, 2 launches
  be<int32_t> series_delay, series_reload;
  be<int32_t> volley_countdown, volley_reload;
  be<int32_t> volleys_left, volleys_per_series;
  be<int32_t> spread;
  be<int32_t> origin_extra;
  be<int32_t> launch_countdown, launch_reload;
  be<int32_t> launches_left;
  be<int32_t> launches_made;
  be<int32_t> pulse_countdown, pulse_reload;
  be<int32_t> mode0_words[2];  // mode 0: pulses left in the group, pulses per group
  be<int32_t> pulse_count;
  be<uint32_t> pulse;
  be<int32_t> pulse_swing;  // mode 0 of the common build: -40 at a group's start, rising by 3 to 5
  be<int32_t> health_a, health_b;
  be<int32_t> spawn_health_a, spawn_health_b;
  be<uint32_t> tint_a;
  be<int32_t> flash_a;
  be<uint32_t> seen;
  be<int32_t> layer;
  be<int32_t> path_shape;
  be<uint32_t> tint_b;
  be<int32_t> flash_b;
  be<uint32_t> cleared_536;
  uint8_t unused_540[4];
  be<uint32_t> hit_target;
  uint8_t unused_548[4];
  CarrierSwayRecord sway[kCarrierSwayHistories][kCarrierSwayRecords];
  CarrierPoint trail[kCarrierTrail];  // newest first
  be<uint32_t> death_phase;           // 0 alive, 1 .. 4 running, 5 finished
  be<int32_t> death_timer;
  be<int32_t> debris_countdown, debris_reload;
  be<uint32_t> debris_row;
  be<int32_t> sound_countdown, sound_reload;
  be<uint32_t> death_done;
  be<int32_t> request_value;
  be<int32_t> end_value;
  be<uint32_t> mode;
  be<uint32_t> killer_word, killer;
  be<uint32_t> killer_a, killer_b;  // the attacker's two words the record keeps too
};
#define CARRIER_BACK_AT(field, offset) XRT_CHECK_OFFSET(CarrierWorkBack, field, (offset)-136)
CARRIER_BACK_AT(pool_b_attacker, 144);
CARRIER_BACK_AT(pool_b_state, 168);
CARRIER_BACK_AT(done, 180);
CARRIER_BACK_AT(speed, 308);
CARRIER_BACK_AT(facing, 320);
CARRIER_BACK_AT(anim_a, 328);
CARRIER_BACK_AT(anim_c, 352);
CARRIER_BACK_AT(turret_frame, 364);
CARRIER_BACK_AT(lean, 376);
CARRIER_BACK_AT(lean_reload, 396);
CARRIER_BACK_AT(turret_on, 408);
CARRIER_BACK_AT(series_delay, 416);
CARRIER_BACK_AT(spread, 440);
CARRIER_BACK_AT(launches_made, 460);
CARRIER_BACK_AT(mode0_words, 472);
CARRIER_BACK_AT(pulse, 484);
CARRIER_BACK_AT(pulse_swing, 488);
CARRIER_BACK_AT(health_a, 492);
CARRIER_BACK_AT(tint_a, 508);
CARRIER_BACK_AT(seen, 516);
CARRIER_BACK_AT(tint_b, 528);
CARRIER_BACK_AT(hit_target, 544);
CARRIER_BACK_AT(sway, 552);
CARRIER_BACK_AT(trail, 840);
CARRIER_BACK_AT(death_phase, 1032);
CARRIER_BACK_AT(sound_countdown, 1052);
CARRIER_BACK_AT(request_value, 1064);
CARRIER_BACK_AT(mode, 1072);
CARRIER_BACK_AT(killer_b, 1088);
#undef CARRIER_BACK_AT
XRT_CHECK_SIZE(CarrierWorkBack, 1092 - 136);

inline constexpr uint32_t kCarrierFrontSize = sizeof(CarrierWorkFront);
inline constexpr uint32_t kCarrierWorkSize = kCarrierFrontSize + sizeof(CarrierWorkBack);

// The library's offset of a work-area word given at its base-library offset.
inline uint64_t CarrierWordOffset(uint64_t base_offset) {
  return base_offset < kCarrierFrontSize ? base_offset : base_offset + Build().diagonal_carrier_shift;
}

// The carrier's work area as its own routines use it.
struct CarrierWork {
  explicit CarrierWork(uint32_t work)
      : front(gp<CarrierWorkFront>(work)),
        back(gp<CarrierWorkBack>(work + static_cast<uint32_t>(CarrierWordOffset(kCarrierFrontSize)))) {}
  gp<CarrierWorkFront> front;
  gp<CarrierWorkBack> back;

  gp<ObjectRecord> owner() const { return gp<ObjectRecord>(front->head.owner); }
  gp<HitEntry> target() const { return gp<HitEntry>(back->hit_target); }
  gp<UnitHead> head() const { return gp<UnitHead>(front.address()); }
};
inline CarrierWork CarrierWorkOf(gp<ObjectRecord> object) { return CarrierWork(object->work_address); }

// Sets a new lean target: the ramp starts toward it, up or down, unless it
// is already the target.
void SetCarrierLeanTarget(CarrierWorkBack& w, int32_t target);

// ---- [view] ----------------------------------------------------------------

// The carrier's words its flank gunners read and write: the fire word that
// starts their bursts, the end word that dismisses them, the table of its
// gunners, the position of each gunner's slot and the kill words its last
// fragment is linked to (offsets of the base library).
class CarrierView {
 public:
  static constexpr uint32_t kFireWord = 556;
  static constexpr uint32_t kEndWord = 568;
  static constexpr uint32_t kGunnerTable = 572;  // one word per gunner
  static constexpr uint32_t kSlots = 636;        // x, y (16.16) of each slot
  static constexpr uint32_t kSlotSize = 144;
  static constexpr uint32_t kKillWords = 2416;  // four words
  static constexpr uint32_t kKillWordCount = 4;

  CarrierView() = default;
  CarrierView(uint32_t work, uint32_t size) : work_(work), size_(size) {}

  // False once the carrier has gone.
  bool present() const { return work_ != 0; }
  // The carrier's words, 0 where there is none.
  uint32_t fire_word() const { return Read(kFireWord); }
  uint32_t end_word() const { return Read(kEndWord); }
  uint32_t kill_word(uint32_t k) const { return Read(kKillWords + 4 * static_cast<uint64_t>(k)); }

  // Frees gunner `index`'s place in the carrier's table.
  void ClearGunner(uint32_t index) const {
    if (const gp<be<uint32_t>> word = At(kGunnerTable + 4 * static_cast<uint64_t>(index))) *word = 0;
  }

  // The position of slot `index`; false when there is none to read.
  bool SlotPosition(uint32_t index, int32_t& x, int32_t& y) const {
    const uint64_t slot = kSlots + static_cast<uint64_t>(kSlotSize) * index;
    const gp<be<uint32_t>> sx = At(slot), sy = At(slot + 4);
    if (!sx || !sy) return false;
    x = static_cast<int32_t>(sx->get());
    y = static_cast<int32_t>(sy->get());
    return true;
  }

 private:
  // The word at a base-library offset, moved as the library lays the area
  // out; none past the area or once the carrier has gone.
  gp<be<uint32_t>> At(uint64_t base_offset) const {
    const uint64_t offset = CarrierWordOffset(base_offset);
    if (work_ == 0 || offset + 4 > size_) return gp<be<uint32_t>>();
    return gp<be<uint32_t>>(work_ + static_cast<uint32_t>(offset));
  }
  uint32_t Read(uint64_t offset) const {
    const gp<be<uint32_t>> word = At(offset);
    return word ? word->get() : 0;
  }

  uint32_t work_ = 0;
  uint32_t size_ = 0;
};

// The carrier whose record is `record`, seen by an object that kept its
// work area `kept`; none when the record no longer holds it.
CarrierView CarrierOf(uint32_t record, uint32_t kept);

}  // namespace orvane::module
