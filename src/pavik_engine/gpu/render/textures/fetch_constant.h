#pragma once
// A guest texture fetch constant: six 32-bit words in host order, and the
// fields the texture code reads from them.

#include <array>
#include <cstdint>

namespace pavik::gpu {

using FetchConstant = std::array<uint32_t, 6>;

enum class TextureDimension : uint32_t { k1D = 0, k2D = 1, k3D = 2, kCube = 3 };

inline TextureDimension FetchDimension(const FetchConstant& f) { return TextureDimension((f[5] >> 9) & 3); }
inline bool FetchTiled(const FetchConstant& f) { return (f[0] >> 31) != 0; }
inline uint32_t FetchFormat(const FetchConstant& f) { return f[1] & 63; }
inline uint32_t FetchEndian(const FetchConstant& f) { return (f[1] >> 6) & 3; }
inline bool FetchStacked(const FetchConstant& f) { return ((f[1] >> 10) & 1) != 0; }
inline uint32_t FetchBasePage(const FetchConstant& f) { return f[1] >> 12; }
inline uint32_t FetchMipPage(const FetchConstant& f) { return f[5] >> 12; }
inline bool FetchPackedMips(const FetchConstant& f) { return ((f[5] >> 11) & 1) != 0; }
inline bool FetchBorder(const FetchConstant& f) { return (f[3] >> 31) != 0; }
inline uint32_t FetchMaxMipLevel(const FetchConstant& f) { return (f[4] >> 6) & 15; }
inline uint32_t FetchPitchTexels(const FetchConstant& f) { return ((f[0] >> 22) & 0x1FF) * 32; }
// All four sign fields (word 0 bits 2-9) say signed.
inline bool FetchSigned(const FetchConstant& f) { return ((f[0] >> 2) & 0xFF) == 0x55; }
// Array layers of a stacked or cube texture (word 2 bits 26-31, plus one).
inline uint32_t FetchLayers(const FetchConstant& f) { return (f[2] >> 26) + 1; }

}  // namespace pavik::gpu
