// The render hardware interface: abstract classes over the native graphics
// interface, with one implementation per back end (rhi_vulkan, rhi_d3d12).
//
// Every creating operation returns a new object that the caller owns alone.
// Objects keep non-owning pointers to the device (or queue, pool) that made
// them, so objects are destroyed before their device and devices before their
// interface. A native failure is one line on the standard error stream; the
// object is still returned, without its native handle.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace rhi {

// --- formats and shared resource descriptions -------------------------------

enum class RenderFormat : uint32_t {
  // UNKNOWN is 0, so zeroed formats read as unset. The numbers agree with DXGI_FORMAT up to
  // R32G32_SINT (18) and then part: R8G8B8A8_TYPELESS is 19 here and 27 there, so converting takes
  // a mapping and not a cast.
  UNKNOWN,
  R32G32B32A32_TYPELESS,
  R32G32B32A32_FLOAT,
  R32G32B32A32_UINT,
  R32G32B32A32_SINT,
  R32G32B32_TYPELESS,
  R32G32B32_FLOAT,
  R32G32B32_UINT,
  R32G32B32_SINT,
  R16G16B16A16_TYPELESS,
  R16G16B16A16_FLOAT,
  R16G16B16A16_UNORM,
  R16G16B16A16_UINT,
  R16G16B16A16_SNORM,
  R16G16B16A16_SINT,
  R32G32_TYPELESS,
  R32G32_FLOAT,
  R32G32_UINT,
  R32G32_SINT,
  R8G8B8A8_TYPELESS,
  R8G8B8A8_UNORM,
  R8G8B8A8_UINT,
  R8G8B8A8_SNORM,
  R8G8B8A8_SINT,
  B8G8R8A8_UNORM,
  R16G16_TYPELESS,
  R16G16_FLOAT,
  R16G16_UNORM,
  R16G16_UINT,
  R16G16_SNORM,
  R16G16_SINT,
  R32_TYPELESS,
  D32_FLOAT,
  D32_FLOAT_S8_UINT,
  R32_FLOAT,
  R32_UINT,
  R32_SINT,
  R8G8_TYPELESS,
  R8G8_UNORM,
  R8G8_UINT,
  R8G8_SNORM,
  R8G8_SINT,
  R16_TYPELESS,
  R16_FLOAT,
  D16_UNORM,
  R16_UNORM,
  R16_UINT,
  R16_SNORM,
  R16_SINT,
  R8_TYPELESS,
  R8_UNORM,
  R8_UINT,
  R8_SNORM,
  R8_SINT,
  // The BC formats store blocks of 4 x 4 texels, so rows and sizes are counted in blocks: 8 bytes
  // each for BC1 and BC4, 16 for the others.
  BC1_TYPELESS,
  BC1_UNORM,
  BC1_UNORM_SRGB,
  BC2_TYPELESS,
  BC2_UNORM,
  BC2_UNORM_SRGB,
  BC3_TYPELESS,
  BC3_UNORM,
  BC3_UNORM_SRGB,
  BC4_TYPELESS,
  BC4_UNORM,
  BC4_SNORM,
  BC5_TYPELESS,
  BC5_UNORM,
  BC5_SNORM,
  BC6H_TYPELESS,
  BC6H_UF16,
  BC6H_SF16,
  BC7_TYPELESS,
  BC7_UNORM,
  BC7_UNORM_SRGB,
  S8_UINT,
  D24_UNORM_S8_UINT,
};

// In Direct3D 12 terms DEFAULT is memory for the GPU, UPLOAD is written by the CPU, READBACK is
// read by it, and GPU_UPLOAD is GPU memory the CPU can write. Descriptions start at UNKNOWN, so
// the creator has to choose.
enum class RenderHeapType : uint32_t { UNKNOWN, DEFAULT, UPLOAD, READBACK, GPU_UPLOAD };

namespace RenderBufferFlag {
// One bit per use, combined with |. The unscoped enum inside a namespace keeps the names qualified
// while the values convert to the integer alias without a cast.
enum : uint32_t {
  NONE = 0x0,
  VERTEX = 0x1,
  INDEX = 0x2,
  STORAGE = 0x4,
  CONSTANT = 0x8,
  FORMATTED = 0x10,
  ACCELERATION_STRUCTURE = 0x20,
  ACCELERATION_STRUCTURE_INPUT = 0x40,
  ACCELERATION_STRUCTURE_SCRATCH = 0x80,
  SHADER_BINDING_TABLE = 0x100,
  UNORDERED_ACCESS = 0x200,
  SHADER_RESOURCE = 0x400,
  RANDOM_HOST_ACCESS = 0x800,
};
}
using RenderBufferFlags = uint32_t;

namespace RenderTextureFlag {
// These bits are separate from the buffer flags: 0x8 is UNORDERED_ACCESS here and CONSTANT there.
// Both aliases are plain integers, so the compiler does not catch a mix-up.
enum : uint32_t {
  NONE = 0x0,
  RENDER_TARGET = 0x1,
  DEPTH_TARGET = 0x2,
  STORAGE = 0x4,
  UNORDERED_ACCESS = 0x8,
  CUBE = 0x10,
};
}
using RenderTextureFlags = uint32_t;

enum class RenderTextureDimension : uint32_t { UNKNOWN, TEXTURE_1D, TEXTURE_2D, TEXTURE_3D };
// A cube appears here but not among the resource dimensions: the resource is a 2D texture with six
// layers per cube and the CUBE flag, and the view makes it a cube.
enum class RenderTextureViewDimension : uint32_t {
  UNKNOWN,
  TEXTURE_1D,
  TEXTURE_2D,
  TEXTURE_3D,
  TEXTURE_CUBE,
};
enum class RenderTextureArrangement : uint32_t { UNKNOWN, ROW_MAJOR };

enum class RenderSwizzle : uint8_t { IDENTITY, ZERO, ONE, R, G, B, A };

// IDENTITY depends on the field it stands in: in r it means red, in g green. The default mapping
// therefore changes nothing.
struct RenderComponentMapping {
  RenderSwizzle r = RenderSwizzle::IDENTITY;
  RenderSwizzle g = RenderSwizzle::IDENTITY;
  RenderSwizzle b = RenderSwizzle::IDENTITY;
  RenderSwizzle a = RenderSwizzle::IDENTITY;
};

namespace RenderBarrierStage {
// A mask, so one barriers call can cover several kinds of work: GRAPHICS | COMPUTE is 0x3.
enum : uint32_t { NONE = 0x0, GRAPHICS = 0x1, COMPUTE = 0x2, COPY = 0x4 };
}
using RenderBarrierStages = uint32_t;

namespace RenderBufferAccess {
enum : uint32_t { NONE = 0x0, READ = 0x1, WRITE = 0x2 };
}
using RenderBufferAccessBits = uint32_t;

// Copy and resolve have separate entries, as they are separate states in Direct3D 12; Vulkan uses
// its transfer layouts for both.
enum class RenderTextureLayout : uint32_t {
  UNDEFINED,
  GENERAL,
  SHADER_READ,
  COLOR_WRITE,
  DEPTH_WRITE,
  DEPTH_READ,
  COPY_SOURCE,
  COPY_DEST,
  RESOLVE_SOURCE,
  RESOLVE_DEST,
  PRESENT,
};

class RenderBuffer;
class RenderTexture;

