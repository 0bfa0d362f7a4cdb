/*
 * Turns a pipeline key and its input layout into a byte record and back. Both directions walk the
 * same field order, so a change to one needs the same change in the other. Shader pointers are
 * written as hashes, and reading looks them up through the active renderer link, so parsing fails
 * while no link is active. The job is filled after the last check, so a rejected record leaves it
 * untouched.
 */
#include "src/pavik_engine/gpu/render/pipeline/pipeline_record.h"

#include <cstring>

#include "shader_recompiler/tools/shader_cache_rows.h"
#include "src/pavik_engine/gpu/d3d/hooks/renderer_link.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_prebuild.h"
#include "xrt/base/byte_order.h"

namespace pavik::gpu {

namespace {

using xrt::bytes::AppendLe32;
using xrt::bytes::AppendLe64;
using xrt::bytes::Le32;
using xrt::bytes::Le64;

constexpr size_t kKeyBytes = sizeof(PipelineKey);
constexpr size_t kStreamBytes = 5;
// One name length byte and five 32-bit fields: 1 + 5 * 4.
constexpr size_t kElementFixedBytes = 21;
constexpr size_t kMaxNameBytes = 255;

const ShaderCacheEntry* FindShaderEntry(uint64_t hash) {
  HookRendererLink* link = ActiveHookRendererLink();
  return link != nullptr ? link->FindShaderEntry(hash) : nullptr;
}

}  // namespace

std::vector<uint8_t> SerializePipelineRecord(const PipelineKey& key, const HostVertexLayout& layout) {
  std::vector<uint8_t> out;
  // A size guess, not a limit: 192 + 80 + 4 fixed bytes, then 21 per element with room for an
  // 11-byte name.
  out.reserve(276 + layout.attributes.size() * 32);
  AppendLe64(out, ShaderEntryHash(key.vertexShader));
  AppendLe64(out, ShaderEntryHash(key.pixelShader));
  const auto* bytes = reinterpret_cast<const uint8_t*>(&key);
  // The first 16 bytes are the two shader pointers, which mean nothing in another run; the hashes
  // above take their place.
  out.insert(out.end(), bytes + 16, bytes + kKeyBytes);
  for (const HostVertexLayout::Stream& stream : layout.streams) {
    out.push_back(stream.used ? 1 : 0);
    AppendLe32(out, stream.stride);
  }
  AppendLe32(out, static_cast<uint32_t>(layout.attributes.size()));
  for (const HostVertexAttribute& attribute : layout.attributes) {
    const size_t length = attribute.semanticName != nullptr ? std::strlen(attribute.semanticName) : 0;
    const size_t kept = length < kMaxNameBytes ? length : kMaxNameBytes;
    out.push_back(static_cast<uint8_t>(kept));
    out.insert(out.end(), attribute.semanticName, attribute.semanticName + kept);
    AppendLe32(out, attribute.semanticIndex);
    AppendLe32(out, attribute.location);
    AppendLe32(out, static_cast<uint32_t>(attribute.format));
    AppendLe32(out, attribute.stream);
    AppendLe32(out, attribute.offset);
  }
  return out;
}

bool ParsePipelineRecord(const uint8_t* bytes, size_t length, PrebuildJob& job) {
  if (length < kKeyBytes) return false;
  const ShaderCacheEntry* vertex = FindShaderEntry(Le64(bytes));
  if (vertex == nullptr) return false;
  const uint64_t pixelHash = Le64(bytes + 8);
  const ShaderCacheEntry* pixel = pixelHash != 0 ? FindShaderEntry(pixelHash) : nullptr;
  if (pixelHash != 0 && pixel == nullptr) return false;

  size_t at = kKeyBytes;
  if (length - at < kStreamBytes * kVertexStreamCount + 4) return false;
  HostVertexLayout layout;
  for (HostVertexLayout::Stream& stream : layout.streams) {
    stream.used = bytes[at] != 0;
    stream.stride = Le32(bytes + at + 1);
    // The mask is not stored but rebuilt: slots 0 and 2 in use give 1 | 4 = 5.
    if (stream.used) layout.streamMask |= 1u << (&stream - layout.streams.data());
    at += kStreamBytes;
  }
  const uint32_t count = Le32(bytes + at);
  at += 4;
  // Checked before the resize, so a damaged count cannot ask for a huge allocation.
  if (count > kMaxRecordElements) return false;
  std::vector<std::string> names;
  names.reserve(count);
  layout.attributes.resize(count);
  for (HostVertexAttribute& attribute : layout.attributes) {
    if (at >= length) return false;
    const size_t nameLength = bytes[at++];
    // The length byte is already consumed, which leaves 20 fixed bytes: a name of 8 needs 28 more.
    if (length - at < nameLength + kElementFixedBytes - 1) return false;
    names.emplace_back(reinterpret_cast<const char*>(bytes + at), nameLength);
    at += nameLength;
    attribute.semanticIndex = Le32(bytes + at);
    attribute.location = Le32(bytes + at + 4);
    attribute.format = static_cast<rhi::RenderFormat>(Le32(bytes + at + 8));
    attribute.stream = Le32(bytes + at + 12);
    attribute.offset = Le32(bytes + at + 16);
    at += 20;
  }

  PipelineKey key;
  // The copy puts the hashes into the pointer fields, so both must be replaced before the key is
  // used.
  std::memcpy(&key, bytes, kKeyBytes);
  key.vertexShader = vertex;
  key.pixelShader = pixel;
  std::memset(key.reserved, 0, sizeof(key.reserved));
  if (!drune::pavik_gpu::Tuning().alpha_spec.load(std::memory_order_relaxed)) key.alphaFunction = 0;
  key.variantFlags = 0;

  job.key = key;
  job.keyHash = PipelineKeyHash(key);
  job.names = std::move(names);
  // The pointers go into job.names, so those strings must stay unchanged as long as the layout is
  // used.
  for (size_t i = 0; i < count; ++i) layout.attributes[i].semanticName = job.names[i].c_str();
  job.layout = std::move(layout);
  return true;
}

}  // namespace pavik::gpu
