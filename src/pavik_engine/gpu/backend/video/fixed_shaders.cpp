/*
 * Turns a FixedShader value into a shader object for the device. CreateFixedShader looks up the
 * embedded SPIR-V and the name for the value and passes both to CreateHostShader. The two lookups
 * are separate switches over the same enum, so a new shader needs a case in each.
 */
#include "src/pavik_engine/gpu/backend/video/fixed_shaders.h"

#include <cstdint>
#include <span>

#include "depth_resolve_frag_spv.h"
#include "depth_resolve_ms_frag_spv.h"
#include "point_sprite_geom_spv.h"
#include "point_sprite_tesc_spv.h"
#include "point_sprite_tese_spv.h"
#include "present_frag_spv.h"
#include "present_vert_spv.h"
#include "rectangle_list_geom_spv.h"
#include "rectangle_list_tesc_spv.h"
#include "rectangle_list_tese_spv.h"
#include "resolve_copy_frag_spv.h"
#include "src/pavik_engine/gpu/render/vertex_format/stream_convert.h"
#include "target_readback_comp_spv.h"
#include "texture_mip_frag_spv.h"

namespace pavik::gpu {

namespace {

// Fills in only the SPIR-V member and leaves the rest of the blobs at their defaults. The size is
// given in bytes, not words: 5 words make 20 bytes.
HostShaderBlobs SpirvOnly(std::span<const uint32_t> words) {
  HostShaderBlobs blobs;
  blobs.spirv = {reinterpret_cast<const uint8_t*>(words.data()), words.size_bytes()};
  return blobs;
}

}  // namespace

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// forgotten case.
const char* FixedShaderName(FixedShader shader) {
  switch (shader) {
    case FixedShader::PresentVs: return "present_vs";
    case FixedShader::PresentPs: return "present_ps";
    case FixedShader::ResolveCopyPs: return "resolve_copy_ps";
    case FixedShader::DepthResolvePs: return "depth_resolve_ps";
    case FixedShader::DepthResolveMsPs: return "depth_resolve_ms_ps";
    case FixedShader::TextureMipPs: return "texture_mip_ps";
    case FixedShader::RectangleListGs: return "rectangle_list_gs";
    case FixedShader::RectangleListHs: return "rectangle_list_hs";
    case FixedShader::RectangleListDs: return "rectangle_list_ds";
    case FixedShader::PointSpriteGs: return "point_sprite_gs";
    case FixedShader::PointSpriteHs: return "point_sprite_hs";
    case FixedShader::PointSpriteDs: return "point_sprite_ds";
    case FixedShader::StreamConvertCs: return "stream_convert_cs";
    case FixedShader::TargetReadbackCs: return "target_readback_cs";
  }
  // Reached only by a value without a case above.
  return "unknown";
}

// Most words come from the generated headers; the stream conversion's come from a function of the
// vertex format code.
HostShaderBlobs FixedShaderBlobs(FixedShader shader) {
  switch (shader) {
    case FixedShader::PresentVs: return SpirvOnly(present_vert_spv);
    case FixedShader::PresentPs: return SpirvOnly(present_frag_spv);
    case FixedShader::ResolveCopyPs: return SpirvOnly(resolve_copy_frag_spv);
    case FixedShader::DepthResolvePs: return SpirvOnly(depth_resolve_frag_spv);
    case FixedShader::DepthResolveMsPs: return SpirvOnly(depth_resolve_ms_frag_spv);
    case FixedShader::TextureMipPs: return SpirvOnly(texture_mip_frag_spv);
    case FixedShader::RectangleListGs: return SpirvOnly(rectangle_list_geom_spv);
    case FixedShader::RectangleListHs: return SpirvOnly(rectangle_list_tesc_spv);
    case FixedShader::RectangleListDs: return SpirvOnly(rectangle_list_tese_spv);
    case FixedShader::PointSpriteGs: return SpirvOnly(point_sprite_geom_spv);
    case FixedShader::PointSpriteHs: return SpirvOnly(point_sprite_tesc_spv);
    case FixedShader::PointSpriteDs: return SpirvOnly(point_sprite_tese_spv);
    case FixedShader::StreamConvertCs: return SpirvOnly(StreamConvertShaderSpirv());
    case FixedShader::TargetReadbackCs: return SpirvOnly(target_readback_comp_spv);
  }
  // A value without a case gives empty blobs, which go on to CreateHostShader as they are.
  return {};
}

// Callers in the Video test the result for null before they build a pipeline or choose a drawing
// path with it.
std::unique_ptr<rhi::RenderShader> CreateFixedShader(rhi::RenderDevice* device, FixedShader shader) {
  return CreateHostShader(device, FixedShaderBlobs(shader), FixedShaderName(shader));
}

}  // namespace pavik::gpu