// A buffer and a byte offset into it, without ownership. The default, a null buffer at offset 0,
// names no buffer.
struct RenderBufferReference {
  const RenderBuffer* ref = nullptr;
  uint64_t offset = 0;

  RenderBufferReference() = default;
  // Not explicit, so a plain buffer pointer converts to a reference at offset 0, and a braced pair
  // works too, as in the benchmark's vertex views.
  RenderBufferReference(const RenderBuffer* buffer, uint64_t byteOffset = 0) : ref(buffer), offset(byteOffset) {}
};

struct RenderRange {
  uint64_t begin = 0;
  uint64_t end = 0;
};

struct RenderSampleLocation {
  int8_t x = 0;
  int8_t y = 0;
};

// The array holds a position for each sample at up to 16 samples per pixel. The defaults ask for
// one sample and no custom positions.
struct RenderMultisampling {
  uint32_t sampleCount = 1;
  RenderSampleLocation sampleLocations[16] = {};
  bool sampleLocationsEnabled = false;
};

struct RenderClearValue {
  RenderFormat format = RenderFormat::UNKNOWN;
  // Colour and depth-stencil share storage, so writing depth overwrites color[0]. Set the member
  // that suits the format.
  union {
    float color[4];
    struct {
      float depth;
      uint8_t stencil;
    } depthStencil;
  };
  // Makes colour the active member, with all four channels 0. Users of depth and stencil assign
  // their member afterwards.
  RenderClearValue() : color{0.0f, 0.0f, 0.0f, 0.0f} {}
};

// Size, heap type and use have no working default. The benchmark's vertex buffer sets all three:
// 1152 bytes, UPLOAD, VERTEX.
struct RenderBufferDesc {
  uint64_t size = 0;
  RenderHeapType heapType = RenderHeapType::UNKNOWN;
  RenderBufferFlags flags = RenderBufferFlag::NONE;
  bool committed = false;
};

// The counts start at 0 and not 1, so even a plain 2D target has to set depth, mipLevels and
// arraySize to 1.
struct RenderTextureDesc {
  RenderTextureDimension dimension = RenderTextureDimension::UNKNOWN;
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t depth = 0;
  uint32_t mipLevels = 0;
  uint32_t arraySize = 0;
  RenderMultisampling multisampling;
  RenderFormat format = RenderFormat::UNKNOWN;
  RenderTextureArrangement textureArrangement = RenderTextureArrangement::UNKNOWN;
  // Borrowed, so it has to live through the create call. Direct3D 12 accepts such a value just for
  // render and depth targets, and clears fastest when the clear uses the same value.
  const RenderClearValue* optimizedClearValue = nullptr;
  RenderTextureFlags flags = RenderTextureFlag::NONE;
  bool committed = false;
};

struct RenderTextureViewDesc {
  RenderFormat format = RenderFormat::UNKNOWN;
  RenderTextureViewDimension dimension = RenderTextureViewDimension::UNKNOWN;
  // All bits set is the native convention for every level from the first one on
  // (VK_REMAINING_MIP_LEVELS, -1 in Direct3D 12), so the default view runs from mipSlice to the
  // last level.
  uint32_t mipLevels = 0xFFFFFFFFu;
  uint32_t mipSlice = 0;
  // The same convention for layers, counted from arrayIndex.
  uint32_t arraySize = 0xFFFFFFFFu;
  uint32_t arrayIndex = 0;
  RenderComponentMapping componentMapping;
};

// --- interface and device records -------------------------------------------

enum class RenderShaderFormat : uint32_t { UNKNOWN, DXIL, SPIRV };

// Shader code is not portable between back ends: a caller picks its DXIL or SPIR-V binary by this
// value and passes the same format to createShader.
struct RenderInterfaceCapabilities {
  RenderShaderFormat shaderFormat = RenderShaderFormat::UNKNOWN;
};

enum class RenderDeviceType : uint32_t { UNKNOWN, INTEGRATED, DISCRETE, VIRTUAL, CPU };

// Every feature starts as absent, so a field that a back end does not fill in reads as unsupported
// and callers stay off it.
struct RenderDeviceCapabilities {
  bool geometryShader = false;
  bool tessellationShader = false;
  bool raytracing = false;
  bool raytracingStateUpdate = false;
  bool sampleLocations = false;
  bool secondOptionsAvailable = false;
  bool programmableSamplePositions = false;
  bool descriptorIndexing = false;
  bool scalarBlockLayout = false;
  bool bufferDeviceAddress = false;
  bool samplerMirrorClampToEdge = false;
  bool presentWait = false;
  bool displayTiming = false;
  uint64_t maxTextureSize = 0;
  bool largeVideoMemory = false;
  bool dynamicDepthBias = false;
  bool dynamicStencilReference = false;
  bool uma = false;
  bool gpuUploadHeap = false;
  bool timestampQueries = false;
};

struct RenderDeviceDescription {
  std::string name = "Unknown";
  RenderDeviceType type = RenderDeviceType::UNKNOWN;
  uint32_t vendor = 0;
  // Wider than the 32-bit driver version that PipelineCacheKey takes, which is the width Vulkan
  // reports.
  uint64_t driverVersion = 0;
  uint64_t dedicatedVideoMemory = 0;
};

enum class RenderAccelerationStructureType : uint32_t { UNKNOWN, TOP_LEVEL, BOTTOM_LEVEL };

// The structure lives inside a buffer that the caller supplies, starting at the reference's
// offset. The build-info records below carry the accelerationStructureSize that has to fit.
struct RenderAccelerationStructureDesc {
  RenderAccelerationStructureType type = RenderAccelerationStructureType::UNKNOWN;
  RenderBufferReference buffer;
  uint64_t size = 0;
};

// --- samplers ---------------------------------------------------------------

enum class RenderFilter : uint32_t { UNKNOWN, NEAREST, LINEAR };
enum class RenderMipmapMode : uint32_t { UNKNOWN, NEAREST, LINEAR };
// MIRROR_ONCE mirrors around 0 one time and then clamps to the edge. Vulkan has it as an optional
// feature, so look at samplerMirrorClampToEdge before using it.
enum class RenderTextureAddressMode : uint32_t { UNKNOWN, WRAP, MIRROR, CLAMP, BORDER, MIRROR_ONCE };
// The incoming value stands on the left: with LESS, an incoming depth of 0.3 passes against a
// stored 0.5.
enum class RenderComparisonFunction : uint32_t {
  UNKNOWN,
  NEVER,
  LESS,
  EQUAL,
  LESS_EQUAL,
  GREATER,
  NOT_EQUAL,
  GREATER_EQUAL,
  ALWAYS,
};
// Matters for coordinates outside the texture under the BORDER address mode.
enum class RenderBorderColor : uint32_t { UNKNOWN, TRANSPARENT_BLACK, OPAQUE_BLACK, OPAQUE_WHITE };
// One stage or all of them, not a mask: VERTEX | PIXEL would be 6, which names nothing. The
// numbers also differ from D3D12_SHADER_VISIBILITY, where VERTEX is 1.
enum class RenderShaderVisibility : uint32_t { ALL = 0, VERTEX = 2, GEOMETRY = 3, PIXEL = 4 };

