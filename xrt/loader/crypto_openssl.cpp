#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

#include "xrt/loader/crypto.h"

namespace xrt::loader {
namespace {

struct CipherContextDeleter {
  void operator()(EVP_CIPHER_CTX* ctx) const { EVP_CIPHER_CTX_free(ctx); }
};

bool Run(bool encrypt, const AesKey& key, std::span<const uint8_t> in, std::span<uint8_t> out) {
  if (in.size() % kAesBlockSize != 0 || out.size() != in.size()) return false;
  static constexpr uint8_t kZeroIv[kAesBlockSize] = {};
  std::unique_ptr<EVP_CIPHER_CTX, CipherContextDeleter> ctx(EVP_CIPHER_CTX_new());
  if (!ctx ||
      EVP_CipherInit_ex(ctx.get(), EVP_aes_128_cbc(), nullptr, key.data(), kZeroIv,
                        encrypt ? 1 : 0) != 1 ||
      EVP_CIPHER_CTX_set_padding(ctx.get(), 0) != 1) {
    return false;
  }
  // libcrypto takes int lengths; go in pieces. The chain carries over.
  constexpr size_t kPiece = size_t{INT_MAX} / kAesBlockSize * kAesBlockSize;
  for (size_t at = 0; at < in.size(); at += kPiece) {
    const int length = static_cast<int>(std::min(kPiece, in.size() - at));
    int written = 0;
    if (EVP_CipherUpdate(ctx.get(), out.data() + at, &written, in.data() + at, length) != 1 ||
        written != length) {
      return false;
    }
  }
  return true;
}

}  // namespace

bool AesCbcDecrypt(const AesKey& key, std::span<const uint8_t> in, std::span<uint8_t> out) {
  return Run(false, key, in, out);
}

bool AesCbcEncrypt(const AesKey& key, std::span<const uint8_t> in, std::span<uint8_t> out) {
  return Run(true, key, in, out);
}

bool Sha1(std::span<const uint8_t> data, Sha1Digest* digest) {
  unsigned int length = 0;
  return EVP_Digest(data.data(), data.size(), digest->data(), &length, EVP_sha1(), nullptr) == 1 &&
         length == digest->size();
}

}  // namespace xrt::loader
