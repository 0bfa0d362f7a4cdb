#pragma once
// The renderer's shader and vertex declaration records. Each lies in the
// record heap; its first 24 bytes look to the game like the guest library's
// object (a big-endian resource header), the rest is the renderer's own: the
// shader's content hash, or the declaration's element list with the host
// vertex layout built from it once and that layout's hash.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "rhi/rhi.h"
#include "shader_recompiler/tools/shader_cache_rows.h"

#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"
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

struct VertexDeclarationRecord {
  RecordHeader header;
  std::vector<GuestVertexElement> elements;
  HostVertexLayout layout;
  uint64_t layout_hash = 0;

  // Builds the host layout from the element list and hashes it.
  void Finish();
};
static_assert(sizeof(VertexDeclarationRecord) <= kVertexDeclarationRecordSize);

// A shader record in the record heap, or, for shaders the game announces
// through the register routines, on the host heap (its guest header unused).
// Everything past the cache entry is the render thread's, under the Video's
// device mutex; the record's mutex guards the host shader.
// The hash lies at +32 and the cache entry at +40, as the draw path reads them.
struct ShaderRecord {
  RecordHeader header;
  uint64_t hash = 0;
  const ShaderCacheEntry* entry = nullptr;  // null: missing, or no host shader
  std::unique_ptr<VertexDeclarationRecord> bound_declaration;
  std::array<uint32_t, kVertexStreamCount> stream_words{};
  std::unique_ptr<VertexDeclarationRecord> implied_declaration;
  std::array<uint32_t, kVertexStreamCount> implied_strides{};
  bool implied_built = false;
  std::mutex mutex;
  std::shared_ptr<rhi::RenderShader> host_shader;
};
static_assert(sizeof(ShaderRecord) <= kShaderRecordSize);

// 64-bit FNV-1a of a host layout: location, format, stream and offset of
// each attribute, then the 16 stream strides, 32 bits at a time. The draw
// path's account of the declaration record has the hash taken over the
// layout's per-stream host elements and the strides; the record's own
// account takes the attributes, and holds: the attributes carry what the
// pipeline's vertex input is built from, and the hash is the layout's
// identity in the pipeline key.
uint64_t HashVertexLayout(const HostVertexLayout& layout);

// The sizes of a shader container's header, checked against the bounds a
// container may have; false for a container that is not one.
bool ShaderContainerSizes(const uint8_t* header, uint32_t& header_size,
                          uint32_t& microcode_size);

// The name of a shader kind (0 vertex, 1 pixel) in the log.
inline const char* ShaderKindName(uint32_t kind) { return kind == 0 ? "Vertex" : "Pixel"; }

// A record for the container at a guest address (kind 0 vertex, 1 pixel);
// its guest address, 0 when the container is refused or the heap is full.
uint32_t CreateShaderRecord(uint32_t container, uint32_t kind);
// The built-in table's row of a hash; a shader the table lacks is captured
// for the next build (only with a renderer, whose table it is).
const ShaderCacheEntry* FindBuiltInShader(const uint8_t* container, uint32_t kind, uint64_t hash);
uint32_t CreateVertexDeclaration(uint32_t elements);
ShaderRecord* FindShaderRecord(uint32_t address);
VertexDeclarationRecord* FindVertexDeclarationRecord(uint32_t address);

// Run on the render thread after the work queued before their destruction;
// each takes the Video's device mutex itself.
void DestroyShaderRecord(uint32_t address);
void DestroyVertexDeclarationRecord(uint32_t address);

// Render thread, device mutex held. The record of a shader by guest address
// (kind 0 vertex, 1 pixel): a record of the heap, or one the game
// registered; null when there is none. Answers are cached, null included.
ShaderRecord* LookupShaderRecord(uint32_t address, uint32_t kind);
// Forgets an address in the lookup caches of both kinds.
void RemoveFromShaderCaches(uint32_t address);
// Drops the registered shader of a guest object, if any.
void ForgetRegisteredShader(uint32_t object);
// The host shader of a record, created on first use; null without one.
std::shared_ptr<rhi::RenderShader> GetHostShader(ShaderRecord* record);
// The declaration implied by a vertex shader's own fetch list, built once;
// null when the shader fetches nothing the host layout knows.
const VertexDeclarationRecord* BuildShaderVertexLayout(ShaderRecord* record);
// Device mutex held: the registered record of a guest object made anew
// unless it already holds code of that hash and kind.
void RegisterShaderRecordLocked(uint32_t object, uint32_t kind, uint64_t hash);
// Announces shader code the game built itself at a guest object.
void RegisterGuestShader(uint32_t object, uint32_t microcode, uint32_t kind);

}  // namespace pavik::gpu
