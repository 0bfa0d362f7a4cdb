#pragma once
// Accessors of the settings that live beside the tuning unit; each gives the
// setting's current value.

namespace orvane::pavik {

bool DoubleBufferFlag();   // orvane_pavik_double_buffer: two swap-chain images instead of three
bool BlendSkipFlag();      // drune_gpu_blend_skip
bool BoolSpecFlag();       // drune_gpu_bool_spec
bool TessGridFlag();       // drune_gpu_tess_grid
bool RobustnessOffFlag();  // drune_gpu_robustness_off

}  // namespace orvane::pavik
