#pragma once
// The one pipeline layout of every draw pipeline: the bindless texture and
// sampler tables and the three constant buffers at the places the
// translated shaders declare them (shader_recompiler/hlsl/shader_common.h).

namespace pavik::gpu {

class Video;

// Creates the layout into video.drawPath.layout (replacing and destroying an
// earlier one); false, after an error line, when the device gives none.
bool BuildDrawLayout(Video& video);

}  // namespace pavik::gpu
