/*
 * Implements the abstract render interface on Vulkan. The interface object makes the instance. The
 * device picks a GPU, enables what it supports and creates resources, pipelines and queues; queues
 * make command lists and swap chains and submit the recorded work. A failed native call is
 * reported on stderr and leaves a null handle instead of throwing, so owners test handles. Command
 * lists open render passes lazily and skip state already bound. Barriers read and update the
 * layout and stages stored in each buffer and texture, so lists have to be recorded in the order
 * they are submitted.
 */
#define VMA_IMPLEMENTATION
// These two switches make the allocator fetch its Vulkan entry points at run time, through the two
// GetProcAddr functions that the device constructor passes to it. Like VMA_IMPLEMENTATION they
// must stand before the include that brings in the allocator's header. VMA_IMPLEMENTATION itself
// may be defined in just one source file of a program, or the allocator's functions would be
// defined twice.
#define VMA_STATIC_VULKAN_FUNCTIONS 0
#define VMA_DYNAMIC_VULKAN_FUNCTIONS 1
#include "rhi/rhi_vulkan.h"

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "rhi/pipeline_cache_file.h"
#include "rhi/rhi_formats.h"
#include "rhi/vulkan_surface.h"
#include "xrt/base/per_thread.h"

namespace rhi {
namespace {

// --- process-wide options ---------------------------------------------------

struct PipelineCacheLocation {
  // Guards path and key as a pair, so a device being created reads two values that belong together
  // even while SetPipelineCacheFile runs on another thread.
  std::mutex mutex;
  // With an empty path loadPipelineCache returns before it makes a cache object, and no cache file
  // is read or written.
  std::string path;
  // Handed to PipelineCacheKey together with the GPU's ids, driver version and cache UUID; the
  // result accompanies each read and write of the cache file.
  std::string key;
};

// The function-local static is built on the first call, under the language's own guard against two
// threads building it at once. SetPipelineCacheFile may therefore be called before main without
// depending on the order in which source files are initialised.
PipelineCacheLocation& CacheLocation() {
  static PipelineCacheLocation location;
  return location;
}

// Read once per barriers() call. Relaxed order is enough because the flag protects no other data:
// a change simply takes hold at some later barrier. While it is false, each barrier is given the
// full read and write masks.
std::atomic<bool> g_preciseBarriers{false};
// Read when a graphics pipeline is built and only on devices with the pipeline robustness feature.
// Pipelines that already exist keep what they were built with, and the compute and ray tracing
// constructors do not consult it.
std::atomic<bool> g_robustnessOff{false};

// --- extension tables -------------------------------------------------------

const std::vector<const char*> kRequiredDeviceExtensions = {VK_KHR_SWAPCHAIN_EXTENSION_NAME};

// A name is enabled when the device lists it, and its absence is no error. Enabling is often not
// enough to use an extension: where a feature bit governs it, the device constructor also chains a
// structure into the feature query, chains it again for device creation if the bit is set, and
// records the outcome in the capabilities or a member flag that other code tests. A name added
// here may need the same steps.
const std::vector<const char*> kOptionalDeviceExtensions = {
    VK_EXT_DESCRIPTOR_INDEXING_EXTENSION_NAME,
    VK_EXT_SCALAR_BLOCK_LAYOUT_EXTENSION_NAME,
    VK_EXT_ROBUSTNESS_2_EXTENSION_NAME,
    VK_KHR_BUFFER_DEVICE_ADDRESS_EXTENSION_NAME,
    VK_KHR_SAMPLER_MIRROR_CLAMP_TO_EDGE_EXTENSION_NAME,
    VK_KHR_ACCELERATION_STRUCTURE_EXTENSION_NAME,
    VK_KHR_RAY_TRACING_PIPELINE_EXTENSION_NAME,
    VK_KHR_PIPELINE_LIBRARY_EXTENSION_NAME,
    VK_KHR_DEFERRED_HOST_OPERATIONS_EXTENSION_NAME,
    VK_EXT_SAMPLE_LOCATIONS_EXTENSION_NAME,
    VK_EXT_LOAD_STORE_OP_NONE_EXTENSION_NAME,
    VK_EXT_MEMORY_BUDGET_EXTENSION_NAME,
    VK_EXT_PIPELINE_ROBUSTNESS_EXTENSION_NAME,
    VK_KHR_PRESENT_ID_EXTENSION_NAME,
    VK_KHR_PRESENT_WAIT_EXTENSION_NAME,
    VK_GOOGLE_DISPLAY_TIMING_EXTENSION_NAME,
    "VK_KHR_portability_subset",
    // Two readings meet here. The device's list of optional extensions has
    // the seventeen names above and not the 8-bit index type; the command
    // list binds R8_UINT index buffers with the 8-bit index type, through
    // that extension. The command list's binding holds, and it needs the
    // extension enabled, so it is the eighteenth name. On a device without
    // it, binding the 8-bit type would be invalid: command lists bind 16-bit
    // copies of the indices there instead.
    VK_EXT_INDEX_TYPE_UINT8_EXTENSION_NAME,
};

// --- helpers ----------------------------------------------------------------

void PrintFailure(const char* call, VkResult res) {
  // The cast shows negative error codes in their 32-bit form: VK_ERROR_OUT_OF_HOST_MEMORY, which
  // is -1, prints as 0xFFFFFFFF.
  std::fprintf(stderr, "%s failed with error code 0x%X.\n", call, unsigned(res));
}

// Every Vulkan object is made the one way: a failed call is reported by name
// and leaves the handle VK_NULL_HANDLE. True when the object was made.
template <typename Handle>
bool Created(const char* call, VkResult res, Handle& handle) {
  if (res == VK_SUCCESS) return true;
  PrintFailure(call, res);
  // Vulkan generally leaves an output handle undefined when a create call fails. Nulling it here
  // is what lets the destructors and the callers' early returns rely on a plain null test.
  handle = VK_NULL_HANDLE;
  return false;
}

// And destroyed the one way: only when it was made, its handle forgotten.
template <typename Owner, typename Handle>
void DestroyIfMade(void (*destroy)(Owner, Handle, const VkAllocationCallbacks*), Owner owner, Handle& handle) {
  if (handle == VK_NULL_HANDLE) return;
  destroy(owner, handle, nullptr);
  // Clearing the caller's variable makes a second call do nothing. The swap chain depends on this:
  // destroySwapChain and its destructor both pass the same member.
  handle = VK_NULL_HANDLE;
}

// The two resolve layouts share Vulkan's transfer layouts with the copy ones, because
// vkCmdResolveImage takes its images in those. Anything not listed becomes UNDEFINED. That is
// valid as the old layout of a barrier, where it lets the driver discard the contents, but Vulkan
// does not accept it as a new layout, so barriers must name a listed layout as their target.
VkImageLayout toImageLayout(RenderTextureLayout layout) {
  switch (layout) {
    case RenderTextureLayout::GENERAL:
      return VK_IMAGE_LAYOUT_GENERAL;
    case RenderTextureLayout::SHADER_READ:
      return VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL;
    case RenderTextureLayout::COLOR_WRITE:
      return VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    case RenderTextureLayout::DEPTH_WRITE:
      return VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    case RenderTextureLayout::DEPTH_READ:
      return VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL;
    case RenderTextureLayout::COPY_SOURCE:
      return VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    case RenderTextureLayout::COPY_DEST:
      return VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    case RenderTextureLayout::RESOLVE_SOURCE:
      return VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    case RenderTextureLayout::RESOLVE_DEST:
      return VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    case RenderTextureLayout::PRESENT:
      return VK_IMAGE_LAYOUT_PRESENT_SRC_KHR;
    default:
      return VK_IMAGE_LAYOUT_UNDEFINED;
  }
}

// Vulkan has one storage buffer type, so structured and byte-address buffers, read-only or not,
// all map to it. An unknown type yields MAX_ENUM, which is no valid descriptor type, so ranges are
// expected to carry a listed one.
VkDescriptorType toDescriptorType(RenderDescriptorRangeType type) {
  switch (type) {
    case RenderDescriptorRangeType::CONSTANT_BUFFER:
      return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER;
    case RenderDescriptorRangeType::FORMATTED_BUFFER:
      return VK_DESCRIPTOR_TYPE_UNIFORM_TEXEL_BUFFER;
    case RenderDescriptorRangeType::READ_WRITE_FORMATTED_BUFFER:
      return VK_DESCRIPTOR_TYPE_STORAGE_TEXEL_BUFFER;
    case RenderDescriptorRangeType::TEXTURE:
      return VK_DESCRIPTOR_TYPE_SAMPLED_IMAGE;
    case RenderDescriptorRangeType::READ_WRITE_TEXTURE:
      return VK_DESCRIPTOR_TYPE_STORAGE_IMAGE;
    case RenderDescriptorRangeType::SAMPLER:
      return VK_DESCRIPTOR_TYPE_SAMPLER;
    case RenderDescriptorRangeType::STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_STRUCTURED_BUFFER:
    case RenderDescriptorRangeType::BYTE_ADDRESS_BUFFER:
    case RenderDescriptorRangeType::READ_WRITE_BYTE_ADDRESS_BUFFER:
      return VK_DESCRIPTOR_TYPE_STORAGE_BUFFER;
    case RenderDescriptorRangeType::ACCELERATION_STRUCTURE:
      return VK_DESCRIPTOR_TYPE_ACCELERATION_STRUCTURE_KHR;
    case RenderDescriptorRangeType::DYNAMIC_CONSTANT_BUFFER:
      return VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
    default:
      return VK_DESCRIPTOR_TYPE_MAX_ENUM;
  }
}

// Builds the mask bit by bit, since the two sets of flags are numbered independently; VERTEX
// together with PIXEL gives VERTEX_BIT | FRAGMENT_BIT. Flags without a line here are dropped. The
// result becomes the stage mask of a push constant range, which pushConstants later narrows to the
// kind of pipeline in use.
VkShaderStageFlags toStageFlags(RenderShaderStageFlags flags) {
  VkShaderStageFlags stages = 0;
  if (flags & RenderShaderStage::VERTEX) stages |= VK_SHADER_STAGE_VERTEX_BIT;
  if (flags & RenderShaderStage::GEOMETRY) stages |= VK_SHADER_STAGE_GEOMETRY_BIT;
  if (flags & RenderShaderStage::PIXEL) stages |= VK_SHADER_STAGE_FRAGMENT_BIT;
  if (flags & RenderShaderStage::COMPUTE) stages |= VK_SHADER_STAGE_COMPUTE_BIT;
  if (flags & RenderShaderStage::RAYGEN) stages |= VK_SHADER_STAGE_RAYGEN_BIT_KHR;
  if (flags & RenderShaderStage::ANY_HIT) stages |= VK_SHADER_STAGE_ANY_HIT_BIT_KHR;
  if (flags & RenderShaderStage::CLOSEST_HIT) stages |= VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR;
  if (flags & RenderShaderStage::MISS) stages |= VK_SHADER_STAGE_MISS_BIT_KHR;
  if (flags & RenderShaderStage::CALLABLE) stages |= VK_SHADER_STAGE_CALLABLE_BIT_KHR;
  if (flags & RenderShaderStage::TESSELLATION_CONTROL) stages |= VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT;
  if (flags & RenderShaderStage::TESSELLATION_EVALUATION) stages |= VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT;
  return stages;
}

// Used to choose which of the device's two sample-count limits applies to a format.
bool IsDepthFormat(RenderFormat format) {
  return format == RenderFormat::D32_FLOAT || format == RenderFormat::D32_FLOAT_S8_UINT ||
         format == RenderFormat::D16_UNORM || format == RenderFormat::D24_UNORM_S8_UINT;
}

// Formats that hold both aspects in one image. They need care in three places: barriers must name
// both aspects, a sampled view can show just one, and a framebuffer attachment must cover both.
bool IsCombinedDepthStencil(RenderFormat format) {
  return format == RenderFormat::D32_FLOAT_S8_UINT || format == RenderFormat::D24_UNORM_S8_UINT;
}

// The aspect a texture is copied, resolved and barriered with.
VkImageAspectFlags TextureAspect(const VulkanTexture* texture) {
  if (!(texture->desc.flags & RenderTextureFlag::DEPTH_TARGET)) {
    return VK_IMAGE_ASPECT_COLOR_BIT;
  }
  if (texture->desc.format == RenderFormat::S8_UINT) {
    return VK_IMAGE_ASPECT_STENCIL_BIT;
  }
  // A layout transition of a combined image has to name depth and stencil together unless separate
  // depth-stencil layouts are enabled, which this device does not ask for.
  if (IsCombinedDepthStencil(texture->desc.format)) {
    return VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT;
  }
  return VK_IMAGE_ASPECT_DEPTH_BIT;
}

// Chooses between the single and the array type from the number of layers in the view, not in the
// texture. A view of one layer of a 10-layer texture is therefore a plain 2D view, and shaders
// have to declare the matching type. An unknown dimension gives MAX_ENUM, which is no valid view
// type.
VkImageViewType ViewType(RenderTextureViewDimension dimension, uint32_t layerCount) {
  switch (dimension) {
    case RenderTextureViewDimension::TEXTURE_1D:
      return layerCount >= 2 ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_1D;
    case RenderTextureViewDimension::TEXTURE_2D:
      return layerCount >= 2 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
    case RenderTextureViewDimension::TEXTURE_3D:
      return VK_IMAGE_VIEW_TYPE_3D;
    case RenderTextureViewDimension::TEXTURE_CUBE:
      // One cube takes six layers, so six or fewer give a plain cube and more give a cube array: 6
      // layers are CUBE, 12 layers are a CUBE_ARRAY of two cubes.
      return layerCount >= 7 ? VK_IMAGE_VIEW_TYPE_CUBE_ARRAY : VK_IMAGE_VIEW_TYPE_CUBE;
    default:
      return VK_IMAGE_VIEW_TYPE_MAX_ENUM;
  }
}

VkComponentSwizzle toSwizzle(RenderSwizzle swizzle) {
  const uint8_t value = uint8_t(swizzle);
  // Values 1 to 6 are cast directly, so RenderSwizzle must keep the numbering of Vulkan's ZERO,
  // ONE, R, G, B and A. Any other value, 0 included, means identity: the channel passes through
  // unchanged.
  return (value >= 1 && value <= 6) ? VkComponentSwizzle(value) : VK_COMPONENT_SWIZZLE_IDENTITY;
}

// RenderBlend and RenderLogicOperation follow their own order, not
// Vulkan's, so each value is looked up; unknown values give ZERO and CLEAR.
VkBlendFactor toBlendFactor(RenderBlend blend) {
  static constexpr VkBlendFactor kFactors[] = {
      VK_BLEND_FACTOR_ZERO,                      // UNKNOWN
      VK_BLEND_FACTOR_ZERO,                      // ZERO
      VK_BLEND_FACTOR_ONE,                       // ONE
      VK_BLEND_FACTOR_SRC_COLOR,                 // SRC_COLOR
      VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR,       // INV_SRC_COLOR
      VK_BLEND_FACTOR_SRC_ALPHA,                 // SRC_ALPHA
      VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA,       // INV_SRC_ALPHA
      VK_BLEND_FACTOR_DST_ALPHA,                 // DEST_ALPHA
      VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA,       // INV_DEST_ALPHA
      VK_BLEND_FACTOR_DST_COLOR,                 // DEST_COLOR
      VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR,       // INV_DEST_COLOR
      VK_BLEND_FACTOR_SRC_ALPHA_SATURATE,        // SRC_ALPHA_SAT
      VK_BLEND_FACTOR_CONSTANT_COLOR,            // BLEND_FACTOR
      VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR,  // INV_BLEND_FACTOR
      VK_BLEND_FACTOR_SRC1_COLOR,                // SRC1_COLOR
      VK_BLEND_FACTOR_ONE_MINUS_SRC1_COLOR,      // INV_SRC1_COLOR
      VK_BLEND_FACTOR_SRC1_ALPHA,                // SRC1_ALPHA
      VK_BLEND_FACTOR_ONE_MINUS_SRC1_ALPHA,      // INV_SRC1_ALPHA
  };
  // The enum value is the table index, so the table's order must follow RenderBlend. For example,
  // value 5 picks the sixth entry, SRC_ALPHA. The size test keeps a value past the end from
  // reading outside the table.
  const uint32_t value = uint32_t(blend);
  return value < std::size(kFactors) ? kFactors[value] : VK_BLEND_FACTOR_ZERO;
}

VkLogicOp toLogicOp(RenderLogicOperation operation) {
  static constexpr VkLogicOp kOperations[] = {
      VK_LOGIC_OP_CLEAR,          // UNKNOWN
      VK_LOGIC_OP_CLEAR,          // CLEAR
      VK_LOGIC_OP_SET,            // SET
      VK_LOGIC_OP_COPY,           // COPY
      VK_LOGIC_OP_COPY_INVERTED,  // COPY_INVERTED
      VK_LOGIC_OP_NO_OP,          // NOOP
      VK_LOGIC_OP_INVERT,         // INVERT
      VK_LOGIC_OP_AND,            // AND
      VK_LOGIC_OP_NAND,           // NAND
      VK_LOGIC_OP_OR,             // OR
      VK_LOGIC_OP_NOR,            // NOR
      VK_LOGIC_OP_XOR,            // XOR
      VK_LOGIC_OP_EQUIVALENT,     // EQUIV
      VK_LOGIC_OP_AND_REVERSE,    // AND_REVERSE
      VK_LOGIC_OP_AND_INVERTED,   // AND_INVERTED
      VK_LOGIC_OP_OR_REVERSE,     // OR_REVERSE
      VK_LOGIC_OP_OR_INVERTED,    // OR_INVERTED
  };
  // As with the blend factors, the value indexes the table, so a new operation has to be inserted
  // at its enum position and not just appended.
  const uint32_t value = uint32_t(operation);
  return value < std::size(kOperations) ? kOperations[value] : VK_LOGIC_OP_CLEAR;
}

// Rounds up to the next multiple and works for alignments that are no power of two: 300 with
// alignment 256 gives (300 + 255) / 256 * 256 = 512, and 512 stays 512. An alignment of 0 returns
// the value as it is instead of dividing by zero.
uint64_t RoundUp(uint64_t value, uint64_t alignment) {
  return alignment == 0 ? value : (value + alignment - 1) / alignment * alignment;
}

// Each level halves the extent and stops at one texel: 256 at level 3 is 32, while 5 at level 3
// shifts to 0 and becomes 1. The level must be below 32, the width of the shifted value.
uint32_t MipExtent(uint32_t extent, uint32_t level) { return std::max(extent >> level, 1u); }

// A null buffer turns into a null handle instead of being dereferenced, so optional buffers can be
// passed straight through. The cast relies on each RenderBuffer that arrives here having been made
// by this back end.
VkBuffer NativeBuffer(const RenderBuffer* buffer) {
  return buffer != nullptr ? static_cast<const VulkanBuffer*>(buffer)->vk : VK_NULL_HANDLE;
}

// Turns a buffer reference into a GPU address for ray tracing commands; a reference without a
// buffer gives 0. The buffer must have been created with one of the flags that ask for a device
// address, because getDeviceAddress does not check.
VkDeviceAddress BufferAddress(RenderBufferReference reference) {
  return reference.ref != nullptr ? reference.ref->getDeviceAddress() + reference.offset : 0;
}

// The general memory bits are valid together with any pipeline stage, which makes this mask the
// fallback whenever a narrower one would not suit a barrier's stages.
constexpr VkAccessFlags kFullAccess = VK_ACCESS_MEMORY_READ_BIT | VK_ACCESS_MEMORY_WRITE_BIT;
constexpr VkAccessFlags kTransferAccess = VK_ACCESS_TRANSFER_READ_BIT | VK_ACCESS_TRANSFER_WRITE_BIT;
// The access bits that AccessOutsideStages and TextureBarrierAccess accept only when the barrier's
// stages include GRAPHICS.
constexpr VkAccessFlags kGraphicsOnlyAccess = 0x796;
constexpr VkAccessFlags kShaderAccess =
    VK_ACCESS_UNIFORM_READ_BIT | VK_ACCESS_SHADER_READ_BIT | VK_ACCESS_SHADER_WRITE_BIT;

// Vulkan demands that each access bit of a barrier be one that the barrier's stages can perform.
// This tests three groups separately: transfer access needs COPY, graphics-only access needs
// GRAPHICS, and shader access needs GRAPHICS or COMPUTE. For example, SHADER_READ with COPY alone
// returns true. The general memory bits belong to no group and so pass with any stages.
bool AccessOutsideStages(VkAccessFlags access, RenderBarrierStages stages) {
  const bool graphics = stages & RenderBarrierStage::GRAPHICS;
  const bool compute = stages & RenderBarrierStage::COMPUTE;
  const bool copy = stages & RenderBarrierStage::COPY;
  return ((access & kTransferAccess) && !copy) || ((access & kGraphicsOnlyAccess) && !graphics) ||
         ((access & kShaderAccess) && !graphics && !compute);
}

// Precise access masks of a buffer barrier (source, destination).
//
// A barrier whose stages are only copy, on a buffer that shaders read, has
// two readings: by the steps below the usage's reads count only with graphics
// or compute stages, so it gets TRANSFER_READ; as an outcome stated on its
// own it falls back to the full masks, which none of the steps produces. The
// steps are kept: a copy reads the buffer only as a transfer.
void BufferBarrierAccess(const VulkanBuffer* buffer, RenderBarrierStages stages, RenderBufferAccessBits access,
                         VkAccessFlags& srcAccess, VkAccessFlags& dstAccess) {
  // The source side comes from what the previous barrier stored in the buffer: only a recorded
  // write needs an access bit here, since earlier reads have nothing to make visible. A buffer
  // last written by COPY gives TRANSFER_WRITE; one last only read gives 0, and the barrier is then
  // left with its stage dependency.
  const RenderBarrierStages oldStages = buffer->barrierStages;
  srcAccess = 0;
  if (oldStages != 0 && (buffer->barrierAccess & RenderBufferAccess::WRITE)) {
    if (oldStages & (RenderBarrierStage::GRAPHICS | RenderBarrierStage::COMPUTE))
      srcAccess |= VK_ACCESS_SHADER_WRITE_BIT;
    if (oldStages & RenderBarrierStage::COPY) srcAccess |= VK_ACCESS_TRANSFER_WRITE_BIT;
  }
  VkAccessFlags readPart = 0;
  VkAccessFlags writePart = 0;
  // Without stages no particular kind of access can be derived, so the general memory bits stand
  // in for both parts.
  if (stages == 0) {
    readPart = VK_ACCESS_MEMORY_READ_BIT;
    writePart = kFullAccess;
  } else {
    if (stages & (RenderBarrierStage::GRAPHICS | RenderBarrierStage::COMPUTE)) {
      // The reads are derived from what the buffer was created for. An INDEX buffer contributes
      // INDEX_READ and a CONSTANT buffer UNIFORM_READ, and any flag outside the mask adds
      // SHADER_READ. A buffer whose flags add nothing falls back to MEMORY_READ, so that a
      // requested read does not end up with an empty mask.
      const RenderBufferFlags flags = buffer->desc.flags;
      VkAccessFlags usageReads = 0;
      if (flags & RenderBufferFlag::VERTEX) usageReads |= VK_ACCESS_VERTEX_ATTRIBUTE_READ_BIT;
      if (flags & RenderBufferFlag::INDEX) usageReads |= VK_ACCESS_INDEX_READ_BIT;
      if (flags & RenderBufferFlag::CONSTANT) usageReads |= VK_ACCESS_UNIFORM_READ_BIT;
      if (flags & ~uint32_t(0x80B)) usageReads |= VK_ACCESS_SHADER_READ_BIT;
      readPart |= usageReads != 0 ? usageReads : VkAccessFlags(VK_ACCESS_MEMORY_READ_BIT);
      writePart |= VK_ACCESS_SHADER_WRITE_BIT;
    }
    if (stages & RenderBarrierStage::COPY) {
      readPart |= VK_ACCESS_TRANSFER_READ_BIT;
      writePart |= VK_ACCESS_TRANSFER_WRITE_BIT;
    }
  }
  // Both parts were worked out above whatever the caller asked for; here the requested access
  // selects among them. Reading a VERTEX buffer with GRAPHICS stages, for example, takes
  // VERTEX_ATTRIBUTE_READ and leaves out the SHADER_WRITE of the write part.
  dstAccess =
      ((access & RenderBufferAccess::READ) ? readPart : 0) | ((access & RenderBufferAccess::WRITE) ? writePart : 0);
  // An access of 0 means the caller did not say, and a mask its stages cannot perform would be
  // invalid. In both cases the precise result is given up, on the source side too, for the full
  // masks.
  if (access == 0 || AccessOutsideStages(dstAccess, stages)) {
    srcAccess = kFullAccess;
    dstAccess = kFullAccess;
  }
}

// Precise access masks of a texture barrier (source, destination).
void TextureBarrierAccess(RenderTextureLayout oldLayout, RenderTextureLayout newLayout, RenderBarrierStages stages,
                          VkAccessFlags& srcAccess, VkAccessFlags& dstAccess) {
  // Both tables are indexed by the numeric value of RenderTextureLayout, so reordering that
  // enumeration or inserting into it without changing them would give barriers the wrong masks.
  // Each has eleven entries, for values 0 to 10.
  static constexpr VkAccessFlags kSource[] = {0, kFullAccess, 0, 0x100, 0x400, 0, 0, 0x1000, 0, 0x1100, 0};
  static constexpr VkAccessFlags kDestination[] = {kFullAccess, kFullAccess, 0x30,  0x180,  0x600, 0x230,
                                                   0x800,       0x1000,      0x800, 0x1100, 0};
  const uint32_t oldIndex = uint32_t(oldLayout);
  const uint32_t newIndex = uint32_t(newLayout);
  // Values past the tables get the full masks, so an unknown layout costs speed and not
  // correctness.
  srcAccess = oldIndex <= 10 ? kSource[oldIndex] : kFullAccess;
  dstAccess = newIndex <= 10 ? kDestination[newIndex] : kFullAccess;
  // Only layouts 2 to 9 have their masks compared with the stages. Layouts 0 and 1 already carry
  // the full destination mask, and layout 10 has an empty one, so for these no stage could make
  // the mask invalid.
  if (newIndex >= 2 && newIndex <= 9) {
    // The values from 6 to 9 are the copy and resolve layouts, which call for the COPY stage. If
    // the caller left it out, or gave no graphics or shader stage for a layout that needs one,
    // both masks widen to full access.
    const bool copyLayout = newIndex >= 6;
    if ((copyLayout && !(stages & RenderBarrierStage::COPY)) ||
        ((dstAccess & kGraphicsOnlyAccess) && !(stages & RenderBarrierStage::GRAPHICS)) ||
        ((dstAccess & kShaderAccess) && !(stages & (RenderBarrierStage::GRAPHICS | RenderBarrierStage::COMPUTE)))) {
      srcAccess = kFullAccess;
      dstAccess = kFullAccess;
    }
  }
}

}  // namespace

// Translates the interface's coarse stages into Vulkan's, for either side of a barrier. barriers()
// calls it once for the new stages and once per resource for the stages that the resource was last
// used in.
VkPipelineStageFlags BarrierStageMask(RenderBarrierStages stages, bool source, bool raytracing) {
  // A resource no barrier has named yet would wait from the top of the pipe
  // alone, that is on nothing. A swap-chain image's first transition would
  // then run before the acquire semaphore's wait, which holds back only the
  // colour output stage, while the presentation engine may still read the
  // image: a torn or corrupted picture. Such a resource waits on all earlier
  // commands instead.
  if (source && stages == RenderBarrierStage::NONE) return VK_PIPELINE_STAGE_ALL_COMMANDS_BIT;
  // The top of the pipe as a source and the bottom as a destination add no waiting of their own.
  // They keep the mask from being zero, which Vulkan does not accept without the synchronization2
  // feature. A destination of GRAPHICS and COPY, for example, becomes BOTTOM_OF_PIPE |
  // ALL_GRAPHICS | TRANSFER | HOST.
  VkPipelineStageFlags mask = source ? VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT : VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT;
  if (stages & RenderBarrierStage::GRAPHICS) mask |= VK_PIPELINE_STAGE_ALL_GRAPHICS_BIT;
  if (stages & RenderBarrierStage::COMPUTE) {
    mask |= VK_PIPELINE_STAGE_COMPUTE_SHADER_BIT;
    // The ray tracing stage bit is valid only where that feature was enabled, hence the flag from
    // the device's capabilities.
    if (raytracing) mask |= VK_PIPELINE_STAGE_RAY_TRACING_SHADER_BIT_KHR;
  }
  // COPY also covers the host stage, so CPU access to upload and readback memory takes part in the
  // same dependency as the transfer commands.
  if (stages & RenderBarrierStage::COPY) mask |= VK_PIPELINE_STAGE_TRANSFER_BIT | VK_PIPELINE_STAGE_HOST_BIT;
  return mask;
}

// Takes effect for devices created afterwards: a device copies both strings in loadPipelineCache
// at the end of its constructor and keeps its own path from then on.
void SetPipelineCacheFile(const std::string& path, const std::string& key) {
  PipelineCacheLocation& location = CacheLocation();
  std::lock_guard<std::mutex> lock(location.mutex);
  location.path = path;
  location.key = key;
}

void SetPreciseBarriers(bool enabled) { g_preciseBarriers.store(enabled, std::memory_order_relaxed); }

void SetPipelineRobustnessOff(bool off) { g_robustnessOff.store(off, std::memory_order_relaxed); }

// Answers from the flag that the device constructor sets once the feature has been queried and
// enabled, so a null device or one without the feature gives false. Where it is false,
// SetPipelineRobustnessOff has no effect on the pipelines built.
bool PipelineRobustnessSupported(const RenderDevice* device) {
  return device != nullptr && static_cast<const VulkanDevice*>(device)->pipelineRobustness;
}

// The destination needs room for count 16-bit values, twice the bytes of the source. For example,
// 6 indices read 6 bytes and write 12.
void WidenIndices8To16(const uint8_t* source, uint16_t* destination, size_t count) {
  for (size_t i = 0; i < count; i++) {
    destination[i] = source[i];
  }
}

// === buffers ================================================================

VulkanBuffer::VulkanBuffer(VulkanDevice* device, VulkanPool* pool, const RenderBufferDesc& desc)
    : device(device), pool(pool), desc(desc) {
  // The usage bits are fixed when a Vulkan buffer is created, so each later use has to be
  // announced through the flags here. Binding a buffer as an index buffer, for instance, requires
  // INDEX to have been set.
  const RenderBufferFlags flags = desc.flags;
  VkBufferCreateInfo bufferInfo = {};
  bufferInfo.sType = VK_STRUCTURE_TYPE_BUFFER_CREATE_INFO;
  bufferInfo.size = desc.size;
  bufferInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  if (flags & RenderBufferFlag::VERTEX) bufferInfo.usage |= VK_BUFFER_USAGE_VERTEX_BUFFER_BIT;
  if (flags & RenderBufferFlag::INDEX) bufferInfo.usage |= VK_BUFFER_USAGE_INDEX_BUFFER_BIT;
  if (flags & RenderBufferFlag::STORAGE) bufferInfo.usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  if (flags & RenderBufferFlag::CONSTANT) bufferInfo.usage |= VK_BUFFER_USAGE_UNIFORM_BUFFER_BIT;
  // A formatted buffer is read through a texel buffer view. Writing through such a view needs a
  // second usage bit, which is added only when the buffer is also marked STORAGE.
  if (flags & RenderBufferFlag::FORMATTED) {
    bufferInfo.usage |= VK_BUFFER_USAGE_UNIFORM_TEXEL_BUFFER_BIT;
    if (flags & RenderBufferFlag::STORAGE) bufferInfo.usage |= VK_BUFFER_USAGE_STORAGE_TEXEL_BUFFER_BIT;
  }
  if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE)
    bufferInfo.usage |= VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_STORAGE_BIT_KHR;
  if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT)
    bufferInfo.usage |= VK_BUFFER_USAGE_ACCELERATION_STRUCTURE_BUILD_INPUT_READ_ONLY_BIT_KHR;
  if (flags & RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH) bufferInfo.usage |= VK_BUFFER_USAGE_STORAGE_BUFFER_BIT;
  if (flags & RenderBufferFlag::SHADER_BINDING_TABLE) bufferInfo.usage |= VK_BUFFER_USAGE_SHADER_BINDING_TABLE_BIT_KHR;
  // Buffers of these kinds may be asked for their GPU address later. The address usage is added
  // only if the device enabled the feature, as Vulkan rejects the bit otherwise, and
  // getDeviceAddress is valid just for buffers that received it.
  const uint32_t addressFlags = RenderBufferFlag::CONSTANT | RenderBufferFlag::ACCELERATION_STRUCTURE |
                                RenderBufferFlag::ACCELERATION_STRUCTURE_INPUT |
                                RenderBufferFlag::ACCELERATION_STRUCTURE_SCRATCH |
                                RenderBufferFlag::SHADER_BINDING_TABLE;
  if (device->capabilities.bufferDeviceAddress && (flags & addressFlags)) {
    bufferInfo.usage |= VK_BUFFER_USAGE_SHADER_DEVICE_ADDRESS_BIT;
  }

  VmaAllocationCreateInfo allocationInfoRequest = {};
  allocationInfoRequest.usage = VMA_MEMORY_USAGE_AUTO;
  // The heap type decides the direction of transfers and how the CPU sees the memory. DEFAULT
  // prefers device-local memory and can be copied both ways, without any CPU mapping being
  // requested. The other listed kinds ask for a persistent mapping, which fills
  // allocationInfo.pMappedData and makes map() return the same pointer each time.
  switch (desc.heapType) {
    case RenderHeapType::DEFAULT:
      bufferInfo.usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
      allocationInfoRequest.preferredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
      break;
    case RenderHeapType::UPLOAD:
      bufferInfo.usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT;
      // Sequential-write memory may be write-combined, where CPU reads are very slow. A buffer
      // that the CPU also reads or fills in no order should be created with RANDOM_HOST_ACCESS,
      // which picks the random-access request instead.
      allocationInfoRequest.flags =
          ((flags & RenderBufferFlag::RANDOM_HOST_ACCESS) ? VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT
                                                          : VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT) |
          VMA_ALLOCATION_CREATE_MAPPED_BIT;
      break;
    case RenderHeapType::READBACK:
      bufferInfo.usage |= VK_BUFFER_USAGE_TRANSFER_DST_BIT;
      allocationInfoRequest.flags = VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT | VMA_ALLOCATION_CREATE_MAPPED_BIT;
      break;
    case RenderHeapType::GPU_UPLOAD:
      bufferInfo.usage |= VK_BUFFER_USAGE_TRANSFER_SRC_BIT | VK_BUFFER_USAGE_TRANSFER_DST_BIT;
      allocationInfoRequest.flags =
          VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT | VMA_ALLOCATION_CREATE_MAPPED_BIT;
      // Both properties are required and not just preferred, so creation fails on a device that
      // has no memory type which is device-local and host-visible at once. The device reports such
      // a heap as a capability only for integrated GPUs that have one.
      allocationInfoRequest.requiredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT;
      break;
    default:
      break;
  }
  if (desc.committed) {
    allocationInfoRequest.flags |= VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT;
  }
  // With a pool given, the allocator takes the pool's memory type and ignores the usage and the
  // property flags chosen above. The pool has to outlive the buffer.
  if (pool != nullptr) {
    allocationInfoRequest.pool = pool->vk;
  }

  VkResult res;
  // Shader groups have to start at addresses aligned to this value, so a binding table buffer is
  // allocated with it as the minimum alignment. It is tested for 0 because the property is queried
  // only on devices with the ray tracing extensions.
  const VkDeviceSize baseAlignment = device->rayTracingPipelineProperties.shaderGroupBaseAlignment;
  if ((flags & RenderBufferFlag::SHADER_BINDING_TABLE) && baseAlignment != 0) {
    res = vmaCreateBufferWithAlignment(device->allocator, &bufferInfo, &allocationInfoRequest, baseAlignment, &vk,
                                       &allocation, &allocationInfo);
  } else {
    res = vmaCreateBuffer(device->allocator, &bufferInfo, &allocationInfoRequest, &vk, &allocation, &allocationInfo);
  }
  // Both allocation paths report under the same name. After a failure the handle is null, and the
  // destructor and widenIndices look at that.
  Created("vmaCreateBuffer", res, vk);
}

