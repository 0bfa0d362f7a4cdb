// The draw path's way to shader records: a one-entry cache and a 4-way set
// cache per kind in front of the record-kind map and the table of shaders
// the game registered, the host shader made on first use, and the vertex
// declaration implied by a shader's own fetch list. All of it runs on the
// render thread under the Video's device mutex.

#include <algorithm>
#include <unordered_map>

#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/render/vertex_format/host_vertex_layout.h"

namespace pavik::gpu {

namespace {

// Must stay in step with SetOf, whose shift yields ten bits, 0 to 1023.
constexpr uint32_t kSetCount = 1024;
constexpr uint32_t kWays = 4;
constexpr uint32_t kFirstVertexFetch = 78;
constexpr uint32_t kLastVertexFetch = 95;

// A nonzero address with a null record is a remembered miss, so whatever makes an address
// resolvable must also drop it from the caches.
struct CacheEntry {
  uint32_t address = 0;  // 0: empty
  ShaderRecord* record = nullptr;
};
static_assert(sizeof(CacheEntry) == 16);

struct KindCache {
  CacheEntry last;
  CacheEntry sets[kSetCount][kWays];
};

// The table owns the registered records through pointers, so a rehash does not move them and the
// raw pointers in the caches stay valid until a record is replaced or erased.
struct ShaderLookup {
  KindCache kinds[2];
  std::unordered_map<uint32_t, std::unique_ptr<ShaderRecord>> registered;
};

ShaderLookup& Lookup() {
  static ShaderLookup* lookup = new ShaderLookup();  // lives to the process's end
  return *lookup;
}

uint32_t SetOf(uint32_t address) { return (address * 0x9E3779B1u) >> 22; }

// Records made by the create hooks win over registered ones. The comparison relies on the vertex
// and pixel record kinds having the values 0 and 1; a record of another kind falls through to the
// table.
ShaderRecord* Resolve(uint32_t address, uint32_t kind) {
  records::RecordKind found;
  if (records::FindKind(address, found)) {
    if (static_cast<uint32_t>(found) == kind) {
      return reinterpret_cast<ShaderRecord*>(GuestToHost(address));
    }
  }
  auto& registered = Lookup().registered;
  const auto it = registered.find(address);
  if (it != registered.end() && it->second->header.kind == kind) return it->second.get();
  return nullptr;
}

}  // namespace

ShaderRecord* LookupShaderRecord(uint32_t address, uint32_t kind) {
  // Address 0 marks an empty entry, so it must be turned away before the comparison with the last
  // entry.
  if (address == 0 || kind > 1) return nullptr;
  KindCache& cache = Lookup().kinds[kind];
  if (cache.last.address == address) return cache.last.record;
  CacheEntry* set = cache.sets[SetOf(address)];
  ShaderRecord* record = nullptr;
  uint32_t way = 0;
  while (way < kWays && set[way].address != address) ++way;
  if (way < kWays) {
    record = set[way].record;
    if (way > 0) {
      // Each set is kept in order of use. A hit in way 2 moves ways 0 and 1 to 1 and 2 and takes
      // way 0; a miss shifts all and drops way 3.
      const CacheEntry hit = set[way];
      std::copy_backward(set, set + way, set + way + 1);
      set[0] = hit;
    }
  } else {
    record = Resolve(address, kind);
    std::copy_backward(set, set + kWays - 1, set + kWays);
    set[0] = {address, record};
  }
  cache.last = {address, record};
  return record;
}

void RemoveFromShaderCaches(uint32_t address) {
  if (address == 0) return;
  // Both kinds are purged, because the address may be cached as a miss under the other kind. The
  // holes this leaves are harmless to the lookup, which scans all four ways.
  for (KindCache& cache : Lookup().kinds) {
    if (cache.last.address == address) cache.last = {};
    for (CacheEntry& entry : cache.sets[SetOf(address)]) {
      if (entry.address == address) entry = {};
    }
  }
}

void ForgetRegisteredShader(uint32_t object) {
  auto& registered = Lookup().registered;
  const auto it = registered.find(object);
  if (it != registered.end()) {
    std::unique_ptr<ShaderRecord> record = std::move(it->second);
    registered.erase(it);
  }
  // Runs even when nothing was registered, so that a cached miss goes too.
  RemoveFromShaderCaches(object);
}

void RegisterShaderRecordLocked(uint32_t object, uint32_t kind, uint64_t hash) {
  auto& slot = Lookup().registered[object];
  // Registering the same code again keeps the record along with its host shader and bound
  // declaration.
  if (slot && slot->hash == hash && slot->header.kind == kind) return;
  // The caches hold raw pointers to the old record, so they are purged before the assignment to
  // the slot frees it.
  RemoveFromShaderCaches(object);
  auto record = std::make_unique<ShaderRecord>();
  record->header.kind = kind;
  record->header.own_address = object;
  record->hash = hash;
  HookRendererLink* link = ActiveHookRendererLink();
  record->entry = link ? link->FindShaderEntry(hash) : nullptr;
  slot = std::move(record);  // the old record, host shader and declarations go
  if (link) link->QueueShaderForPrebuild(slot->entry);
}

std::shared_ptr<rhi::RenderShader> GetHostShader(ShaderRecord* record) {
  if (record == nullptr) return nullptr;
  // Held through the creation, so a second caller waits and then gets the finished shader.
  std::lock_guard lock(record->mutex);
  if (record->host_shader || record->entry == nullptr) return record->host_shader;
  HookRendererLink* link = ActiveHookRendererLink();
  record->host_shader = link ? link->CreateGuestShader(*record->entry) : nullptr;
  if (!record->host_shader) {
    PAVIK_LOG_ERROR("Creating shader {:016X} failed", record->hash);
    // Without an entry later calls return null at once, so a failed creation is neither retried
    // nor logged again.
    record->entry = nullptr;
  }
  return record->host_shader;
}

const VertexDeclarationRecord* BuildShaderVertexLayout(ShaderRecord* record) {
  if (record == nullptr) return nullptr;
  if (record->implied_built) return record->implied_declaration.get();
  // Set before the work, so a failure is remembered as well and later calls return null without
  // another attempt.
  record->implied_built = true;
  HookRendererLink* link = ActiveHookRendererLink();
  if (record->entry == nullptr || record->entry->vertexInputCount == 0 || link == nullptr) {
    return nullptr;
  }
  auto declaration = std::make_unique<VertexDeclarationRecord>();
  declaration->header.kind = static_cast<uint32_t>(records::RecordKind::kVertexDeclaration);
  for (const ShaderVertexInput& input : link->VertexInputs(*record->entry)) {
    if (input.slot < kFirstVertexFetch || input.slot > kLastVertexFetch) continue;
    const uint32_t type = MakeFetchFormatWord(input.format, input.flags & 1, (input.flags >> 1) & 1);
    if (type == 0xFFFFFFFFu) continue;
    // Streams count down from the last slot: slot 95 is stream 0, slot 80 is stream 15, slot 78 is
    // stream 17.
    const uint32_t stream = kLastVertexFetch - input.slot;
    GuestVertexElement element{};
    element.stream = static_cast<uint16_t>(stream);
    // Offsets and strides come in 4-byte words: an offset of 3 becomes byte 12.
    element.offset = static_cast<uint16_t>(input.offset * 4);
    element.type = type;
    element.usage = input.usage;
    element.usage_index = input.usageIndex;
    declaration->elements.push_back(element);
    // Only streams 0 to 15 get a stride here, and the first nonzero one for a stream stands.
    if (input.slot >= 80 && record->implied_strides[stream] == 0) {
      record->implied_strides[stream] = input.stride * 4u;
    }
  }
  if (declaration->elements.empty()) return nullptr;
  declaration->Finish();
  record->implied_declaration = std::move(declaration);
  return record->implied_declaration.get();
}

}  // namespace pavik::gpu
