#pragma once
// The draw path's settings: four diagnostics and nine switches of its
// shortcuts. Readers call the accessors directly (several latch the value at
// their first use). The stream-dump diagnostic,
// drune_pavik_diag_stream_dump_vs, is registered here in its place among
// them; its text is kept and read through stream_dump.h.

#include <cstdint>
#include <string>

#include "xrt/base/setting.h"

namespace pavik::gpu {

// Diagnostics.
XRT_DECLARE_SETTING(bool, drune_pavik_diag_no_stream_convert)
XRT_DECLARE_SETTING(int32_t, drune_pavik_diag_draw_log_s)
XRT_DECLARE_SETTING(std::string, drune_pavik_diag_blend_skip_exclude)

// Shortcuts of the draw path (start-up switches).
XRT_DECLARE_SETTING(bool, drune_pavik_chain_reuse)
XRT_DECLARE_SETTING(bool, drune_pavik_chain_reuse_verify)
XRT_DECLARE_SETTING(bool, drune_pavik_inline_line_compare)
XRT_DECLARE_SETTING(bool, drune_pavik_stream_mask)
XRT_DECLARE_SETTING(bool, drune_pavik_texture_defaults_copy)
XRT_DECLARE_SETTING(bool, drune_pavik_fetch_slots_skip)
XRT_DECLARE_SETTING(bool, drune_pavik_fetch_data_unread)
XRT_DECLARE_SETTING(bool, drune_pavik_shared_partial_clear)
XRT_DECLARE_SETTING(bool, drune_pavik_lean_diagnostics)

}  // namespace pavik::gpu