VulkanBuffer::~VulkanBuffer() {
  if (vk != VK_NULL_HANDLE) {
    vmaDestroyBuffer(device->allocator, vk, allocation);
  }
}

// The returned pointer is the start of the buffer and not of readRange; the range just says which
// bytes to make visible, so a caller adds its own offset, as widenIndices does. A null range, or
// one whose end does not lie above its begin, makes everything from the offset to the end visible.
// The subresource argument has no meaning for a buffer.
void* VulkanBuffer::map(uint32_t, const RenderRange* readRange) {
  // Memory the GPU wrote is made visible to the CPU first when it is not
  // host-coherent (the allocator skips coherent memory). Handed back at
  // once, as a persistent mapping would be, the pointer would read what the
  // CPU's cache held before the GPU wrote, on such memory.
  const VkDeviceSize offset = readRange != nullptr ? readRange->begin : 0;
  const VkDeviceSize size =
      (readRange != nullptr && readRange->end > readRange->begin) ? readRange->end - readRange->begin : VK_WHOLE_SIZE;
  if (allocationInfo.pMappedData != nullptr) {
    vmaInvalidateAllocation(device->allocator, allocation, offset, size);
    return allocationInfo.pMappedData;
  }
  void* data = nullptr;
  const VkResult res = vmaMapMemory(device->allocator, allocation, &data);
  if (res != VK_SUCCESS) {
    PrintFailure("vmaMapMemory", res);
    return nullptr;
  }
  vmaInvalidateAllocation(device->allocator, allocation, offset, size);
  return data;
}

void VulkanBuffer::unmap(uint32_t, const RenderRange* writtenRange) {
  // A persistent mapping stays in place, so unmapping means flushing the bytes the caller says it
  // wrote. Without a written range nothing is flushed. On memory that is not host-coherent the GPU
  // may then miss the CPU's writes, so callers that wrote should pass the range.
  if (allocationInfo.pMappedData != nullptr) {
    if (writtenRange != nullptr && writtenRange->end > writtenRange->begin) {
      vmaFlushAllocation(device->allocator, allocation, writtenRange->begin, writtenRange->end - writtenRange->begin);
    }
    return;
  }
  vmaUnmapMemory(device->allocator, allocation);
}

std::unique_ptr<RenderBufferFormattedView> VulkanBuffer::createBufferFormattedView(RenderFormat format) {
  return std::make_unique<VulkanBufferFormattedView>(this, format);
}

// The name is accepted to satisfy the interface and dropped; nothing is passed on to Vulkan.
void VulkanBuffer::setName(const std::string&) {}

// Valid for buffers created with the address usage: one of the constant, acceleration structure or
// binding table flags, on a device whose bufferDeviceAddress capability is set.
uint64_t VulkanBuffer::getDeviceAddress() const {
  VkBufferDeviceAddressInfo info = {};
  info.sType = VK_STRUCTURE_TYPE_BUFFER_DEVICE_ADDRESS_INFO;
  info.buffer = vk;
  return vkGetBufferDeviceAddress(device->vk, &info);
}

// The view spans the whole buffer from offset 0, and the format decides how many texels that is:
// 1024 bytes seen as a 4-byte format are 256 texels. Vulkan wants the buffer to carry a texel
// buffer usage, so it must have been created with FORMATTED.
VulkanBufferFormattedView::VulkanBufferFormattedView(VulkanBuffer* buffer, RenderFormat format) : buffer(buffer) {
  VkBufferViewCreateInfo viewInfo = {};
  viewInfo.sType = VK_STRUCTURE_TYPE_BUFFER_VIEW_CREATE_INFO;
  viewInfo.buffer = buffer->vk;
  viewInfo.format = toVulkanFormat(format);
  viewInfo.offset = 0;
  viewInfo.range = buffer->desc.size;
  Created("vkCreateBufferView", vkCreateBufferView(buffer->device->vk, &viewInfo, nullptr, &vk), vk);
}

VulkanBufferFormattedView::~VulkanBufferFormattedView() {
  // The device is reached through the buffer, so a view has to be destroyed before the buffer it
  // was made from.
  DestroyIfMade(vkDestroyBufferView, buffer->device->vk, vk);
}

// === textures ===============================================================

VulkanTexture::VulkanTexture(VulkanDevice* device, VulkanPool* pool, const RenderTextureDesc& desc)
    : device(device), pool(pool), ownsImage(true), desc(desc) {
  VkImageCreateInfo imageInfo = {};
  imageInfo.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
  // Cube views need this flag at creation; it cannot be added later. The array size should then be
  // a multiple of six, as each cube takes six layers.
  if (desc.flags & RenderTextureFlag::CUBE) imageInfo.flags |= VK_IMAGE_CREATE_CUBE_COMPATIBLE_BIT;
  if ((desc.flags & RenderTextureFlag::DEPTH_TARGET) && desc.multisampling.sampleLocationsEnabled)
    imageInfo.flags |= VK_IMAGE_CREATE_SAMPLE_LOCATIONS_COMPATIBLE_DEPTH_BIT_EXT;
  switch (desc.dimension) {
    case RenderTextureDimension::TEXTURE_1D:
      imageInfo.imageType = VK_IMAGE_TYPE_1D;
      break;
    case RenderTextureDimension::TEXTURE_2D:
      imageInfo.imageType = VK_IMAGE_TYPE_2D;
      break;
    case RenderTextureDimension::TEXTURE_3D:
      imageInfo.imageType = VK_IMAGE_TYPE_3D;
      break;
    default:
      imageInfo.imageType = VK_IMAGE_TYPE_MAX_ENUM;
      break;
  }
  imageInfo.format = toVulkanFormat(desc.format);
  imageInfo.extent = {desc.width, desc.height, desc.depth};
  imageInfo.mipLevels = desc.mipLevels;
  imageInfo.arrayLayers = desc.arraySize;
  // The cast works because Vulkan numbers its sample count bits by the count itself: 4 samples are
  // VK_SAMPLE_COUNT_4_BIT, whose value is 4. The count must therefore be a power of two and at
  // least 1.
  imageInfo.samples = VkSampleCountFlagBits(desc.multisampling.sampleCount);
  // A linear image has a row-by-row layout that the CPU can address, but devices support it for
  // few formats and uses, so most textures should leave the arrangement at its optimal form.
  imageInfo.tiling =
      desc.textureArrangement == RenderTextureArrangement::ROW_MAJOR ? VK_IMAGE_TILING_LINEAR : VK_IMAGE_TILING_OPTIMAL;
  // Each texture can be copied from, copied to and sampled without a flag; only attachment and
  // storage use have to be asked for in the description.
  imageInfo.usage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT | VK_IMAGE_USAGE_SAMPLED_BIT;
  if (desc.flags & RenderTextureFlag::RENDER_TARGET) imageInfo.usage |= VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT;
  if (desc.flags & RenderTextureFlag::DEPTH_TARGET) imageInfo.usage |= VK_IMAGE_USAGE_DEPTH_STENCIL_ATTACHMENT_BIT;
  if (desc.flags & RenderTextureFlag::STORAGE) imageInfo.usage |= VK_IMAGE_USAGE_STORAGE_BIT;
  imageInfo.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  // The image has no usable contents or layout yet. Its first use has to be preceded by a barrier
  // that moves it into the layout needed.
  imageInfo.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;

  VmaAllocationCreateInfo allocationRequest = {};
  allocationRequest.usage = VMA_MEMORY_USAGE_UNKNOWN;
  allocationRequest.preferredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
  if (desc.committed) allocationRequest.flags |= VMA_ALLOCATION_CREATE_DEDICATED_MEMORY_BIT;
  if (pool != nullptr) allocationRequest.pool = pool->vk;

  // On failure the constructor stops before making a view, so the texture is left with neither
  // image nor view and the destructor has nothing to release.
  if (!Created("vmaCreateImage",
               vmaCreateImage(device->allocator, &imageInfo, &allocationRequest, &vk, &allocation, &allocationInfo),
               vk)) {
    return;
  }
  imageFormat = imageInfo.format;
  // A combined depth-stencil texture's whole-texture range is its depth aspect.
  const bool depthTarget = desc.flags & RenderTextureFlag::DEPTH_TARGET;
  imageSubresourceRange.aspectMask =
      !depthTarget ? VK_IMAGE_ASPECT_COLOR_BIT
                   : (desc.format == RenderFormat::S8_UINT ? VK_IMAGE_ASPECT_STENCIL_BIT : VK_IMAGE_ASPECT_DEPTH_BIT);
  imageSubresourceRange.baseMipLevel = 0;
  imageSubresourceRange.levelCount = desc.mipLevels;
  imageSubresourceRange.baseArrayLayer = 0;
  imageSubresourceRange.layerCount = desc.arraySize;
  // The view over the whole texture, which is used wherever a caller supplies no view of its own:
  // in descriptors and as a framebuffer attachment.
  createImageView(toVulkanFormat(desc.format));
}

VulkanTexture::~VulkanTexture() {
  DestroyIfMade(vkDestroyImageView, device->vk, imageView);
  // Textures of a swap chain wrap images that belong to the swap chain and are destroyed with it.
  // The flag is set by the constructor that allocates an image, so just those images are handed
  // back to the allocator.
  if (ownsImage && vk != VK_NULL_HANDLE) {
    vmaDestroyImage(device->allocator, vk, allocation);
  }
}

// Reads the description and imageSubresourceRange, so both must be filled in first. The
// constructor and the swap chain's resize() each do that before calling. The view type follows the
// texture's dimension, so the default view of a cube texture is a 2D array; a cube view has to be
// made through createTextureView.
void VulkanTexture::createImageView(VkFormat format) {
  VkImageViewCreateInfo viewInfo = {};
  viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
  viewInfo.image = vk;
  switch (desc.dimension) {
    case RenderTextureDimension::TEXTURE_1D:
      viewInfo.viewType = desc.arraySize >= 2 ? VK_IMAGE_VIEW_TYPE_1D_ARRAY : VK_IMAGE_VIEW_TYPE_1D;
      break;
    case RenderTextureDimension::TEXTURE_2D:
      viewInfo.viewType = desc.arraySize >= 2 ? VK_IMAGE_VIEW_TYPE_2D_ARRAY : VK_IMAGE_VIEW_TYPE_2D;
      break;
    case RenderTextureDimension::TEXTURE_3D:
      viewInfo.viewType = VK_IMAGE_VIEW_TYPE_3D;
      break;
    default:
      viewInfo.viewType = VK_IMAGE_VIEW_TYPE_MAX_ENUM;
      break;
  }
  viewInfo.format = format;
  viewInfo.subresourceRange = imageSubresourceRange;
  Created("vkCreateImageView", vkCreateImageView(device->vk, &viewInfo, nullptr, &imageView), imageView);
}

std::unique_ptr<RenderTextureView> VulkanTexture::createTextureView(const RenderTextureViewDesc& viewDesc) {
  return std::make_unique<VulkanTextureView>(this, viewDesc);
}

void VulkanTexture::setName(const std::string&) {}

VulkanTextureView::VulkanTextureView(VulkanTexture* texture, const RenderTextureViewDesc& desc,
                                     VkImageAspectFlags aspectMask)
    : texture(texture), desc(desc) {
  const RenderTextureDesc& textureDesc = texture->desc;
  // Clamps the request to what remains after the first level: 10 levels with mipSlice 3 leave 7,
  // so a request for any larger number gives 7. mipSlice and arrayIndex must lie inside the
  // texture, because the subtraction is unsigned and would wrap to a huge count otherwise.
  const uint32_t levelCount = std::min(textureDesc.mipLevels - desc.mipSlice, desc.mipLevels);
  const uint32_t layerCount = std::min(textureDesc.arraySize - desc.arrayIndex, desc.arraySize);
  const bool depthTarget = textureDesc.flags & RenderTextureFlag::DEPTH_TARGET;
  VkImageViewCreateInfo viewInfo = {};
  viewInfo.sType = VK_STRUCTURE_TYPE_IMAGE_VIEW_CREATE_INFO;
  viewInfo.image = texture->vk;
  // Asking for S8_UINT on a combined format means its stencil half. Vulkan does not let a
  // depth-stencil image be viewed in another format, so the view keeps the image's own format and
  // selects stencil through the aspect.
  if (desc.format == RenderFormat::S8_UINT && depthTarget && IsCombinedDepthStencil(textureDesc.format)) {
    viewInfo.format = texture->imageFormat;
    viewInfo.subresourceRange.aspectMask = VK_IMAGE_ASPECT_STENCIL_BIT;
  } else {
    viewInfo.format = toVulkanFormat(desc.format);
    // A sampled view may show one aspect, so a combined image gives its depth here unless the case
    // above applied.
    viewInfo.subresourceRange.aspectMask =
        !depthTarget
            ? VK_IMAGE_ASPECT_COLOR_BIT
            : (textureDesc.format == RenderFormat::S8_UINT ? VK_IMAGE_ASPECT_STENCIL_BIT : VK_IMAGE_ASPECT_DEPTH_BIT);
  }
  // Overrides the choice made above. The framebuffer passes depth and stencil together, because an
  // attachment of a combined format has to cover both.
  if (aspectMask != 0) {
    viewInfo.subresourceRange.aspectMask = aspectMask;
  }
  // The clamped layer count is used, so a request for many layers on a texture with one gives a
  // non-array view.
  viewInfo.viewType = ViewType(desc.dimension, layerCount);
  viewInfo.components = {toSwizzle(desc.componentMapping.r), toSwizzle(desc.componentMapping.g),
                         toSwizzle(desc.componentMapping.b), toSwizzle(desc.componentMapping.a)};
  viewInfo.subresourceRange.baseMipLevel = desc.mipSlice;
  viewInfo.subresourceRange.levelCount = levelCount;
  viewInfo.subresourceRange.baseArrayLayer = desc.arrayIndex;
  viewInfo.subresourceRange.layerCount = layerCount;
  Created("vkCreateImageView", vkCreateImageView(texture->device->vk, &viewInfo, nullptr, &vk), vk);
}

VulkanTextureView::~VulkanTextureView() {
  DestroyIfMade(vkDestroyImageView, texture->device->vk, vk);
}

// === acceleration structures ================================================

VulkanAccelerationStructure::VulkanAccelerationStructure(VulkanDevice* device,
                                                         const RenderAccelerationStructureDesc& desc)
    : device(device), type(desc.type) {
  // The structure occupies a stretch of a buffer that the caller provides and keeps alive. The
  // size comes from the build information filled in by the device, and Vulkan requires the offset
  // to be a multiple of 256. Creating it builds nothing: the contents come from a build command
  // recorded later.
  VkAccelerationStructureCreateInfoKHR createInfo = {};
  createInfo.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_CREATE_INFO_KHR;
  createInfo.buffer = NativeBuffer(desc.buffer.ref);
  createInfo.offset = desc.buffer.offset;
  createInfo.size = desc.size;
  createInfo.type = desc.type == RenderAccelerationStructureType::TOP_LEVEL
                        ? VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR
                        : VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
  Created("vkCreateAccelerationStructureKHR", vkCreateAccelerationStructureKHR(device->vk, &createInfo, nullptr, &vk),
          vk);
}

VulkanAccelerationStructure::~VulkanAccelerationStructure() {
  DestroyIfMade(vkDestroyAccelerationStructureKHR, device->vk, vk);
}

// === descriptor sets ========================================================

VulkanDescriptorSetLayout::VulkanDescriptorSetLayout(VulkanDevice* device, const RenderDescriptorSetDesc& desc)
    : device(device) {
  // The scratch lists are kept per thread, so they still hold the entries of an earlier call and
  // have to be cleared or reassigned before use. Nothing in them belongs to the layout once the
  // constructor has returned.
  std::vector<VkSampler>& samplers = xrt::base::PerThread<std::vector<VkSampler>, struct ImmutableSamplersScratch>();
  std::vector<VkDescriptorBindingFlags>& bindingFlags =
      xrt::base::PerThread<std::vector<VkDescriptorBindingFlags>, struct BindingFlagsScratch>();
  // Every range's immutable samplers are gathered first, so the bindings'
  // pointers into the list stay valid while the layout is created.
  samplers.clear();
  for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
    const RenderDescriptorRange& range = desc.descriptorRanges[i];
    if (range.immutableSampler != nullptr) {
      for (uint32_t j = 0; j < range.count; j++) {
        samplers.push_back(static_cast<const VulkanSampler*>(range.immutableSampler[j])->vk);
      }
    }
  }
  size_t samplerRun = 0;
  for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
    const RenderDescriptorRange& range = desc.descriptorRanges[i];
    VkDescriptorSetLayoutBinding binding = {};
    binding.binding = range.binding;
    binding.descriptorType = toDescriptorType(range.type);
    binding.descriptorCount = range.count;
    binding.stageFlags = VK_SHADER_STAGE_ALL;
    if (range.immutableSampler != nullptr) {
      // These pointers serve the creation call below. The binding is also stored in setBindings,
      // but the list it points into is per-thread scratch, so pImmutableSamplers must not be read
      // from there afterwards; write() uses just the binding number and the type.
      binding.pImmutableSamplers = samplers.data() + samplerRun;
      samplerRun += range.count;
    }
    // Descriptors are addressed by one flat index across all ranges, and two parallel lists
    // translate it back. Ranges of 2 and 3 descriptors give the bases 0, 0, 2, 2, 2 and the
    // binding positions 0, 0, 1, 1, 1. Both lists gain one entry per descriptor, so an index is
    // valid below the sum of the counts.
    const uint32_t base = uint32_t(descriptorIndexBases.size());
    descriptorIndexBases.insert(descriptorIndexBases.end(), range.count, base);
    descriptorBindingIndices.insert(descriptorBindingIndices.end(), range.count, uint32_t(setBindings.size()));
    setBindings.push_back(binding);
  }

  VkDescriptorSetLayoutCreateInfo layoutInfo = {};
  layoutInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_CREATE_INFO;
  layoutInfo.bindingCount = uint32_t(setBindings.size());
  layoutInfo.pBindings = setBindings.empty() ? nullptr : setBindings.data();
  VkDescriptorSetLayoutBindingFlagsCreateInfo flagsInfo = {};
  if (desc.lastRangeIsBoundless && desc.descriptorRangesCount > 0) {
    // Only the last range may have a variable count, as Vulkan allows that just for the highest
    // binding. Partially bound lets shaders run while unused slots are empty, and
    // update-after-bind lets slots be written after the set was bound. The last flag requires the
    // matching flags on the layout and on the pool that the set comes from.
    bindingFlags.assign(desc.descriptorRangesCount, 0);
    bindingFlags.back() = VK_DESCRIPTOR_BINDING_UPDATE_AFTER_BIND_BIT | VK_DESCRIPTOR_BINDING_PARTIALLY_BOUND_BIT |
                          VK_DESCRIPTOR_BINDING_VARIABLE_DESCRIPTOR_COUNT_BIT;
    flagsInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_LAYOUT_BINDING_FLAGS_CREATE_INFO;
    flagsInfo.bindingCount = uint32_t(bindingFlags.size());
    flagsInfo.pBindingFlags = bindingFlags.data();
    layoutInfo.pNext = &flagsInfo;
    layoutInfo.flags = VK_DESCRIPTOR_SET_LAYOUT_CREATE_UPDATE_AFTER_BIND_POOL_BIT;
  }
  // setBindings must not change between filling layoutInfo and this call, as the structure points
  // into the vector.
  Created("vkCreateDescriptorSetLayout", vkCreateDescriptorSetLayout(device->vk, &layoutInfo, nullptr, &vk), vk);
}

VulkanDescriptorSetLayout::~VulkanDescriptorSetLayout() {
  DestroyIfMade(vkDestroyDescriptorSetLayout, device->vk, vk);
}

VulkanDescriptorSet::VulkanDescriptorSet(VulkanDevice* device, const RenderDescriptorSetDesc& desc) : device(device) {
  std::map<VkDescriptorType, uint32_t>& typeCounts =
      xrt::base::PerThread<std::map<VkDescriptorType, uint32_t>, struct TypeCountsScratch>();
  std::vector<VkDescriptorPoolSize>& poolSizes =
      xrt::base::PerThread<std::vector<VkDescriptorPoolSize>, struct PoolSizesScratch>();
  typeCounts.clear();
  // At least 1, so that the pool and the variable count are never asked for zero descriptors.
  // Vulkan also requires the number not to exceed the count that the layout declares for the
  // range.
  const uint32_t boundlessCount = std::max(1u, desc.boundlessRangeSize);
  for (uint32_t i = 0; i < desc.descriptorRangesCount; i++) {
    const RenderDescriptorRange& range = desc.descriptorRanges[i];
    const bool boundless = desc.lastRangeIsBoundless && i + 1 == desc.descriptorRangesCount;
    // Ranges of one descriptor type are summed, because a pool is sized per type. Two constant
    // buffer ranges of 2 and 3 give one entry of 5 uniform buffers. A boundless last range counts
    // with its real size instead of the declared maximum.
    typeCounts[toDescriptorType(range.type)] += boundless ? boundlessCount : range.count;
  }
  // The set builds a layout of its own from the description instead of borrowing the one in a
  // pipeline layout. Vulkan treats the two as compatible when they are defined identically, so the
  // same description should be used for both.
  setLayout = std::make_unique<VulkanDescriptorSetLayout>(device, desc);

  poolSizes.clear();
  for (const auto& [type, count] : typeCounts) {
    poolSizes.push_back({type, count});
  }
  VkDescriptorPoolCreateInfo poolInfo = {};
  poolInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_POOL_CREATE_INFO;
  // Each set has a pool to itself, sized exactly for it, so destroying the set comes down to
  // destroying its pool.
  poolInfo.maxSets = 1;
  poolInfo.poolSizeCount = uint32_t(poolSizes.size());
  poolInfo.pPoolSizes = poolSizes.empty() ? nullptr : poolSizes.data();
  if (desc.lastRangeIsBoundless) poolInfo.flags = VK_DESCRIPTOR_POOL_CREATE_UPDATE_AFTER_BIND_BIT;
  if (!Created("vkCreateDescriptorPool", vkCreateDescriptorPool(device->vk, &poolInfo, nullptr, &descriptorPool),
               descriptorPool)) {
    return;
  }

  VkDescriptorSetAllocateInfo allocateInfo = {};
  allocateInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
  allocateInfo.descriptorPool = descriptorPool;
  allocateInfo.descriptorSetCount = 1;
  allocateInfo.pSetLayouts = &setLayout->vk;
  VkDescriptorSetVariableDescriptorCountAllocateInfo countInfo = {};
  if (desc.lastRangeIsBoundless) {
    countInfo.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_VARIABLE_DESCRIPTOR_COUNT_ALLOCATE_INFO;
    countInfo.descriptorSetCount = 1;
    // Points at the local count, which stays alive until the allocation call below has returned.
    countInfo.pDescriptorCounts = &boundlessCount;
    allocateInfo.pNext = &countInfo;
  }
  // If setLayout failed to be created, its handle is null here; the set is usable only when both
  // this handle and the layout's are set.
  Created("vkAllocateDescriptorSets", vkAllocateDescriptorSets(device->vk, &allocateInfo, &vk), vk);
}