// Unlike the buffer and texture descriptions, the defaults already describe a complete sampler:
// trilinear filtering, wrapping on all axes, no comparison.
struct RenderSamplerDesc {
  RenderFilter minFilter = RenderFilter::LINEAR;
  RenderFilter magFilter = RenderFilter::LINEAR;
  RenderMipmapMode mipmapMode = RenderMipmapMode::LINEAR;
  RenderTextureAddressMode addressU = RenderTextureAddressMode::WRAP;
  RenderTextureAddressMode addressV = RenderTextureAddressMode::WRAP;
  RenderTextureAddressMode addressW = RenderTextureAddressMode::WRAP;
  float mipLODBias = 0.0f;
  // Has no effect while anisotropyEnabled is false; switching that flag on alone asks for 16x.
  uint32_t maxAnisotropy = 16;
  bool anisotropyEnabled = false;
  RenderComparisonFunction comparisonFunc = RenderComparisonFunction::LESS;
  bool comparisonEnabled = false;
  RenderBorderColor borderColor = RenderBorderColor::OPAQUE_BLACK;
  float minLOD = 0.0f;
  // A texture 16384 texels wide has 15 mip levels, so 1000 leaves the upper end of the chain open.
  float maxLOD = 1000.0f;
  RenderShaderVisibility shaderVisibility = RenderShaderVisibility::ALL;
};

// --- memory pools -----------------------------------------------------------

struct RenderPoolDesc {
  RenderHeapType heapType = RenderHeapType::UNKNOWN;
  uint32_t minBlockCount = 0;
  uint32_t maxBlockCount = 0;
  bool useLinearAlgorithm = false;
  // On Direct3D 12 hardware of resource heap tier 1, one heap may not mix buffers with textures,
  // so this has to be known when the pool is made.
  bool allowOnlyBuffers = false;
};

// --- descriptor sets and pipeline layouts -----------------------------------

class RenderSampler;

enum class RenderDescriptorRangeType : uint32_t {
  UNKNOWN,
  CONSTANT_BUFFER,
  FORMATTED_BUFFER,
  READ_WRITE_FORMATTED_BUFFER,
  TEXTURE,
  READ_WRITE_TEXTURE,
  // D3D12DescriptorPositions counts ranges of this type in the sampler heap and the other types
  // among the views, unless the range has immutable samplers.
  SAMPLER,
  STRUCTURED_BUFFER,
  READ_WRITE_STRUCTURED_BUFFER,
  BYTE_ADDRESS_BUFFER,
  READ_WRITE_BYTE_ADDRESS_BUFFER,
  ACCELERATION_STRUCTURE,
  // The offset of such a buffer is given at bind time, through
  // setGraphicsDescriptorSetWithOffsets, and not written into the set.
  DYNAMIC_CONSTANT_BUFFER,
};

// A range takes count consecutive flat indices in array order: ranges of 2, 1 and 3 take 0-1, 2
// and 3-5. The binding number plays no part in that numbering.
struct RenderDescriptorRange {
  RenderDescriptorRangeType type = RenderDescriptorRangeType::UNKNOWN;
  uint32_t count = 0;
  uint32_t binding = 0;
  // When set, the range still uses up flat indices, but D3D12DescriptorPositions gives them no
  // heap slot.
  const RenderSampler* const* immutableSampler = nullptr;
};

struct RenderDescriptorSetDesc {
  // D3D12DescriptorPositions treats a null pointer as no ranges, whatever the count says.
  const RenderDescriptorRange* descriptorRanges = nullptr;
  uint32_t descriptorRangesCount = 0;
  // The last range is then sized by boundlessRangeSize, and D3D12DescriptorPositions does not look
  // at its own count.
  bool lastRangeIsBoundless = false;
  uint32_t boundlessRangeSize = 0;
};

// firstElement counts structures and not bytes: with a stride of 32, element 4 starts at byte 128.
struct RenderBufferStructuredView {
  uint32_t structureByteStride = 0;
  uint32_t firstElement = 0;
};

namespace RenderShaderStage {
// These bits are the interface's own. Vulkan has tessellation control at 0x2 and geometry at 0x8,
// so a mask has to be translated bit by bit and cannot be cast.
enum : uint32_t {
  NONE = 0x0,
  VERTEX = 0x1,
  GEOMETRY = 0x2,
  PIXEL = 0x4,
  COMPUTE = 0x8,
  RAYGEN = 0x10,
  ANY_HIT = 0x20,
  CLOSEST_HIT = 0x40,
  MISS = 0x80,
  CALLABLE = 0x200,
  TESSELLATION_CONTROL = 0x400,
  TESSELLATION_EVALUATION = 0x800,
};
}
using RenderShaderStageFlags = uint32_t;

// Vulkan wants offset and size in multiples of 4 bytes and at least one stage, so the default of
// NONE and size 0 is not usable as it stands.
struct RenderPushConstantRange {
  uint32_t binding = 0;
  uint32_t set = 0;
  uint32_t offset = 0;
  uint32_t size = 0;
  RenderShaderStageFlags stageFlags = RenderShaderStage::NONE;
};

enum class RenderRootDescriptorType : uint32_t { UNKNOWN, CONSTANT_BUFFER, SHADER_RESOURCE, UNORDERED_ACCESS };

// A root descriptor places a buffer address directly in the root signature, without a descriptor
// in a heap. The command list fills it in with setGraphicsRootDescriptor.
struct RenderRootDescriptorDesc {
  uint32_t shaderRegister = 0;
  uint32_t registerSpace = 0;
  RenderRootDescriptorType type = RenderRootDescriptorType::UNKNOWN;
};

// The arrays are borrowed, each with its count. The default is a valid empty layout, which the
// benchmark uses for shaders that read nothing but vertex data.
struct RenderPipelineLayoutDesc {
  const RenderPushConstantRange* pushConstantRanges = nullptr;
  uint32_t pushConstantRangesCount = 0;
  const RenderDescriptorSetDesc* descriptorSetDescs = nullptr;
  uint32_t descriptorSetDescsCount = 0;
  const RenderRootDescriptorDesc* rootDescriptorDescs = nullptr;
  uint32_t rootDescriptorDescsCount = 0;
  // In Direct3D 12 a local root signature takes its arguments from the shader table's records
  // instead of from the command list.
  bool isLocal = false;
  // A Direct3D 12 root signature must allow the input assembler before a pipeline with input
  // elements can use it. Vulkan has no such switch, and the benchmark leaves this off.
  bool allowInputLayout = false;
};

// --- shaders and pipelines --------------------------------------------------

class RenderShader;
class RenderPipelineLayout;

enum class RenderPipelineType : uint32_t { UNKNOWN, COMPUTE, GRAPHICS, RAYTRACING };

// The default 0 is also the first valid index, so the value alone does not tell whether a name was
// found.
struct RenderPipelineProgram {
  uint32_t programIndex = 0;
};

// Carries 32 raw bits, so a float constant goes in as its bit pattern: 1.0f as 0x3F800000.
struct RenderSpecConstant {
  uint32_t index = 0;
  uint32_t value = 0;
};

// A compute pipeline is its layout, its shader and the shader's
// specialization constants. The renderer's account of the interface would
// also hand it a thread-group size; the pipeline's own description has none
// and holds: a compute shader declares its thread-group size in its code,
// and the renderer's passes are built with shaders that do.
struct RenderComputePipelineDesc {
  const RenderPipelineLayout* pipelineLayout = nullptr;
  const RenderShader* computeShader = nullptr;
  const RenderSpecConstant* specConstants = nullptr;
  uint32_t specConstantsCount = 0;
};

