#pragma once
// The ciphers of the image format: AES-128 in CBC mode with a zero IV (the
// session key is one block, so CBC is ECB there) and SHA-1 for the
// compressed block chain. libcrypto on Linux (crypto_openssl.cpp), the
// system's CNG provider on Windows (crypto_win.cpp).

#include <array>
#include <cstdint>
#include <span>

namespace xrt::loader {

using AesKey = std::array<uint8_t, 16>;
using Sha1Digest = std::array<uint8_t, 20>;

inline constexpr size_t kAesBlockSize = 16;

// `in` is whole blocks and `out` exactly as large. False when `in` is not
// whole blocks, the sizes differ, or the provider fails.
bool AesCbcDecrypt(const AesKey& key, std::span<const uint8_t> in, std::span<uint8_t> out);
bool AesCbcEncrypt(const AesKey& key, std::span<const uint8_t> in, std::span<uint8_t> out);

// False only when the provider fails.
bool Sha1(std::span<const uint8_t> data, Sha1Digest* digest);

}  // namespace xrt::loader