VulkanDescriptorSet::~VulkanDescriptorSet() {
  // Destroying the pool frees the set that was allocated from it, so the set's handle is not
  // released separately.
  DestroyIfMade(vkDestroyDescriptorPool, device->vk, descriptorPool);
}

// The one path by which the setters below reach Vulkan. Each passes the structure that suits its
// kind and null for the rest, and Vulkan reads the one that the binding's type selects. The type
// comes from the layout and not from the caller, so the resource passed must match the range
// declared at that index.
void VulkanDescriptorSet::write(uint32_t descriptorIndex, const VkDescriptorBufferInfo* bufferInfo,
                                const VkDescriptorImageInfo* imageInfo, const VkBufferView* texelBufferView,
                                const void* next) {
  const uint32_t bindingIndex = setLayout->descriptorBindingIndices[descriptorIndex];
  const VkDescriptorSetLayoutBinding& binding = setLayout->setBindings[bindingIndex];
  VkWriteDescriptorSet writeSet = {};
  writeSet.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
  writeSet.pNext = next;
  writeSet.dstSet = vk;
  writeSet.dstBinding = binding.binding;
  // The flat index becomes a position inside its binding. With ranges of 2 and 3 descriptors,
  // index 4 has base 2 and so writes element 2 of the second binding.
  writeSet.dstArrayElement = descriptorIndex - setLayout->descriptorIndexBases[descriptorIndex];
  writeSet.descriptorCount = 1;
  writeSet.descriptorType = binding.descriptorType;
  writeSet.pBufferInfo = bufferInfo;
  writeSet.pImageInfo = imageInfo;
  writeSet.pTexelBufferView = texelBufferView;
  // The update takes effect at once on the CPU. Unless the range is boundless, the set must not be
  // in use by commands still pending, so it should be written before it is bound.
  vkUpdateDescriptorSets(device->vk, 1, &writeSet, 0, nullptr);
}

void VulkanDescriptorSet::setBuffer(uint32_t descriptorIndex, const RenderBuffer* buffer, uint64_t bufferSize,
                                    const RenderBufferStructuredView* bufferStructuredView,
                                    const RenderBufferFormattedView* bufferFormattedView) {
  // A null resource leaves the slot as it was instead of clearing it. The setters for textures,
  // samplers and acceleration structures do the same.
  if (buffer == nullptr) {
    return;
  }
  const auto* vulkanBuffer = static_cast<const VulkanBuffer*>(buffer);
  VkDescriptorBufferInfo bufferInfo = {};
  bufferInfo.buffer = vulkanBuffer->vk;
  // A structured view starts at an element and not at a byte: stride 16 and first element 4 give
  // offset 64. The product is taken in 64 bits, so large buffers do not overflow it. With a
  // formatted view the offset stays 0, as the texel view already describes the buffer.
  bufferInfo.offset = (bufferStructuredView != nullptr && bufferFormattedView == nullptr)
                          ? uint64_t(bufferStructuredView->structureByteStride) * bufferStructuredView->firstElement
                          : 0;
  bufferInfo.range = bufferSize != 0 ? bufferSize : vulkanBuffer->desc.size;
  const VkBufferView* texelView = nullptr;
  if (bufferFormattedView != nullptr) {
    // Points at the handle inside the view object, which is read during the update; the view
    // itself must live for as long as the set uses it.
    texelView = &static_cast<const VulkanBufferFormattedView*>(bufferFormattedView)->vk;
  }
  write(descriptorIndex, &bufferInfo, nullptr, texelView, nullptr);
}

void VulkanDescriptorSet::setTexture(uint32_t descriptorIndex, const RenderTexture* texture,
                                     RenderTextureLayout textureLayout, const RenderTextureView* textureView) {
  if (texture == nullptr) {
    return;
  }
  VkDescriptorImageInfo imageInfo = {};
  // Without a view of its own the caller gets the texture's whole-texture view.
  imageInfo.imageView = textureView != nullptr ? static_cast<const VulkanTextureView*>(textureView)->vk
                                               : static_cast<const VulkanTexture*>(texture)->imageView;
  // The layout is only recorded here. A barrier has to have moved the texture into it by the time
  // a shader reads the descriptor.
  imageInfo.imageLayout = toImageLayout(textureLayout);
  write(descriptorIndex, nullptr, &imageInfo, nullptr, nullptr);
}

void VulkanDescriptorSet::setSampler(uint32_t descriptorIndex, const RenderSampler* sampler) {
  if (sampler == nullptr) {
    return;
  }
  VkDescriptorImageInfo imageInfo = {};
  imageInfo.sampler = static_cast<const VulkanSampler*>(sampler)->vk;
  write(descriptorIndex, nullptr, &imageInfo, nullptr, nullptr);
}

void VulkanDescriptorSet::setAccelerationStructure(uint32_t descriptorIndex,
                                                   const RenderAccelerationStructure* accelerationStructure) {
  if (accelerationStructure == nullptr) {
    return;
  }
  VkWriteDescriptorSetAccelerationStructureKHR structureWrite = {};
  structureWrite.sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET_ACCELERATION_STRUCTURE_KHR;
  structureWrite.accelerationStructureCount = 1;
  structureWrite.pAccelerationStructures = &static_cast<const VulkanAccelerationStructure*>(accelerationStructure)->vk;
  // Acceleration structures have no pointer member in Vulkan's write structure, so the handle
  // travels in an extension structure chained behind it.
  write(descriptorIndex, nullptr, nullptr, nullptr, &structureWrite);
}

// === shaders, samplers, layouts =============================================

VulkanShader::VulkanShader(VulkanDevice* device, const void* data, uint64_t size, const char* entryPointName,
                           RenderShaderFormat format)
    : entryPointName(entryPointName != nullptr ? entryPointName : ""), device(device), format(format) {
  VkShaderModuleCreateInfo moduleInfo = {};
  moduleInfo.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
  // Vulkan takes SPIR-V as 32-bit words but its size in bytes, so the data must be aligned to four
  // bytes and the size be a multiple of four.
  moduleInfo.pCode = static_cast<const uint32_t*>(data);
  moduleInfo.codeSize = size;
  Created("vkCreateShaderModule", vkCreateShaderModule(device->vk, &moduleInfo, nullptr, &vk), vk);
}

VulkanShader::~VulkanShader() {
  DestroyIfMade(vkDestroyShaderModule, device->vk, vk);
}

VulkanSampler::VulkanSampler(VulkanDevice* device, const RenderSamplerDesc& desc) : device(device) {
  auto filter = [](RenderFilter value) { return value == RenderFilter::LINEAR ? VK_FILTER_LINEAR : VK_FILTER_NEAREST; };
  auto address = [](RenderTextureAddressMode mode) {
    switch (mode) {
      case RenderTextureAddressMode::MIRROR:
        return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
      case RenderTextureAddressMode::CLAMP:
        return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
      case RenderTextureAddressMode::BORDER:
        return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
      case RenderTextureAddressMode::MIRROR_ONCE:
        // This mode needs the mirror-clamp extension, whose presence the device reports as
        // samplerMirrorClampToEdge; callers should check that before asking for it.
        return VK_SAMPLER_ADDRESS_MODE_MIRROR_CLAMP_TO_EDGE;
      default:
        return VK_SAMPLER_ADDRESS_MODE_REPEAT;
    }
  };
  VkSamplerCreateInfo samplerInfo = {};
  samplerInfo.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
  samplerInfo.magFilter = filter(desc.magFilter);
  samplerInfo.minFilter = filter(desc.minFilter);
  samplerInfo.mipmapMode =
      desc.mipmapMode == RenderMipmapMode::LINEAR ? VK_SAMPLER_MIPMAP_MODE_LINEAR : VK_SAMPLER_MIPMAP_MODE_NEAREST;
  samplerInfo.addressModeU = address(desc.addressU);
  samplerInfo.addressModeV = address(desc.addressV);
  samplerInfo.addressModeW = address(desc.addressW);
  samplerInfo.mipLodBias = desc.mipLODBias;
  samplerInfo.anisotropyEnable = desc.anisotropyEnabled;
  samplerInfo.maxAnisotropy = float(desc.maxAnisotropy);
  samplerInfo.compareEnable = desc.comparisonEnabled;
  // RenderComparisonFunction is Vulkan's order moved up by one to make room for an unknown value
  // at 0. Taking the maximum with 1 first keeps 0 from wrapping: 0 and 1 both give 0, NEVER, and 4
  // gives 3, LESS_OR_EQUAL. The pipeline constructors convert several other enumerations the same
  // way.
  samplerInfo.compareOp = VkCompareOp(std::max(1u, uint32_t(desc.comparisonFunc)) - 1);
  samplerInfo.minLod = desc.minLOD;
  samplerInfo.maxLod = desc.maxLOD;
  switch (desc.borderColor) {
    case RenderBorderColor::OPAQUE_BLACK:
      samplerInfo.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_BLACK;
      break;
    case RenderBorderColor::OPAQUE_WHITE:
      samplerInfo.borderColor = VK_BORDER_COLOR_FLOAT_OPAQUE_WHITE;
      break;
    default:
      samplerInfo.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
      break;
  }
  Created("vkCreateSampler", vkCreateSampler(device->vk, &samplerInfo, nullptr, &vk), vk);
}

VulkanSampler::~VulkanSampler() {
  DestroyIfMade(vkDestroySampler, device->vk, vk);
}

VulkanPipelineLayout::VulkanPipelineLayout(VulkanDevice* device, const RenderPipelineLayoutDesc& desc)
    : device(device) {
  std::vector<VkDescriptorSetLayout>& setLayoutHandles =
      xrt::base::PerThread<std::vector<VkDescriptorSetLayout>, struct SetLayoutHandlesScratch>();
  for (uint32_t i = 0; i < desc.pushConstantRangesCount; i++) {
    const RenderPushConstantRange& range = desc.pushConstantRanges[i];
    // Kept as a member because pushConstants looks a range up by its position at recording time to
    // find its stages, offset and size.
    pushConstantRanges.push_back({toStageFlags(range.stageFlags), range.offset, range.size});
  }
  setLayoutHandles.clear();
  for (uint32_t i = 0; i < desc.descriptorSetDescsCount; i++) {
    // The layout objects are owned by the pipeline layout and stay alive with it, while their
    // handles are gathered in order: the position in this list is the set index that shaders and
    // the bind calls use.
    descriptorSetLayouts.push_back(std::make_unique<VulkanDescriptorSetLayout>(device, desc.descriptorSetDescs[i]));
    setLayoutHandles.push_back(descriptorSetLayouts.back()->vk);
  }
  VkPipelineLayoutCreateInfo layoutInfo = {};
  layoutInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
  layoutInfo.setLayoutCount = uint32_t(setLayoutHandles.size());
  layoutInfo.pSetLayouts = setLayoutHandles.empty() ? nullptr : setLayoutHandles.data();
  layoutInfo.pushConstantRangeCount = uint32_t(pushConstantRanges.size());
  layoutInfo.pPushConstantRanges = pushConstantRanges.empty() ? nullptr : pushConstantRanges.data();
  Created("vkCreatePipelineLayout", vkCreatePipelineLayout(device->vk, &layoutInfo, nullptr, &vk), vk);
}

VulkanPipelineLayout::~VulkanPipelineLayout() {
  DestroyIfMade(vkDestroyPipelineLayout, device->vk, vk);
}

// === pipelines ==============================================================

namespace {

// One specialization block for a list of constants: ids from the constants,
// offsets 4 apart.
struct SpecializationBlock {
  // Holds the id, offset and size of each constant. info points into this vector and the next one.
  std::vector<VkSpecializationMapEntry> entries;
  std::vector<uint32_t> values;
  VkSpecializationInfo info = {};

  // The structure points at its own vectors, so it must not be copied after filling: the copy's
  // info would still lead to the original's storage. Refilling invalidates what info described
  // before. Three constants give offsets 0, 4 and 8 and a data size of 12. With a count of 0 the
  // constants pointer is not read.
  void fill(const RenderSpecConstant* constants, uint32_t count) {
    entries.clear();
    values.clear();
    for (uint32_t i = 0; i < count; i++) {
      entries.push_back({constants[i].index, 4 * i, 4});
      values.push_back(constants[i].value);
    }
    info.mapEntryCount = count;
    info.pMapEntries = entries.data();
    info.dataSize = 4 * size_t(count);
    info.pData = values.data();
  }
};

// The entry point name is borrowed from the shader object and the specialization from the caller.
// Both must stay alive until the pipeline has been created, after which neither is needed by it.
VkPipelineShaderStageCreateInfo ShaderStage(VkShaderStageFlagBits stage, const RenderShader* shader,
                                            const VkSpecializationInfo* specialization) {
  const auto* vulkanShader = static_cast<const VulkanShader*>(shader);
  VkPipelineShaderStageCreateInfo stageInfo = {};
  stageInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
  stageInfo.stage = stage;
  stageInfo.module = vulkanShader->vk;
  stageInfo.pName = vulkanShader->entryPointName.c_str();
  stageInfo.pSpecializationInfo = specialization;
  return stageInfo;
}

}  // namespace

VulkanPipeline::VulkanPipeline(VulkanDevice* device, RenderPipelineType type) : device(device), type(type) {}

void VulkanPipeline::setName(const std::string&) const {}

// Plain pipelines have no named programs, so the name is ignored; the ray tracing pipeline
// overrides this with a real lookup.
RenderPipelineProgram VulkanPipeline::getProgram(const std::string&) const { return {}; }

VulkanComputePipeline::VulkanComputePipeline(VulkanDevice* device, const RenderComputePipelineDesc& desc)
    : VulkanPipeline(device, RenderPipelineType::COMPUTE) {
  // Lives on the stack until the constructor returns, which covers the creation call that reads
  // through it.
  SpecializationBlock specialization;
  if (desc.specConstantsCount > 0) {
    specialization.fill(desc.specConstants, desc.specConstantsCount);
  }
  VkComputePipelineCreateInfo pipelineInfo = {};
  pipelineInfo.sType = VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO;
  pipelineInfo.stage = ShaderStage(VK_SHADER_STAGE_COMPUTE_BIT, desc.computeShader,
                                   desc.specConstantsCount > 0 ? &specialization.info : nullptr);
  pipelineInfo.layout = static_cast<const VulkanPipelineLayout*>(desc.pipelineLayout)->vk;
  // The shared cache handle may be null, when no cache file was set or the cache could not be
  // made, and Vulkan then builds without one.
  Created("vkCreateComputePipelines",
          vkCreateComputePipelines(device->vk, device->pipelineCache, 1, &pipelineInfo, nullptr, &vk), vk);
}

VulkanComputePipeline::~VulkanComputePipeline() {
  DestroyIfMade(vkDestroyPipeline, device->vk, vk);
}