// The same 5 vertices give 1 triangle as a list, with 2 left over, and 3 triangles as a strip or a
// fan.
enum class RenderPrimitiveTopology : uint32_t {
  UNKNOWN,
  POINT_LIST,
  LINE_LIST,
  LINE_STRIP,
  TRIANGLE_LIST,
  TRIANGLE_STRIP,
  TRIANGLE_FAN,
};
// NONE is a real choice, drawing both faces, and is not the zero value: a zeroed field reads as
// UNKNOWN.
enum class RenderCullMode : uint32_t { UNKNOWN, NONE, FRONT, BACK };
enum class RenderFrontFace : uint32_t { UNKNOWN, CLOCKWISE, COUNTER_CLOCKWISE };
// On an 8-bit stencil, INCREMENT_AND_CLAMP stays at 255 while INCREMENT_AND_WRAP goes from 255 to
// 0.
enum class RenderStencilOp : uint32_t {
  UNKNOWN,
  KEEP,
  ZERO,
  REPLACE,
  INCREMENT_AND_CLAMP,
  DECREMENT_AND_CLAMP,
  INVERT,
  INCREMENT_AND_WRAP,
  DECREMENT_AND_WRAP,
};
enum class RenderBlend : uint32_t {
  UNKNOWN,
  ZERO,
  ONE,
  SRC_COLOR,
  INV_SRC_COLOR,
  SRC_ALPHA,
  INV_SRC_ALPHA,
  DEST_ALPHA,
  INV_DEST_ALPHA,
  DEST_COLOR,
  INV_DEST_COLOR,
  // The factor is min(source alpha, 1 - destination alpha) for colour and 1 for alpha.
  SRC_ALPHA_SAT,
  BLEND_FACTOR,
  INV_BLEND_FACTOR,
  // The SRC1 factors read the pixel shader's second colour output, for dual-source blending.
  SRC1_COLOR,
  INV_SRC1_COLOR,
  SRC1_ALPHA,
  INV_SRC1_ALPHA,
};
// SUBTRACT is source minus destination and REV_SUBTRACT the other way round, both after the
// factors are applied. MIN and MAX ignore the factors.
enum class RenderBlendOperation : uint32_t { UNKNOWN, ADD, SUBTRACT, REV_SUBTRACT, MIN, MAX };
// Bitwise operations on source s and destination d. REVERSE inverts the destination and INVERTED
// the source: AND_REVERSE is s & ~d, AND_INVERTED is ~s & d.
enum class RenderLogicOperation : uint32_t {
  UNKNOWN,
  CLEAR,
  SET,
  COPY,
  COPY_INVERTED,
  NOOP,
  INVERT,
  AND,
  NAND,
  OR,
  NOR,
  XOR,
  EQUIV,
  AND_REVERSE,
  AND_INVERTED,
  OR_REVERSE,
  OR_INVERTED,
};
enum class RenderInputSlotClassification : uint32_t { UNKNOWN, PER_VERTEX_DATA, PER_INSTANCE_DATA };

// With these defaults a stencil test that is switched on passes everywhere and leaves the stencil
// unchanged.
struct RenderStencilOpDesc {
  RenderStencilOp passOp = RenderStencilOp::KEEP;
  RenderStencilOp failOp = RenderStencilOp::KEEP;
  RenderStencilOp depthFailOp = RenderStencilOp::KEEP;
  RenderComparisonFunction compareFunction = RenderComparisonFunction::ALWAYS;
};

// The result is source x srcBlend, blendOp, destination x dstBlend; the defaults write the source
// as it is. With SRC_ALPHA and INV_SRC_ALPHA, a source of 0.8 at alpha 0.25 over 0.4 gives 0.2 +
// 0.3 = 0.5.
struct RenderBlendDesc {
  bool blendEnabled = false;
  RenderBlend srcBlend = RenderBlend::ONE;
  RenderBlend dstBlend = RenderBlend::ZERO;
  RenderBlendOperation blendOp = RenderBlendOperation::ADD;
  RenderBlend srcBlendAlpha = RenderBlend::ONE;
  RenderBlend dstBlendAlpha = RenderBlend::ZERO;
  RenderBlendOperation blendOpAlpha = RenderBlendOperation::ADD;
  // One bit per channel with red lowest: 0xF writes all four, 0x7 leaves alpha alone.
  uint8_t renderTargetWriteMask = 0xF;
};

// Given to the pipeline and again to setVertexBuffers, because Vulkan takes the stride from the
// pipeline and Direct3D 12 from the buffer view. Both must describe the same slot, as they do in
// the benchmark.
struct RenderInputSlot {
  uint32_t index = 0;
  uint32_t stride = 0;
  RenderInputSlotClassification classification = RenderInputSlotClassification::PER_VERTEX_DATA;
};

// Direct3D 12 matches an element to the shader by semantic name and index, Vulkan by location, so
// an element meant for both back ends fills in all three.
struct RenderInputElement {
  const char* semanticName = nullptr;
  uint32_t semanticIndex = 0;
  uint32_t location = 0;
  RenderFormat format = RenderFormat::UNKNOWN;
  uint32_t slotIndex = 0;
  uint32_t alignedByteOffset = 0;
};

struct RenderGraphicsPipelineDesc {
  const RenderPipelineLayout* pipelineLayout = nullptr;
  const RenderShader* vertexShader = nullptr;
  const RenderShader* geometryShader = nullptr;
  const RenderShader* tessellationControlShader = nullptr;
  const RenderShader* tessellationEvaluationShader = nullptr;
  const RenderShader* pixelShader = nullptr;
  RenderComparisonFunction depthFunction = RenderComparisonFunction::LESS;
  // Switching this off corresponds to depth clamping in Vulkan: geometry beyond the near and far
  // planes is kept and its depth is clamped.
  bool depthClipEnabled = true;
  int32_t depthBias = 0;
  float depthBiasClamp = 0.0f;
  float slopeScaledDepthBias = 0.0f;
  // With dynamic state the bias comes from setDepthBias on the command list, and the list has to
  // set it before drawing. The three fixed values above then do not apply.
  bool dynamicDepthBiasEnabled = false;
  bool dynamicStencilReferenceEnabled = false;
  bool depthEnabled = false;
  // Both native interfaces skip depth writes while the depth test is off. To write without
  // testing, enable depth and use ALWAYS.
  bool depthWriteEnabled = false;
  bool stencilEnabled = false;
  uint32_t stencilReadMask = 0xFF;
  uint32_t stencilWriteMask = 0xFF;
  uint32_t stencilReference = 0;
  RenderStencilOpDesc stencilFrontFace;
  RenderStencilOpDesc stencilBackFace;
  RenderMultisampling multisampling;
  bool alphaToCoverageEnabled = false;
  RenderPrimitiveTopology primitiveTopology = RenderPrimitiveTopology::TRIANGLE_LIST;
  RenderCullMode cullMode = RenderCullMode::NONE;
  RenderFrontFace frontFace = RenderFrontFace::CLOCKWISE;
  // Eight is the number of render targets Direct3D 12 can bind at once. Entries not filled in are
  // 0, which is UNKNOWN.
  RenderFormat renderTargetFormat[8] = {};
  RenderBlendDesc renderTargetBlend[8];
  uint32_t renderTargetCount = 0;
  // Logic operations replace blending: Vulkan ignores blending while they are on, and Direct3D 12
  // does not accept both together.
  bool logicOpEnabled = false;
  RenderLogicOperation logicOp = RenderLogicOperation::NOOP;
  RenderFormat depthTargetFormat = RenderFormat::UNKNOWN;
  const RenderInputSlot* inputSlots = nullptr;
  uint32_t inputSlotsCount = 0;
  const RenderInputElement* inputElements = nullptr;
  uint32_t inputElementsCount = 0;
  const RenderSpecConstant* specConstants = nullptr;
  uint32_t specConstantsCount = 0;
};

