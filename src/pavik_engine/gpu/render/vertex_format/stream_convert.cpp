/*
 * Packs a stream layout into the push block of the conversion pass, two words per element, and
 * sizes its dispatch. The caller still has to set the buffer index, the byte offsets and the
 * vertex count. After a refusal the block may be partly filled and must not be used.
 */
#include "src/pavik_engine/gpu/render/vertex_format/stream_convert.h"

#include "stream_convert_comp_spv.h"

namespace pavik::gpu {
namespace {

// Each offset has an 8-bit field in the element word.
constexpr uint32_t kMaxOffsetWords = 255;

}  // namespace

bool EncodeStreamConvertElements(const HostVertexLayout::Stream& stream, uint32_t sourceStride, uint32_t endianMode,
                                 StreamConvertPush& push) {
  if (stream.elements.size() > kStreamConvertMaxElements || sourceStride % 4 != 0 || stream.stride % 4 != 0) {
    return false;
  }
  push.guestStrideWords = sourceStride / 4;
  push.hostStrideWords = stream.stride / 4;
  push.elementCount = uint32_t(stream.elements.size());
  for (auto& block : push.elements) {
    for (uint32_t& word : block) word = 0;
  }
  for (uint32_t i = 0; i < push.elementCount; ++i) {
    const VertexStreamElement& e = stream.elements[i];
    if (e.guestOffset % 4 != 0 || e.hostOffset % 4 != 0 || e.hostSize % 4 != 0 ||
        e.guestOffset / 4 > kMaxOffsetWords || e.hostOffset / 4 > kMaxOffsetWords) {
      return false;
    }
    // A folded pair also exchanges the 16-bit halves of each word.
    const uint32_t mode = e.swapHalves ? (endianMode & 3) ^ 3 : endianMode & 3;
    // From bit 0: guest word, host word at 8, endian mode at 16, convert flag at 18, copied words
    // at 19. Guest word 2, host word 4, mode 1 and one copied word give 0x00090402.
    const uint32_t a = e.guestOffset / 4 | (e.hostOffset / 4) << 8 | mode << 16 | uint32_t(e.convert) << 18 |
                       (e.convert ? 0 : (e.hostSize / 4) & 7) << 19;
    uint32_t b = (e.format & 63) | uint32_t(e.isSigned) << 8 | uint32_t(e.isInteger) << 9;
    for (uint32_t c = 0; c < 4; ++c) b |= uint32_t(e.selectors[c] & 7) << (10 + 3 * c);
    push.elements[i / 2][(i % 2) * 2] = a;
    push.elements[i / 2][(i % 2) * 2 + 1] = b;
  }
  return true;
}

uint32_t StreamConvertGroups(uint32_t vertices, uint32_t elementCount) {
  // The product is taken in 64 bits because it can exceed 32, then rounded up: 300 invocations
  // need 5 groups.
  const uint64_t invocations = uint64_t{vertices} * elementCount;
  return uint32_t((invocations + kStreamConvertGroupSize - 1) / kStreamConvertGroupSize);
}

std::span<const uint32_t> StreamConvertShaderSpirv() {
  return {stream_convert_comp_spv, sizeof(stream_convert_comp_spv) / sizeof(stream_convert_comp_spv[0])};
}

}  // namespace pavik::gpu