// Makes the render pass that a graphics pipeline is compiled against. Recording begins the
// framebuffer's own pass instead. Vulkan allows this when the two are compatible, which depends on
// attachment formats, sample counts and references and not on load operations or layouts. A
// pipeline can therefore be used with any framebuffer whose attachments match in order, format and
// sample count.
VkRenderPass createRenderPass(VulkanDevice* device, const VkFormat* renderTargetFormats, uint32_t renderTargetCount,
                              VkFormat depthTargetFormat, VkSampleCountFlagBits sampleCount) {
  std::vector<VkAttachmentDescription>& attachments =
      xrt::base::PerThread<std::vector<VkAttachmentDescription>, struct AttachmentsScratch>();
  std::vector<VkAttachmentReference>& colorReferences =
      xrt::base::PerThread<std::vector<VkAttachmentReference>, struct ColorReferencesScratch>();
  // Per-thread lists hold the attachments of the previous pass until they are cleared.
  attachments.clear();
  colorReferences.clear();
  for (uint32_t i = 0; i < renderTargetCount; i++) {
    colorReferences.push_back({i, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
    VkAttachmentDescription attachment = {};
    attachment.format = renderTargetFormats[i];
    attachment.samples = sampleCount;
    // Contents are loaded and stored instead of cleared, because the command list may end a pass
    // and begin it again between draws.
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    attachment.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    attachment.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    attachments.push_back(attachment);
  }
  // The depth attachment comes after the colour ones, so its index equals their number: with two
  // render targets it is attachment 2. VulkanFramebuffer orders its views the same way.
  VkAttachmentReference depthReference = {renderTargetCount, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
  if (depthTargetFormat != VK_FORMAT_UNDEFINED) {
    VkAttachmentDescription attachment = {};
    attachment.format = depthTargetFormat;
    attachment.samples = sampleCount;
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.initialLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    attachment.finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    attachments.push_back(attachment);
  }
  VkSubpassDescription subpass = {};
  subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  subpass.colorAttachmentCount = uint32_t(colorReferences.size());
  subpass.pColorAttachments = colorReferences.empty() ? nullptr : colorReferences.data();
  subpass.pDepthStencilAttachment = depthTargetFormat != VK_FORMAT_UNDEFINED ? &depthReference : nullptr;
  VkRenderPassCreateInfo passInfo = {};
  passInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
  passInfo.attachmentCount = uint32_t(attachments.size());
  passInfo.pAttachments = attachments.empty() ? nullptr : attachments.data();
  passInfo.subpassCount = 1;
  passInfo.pSubpasses = &subpass;
  // Starts null and is nulled again on failure, so the caller can test the result; it owns the
  // pass and has to destroy it.
  VkRenderPass renderPass = VK_NULL_HANDLE;
  Created("vkCreateRenderPass", vkCreateRenderPass(device->vk, &passInfo, nullptr, &renderPass), renderPass);
  return renderPass;
}

VulkanGraphicsPipeline::VulkanGraphicsPipeline(VulkanDevice* device, const RenderGraphicsPipelineDesc& desc)
    : VulkanPipeline(device, RenderPipelineType::GRAPHICS), dynamicDepthBiasEnabled(desc.dynamicDepthBiasEnabled) {
  std::vector<VkPipelineShaderStageCreateInfo>& stages =
      xrt::base::PerThread<std::vector<VkPipelineShaderStageCreateInfo>, struct StagesScratch>();
  std::vector<VkVertexInputBindingDescription>& bindings =
      xrt::base::PerThread<std::vector<VkVertexInputBindingDescription>, struct BindingsScratch>();
  std::vector<VkVertexInputAttributeDescription>& attributes =
      xrt::base::PerThread<std::vector<VkVertexInputAttributeDescription>, struct AttributesScratch>();
  // One block is shared by the stages of the pipeline, so each shader is offered the same
  // constants; Vulkan ignores ids that a shader does not declare.
  SpecializationBlock& specialization = xrt::base::PerThread<SpecializationBlock, struct SpecializationScratch>();
  specialization.fill(desc.specConstants, desc.specConstantsCount);
  const VkSpecializationInfo* specializationInfo = desc.specConstantsCount > 0 ? &specialization.info : nullptr;

  // Tessellation counts only with both of its shaders present. With just one of them that shader
  // is left out and the pipeline is built as an ordinary one.
  const bool tessellation = desc.tessellationControlShader != nullptr && desc.tessellationEvaluationShader != nullptr;
  stages.clear();
  if (desc.vertexShader != nullptr)
    stages.push_back(ShaderStage(VK_SHADER_STAGE_VERTEX_BIT, desc.vertexShader, specializationInfo));
  if (desc.geometryShader != nullptr)
    stages.push_back(ShaderStage(VK_SHADER_STAGE_GEOMETRY_BIT, desc.geometryShader, specializationInfo));
  if (tessellation) {
    stages.push_back(
        ShaderStage(VK_SHADER_STAGE_TESSELLATION_CONTROL_BIT, desc.tessellationControlShader, specializationInfo));
    stages.push_back(ShaderStage(VK_SHADER_STAGE_TESSELLATION_EVALUATION_BIT, desc.tessellationEvaluationShader,
                                 specializationInfo));
  }
  if (desc.pixelShader != nullptr)
    stages.push_back(ShaderStage(VK_SHADER_STAGE_FRAGMENT_BIT, desc.pixelShader, specializationInfo));

  bindings.clear();
  for (uint32_t i = 0; i < desc.inputSlotsCount; i++) {
    const RenderInputSlot& slot = desc.inputSlots[i];
    // Fixes the stride of each slot in the pipeline. Vulkan therefore takes no stride when vertex
    // buffers are bound, which is why setVertexBuffers can leave its input slot argument unused.
    bindings.push_back({slot.index, slot.stride,
                        slot.classification == RenderInputSlotClassification::PER_INSTANCE_DATA
                            ? VK_VERTEX_INPUT_RATE_INSTANCE
                            : VK_VERTEX_INPUT_RATE_VERTEX});
  }
  attributes.clear();
  for (uint32_t i = 0; i < desc.inputElementsCount; i++) {
    const RenderInputElement& element = desc.inputElements[i];
    attributes.push_back(
        {element.location, element.slotIndex, toVulkanFormat(element.format), element.alignedByteOffset});
  }
  VkPipelineVertexInputStateCreateInfo vertexInput = {};
  vertexInput.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
  vertexInput.vertexBindingDescriptionCount = uint32_t(bindings.size());
  vertexInput.pVertexBindingDescriptions = bindings.empty() ? nullptr : bindings.data();
  vertexInput.vertexAttributeDescriptionCount = uint32_t(attributes.size());
  vertexInput.pVertexAttributeDescriptions = attributes.empty() ? nullptr : attributes.data();

  VkPipelineInputAssemblyStateCreateInfo inputAssembly = {};
  inputAssembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
  VkPipelineTessellationStateCreateInfo tessellationState = {};
  tessellationState.sType = VK_STRUCTURE_TYPE_PIPELINE_TESSELLATION_STATE_CREATE_INFO;
  if (tessellation) {
    inputAssembly.topology = VK_PRIMITIVE_TOPOLOGY_PATCH_LIST;
    // With tessellation the topology gives the size of a patch instead of a way to assemble
    // primitives: 1 point, 2 for a line list, and 3 for anything else.
    tessellationState.patchControlPoints = desc.primitiveTopology == RenderPrimitiveTopology::POINT_LIST  ? 1
                                           : desc.primitiveTopology == RenderPrimitiveTopology::LINE_LIST ? 2
                                                                                                          : 3;
  } else {
    // RenderPrimitiveTopology follows Vulkan's order shifted up by one, with 0 for unknown. Values
    // 0 and 1 both become 0, a point list.
    inputAssembly.topology = VkPrimitiveTopology(std::max(1u, uint32_t(desc.primitiveTopology)) - 1);
    // A restart index cuts a strip into several; lists have no use for it, so it is on for the two
    // strip topologies alone.
    inputAssembly.primitiveRestartEnable = desc.primitiveTopology == RenderPrimitiveTopology::LINE_STRIP ||
                                           desc.primitiveTopology == RenderPrimitiveTopology::TRIANGLE_STRIP;
  }

  // A viewport and a scissor count of one per render target (one with only
  // a depth target) would give a two-target pipeline two of each, which
  // needs the multi-viewport feature the device does not enable, while the
  // command list sets viewport and scissor 0 only; a pipeline with no target
  // at all would have none. The pipeline declares one of each whatever its
  // target count.
  VkPipelineViewportStateCreateInfo viewportState = {};
  viewportState.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
  viewportState.viewportCount = 1;
  viewportState.scissorCount = 1;

  VkPipelineRasterizationStateCreateInfo rasterization = {};
  rasterization.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
  // Vulkan expresses the opposite of the interface's setting: with clipping off, depth values
  // outside the range are clamped to it instead of the geometry being cut.
  rasterization.depthClampEnable = !desc.depthClipEnabled;
  rasterization.polygonMode = VK_POLYGON_MODE_FILL;
  // The cull modes are also numbered from 1, so 1 gives VK_CULL_MODE_NONE, 2 gives FRONT and 3
  // gives BACK; an unknown 0 culls nothing.
  rasterization.cullMode = VkCullModeFlags(std::max(1u, uint32_t(desc.cullMode)) - 1);
  rasterization.frontFace =
      desc.frontFace == RenderFrontFace::COUNTER_CLOCKWISE ? VK_FRONT_FACE_COUNTER_CLOCKWISE : VK_FRONT_FACE_CLOCKWISE;
  // The bias has to be enabled here even with three zero values if the command list is to set it
  // later, as Vulkan fixes the enable bit in the pipeline and only the three values are dynamic.
  rasterization.depthBiasEnable = desc.dynamicDepthBiasEnabled || desc.depthBias != 0 || desc.depthBiasClamp != 0.0f ||
                                  desc.slopeScaledDepthBias != 0.0f;
  rasterization.depthBiasConstantFactor = float(desc.depthBias);
  rasterization.depthBiasClamp = desc.depthBiasClamp;
  rasterization.depthBiasSlopeFactor = desc.slopeScaledDepthBias;
  rasterization.lineWidth = 1.0f;

  VkPipelineMultisampleStateCreateInfo multisample = {};
  multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
  multisample.rasterizationSamples = VkSampleCountFlagBits(desc.multisampling.sampleCount);
  multisample.alphaToCoverageEnable = desc.alphaToCoverageEnabled;
  VkSampleLocationEXT sampleLocations[16] = {};
  VkPipelineSampleLocationsStateCreateInfoEXT sampleLocationsState = {};
  if (desc.multisampling.sampleLocationsEnabled) {
    // The range of coordinates that this device accepts, queried when the device was created.
    const float* range = device->sampleLocationsProperties.sampleLocationCoordinateRange;
    for (uint32_t i = 0; i < desc.multisampling.sampleCount && i < 16; i++) {
      const RenderSampleLocation& location = desc.multisampling.sampleLocations[i];
      // Maps the interface's sixteen steps, -8 to 7, linearly onto the device's range. With a
      // range of 0 to 0.9375, -8 gives 0, 7 gives 0.9375 and 0 gives 8 / 15 * 0.9375 = 0.5, the
      // centre of the pixel.
      sampleLocations[i].x = range[0] + (location.x + 8) / 15.0f * (range[1] - range[0]);
      sampleLocations[i].y = range[0] + (location.y + 8) / 15.0f * (range[1] - range[0]);
    }
    sampleLocationsState.sType = VK_STRUCTURE_TYPE_PIPELINE_SAMPLE_LOCATIONS_STATE_CREATE_INFO_EXT;
    sampleLocationsState.sampleLocationsEnable = VK_TRUE;
    sampleLocationsState.sampleLocationsInfo.sType = VK_STRUCTURE_TYPE_SAMPLE_LOCATIONS_INFO_EXT;
    sampleLocationsState.sampleLocationsInfo.sampleLocationsPerPixel = multisample.rasterizationSamples;
    // One pattern for each pixel, so the locations given equal the sample count; a larger grid
    // would need a set of locations per pixel in it.
    sampleLocationsState.sampleLocationsInfo.sampleLocationGridSize = {1, 1};
    sampleLocationsState.sampleLocationsInfo.sampleLocationsCount = std::min(desc.multisampling.sampleCount, 16u);
    sampleLocationsState.sampleLocationsInfo.pSampleLocations = sampleLocations;
    // The chained structure and its array are locals of the constructor and so live until the
    // pipeline is made.
    multisample.pNext = &sampleLocationsState;
  }

  // Vulkan keeps masks and reference per face while the interface has one of each, so both faces
  // receive the same ones and differ in their operations and comparison. As elsewhere, the
  // enumerations start one higher than Vulkan's.
  auto stencilFace = [&](const RenderStencilOpDesc& face) {
    VkStencilOpState state = {};
    state.failOp = VkStencilOp(std::max(1u, uint32_t(face.failOp)) - 1);
    state.passOp = VkStencilOp(std::max(1u, uint32_t(face.passOp)) - 1);
    state.depthFailOp = VkStencilOp(std::max(1u, uint32_t(face.depthFailOp)) - 1);
    state.compareOp = VkCompareOp(std::max(1u, uint32_t(face.compareFunction)) - 1);
    state.compareMask = desc.stencilReadMask;
    state.writeMask = desc.stencilWriteMask;
    state.reference = desc.stencilReference;
    return state;
  };
  VkPipelineDepthStencilStateCreateInfo depthStencil = {};
  depthStencil.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
  depthStencil.depthTestEnable = desc.depthEnabled;
  depthStencil.depthWriteEnable = desc.depthWriteEnabled;
  depthStencil.depthCompareOp = VkCompareOp(std::max(1u, uint32_t(desc.depthFunction)) - 1);
  depthStencil.depthBoundsTestEnable = VK_FALSE;
  depthStencil.minDepthBounds = 0.0f;
  depthStencil.maxDepthBounds = 1.0f;
  depthStencil.stencilTestEnable = desc.stencilEnabled;
  depthStencil.front = stencilFace(desc.stencilFrontFace);
  depthStencil.back = stencilFace(desc.stencilBackFace);

  VkPipelineColorBlendAttachmentState blendAttachments[8] = {};
  // Eight is the size of the fixed arrays here; targets beyond it are cut off, and attachmentCount
  // and the render pass are limited to the same number so that they agree.
  for (uint32_t i = 0; i < desc.renderTargetCount && i < 8; i++) {
    const RenderBlendDesc& blend = desc.renderTargetBlend[i];
    VkPipelineColorBlendAttachmentState& attachment = blendAttachments[i];
    attachment.blendEnable = blend.blendEnabled;
    attachment.srcColorBlendFactor = toBlendFactor(blend.srcBlend);
    attachment.dstColorBlendFactor = toBlendFactor(blend.dstBlend);
    attachment.colorBlendOp = VkBlendOp(std::max(1u, uint32_t(blend.blendOp)) - 1);
    attachment.srcAlphaBlendFactor = toBlendFactor(blend.srcBlendAlpha);
    attachment.dstAlphaBlendFactor = toBlendFactor(blend.dstBlendAlpha);
    attachment.alphaBlendOp = VkBlendOp(std::max(1u, uint32_t(blend.blendOpAlpha)) - 1);
    attachment.colorWriteMask = blend.renderTargetWriteMask;
  }
  VkPipelineColorBlendStateCreateInfo colorBlend = {};
  colorBlend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
  colorBlend.logicOpEnable = desc.logicOpEnabled;
  colorBlend.logicOp = toLogicOp(desc.logicOp);
  colorBlend.attachmentCount = std::min(desc.renderTargetCount, 8u);
  colorBlend.pAttachments = blendAttachments;

  // Viewport and scissor are dynamic in each graphics pipeline. That is why the command list can
  // keep its viewport and scissor caches across pipeline changes.
  VkDynamicState dynamicStates[4] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR};
  uint32_t dynamicStateCount = 2;
  if (desc.dynamicDepthBiasEnabled) dynamicStates[dynamicStateCount++] = VK_DYNAMIC_STATE_DEPTH_BIAS;
  // The reference is made dynamic only when stencil testing is on. Pipelines that leave it out use
  // the fixed stencilReference from the description.
  if (desc.stencilEnabled && desc.dynamicStencilReferenceEnabled)
    dynamicStates[dynamicStateCount++] = VK_DYNAMIC_STATE_STENCIL_REFERENCE;
  VkPipelineDynamicStateCreateInfo dynamicState = {};
  dynamicState.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
  dynamicState.dynamicStateCount = dynamicStateCount;
  dynamicState.pDynamicStates = dynamicStates;

  VkFormat renderTargetFormats[8] = {};
  for (uint32_t i = 0; i < desc.renderTargetCount && i < 8; i++) {
    renderTargetFormats[i] = toVulkanFormat(desc.renderTargetFormat[i]);
  }
  // Made before the pipeline, which needs a pass to be compiled against. If it fails the
  // constructor stops, and both handles stay null.
  renderPass =
      createRenderPass(device, renderTargetFormats, std::min(desc.renderTargetCount, 8u),
                       toVulkanFormat(desc.depthTargetFormat), VkSampleCountFlagBits(desc.multisampling.sampleCount));
  if (renderPass == VK_NULL_HANDLE) {
    return;
  }

  VkGraphicsPipelineCreateInfo pipelineInfo = {};
  pipelineInfo.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
  VkPipelineRobustnessCreateInfoEXT robustness = {};
  // The behaviour is overridden only with the feature enabled, because chaining the structure
  // without it would be invalid. Storage buffers, uniform buffers and images lose their bounds
  // handling, so shaders have to stay inside their resources; vertex input keeps the device's
  // default.
  if (device->pipelineRobustness && g_robustnessOff.load(std::memory_order_relaxed)) {
    robustness.sType = VK_STRUCTURE_TYPE_PIPELINE_ROBUSTNESS_CREATE_INFO_EXT;
    robustness.storageBuffers = VK_PIPELINE_ROBUSTNESS_BUFFER_BEHAVIOR_DISABLED_EXT;
    robustness.uniformBuffers = VK_PIPELINE_ROBUSTNESS_BUFFER_BEHAVIOR_DISABLED_EXT;
    robustness.vertexInputs = VK_PIPELINE_ROBUSTNESS_BUFFER_BEHAVIOR_DEVICE_DEFAULT_EXT;
    robustness.images = VK_PIPELINE_ROBUSTNESS_IMAGE_BEHAVIOR_DISABLED_EXT;
    pipelineInfo.pNext = &robustness;
  }
  pipelineInfo.stageCount = uint32_t(stages.size());
  pipelineInfo.pStages = stages.data();
  pipelineInfo.pVertexInputState = &vertexInput;
  pipelineInfo.pInputAssemblyState = &inputAssembly;
  // The state is passed only for pipelines that have the two tessellation stages; Vulkan ignores
  // it for others.
  pipelineInfo.pTessellationState = tessellation ? &tessellationState : nullptr;
  pipelineInfo.pViewportState = &viewportState;
  pipelineInfo.pRasterizationState = &rasterization;
  pipelineInfo.pMultisampleState = &multisample;
  pipelineInfo.pDepthStencilState = &depthStencil;
  pipelineInfo.pColorBlendState = &colorBlend;
  pipelineInfo.pDynamicState = &dynamicState;
  pipelineInfo.layout = static_cast<const VulkanPipelineLayout*>(desc.pipelineLayout)->vk;
  pipelineInfo.renderPass = renderPass;
  pipelineInfo.subpass = 0;
  Created("vkCreateGraphicsPipelines",
          vkCreateGraphicsPipelines(device->vk, device->pipelineCache, 1, &pipelineInfo, nullptr, &vk), vk);
}

VulkanGraphicsPipeline::~VulkanGraphicsPipeline() {
  DestroyIfMade(vkDestroyPipeline, device->vk, vk);
  // The pass belongs to this pipeline alone: framebuffers make their own, so it can go as soon as
  // the pipeline is destroyed.
  DestroyIfMade(vkDestroyRenderPass, device->vk, renderPass);
}

VulkanRaytracingPipeline::VulkanRaytracingPipeline(VulkanDevice* device, const RenderRaytracingPipelineDesc& desc)
    : VulkanPipeline(device, RenderPipelineType::RAYTRACING) {
  std::vector<VkPipelineShaderStageCreateInfo> stages;
  std::vector<VkRayTracingShaderGroupCreateInfoKHR> groups;
  // Each block is allocated separately, so its address stays the same while the vector grows. The
  // stage infos point at the blocks until the pipeline has been created.
  std::vector<std::unique_ptr<SpecializationBlock>> specializations;
  // Maps the visible name of a symbol to its position among the stages, for the hit groups below.
  std::unordered_map<std::string, uint32_t> stageIndices;
  // Starts with all four shader slots marked unused. Zero would not do as a default, since 0 is
  // the index of the first stage.
  auto generalGroup = [](VkRayTracingShaderGroupTypeKHR type) {
    VkRayTracingShaderGroupCreateInfoKHR group = {};
    group.sType = VK_STRUCTURE_TYPE_RAY_TRACING_SHADER_GROUP_CREATE_INFO_KHR;
    group.type = type;
    group.generalShader = VK_SHADER_UNUSED_KHR;
    group.closestHitShader = VK_SHADER_UNUSED_KHR;
    group.anyHitShader = VK_SHADER_UNUSED_KHR;
    group.intersectionShader = VK_SHADER_UNUSED_KHR;
    return group;
  };
  for (uint32_t i = 0; i < desc.librariesCount; i++) {
    const RenderRaytracingPipelineLibrary& library = desc.libraries[i];
    for (uint32_t j = 0; j < library.symbolsCount; j++) {
      const RenderRaytracingPipelineLibrarySymbol& symbol = library.symbols[j];
      VkShaderStageFlagBits stage = VkShaderStageFlagBits(0);
      switch (symbol.type) {
        case RenderRaytracingSymbolType::RAYGEN:
          stage = VK_SHADER_STAGE_RAYGEN_BIT_KHR;
          break;
        case RenderRaytracingSymbolType::MISS:
          stage = VK_SHADER_STAGE_MISS_BIT_KHR;
          break;
        case RenderRaytracingSymbolType::CLOSEST_HIT:
          stage = VK_SHADER_STAGE_CLOSEST_HIT_BIT_KHR;
          break;
        case RenderRaytracingSymbolType::ANY_HIT:
          stage = VK_SHADER_STAGE_ANY_HIT_BIT_KHR;
          break;
        case RenderRaytracingSymbolType::INTERSECTION:
          stage = VK_SHADER_STAGE_INTERSECTION_BIT_KHR;
          break;
        case RenderRaytracingSymbolType::CALLABLE:
          stage = VK_SHADER_STAGE_CALLABLE_BIT_KHR;
          break;
        default:
          break;
      }
      const VkSpecializationInfo* specialization = nullptr;
      if (symbol.specConstantsCount > 0) {
        specializations.push_back(std::make_unique<SpecializationBlock>());
        specializations.back()->fill(symbol.specConstants, symbol.specConstantsCount);
        specialization = &specializations.back()->info;
      }
      VkPipelineShaderStageCreateInfo stageInfo = {};
      stageInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
      stageInfo.stage = stage;
      stageInfo.module = static_cast<const VulkanShader*>(library.shader)->vk;
      stageInfo.pName = symbol.importName;
      stageInfo.pSpecializationInfo = specialization;
      // A symbol is known by its export name where it has one, and by its entry point name
      // otherwise. Hit groups and getProgram use this name. If two symbols share one, the later
      // replaces the earlier in the maps.
      const std::string visibleName = symbol.exportName != nullptr ? symbol.exportName : symbol.importName;
      const uint32_t stageIndex = uint32_t(stages.size());
      stages.push_back(stageInfo);
      stageIndices[visibleName] = stageIndex;
      // Ray generation and miss shaders each form a group of their own, which becomes a program
      // that can be looked up. The others are reached through hit groups or add a stage only.
      // Groups are numbered in the order they are added, and that number selects the handle in the
      // binding table.
      if (symbol.type == RenderRaytracingSymbolType::RAYGEN || symbol.type == RenderRaytracingSymbolType::MISS) {
        VkRayTracingShaderGroupCreateInfoKHR group = generalGroup(VK_RAY_TRACING_SHADER_GROUP_TYPE_GENERAL_KHR);
        group.generalShader = stageIndex;
        programs[visibleName] = uint32_t(groups.size());
        groups.push_back(group);
      }
    }
  }
  // A missing name, or one that no library exported, leaves the slot unused instead of failing.
  // All libraries have to be read first, which is why the hit groups follow in a second pass.
  auto stageOf = [&](const char* name) {
    if (name == nullptr) return VK_SHADER_UNUSED_KHR;
    const auto found = stageIndices.find(name);
    return found != stageIndices.end() ? found->second : VK_SHADER_UNUSED_KHR;
  };
  for (uint32_t i = 0; i < desc.hitGroupsCount; i++) {
    const RenderRaytracingPipelineHitGroup& hitGroup = desc.hitGroups[i];
    VkRayTracingShaderGroupCreateInfoKHR group = generalGroup(VK_RAY_TRACING_SHADER_GROUP_TYPE_TRIANGLES_HIT_GROUP_KHR);
    group.closestHitShader = stageOf(hitGroup.closestHitName);
    group.anyHitShader = stageOf(hitGroup.anyHitName);
    group.intersectionShader = stageOf(hitGroup.intersectionName);
    // Hit groups share the numbering and the map with the general groups above. With one ray
    // generation and two miss shaders, the first hit group gets index 3.
    programs[hitGroup.hitGroupName] = uint32_t(groups.size());
    groups.push_back(group);
  }
  VkRayTracingPipelineCreateInfoKHR pipelineInfo = {};
  pipelineInfo.sType = VK_STRUCTURE_TYPE_RAY_TRACING_PIPELINE_CREATE_INFO_KHR;
  pipelineInfo.stageCount = uint32_t(stages.size());
  pipelineInfo.pStages = stages.data();
  pipelineInfo.groupCount = uint32_t(groups.size());
  pipelineInfo.pGroups = groups.data();
  pipelineInfo.maxPipelineRayRecursionDepth = desc.maxRecursionDepth;
  pipelineInfo.layout = static_cast<const VulkanPipelineLayout*>(desc.pipelineLayout)->vk;
  if (!Created("vkCreateRayTracingPipelinesKHR",
               vkCreateRayTracingPipelinesKHR(device->vk, VK_NULL_HANDLE, VK_NULL_HANDLE, 1, &pipelineInfo, nullptr,
                                              &vk),
               vk)) {
    return;
  }
  // Set only after success, so it matches the groups in the native pipeline;
  // fillShaderBindingTableInfo asks for this many handles.
  groupCount = uint32_t(groups.size());
}

VulkanRaytracingPipeline::~VulkanRaytracingPipeline() {
  DestroyIfMade(vkDestroyPipeline, device->vk, vk);
}

// Gives the group index to be put into a binding table. An unknown name gives 0, which is also the
// index of the first group, so the result does not show whether the name was found.
RenderPipelineProgram VulkanRaytracingPipeline::getProgram(const std::string& name) const {
  const auto found = programs.find(name);
  return {found != programs.end() ? found->second : 0};
}

// === framebuffers ===========================================================

VulkanFramebuffer::VulkanFramebuffer(VulkanDevice* device, const RenderFramebufferDesc& desc)
    : device(device), depthAttachmentReadOnly(desc.depthAttachmentReadOnly) {
  std::vector<VkAttachmentDescription>& attachments =
      xrt::base::PerThread<std::vector<VkAttachmentDescription>, struct AttachmentsScratch>();
  std::vector<VkAttachmentReference>& colorReferences =
      xrt::base::PerThread<std::vector<VkAttachmentReference>, struct ColorReferencesScratch>();
  std::vector<VkImageView>& imageViews = xrt::base::PerThread<std::vector<VkImageView>, struct ImageViewsScratch>();
  attachments.clear();
  colorReferences.clear();
  imageViews.clear();
  for (uint32_t i = 0; i < desc.colorAttachmentsCount; i++) {
    // Views are optional, both as a list and entry by entry. Without one the texture's own whole
    // view is used, and the texture pointer is then required.
    const VulkanTextureView* view = (desc.colorAttachmentViews != nullptr && desc.colorAttachmentViews[i] != nullptr)
                                        ? static_cast<const VulkanTextureView*>(desc.colorAttachmentViews[i])
                                        : nullptr;
    const VulkanTexture* texture =
        view != nullptr ? view->texture : static_cast<const VulkanTexture*>(desc.colorAttachments[i]);
    imageViews.push_back(view != nullptr ? view->vk : texture->imageView);
    colorAttachments.push_back(texture);
    // The size of the first colour attachment sets that of the framebuffer, and therefore the
    // render area and the default clear rectangle. It is the texture's full size, so views
    // attached here should start at mip level 0.
    if (i == 0) {
      width = texture->desc.width;
      height = texture->desc.height;
    }
    VkAttachmentDescription attachment = {};
    attachment.format = view != nullptr ? toVulkanFormat(view->desc.format) : texture->imageFormat;
    attachment.samples = VkSampleCountFlagBits(texture->desc.multisampling.sampleCount);
    attachment.loadOp = VK_ATTACHMENT_LOAD_OP_LOAD;
    attachment.storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    attachment.stencilStoreOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    // The pass performs no transition: it expects the layout already in place and leaves it
    // unchanged. Colour targets must have been moved to COLOR_WRITE by a barrier before the first
    // draw or clear.
    attachment.initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    attachment.finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    attachments.push_back(attachment);
    colorReferences.push_back({i, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL});
  }

  // A read-only depth attachment can be tested against and sampled in the same pass. The texture
  // has to be in DEPTH_READ then, and in DEPTH_WRITE otherwise.
  const VkImageLayout depthLayout = depthAttachmentReadOnly ? VK_IMAGE_LAYOUT_DEPTH_STENCIL_READ_ONLY_OPTIMAL
                                                            : VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
  const VkAttachmentReference depthReference = {desc.colorAttachmentsCount, depthLayout};
  if (desc.depthAttachmentView != nullptr || desc.depthAttachment != nullptr) {
    const auto* view = static_cast<const VulkanTextureView*>(desc.depthAttachmentView);
    depthAttachment = view != nullptr ? view->texture : static_cast<const VulkanTexture*>(desc.depthAttachment);
    RenderTextureViewDesc viewDesc;
    if (view != nullptr) {
      viewDesc = view->desc;
    } else {
      viewDesc.format = depthAttachment->desc.format;
      // The cast carries the texture's dimension over to the view enumeration, so the 1D, 2D and
      // 3D values of the two have to stay equal.
      viewDesc.dimension = RenderTextureViewDimension(uint32_t(depthAttachment->desc.dimension));
    }
    if (IsCombinedDepthStencil(viewDesc.format)) {
      // Made as any texture view is made, the view would cover the depth
      // aspect only, as the texture's own view does; an attachment of a
      // combined format must cover both aspects, or Vulkan refuses it and
      // stencil is neither tested nor kept. So it takes depth and stencil.
      depthView = std::make_unique<VulkanTextureView>(const_cast<VulkanTexture*>(depthAttachment), viewDesc,
                                                      VK_IMAGE_ASPECT_DEPTH_BIT | VK_IMAGE_ASPECT_STENCIL_BIT);
      // The framebuffer owns this extra view and keeps it as a member, since Vulkan needs it for
      // as long as the framebuffer is in use.
      imageViews.push_back(depthView->vk);
    } else {
      imageViews.push_back(view != nullptr ? view->vk : depthAttachment->imageView);
    }
    // With no colour attachments, as in a shadow pass, the depth texture supplies the size.
    if (desc.colorAttachmentsCount == 0) {
      width = depthAttachment->desc.width;
      height = depthAttachment->desc.height;
    }
    VkAttachmentDescription attachment = {};
    attachment.format = toVulkanFormat(viewDesc.format);
    attachment.samples = VkSampleCountFlagBits(depthAttachment->desc.multisampling.sampleCount);
    // With the extension a read-only attachment is neither loaded nor stored, so the pass counts
    // as no write to it. Without it the ordinary load and store keep the contents as well, but the
    // store counts as a write.
    const bool noAccess = depthAttachmentReadOnly && device->loadStoreOpNone;
    attachment.loadOp = noAccess ? VK_ATTACHMENT_LOAD_OP_NONE_EXT : VK_ATTACHMENT_LOAD_OP_LOAD;
    attachment.storeOp = noAccess ? VK_ATTACHMENT_STORE_OP_NONE_EXT : VK_ATTACHMENT_STORE_OP_STORE;
    attachment.stencilLoadOp = attachment.loadOp;
    attachment.stencilStoreOp = attachment.storeOp;
    attachment.initialLayout = depthLayout;
    attachment.finalLayout = depthLayout;
    attachments.push_back(attachment);
  }

  VkSubpassDescription subpass = {};
  subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
  subpass.colorAttachmentCount = uint32_t(colorReferences.size());
  subpass.pColorAttachments = colorReferences.empty() ? nullptr : colorReferences.data();
  subpass.pDepthStencilAttachment = depthAttachment != nullptr ? &depthReference : nullptr;
  VkRenderPassCreateInfo passInfo = {};
  passInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
  passInfo.attachmentCount = uint32_t(attachments.size());
  passInfo.pAttachments = attachments.empty() ? nullptr : attachments.data();
  passInfo.subpassCount = 1;
  passInfo.pSubpasses = &subpass;
  if (!Created("vkCreateRenderPass", vkCreateRenderPass(device->vk, &passInfo, nullptr, &renderPass),
               renderPass)) {
    return;
  }
  VkFramebufferCreateInfo framebufferInfo = {};
  framebufferInfo.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
  framebufferInfo.renderPass = renderPass;
  framebufferInfo.attachmentCount = uint32_t(imageViews.size());
  framebufferInfo.pAttachments = imageViews.empty() ? nullptr : imageViews.data();
  framebufferInfo.width = width;
  framebufferInfo.height = height;
  framebufferInfo.layers = 1;
  Created("vkCreateFramebuffer", vkCreateFramebuffer(device->vk, &framebufferInfo, nullptr, &vk), vk);
}

VulkanFramebuffer::~VulkanFramebuffer() {
  // The framebuffer goes before the pass it was made from. The attachment textures are borrowed,
  // so they are left alone.
  DestroyIfMade(vkDestroyFramebuffer, device->vk, vk);
  DestroyIfMade(vkDestroyRenderPass, device->vk, renderPass);
}

// === query pools, memory pools, fences, semaphores ==========================

VulkanQueryPool::VulkanQueryPool(VulkanDevice* device, uint32_t queryCount) : device(device) {
  VkQueryPoolCreateInfo poolInfo = {};
  poolInfo.sType = VK_STRUCTURE_TYPE_QUERY_POOL_CREATE_INFO;
  poolInfo.queryType = VK_QUERY_TYPE_TIMESTAMP;
  poolInfo.queryCount = queryCount;
  // results keeps its initial size if this fails, and queryResults does nothing when it is empty.
  if (!Created("vkCreateQueryPool", vkCreateQueryPool(device->vk, &poolInfo, nullptr, &vk), vk)) return;
  results.resize(queryCount, 0);
}

VulkanQueryPool::~VulkanQueryPool() { vkDestroyQueryPool(device->vk, vk, nullptr); }

void VulkanQueryPool::queryResults(uint32_t count) {
  // The number asked for is limited to the size of the pool, so a request that is too large reads
  // what exists.
  const uint32_t n = std::min(count, uint32_t(results.size()));
  if (n == 0) {
    return;
  }
  // No wait flag is given, so the call does not block. If one of the queries has not been written
  // yet, Vulkan returns NOT_READY, which is reported like any failure and skips the conversion.
  // Read the results after the fence of the submission that wrote them.
  const VkResult res = vkGetQueryPoolResults(device->vk, vk, 0, n, n * sizeof(uint64_t), results.data(),
                                             sizeof(uint64_t), VK_QUERY_RESULT_64_BIT);
  if (res != VK_SUCCESS) {
    PrintFailure("vkGetQueryPoolResults", res);
    return;
  }
  // Converts ticks to nanoseconds in fixed point with 16 fraction bits. With a period of 10 ns the
  // factor is 655360, and 1000 ticks become 1000 * 655360 >> 16 = 10000 ns. The 128-bit product is
  // needed because 64 bits would overflow from roughly 2^44 ticks at that period.
  const uint64_t period = uint64_t(double(device->physicalDeviceProperties.limits.timestampPeriod) * 65536.0);
  for (uint32_t i = 0; i < n; i++) {
    results[i] = uint64_t((static_cast<unsigned __int128>(results[i]) * period) >> 16);
  }
}

void VulkanQueryPool::queryAllResults() { queryResults(uint32_t(results.size())); }

VulkanPool::VulkanPool(VulkanDevice* device, const RenderPoolDesc& desc) : device(device) {
  VmaAllocationCreateInfo allocationRequest = {};
  allocationRequest.usage = VMA_MEMORY_USAGE_UNKNOWN;
  switch (desc.heapType) {
    case RenderHeapType::UPLOAD:
      allocationRequest.flags = VMA_ALLOCATION_CREATE_HOST_ACCESS_SEQUENTIAL_WRITE_BIT;
      break;
    case RenderHeapType::READBACK:
      allocationRequest.flags = VMA_ALLOCATION_CREATE_HOST_ACCESS_RANDOM_BIT;
      break;
    case RenderHeapType::DEFAULT:
      allocationRequest.preferredFlags = VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT;
      break;
    default:
      break;
  }
  uint32_t memoryTypeIndex = 0;
  // An allocator pool holds a single memory type, and it is chosen here before any resource is
  // known, with all type bits allowed. Everything created from the pool has to be able to live in
  // that type.
  VkResult res = vmaFindMemoryTypeIndex(device->allocator, 0xFFFFFFFFu, &allocationRequest, &memoryTypeIndex);
  if (res != VK_SUCCESS) {
    PrintFailure("vmaFindMemoryTypeIndex", res);
    return;
  }
  VmaPoolCreateInfo poolInfo = {};
  poolInfo.memoryTypeIndex = memoryTypeIndex;
  // The linear algorithm hands out memory in order, like a stack or ring. It suits resources that
  // are freed together, and space freed in the middle is not reused for arbitrary sizes.
  if (desc.useLinearAlgorithm) poolInfo.flags |= VMA_POOL_CREATE_LINEAR_ALGORITHM_BIT;
  poolInfo.minBlockCount = desc.minBlockCount;
  poolInfo.maxBlockCount = desc.maxBlockCount;
  Created("vmaCreatePool", vmaCreatePool(device->allocator, &poolInfo, &vk), vk);
}

VulkanPool::~VulkanPool() {
  // The allocator expects a pool to be empty when it is destroyed, so the buffers and textures
  // made from it have to go first.
  if (vk != VK_NULL_HANDLE) {
    vmaDestroyPool(device->allocator, vk);
  }
}

std::unique_ptr<RenderBuffer> VulkanPool::createBuffer(const RenderBufferDesc& desc) {
  return std::make_unique<VulkanBuffer>(device, this, desc);
}

std::unique_ptr<RenderTexture> VulkanPool::createTexture(const RenderTextureDesc& desc) {
  return std::make_unique<VulkanTexture>(device, this, desc);
}

// Created unsignalled. A successful submission that names the fence marks it as pending, and
// waitForCommandFence resets it, so one fence can serve frame after frame.
VulkanCommandFence::VulkanCommandFence(VulkanDevice* device) : device(device) {
  VkFenceCreateInfo fenceInfo = {};
  fenceInfo.sType = VK_STRUCTURE_TYPE_FENCE_CREATE_INFO;
  Created("vkCreateFence", vkCreateFence(device->vk, &fenceInfo, nullptr, &vk), vk);
}

VulkanCommandFence::~VulkanCommandFence() {
  DestroyIfMade(vkDestroyFence, device->vk, vk);
}

VulkanCommandSemaphore::VulkanCommandSemaphore(VulkanDevice* device) : device(device) {
  VkSemaphoreCreateInfo semaphoreInfo = {};
  semaphoreInfo.sType = VK_STRUCTURE_TYPE_SEMAPHORE_CREATE_INFO;
  Created("vkCreateSemaphore", vkCreateSemaphore(device->vk, &semaphoreInfo, nullptr, &vk), vk);
}

VulkanCommandSemaphore::~VulkanCommandSemaphore() {
  DestroyIfMade(vkDestroySemaphore, device->vk, vk);
}

// === command lists ==========================================================

// A list whose pool or command buffer was refused keeps a null command buffer
// and is not to be recorded into: nothing says what its operations would do
// without one, and its owner sees the missing handle as with every object
// whose native creation failed.
VulkanCommandList::VulkanCommandList(const VulkanCommandQueue* queue) : queue(queue) {
  // Each list has a pool of its own. Vulkan requires that access to a pool and its command buffers
  // be kept to one thread at a time, so separate pools let different lists be recorded on
  // different threads.
  VulkanDevice* dev = queue->device;
  VkCommandPoolCreateInfo poolInfo = {};
  poolInfo.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
  // Lets the single command buffer be reset by itself, which begin() does each time.
  poolInfo.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  poolInfo.queueFamilyIndex = queue->familyIndex;
  if (!Created("vkCreateCommandPool", vkCreateCommandPool(dev->vk, &poolInfo, nullptr, &commandPool),
               commandPool)) {
    return;
  }
  VkCommandBufferAllocateInfo allocateInfo = {};
  allocateInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
  allocateInfo.commandPool = commandPool;
  allocateInfo.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  allocateInfo.commandBufferCount = 1;
  Created("vkAllocateCommandBuffers", vkAllocateCommandBuffers(dev->vk, &allocateInfo, &vk), vk);
}

VulkanCommandList::~VulkanCommandList() {
  VulkanDevice* dev = device();
  if (vk != VK_NULL_HANDLE) {
    // The buffer is given back before its pool is destroyed. The GPU must have finished with the
    // list by then.
    vkFreeCommandBuffers(dev->vk, commandPool, 1, &vk);
  }
  DestroyIfMade(vkDestroyCommandPool, dev->vk, commandPool);
}

VulkanDevice* VulkanCommandList::device() const { return queue->device; }

void VulkanCommandList::begin() {
  // A reset command buffer remembers no state, so the records of what is bound are dropped with
  // it. A cache left valid would filter out the first bind of the new recording and leave it with
  // nothing bound.
  indexBufferCache.valid = false;
  vertexBufferCache.validMask = 0;
  viewportCache.valid = false;
  scissorCache.valid = false;
  depthBiasCache.valid = false;
  boundGraphicsPipeline = VK_NULL_HANDLE;
  boundComputePipeline = VK_NULL_HANDLE;
  // Releases the 16-bit index copies of the previous recording. They are read by the GPU while
  // that recording runs, so begin() must not be called before its submission has finished; waiting
  // on the fence ensures that.
  widenedIndexBuffers.clear();
  vkResetCommandBuffer(vk, 0);
  VkCommandBufferBeginInfo beginInfo = {};
  beginInfo.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  // Each recording is submitted once and then recorded anew, which is what this flag promises to
  // the driver.
  beginInfo.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  const VkResult res = vkBeginCommandBuffer(vk, &beginInfo);
  if (res != VK_SUCCESS) {
    PrintFailure("vkBeginCommandBuffer", res);
  }
}

void VulkanCommandList::end() {
  // A command buffer may not end inside a render pass, and the last draw leaves one open.
  endActiveRenderPass();
  const VkResult res = vkEndCommandBuffer(vk);
  if (res != VK_SUCCESS) {
    PrintFailure("vkEndCommandBuffer", res);
    return;
  }
  // Framebuffer and layouts do not carry over into the next recording: after begin() they have to
  // be set again before draws, descriptor sets or push constants use them. If ending failed, they
  // stay as they were.
  targetFramebuffer = nullptr;
  activeComputePipelineLayout = nullptr;
  activeGraphicsPipelineLayout = nullptr;
  activeRaytracingPipelineLayout = nullptr;
}

// Opens the pass on the first draw or clear after a framebuffer was set, and does nothing while
// one is open. Barriers, copies and setFramebuffer close it, so a pass may be split into several.
// Nothing is lost by that, as attachments are loaded and stored and their layouts do not change,
// but each split costs time, so barriers are best grouped before the draws.
void VulkanCommandList::checkActiveRenderPass() {
  if (activeRenderPass != VK_NULL_HANDLE) {
    return;
  }
  assert(targetFramebuffer != nullptr && "a framebuffer is set before the first draw or clear");
  VkRenderPassBeginInfo beginInfo = {};
  beginInfo.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
  beginInfo.renderPass = targetFramebuffer->renderPass;
  beginInfo.framebuffer = targetFramebuffer->vk;
  // The area covers the whole framebuffer from the origin; viewport and scissor do the narrowing.
  beginInfo.renderArea.extent = {targetFramebuffer->width, targetFramebuffer->height};
  vkCmdBeginRenderPass(vk, &beginInfo, VK_SUBPASS_CONTENTS_INLINE);
  activeRenderPass = targetFramebuffer->renderPass;
}

void VulkanCommandList::endActiveRenderPass() {
  if (activeRenderPass != VK_NULL_HANDLE) {
    vkCmdEndRenderPass(vk);
    activeRenderPass = VK_NULL_HANDLE;
  }
}

void VulkanCommandList::barriers(RenderBarrierStages stages, const RenderBufferBarrier* bufferBarriersIn,
                                 uint32_t bufferBarriersCount, const RenderTextureBarrier* textureBarriersIn,
                                 uint32_t textureBarriersCount) {
  // A call without barriers has two readings: as the renderer's use of the
  // interface states the operation, it ends an open render pass first and
  // records a pipeline barrier only when there is one; as the command list
  // states what it relies on, a call with no barriers at all does nothing
  // and leaves the render pass open. The command list's reading holds: the
  // list's render-pass handling is built on it, and no caller asks an empty
  // call to end the pass.
  if (bufferBarriersCount == 0 && textureBarriersCount == 0) {
    return;
  }
  // The render passes made here declare no dependency on themselves, so a barrier cannot be
  // recorded inside one.
  endActiveRenderPass();
  const bool precise = g_preciseBarriers.load(std::memory_order_relaxed);
  const bool raytracing = device()->capabilities.raytracing;
  VkPipelineStageFlags srcStages = 0;
  // The destination stages are shared by the whole call, while the source stages are gathered
  // below from what each resource was last used in.
  const VkPipelineStageFlags dstStages = BarrierStageMask(stages, false, raytracing);
  bufferBarriers.clear();
  imageBarriers.clear();
  for (uint32_t i = 0; i < bufferBarriersCount; i++) {
    auto* buffer = static_cast<VulkanBuffer*>(bufferBarriersIn[i].buffer);
    const RenderBufferAccessBits access = bufferBarriersIn[i].access;
    VkBufferMemoryBarrier barrier = {};
    barrier.sType = VK_STRUCTURE_TYPE_BUFFER_MEMORY_BARRIER;
    barrier.srcAccessMask = kFullAccess;
    barrier.dstAccessMask = kFullAccess;
    if (precise) {
      // Has to run before the buffer's stored stages and access are replaced further down, as it
      // derives the source mask from them.
      BufferBarrierAccess(buffer, stages, access, barrier.srcAccessMask, barrier.dstAccessMask);
    }
    // No ownership moves between queue families. With exclusive sharing, contents that have to
    // survive a change to a queue of another family are not covered by these barriers.
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.buffer = buffer->vk;
    barrier.offset = 0;
    barrier.size = buffer->desc.size;
    bufferBarriers.push_back(barrier);
    // The wait covers the union of all earlier uses. If one resource was last used by COPY and
    // another by COMPUTE, the single barrier waits for both.
    srcStages |= BarrierStageMask(buffer->barrierStages, true, raytracing);
    // The tracked state changes while recording and not when the GPU runs. It is right only if
    // lists are submitted in the order in which they were recorded, and two threads must not
    // record barriers for the same resource at once.
    buffer->barrierStages = stages;
    // An access of 0 leaves the use open, so it is remembered as a read and a write; the next
    // precise barrier then counts a possible write.
    buffer->barrierAccess = access != 0 ? access : (RenderBufferAccess::READ | RenderBufferAccess::WRITE);
  }
  for (uint32_t i = 0; i < textureBarriersCount; i++) {
    auto* texture = static_cast<VulkanTexture*>(textureBarriersIn[i].texture);
    const RenderTextureLayout layout = textureBarriersIn[i].layout;
    VkImageMemoryBarrier barrier = {};
    barrier.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
    barrier.srcAccessMask = kFullAccess;
    barrier.dstAccessMask = kFullAccess;
    if (precise) {
      TextureBarrierAccess(texture->textureLayout, layout, stages, barrier.srcAccessMask, barrier.dstAccessMask);
    }
    // The layout recorded by the previous barrier is taken as the current one. A texture whose
    // recorded layout has no Vulkan equivalent starts from UNDEFINED, which may discard its
    // contents.
    barrier.oldLayout = toImageLayout(texture->textureLayout);
    barrier.newLayout = toImageLayout(layout);
    barrier.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
    barrier.image = texture->vk;
    // The barrier covers all mip levels and layers, because one textureLayout member stands for
    // the entire texture. Parts of a texture cannot be kept in different layouts.
    barrier.subresourceRange.aspectMask = TextureAspect(texture);
    barrier.subresourceRange.levelCount = texture->desc.mipLevels;
    barrier.subresourceRange.layerCount = texture->desc.arraySize;
    imageBarriers.push_back(barrier);
    srcStages |= BarrierStageMask(texture->barrierStages, true, raytracing);
    texture->textureLayout = layout;
    texture->barrierStages = stages;
  }
  // One command carries all the barriers of the call, which costs the GPU less than a separate
  // wait for each.
  vkCmdPipelineBarrier(vk, srcStages, dstStages, 0, 0, nullptr, uint32_t(bufferBarriers.size()),
                       bufferBarriers.empty() ? nullptr : bufferBarriers.data(), uint32_t(imageBarriers.size()),
                       imageBarriers.empty() ? nullptr : imageBarriers.data());
}

// Vulkan allows a dispatch only outside a render pass, and this does not close one that is open.
// Record it after a barrier or a copy, which do, or before the first draw.
void VulkanCommandList::dispatch(uint32_t x, uint32_t y, uint32_t z) { vkCmdDispatch(vk, x, y, z); }

void VulkanCommandList::traceRays(uint32_t width, uint32_t height, uint32_t depth,
                                  RenderBufferReference shaderBindingTable,
                                  const RenderShaderBindingGroupsInfo& groups) {
  const VkDeviceAddress base = BufferAddress(shaderBindingTable);
  // Locates one kind of shader group inside the binding table: table address plus the group's
  // offset plus startIndex times stride. An offset of 128, a start index of 2 and a stride of 64
  // lead to 256 bytes past the table's start. A kind without entries gets address 0, which marks
  // the region as unused.
  auto region = [&](const RenderShaderBindingGroupInfo& group) {
    VkStridedDeviceAddressRegionKHR result = {};
    result.deviceAddress = group.size != 0 ? base + group.offset + uint64_t(group.startIndex) * group.stride : 0;
    result.stride = group.stride;
    result.size = group.size;
    return result;
  };
  VkStridedDeviceAddressRegionKHR rayGen = region(groups.rayGen);
  // Vulkan wants the ray generation region to hold exactly one entry, so that its size equals its
  // stride. Which of several ray generation shaders runs is therefore chosen by startIndex.
  rayGen.size = groups.rayGen.stride;
  const VkStridedDeviceAddressRegionKHR miss = region(groups.miss);
  const VkStridedDeviceAddressRegionKHR hitGroup = region(groups.hitGroup);
  const VkStridedDeviceAddressRegionKHR callable = region(groups.callable);
  vkCmdTraceRaysKHR(vk, &rayGen, &miss, &hitGroup, &callable, width, height, depth);
}

void VulkanCommandList::drawInstanced(uint32_t vertexCountPerInstance, uint32_t instanceCount,
                                      uint32_t startVertexLocation, uint32_t startInstanceLocation) {
  // Opens the render pass of the current framebuffer if none is open, so a framebuffer must have
  // been set. Pipeline, vertex buffers, viewport and scissor must also be in place by now.
  checkActiveRenderPass();
  vkCmdDraw(vk, vertexCountPerInstance, instanceCount, startVertexLocation, startInstanceLocation);
}

void VulkanCommandList::drawIndexedInstanced(uint32_t indexCountPerInstance, uint32_t instanceCount,
                                             uint32_t startIndexLocation, int32_t baseVertexLocation,
                                             uint32_t startInstanceLocation) {
  checkActiveRenderPass();
  vkCmdDrawIndexed(vk, indexCountPerInstance, instanceCount, startIndexLocation, baseVertexLocation,
                   startInstanceLocation);
}

void VulkanCommandList::setPipeline(const RenderPipeline* pipeline) {
  const auto* vulkanPipeline = static_cast<const VulkanPipeline*>(pipeline);
  // The base class records its kind, which makes the downcasts below possible without run-time
  // type information.
  switch (vulkanPipeline->type) {
    case RenderPipelineType::COMPUTE: {
      const VkPipeline handle = static_cast<const VulkanComputePipeline*>(pipeline)->vk;
      // Binding the pipeline that is already bound is skipped. Compute and graphics are tracked
      // apart because Vulkan keeps a separate binding for each, so switching between them disturbs
      // neither.
      if (handle != boundComputePipeline) {
        vkCmdBindPipeline(vk, VK_PIPELINE_BIND_POINT_COMPUTE, handle);
        boundComputePipeline = handle;
      }
      break;
    }
    case RenderPipelineType::GRAPHICS: {
      const auto* graphics = static_cast<const VulkanGraphicsPipeline*>(pipeline);
      if (graphics->vk != boundGraphicsPipeline) {
        vkCmdBindPipeline(vk, VK_PIPELINE_BIND_POINT_GRAPHICS, graphics->vk);
        boundGraphicsPipeline = graphics->vk;
        // A pipeline with a fixed depth bias overwrites the value set dynamically. The cached one
        // then no longer describes the command buffer, and the next setDepthBias has to be
        // recorded even if its values are the same.
        if (!graphics->dynamicDepthBiasEnabled) {
          depthBiasCache.valid = false;
        }
      }
      break;
    }
    case RenderPipelineType::RAYTRACING:
      vkCmdBindPipeline(vk, VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR,
                        static_cast<const VulkanRaytracingPipeline*>(pipeline)->vk);
      break;
    default:
      break;
  }
}

// Only remembered here. The compute descriptor set and push constant calls read it without a test,
// so it has to be set before them in each recording; the graphics and ray tracing layouts work the
// same way.
void VulkanCommandList::setComputePipelineLayout(const RenderPipelineLayout* pipelineLayout) {
  activeComputePipelineLayout = static_cast<const VulkanPipelineLayout*>(pipelineLayout);
}

void VulkanCommandList::setGraphicsPipelineLayout(const RenderPipelineLayout* pipelineLayout) {
  activeGraphicsPipelineLayout = static_cast<const VulkanPipelineLayout*>(pipelineLayout);
}

void VulkanCommandList::setRaytracingPipelineLayout(const RenderPipelineLayout* pipelineLayout) {
  activeRaytracingPipelineLayout = static_cast<const VulkanPipelineLayout*>(pipelineLayout);
}

// Shared by the three kinds of pipeline. The stages are the range's own limited to those of the
// kind, so a range declared for both PIXEL and COMPUTE is pushed to the compute stage alone from
// setComputePushConstants. The offset counts from the start of the range, and a size of 0 stands
// for the whole range, which goes with an offset of 0.
void VulkanCommandList::pushConstants(const VulkanPipelineLayout* layout, VkShaderStageFlags kindStages,
                                      uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) {
  const VkPushConstantRange& range = layout->pushConstantRanges[rangeIndex];
  vkCmdPushConstants(vk, layout->vk, range.stageFlags & kindStages, range.offset + offset,
                     size != 0 ? size : range.size, data);
}

void VulkanCommandList::setComputePushConstants(uint32_t rangeIndex, const void* data, uint32_t offset, uint32_t size) {
  pushConstants(activeComputePipelineLayout, VK_SHADER_STAGE_COMPUTE_BIT, rangeIndex, data, offset, size);
}

void VulkanCommandList::setGraphicsPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset,
                                                 uint32_t size) {
  pushConstants(activeGraphicsPipelineLayout, VK_SHADER_STAGE_ALL_GRAPHICS, rangeIndex, data, offset, size);
}

void VulkanCommandList::setRaytracingPushConstants(uint32_t rangeIndex, const void* data, uint32_t offset,
                                                   uint32_t size) {
  pushConstants(activeRaytracingPipelineLayout, 0x3F00, rangeIndex, data, offset, size);
}

// Shared by the setters of the three bind points. Dynamic offsets apply to the dynamic constant
// buffers of the set, one for each in binding order; the setters without offsets pass none and so
// suit sets that have no such buffers. The layout must have been set earlier in the recording.
void VulkanCommandList::bindDescriptorSet(VkPipelineBindPoint bindPoint, const VulkanPipelineLayout* layout,
                                          RenderDescriptorSet* descriptorSet, uint32_t setIndex,
                                          const uint32_t* dynamicOffsets, uint32_t dynamicOffsetsCount) {
  const VkDescriptorSet set = static_cast<VulkanDescriptorSet*>(descriptorSet)->vk;
  vkCmdBindDescriptorSets(vk, bindPoint, layout->vk, setIndex, 1, &set, dynamicOffsetsCount, dynamicOffsets);
}

void VulkanCommandList::setComputeDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
  bindDescriptorSet(VK_PIPELINE_BIND_POINT_COMPUTE, activeComputePipelineLayout, descriptorSet, setIndex, nullptr, 0);
}

