#include "src/pavik_engine/gpu/render/pipeline/pipeline_record.h"

#include <cstring>

#include "shader_recompiler/tools/shader_cache_rows.h"
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_prebuild.h"

namespace pavik::gpu {

namespace {

constexpr size_t kKeyBytes = sizeof(PipelineKey);
constexpr size_t kStreamBytes = 5;
constexpr size_t kElementFixedBytes = 21;
constexpr size_t kMaxNameBytes = 255;

void Put32(std::vector<uint8_t>& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}
void Put64(std::vector<uint8_t>& out, uint64_t value) {
  Put32(out, static_cast<uint32_t>(value));
  Put32(out, static_cast<uint32_t>(value >> 32));
}
uint32_t Get32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
uint64_t Get64(const uint8_t* p) { return Get32(p) | (uint64_t(Get32(p + 4)) << 32); }

const ShaderCacheEntry* FindEntry(uint64_t hash) {
  HookRendererLink* link = ActiveHookRendererLink();
  return link != nullptr ? link->FindShaderEntry(hash) : nullptr;
}

}  // namespace

std::vector<uint8_t> SerializePipelineRecord(const PipelineKey& key, const HostVertexLayout& layout) {
  std::vector<uint8_t> out;
  out.reserve(276 + layout.attributes.size() * 32);
  Put64(out, ShaderEntryHash(key.vertexShader));
  Put64(out, ShaderEntryHash(key.pixelShader));
  const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
  out.insert(out.end(), bytes + 16, bytes + kKeyBytes);
  for (const HostVertexLayout::Stream& stream : layout.streams) {
    out.push_back(stream.used ? 1 : 0);
    Put32(out, stream.stride);
  }
  Put32(out, static_cast<uint32_t>(layout.attributes.size()));
  for (const HostVertexAttribute& attribute : layout.attributes) {
    const size_t length = attribute.semanticName != nullptr ? std::strlen(attribute.semanticName) : 0;
    const size_t kept = length < kMaxNameBytes ? length : kMaxNameBytes;
    out.push_back(static_cast<uint8_t>(kept));
    out.insert(out.end(), attribute.semanticName, attribute.semanticName + kept);
    Put32(out, attribute.semanticIndex);
    Put32(out, attribute.location);
    Put32(out, static_cast<uint32_t>(attribute.format));
    Put32(out, attribute.stream);
    Put32(out, attribute.offset);
  }
  return out;
}

bool ParsePipelineRecord(const uint8_t* bytes, size_t length, PrebuildJob& job) {
  if (length < kKeyBytes) return false;
  const ShaderCacheEntry* vertex = FindEntry(Get64(bytes));
  if (vertex == nullptr) return false;
  const uint64_t pixelHash = Get64(bytes + 8);
  const ShaderCacheEntry* pixel = pixelHash != 0 ? FindEntry(pixelHash) : nullptr;
  if (pixelHash != 0 && pixel == nullptr) return false;

  size_t at = kKeyBytes;
  if (length - at < kStreamBytes * kVertexStreamCount + 4) return false;
  HostVertexLayout layout;
  for (HostVertexLayout::Stream& stream : layout.streams) {
    stream.used = bytes[at] != 0;
    stream.stride = Get32(bytes + at + 1);
    if (stream.used) layout.streamMask |= 1u << (&stream - layout.streams.data());
    at += kStreamBytes;
  }
  const uint32_t count = Get32(bytes + at);
  at += 4;
  if (count > kMaxRecordElements) return false;
  std::vector<std::string> names;
  names.reserve(count);
  layout.attributes.resize(count);
  for (HostVertexAttribute& attribute : layout.attributes) {
    if (at >= length) return false;
    const size_t nameLength = bytes[at++];
    if (length - at < nameLength + kElementFixedBytes - 1) return false;
    names.emplace_back(reinterpret_cast<const char*>(bytes + at), nameLength);
    at += nameLength;
    attribute.semanticIndex = Get32(bytes + at);
    attribute.location = Get32(bytes + at + 4);
    attribute.format = static_cast<rhi::RenderFormat>(Get32(bytes + at + 8));
    attribute.stream = Get32(bytes + at + 12);
    attribute.offset = Get32(bytes + at + 16);
    at += 20;
  }

  PipelineKey key;
  std::memcpy(&key, bytes, kKeyBytes);
  key.vertexShader = vertex;
  key.pixelShader = pixel;
  std::memset(key.reserved, 0, sizeof(key.reserved));
  if (!drune::pavik_gpu::Tuning().alpha_spec.load(std::memory_order_relaxed)) key.alphaFunction = 0;
  key.variantFlags = 0;

  job.key = key;
  job.keyHash = PipelineKeyHash(key);
  job.names = std::move(names);
  for (size_t i = 0; i < count; ++i) layout.attributes[i].semanticName = job.names[i].c_str();
  job.layout = std::move(layout);
  return true;
}

}  // namespace pavik::gpu
