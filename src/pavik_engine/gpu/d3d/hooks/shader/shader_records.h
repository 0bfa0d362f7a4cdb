#pragma once
// The renderer's shader and vertex declaration records. Each lies in the
// record heap; its first 24 bytes look to the game like the guest library's
// object (a big-endian resource header), the rest is the renderer's own: the
// shader's content hash, or the declaration's element list with the host
// vertex layout built from it once and that layout's hash.

#include <cstdint>
#include <vector>

#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"
#include "xrt/guest/ppc_context.h"
#include "xrt/kit/be.h"

namespace pavik::gpu {

using xrt::kit::be;

inline constexpr uint32_t kShaderRecordSize = 328;
inline constexpr uint32_t kVertexDeclarationRecordSize = 608;
inline constexpr uint32_t kMaxVertexElements = 64;
inline constexpr uint32_t kShaderContainerMagic = 0x102A11;

// One guest vertex element, big-endian as the game writes it.
struct GuestVertexElement {
  be<uint16_t> stream;
  be<uint16_t> offset;
  be<uint32_t> type;  // 0xFFFFFFFF ends a list
  uint8_t method;
  uint8_t usage;
  uint8_t usage_index;
  uint8_t padding;
};
static_assert(sizeof(GuestVertexElement) == 12);

// What the guest sees of a record, and its kind and own address.
struct RecordHeader {
  be<uint32_t> common;
  be<uint32_t> reference_count;
  uint32_t guest_words[4];
  uint32_t kind;  // host order from here on
  uint32_t own_address;
};
static_assert(sizeof(RecordHeader) == 32);

struct ShaderRecord {
  RecordHeader header;
  uint64_t hash = 0;
};
static_assert(sizeof(ShaderRecord) <= kShaderRecordSize);

struct VertexDeclarationRecord {
  RecordHeader header;
  std::vector<GuestVertexElement> elements;
  HostVertexLayout layout;
  uint64_t layout_hash = 0;

  // Builds the host layout from the element list and hashes it.
  void Finish();
};
static_assert(sizeof(VertexDeclarationRecord) <= kVertexDeclarationRecordSize);

// 64-bit FNV-1a of a host layout: location, format, stream and offset of
// each attribute, then the 16 stream strides, 32 bits at a time.
uint64_t HashVertexLayout(const HostVertexLayout& layout);

// The sizes of a shader container's header, checked against the bounds a
// container may have; false for a container that is not one.
bool ShaderContainerSizes(const uint8_t* header, uint32_t& header_size,
                          uint32_t& microcode_size);

// A record for the container at a guest address (kind 0 vertex, 1 pixel);
// its guest address, 0 when the container is refused or the heap is full.
uint32_t CreateShaderRecord(uint32_t container, uint32_t kind);
uint32_t CreateVertexDeclaration(uint32_t elements);
ShaderRecord* FindShaderRecord(uint32_t address);
VertexDeclarationRecord* FindVertexDeclarationRecord(uint32_t address);

// Run on the render thread after the work queued before their destruction.
void DestroyShaderRecord(uint32_t address);
void DestroyVertexDeclarationRecord(uint32_t address);

void D3DDevice_CreateVertexShader_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_CreatePixelShader_hook(PPCContext& ctx, uint8_t* base);
void D3DDevice_CreateVertexDeclaration_hook(PPCContext& ctx, uint8_t* base);

}  // namespace pavik::gpu