void VulkanCommandList::setGraphicsDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
  bindDescriptorSet(VK_PIPELINE_BIND_POINT_GRAPHICS, activeGraphicsPipelineLayout, descriptorSet, setIndex, nullptr, 0);
}

void VulkanCommandList::setGraphicsDescriptorSetWithOffsets(RenderDescriptorSet* descriptorSet, uint32_t setIndex,
                                                            const uint32_t* dynamicOffsets,
                                                            uint32_t dynamicOffsetsCount) {
  bindDescriptorSet(VK_PIPELINE_BIND_POINT_GRAPHICS, activeGraphicsPipelineLayout, descriptorSet, setIndex,
                    dynamicOffsets, dynamicOffsetsCount);
}

void VulkanCommandList::setRaytracingDescriptorSet(RenderDescriptorSet* descriptorSet, uint32_t setIndex) {
  bindDescriptorSet(VK_PIPELINE_BIND_POINT_RAY_TRACING_KHR, activeRaytracingPipelineLayout, descriptorSet, setIndex,
                    nullptr, 0);
}

// Makes the 16-bit copy used when the device cannot bind 8-bit indices. The copy is taken while
// recording, so writes made to the source afterwards are not seen by the draw. size is in bytes
// and therefore also the number of indices. Null is returned when the source has no persistent CPU
// mapping or the copy could not be allocated.
const VulkanBuffer* VulkanCommandList::widenIndices(const VulkanBuffer* buffer, uint64_t offset, uint32_t size) {
  if (buffer->allocationInfo.pMappedData == nullptr) {
    std::fprintf(stderr, "8-bit indices need VK_EXT_index_type_uint8 or a buffer the CPU can read.\n");
    return nullptr;
  }
  RenderBufferDesc desc;
  // Two bytes for each index, so 6 indices need 12. At least 2 are asked for, because Vulkan does
  // not allow a buffer of size 0.
  desc.size = std::max<uint64_t>(2 * uint64_t(size), 2);
  desc.heapType = RenderHeapType::UPLOAD;
  desc.flags = RenderBufferFlag::INDEX;
  auto widened = std::make_unique<VulkanBuffer>(device(), nullptr, desc);
  if (widened->vk == VK_NULL_HANDLE) {
    return nullptr;
  }
  const RenderRange readRange = {offset, offset + size};
  // map() returns the start of the buffer whatever range is given, so the offset is added to the
  // result.
  const auto* source = static_cast<const uint8_t*>(const_cast<VulkanBuffer*>(buffer)->map(0, &readRange)) + offset;
  WidenIndices8To16(source, static_cast<uint16_t*>(widened->allocationInfo.pMappedData), size);
  const RenderRange writtenRange = {0, desc.size};
  // The copy keeps its persistent mapping; this call serves to flush the written bytes for memory
  // that is not host-coherent.
  widened->unmap(0, &writtenRange);
  // The list owns the copies until its next begin(), since the GPU reads them after recording has
  // finished. Moving the pointer into the vector leaves the buffer itself in place.
  widenedIndexBuffers.push_back(std::move(widened));
  return widenedIndexBuffers.back().get();
}

void VulkanCommandList::setIndexBuffer(const RenderIndexBufferView* view) {
  // A null view keeps the index buffer that is already bound.
  if (view == nullptr) {
    return;
  }
  const auto* buffer = static_cast<const VulkanBuffer*>(view->buffer.ref);
  VkBuffer handle = NativeBuffer(buffer);
  uint64_t offset = view->buffer.offset;
  // 16 bits is the default: any format other than the 32-bit and 8-bit ones handled below is
  // treated as R16_UINT.
  VkIndexType indexType = VK_INDEX_TYPE_UINT16;
  if (view->format == RenderFormat::R32_UINT) {
    indexType = VK_INDEX_TYPE_UINT32;
  } else if (view->format == RenderFormat::R8_UINT) {
    if (device()->indexTypeUint8) {
      indexType = VK_INDEX_TYPE_UINT8_EXT;
    } else {
      // Without 8-bit index buffers the indices are bound as 16-bit copies.
      const VulkanBuffer* widened = buffer != nullptr ? widenIndices(buffer, offset, view->size) : nullptr;
      if (widened == nullptr) {
        return;
      }
      handle = widened->vk;
      // The copy begins at the first index wanted, so the offset of the source no longer applies.
      // Each call makes a new copy with a new handle, so repeated 8-bit binds are not filtered by
      // the cache below; binding once for several draws saves memory.
      offset = 0;
    }
  }
  if (indexBufferCache.valid && indexBufferCache.buffer == handle && indexBufferCache.offset == offset &&
      indexBufferCache.indexType == indexType) {
    return;
  }
  // Recorded only when buffer, offset or type differs from what the cache holds.
  vkCmdBindIndexBuffer(vk, handle, offset, indexType);
  indexBufferCache = {handle, offset, indexType, true};
}

void VulkanCommandList::setVertexBuffers(uint32_t startSlot, const RenderVertexBufferView* views, uint32_t viewCount,
                                         const RenderInputSlot*) {
  if (views == nullptr || viewCount == 0) {
    return;
  }
  constexpr uint32_t kCachedSlots = 16;
  std::vector<VkBuffer>& manyBuffers = xrt::base::PerThread<std::vector<VkBuffer>, struct ManyBuffersScratch>();
  std::vector<VkDeviceSize>& manyOffsets = xrt::base::PerThread<std::vector<VkDeviceSize>, struct ManyOffsetsScratch>();
  VkBuffer stackBuffers[kCachedSlots];
  VkDeviceSize stackOffsets[kCachedSlots];
  VkBuffer* buffers = stackBuffers;
  VkDeviceSize* offsets = stackOffsets;
  // Up to sixteen views fit into the stack arrays; larger calls use per-thread vectors. These are
  // only resized and not cleared, because the loop below overwrites the first viewCount entries.
  if (viewCount > kCachedSlots) {
    manyBuffers.resize(viewCount);
    manyOffsets.resize(viewCount);
    buffers = manyBuffers.data();
    offsets = manyOffsets.data();
  }
  VulkanDevice* dev = device();
  // A slot without a buffer can be bound as a null handle only where the null descriptor feature
  // is enabled. Elsewhere the small buffer that the device made for this purpose stands in for it.
  const VkBuffer emptySlot = (dev->nullDescriptor || dev->nullVertexBuffer == nullptr)
                                 ? VK_NULL_HANDLE
                                 : NativeBuffer(dev->nullVertexBuffer.get());
  for (uint32_t i = 0; i < viewCount; i++) {
    buffers[i] = views[i].buffer.ref != nullptr ? NativeBuffer(views[i].buffer.ref) : emptySlot;
    offsets[i] = views[i].buffer.offset;
  }
  // The cache covers slots 0 to 15, and a call takes part only if all of its slots lie inside:
  // start 14 with 2 views does, start 14 with 3 does not. This also keeps the shifts and array
  // indices below in range.
  const bool allCached = startSlot + viewCount <= kCachedSlots;
  if (allCached) {
    // The call is skipped only if each slot is valid and holds the same buffer and offset. One
    // difference records the whole call again, which is simpler than binding just the slots that
    // changed.
    bool same = true;
    for (uint32_t i = 0; i < viewCount && same; i++) {
      const uint32_t slot = startSlot + i;
      same = (vertexBufferCache.validMask & (1u << slot)) && vertexBufferCache.buffers[slot] == buffers[i] &&
             vertexBufferCache.offsets[slot] == offsets[i];
    }
    if (same) {
      return;
    }
  }
  vkCmdBindVertexBuffers(vk, startSlot, viewCount, buffers, offsets);
  if (allCached) {
    for (uint32_t i = 0; i < viewCount; i++) {
      const uint32_t slot = startSlot + i;
      vertexBufferCache.buffers[slot] = buffers[i];
      vertexBufferCache.offsets[slot] = offsets[i];
      vertexBufferCache.validMask |= 1u << slot;
    }
    return;
  }
  // A bind that runs past slot 16 caches nothing, as the list is meant to;
  // but it has replaced what its slots below 16 held, so their entries are
  // forgotten: kept, they would filter out a later bind of the buffer they
  // name while another one is bound there.
  for (uint32_t slot = startSlot; slot < kCachedSlots; slot++) {
    vertexBufferCache.validMask &= ~(1u << slot);
  }
}

void VulkanCommandList::setViewports(const RenderViewport* viewports, uint32_t count) {
  auto toVulkan = [](const RenderViewport& viewport) {
    return VkViewport{viewport.x, viewport.y, viewport.width, viewport.height, viewport.minDepth, viewport.maxDepth};
  };
  // Reads the first element even for a count of 0, so the array must hold at least one viewport.
  if (count < 2) {
    const VkViewport viewport = toVulkan(viewports[0]);
    // Compared bit by bit. Six floats leave no padding, so equal bytes mean equal viewports;
    // values that are equal with different bits, such as 0 and -0, merely cause one redundant
    // command.
    if (viewportCache.valid && std::memcmp(&viewportCache.viewport, &viewport, sizeof(viewport)) == 0) {
      return;
    }
    vkCmdSetViewport(vk, 0, 1, &viewport);
    viewportCache.viewport = viewport;
    viewportCache.valid = true;
    return;
  }
  std::vector<VkViewport>& many = xrt::base::PerThread<std::vector<VkViewport>, struct ManyScratch>();
  many.clear();
  for (uint32_t i = 0; i < count; i++) {
    many.push_back(toVulkan(viewports[i]));
  }
  vkCmdSetViewport(vk, 0, count, many.data());
  // The cache can describe a single viewport, so after several were set it is dropped and the next
  // single one is recorded without comparison.
  viewportCache.valid = false;
}

namespace {

// Right and bottom are exclusive, so the extent is a plain difference: left 10, top 20, right 110,
// bottom 70 become offset (10, 20) and extent 100 x 50. The right edge must not lie left of the
// left one, nor the bottom above the top, as the difference would wrap to a huge unsigned extent.
VkRect2D toVulkanRect(const RenderRect& rect) {
  return VkRect2D{{rect.left, rect.top}, {uint32_t(rect.right - rect.left), uint32_t(rect.bottom - rect.top)}};
}

}  // namespace

void VulkanCommandList::setScissors(const RenderRect* scissorRects, uint32_t count) {
  if (count < 2) {
    // Mirrors setViewports: one rectangle goes through the cache, and several are recorded
    // directly and invalidate it.
    const VkRect2D rect = toVulkanRect(scissorRects[0]);
    if (scissorCache.valid && std::memcmp(&scissorCache.rect, &rect, sizeof(rect)) == 0) {
      return;
    }
    vkCmdSetScissor(vk, 0, 1, &rect);
    scissorCache.rect = rect;
    scissorCache.valid = true;
    return;
  }
  std::vector<VkRect2D>& many = xrt::base::PerThread<std::vector<VkRect2D>, struct ManyScratch>();
  many.clear();
  for (uint32_t i = 0; i < count; i++) {
    many.push_back(toVulkanRect(scissorRects[i]));
  }
  vkCmdSetScissor(vk, 0, count, many.data());
  scissorCache.valid = false;
}

void VulkanCommandList::setFramebuffer(const RenderFramebuffer* framebuffer) {
  // Closes the pass even if the same framebuffer is set again. The new pass opens with the next
  // draw or clear, so barriers for the new targets can be recorded right after this call.
  endActiveRenderPass();
  targetFramebuffer = static_cast<const VulkanFramebuffer*>(framebuffer);
}

void VulkanCommandList::setDepthBias(float depthBias, float depthBiasClamp, float slopeScaledDepthBias) {
  // Compares the bits of the three values with the last ones recorded. setPipeline invalidates the
  // cache when it binds a pipeline with a fixed bias.
  if (depthBiasCache.valid && std::memcmp(&depthBiasCache.constantFactor, &depthBias, 4) == 0 &&
      std::memcmp(&depthBiasCache.clamp, &depthBiasClamp, 4) == 0 &&
      std::memcmp(&depthBiasCache.slopeFactor, &slopeScaledDepthBias, 4) == 0) {
    return;
  }
  vkCmdSetDepthBias(vk, depthBias, depthBiasClamp, slopeScaledDepthBias);
  depthBiasCache = {depthBias, depthBiasClamp, slopeScaledDepthBias, true};
}

void VulkanCommandList::setStencilReference(uint32_t stencilReference) {
  // Recorded each time, without a cache, and for both faces. It takes effect with pipelines that
  // declare the reference dynamic, meaning stencil enabled and dynamicStencilReferenceEnabled set.
  vkCmdSetStencilReference(vk, VK_STENCIL_FACE_FRONT_AND_BACK, stencilReference);
}

namespace {

// The clear rectangles of a clear: the whole framebuffer without rectangles.
const VkClearRect* ClearRects(const VulkanFramebuffer* framebuffer, const RenderRect* rects, uint32_t count,
                              uint32_t& outCount) {
  // The pointer returned leads into this per-thread list, so it holds until the next clear
  // recorded on the same thread; both callers use it at once.
  std::vector<VkClearRect>& clearRects = xrt::base::PerThread<std::vector<VkClearRect>, struct ClearRectsScratch>();
  clearRects.clear();
  if (count == 0) {
    clearRects.push_back({{{0, 0}, {framebuffer->width, framebuffer->height}}, 0, 1});
  } else {
    for (uint32_t i = 0; i < count; i++) {
      clearRects.push_back({toVulkanRect(rects[i]), 0, 1});
    }
  }
  outCount = uint32_t(clearRects.size());
  return clearRects.data();
}

}  // namespace

