/*
 * Creates, finds and destroys the records behind the game's shader and vertex-declaration handles.
 * A handle is the guest address of a block that holds a C++ object, and the record-kind map
 * decides whether an address may be read as one. Creation checks the container, hashes it and
 * looks up the matching built-in entry, or copies the element list and derives the host layout
 * from it. Destruction first detaches a record from the renderer, then takes it out of the map,
 * runs its destructor and frees the block.
 */
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"

#include <cstring>
#include <new>

#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "src/pavik_engine/gpu/render/shader_library/missing_shader_capture.h"
#include "src/pavik_engine/gpu/render/shader_library/shader_library.h"

namespace pavik::gpu {

namespace {

// The limits keep header plus microcode at 1114112 bytes or less, so the 32-bit sum used for a
// joined container cannot overflow.
constexpr uint32_t kMinHeaderSize = 36;
constexpr uint32_t kMaxHeaderSize = 65536;
constexpr uint32_t kMaxMicrocodeSize = 1048576;

// Allocates, zeroes and registers a record; fills the guest header last.
template <typename Record>
Record* NewRecord(uint32_t size, records::RecordKind kind, uint32_t common) {
  void* block = records::AllocRaw(size);
  if (block == nullptr) return nullptr;
  std::memset(block, 0, size);
  // Built in place because the block comes from the records allocator; it therefore needs an
  // explicit destructor call before records::Free, never a delete.
  auto* record = new (block) Record();
  const uint32_t address = HostToGuest(block);
  record->header.kind = static_cast<uint32_t>(kind);
  record->header.own_address = address;
  records::Register(address, kind);
  record->header.common = common;
  record->header.reference_count = 1;
  return record;
}

template <typename Record>
Record* FindRecord(uint32_t address, bool (*matches)(records::RecordKind)) {
  records::RecordKind kind;
  // The kind is checked before the cast, so a null, unknown or wrongly typed address gives null
  // instead of a misread block.
  if (address == 0 || !records::FindKind(address, kind) || !matches(kind)) return nullptr;
  return reinterpret_cast<Record*>(GuestToHost(address));
}

// The Video's device mutex, when there is a renderer to hold it.
std::unique_lock<std::mutex> LockDevice() {
  HookRendererLink* link = ActiveHookRendererLink();
  // Without a renderer the returned lock owns nothing. Callers keep it in a local, since the mutex
  // is released when that goes out of scope.
  return link ? std::unique_lock<std::mutex>(link->DeviceMutex()) : std::unique_lock<std::mutex>();
}

}  // namespace

// Must run after the last element is added; the layout and its hash do not follow later changes to
// the list.
void VertexDeclarationRecord::Finish() {
  layout = BuildHostVertexLayout(reinterpret_cast<const uint8_t*>(elements.data()),
                                 static_cast<uint32_t>(elements.size()));
  layout_hash = HashVertexLayout(layout);
}

uint64_t HashVertexLayout(const HostVertexLayout& layout) {
  // The FNV-1a steps, taken over whole 64-bit values instead of bytes. The order counts: the same
  // attributes listed differently give another hash.
  uint64_t hash = 0xCBF29CE484222325ull;
  auto feed = [&](uint64_t value) {
    hash ^= value;
    hash *= 0x100000001B3ull;
  };
  for (const HostVertexAttribute& attribute : layout.attributes) {
    feed(attribute.location);
    // Sign-extended, so a format of -1 would feed 64 set bits rather than 32.
    feed(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(attribute.format))));
    feed(attribute.stream);
    feed(attribute.offset);
  }
  for (const HostVertexLayout::Stream& stream : layout.streams) feed(stream.stride);
  return hash;
}

bool ShaderContainerSizes(const uint8_t* header, uint32_t& header_size,
                          uint32_t& microcode_size) {
  auto word = [&](uint32_t offset) {
    uint32_t value;
    std::memcpy(&value, header + offset, 4);
    return xrt::ByteSwap(value);
  };
  // The upper 24 bits are the magic and the low byte is left out, as it holds flags. On a mismatch
  // the sizes stay untouched; on a range failure they are already written.
  if ((word(0) >> 8) != kShaderContainerMagic) return false;
  header_size = word(4);
  microcode_size = word(8);
  return header_size >= kMinHeaderSize && header_size <= kMaxHeaderSize &&
         microcode_size >= 1 && microcode_size <= kMaxMicrocodeSize;
}

