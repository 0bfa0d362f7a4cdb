#pragma once
// The second batch's nose-gun enemy (enemy A): its weapon routine, chosen
// by the play mode, fires aimed volleys from its nose and fans from two
// points at its sides, once it has come down past its firing line.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {

struct Batch2EnemyAWorkArea {
  uint8_t unit_owned_0[4];
  be<int32_t> x, y;  // 16.16
  uint8_t unit_owned_12[28];
  be<int32_t> volley_ended;  // set to 1 as a volley ends
  be<int32_t> volley_countdown, volley_reload;
  be<int32_t> volley_shot_countdown, volley_shot_reload;
  be<int32_t> volley_shots_left, volley_shots;
  be<int32_t> volley_speed;
  be<int32_t> volley_first_aim;  // the aim of a volley's first shot
  be<int32_t> volley_count;      // 0 to 5: the volley shots' word +18
  be<int32_t> fan_countdown, fan_reload;
  be<int32_t> fan_shot_countdown, fan_shot_reload;
  be<int32_t> fan_shots_left, fan_shots;
  be<int32_t> left_fan_angle, right_fan_angle;
  be<int32_t> fan_shot_count;
  be<int32_t> fan_word;  // +9 a fan shot
  uint8_t unit_owned_120[2292];
};
XRT_CHECK_OFFSET(Batch2EnemyAWorkArea, x, 4);
XRT_CHECK_OFFSET(Batch2EnemyAWorkArea, volley_ended, 40);
XRT_CHECK_OFFSET(Batch2EnemyAWorkArea, volley_countdown, 44);
XRT_CHECK_OFFSET(Batch2EnemyAWorkArea, volley_shots_left, 60);
XRT_CHECK_OFFSET(Batch2EnemyAWorkArea, volley_speed, 68);
XRT_CHECK_OFFSET(Batch2EnemyAWorkArea, volley_count, 76);
XRT_CHECK_OFFSET(Batch2EnemyAWorkArea, fan_countdown, 80);
XRT_CHECK_OFFSET(Batch2EnemyAWorkArea, fan_shots_left, 96);
XRT_CHECK_OFFSET(Batch2EnemyAWorkArea, left_fan_angle, 104);
XRT_CHECK_OFFSET(Batch2EnemyAWorkArea, fan_shot_count, 112);
XRT_CHECK_OFFSET(Batch2EnemyAWorkArea, fan_word, 116);
XRT_CHECK_SIZE(Batch2EnemyAWorkArea, 2412);

namespace batch2_nose_gunner {
// The common build's play-mode-1 and play-mode-2 weapon routines, the
// versions of the broad-wing enemy's (class J's) that those libraries run.
void Batch2EnemyAMotion1(GuestContext& c, gp<ObjectRecord> object);
void Batch2EnemyAMotion2(GuestContext& c, gp<ObjectRecord> object);
}  // namespace batch2_nose_gunner

}  // namespace orvane::module
