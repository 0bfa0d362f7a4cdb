#pragma once
// The platform's description of the calling thread, as debuggers and
// profilers show it.

#include <string_view>

namespace pavik::gpu::render_thread {

// Names the calling thread (at most 15 bytes are kept on Linux).
void NameCurrentThread(std::string_view name);

}  // namespace pavik::gpu::render_thread