uint32_t CreateShaderRecord(uint32_t container, uint32_t kind) {
  const uint8_t* host = GuestToHost(container);
  if (host == nullptr) return 0;
  uint32_t header_size = 0;
  uint32_t microcode_size = 0;
  // The sizes bound what is hashed: a container that claims more than a
  // shader may have is refused before anything reads past it.
  if (!ShaderContainerSizes(host, header_size, microcode_size)) {
    uint32_t flags;
    std::memcpy(&flags, host, 4);
    PAVIK_LOG_ERROR("Create{}Shader: not a shader container (flags {:08X})", ShaderKindName(kind),
                    xrt::ByteSwap(flags));
    return 0;
  }
  auto* record = NewRecord<ShaderRecord>(
      kShaderRecordSize,
      kind == 0 ? records::RecordKind::kVertexShader : records::RecordKind::kPixelShader,
      0x00100006 + kind);
  if (record == nullptr) return 0;
  record->hash = HashShaderContainer(host);
  // May be null for an unknown shader. The record is still created, but GetHostShader then has
  // nothing to build from.
  record->entry = FindBuiltInShader(host, kind, record->hash);
  if (HookRendererLink* link = ActiveHookRendererLink()) link->QueueShaderForPrebuild(record->entry);
  // A cache may still know an earlier record at this address.
  const uint32_t address = record->header.own_address;
  // The caches belong to the render thread, so the purge is queued; it also drops a miss
  // remembered for this address.
  render_thread::QueueLocked([address] { RemoveFromShaderCaches(address); });
  return address;
}

const ShaderCacheEntry* FindBuiltInShader(const uint8_t* container, uint32_t kind, uint64_t hash) {
  HookRendererLink* link = ActiveHookRendererLink();
  if (link == nullptr) return nullptr;
  const ShaderCacheEntry* entry = link->FindShaderEntry(hash);
  if (entry == nullptr) CaptureMissingShader(container, kind == 1, hash);
  return entry;
}

uint32_t CreateVertexDeclaration(uint32_t elements) {
  if (elements == 0) return 0;
  auto* record = NewRecord<VertexDeclarationRecord>(
      kVertexDeclarationRecordSize, records::RecordKind::kVertexDeclaration, 0x00100005);
  if (record == nullptr) return 0;
  const auto* list = reinterpret_cast<const GuestVertexElement*>(GuestToHost(elements));
  // The list ends at a type of 0xFFFFFFFF, which is not stored, or at the element limit when no
  // end mark comes first.
  for (uint32_t i = 0; i < kMaxVertexElements && list[i].type != 0xFFFFFFFFu; ++i) {
    record->elements.push_back(list[i]);
  }
  record->Finish();
  return record->header.own_address;
}

ShaderRecord* FindShaderRecord(uint32_t address) {
  return FindRecord<ShaderRecord>(address, [](records::RecordKind kind) {
    return kind == records::RecordKind::kVertexShader || kind == records::RecordKind::kPixelShader;
  });
}

VertexDeclarationRecord* FindVertexDeclarationRecord(uint32_t address) {
  return FindRecord<VertexDeclarationRecord>(address, [](records::RecordKind kind) {
    return kind == records::RecordKind::kVertexDeclaration;
  });
}

void DestroyShaderRecord(uint32_t address) {
  ShaderRecord* record = FindShaderRecord(address);
  if (record == nullptr) return;
  {
    // The device mutex is taken before the record's, the order the draw path uses too. The inner
    // scope releases both before the destructor runs, since destroying a locked mutex is
    // undefined.
    auto device = LockDevice();
    RemoveFromShaderCaches(address);
    std::lock_guard lock(record->mutex);
    record->host_shader.reset();
  }
  // The address must leave the map before the block is freed, or a lookup would cast freed memory
  // to a record.
  records::Unregister(address);
  record->~ShaderRecord();
  records::Free(record);
}

void DestroyVertexDeclarationRecord(uint32_t address) {
  VertexDeclarationRecord* record = FindVertexDeclarationRecord(address);
  if (record == nullptr) return;
  auto device = LockDevice();
  // The renderer may still refer to this address as its stream source, so it is told while the
  // device mutex is held. Shaders bound with the declaration hold their own copies.
  if (HookRendererLink* link = ActiveHookRendererLink()) link->ForgetStreamSource(address);
  records::Unregister(address);
  record->~VertexDeclarationRecord();
  records::Free(record);
}

}  // namespace pavik::gpu