void VulkanCommandList::clearColor(uint32_t attachmentIndex, RenderColor color, const RenderRect* clearRects,
                                   uint32_t clearRectsCount) {
  // Clears are recorded as commands inside the pass, because its load operations keep the old
  // contents. That also allows a clear in the middle of a pass and one limited to rectangles.
  checkActiveRenderPass();
  VkClearAttachment attachment = {};
  attachment.aspectMask = VK_IMAGE_ASPECT_COLOR_BIT;
  // Counts the colour attachments of the current framebuffer in the order in which it was created.
  attachment.colorAttachment = attachmentIndex;
  attachment.clearValue.color.float32[0] = color.red;
  attachment.clearValue.color.float32[1] = color.green;
  attachment.clearValue.color.float32[2] = color.blue;
  attachment.clearValue.color.float32[3] = color.alpha;
  uint32_t rectCount = 0;
  const VkClearRect* rects = ClearRects(targetFramebuffer, clearRects, clearRectsCount, rectCount);
  vkCmdClearAttachments(vk, 1, &attachment, rectCount, rects);
}

void VulkanCommandList::clearDepthStencil(bool clearDepth, bool clearStencil, float depthValue, uint32_t stencilValue,
                                          const RenderRect* clearRects, uint32_t clearRectsCount) {
  checkActiveRenderPass();
  VkClearAttachment attachment = {};
  // Depth and stencil can be cleared separately. At least one of the two has to be asked for, as
  // Vulkan does not accept a clear without any aspect.
  if (clearDepth) attachment.aspectMask |= VK_IMAGE_ASPECT_DEPTH_BIT;
  if (clearStencil) attachment.aspectMask |= VK_IMAGE_ASPECT_STENCIL_BIT;
  attachment.clearValue.depthStencil.depth = depthValue;
  // The stencil formats used here hold 8 bits, so higher bits are dropped: 0x1FF clears to 0xFF.
  attachment.clearValue.depthStencil.stencil = stencilValue & 0xFF;
  uint32_t rectCount = 0;
  const VkClearRect* rects = ClearRects(targetFramebuffer, clearRects, clearRectsCount, rectCount);
  vkCmdClearAttachments(vk, 1, &attachment, rectCount, rects);
}

void VulkanCommandList::copyBufferRegion(RenderBufferReference dstBuffer, RenderBufferReference srcBuffer,
                                         uint64_t size) {
  // Vulkan allows transfer commands only outside a render pass. The same holds for each copy and
  // resolve below, so all of them begin this way, and the next draw opens the pass again.
  endActiveRenderPass();
  const VkBufferCopy region = {srcBuffer.offset, dstBuffer.offset, size};
  vkCmdCopyBuffer(vk, NativeBuffer(srcBuffer.ref), NativeBuffer(dstBuffer.ref), 1, &region);
}

void VulkanCommandList::copyBuffer(const RenderBuffer* dstBuffer, const RenderBuffer* srcBuffer) {
  endActiveRenderPass();
  // The destination's size is the amount copied, so the source must be at least as large.
  const VkBufferCopy region = {0, 0, static_cast<const VulkanBuffer*>(dstBuffer)->desc.size};
  vkCmdCopyBuffer(vk, NativeBuffer(srcBuffer), NativeBuffer(dstBuffer), 1, &region);
}

namespace {

// Describes how the texels lie in the buffer. Vulkan counts the row length and image height in
// texels, not bytes, and for block-compressed formats both have to be whole 4x4 blocks: a row of
// 10 and a height of 6 become 12 and 8. The caller fills in the image side.
VkBufferImageCopy FootprintRegion(const RenderCopyLocation& footprint, const VulkanTexture* texture) {
  const auto& placed = footprint.placedFootprint;
  const bool blocks = isBlockCompressed(texture->desc.format);
  VkBufferImageCopy region = {};
  region.bufferOffset = placed.offset;
  region.bufferRowLength = blocks ? uint32_t(RoundUp(placed.rowWidth, 4)) : placed.rowWidth;
  region.bufferImageHeight = blocks ? uint32_t(RoundUp(placed.height, 4)) : placed.height;
  return region;
}

}  // namespace

void VulkanCommandList::copyTextureRegion(const RenderCopyLocation& dstLocation, const RenderCopyLocation& srcLocation,
                                          uint32_t dstX, uint32_t dstY, uint32_t dstZ, const RenderBox* srcBox) {
  endActiveRenderPass();
  // The two location types select the command: buffer to texture, texture to buffer or texture to
  // texture. A pair of two footprints matches no branch and records nothing.
  if (dstLocation.type == RenderCopyLocationType::SUBRESOURCE &&
      srcLocation.type == RenderCopyLocationType::PLACED_FOOTPRINT) {
    const auto* dst = static_cast<const VulkanTexture*>(dstLocation.texture);
    VkBufferImageCopy region = FootprintRegion(srcLocation, dst);
    region.imageSubresource = {TextureAspect(dst), dstLocation.subresource.mipLevel, dstLocation.subresource.arrayIndex,
                               1};
    region.imageOffset = {int32_t(dstX), int32_t(dstY), int32_t(dstZ)};
    region.imageExtent = {srcLocation.placedFootprint.width, srcLocation.placedFootprint.height,
                          srcLocation.placedFootprint.depth};
    // The texture is taken to be in the layout that the last barrier recorded for it, so it must
    // have been moved to COPY_DEST, or to GENERAL, beforehand.
    vkCmdCopyBufferToImage(vk, NativeBuffer(srcLocation.buffer), dst->vk, toImageLayout(dst->textureLayout), 1,
                           &region);
  } else if (dstLocation.type == RenderCopyLocationType::PLACED_FOOTPRINT &&
             srcLocation.type == RenderCopyLocationType::SUBRESOURCE) {
    const auto* src = static_cast<const VulkanTexture*>(srcLocation.texture);
    // The destination is a buffer, so its footprint alone decides where the data goes; dstX, dstY
    // and dstZ play no part in this branch.
    VkBufferImageCopy region = FootprintRegion(dstLocation, src);
    region.imageSubresource = {TextureAspect(src), srcLocation.subresource.mipLevel, srcLocation.subresource.arrayIndex,
                               1};
    // A box selects part of the source, with exclusive right, bottom and back edges. Without one
    // the copy starts at the origin and takes the footprint's size.
    if (srcBox != nullptr) {
      region.imageOffset = {srcBox->left, srcBox->top, srcBox->front};
      region.imageExtent = {uint32_t(srcBox->right - srcBox->left), uint32_t(srcBox->bottom - srcBox->top),
                            uint32_t(srcBox->back - srcBox->front)};
    } else {
      region.imageExtent = {dstLocation.placedFootprint.width, dstLocation.placedFootprint.height,
                            dstLocation.placedFootprint.depth};
    }
    vkCmdCopyImageToBuffer(vk, src->vk, toImageLayout(src->textureLayout), NativeBuffer(dstLocation.buffer), 1,
                           &region);
  } else if (dstLocation.type == RenderCopyLocationType::SUBRESOURCE &&
             srcLocation.type == RenderCopyLocationType::SUBRESOURCE) {
    const auto* dst = static_cast<const VulkanTexture*>(dstLocation.texture);
    const auto* src = static_cast<const VulkanTexture*>(srcLocation.texture);
    VkImageCopy region = {};
    region.srcSubresource = {TextureAspect(src), srcLocation.subresource.mipLevel, srcLocation.subresource.arrayIndex,
                             1};
    region.dstSubresource = {TextureAspect(dst), dstLocation.subresource.mipLevel, dstLocation.subresource.arrayIndex,
                             1};
    region.dstOffset = {int32_t(dstX), int32_t(dstY), int32_t(dstZ)};
    if (srcBox != nullptr) {
      region.srcOffset = {srcBox->left, srcBox->top, srcBox->front};
      region.extent = {uint32_t(srcBox->right - srcBox->left), uint32_t(srcBox->bottom - srcBox->top),
                       uint32_t(srcBox->back - srcBox->front)};
    } else {
      // Without a box the whole source level is copied, so the extent is that of the level and not
      // of the texture: level 2 of a 256 x 128 texture is 64 x 32.
      const uint32_t level = srcLocation.subresource.mipLevel;
      region.extent = {MipExtent(src->desc.width, level), MipExtent(src->desc.height, level),
                       MipExtent(src->desc.depth, level)};
    }
    vkCmdCopyImage(vk, src->vk, toImageLayout(src->textureLayout), dst->vk, toImageLayout(dst->textureLayout), 1,
                   &region);
  }
}

void VulkanCommandList::copyTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
  endActiveRenderPass();
  std::vector<VkImageCopy>& regions = xrt::base::PerThread<std::vector<VkImageCopy>, struct RegionsScratch>();
  const auto* dst = static_cast<const VulkanTexture*>(dstTexture);
  const auto* src = static_cast<const VulkanTexture*>(srcTexture);
  regions.clear();
  // One region for each mip level of the destination, in array layer 0. The extents come from the
  // destination as well, so the source needs at least as many levels and matching sizes.
  for (uint32_t level = 0; level < dst->desc.mipLevels; level++) {
    VkImageCopy region = {};
    region.srcSubresource = {TextureAspect(src), level, 0, 1};
    region.dstSubresource = {TextureAspect(dst), level, 0, 1};
    region.extent = {MipExtent(dst->desc.width, level), MipExtent(dst->desc.height, level),
                     MipExtent(dst->desc.depth, level)};
    regions.push_back(region);
  }
  vkCmdCopyImage(vk, src->vk, toImageLayout(src->textureLayout), dst->vk, toImageLayout(dst->textureLayout),
                 uint32_t(regions.size()), regions.data());
}

void VulkanCommandList::resolveTexture(const RenderTexture* dstTexture, const RenderTexture* srcTexture) {
  resolveTextureRegion(dstTexture, 0, 0, srcTexture, nullptr, RenderResolveMode::AVERAGE);
}

void VulkanCommandList::resolveTextureRegion(const RenderTexture* dstTexture, uint32_t dstX, uint32_t dstY,
                                             const RenderTexture* srcTexture, const RenderRect* srcRect,
                                             RenderResolveMode) {
  // Ends an open pass, as a resolve is a transfer command to Vulkan. The source must be
  // multisampled and the destination must have one sample.
  endActiveRenderPass();
  std::vector<VkImageResolve>& regions = xrt::base::PerThread<std::vector<VkImageResolve>, struct RegionsScratch>();
  const auto* dst = static_cast<const VulkanTexture*>(dstTexture);
  const auto* src = static_cast<const VulkanTexture*>(srcTexture);
  regions.clear();
  for (uint32_t level = 0; level < dst->desc.mipLevels; level++) {
    VkImageResolve region = {};
    region.srcSubresource = {TextureAspect(src), level, 0, 1};
    region.dstSubresource = {TextureAspect(dst), level, 0, 1};
    region.dstOffset = {int32_t(dstX), int32_t(dstY), 0};
    if (srcRect != nullptr) {
      // The rectangle is given in source coordinates, while dstX and dstY place the result, so a
      // resolve can move the region it covers.
      region.srcOffset = {srcRect->left, srcRect->top, 0};
      region.extent = {uint32_t(srcRect->right - srcRect->left), uint32_t(srcRect->bottom - srcRect->top),
                       dst->desc.depth};
    } else {
      region.extent = {MipExtent(dst->desc.width, level), MipExtent(dst->desc.height, level), dst->desc.depth};
    }
    regions.push_back(region);
  }
  // Both layouts are the tracked ones, so barriers must have put the source into RESOLVE_SOURCE
  // and the destination into RESOLVE_DEST before.
  vkCmdResolveImage(vk, src->vk, toImageLayout(src->textureLayout), dst->vk, toImageLayout(dst->textureLayout),
                    uint32_t(regions.size()), regions.data());
}

void VulkanCommandList::buildBottomLevelAccelerationStructure(const RenderAccelerationStructure* dst,
                                                              RenderBufferReference scratchBuffer,
                                                              const RenderBottomLevelASBuildInfo& buildInfo) {
  std::vector<VkAccelerationStructureBuildRangeInfoKHR>& ranges =
      xrt::base::PerThread<std::vector<VkAccelerationStructureBuildRangeInfoKHR>, struct RangesScratch>();
  // The bytes were laid out by fillBottomLevelBuildInfo: geometryCount native descriptions
  // followed by as many 32-bit triangle counts. The two functions have to agree on this layout.
  // The descriptions hold GPU addresses of the vertex and index buffers, which must still be alive
  // when the build runs.
  const auto* geometries = reinterpret_cast<const VkAccelerationStructureGeometryKHR*>(buildInfo.buildData.data());
  // The per-mesh triangle counts follow the geometry descriptions.
  const uint8_t* counts =
      buildInfo.buildData.data() + sizeof(VkAccelerationStructureGeometryKHR) * buildInfo.geometryCount;
  ranges.clear();
  for (uint32_t i = 0; i < buildInfo.geometryCount; i++) {
    uint32_t triangleCount = 0;
    // The counts are copied out byte by byte, so the read does not depend on how the byte vector
    // is aligned or typed.
    std::memcpy(&triangleCount, counts + 4 * i, 4);
    ranges.push_back({triangleCount, 0, 0, 0});
  }
  VkAccelerationStructureBuildGeometryInfoKHR geometryInfo = {};
  geometryInfo.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR;
  geometryInfo.type = VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
  // Vulkan requires the flags and geometry of the build to match those that the sizes were queried
  // with, so both preferences travel in the build information.
  if (buildInfo.preferFastTrace) geometryInfo.flags |= VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_TRACE_BIT_KHR;
  if (buildInfo.preferFastBuild) geometryInfo.flags |= VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_BUILD_BIT_KHR;
  geometryInfo.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
  geometryInfo.dstAccelerationStructure = static_cast<const VulkanAccelerationStructure*>(dst)->vk;
  geometryInfo.geometryCount = buildInfo.geometryCount;
  geometryInfo.pGeometries = geometries;
  // The scratch buffer must offer the scratchSize that the fill function worked out, and builds
  // that may overlap on the GPU must not share a stretch of it.
  geometryInfo.scratchData.deviceAddress = BufferAddress(scratchBuffer);
  // Vulkan wants an array of pointers, one per structure built, each to that structure's ranges.
  // With a single structure the address of this one pointer serves as the array.
  const VkAccelerationStructureBuildRangeInfoKHR* rangePointer = ranges.data();
  vkCmdBuildAccelerationStructuresKHR(vk, 1, &geometryInfo, &rangePointer);
}

void VulkanCommandList::buildTopLevelAccelerationStructure(const RenderAccelerationStructure* dst,
                                                           RenderBufferReference scratchBuffer,
                                                           RenderBufferReference instancesBuffer,
                                                           const RenderTopLevelASBuildInfo& buildInfo) {
  VkAccelerationStructureGeometryKHR geometry = {};
  geometry.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR;
  geometry.geometryType = VK_GEOMETRY_TYPE_INSTANCES_KHR;
  geometry.geometry.instances.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_INSTANCES_DATA_KHR;
  // The instances are read on the GPU when the build runs. The bytes that fillTopLevelBuildInfo
  // produced must therefore have been copied into this buffer, and the bottom-level structures
  // they refer to must have been built, with barriers in between.
  geometry.geometry.instances.data.deviceAddress = BufferAddress(instancesBuffer);
  VkAccelerationStructureBuildGeometryInfoKHR geometryInfo = {};
  geometryInfo.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR;
  geometryInfo.type = VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR;
  geometryInfo.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
  geometryInfo.dstAccelerationStructure = static_cast<const VulkanAccelerationStructure*>(dst)->vk;
  geometryInfo.geometryCount = 1;
  geometryInfo.pGeometries = &geometry;
  geometryInfo.scratchData.deviceAddress = BufferAddress(scratchBuffer);
  // All instances form a single geometry, so there is one range, and its primitive count is the
  // number of instances.
  const VkAccelerationStructureBuildRangeInfoKHR range = {buildInfo.instanceCount, 0, 0, 0};
  const VkAccelerationStructureBuildRangeInfoKHR* rangePointer = &range;
  vkCmdBuildAccelerationStructuresKHR(vk, 1, &geometryInfo, &rangePointer);
}

void VulkanCommandList::resetQueryPool(const RenderQueryPool* queryPool, uint32_t queryFirstIndex,
                                       uint32_t queryCount) {
  // Queries have to be reset before they are written again. Vulkan allows this only outside a
  // render pass, and the call does not close an open one, so record it before the first draw or
  // after a barrier or copy.
  vkCmdResetQueryPool(vk, static_cast<const VulkanQueryPool*>(queryPool)->vk, queryFirstIndex, queryCount);
}

void VulkanCommandList::writeTimestamp(const RenderQueryPool* queryPool, uint32_t queryIndex) {
  // At the bottom of the pipe the time is taken once all commands recorded before have finished.
  // The difference between two such stamps around some work is thus its GPU time.
  vkCmdWriteTimestamp(vk, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, static_cast<const VulkanQueryPool*>(queryPool)->vk,
                      queryIndex);
}

// === command queues =========================================================

VulkanCommandQueue::VulkanCommandQueue(VulkanDevice* device, RenderCommandListType type) : device(device), type(type) {
  // The three types match the three roles that ChooseQueueFamilies fills, in its order. On a GPU
  // with few families several types can name the same one.
  switch (type) {
    case RenderCommandListType::DIRECT:
      familyIndex = device->queueFamilyIndices[0];
      break;
    case RenderCommandListType::COMPUTE:
      familyIndex = device->queueFamilyIndices[1];
      break;
    case RenderCommandListType::COPY:
      familyIndex = device->queueFamilyIndices[2];
      break;
    default:
      // Only the three types name a family; a queue of any other type gets
      // no device queue and cannot submit.
      return;
  }
  // A reference into the device's own table. The table is sized once when the device is created,
  // so the pointer to an entry kept below stays valid for the device's life.
  std::vector<VulkanQueue>& entries = device->queueFamilies[familyIndex];
  if (entries.empty()) {
    return;
  }
  // Spreads the queues made by callers over the device's real ones by taking the entry with the
  // fewest users. With 2, 1 and 1 users the second is chosen, since an equal number does not
  // replace an earlier choice.
  uint32_t chosen = 0;
  for (uint32_t i = 1; i < entries.size(); i++) {
    if (entries[i].virtualQueues.size() < entries[chosen].virtualQueues.size()) {
      chosen = i;
    }
  }
  queue = &entries[chosen];
  queueIndex = chosen;
  // Several queue objects can share one device queue, so the mutex belongs to the device queue and
  // is made by its first user. This registration itself takes no lock, so create and destroy
  // queues from one thread at a time.
  if (queue->mutex == nullptr) {
    queue->mutex = std::make_unique<std::mutex>();
  }
  queue->virtualQueues.insert(this);
}

VulkanCommandQueue::~VulkanCommandQueue() {
  if (queue != nullptr) {
    // Leaves the device queue free to be chosen again. Command lists and swap chains keep a
    // pointer to this object, so they must be destroyed first.
    queue->virtualQueues.erase(this);
  }
}

std::unique_ptr<RenderCommandList> VulkanCommandQueue::createCommandList() {
  return std::make_unique<VulkanCommandList>(this);
}

std::unique_ptr<RenderSwapChain> VulkanCommandQueue::createSwapChain(const RenderSwapChainDesc& desc) {
  return std::make_unique<VulkanSwapChain>(this, desc);
}

void VulkanCommandQueue::executeCommandLists(const RenderCommandList* const* commandLists, uint32_t commandListCount,
                                             RenderCommandSemaphore* const* waitSemaphores, uint32_t waitSemaphoreCount,
                                             RenderCommandSemaphore* const* signalSemaphores,
                                             uint32_t signalSemaphoreCount, RenderCommandFence* signalFence) {
  std::vector<VkCommandBuffer>& commandBuffers =
      xrt::base::PerThread<std::vector<VkCommandBuffer>, struct CommandBuffersScratch>();
  std::vector<VkSemaphore>& waits = xrt::base::PerThread<std::vector<VkSemaphore>, struct WaitsScratch>();
  std::vector<VkPipelineStageFlags>& waitStages =
      xrt::base::PerThread<std::vector<VkPipelineStageFlags>, struct WaitStagesScratch>();
  std::vector<VkSemaphore>& signals = xrt::base::PerThread<std::vector<VkSemaphore>, struct SignalsScratch>();
  commandBuffers.clear();
  waits.clear();
  waitStages.clear();
  signals.clear();
  for (uint32_t i = 0; i < commandListCount; i++) {
    commandBuffers.push_back(static_cast<const VulkanCommandList*>(commandLists[i])->vk);
  }
  for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
    waits.push_back(static_cast<const VulkanCommandSemaphore*>(waitSemaphores[i])->vk);
    // Vulkan pairs the two arrays by position, so each semaphore needs one entry here. Work in
    // earlier stages may start before the semaphore is signalled, while colour output waits; this
    // fits the acquire semaphore of a swap-chain image.
    waitStages.push_back(VK_PIPELINE_STAGE_COLOR_ATTACHMENT_OUTPUT_BIT);
  }
  for (uint32_t i = 0; i < signalSemaphoreCount; i++) {
    signals.push_back(static_cast<const VulkanCommandSemaphore*>(signalSemaphores[i])->vk);
  }
  VkSubmitInfo submitInfo = {};
  submitInfo.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submitInfo.waitSemaphoreCount = uint32_t(waits.size());
  submitInfo.pWaitSemaphores = waits.empty() ? nullptr : waits.data();
  submitInfo.pWaitDstStageMask = waitStages.empty() ? nullptr : waitStages.data();
  submitInfo.commandBufferCount = uint32_t(commandBuffers.size());
  submitInfo.pCommandBuffers = commandBuffers.empty() ? nullptr : commandBuffers.data();
  submitInfo.signalSemaphoreCount = uint32_t(signals.size());
  submitInfo.pSignalSemaphores = signals.empty() ? nullptr : signals.data();
  auto* fence = static_cast<VulkanCommandFence*>(signalFence);
  VkResult res;
  {
    // Vulkan requires that a queue be used by one thread at a time, and other queue objects may
    // share this one. present() takes the same mutex.
    std::lock_guard<std::mutex> lock(*queue->mutex);
    res = vkQueueSubmit(queue->vk, 1, &submitInfo, fence != nullptr ? fence->vk : VK_NULL_HANDLE);
  }
  if (res != VK_SUCCESS) {
    PrintFailure("vkQueueSubmit", res);
    return;
  }
  if (fence != nullptr) {
    // Marked only after the submission was accepted, so a wait on the fence has something that
    // will signal it.
    fence->pending = true;
  }
}

void VulkanCommandQueue::waitForCommandFence(RenderCommandFence* fence) {
  auto* vulkanFence = static_cast<VulkanCommandFence*>(fence);
  // A fence whose submission was refused will never be signalled: waiting
  // for it without a timeout, as for a fence in flight, would stop the
  // waiting thread for good. Such a wait returns at once and leaves the
  // fence unsignalled.
  if (!vulkanFence->pending) {
    return;
  }
  // Blocks without a timeout until the GPU has finished the submission that named this fence.
  VkResult res = vkWaitForFences(device->vk, 1, &vulkanFence->vk, VK_TRUE, UINT64_MAX);
  if (res != VK_SUCCESS) {
    PrintFailure("vkWaitForFences", res);
    return;
  }
  vulkanFence->pending = false;
  // The fence has to be unsignalled before it can be submitted again, so it is reset here at once.
  // A second wait without a submission in between finds pending false and returns.
  vkResetFences(device->vk, 1, &vulkanFence->vk);
}

// === swap chains ============================================================

VulkanSwapChain::VulkanSwapChain(VulkanCommandQueue* commandQueue, const RenderSwapChainDesc& desc)
    : window(desc.window),
      format(desc.format),
      textureCount(desc.textureCount),
      presentWait(desc.presentWait),
      maxFrameLatency(desc.maxFrameLatency),
      commandQueue(commandQueue) {
  VulkanDevice* device = commandQueue->device;
  // The constructor prepares the surface, the image count and the format but makes no swap chain;
  // the first successful resize() does. Each early return leaves the format unset, and resize()
  // then refuses to go on.
  surface = CreateWindowSurface(device->renderInterface->instance, window);
  if (surface == VK_NULL_HANDLE) {
    return;
  }
  VkBool32 presentSupported = VK_FALSE;
  // Whether a family can present depends on the surface, so this can be asked only once the
  // surface exists.
  VkResult res = vkGetPhysicalDeviceSurfaceSupportKHR(device->physicalDevice, commandQueue->familyIndex, surface,
                                                      &presentSupported);
  if (res != VK_SUCCESS) {
    PrintFailure("vkGetPhysicalDeviceSurfaceSupportKHR", res);
    return;
  }
  if (!presentSupported) {
    std::fprintf(stderr, "Command queue does not support present.\n");
    return;
  }
  VkSurfaceCapabilitiesKHR surfaceCapabilities = {};
  vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device->physicalDevice, surface, &surfaceCapabilities);
  // Opaque is preferred, so that the window does not blend with what lies behind it; inherit
  // leaves the choice to the window system.
  if (surfaceCapabilities.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR) {
    pickedAlphaFlag = VK_COMPOSITE_ALPHA_OPAQUE_BIT_KHR;
  } else if (surfaceCapabilities.supportedCompositeAlpha & VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR) {
    pickedAlphaFlag = VK_COMPOSITE_ALPHA_INHERIT_BIT_KHR;
  } else {
    std::fprintf(stderr, "No known supported alpha compositing mode\n");
    return;
  }
  const uint32_t minImages = surfaceCapabilities.minImageCount;
  // A maximum of 0 means that the surface sets no limit. A request for 2 images on a surface with
  // a minimum of 3 gives 3; a request for 3 within 2 to 8 stays 3.
  const uint32_t maxImages =
      surfaceCapabilities.maxImageCount == 0 ? UINT32_MAX : std::max(surfaceCapabilities.maxImageCount, minImages);
  textureCount = std::clamp(textureCount, minImages, maxImages);

  uint32_t formatCount = 0;
  // The usual two calls: the first gives the number, the second fills the list. The present modes
  // are read the same way.
  vkGetPhysicalDeviceSurfaceFormatsKHR(device->physicalDevice, surface, &formatCount, nullptr);
  std::vector<VkSurfaceFormatKHR> surfaceFormats(formatCount);
  vkGetPhysicalDeviceSurfaceFormatsKHR(device->physicalDevice, surface, &formatCount, surfaceFormats.data());
  uint32_t modeCount = 0;
  vkGetPhysicalDeviceSurfacePresentModesKHR(device->physicalDevice, surface, &modeCount, nullptr);
  std::vector<VkPresentModeKHR> presentModes(modeCount);
  vkGetPhysicalDeviceSurfacePresentModesKHR(device->physicalDevice, surface, &modeCount, presentModes.data());
  immediatePresentModeSupported =
      std::find(presentModes.begin(), presentModes.end(), VK_PRESENT_MODE_IMMEDIATE_KHR) != presentModes.end();

  // The exact format has to be offered, as no other one is substituted. Of several entries with
  // this format the first is taken, together with its colour space.
  const VkFormat wanted = toVulkanFormat(format);
  const auto found = std::find_if(surfaceFormats.begin(), surfaceFormats.end(),
                                  [wanted](const VkSurfaceFormatKHR& candidate) { return candidate.format == wanted; });
  if (found == surfaceFormats.end()) {
    std::fprintf(stderr, "No compatible surface formats were found.\n");
    return;
  }
  pickedSurfaceFormat = *found;
  // Starts with FIFO, the one present mode that Vulkan guarantees. immediatePresentModeSupported
  // must be known by now, as setVsyncEnabled looks at it.
  setVsyncEnabled(true);
}

VulkanSwapChain::~VulkanSwapChain() {
  // The order matters: views before the images they show, the swap chain that owns those images
  // next, and the surface last, since it must outlive the swap chain. The texture objects have
  // nothing left to release when they are cleared.
  releaseImageViews();
  VulkanDevice* device = commandQueue->device;
  DestroyIfMade(vkDestroySwapchainKHR, device->vk, vk);
  DestroyIfMade(vkDestroySurfaceKHR, device->renderInterface->instance, surface);
  textures.clear();
}

void VulkanSwapChain::releaseImageViews() {
  for (std::unique_ptr<VulkanTexture>& texture : textures) {
    if (texture != nullptr && texture->imageView != VK_NULL_HANDLE) {
      // The view is nulled after it is destroyed, so the texture's own destructor does not destroy
      // it a second time.
      vkDestroyImageView(commandQueue->device->vk, texture->imageView, nullptr);
      texture->imageView = VK_NULL_HANDLE;
    }
  }
}

void VulkanSwapChain::destroySwapChain() {
  releaseImageViews();
  // Pointers that getTexture handed out, and framebuffers built on those textures, are dead after
  // this and have to be made anew.
  textures.clear();
  DestroyIfMade(vkDestroySwapchainKHR, commandQueue->device->vk, vk);
}