enum class RenderRaytracingSymbolType : uint32_t {
  UNKNOWN,
  RAYGEN,
  MISS,
  CLOSEST_HIT,
  ANY_HIT,
  INTERSECTION,
  CALLABLE,
};

struct RenderRaytracingPipelineLibrarySymbol {
  const char* importName = nullptr;
  RenderRaytracingSymbolType type = RenderRaytracingSymbolType::UNKNOWN;
  const char* exportName = nullptr;
  const RenderSpecConstant* specConstants = nullptr;
  uint32_t specConstantsCount = 0;
};

struct RenderRaytracingPipelineLibrary {
  const RenderShader* shader = nullptr;
  const RenderRaytracingPipelineLibrarySymbol* symbols = nullptr;
  uint32_t symbolsCount = 0;
};

// Triangle geometry needs no intersection shader, since the triangle test is built in; procedural
// geometry does. The names default to null for stages that a group does not have.
struct RenderRaytracingPipelineHitGroup {
  const char* hitGroupName = nullptr;
  const char* closestHitName = nullptr;
  const char* anyHitName = nullptr;
  const char* intersectionName = nullptr;
};

struct RenderRaytracingPipelineDesc {
  const RenderRaytracingPipelineLibrary* libraries = nullptr;
  uint32_t librariesCount = 0;
  const RenderRaytracingPipelineHitGroup* hitGroups = nullptr;
  uint32_t hitGroupsCount = 0;
  const RenderPipelineLayout* pipelineLayout = nullptr;
  uint32_t maxPayloadSize = 0;
  // In bytes. The built-in triangle hit delivers two barycentric floats, so it needs 8.
  uint32_t maxAttributeSize = 0;
  // Counts nested traces: 1 lets the ray generation shader trace, but not the shaders its rays
  // call.
  uint32_t maxRecursionDepth = 0;
  bool stateUpdateEnabled = false;
};

// --- ray-tracing build information ------------------------------------------

struct RenderBottomLevelASMesh {
  RenderBufferReference indexBuffer;
  RenderBufferReference vertexBuffer;
  RenderFormat indexFormat = RenderFormat::UNKNOWN;
  RenderFormat vertexFormat = RenderFormat::UNKNOWN;
  uint32_t indexCount = 0;
  uint32_t vertexCount = 0;
  uint32_t vertexStride = 0;
  // Opaque geometry skips the any-hit shader, which makes traversal cheaper.
  bool isOpaque = false;
};

struct RenderTopLevelASInstance {
  RenderBufferReference bottomLevelAS;
  // The native instance record gives 24 bits each to the ID and the hit-group contribution and 8
  // bits each to the mask and the flags, so larger values do not fit.
  uint32_t instanceID = 0;
  // A ray meets the instance when its own mask AND this one is not 0, so the default of 0 hides
  // the instance from all rays.
  uint32_t instanceMask = 0;
  uint32_t instanceContributionToHitGroupIndex = 0;
  uint32_t instanceFlags = 0;
  // Three rows of four, with the translation at 3, 7 and 11. The default of all zeros collapses
  // the instance to a point; identity has 1 at 0, 5 and 10.
  float transform[12] = {};
};

// Links two calls: fillBottomLevelBuildInfo fills it, the caller sizes the scratch and result
// buffers from it, and buildBottomLevelAccelerationStructure takes it as input.
struct RenderBottomLevelASBuildInfo {
  uint32_t geometryCount = 0;
  uint32_t primitiveCount = 0;
  bool preferFastBuild = false;
  bool preferFastTrace = false;
  uint64_t scratchSize = 0;
  uint64_t accelerationStructureSize = 0;
  std::vector<uint8_t> buildData;
};

struct RenderTopLevelASBuildInfo {
  // Bytes for the caller to copy into the buffer passed as instancesBuffer. A native instance
  // record takes 64 bytes, so 100 instances need 6400.
  std::vector<uint8_t> instancesBufferData;
  uint32_t instanceCount = 0;
  bool preferFastBuild = false;
  bool preferFastTrace = false;
  uint64_t scratchSize = 0;
  uint64_t accelerationStructureSize = 0;
};

struct RenderShaderBindingGroup {
  const uint32_t* indices = nullptr;
  uint32_t count = 0;
};

struct RenderShaderBindingGroups {
  RenderShaderBindingGroup rayGen;
  RenderShaderBindingGroup miss;
  RenderShaderBindingGroup hitGroup;
  RenderShaderBindingGroup callable;
};

// A record's place follows from offset and stride: with offset 128 and stride 64, record 2 of the
// group starts at byte 256 of the table.
struct RenderShaderBindingGroupInfo {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint32_t stride = 0;
  uint32_t startIndex = 0;
};

struct RenderShaderBindingGroupsInfo {
  RenderShaderBindingGroupInfo rayGen;
  RenderShaderBindingGroupInfo miss;
  RenderShaderBindingGroupInfo hitGroup;
  RenderShaderBindingGroupInfo callable;
};

// The bytes go into a buffer, and groups goes to traceRays together with a reference to that
// buffer. The two belong together: offsets from another table would make rays read the wrong
// records.
struct RenderShaderBindingTableInfo {
  std::vector<uint8_t> tableBufferData;
  RenderShaderBindingGroupsInfo groups;
};

// --- command lists, queues and swap chains ----------------------------------

class RenderTextureView;
class RenderFramebuffer;
class RenderPipeline;
class RenderDescriptorSet;
class RenderQueryPool;
class RenderAccelerationStructure;
class RenderCommandList;
class RenderCommandFence;
class RenderCommandSemaphore;
class RenderSwapChain;

struct RenderViewport {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float minDepth = 0.0f;
  float maxDepth = 1.0f;
};

// Holds edges, while a viewport holds an origin and a size. They look alike at the origin, but an
// area of 64 x 64 at (16, 16) is {16, 16, 64, 64} as a viewport and {16, 16, 80, 80} here.
struct RenderRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

// Edges again, with the far ones exclusive. A block of 16 x 8 texels at (4, 4) in the first slice
// has right 20, bottom 12, front 0 and back 1; a back of 0 would make it empty.
struct RenderBox {
  int32_t left = 0;
  int32_t top = 0;
  int32_t front = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t back = 0;
};

// Opaque black by default, while the colour in RenderClearValue starts with alpha 0, so the two
// defaults do not match.
struct RenderColor {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
  float alpha = 1.0f;
};

// The size is in bytes: 300 indices of R16_UINT take 600, of R32_UINT 1200.
struct RenderIndexBufferView {
  RenderBufferReference buffer;
  uint32_t size = 0;
  RenderFormat format = RenderFormat::UNKNOWN;
};

