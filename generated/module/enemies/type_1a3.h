#pragma once
// Object type 1a-3: a two-part enemy (a body with a three-bar health gauge
// and a shield that stands while the player's event holds) with three
// phases, each ended by damage or by its time limit. Its body is drawn by
// draw component 1a-8's tasks, which read this work area too.

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/enemies/effect_arrays.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/objects/work_block_heap.h"

namespace orvane::module {

enum Type1a3Phase : uint32_t { kPhaseA = 0, kPhaseB = 1, kPhaseC = 2 };
enum Type1a3PartIndex : uint32_t { kBodyPart = 0, kShieldPart = 1, kType1a3Parts = 2 };

// Gauge reset sequence states (phase C's refill).
enum GaugeResetState : uint32_t {
  kGaugeIdle = 0,
  kGaugeResetStart = 1,
  kGaugeResetWait = 2,
  kGaugeRefillWait = 3,
  kGaugeRefilled = 4
};

// Type 1a-3's words after its pending hit record, up to its step signal.
struct Type1a3LateWords {
  be<int32_t> t1, t2;  // phase A ends at T1, phase B at T2
  be<int32_t> bar_maxima[3];
  be<uint32_t> gauge_reset;  // GaugeResetState
  be<int32_t> gauge_reset_timer;
  be<int32_t> flash_level;   // 0..255, the composite's break-up flash
  be<int32_t> time_left[3];  // phases A, B, C
  be<uint32_t> phase_done[3];
  PhaseEndRecord phase_ends[3];
  uint8_t unused_140[12];
  be<int32_t> attack_a_passes;   // the four-phase cycle's completed first phases
  be<uint32_t> attack_a_closing;  // 1 from the first phase's closing step to its end
  be<uint32_t> step_signal;  // a phase cycle's owner: raised when its second phase ends
};
XRT_CHECK_OFFSET(Type1a3LateWords, gauge_reset, 20);
XRT_CHECK_OFFSET(Type1a3LateWords, time_left, 32);
XRT_CHECK_OFFSET(Type1a3LateWords, phase_ends, 56);
XRT_CHECK_OFFSET(Type1a3LateWords, attack_a_passes, 152);
XRT_CHECK_OFFSET(Type1a3LateWords, step_signal, 160);
XRT_CHECK_SIZE(Type1a3LateWords, 164);

// How many bytes further this library keeps the words after the pending
// hit record. The enemy's own layout places them the same in every library
// (the phase-end records from +1584, the step signal at +1688). But the
// first character's normal module hands hit records of nine words, a kept
// record there is a word longer and what follows it a word further, and
// that module's steps of the enemy's children read these words 4 bytes
// higher (the first phase-end record's kind at +1596, the step signal at
// +1692). We take the longer record: in that module every word from the
// first health threshold to the step signal lies 4 bytes further, where
// the phases and the phase cycles write them and where the children read
// them. The effect arrays after the gap keep their places.
inline uint32_t Type1a3LateShift() { return Build().type1a3_late_words_shift; }
// The late words that a view keeps at their base place, where this library
// keeps them.
template <typename Words>
Words& ShiftedLateWords(Words& at_base) {
  return *reinterpret_cast<Words*>(reinterpret_cast<uint8_t*>(&at_base) + Type1a3LateShift());
}
template <typename Words>
const Words& ShiftedLateWords(const Words& at_base) {
  return *reinterpret_cast<const Words*>(reinterpret_cast<const uint8_t*>(&at_base) + Type1a3LateShift());
}

struct Type1a3Work {
  static constexpr uint32_t kPositions = 72;
  static constexpr uint32_t kLateBase = 1528;

  Type1a3LateWords& Late() { return ShiftedLateWords(late_words); }
  const Type1a3LateWords& Late() const { return ShiftedLateWords(late_words); }
  // The offset in the work area of the late word at `offset`, in this library.
  static uint32_t LateOffset(size_t offset) {
    return kLateBase + Type1a3LateShift() + static_cast<uint32_t>(offset);
  }