bool VulkanSwapChain::resize() {
  VulkanDevice* device = commandQueue->device;
  // A swap chain whose creation stopped early has no surface or no format:
  // going on would ask a missing surface for its capabilities and create a
  // swap chain of no format. It stays without a swap chain instead.
  if (surface == VK_NULL_HANDLE || pickedSurfaceFormat.format == VK_FORMAT_UNDEFINED) {
    return false;
  }
  // Stores the new size in the members even when it is zero. A minimised window thus makes
  // isEmpty() true and returns false here, while the old swap chain is kept for later.
  GetWindowClientSize(window, device->physicalDevice, surface, width, height);
  if (width == 0 || height == 0) {
    return false;
  }
  // From here on the old images lose their views, so the GPU must have finished all work that uses
  // them. Waiting for the frames in flight is up to the caller.
  releaseImageViews();
  VkSurfaceCapabilitiesKHR surfaceCapabilities = {};
  vkGetPhysicalDeviceSurfaceCapabilitiesKHR(device->physicalDevice, surface, &surfaceCapabilities);
  // The client size may lie outside what the surface accepts, and Vulkan rejects an extent beyond
  // these limits.
  width = std::clamp(width, surfaceCapabilities.minImageExtent.width, surfaceCapabilities.maxImageExtent.width);
  height = std::clamp(height, surfaceCapabilities.minImageExtent.height, surfaceCapabilities.maxImageExtent.height);

  createInfo = {};
  createInfo.sType = VK_STRUCTURE_TYPE_SWAPCHAIN_CREATE_INFO_KHR;
  createInfo.surface = surface;
  createInfo.minImageCount = textureCount;
  createInfo.imageFormat = pickedSurfaceFormat.format;
  createInfo.imageColorSpace = pickedSurfaceFormat.colorSpace;
  createInfo.imageExtent = {width, height};
  createInfo.imageArrayLayers = 1;
  // The images can be rendered to, sampled and copied into. Copying out of them was not asked for,
  // so a swap-chain texture cannot serve as the source of a copy.
  createInfo.imageUsage =
      VK_IMAGE_USAGE_COLOR_ATTACHMENT_BIT | VK_IMAGE_USAGE_SAMPLED_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;
  createInfo.imageSharingMode = VK_SHARING_MODE_EXCLUSIVE;
  createInfo.preTransform = VK_SURFACE_TRANSFORM_IDENTITY_BIT_KHR;
  createInfo.compositeAlpha = pickedAlphaFlag;
  // The mode last requested through setVsyncEnabled takes effect here. It is noted as the created
  // mode further down, which is what needsResize compares.
  createInfo.presentMode = requiredPresentMode;
  createInfo.clipped = VK_TRUE;
  // Handing over the old swap chain lets the driver reuse its resources; on the first call it is
  // null.
  createInfo.oldSwapchain = vk;
  VkSwapchainKHR newSwapChain = VK_NULL_HANDLE;
  VkResult res = vkCreateSwapchainKHR(device->vk, &createInfo, nullptr, &newSwapChain);
  // The old swap chain is retired by the call whether or not it succeeded.
  // Kept after a failure, it would be handed to the next resize as the old
  // swap chain once more, which Vulkan forbids for a retired one: so it goes
  // either way, and the textures that wrapped its images go with it.
  destroySwapChain();
  if (res != VK_SUCCESS) {
    PrintFailure("vkCreateSwapchainKHR", res);
    return false;
  }
  vk = newSwapChain;
  createdPresentMode = requiredPresentMode;

  uint32_t imageCount = 0;
  vkGetSwapchainImagesKHR(device->vk, vk, &imageCount, nullptr);
  // The driver may create more images than the minimum asked for, and then all of them are used: 2
  // requested and 3 delivered make textureCount 3. Fewer would break the minimum, so that counts
  // as a failure.
  if (imageCount < textureCount) {
    destroySwapChain();
    std::fprintf(stderr, "Image count differs from the texture count.\n");
    return false;
  }
  textureCount = imageCount;
  std::vector<VkImage> images(imageCount);
  res = vkGetSwapchainImagesKHR(device->vk, vk, &imageCount, images.data());
  if (res != VK_SUCCESS) {
    destroySwapChain();
    PrintFailure("vkGetSwapchainImagesKHR", res);
    return false;
  }
  textures.resize(imageCount);
  for (uint32_t i = 0; i < imageCount; i++) {
    // Each image is wrapped in a texture filled in by hand, so framebuffers and barriers can treat
    // it like any other. It has no allocation of its own, as the image belongs to the swap chain.
    auto texture = std::make_unique<VulkanTexture>();
    texture->vk = images[i];
    texture->device = device;
    texture->imageFormat = pickedSurfaceFormat.format;
    texture->desc.dimension = RenderTextureDimension::TEXTURE_2D;
    texture->desc.format = format;
    texture->desc.width = width;
    texture->desc.height = height;
    texture->desc.depth = 1;
    texture->desc.mipLevels = 1;
    texture->desc.arraySize = 1;
    texture->desc.flags = RenderTextureFlag::RENDER_TARGET;
    texture->imageSubresourceRange = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1};
    // Comes after the description and the range are set, since the view is built from both.
    texture->createImageView(pickedSurfaceFormat.format);
    textures[i] = std::move(texture);
  }
  return true;
}

bool VulkanSwapChain::present(uint32_t textureIndex, RenderCommandSemaphore** waitSemaphores,
                              uint32_t waitSemaphoreCount) {
  std::vector<VkSemaphore>& semaphores = xrt::base::PerThread<std::vector<VkSemaphore>, struct SemaphoresScratch>();
  // Before the first successful resize, or after a failed one, there is no
  // swap chain to present to; the caller rebuilds on false.
  if (vk == VK_NULL_HANDLE) {
    return false;
  }
  semaphores.clear();
  for (uint32_t i = 0; i < waitSemaphoreCount; i++) {
    // The image is shown only once these semaphores are signalled. They should be the ones that
    // the submission rendering to the image signals.
    semaphores.push_back(static_cast<VulkanCommandSemaphore*>(waitSemaphores[i])->vk);
  }
  VkPresentInfoKHR presentInfo = {};
  presentInfo.sType = VK_STRUCTURE_TYPE_PRESENT_INFO_KHR;
  presentInfo.waitSemaphoreCount = uint32_t(semaphores.size());
  presentInfo.pWaitSemaphores = semaphores.empty() ? nullptr : semaphores.data();
  presentInfo.swapchainCount = 1;
  presentInfo.pSwapchains = &vk;
  presentInfo.pImageIndices = &textureIndex;
  VkPresentIdKHR presentId = {};
  if (presentWait) {
    // The ids grow by one with each present, starting with 1 for the first, and wait() uses them
    // to name an earlier present. The member's address is passed on, so its value must not change
    // until the call below has returned.
    currentPresentId++;
    presentId.sType = VK_STRUCTURE_TYPE_PRESENT_ID_KHR;
    presentId.swapchainCount = 1;
    presentId.pPresentIds = &currentPresentId;
    presentInfo.pNext = &presentId;
  }
  VkResult res;
  {
    // Presenting uses the queue just as submitting does, so it takes the same lock.
    std::lock_guard<std::mutex> lock(*commandQueue->queue->mutex);
    res = vkQueuePresentKHR(commandQueue->queue->vk, &presentInfo);
  }
  // A suboptimal swap chain still shows its image and counts as success. An outdated one gives
  // false, which tells the caller to resize.
  return res == VK_SUCCESS || res == VK_SUBOPTIMAL_KHR;
}

void VulkanSwapChain::wait() {
  // Nothing to wait on without a swap chain, or without present ids: the
  // counter then stays 0, and only a latency of 0 would still wait, for
  // present 1, through a command the device need not have.
  if (vk == VK_NULL_HANDLE || !presentWait || currentPresentId < maxFrameLatency) {
    return;
  }
  // Waits for the present that lies maxFrameLatency - 1 before the newest: with a latency of 2 and
  // newest id 5 that is id 4, so at most one present stays outstanding. The timeout is 100 ms,
  // given in nanoseconds. The result is ignored, so a present that takes longer delays the frame
  // without stopping it.
  vkWaitForPresentKHR(commandQueue->device->vk, vk, currentPresentId - (maxFrameLatency - 1), 100000000);
}

bool VulkanSwapChain::needsResize() const {
  // Covers the time before the first resize() and after a failed one, so a caller that tests this
  // each frame also creates the swap chain that way.
  if (vk == VK_NULL_HANDLE) {
    return true;
  }
  uint32_t clientWidth = 0;
  uint32_t clientHeight = 0;
  GetWindowClientSize(window, commandQueue->device->physicalDevice, surface, clientWidth, clientHeight);
  if (clientWidth != width || clientHeight != height) {
    return true;
  }
  // A change of vsync cannot be applied to an existing swap chain, so a pending one is reported
  // here and carried out by resize().
  return requiredPresentMode != createdPresentMode;
}

// Only notes the wish; the running swap chain is unaffected until the next resize(). Without vsync
// the immediate mode is used if the surface offers it, and FIFO stays in force otherwise.
void VulkanSwapChain::setVsyncEnabled(bool vsyncEnabled) {
  requiredPresentMode =
      (!vsyncEnabled && immediatePresentModeSupported) ? VK_PRESENT_MODE_IMMEDIATE_KHR : VK_PRESENT_MODE_FIFO_KHR;
}

bool VulkanSwapChain::isVsyncEnabled() const {
  // Reports the mode that the current swap chain was created with and not the last request, so the
  // answer lags behind setVsyncEnabled until the next resize().
  return createdPresentMode == VK_PRESENT_MODE_FIFO_KHR || createdPresentMode == VK_PRESENT_MODE_MAILBOX_KHR;
}

RenderTexture* VulkanSwapChain::getTexture(uint32_t textureIndex) {
  // A failed resize leaves no textures (their images went with the swap
  // chain), so an index asks for nothing then.
  return textureIndex < textures.size() ? textures[textureIndex].get() : nullptr;
}

bool VulkanSwapChain::acquireTexture(RenderCommandSemaphore* signalSemaphore, uint32_t* textureIndex) {
  // No swap chain (see present): nothing to acquire from.
  if (vk == VK_NULL_HANDLE) {
    return false;
  }
  // Waits without limit for a free image and writes its index. The image may still be in use by
  // the display when this returns, so the first submission that draws to it has to wait on the
  // semaphore. When false is returned the index has no meaning.
  const VkResult res =
      vkAcquireNextImageKHR(commandQueue->device->vk, vk, UINT64_MAX,
                            static_cast<VulkanCommandSemaphore*>(signalSemaphore)->vk, VK_NULL_HANDLE, textureIndex);
  return res == VK_SUCCESS || res == VK_SUBOPTIMAL_KHR;
}

bool VulkanSwapChain::isEmpty() const { return vk == VK_NULL_HANDLE || width == 0 || height == 0; }

int32_t VulkanSwapChain::getRefreshRate() const {
  // Only a swap chain on a device with the display-timing extension can be
  // asked: the query's command is missing otherwise.
  if (vk == VK_NULL_HANDLE || !commandQueue->device->capabilities.displayTiming ||
      vkGetRefreshCycleDurationGOOGLE == nullptr) {
    return 0;
  }
  VkRefreshCycleDurationGOOGLE duration = {};
  const VkResult res = vkGetRefreshCycleDurationGOOGLE(commandQueue->device->vk, vk, &duration);
  if (res != VK_SUCCESS) {
    PrintFailure("vkGetRefreshCycleDurationGOOGLE", res);
    return 0;
  }
  // A driver that reports a zero duration can't tell the rate; dividing by
  // it would give no number at all.
  if (duration.refreshDuration == 0) {
    return 0;
  }
  // The duration is in nanoseconds: 16666667 gives 1e9 / 16666667 = 59.99..., which rounds to 60
  // Hz. Truncating would give 59.
  return int32_t(std::llround(1e9 / double(duration.refreshDuration)));
}

// === device =================================================================

namespace {

bool HasExtension(const std::set<std::string>& extensions, const char* name) { return extensions.count(name) != 0; }

// Chains `next` behind `head` in a pNext list being built.
template <typename T>
T Structure(VkStructureType type) {
  // Everything but the type is zero. A feature structure that is never chained into the query
  // therefore reads as unsupported later on.
  T structure = {};
  structure.sType = type;
  return structure;
}

// Appends a structure by writing its address where tail points and then moving tail to the
// structure's own pNext. Two calls give head, first, second in that order. Only addresses are
// stored, so the structures have to stay in place until the Vulkan call that reads the chain.
template <typename T>
void Chain(void**& tail, T& structure) {
  *tail = &structure;
  tail = &structure.pNext;
}

}  // namespace

// Picks one family for each role: general, compute and copy. A family must offer all the flags of
// the role, and the one with the fewest capabilities wins, which finds dedicated queues. With
// family 0 for graphics, compute and transfer, 1 for transfer and 2 for compute and transfer, the
// result is 0, 2, 1.
std::array<uint32_t, 3> ChooseQueueFamilies(const std::vector<VkQueueFamilyProperties>& families) {
  const uint32_t familyCount = uint32_t(families.size());
  std::vector<bool> taken(familyCount, false);
  const VkQueueFlags roleFlags[3] = {VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT,
                                     VK_QUEUE_COMPUTE_BIT | VK_QUEUE_TRANSFER_BIT, VK_QUEUE_TRANSFER_BIT};
  std::array<uint32_t, 3> chosen = {};
  for (uint32_t role = 0; role < 3; role++) {
    // Higher than any family's number of bits is likely to be, so the first match is taken
    // whatever it offers. If no family matches, index 0 remains the answer for the role.
    uint32_t bestBits = 32;
    uint32_t bestIndex = 0;
    uint32_t bestQueueCount = 0;
    bool bestTaken = false;
    for (uint32_t i = 0; i < familyCount; i++) {
      if ((families[i].queueFlags & roleFlags[role]) != roleFlags[role]) continue;
      const uint32_t bits = uint32_t(__builtin_popcount(families[i].queueFlags));
      // Among families with as few capabilities, more queues win, and
      // otherwise one that no earlier role took.
      const bool better = bits < bestBits || (bits == bestBits && (families[i].queueCount > bestQueueCount ||
                                                                   (!taken[i] && bestTaken)));
      if (better) {
        bestBits = bits;
        bestIndex = i;
        bestQueueCount = families[i].queueCount;
        bestTaken = taken[i];
      }
    }
    chosen[role] = bestIndex;
    // Remembered so that a later role can prefer a family not yet in use. The test matters for an
    // empty list, where index 0 does not exist.
    if (bestIndex < familyCount) taken[bestIndex] = true;
  }
  return chosen;
}

VulkanDevice::VulkanDevice(VulkanInterface* renderInterface, const std::string& preferredDeviceName)
    : renderInterface(renderInterface) {
  const VkInstance instance = renderInterface->instance;
  uint32_t physicalDeviceCount = 0;
  vkEnumeratePhysicalDevices(instance, &physicalDeviceCount, nullptr);
  std::vector<VkPhysicalDevice> physicalDevices(physicalDeviceCount);
  vkEnumeratePhysicalDevices(instance, &physicalDeviceCount, physicalDevices.data());
  if (physicalDeviceCount == 0) {
    std::fprintf(stderr, "Unable to find devices that support Vulkan.\n");
    return;
  }

  // Candidates need a score above 0, so a device of type OTHER is chosen only by name. Among
  // devices with the same score the first listed stays. A device named by the caller is taken
  // whatever its score and ends the search.
  uint32_t bestScore = 0;
  for (VkPhysicalDevice candidate : physicalDevices) {
    VkPhysicalDeviceProperties properties = {};
    vkGetPhysicalDeviceProperties(candidate, &properties);
    uint32_t score = 0;
    switch (properties.deviceType) {
      case VK_PHYSICAL_DEVICE_TYPE_DISCRETE_GPU:
        score = 4;
        break;
      case VK_PHYSICAL_DEVICE_TYPE_INTEGRATED_GPU:
        score = 3;
        break;
      case VK_PHYSICAL_DEVICE_TYPE_VIRTUAL_GPU:
        score = 2;
        break;
      case VK_PHYSICAL_DEVICE_TYPE_CPU:
        score = 1;
        break;
      case VK_PHYSICAL_DEVICE_TYPE_OTHER:
        score = 0;
        break;
      default:
        // Skips a device of a type that Vulkan added later, even if the caller named it. The
        // interface's list of device names leaves the same ones out.
        continue;
    }
    const bool named = preferredDeviceName == properties.deviceName;
    if (named || score > bestScore) {
      physicalDevice = candidate;
      description.name = properties.deviceName;
      // The cast relies on RenderDeviceType using the same numbers as Vulkan's device types.
      description.type = RenderDeviceType(uint32_t(properties.deviceType));
      description.driverVersion = properties.driverVersion;
      description.vendor = properties.vendorID;
      bestScore = score;
    }
    if (named) {
      break;
    }
  }
  if (physicalDevice == VK_NULL_HANDLE) {
    std::fprintf(stderr, "Unable to find a device with the required features.\n");
    return;
  }

  uint32_t extensionCount = 0;
  vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &extensionCount, nullptr);
  std::vector<VkExtensionProperties> extensionProperties(extensionCount);
  vkEnumerateDeviceExtensionProperties(physicalDevice, nullptr, &extensionCount, extensionProperties.data());
  std::set<std::string> available;
  for (const VkExtensionProperties& properties : extensionProperties) {
    available.insert(properties.extensionName);
  }
  std::set<std::string> enabled;
  // The set holds the optional extensions that the device really has. The rest of the constructor
  // tests this set, so a name missing from the list above counts as unsupported even when the
  // device has it.
  for (const char* name : kOptionalDeviceExtensions) {
    if (HasExtension(available, name)) enabled.insert(name);
  }
  // All missing names are printed before giving up, so that one run shows everything that is
  // lacking.
  bool missing = false;
  for (const char* name : kRequiredDeviceExtensions) {
    if (!HasExtension(available, name)) {
      std::fprintf(stderr, "Missing required extension: %s.\n", name);
      missing = true;
    }
  }
  if (missing) {
    std::fprintf(stderr, "Unable to create device. Required extensions are missing.\n");
    return;
  }
  // Kept as a member because limits, ids and the timestamp period are needed later, by the
  // pipeline cache, the query pools and the capabilities.
  vkGetPhysicalDeviceProperties(physicalDevice, &physicalDeviceProperties);

  // Feature query: one chain for every present extension.
  const bool rtSupported = HasExtension(enabled, VK_KHR_ACCELERATION_STRUCTURE_EXTENSION_NAME) &&
                           HasExtension(enabled, VK_KHR_RAY_TRACING_PIPELINE_EXTENSION_NAME);
  const bool presentWaitSupported = HasExtension(enabled, VK_KHR_PRESENT_ID_EXTENSION_NAME) &&
                                    HasExtension(enabled, VK_KHR_PRESENT_WAIT_EXTENSION_NAME);
  auto indexingFeatures = Structure<VkPhysicalDeviceDescriptorIndexingFeatures>(
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_DESCRIPTOR_INDEXING_FEATURES);
  auto scalarBlockFeatures = Structure<VkPhysicalDeviceScalarBlockLayoutFeatures>(
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SCALAR_BLOCK_LAYOUT_FEATURES);
  auto presentIdFeatures =
      Structure<VkPhysicalDevicePresentIdFeaturesKHR>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_ID_FEATURES_KHR);
  auto presentWaitFeatures =
      Structure<VkPhysicalDevicePresentWaitFeaturesKHR>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PRESENT_WAIT_FEATURES_KHR);
  auto robustnessFeatures =
      Structure<VkPhysicalDeviceRobustness2FeaturesEXT>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ROBUSTNESS_2_FEATURES_EXT);
  auto addressFeatures = Structure<VkPhysicalDeviceBufferDeviceAddressFeatures>(
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_BUFFER_DEVICE_ADDRESS_FEATURES);
  auto accelerationFeatures = Structure<VkPhysicalDeviceAccelerationStructureFeaturesKHR>(
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_ACCELERATION_STRUCTURE_FEATURES_KHR);
  auto rtPipelineFeatures = Structure<VkPhysicalDeviceRayTracingPipelineFeaturesKHR>(
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_FEATURES_KHR);
  auto pipelineRobustnessFeatures = Structure<VkPhysicalDevicePipelineRobustnessFeaturesEXT>(
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PIPELINE_ROBUSTNESS_FEATURES_EXT);
  auto uint8Features = Structure<VkPhysicalDeviceIndexTypeUint8FeaturesEXT>(
      VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_INDEX_TYPE_UINT8_FEATURES_EXT);
  // The portability-subset structure is only on Vulkan's beta headers; it is
  // queried and passed through as opaque storage of its published layout.
  struct PortabilityFeatures {
    VkStructureType sType;
    void* pNext;
    VkBool32 values[15];
  } portabilityFeatures = {VkStructureType(1000163000), nullptr, {}};

  auto features = Structure<VkPhysicalDeviceFeatures2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_FEATURES_2);
  // Points at the place where the next structure's address goes. Only structures of extensions
  // that the device has are chained, since a driver need not know the others.
  void** tail = &features.pNext;
  if (HasExtension(enabled, VK_EXT_DESCRIPTOR_INDEXING_EXTENSION_NAME)) Chain(tail, indexingFeatures);
  if (HasExtension(enabled, VK_EXT_SCALAR_BLOCK_LAYOUT_EXTENSION_NAME)) Chain(tail, scalarBlockFeatures);
  // The two extensions are useful only together: one gives presents their ids and the other waits
  // for an id.
  if (presentWaitSupported) {
    Chain(tail, presentIdFeatures);
    Chain(tail, presentWaitFeatures);
  }
  if (HasExtension(enabled, VK_EXT_ROBUSTNESS_2_EXTENSION_NAME)) Chain(tail, robustnessFeatures);
  if (HasExtension(enabled, VK_KHR_BUFFER_DEVICE_ADDRESS_EXTENSION_NAME)) Chain(tail, addressFeatures);
  if (HasExtension(enabled, "VK_KHR_portability_subset")) Chain(tail, portabilityFeatures);
  if (rtSupported) {
    Chain(tail, accelerationFeatures);
    Chain(tail, rtPipelineFeatures);
  }
  if (HasExtension(enabled, VK_EXT_PIPELINE_ROBUSTNESS_EXTENSION_NAME)) Chain(tail, pipelineRobustnessFeatures);
  if (HasExtension(enabled, VK_EXT_INDEX_TYPE_UINT8_EXTENSION_NAME)) Chain(tail, uint8Features);
  // Fills the core features and each chained structure in one call. The core features stay in this
  // structure and are passed to device creation below, so whatever the GPU supports among them is
  // enabled.
  vkGetPhysicalDeviceFeatures2(physicalDevice, &features);

  // These properties are kept in members, because alignments, handle sizes and sample positions
  // are needed whenever binding tables or pipelines are made. They stay at their initial values
  // when the extension is missing.
  if (rtSupported || HasExtension(enabled, VK_EXT_SAMPLE_LOCATIONS_EXTENSION_NAME)) {
    auto properties = Structure<VkPhysicalDeviceProperties2>(VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_PROPERTIES_2);
    void** propertiesTail = &properties.pNext;
    rayTracingPipelineProperties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_RAY_TRACING_PIPELINE_PROPERTIES_KHR;
    sampleLocationsProperties.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_SAMPLE_LOCATIONS_PROPERTIES_EXT;
    if (rtSupported) Chain(propertiesTail, rayTracingPipelineProperties);
    if (HasExtension(enabled, VK_EXT_SAMPLE_LOCATIONS_EXTENSION_NAME)) Chain(propertiesTail, sampleLocationsProperties);
    vkGetPhysicalDeviceProperties2(physicalDevice, &properties);
    *propertiesTail = nullptr;
  }

  // Feature enabling: each structure with the values queried, chained only
  // when its deciding features are supported.
  void* enableChain = nullptr;
  // A second chain is built from the structures already queried, so features that were found
  // unsupported can be left out of it.
  void** enableTail = &enableChain;
  auto enable = [&](auto& structure) {
    // The structure still points at its neighbour in the query chain. Without this reset the
    // neighbours would be enabled along with it, including those rejected here.
    structure.pNext = nullptr;
    Chain(enableTail, structure);
  };
  // Both extensions being present is not enough; each must also report its feature.
  // capabilities.raytracing then stands for the pair, and the barrier code uses it to decide on
  // the ray tracing stage.
  if (rtSupported && accelerationFeatures.accelerationStructure && rtPipelineFeatures.rayTracingPipeline) {
    enable(accelerationFeatures);
    enable(rtPipelineFeatures);
    capabilities.raytracing = true;
  }
  if (HasExtension(enabled, VK_EXT_DESCRIPTOR_INDEXING_EXTENSION_NAME) &&
      indexingFeatures.descriptorBindingPartiallyBound && indexingFeatures.descriptorBindingVariableDescriptorCount &&
      indexingFeatures.runtimeDescriptorArray) {
    enable(indexingFeatures);
    capabilities.descriptorIndexing = true;
  }
  if (HasExtension(enabled, VK_EXT_SCALAR_BLOCK_LAYOUT_EXTENSION_NAME) && scalarBlockFeatures.scalarBlockLayout) {
    enable(scalarBlockFeatures);
    capabilities.scalarBlockLayout = true;
  }
  // Sets just the capability. Whether a swap chain uses ids is decided by its own presentWait
  // setting, which callers should turn on only when this is true.
  if (presentWaitSupported && presentIdFeatures.presentId && presentWaitFeatures.presentWait) {
    enable(presentIdFeatures);
    enable(presentWaitFeatures);
    capabilities.presentWait = true;
  }
  if (HasExtension(enabled, VK_EXT_ROBUSTNESS_2_EXTENSION_NAME) && robustnessFeatures.nullDescriptor) {
    enable(robustnessFeatures);
    nullDescriptor = true;
  }
  if (HasExtension(enabled, VK_EXT_PIPELINE_ROBUSTNESS_EXTENSION_NAME) &&
      pipelineRobustnessFeatures.pipelineRobustness) {
    enable(pipelineRobustnessFeatures);
    pipelineRobustness = true;
  }
  if (HasExtension(enabled, VK_KHR_BUFFER_DEVICE_ADDRESS_EXTENSION_NAME) && addressFeatures.bufferDeviceAddress) {
    enable(addressFeatures);
    capabilities.bufferDeviceAddress = true;
  }
  // Vulkan requires this extension to be enabled wherever a device lists it. The values are passed
  // back as they were queried, so what the device can do is enabled and nothing else.
  if (HasExtension(enabled, "VK_KHR_portability_subset")) {
    enable(portabilityFeatures);
  }
  if (HasExtension(enabled, VK_EXT_INDEX_TYPE_UINT8_EXTENSION_NAME) && uint8Features.indexTypeUint8) {
    enable(uint8Features);
    indexTypeUint8 = true;
  }
  features.pNext = enableChain;

  uint32_t familyCount = 0;
  vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, nullptr);
  std::vector<VkQueueFamilyProperties> families(familyCount);
  vkGetPhysicalDeviceQueueFamilyProperties(physicalDevice, &familyCount, families.data());
  // Marks each family once, even if it serves several roles, because Vulkan accepts one creation
  // entry per family.
  std::vector<bool> taken(familyCount, false);
  const std::array<uint32_t, 3> chosen = ChooseQueueFamilies(families);
  for (uint32_t role = 0; role < 3; role++) {
    queueFamilyIndices[role] = chosen[role];
    if (chosen[role] < familyCount) taken[chosen[role]] = true;
  }
  queueFamilies.resize(familyCount);
  std::vector<VkDeviceQueueCreateInfo> queueInfos;
  // The priorities are equal, so no queue is favoured. There are four because at most four queues
  // are taken from a family: one with 16 queues gives 4, one with 2 gives 2.
  std::vector<float> priorities(4, 1.0f);
  for (uint32_t i = 0; i < familyCount; i++) {
    if (!taken[i]) continue;
    VkDeviceQueueCreateInfo queueInfo = {};
    queueInfo.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    queueInfo.queueFamilyIndex = i;
    queueInfo.queueCount = std::min(families[i].queueCount, 4u);
    queueInfo.pQueuePriorities = priorities.data();
    queueInfos.push_back(queueInfo);
    // The entries get their final number here, and later steps only fill them in. Queue objects
    // keep pointers to them, so the vectors must not be resized afterwards.
    queueFamilies[i].resize(queueInfo.queueCount);
  }

  std::vector<const char*> extensionNames(kRequiredDeviceExtensions.begin(), kRequiredDeviceExtensions.end());
  for (const char* name : kOptionalDeviceExtensions) {
    if (HasExtension(enabled, name)) extensionNames.push_back(name);
  }
  VkDeviceCreateInfo deviceInfo = {};
  deviceInfo.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
  // The features structure carries the core features and, behind it, the chain built above. Vulkan
  // then requires pEnabledFeatures to stay null, as the zeroed structure leaves it.
  deviceInfo.pNext = &features;
  deviceInfo.queueCreateInfoCount = uint32_t(queueInfos.size());
  deviceInfo.pQueueCreateInfos = queueInfos.data();
  deviceInfo.enabledExtensionCount = uint32_t(extensionNames.size());
  deviceInfo.ppEnabledExtensionNames = extensionNames.data();
  if (!Created("vkCreateDevice", vkCreateDevice(physicalDevice, &deviceInfo, nullptr, &vk), vk)) return;
  // Families that were not chosen have no entries, so the inner loop asks just for queues that
  // were created.
  for (uint32_t family = 0; family < familyCount; family++) {
    for (uint32_t index = 0; index < queueFamilies[family].size(); index++) {
      vkGetDeviceQueue(vk, family, index, &queueFamilies[family][index].vk);
    }
  }

  VmaVulkanFunctions functions = {};
  functions.vkGetInstanceProcAddr = vkGetInstanceProcAddr;
  functions.vkGetDeviceProcAddr = vkGetDeviceProcAddr;
  VmaAllocatorCreateInfo allocatorInfo = {};
  allocatorInfo.physicalDevice = physicalDevice;
  allocatorInfo.device = vk;
  // The version passed here matches the one the instance was created for.
  allocatorInfo.instance = instance;
  allocatorInfo.vulkanApiVersion = VK_API_VERSION_1_2;
  allocatorInfo.pVulkanFunctions = &functions;
  if (HasExtension(enabled, VK_EXT_MEMORY_BUDGET_EXTENSION_NAME))
    allocatorInfo.flags |= VMA_ALLOCATOR_CREATE_EXT_MEMORY_BUDGET_BIT;
  // The allocator has to know this, because memory behind buffers with a device address must be
  // allocated with a special flag. It must agree with the condition under which buffers ask for
  // the address usage.
  if (capabilities.bufferDeviceAddress) allocatorInfo.flags |= VMA_ALLOCATOR_CREATE_BUFFER_DEVICE_ADDRESS_BIT;
  // Nothing says what a failed allocator gives: the failure is written like
  // every other one, and the device stops here (createDevice refuses it).
  if (!Created("vmaCreateAllocator", vmaCreateAllocator(&allocatorInfo, &allocator), allocator)) return;

  const VkPhysicalDeviceMemoryProperties* memoryProperties = nullptr;
  vmaGetMemoryProperties(allocator, &memoryProperties);
  bool hostVisibleDeviceLocal = false;
  for (uint32_t i = 0; i < memoryProperties->memoryTypeCount; i++) {
    const VkMemoryPropertyFlags flags = memoryProperties->memoryTypes[i].propertyFlags;
    if ((flags & VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT) && (flags & VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT)) {
      hostVisibleDeviceLocal = true;
    }
  }
  for (uint32_t i = 0; i < memoryProperties->memoryHeapCount; i++) {
    const VkMemoryHeap& heap = memoryProperties->memoryHeaps[i];
    if (heap.flags & VK_MEMORY_HEAP_DEVICE_LOCAL_BIT) {
      // Takes the largest device-local heap and not the sum. A GPU with a heap of 8 GiB and a
      // CPU-visible window of 256 MiB reports 8 GiB.
      description.dedicatedVideoMemory = std::max<uint64_t>(description.dedicatedVideoMemory, heap.size);
    }
  }
  capabilities.geometryShader = features.features.geometryShader;
  capabilities.tessellationShader = features.features.tessellationShader;
  capabilities.sampleLocations = HasExtension(enabled, VK_EXT_SAMPLE_LOCATIONS_EXTENSION_NAME) &&
                                 sampleLocationsProperties.sampleLocationSampleCounts != 0;
  capabilities.secondOptionsAvailable = true;
  capabilities.samplerMirrorClampToEdge = HasExtension(enabled, VK_KHR_SAMPLER_MIRROR_CLAMP_TO_EDGE_EXTENSION_NAME);
  capabilities.displayTiming = HasExtension(enabled, VK_GOOGLE_DISPLAY_TIMING_EXTENSION_NAME);
  capabilities.maxTextureSize = physicalDeviceProperties.limits.maxImageDimension2D;
  // The limit is 512 MiB, and a heap of exactly that size does not exceed it.
  capabilities.largeVideoMemory = description.dedicatedVideoMemory > 0x20000000ull;
  capabilities.dynamicDepthBias = true;
  capabilities.dynamicStencilReference = true;
  // An integrated GPU counts as sharing its memory only if a memory type is both device-local and
  // visible to the CPU. The GPU_UPLOAD heap requires exactly such a type, so its capability
  // follows from this one.
  capabilities.uma = description.type == RenderDeviceType::INTEGRATED && hostVisibleDeviceLocal;
  capabilities.gpuUploadHeap = capabilities.uma;
  capabilities.timestampQueries = true;
  loadStoreOpNone = HasExtension(enabled, VK_EXT_LOAD_STORE_OP_NONE_EXTENSION_NAME);

  // Needs the allocator, so it comes late in the constructor. The buffer's contents are never
  // written here; it exists so that an empty vertex slot has a valid handle to bind.
  if (!nullDescriptor) {
    RenderBufferDesc nullDesc;
    nullDesc.size = 16;
    nullDesc.heapType = RenderHeapType::DEFAULT;
    nullDesc.flags = RenderBufferFlag::VERTEX;
    nullVertexBuffer = createBuffer(nullDesc);
  }
  // Comes last because it needs the logical device and the properties read above. A failure inside
  // it leaves the device usable, without a cache.
  loadPipelineCache();
}

