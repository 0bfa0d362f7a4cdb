// clang-format off
#include <windows.h>
#include <bcrypt.h>
// clang-format on

#include <algorithm>
#include <climits>

#include "xrt/loader/crypto.h"

namespace xrt::loader {
namespace {

bool Ok(NTSTATUS status) { return status >= 0; }

// CNG takes ULONG lengths; go in pieces of whole blocks.
constexpr size_t kPiece = size_t{ULONG_MAX} / kAesBlockSize * kAesBlockSize;

class AlgorithmHandle {
 public:
  explicit AlgorithmHandle(const wchar_t* algorithm) {
    if (!Ok(BCryptOpenAlgorithmProvider(&handle_, algorithm, nullptr, 0))) handle_ = nullptr;
  }
  ~AlgorithmHandle() {
    if (handle_) BCryptCloseAlgorithmProvider(handle_, 0);
  }
  AlgorithmHandle(const AlgorithmHandle&) = delete;
  AlgorithmHandle& operator=(const AlgorithmHandle&) = delete;
  BCRYPT_ALG_HANDLE get() const { return handle_; }

 private:
  BCRYPT_ALG_HANDLE handle_ = nullptr;
};

class KeyHandle {
 public:
  KeyHandle(BCRYPT_ALG_HANDLE algorithm, const AesKey& key) {
    if (!Ok(BCryptGenerateSymmetricKey(algorithm, &handle_, nullptr, 0,
                                       const_cast<PUCHAR>(key.data()),
                                       static_cast<ULONG>(key.size()), 0))) {
      handle_ = nullptr;
    }
  }
  ~KeyHandle() {
    if (handle_) BCryptDestroyKey(handle_);
  }
  KeyHandle(const KeyHandle&) = delete;
  KeyHandle& operator=(const KeyHandle&) = delete;
  BCRYPT_KEY_HANDLE get() const { return handle_; }

 private:
  BCRYPT_KEY_HANDLE handle_ = nullptr;
};

bool Run(bool encrypt, const AesKey& key, std::span<const uint8_t> in, std::span<uint8_t> out) {
  if (in.size() % kAesBlockSize != 0 || out.size() != in.size()) return false;
  AlgorithmHandle aes(BCRYPT_AES_ALGORITHM);
  if (!aes.get() ||
      !Ok(BCryptSetProperty(aes.get(), BCRYPT_CHAINING_MODE,
                            reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_CBC)),
                            sizeof(BCRYPT_CHAIN_MODE_CBC), 0))) {
    return false;
  }
  KeyHandle handle(aes.get(), key);
  if (!handle.get()) return false;
  // CNG leaves the last cipher block in the IV, so the chain carries over
  // from piece to piece.
  UCHAR iv[kAesBlockSize] = {};
  for (size_t at = 0; at < in.size(); at += kPiece) {
    const ULONG length = static_cast<ULONG>(std::min(kPiece, in.size() - at));
    auto* source = const_cast<PUCHAR>(in.data() + at);
    ULONG written = 0;
    const NTSTATUS status =
        encrypt ? BCryptEncrypt(handle.get(), source, length, nullptr, iv, sizeof(iv),
                                out.data() + at, length, &written, 0)
                : BCryptDecrypt(handle.get(), source, length, nullptr, iv, sizeof(iv),
                                out.data() + at, length, &written, 0);
    if (!Ok(status) || written != length) return false;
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
  AlgorithmHandle sha1(BCRYPT_SHA1_ALGORITHM);
  BCRYPT_HASH_HANDLE hash = nullptr;
  if (!sha1.get() || !Ok(BCryptCreateHash(sha1.get(), &hash, nullptr, 0, nullptr, 0, 0))) {
    return false;
  }
  bool ok = true;
  for (size_t at = 0; ok && at < data.size(); at += kPiece) {
    const ULONG length = static_cast<ULONG>(std::min(kPiece, data.size() - at));
    ok = Ok(BCryptHashData(hash, const_cast<PUCHAR>(data.data() + at), length, 0));
  }
  ok = ok && Ok(BCryptFinishHash(hash, digest->data(), static_cast<ULONG>(digest->size()), 0));
  BCryptDestroyHash(hash);
  return ok;
}

}  // namespace xrt::loader