struct RenderVertexBufferView {
  RenderBufferReference buffer;
  uint32_t size = 0;
};

enum class RenderCopyLocationType : uint32_t { UNKNOWN = 0, SUBRESOURCE = 1, PLACED_FOOTPRINT = 2 };

// The type says which union member is valid. The two factory functions below set type, pointer and
// member together, which keeps them from disagreeing.
struct RenderCopyLocation {
  const RenderTexture* texture = nullptr;
  const RenderBuffer* buffer = nullptr;
  RenderCopyLocationType type = RenderCopyLocationType::UNKNOWN;
  union {
    struct {
      uint32_t mipLevel;
      uint32_t arrayIndex;
    } subresource;
    struct {
      RenderFormat format;
      uint32_t width;
      uint32_t height;
      uint32_t depth;
      uint32_t rowWidth;
      uint64_t offset;
    } placedFootprint;
  };

  // Makes the footprint the active member but leaves the type UNKNOWN, so a default location names
  // neither kind yet.
  RenderCopyLocation() : placedFootprint{RenderFormat::UNKNOWN, 0, 0, 0, 0, 0} {}

  // Assigning the subresource fields makes that member the active one in place of the footprint.
  // The buffer stays null.
  static RenderCopyLocation Subresource(const RenderTexture* texture, uint32_t mipLevel = 0, uint32_t arrayIndex = 0) {
    RenderCopyLocation location;
    location.texture = texture;
    location.type = RenderCopyLocationType::SUBRESOURCE;
    location.subresource.mipLevel = mipLevel;
    location.subresource.arrayIndex = arrayIndex;
    return location;
  }

  // A buffer has no texel format or extent of its own, so the call has to supply them for the data
  // that starts at offset. The texture stays null.
  static RenderCopyLocation PlacedFootprint(const RenderBuffer* buffer, RenderFormat format, uint32_t width,
                                            uint32_t height, uint32_t depth, uint32_t rowWidth, uint64_t offset = 0) {
    RenderCopyLocation location;
    location.buffer = buffer;
    location.type = RenderCopyLocationType::PLACED_FOOTPRINT;
    location.placedFootprint = {format, width, height, depth, rowWidth, offset};
    return location;
  }
};

struct RenderBufferBarrier {
  RenderBuffer* buffer = nullptr;
  RenderBufferAccessBits access = RenderBufferAccess::NONE;
};

// Names the layout to reach but not the one being left. The pointer is not const, unlike in a copy
// location, so a back end is able to note the new state in the texture.
struct RenderTextureBarrier {
  RenderTexture* texture = nullptr;
  RenderTextureLayout layout = RenderTextureLayout::UNDEFINED;
};

// MIN and MAX suit depth: the average of samples at 0.2 and 0.8 is 0.5, where neither surface
// lies.
enum class RenderResolveMode : uint32_t { MIN = 0, MAX = 1, AVERAGE = 2 };

// In Direct3D 12 a DIRECT list takes graphics, compute and copy work, a COMPUTE list compute and
// copy work, and a COPY list copies alone.
enum class RenderCommandListType : uint32_t { UNKNOWN = 0, DIRECT = 1, COMPUTE = 2, COPY = 3 };

// The native window a swap chain presents to. On Windows it is the window
// handle. Elsewhere it names an X11 window (display and window) or a Wayland
// surface (display and surface); clientSize, when set, answers the window's
// drawable size in pixels (Wayland surfaces cannot be asked for it), and
// otherwise the surface's current extent is used.
#if defined(_WIN32)
using RenderWindow = HWND;
#else
struct RenderWindow {
  // The void pointers and the plain integer keep the X11 and Wayland headers out of the code that
  // includes this one.
  void* x11Display = nullptr;
  unsigned long x11Window = 0;
  void* waylandDisplay = nullptr;
  void* waylandSurface = nullptr;
  std::function<void(uint32_t& width, uint32_t& height)> clientSize;
};
#endif

struct RenderSwapChainDesc {
  // The braces give a null handle on Windows and a defaulted struct elsewhere.
  RenderWindow window{};
  RenderFormat format = RenderFormat::B8G8R8A8_UNORM;
  uint32_t textureCount = 2;
  bool presentWait = false;
  uint32_t maxFrameLatency = 2;
};

// One count covers both colour arrays. The benchmark fills in the textures and leaves the views
// null.
struct RenderFramebufferDesc {
  const RenderTexture* const* colorAttachments = nullptr;
  const RenderTextureView* const* colorAttachmentViews = nullptr;
  uint32_t colorAttachmentsCount = 0;
  const RenderTexture* depthAttachment = nullptr;
  const RenderTextureView* depthAttachmentView = nullptr;
  // A read-only depth target can be tested against and sampled in the same pass, which goes with
  // the DEPTH_READ layout.
  bool depthAttachmentReadOnly = false;
};

// --- abstract classes -------------------------------------------------------

class RenderBufferFormattedView {
 public:
  // Callers own back-end objects through unique_ptr to these base classes, so each destructor has
  // to be virtual for the derived part to be destroyed.
  virtual ~RenderBufferFormattedView() = default;
};

class RenderBuffer {
 public:
  virtual ~RenderBuffer() = default;
  // In Direct3D 12 a null range means that the CPU may read the whole resource at map, or may have
  // written all of it at unmap. Ranges narrow that down.
  virtual void* map(uint32_t subresource = 0, const RenderRange* readRange = nullptr) = 0;
  virtual void unmap(uint32_t subresource = 0, const RenderRange* writtenRange = nullptr) = 0;
  virtual std::unique_ptr<RenderBufferFormattedView> createBufferFormattedView(RenderFormat format) = 0;
  virtual void setName(const std::string& name) = 0;
  virtual uint64_t getDeviceAddress() const = 0;
};

class RenderTextureView {
 public:
  virtual ~RenderTextureView() = default;
};

class RenderTexture {
 public:
  virtual ~RenderTexture() = default;
  // A view picks out mip levels, layers or another format of the texture, for use in a framebuffer
  // or a descriptor.
  virtual std::unique_ptr<RenderTextureView> createTextureView(const RenderTextureViewDesc& desc) = 0;
  virtual void setName(const std::string& name) = 0;
};

class RenderAccelerationStructure {
 public:
  virtual ~RenderAccelerationStructure() = default;
};

class RenderSampler {
 public:
  virtual ~RenderSampler() = default;
};

class RenderPool {
 public:
  virtual ~RenderPool() = default;
  virtual std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc& desc) = 0;
  virtual std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc& desc) = 0;
};

class RenderDescriptorSet {
 public:
  virtual ~RenderDescriptorSet() = default;
  // descriptorIndex is the flat index over the set's ranges and not the binding: after a range of
  // 2 textures, the next range's first descriptor is 2.
  virtual void setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize = 0,
                         const RenderBufferStructuredView* bufferStructuredView = nullptr,
                         const RenderBufferFormattedView* bufferFormattedView = nullptr) = 0;
  // Vulkan stores the layout in the descriptor, and it has to be the one the texture is in when
  // the shader reads it.
  virtual void setTexture(uint32_t descriptorIndex, const RenderTexture* texture, RenderTextureLayout textureLayout,
                          const RenderTextureView* textureView = nullptr) = 0;
  virtual void setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) = 0;
  virtual void setAccelerationStructure(uint32_t descriptorIndex,
                                        const RenderAccelerationStructure* accelerationStructure) = 0;
};