  be<uint32_t> object;
  be<uint32_t> game_block;  // at set-up
  be<int32_t> x, y;         // the owner's point
  be<uint32_t> word_16;     // 16
  uint8_t unused_20[4];
  be<uint32_t> task_manager;
  be<uint32_t> mode;  // the game block's mode word at set-up
  be<uint32_t> word_32;
  uint8_t unused_36[8];
  be<uint32_t> word_44;
  be<int32_t> sound_countdown, sound_reload;  // the composite's crackle
  be<int32_t> overlay_alpha;                  // 0..255; the composite draws its overlay while non-zero
  uint8_t unused_60[4];
  be<uint32_t> controller_word;  // 128 at set-up; the phase controllers rewrite it
  uint8_t unused_68[4];
  be<int32_t> trail_fade;  // 0..255
  uint8_t unused_76[12];
  be<uint32_t> word_88, word_92;
  uint8_t unused_96[16];
  be<uint32_t> word_112;
  uint8_t unused_116[36];
  be<int32_t> bob;  // ten times the body's vertical offset
  uint8_t unused_156[248];
  be<uint32_t> body_frame;
  uint8_t unused_408[8];
  be<int32_t> body_x, body_y;  // written each frame by the body draw
  uint8_t unused_424[48];
  be<uint32_t> body_mode;  // 0..7 drawn
  be<uint32_t> mode7_hide;
  uint8_t unused_480[12];
  be<uint32_t> base_frame;
  uint8_t unused_496[68];
  be<uint32_t> base_hide;
  uint8_t unused_568[12];
  be<int32_t> positions[kPositions][2];
  be<int32_t> shadow_x, shadow_y;  // from the owner's point
  be<int32_t> shield_counter;      // frames; 48 while the player event holds
  be<int32_t> shield_fade;         // 0..255, also the aura's fade level
  be<int32_t> shield_scale;        // 64..160, also the aura's size
  be<uint32_t> shield_word;
  Type1a3Part parts[kType1a3Parts];
  be<uint32_t> overlay_fade;  // the fade and colour words an overlay body draw points at
  be<uint32_t> overlay_colour;
  be<uint32_t> defeated;
  be<uint32_t> no_damage;      // set at every phase end, cleared by the phase controllers
  be<uint32_t> phase;          // Type1a3Phase
  be<uint32_t> phase_ended;    // the same
  be<int32_t> pending_damage;  // added by others, applied by the update
  HitRecord pending_hit;
  // The words after the pending hit record, at their place in most
  // libraries: reach them through Late().
  Type1a3LateWords late_words;
  uint8_t unused_1692[192];
  EffectArray work_array_a;
  EffectArray work_array_b;
  uint8_t unused_26476[20];
  be<uint32_t> fire_hold;  // while non-zero the orbit effects don't fire
};
XRT_CHECK_OFFSET(Type1a3Work, task_manager, 24);
XRT_CHECK_OFFSET(Type1a3Work, sound_countdown, 48);
XRT_CHECK_OFFSET(Type1a3Work, overlay_alpha, 56);
XRT_CHECK_OFFSET(Type1a3Work, controller_word, 64);
XRT_CHECK_OFFSET(Type1a3Work, trail_fade, 72);
XRT_CHECK_OFFSET(Type1a3Work, word_112, 112);
XRT_CHECK_OFFSET(Type1a3Work, bob, 152);
XRT_CHECK_OFFSET(Type1a3Work, body_frame, 404);
XRT_CHECK_OFFSET(Type1a3Work, body_x, 416);
XRT_CHECK_OFFSET(Type1a3Work, body_mode, 472);
XRT_CHECK_OFFSET(Type1a3Work, base_frame, 492);
XRT_CHECK_OFFSET(Type1a3Work, base_hide, 564);
XRT_CHECK_OFFSET(Type1a3Work, positions, 580);
XRT_CHECK_OFFSET(Type1a3Work, shadow_x, 1156);
XRT_CHECK_OFFSET(Type1a3Work, shield_counter, 1164);
XRT_CHECK_OFFSET(Type1a3Work, parts, 1180);
XRT_CHECK_OFFSET(Type1a3Work, overlay_fade, 1468);
XRT_CHECK_OFFSET(Type1a3Work, defeated, 1476);
XRT_CHECK_OFFSET(Type1a3Work, pending_damage, 1492);
XRT_CHECK_OFFSET(Type1a3Work, pending_hit, 1496);
XRT_CHECK_OFFSET(Type1a3Work, late_words, Type1a3Work::kLateBase);
XRT_CHECK_OFFSET(Type1a3Work, work_array_a, 1884);
XRT_CHECK_OFFSET(Type1a3Work, work_array_b, 14180);
XRT_CHECK_OFFSET(Type1a3Work, fire_hold, 26496);
XRT_CHECK_SIZE(Type1a3Work, 26500);

// An owner's work area, with the layout of type 1a-3's where the effect
// arrays and the body draw read it.
inline gp<Type1a3Work> Type1a3WorkOf(uint32_t object) { return gp<Type1a3Work>(WorkBlocksOf(object)->address); }

// Routines of the type that its other files call.
void Type1a3LayoutShield(GuestContext& c, gp<Type1a3Work> work);
uint32_t Type1a3PlayerEventActive(GuestContext& c, gp<Type1a3Work> work);
// The damage rule: applies `damage` to the body unless the type takes none.
void Type1a3ApplyDamage(GuestContext& c, gp<Type1a3Work> work, int32_t damage, gp<HitRecord> hit);
void Type1a3PhaseTimers(GuestContext& c, gp<Type1a3Work> work);

}  // namespace orvane::module
