/*
 * Registers the draw path's console settings with the cvar system while static objects are
 * constructed, so they exist before any draw reads them. The settings made by macro are read
 * through the accessors declared in the header. The stream-dump setting instead has a hand-built
 * entry that passes its text to and from the store in stream_dump.h. The switches of the shortcuts
 * carry the start-up lifecycle and the diagnostics do not. Objects in one source file are
 * constructed in the order they are written, so moving a definition changes the registration
 * order.
 */
#include "src/pavik_engine/gpu/render/draw/draw_settings.h"

#include "src/pavik_engine/gpu/render/draw/stream_dump.h"
#include "xrt/base/cvar.h"

namespace pavik::gpu {
namespace {

// Shared by the nine shortcut switches. Readers such as ChainReuseOn in draw_state.cpp keep the
// value of their first call in a static, so a later change would not reach them; the start-up
// lifecycle fits that.
xrt::cvar::FlagRegistrar::Option StartupSwitch() {
  return xrt::cvar::FlagRegistrar::lifecycle(xrt::cvar::Lifecycle::kStartup);
}

}  // namespace

// The thirteen settings register in this order, in this one file.
XRT_DEFINE_SETTING(bool, drune_pavik_diag_no_stream_convert, false, "Drune/Pavik",
                   "Diagnostic: exported streams reach their draws through the CPU (no stream_convert_cs)")
// The stream-dump text is kept under its own lock (stream_dump.h): the
// render thread reads it while the console may assign it.
namespace {
// Built by hand because the macro form has no place for a custom parse and format. The lambda runs
// once, when this constant is constructed, which puts the entry between the settings defined above
// and below it.
const xrt::cvar::FlagRegistrar stream_dump_registrar([] {
  xrt::cvar::FlagEntry entry;
  // The header declares no accessor of this name: code that wants the value asks the stream-dump
  // store, as the draw does through StreamDumpShaderHash.
  entry.name = "drune_pavik_diag_stream_dump_vs";
  entry.type = xrt::cvar::FlagType::kString;
  entry.category = "Drune/Pavik";
  entry.help =
      "Diagnostic: log the vertex streams of draws with this vertex shader (hex hash): guest and converted words of "
      "the first vertices ([streamdump], first 16 binds)";
  // Returns true for whatever text arrives, so the console reports no bad hash here; the text goes
  // to the store as typed.
  entry.parse = [](std::string_view text) {
    SetStreamDumpText(text);
    return true;
  };
  // Reads the text back from the store, so the entry holds no second copy that could drift from
  // it.
  entry.format = [] { return StreamDumpText(); };
  entry.default_text = "";
  return entry;
}());
}  // namespace
// Registered without StartupSwitch, like the blend-skip list after it.
XRT_DEFINE_SETTING(int32_t, drune_pavik_diag_draw_log_s, 0, "Drune/Pavik",
                   "Diagnostic: this many seconds after the first draw, log every draw of the next two frames "
                   "([drawlog]: shaders, counts, target, state; 0 = off)")
XRT_DEFINE_SETTING(std::string, drune_pavik_diag_blend_skip_exclude, "", "Drune/Pavik",
                   "Diagnostic: pixel shader hashes (hex, comma separated) drune_gpu_blend_skip leaves alone")

XRT_DEFINE_SETTING(bool, drune_pavik_chain_reuse, true, "Drune/Enhancements",
                   "Pavik's renderer (with drune_pavik_snapshot_deltas): a draw of the delta chain takes the previous "
                   "draw's pipeline key when nothing the key is made from changed (the device's render state chunks, "
                   "the shaders, the declaration, the targets, the primitive) instead of making it again",
                   StartupSwitch())
XRT_DEFINE_SETTING(bool, drune_pavik_chain_reuse_verify, false, "Drune/Enhancements",
                   "Tests (drune_pavik_chain_reuse): the key is made anyway and compared with the one taken; a "
                   "difference is logged and the made one used",
                   StartupSwitch())
XRT_DEFINE_SETTING(bool, drune_pavik_inline_line_compare, true, "Drune/Enhancements",
                   "Pavik's renderer on deko3d: the pushed shared constants' 64-byte lines are compared with what the "
                   "GPU holds by inline loads instead of a memcmp call per line (21 a draw). Off: memcmp",
                   StartupSwitch())
XRT_DEFINE_SETTING(bool, drune_pavik_stream_mask, true, "Drune/Enhancements",
                   "Pavik's renderer: a draw's vertex streams are walked by the layout's mask of used streams instead "
                   "of a check of all 16",
                   StartupSwitch())
XRT_DEFINE_SETTING(bool, drune_pavik_texture_defaults_copy, true, "Drune/Enhancements",
                   "Pavik's renderer: a draw's default texture and sampler words are one copy of a block made once",
                   StartupSwitch())
XRT_DEFINE_SETTING(bool, drune_pavik_fetch_slots_skip, true, "Drune/Enhancements",
                   "Pavik's renderer on deko3d: a draw without vertex fetches skips the compare of the shared "
                   "constants' fetch slots when the last push had none either (both zero)",
                   StartupSwitch())
XRT_DEFINE_SETTING(bool, drune_pavik_fetch_data_unread, true, "Drune/Enhancements",
                   "Pavik's renderer on deko3d: a draw whose shaders fetch nothing by address gets fetch data address "
                   "and size 0 (they never read them) instead of a new allocation's, and no fetch binding",
                   StartupSwitch())
XRT_DEFINE_SETTING(bool, drune_pavik_shared_partial_clear, true, "Drune/Enhancements",
                   "Pavik's renderer: a draw's shared constants are zeroed from the booleans on (848 of 1,360 bytes); "
                   "the texture and sampler words before them are all written by FillTextures. Off: all zeroed",
                   StartupSwitch())
XRT_DEFINE_SETTING(bool, drune_pavik_lean_diagnostics, true, "Drune/Enhancements",
                   "Pavik's renderer: the per-draw counts only the 10 s log lines read (the draw kinds, the fetch "
                   "alignment census) are kept only while those lines are logged (log_level info or lower), and the "
                   "draw and stream dumps' checks are made once instead of a call per draw",
                   StartupSwitch())

}  // namespace pavik::gpu