class RenderShader {
 public:
  virtual ~RenderShader() = default;
  // A debug name; shaders keep none on either back end, so it has no effect.
  virtual void setName(const std::string& name) { (void)name; }
};

class RenderPipelineLayout {
 public:
  virtual ~RenderPipelineLayout() = default;
};

class RenderPipeline {
 public:
  virtual ~RenderPipeline() = default;
  virtual void setName(const std::string& name) const = 0;
  virtual RenderPipelineProgram getProgram(const std::string& name) const = 0;
};

class RenderFramebuffer {
 public:
  virtual ~RenderFramebuffer() = default;
  virtual uint32_t getWidth() const = 0;
  virtual uint32_t getHeight() const = 0;
};

// The query methods return nothing themselves: they fetch results into the pool, and getResults
// lends out a pointer to them. Wait for the fence of the lists that wrote the queries before
// fetching.
class RenderQueryPool {
 public:
  virtual ~RenderQueryPool() = default;
  virtual void queryResults(uint32_t count) = 0;
  virtual void queryAllResults() = 0;
  virtual const uint64_t* getResults() const = 0;
  virtual uint32_t getCount() const = 0;
  virtual bool supportsPartialResults() const = 0;
};

// Calls between begin and end only record; the work runs once the list goes through
// executeCommandLists. Before recording over a submitted list, wait for its fence, as the
// benchmark does.
class RenderCommandList {
 public:
  virtual ~RenderCommandList() = default;
  virtual void begin() = 0;
  virtual void end() = 0;
  // A null array with count 0 leaves that kind out, as in the benchmark's single texture barrier.
  virtual void barriers(RenderBarrierStages stages, const RenderBufferBarrier* bufferBarriers,
                        uint32_t bufferBarriersCount, const RenderTextureBarrier* textureBarriers,
                        uint32_t textureBarriersCount) = 0;
  // Counts thread groups and not threads: with groups of 8 x 8, an image of 1920 x 1080 takes 240
  // x 135 x 1.
  virtual void dispatch(uint32_t threadGroupCountX, uint32_t threadGroupCountY, uint32_t threadGroupCountZ) = 0;
  virtual void traceRays(uint32_t width, uint32_t height, uint32_t depth, RenderBufferReference shaderBindingTable,
                         const RenderShaderBindingGroupsInfo& shaderBindingGroupsInfo) = 0;
  virtual void drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount, uint32_t startVertexLocation,
                             uint32_t startInstanceLocation) = 0;
  // baseVertexLocation is added to each index read from the index buffer and may be negative:
  // index 5 with base 100 fetches vertex 105.
  virtual void drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount, uint32_t startIndexLocation,
                                    int32_t baseVertexLocation, uint32_t startInstanceLocation) = 0;
  virtual void setPipeline(const RenderPipeline* pipeline) = 0;
  // Compute, graphics and ray tracing each have their own setters for layout, constants and sets.
  // Set the layout first, since the native bindings are made against it.
  virtual void setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) = 0;
  virtual void setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset = 0,
                                       uint32_t size = 0) = 0;
  virtual void setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) = 0;
  virtual void setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) = 0;
  virtual void setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset = 0,
                                        uint32_t size = 0) = 0;
  virtual void setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) = 0;
  // Takes one offset per dynamic constant buffer, in binding order in Vulkan. One set can then
  // serve many draws: with records 256 bytes apart, object 3 passes 768.
  virtual void setGraphicsDescriptorSetWithOffsets(RenderDescriptorSet* descriptorSet, uint32_t setIndex,
                                                   const uint32_t* dynamicOffsets, uint32_t dynamicOffsetsCount) = 0;
  virtual void setGraphicsRootDescriptor(RenderBufferReference bufferReference, uint32_t rootDescriptorIndex) = 0;
  virtual void setRaytracingPipelineLayout(const RenderPipelineLayout* pipelineLayout) = 0;
  virtual void setRaytracingPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset = 0,
                                          uint32_t size = 0) = 0;
  virtual void setRaytracingDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) = 0;
  virtual void setIndexBuffer(const RenderIndexBufferView* view) = 0;
  virtual void setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView* views, uint32_t viewCount,
                                const RenderInputSlot* inputSlots) = 0;
  virtual void setViewports(const RenderViewport* viewports, uint32_t count) = 0;
  virtual void setScissors(const RenderRect* scissorRects, uint32_t count) = 0;
  virtual void setFramebuffer(const RenderFramebuffer* framebuffer) = 0;
  virtual void setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) = 0;
  virtual void setStencilReference(uint32_t stencilReference) = 0;
  // attachmentIndex counts within the current framebuffer, so setFramebuffer comes first.
  virtual void clearColor(uint32_t attachmentIndex, RenderColor color, const RenderRect* clearRects = nullptr,
                          uint32_t clearRectsCount = 0) = 0;
  // The two flags are separate, so depth can be cleared while the stencil keeps its contents.
  virtual void clearDepthStencil(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                                 const RenderRect* clearRects = nullptr, uint32_t clearRectsCount = 0) = 0;
  // The destination comes before the source in this and the other copy and resolve calls.
  virtual void copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer, uint64_t size) = 0;
  // An upload passes a Subresource location as destination and a PlacedFootprint as source; a
  // readback swaps them.
  virtual void copyTextureRegion(const RenderCopyLocation& dstLocation, const RenderCopyLocation& srcLocation,
                                 uint32_t dstX = 0, uint32_t dstY = 0, uint32_t dstZ = 0,
                                 const RenderBox* srcBox = nullptr) = 0;
  virtual void copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) = 0;
  virtual void copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) = 0;
  virtual void resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) = 0;
  virtual void resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                                    const RenderTexture* srcTexture, const RenderRect* srcRect,
                                    RenderResolveMode resolveMode) = 0;
  virtual void buildBottomLevelAccelerationStructure(const RenderAccelerationStructure* dstAccelerationStructure,
                                                     RenderBufferReference scratchBuffer,
                                                     const RenderBottomLevelASBuildInfo& buildInfo) = 0;
  // The instances refer to bottom-level structures, whose builds must be finished first, with a
  // barrier between when both are in one list.
  virtual void buildTopLevelAccelerationStructure(const RenderAccelerationStructure* dstAccelerationStructure,
                                                  RenderBufferReference scratchBuffer,
                                                  RenderBufferReference instancesBuffer,
                                                  const RenderTopLevelASBuildInfo& buildInfo) = 0;
  // The contents are undefined afterwards, so clear or fully overwrite the texture before reading
  // it.
  virtual void discardTexture(const RenderTexture* texture) = 0;
  // Vulkan requires a query to be reset before it is written again.
  virtual void resetQueryPool(const RenderQueryPool* queryPool, uint32_t queryFirstIndex, uint32_t queryCount) = 0;
  virtual void writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) = 0;
};

// Has no methods of its own: a submission signals it, and the CPU waits for it through
// waitForCommandFence on the queue.
class RenderCommandFence {
 public:
  virtual ~RenderCommandFence() = default;
};

// Orders GPU work, between submissions or against presentation, without the CPU waiting.
class RenderCommandSemaphore {
 public:
  virtual ~RenderCommandSemaphore() = default;
};