VulkanDevice::~VulkanDevice() {
  DestroyIfMade(vkDestroyPipelineCache, vk, pipelineCache);
  nullVertexBuffer.reset();
  if (allocator != VK_NULL_HANDLE) {
    vmaDestroyAllocator(allocator);
  }
  if (vk != VK_NULL_HANDLE) {
    vkDestroyDevice(vk, nullptr);
  }
}

void VulkanDevice::loadPipelineCache() {
  std::string key;
  {
    PipelineCacheLocation& location = CacheLocation();
    // The lock covers just the copying, so reading the file below does not hold up other users of
    // the location.
    std::lock_guard<std::mutex> lock(location.mutex);
    pipelineCachePath = location.path;
    key = location.key;
  }
  if (pipelineCachePath.empty()) {
    return;
  }
  // The ids, driver version and UUID tie the file to this GPU and driver, as cache data made by
  // another driver is of no use to this one.
  pipelineCacheKey =
      PipelineCacheKey(key, physicalDeviceProperties.vendorID, physicalDeviceProperties.deviceID,
                       physicalDeviceProperties.driverVersion, physicalDeviceProperties.pipelineCacheUUID);
  const std::vector<uint8_t> data = ReadPipelineCacheFile(pipelineCachePath, pipelineCacheKey);
  VkPipelineCacheCreateInfo cacheInfo = {};
  cacheInfo.sType = VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO;
  cacheInfo.initialDataSize = data.size();
  // Without data the cache starts empty. That is the normal case on a first run.
  cacheInfo.pInitialData = data.empty() ? nullptr : data.data();
  if (!Created("vkCreatePipelineCache", vkCreatePipelineCache(vk, &cacheInfo, nullptr, &pipelineCache),
               pipelineCache)) {
    return;
  }
  // The size loaded is the yardstick for savePipelineCache: until pipelines add something, the
  // size stays the same and nothing is written.
  pipelineCacheSize = data.size();
  std::fprintf(stderr, "Pipeline cache: %s (%zu bytes loaded).\n", pipelineCachePath.c_str(), data.size());
}

bool VulkanDevice::savePipelineCache() {
  if (pipelineCache == VK_NULL_HANDLE) {
    return false;
  }
  // Lets one save run at a time, as two would write the same file and both change the recorded
  // size.
  std::lock_guard<std::mutex> lock(pipelineCacheMutex);
  size_t size = 0;
  // A cache of the size last loaded or written counts as unchanged, so an
  // idle save costs one size query.
  if (vkGetPipelineCacheData(vk, pipelineCache, &size, nullptr) != VK_SUCCESS || size == 0 ||
      size == pipelineCacheSize) {
    return false;
  }
  // A cache can be large, so a failed allocation is reported and the save skipped instead of an
  // exception ending the program.
  std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[size]);
  if (data == nullptr) {
    std::fprintf(stderr, "Pipeline cache: no memory for its %zu bytes; not saved.\n", size);
    return false;
  }
  const VkResult res = vkGetPipelineCacheData(vk, pipelineCache, &size, data.get());
  // Another thread may add pipelines between the size query and this call. Vulkan then fills the
  // buffer, returns INCOMPLETE and sets size to the bytes written, and that shorter data is still
  // valid as a cache, so it is kept.
  if (res != VK_SUCCESS && res != VK_INCOMPLETE) {
    return false;
  }
  if (!WritePipelineCacheFile(pipelineCachePath, pipelineCacheKey, data.get(), size)) {
    return false;
  }
  // Updated only after the file was written, so a failed write is tried again by the next save.
  pipelineCacheSize = size;
  return true;
}

std::unique_ptr<RenderDescriptorSet> VulkanDevice::createDescriptorSet(const RenderDescriptorSetDesc& desc) {
  return std::make_unique<VulkanDescriptorSet>(this, desc);
}

std::unique_ptr<RenderShader> VulkanDevice::createShader(const void* data, uint64_t size, const char* entryPointName,
                                                         RenderShaderFormat format) {
  return std::make_unique<VulkanShader>(this, data, size, entryPointName, format);
}

std::unique_ptr<RenderSampler> VulkanDevice::createSampler(const RenderSamplerDesc& desc) {
  return std::make_unique<VulkanSampler>(this, desc);
}

std::unique_ptr<RenderPipeline> VulkanDevice::createComputePipeline(const RenderComputePipelineDesc& desc) {
  return std::make_unique<VulkanComputePipeline>(this, desc);
}

std::unique_ptr<RenderPipeline> VulkanDevice::createGraphicsPipeline(const RenderGraphicsPipelineDesc& desc) {
  return std::make_unique<VulkanGraphicsPipeline>(this, desc);
}

std::unique_ptr<RenderPipeline> VulkanDevice::createRaytracingPipeline(const RenderRaytracingPipelineDesc& desc,
                                                                       const RenderPipeline*) {
  return std::make_unique<VulkanRaytracingPipeline>(this, desc);
}

std::unique_ptr<RenderCommandQueue> VulkanDevice::createCommandQueue(RenderCommandListType type) {
  return std::make_unique<VulkanCommandQueue>(this, type);
}

std::unique_ptr<RenderBuffer> VulkanDevice::createBuffer(const RenderBufferDesc& desc) {
  // Without a pool the allocator chooses the memory from the buffer's heap type;
  // VulkanPool::createBuffer passes itself instead.
  return std::make_unique<VulkanBuffer>(this, nullptr, desc);
}

std::unique_ptr<RenderTexture> VulkanDevice::createTexture(const RenderTextureDesc& desc) {
  return std::make_unique<VulkanTexture>(this, nullptr, desc);
}

std::unique_ptr<RenderAccelerationStructure> VulkanDevice::createAccelerationStructure(
    const RenderAccelerationStructureDesc& desc) {
  return std::make_unique<VulkanAccelerationStructure>(this, desc);
}

std::unique_ptr<RenderPool> VulkanDevice::createPool(const RenderPoolDesc& desc) {
  return std::make_unique<VulkanPool>(this, desc);
}

std::unique_ptr<RenderPipelineLayout> VulkanDevice::createPipelineLayout(const RenderPipelineLayoutDesc& desc) {
  return std::make_unique<VulkanPipelineLayout>(this, desc);
}

std::unique_ptr<RenderCommandFence> VulkanDevice::createCommandFence() {
  return std::make_unique<VulkanCommandFence>(this);
}

std::unique_ptr<RenderCommandSemaphore> VulkanDevice::createCommandSemaphore() {
  return std::make_unique<VulkanCommandSemaphore>(this);
}

std::unique_ptr<RenderFramebuffer> VulkanDevice::createFramebuffer(const RenderFramebufferDesc& desc) {
  return std::make_unique<VulkanFramebuffer>(this, desc);
}

std::unique_ptr<RenderQueryPool> VulkanDevice::createQueryPool(uint32_t queryCount) {
  return std::make_unique<VulkanQueryPool>(this, queryCount);
}

// Returns a mask in which each bit has the value of a sample count: 7 means that 1, 2 and 4
// samples are supported.
uint32_t VulkanDevice::getSampleCountsSupported(RenderFormat format) const {
  return IsDepthFormat(format) ? physicalDeviceProperties.limits.framebufferDepthSampleCounts
                               : physicalDeviceProperties.limits.framebufferColorSampleCounts;
}

void VulkanDevice::fillBottomLevelBuildInfo(RenderBottomLevelASBuildInfo& buildInfo,
                                            const RenderBottomLevelASMesh* meshes, uint32_t meshCount,
                                            bool preferFastBuild, bool preferFastTrace) {
  std::vector<uint32_t>& triangleCounts = xrt::base::PerThread<std::vector<uint32_t>, struct TriangleCountsScratch>();
  triangleCounts.clear();
  // The native geometry descriptions, then the per-mesh triangle counts that
  // the build command needs. The build takes the build information's counts,
  // but the record has no field for them and the fill's per-thread storage
  // is not the recording thread's: they travel after the descriptions.
  const size_t geometryBytes = sizeof(VkAccelerationStructureGeometryKHR) * meshCount;
  // Zeroed first, so that fields not set below are 0 in the native structures. 3 meshes take three
  // descriptions and then 12 bytes of counts.
  buildInfo.buildData.assign(geometryBytes + 4 * size_t(meshCount), 0);
  auto* geometries = reinterpret_cast<VkAccelerationStructureGeometryKHR*>(buildInfo.buildData.data());
  uint32_t primitiveCount = 0;
  for (uint32_t i = 0; i < meshCount; i++) {
    const RenderBottomLevelASMesh& mesh = meshes[i];
    VkAccelerationStructureGeometryKHR& geometry = geometries[i];
    geometry.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR;
    geometry.geometryType = VK_GEOMETRY_TYPE_TRIANGLES_KHR;
    // Makes an any-hit shader run at most once for each triangle a ray meets, which a shader that
    // accumulates results depends on.
    geometry.flags = VK_GEOMETRY_NO_DUPLICATE_ANY_HIT_INVOCATION_BIT_KHR;
    if (mesh.isOpaque) geometry.flags |= VK_GEOMETRY_OPAQUE_BIT_KHR;
    VkAccelerationStructureGeometryTrianglesDataKHR& triangles = geometry.geometry.triangles;
    triangles.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_TRIANGLES_DATA_KHR;
    triangles.vertexFormat = toVulkanFormat(mesh.vertexFormat);
    triangles.vertexData.deviceAddress = BufferAddress(mesh.vertexBuffer);
    triangles.vertexStride = mesh.vertexStride;
    // Vulkan wants the highest index and not the number of vertices: 24 vertices give 23. A mesh
    // must have at least one, as the subtraction is unsigned.
    triangles.maxVertex = mesh.vertexCount - 1;
    // With an index buffer every three indices form a triangle, so 36 indices give 12; without one
    // every three vertices do. A remainder that does not fill a triangle is dropped.
    if (mesh.indexBuffer.ref != nullptr) {
      triangles.indexData.deviceAddress = BufferAddress(mesh.indexBuffer);
      switch (mesh.indexFormat) {
        case RenderFormat::R32_UINT:
          triangles.indexType = VK_INDEX_TYPE_UINT32;
          break;
        case RenderFormat::R16_UINT:
          triangles.indexType = VK_INDEX_TYPE_UINT16;
          break;
        case RenderFormat::R8_UINT:
          // 8-bit indices are passed to the build as they are. Unlike setIndexBuffer, this makes
          // no widened copy, so the device has to support the type.
          triangles.indexType = VK_INDEX_TYPE_UINT8_EXT;
          break;
        default:
          triangles.indexType = VK_INDEX_TYPE_MAX_ENUM;
          break;
      }
      triangleCounts.push_back(mesh.indexCount / 3);
    } else {
      triangles.indexType = VK_INDEX_TYPE_NONE_KHR;
      triangleCounts.push_back(mesh.vertexCount / 3);
    }
    primitiveCount += triangleCounts.back();
  }
  if (meshCount > 0) {
    std::memcpy(buildInfo.buildData.data() + geometryBytes, triangleCounts.data(), 4 * size_t(meshCount));
  }
  VkAccelerationStructureBuildGeometryInfoKHR geometryInfo = {};
  geometryInfo.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR;
  geometryInfo.type = VK_ACCELERATION_STRUCTURE_TYPE_BOTTOM_LEVEL_KHR;
  if (preferFastBuild) geometryInfo.flags |= VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_BUILD_BIT_KHR;
  if (preferFastTrace) geometryInfo.flags |= VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_TRACE_BIT_KHR;
  geometryInfo.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
  geometryInfo.geometryCount = meshCount;
  // The pointer leads into buildData, so that vector must not be resized between here and the size
  // query.
  geometryInfo.pGeometries = geometries;
  auto sizes = Structure<VkAccelerationStructureBuildSizesInfoKHR>(
      VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR);
  // The counts are upper limits, one per geometry, and the sizes returned hold for builds with the
  // same flags and geometry.
  vkGetAccelerationStructureBuildSizesKHR(vk, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &geometryInfo,
                                          triangleCounts.data(), &sizes);
  buildInfo.geometryCount = meshCount;
  buildInfo.primitiveCount = primitiveCount;
  buildInfo.preferFastBuild = preferFastBuild;
  buildInfo.preferFastTrace = preferFastTrace;
  // Rounded to 256, the alignment Vulkan asks of an acceleration structure's offset, so that
  // several can be placed one after another in a buffer. A size of 1000 becomes 1024.
  buildInfo.scratchSize = RoundUp(sizes.buildScratchSize, 256);
  buildInfo.accelerationStructureSize = RoundUp(sizes.accelerationStructureSize, 256);
}

void VulkanDevice::fillTopLevelBuildInfo(RenderTopLevelASBuildInfo& buildInfo,
                                         const RenderTopLevelASInstance* instances, uint32_t instanceCount,
                                         bool preferFastBuild, bool preferFastTrace) {
  buildInfo.instancesBufferData.resize(sizeof(VkAccelerationStructureInstanceKHR) * instanceCount);
  auto* entries = reinterpret_cast<VkAccelerationStructureInstanceKHR*>(buildInfo.instancesBufferData.data());
  for (uint32_t i = 0; i < instanceCount; i++) {
    const RenderTopLevelASInstance& instance = instances[i];
    VkAccelerationStructureInstanceKHR& entry = entries[i];
    // Copies three rows of four floats, 48 bytes, so the instance's transform has to be stored row
    // by row in the same order.
    std::memcpy(entry.transform.matrix, instance.transform, sizeof(entry.transform.matrix));
    // The native fields are 24 and 8 bits wide and share words. Masking keeps the low part: an
    // instanceID of 0x1000005 becomes 5, so ids should stay below 2^24.
    entry.instanceCustomIndex = instance.instanceID & 0xFFFFFF;
    entry.mask = instance.instanceMask & 0xFF;
    entry.instanceShaderBindingTableRecordOffset = instance.instanceContributionToHitGroupIndex & 0xFFFFFF;
    entry.flags = instance.instanceFlags & 0xFF;
    entry.accelerationStructureReference = BufferAddress(instance.bottomLevelAS);
  }
  VkAccelerationStructureGeometryKHR geometry = {};
  geometry.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_KHR;
  geometry.geometryType = VK_GEOMETRY_TYPE_INSTANCES_KHR;
  geometry.geometry.instances.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_GEOMETRY_INSTANCES_DATA_KHR;
  geometry.geometry.instances.arrayOfPointers = VK_FALSE;
  VkAccelerationStructureBuildGeometryInfoKHR geometryInfo = {};
  geometryInfo.sType = VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_GEOMETRY_INFO_KHR;
  geometryInfo.type = VK_ACCELERATION_STRUCTURE_TYPE_TOP_LEVEL_KHR;
  if (preferFastBuild) geometryInfo.flags |= VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_BUILD_BIT_KHR;
  if (preferFastTrace) geometryInfo.flags |= VK_BUILD_ACCELERATION_STRUCTURE_PREFER_FAST_TRACE_BIT_KHR;
  geometryInfo.mode = VK_BUILD_ACCELERATION_STRUCTURE_MODE_BUILD_KHR;
  geometryInfo.geometryCount = 1;
  geometryInfo.pGeometries = &geometry;
  auto sizes = Structure<VkAccelerationStructureBuildSizesInfoKHR>(
      VK_STRUCTURE_TYPE_ACCELERATION_STRUCTURE_BUILD_SIZES_INFO_KHR);
  // Only the number of instances matters for the size, so the geometry is given without the
  // address of an instance buffer, which need not exist yet.
  vkGetAccelerationStructureBuildSizesKHR(vk, VK_ACCELERATION_STRUCTURE_BUILD_TYPE_DEVICE_KHR, &geometryInfo,
                                          &instanceCount, &sizes);
  buildInfo.instanceCount = instanceCount;
  buildInfo.preferFastBuild = preferFastBuild;
  buildInfo.preferFastTrace = preferFastTrace;
  buildInfo.scratchSize = RoundUp(sizes.buildScratchSize, 256);
  buildInfo.accelerationStructureSize = RoundUp(sizes.accelerationStructureSize, 256);
}

void VulkanDevice::fillShaderBindingTableInfo(RenderShaderBindingTableInfo& tableInfo,
                                              const RenderShaderBindingGroups& groups, const RenderPipeline* pipeline,
                                              RenderDescriptorSet* const*, uint32_t) {
  std::vector<uint8_t>& handles = xrt::base::PerThread<std::vector<uint8_t>, struct HandlesScratch>();
  const auto* raytracingPipeline = static_cast<const VulkanRaytracingPipeline*>(pipeline);
  const uint32_t handleSize = rayTracingPipelineProperties.shaderGroupHandleSize;
  // One handle for each group, in the order in which the pipeline's constructor numbered them.
  handles.resize(size_t(handleSize) * raytracingPipeline->groupCount);
  const VkResult res = vkGetRayTracingShaderGroupHandlesKHR(
      vk, raytracingPipeline->vk, 0, raytracingPipeline->groupCount, handles.size(), handles.data());
  // On failure tableInfo is left untouched, so the caller still holds whatever it passed in.
  if (res != VK_SUCCESS) {
    PrintFailure("vkGetRayTracingShaderGroupHandlesKHR", res);
    return;
  }
  // Each entry is padded so that the next may also begin a region: a handle of 32 bytes with a
  // handle alignment of 32 and a base alignment of 64 gives a stride of 64. The same stride serves
  // all four kinds.
  const uint32_t stride = uint32_t(RoundUp(RoundUp(handleSize, rayTracingPipelineProperties.shaderGroupHandleAlignment),
                                           rayTracingPipelineProperties.shaderGroupBaseAlignment));
  const RenderShaderBindingGroup* inputs[4] = {&groups.rayGen, &groups.miss, &groups.hitGroup, &groups.callable};
  RenderShaderBindingGroupInfo* outputs[4] = {&tableInfo.groups.rayGen, &tableInfo.groups.miss,
                                              &tableInfo.groups.hitGroup, &tableInfo.groups.callable};
  uint64_t total = 0;
  for (uint32_t kind = 0; kind < 4; kind++) {
    *outputs[kind] = {};
    // The kinds follow one another without gaps. With a stride of 64 and counts of 1, 2, 3 and 0,
    // the offsets are 0, 64 and 192 and the total is 384; the last kind stays empty, and traceRays
    // gives it address 0.
    if (inputs[kind]->count != 0) {
      *outputs[kind] = {total, uint64_t(stride) * inputs[kind]->count, stride, 0};
      total += outputs[kind]->size;
    }
  }
  tableInfo.tableBufferData.clear();
  // Cleared first so that the padding between handles is 0 even when the vector is reused. The
  // total is rounded up to 256, which makes 384 into 512.
  tableInfo.tableBufferData.resize(RoundUp(total, 256), 0);
  for (uint32_t kind = 0; kind < 4; kind++) {
    for (uint32_t i = 0; i < inputs[kind]->count; i++) {
      // The index comes from getProgram and has to be below the pipeline's groupCount, as it is
      // used as an offset into the handles without a check.
      const uint32_t group = inputs[kind]->indices[i];
      std::memcpy(tableInfo.tableBufferData.data() + outputs[kind]->offset + uint64_t(stride) * i,
                  handles.data() + size_t(handleSize) * group, handleSize);
    }
  }
}

// === interface ==============================================================

VulkanInterface::VulkanInterface() {
  // volk finds the Vulkan loader and sets this function pointer. If it is set already, by an
  // earlier interface or by the program itself, the loader is not searched for again.
  if (vkGetInstanceProcAddr == nullptr) {
    const VkResult res = volkInitialize();
    if (res != VK_SUCCESS) {
      PrintFailure("volkInitialize", res);
      return;
    }
  }
  applicationInfo.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  applicationInfo.pApplicationName = "rhi";
  applicationInfo.applicationVersion = VK_MAKE_VERSION(1, 0, 0);
  applicationInfo.pEngineName = "rhi";
  applicationInfo.engineVersion = VK_MAKE_VERSION(1, 0, 0);
  // Asks for Vulkan 1.2. The allocator is told the same version, so the two should be changed
  // together.
  applicationInfo.apiVersion = VK_API_VERSION_1_2;

  uint32_t extensionCount = 0;
  vkEnumerateInstanceExtensionProperties(nullptr, &extensionCount, nullptr);
  std::vector<VkExtensionProperties> extensionProperties(extensionCount);
  vkEnumerateInstanceExtensionProperties(nullptr, &extensionCount, extensionProperties.data());
  std::set<std::string> available;
  for (const VkExtensionProperties& properties : extensionProperties) {
    available.insert(properties.extensionName);
  }
  // As with the device, every missing extension is named before the constructor gives up; the
  // instance then stays null.
  bool missing = false;
  for (const char* name : SurfaceInstanceExtensionsRequired()) {
    if (!HasExtension(available, name)) {
      std::fprintf(stderr, "Missing required extension: %s.\n", name);
      missing = true;
    }
  }
  if (missing) {
    std::fprintf(stderr, "Unable to create instance. Required extensions are missing.\n");
    return;
  }
  std::vector<const char*> extensionNames = SurfaceInstanceExtensionsRequired();
  for (const char* name : SurfaceInstanceExtensionsOptional()) {
    if (HasExtension(available, name)) extensionNames.push_back(name);
  }
  VkInstanceCreateInfo instanceInfo = {};
  instanceInfo.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  instanceInfo.pApplicationInfo = &applicationInfo;
  instanceInfo.enabledExtensionCount = uint32_t(extensionNames.size());
  instanceInfo.ppEnabledExtensionNames = extensionNames.data();
  if (!Created("vkCreateInstance", vkCreateInstance(&instanceInfo, nullptr, &instance), instance)) return;
  // Loads the functions of the instance and, through it, those of its devices. It must come before
  // the first other Vulkan call on the instance. Functions of extensions that are not available
  // stay null, which is what getRefreshRate tests.
  volkLoadInstance(instance);
  capabilities.shaderFormat = RenderShaderFormat::SPIRV;

  uint32_t physicalDeviceCount = 0;
  vkEnumeratePhysicalDevices(instance, &physicalDeviceCount, nullptr);
  std::vector<VkPhysicalDevice> physicalDevices(physicalDeviceCount);
  vkEnumeratePhysicalDevices(instance, &physicalDeviceCount, physicalDevices.data());
  for (VkPhysicalDevice physicalDevice : physicalDevices) {
    VkPhysicalDeviceProperties properties = {};
    vkGetPhysicalDeviceProperties(physicalDevice, &properties);
    // Types up to CPU are the five that the device constructor knows how to score, so the names
    // listed are those of devices it would accept.
    if (uint32_t(properties.deviceType) <= uint32_t(VK_PHYSICAL_DEVICE_TYPE_CPU)) {
      deviceNames.push_back(properties.deviceName);
    }
  }
}

VulkanInterface::~VulkanInterface() {
  // Devices refer to the instance, and swap chains destroy their surfaces through it, so all of
  // them have to be gone before the interface.
  if (instance != VK_NULL_HANDLE) {
    vkDestroyInstance(instance, nullptr);
  }
}

std::unique_ptr<RenderDevice> VulkanInterface::createDevice(const std::string& preferredDeviceName) {
  auto device = std::make_unique<VulkanDevice>(this, preferredDeviceName);
  // A device whose memory allocator could not be made has no memory for any
  // buffer or texture: it is refused like one without a logical device,
  // rather than handed out to fail at its first resource.
  if (device->vk == VK_NULL_HANDLE || device->allocator == VK_NULL_HANDLE) {
    return nullptr;
  }
  return device;
}

std::unique_ptr<RenderInterface> CreateVulkanInterface() {
  auto renderInterface = std::make_unique<VulkanInterface>();
  // The constructor cannot report a failure itself, so the null instance is turned into a null
  // interface here, and callers test just the pointer.
  if (renderInterface->instance == VK_NULL_HANDLE) {
    return nullptr;
  }
  return renderInterface;
}

}  // namespace rhi
