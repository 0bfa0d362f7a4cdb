#pragma once
// The four-part unit's own tasks: its battle start and time limit, the body
// guns of its first attack pattern, and its end (the defeat that blows the
// four parts off, then the wreck that flashes the body white, throws the
// final blast and removes the unit). The unit is the class C core's body:
// its work area is `UnitCCoreWork`.

#include <cstdint>

#include "generated/module/enemies/class_a_to_d.h"
#include "generated/module/module_image.h"

namespace orvane::module {

// ---- the end ------------------------------------------------------------------

// The defeat task's block: its state and the countdowns after which the four
// parts go (A first drawn into +4, which state 3 reuses as its wait).
struct QuadPartDefeatRecord {
  static constexpr uint32_t kA = 0, kB = 1, kC = 2, kD = 3;
  be<int32_t> state;  // 0 .. 3
  be<int32_t> countdowns[4];
  be<int32_t> spare_a, spare_b;  // 0 and 3 from the first frame on
};
XRT_CHECK_OFFSET(QuadPartDefeatRecord, countdowns, 4);
XRT_CHECK_OFFSET(QuadPartDefeatRecord, spare_a, 20);
XRT_CHECK_SIZE(QuadPartDefeatRecord, 28);

// The wreck task's block.
struct QuadPartWreckRecord {
  be<int32_t> state;  // 2 .. 4
  uint8_t unused_4[20];
  be<int32_t> countdown;
  uint8_t unused_28[12];
};
XRT_CHECK_OFFSET(QuadPartWreckRecord, countdown, 24);
XRT_CHECK_SIZE(QuadPartWreckRecord, 40);

// ---- the battle ---------------------------------------------------------------

struct QuadPartBattlePhaseRecord {
  be<int32_t> state;  // 0, 10, 20
  uint8_t unused_4[4];
  be<int32_t> word_8;  // 0 from the start
  be<uint32_t> battle_task;  // the handle of the body's colour flash at the fight's start (20-pool)
  uint8_t unused_16[4];
  be<uint32_t> bits[2];  // two random bits drawn at the start
  uint8_t unused_28[8];
};
XRT_CHECK_OFFSET(QuadPartBattlePhaseRecord, battle_task, 12);
XRT_CHECK_OFFSET(QuadPartBattlePhaseRecord, bits, 20);
XRT_CHECK_SIZE(QuadPartBattlePhaseRecord, 36);

struct QuadPartTimeLimitRecord {
  be<int32_t> frames;
  uint8_t unused_4[4];
};
XRT_CHECK_SIZE(QuadPartTimeLimitRecord, 8);

// ---- the body guns ------------------------------------------------------------

// The head every body gun keeps: the pause before a burst and the volley
// countdown within one, with their reloads, and the volleys left in this
// burst and in the next.
struct BodyBurstHead {
  be<int32_t> pause;
  be<int32_t> pause_reload;
  be<int32_t> volley_countdown;
  be<int32_t> volley_reload;
  be<int32_t> volleys_left;  // 0 between bursts
  be<int32_t> volleys;       // of the next burst
};
XRT_CHECK_SIZE(BodyBurstHead, 24);

struct BodyQuadVolleyRecord {
  BodyBurstHead head;
  uint8_t unused_24[32];
  be<int32_t> bullet_type;  // +56
  be<int32_t> term;         // +60
  uint8_t unused_64[16];
};
XRT_CHECK_OFFSET(BodyQuadVolleyRecord, bullet_type, 56);
XRT_CHECK_SIZE(BodyQuadVolleyRecord, 80);

struct BodyTwinAimedBurstRecord {
  BodyBurstHead head;
  uint8_t unused_24[8];
  be<int32_t> aims[2];      // +32, +36: the left and right muzzle, kept from a burst's first volley
  be<int32_t> bullet_type;  // +40
  be<int32_t> term;         // +44
  uint8_t unused_48[16];
};
XRT_CHECK_OFFSET(BodyTwinAimedBurstRecord, aims, 32);
XRT_CHECK_OFFSET(BodyTwinAimedBurstRecord, term, 44);
XRT_CHECK_SIZE(BodyTwinAimedBurstRecord, 64);

struct BodyGrowingPairBurstRecord {
  BodyBurstHead head;
  be<int32_t> bursts_left;  // +24
  uint8_t unused_28[8];
  be<int32_t> bullet_type;  // +36
  be<int32_t> term;         // +40
  uint8_t unused_44[4];
  be<int32_t> volley_count;  // +48: a random bit at the start, +1 per volley
  be<int32_t> spread;        // +52: the bullets' word +18, +2 per burst
  uint8_t unused_56[4];
};
XRT_CHECK_OFFSET(BodyGrowingPairBurstRecord, bullet_type, 36);
XRT_CHECK_OFFSET(BodyGrowingPairBurstRecord, volley_count, 48);
XRT_CHECK_SIZE(BodyGrowingPairBurstRecord, 60);

struct BodyTurningStreamRecord {
  BodyBurstHead head;
  be<int32_t> bursts_left;  // +24
  uint8_t unused_28[4];
  be<int32_t> direction;    // +32: the stream's, turned toward the aim shot by shot
  be<int32_t> bullet_type;  // +36
  be<int32_t> term;         // +40: +1 per shot, never reset
  uint8_t unused_44[12];
  be<int32_t> spread;  // +56: the bullets' word +18 less 1
  be<int32_t> shots;   // +60: in this burst
};
XRT_CHECK_OFFSET(BodyTurningStreamRecord, direction, 32);
XRT_CHECK_OFFSET(BodyTurningStreamRecord, spread, 56);
XRT_CHECK_SIZE(BodyTurningStreamRecord, 64);

}  // namespace orvane::module