// A frame acquires a texture, submits work that waits for the acquire semaphore and signals a
// second one, and presents with that second one as the wait.
class RenderSwapChain {
 public:
  virtual ~RenderSwapChain() = default;
  virtual bool present(uint32_t textureIndex, RenderCommandSemaphore** waitSemaphores, uint32_t waitSemaphoreCount) = 0;
  virtual void wait() = 0;
  virtual bool resize() = 0;
  virtual bool needsResize() const = 0;
  virtual void setVsyncEnabled(bool vsyncEnabled) = 0;
  virtual bool isVsyncEnabled() const = 0;
  virtual uint32_t getWidth() const = 0;
  virtual uint32_t getHeight() const = 0;
  // A borrowed pointer, unlike the results of the creating calls: the swap chain owns its
  // textures. Fetch them again after a resize and rebuild the framebuffers made from them.
  virtual RenderTexture* getTexture(uint32_t textureIndex) = 0;
  virtual uint32_t getTextureCount() const = 0;
  virtual bool acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) = 0;
  virtual RenderWindow getWindow() const = 0;
  virtual bool isEmpty() const = 0;
  virtual int32_t getRefreshRate() const = 0;
};

class RenderCommandQueue {
 public:
  virtual ~RenderCommandQueue() = default;
  virtual std::unique_ptr<RenderCommandList> createCommandList() = 0;
  virtual std::unique_ptr<RenderSwapChain> createSwapChain(const RenderSwapChainDesc& desc) = 0;
  virtual void executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                                   RenderCommandSemaphore* const* waitSemaphores, uint32_t waitSemaphoreCount,
                                   RenderCommandSemaphore* const* signalSemaphores, uint32_t signalSemaphoreCount,
                                   RenderCommandFence* signalFence) = 0;
  // Blocks the calling thread. The benchmark passes the same fence to its next submission without
  // resetting it, so an implementation has to leave it ready for reuse.
  virtual void waitForCommandFence(RenderCommandFence* fence) = 0;
};

class RenderDevice {
 public:
  virtual ~RenderDevice() = default;
  virtual std::unique_ptr<RenderDescriptorSet> createDescriptorSet(const RenderDescriptorSetDesc& desc) = 0;
  // The size is in bytes. SPIR-V consists of 32-bit words, so it is a multiple of 4 there.
  virtual std::unique_ptr<RenderShader> createShader(const void* data, uint64_t size, const char* entryPointName,
                                                     RenderShaderFormat format) = 0;
  virtual std::unique_ptr<RenderSampler> createSampler(const RenderSamplerDesc& desc) = 0;
  virtual std::unique_ptr<RenderPipeline> createComputePipeline(const RenderComputePipelineDesc& desc) = 0;
  virtual std::unique_ptr<RenderPipeline> createGraphicsPipeline(const RenderGraphicsPipelineDesc& desc) = 0;
  virtual std::unique_ptr<RenderPipeline> createRaytracingPipeline(const RenderRaytracingPipelineDesc& desc,
                                                                   const RenderPipeline* previousPipeline) = 0;
  virtual std::unique_ptr<RenderCommandQueue> createCommandQueue(RenderCommandListType type) = 0;
  // The renderer's account of this interface has createBuffer give null on
  // failure; the interface's own account of its buffers returns the object
  // even when the graphics API refused it, its handles then null and a
  // message printed. The interface's account holds: a refused buffer comes
  // back without its native object, and its map gives null, which the
  // renderer's users of a buffer test as they test the pointer.
  virtual std::unique_ptr<RenderBuffer> createBuffer(const RenderBufferDesc& desc) = 0;
  virtual std::unique_ptr<RenderTexture> createTexture(const RenderTextureDesc& desc) = 0;
  virtual std::unique_ptr<RenderAccelerationStructure> createAccelerationStructure(
      const RenderAccelerationStructureDesc& desc) = 0;
  virtual std::unique_ptr<RenderPool> createPool(const RenderPoolDesc& desc) = 0;
  virtual std::unique_ptr<RenderPipelineLayout> createPipelineLayout(const RenderPipelineLayoutDesc& desc) = 0;
  virtual std::unique_ptr<RenderCommandFence> createCommandFence() = 0;
  virtual std::unique_ptr<RenderCommandSemaphore> createCommandSemaphore() = 0;
  virtual std::unique_ptr<RenderFramebuffer> createFramebuffer(const RenderFramebufferDesc& desc) = 0;
  virtual std::unique_ptr<RenderQueryPool> createQueryPool(uint32_t queryCount) = 0;
  virtual void fillBottomLevelBuildInfo(RenderBottomLevelASBuildInfo& buildInfo, const RenderBottomLevelASMesh* meshes,
                                        uint32_t meshCount, bool preferFastBuild, bool preferFastTrace) = 0;
  virtual void fillTopLevelBuildInfo(RenderTopLevelASBuildInfo& buildInfo, const RenderTopLevelASInstance* instances,
                                     uint32_t instanceCount, bool preferFastBuild, bool preferFastTrace) = 0;
  // The shader identifiers in the table come from the pipeline, so another pipeline needs a table
  // of its own.
  virtual void fillShaderBindingTableInfo(RenderShaderBindingTableInfo& tableInfo,
                                          const RenderShaderBindingGroups& groups, const RenderPipeline* pipeline,
                                          RenderDescriptorSet* const* descriptorSets, uint32_t descriptorSetCount) = 0;
  virtual const RenderDeviceCapabilities& getCapabilities() const = 0;
  virtual const RenderDeviceDescription& getDescription() const = 0;
  virtual uint32_t getSampleCountsSupported(RenderFormat format) const = 0;
  // Has a default body, so a back end may leave it out and callers then get false; the pure
  // virtual methods must be implemented.
  virtual bool reservedOperationA() { return false; }
  virtual bool reservedOperationB() { return false; }
  virtual bool savePipelineCache() = 0;
};

class RenderInterface {
 public:
  virtual ~RenderInterface() = default;
  // The benchmark takes a null result to mean that there is no device and skips its runs.
  virtual std::unique_ptr<RenderDevice> createDevice(const std::string& preferredDeviceName) = 0;
  virtual const std::vector<std::string>& getDeviceNames() const = 0;
  virtual const RenderInterfaceCapabilities& getCapabilities() const = 0;
};

// --- entry functions and process-wide options -------------------------------

std::unique_ptr<RenderInterface> CreateVulkanInterface();
#if defined(_WIN32)
// Declared on Windows alone, so portable callers need the same guard around their call.
std::unique_ptr<RenderInterface> CreateD3D12Interface();
#endif

// The file of the Vulkan device's persistent pipeline cache and the text that
// goes into its key; an empty path means no persistent cache. Read when a
// Vulkan device is created.
void SetPipelineCacheFile(const std::string& path, const std::string& key);
// Precise access masks in Vulkan barriers instead of the full memory masks.
void SetPreciseBarriers(bool enabled);
// Graphics pipelines switch off buffer and image robustness where the device
// offers VK_EXT_pipeline_robustness.
void SetPipelineRobustnessOff(bool off);
// The Vulkan device supports and enabled the pipeline-robustness feature;
// false for none.
bool PipelineRobustnessSupported(const RenderDevice* device);

}  // namespace rhi
