#pragma once
// The pipeline code's own settings: the persistent pipeline list's path and
// the deko3d variant log switch.

#include <string>

#include "xrt/base/setting.h"

namespace pavik::gpu {

// The list's default file name, in the program's folder.
inline constexpr char kDefaultPipelineListName[] = "pipeline_list.bin";

XRT_DECLARE_SETTING(bool, drune_deko3d_variant_log)
XRT_DECLARE_SETTING(std::string, pavik_pipeline_list)

}  // namespace pavik::gpu
