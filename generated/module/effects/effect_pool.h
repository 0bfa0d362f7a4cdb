#pragma once
// The effect pool: 128 short-lived effect records that object code spawns at
// the spawn position. A record's kind selects its routines from the effect
// kind table; the pool starts it, fades it in and drifts it with the stage,
// and frees it when its per-frame routine returns 0.

#include <cstdint>

#include "generated/module/effects/free_ring.h"
#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kEffectPoolSize = 128;

enum EffectState : int8_t {
  kEffectFree = 0,
  kEffectSpawned = 1,  // not started yet
  kEffectRunning = 2,  // any other non-zero state runs as well
};

// A record of the pooled effects (the records of the effect manager that
// holds the score items are others).
struct PooledEffectRecord {
  int8_t state;
  uint8_t kind;
  uint8_t kind_owned_2[2];
  be<int32_t> x;                   // 16.16; drifts with the stage every frame
  be<int32_t> y;
  be<uint16_t> parameter;          // the spawn's second argument
  uint8_t kind_owned_14[12];
  be<uint16_t> word_26;
  uint8_t kind_owned_28[16];
  be<uint16_t> fade_in;            // +8 a frame up to 128
  uint8_t kind_owned_46[2];
  be<uint16_t> word_48;
  uint8_t kind_owned_50[6];
};
XRT_CHECK_OFFSET(PooledEffectRecord, x, 4);
XRT_CHECK_OFFSET(PooledEffectRecord, parameter, 12);
XRT_CHECK_OFFSET(PooledEffectRecord, word_26, 26);
XRT_CHECK_OFFSET(PooledEffectRecord, fade_in, 44);
XRT_CHECK_OFFSET(PooledEffectRecord, word_48, 48);
XRT_CHECK_SIZE(PooledEffectRecord, 56);

inline FreeRing EffectRing(const GuestContext& c) {
  return FreeRingAt(c, sym::EffectPoolRing, sym::EffectPoolTake, sym::EffectPoolGive, sym::EffectPoolCount,
                    kEffectPoolSize);
}

}  // namespace orvane::module
