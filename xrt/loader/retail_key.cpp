#include "xrt/loader/retail_key.h"

#include <optional>
#include <string_view>

namespace xrt::loader {
namespace {

std::optional<uint8_t> HexDigit(char c) {
  if (c >= '0' && c <= '9') return static_cast<uint8_t>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<uint8_t>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<uint8_t>(c - 'A' + 10);
  return std::nullopt;
}

std::optional<AesKey> ParseKey(std::string_view text) {
  AesKey key;
  if (text.size() != key.size() * 2) return std::nullopt;
  for (size_t i = 0; i < key.size(); ++i) {
    const std::optional<uint8_t> high = HexDigit(text[2 * i]);
    const std::optional<uint8_t> low = HexDigit(text[2 * i + 1]);
    if (!high || !low) return std::nullopt;
    key[i] = static_cast<uint8_t>(*high << 4 | *low);
  }
  return key;
}

const cvar::FlagRegistrar::Option kOnlyKeys{
    [](cvar::FlagEntry& entry) {
      entry.validate = [](std::string_view text) { return ParseKey(text).has_value(); };
    }};

}  // namespace

XRT_DEFINE_SETTING(std::string, xex_retail_key, "20B185A59D28FDC340583FBB0896BF91", "Kernel",
                   "AES key (32 hexadecimal digits) that decrypts the session key of retail "
                   "XEX images",
                   cvar::FlagRegistrar::lifecycle(cvar::Lifecycle::kStartup), kOnlyKeys)

AesKey RetailKey() { return ParseKey(xex_retail_key()).value_or(AesKey{}); }

}  // namespace xrt::loader
