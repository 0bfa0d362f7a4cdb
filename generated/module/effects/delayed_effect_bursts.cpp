// The start burst of a fresh delayed effect: how many effects it throws out,
// their parameter and whether they are handed the reference object, from
// the reference object's rule, a mode flag, the phase of a counter and a
// level.
#include "generated/module/build/routine_versions.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/kill_entry_link.h"

namespace orvane::module {
namespace {

// The reference object names a descriptor record whose word +84 is the rule.
struct DelayedBurstReference {
  uint8_t owned_0[128];
  be<uint32_t> descriptor;
};
XRT_CHECK_OFFSET(DelayedBurstReference, descriptor, 128);

struct DelayedBurstRules {
  uint8_t owned_0[84];
  be<uint32_t> rule;
};
XRT_CHECK_OFFSET(DelayedBurstRules, rule, 84);

// The level from which a rule-1 burst is the strong one.
constexpr int32_t kStrongDelayedBurstLevel = 40;

void SetDelayedBurst(DelayedEffectRecord& r, uint32_t parameter, int32_t count, uint32_t object) {
  r.burst_parameter = parameter;
  r.burst_count = count;
  r.burst_object = object;
}

uint32_t SetObjectTarget(GuestContext& c, gp<DelayedEffectRecord> record, uint32_t alternate,
                         uint32_t mode, gp<DelayedBurstReference> reference, uint32_t counter,
                         int32_t level) {
  if (!record || !reference) return 0;
  const uint32_t rule = gp<DelayedBurstRules>(reference->descriptor)->rule;
  DelayedEffectRecord& r = *record;

  if (rule == 0 || rule == 2) {
    const uint32_t period = Word(c, sym::SidePhaseDivisor);
    const bool odd_phase = period != 0 && (counter / period) % 2 == 1;
    if (mode != 0) {
      SetDelayedBurst(r, odd_phase ? 1 : 0, 1, 0);
      return 1;
    }
    if (odd_phase) return 0;
    SetDelayedBurst(r, 1, 1, 0);
    return 1;
  }
  if (rule == 1) {
    if (mode != 0) {
      if (level == 0) {
        SetDelayedBurst(r, alternate != 0 ? 1 : 0, 1, reference.address());
      } else if (level < kStrongDelayedBurstLevel) {
        SetDelayedBurst(r, 0, 1, 0);
      } else {
        SetDelayedBurst(r, 1, 2, 0);
      }
      return 1;
    }
    if (level == 0) return 0;
    SetDelayedBurst(r, level < kStrongDelayedBurstLevel ? 0 : 1, 1, 0);
    return 1;
  }
  return 0;
}

// The fourth character's rule: the same decisions on six words, the value
// split into steps of a fixed 500 (signed, so a negative value of -500 is an
// odd step), and a long count never asks for the double burst.
constexpr int32_t kFixedDelayedBurstStep = 500;

uint32_t LinkKillEntryFixedStep(GuestContext&, gp<DelayedEffectRecord> record, uint32_t alternate,
                                uint32_t mode, gp<DelayedBurstReference> reference, int32_t value,
                                int32_t count) {
  if (!record || !reference) return 0;
  const uint32_t rule = gp<DelayedBurstRules>(reference->descriptor)->rule;
  DelayedEffectRecord& r = *record;

  if (rule == 0 || rule == 2) {
    const bool odd_step = (value / kFixedDelayedBurstStep) % 2 != 0;
    if (mode != 0) {
      SetDelayedBurst(r, odd_step ? 1 : 0, 1, 0);
      return 1;
    }
    if (odd_step) return 0;
    SetDelayedBurst(r, 1, 1, 0);
    return 1;
  }
  if (rule == 1) {
    if (mode != 0) {
      if (count == 0) {
        SetDelayedBurst(r, alternate != 0 ? 1 : 0, 1, reference.address());
      } else {
        SetDelayedBurst(r, count < kStrongDelayedBurstLevel ? 0 : 1, 1, 0);
      }
      return 1;
    }
    if (count == 0) return 0;
    SetDelayedBurst(r, count < kStrongDelayedBurstLevel ? 0 : 1, 1, 0);
    return 1;
  }
  return 0;
}

}  // namespace

// The first character's normal module links a kill's effect to the player
// from the kill's switch word alone. A player that made the kill through the
// switch is linked, and the effect is the strong one once the player holds
// 20,000 pick-ups; otherwise nobody is linked, and the effect is the strong
// one once the player's resting slot (the one it does not steer) has a full
// gauge. Nothing is written for a missing effect or player.
namespace {
constexpr uint32_t kStrongLinkPickups = 20000;
constexpr int32_t kStrongLinkGauge = 9999;
}  // namespace

uint32_t LinkKillEntry(GuestContext&, gp<DelayedEffectRecord> record, uint32_t switch_word,
                       gp<SlotPlayerRecord> player) {
  if (!record || !player) return 0;
  DelayedEffectRecord& r = *record;
  SlotPlayerRecord& p = *player;
  if (switch_word != 0) {
    r.burst_object = player.address();
    r.burst_count = 1;
    // The pick-up count is compared as unsigned.
    r.burst_parameter = static_cast<uint32_t>(p.pickup_total.get()) >= kStrongLinkPickups ? 1 : 0;
  } else {
    r.burst_object = 0;
    r.burst_count = 1;
    r.burst_parameter = p.other().gauge.get() >= kStrongLinkGauge ? 1 : 0;
  }
  return 1;
}

// The first character's abnormal style and both styles of the second
// character; the first character's normal style has the link above, the
// fourth character's two styles the fixed-step rule; the third character's
// two styles their own credit link.
ORVANE_ROUTINE_VERSIONS(sym::SetObjectTarget, &BuildDescriptor::object_target, &SetObjectTarget,
                        &AmbrelSetObjectTarget, &LinkKillEntry, &LinkKillEntryFixedStep);

// Every library but the first character's abnormal style also has the
// three-word link of the first character's normal module under its
// two-word name: their part bursts and wrecks link a debris piece with the
// two words of its parent's kill alone, and rely only on its doing nothing
// for a missing piece.
ORVANE_ROUTINE_VERSIONS(sym::SetObjectTargetTwoWords, &BuildDescriptor::part_burst_link, kNotBuilt,
                        &LinkKillEntry);

}  // namespace orvane::module
