// The system library's text conversions between UTF-8 and the guest's
// big-endian UTF-16: MultiByteToWideChar and WideCharToMultiByte with code
// page 65001. A length of -1 converts up to and with the terminating zero;
// an output size of 0 asks for the length the conversion needs. Malformed
// input becomes U+FFFD, or fails with MB_ERR_INVALID_CHARS.

#include <optional>
#include <string>
#include <vector>

#include "xrt/kernel/dos_error.h"
#include "xrt/kernel/exports/export_support.h"
#include "xrt/kernel/exports/last_error.h"

namespace xrt::kernel::exports {
namespace {

constexpr uint32_t kCodePageUtf8 = 65001;
constexpr uint32_t kMbErrInvalidChars = 0x08;

constexpr uint32_t kErrorInsufficientBuffer = 122;
constexpr uint32_t kErrorNoUnicodeTranslation = 1113;

constexpr char32_t kReplacement = 0xFFFD;
// A zero-terminated input longer than this is taken as unterminated.
constexpr uint32_t kLongestText = 0x100000;

// Decodes UTF-8; empty on a malformed sequence when `strict`.
std::optional<std::u32string> DecodeUtf8(const std::vector<uint8_t>& in, bool strict) {
  std::u32string out;
  size_t i = 0;
  while (i < in.size()) {
    const uint8_t lead = in[i];
    // The sequence's continuation bytes, its lead bits and its smallest
    // code point (anything lower is an overlong form).
    size_t extra = 0;
    char32_t cp = lead;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      extra = 1;
      cp = lead & 0x1F;
      minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      extra = 2;
      cp = lead & 0x0F;
      minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      extra = 3;
      cp = lead & 0x07;
      minimum = 0x10000;
    } else if (lead >= 0x80) {
      if (strict) return std::nullopt;
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    size_t taken = 1;
    while (taken <= extra && i + taken < in.size() && (in[i + taken] & 0xC0) == 0x80) {
      cp = (cp << 6) | (in[i + taken] & 0x3F);
      ++taken;
    }
    const bool valid =
        taken == extra + 1 && cp >= minimum && cp <= 0x10FFFF && !(cp >= 0xD800 && cp <= 0xDFFF);
    if (!valid) {
      if (strict) return std::nullopt;
      cp = kReplacement;
    }
    out.push_back(cp);
    i += taken;
  }
  return out;
}

std::u16string EncodeUtf16(const std::u32string& in) {
  std::u16string out;
  for (char32_t cp : in) {
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string EncodeUtf8(const std::vector<uint16_t>& in) {
  std::string out;
  auto put = [&out](char32_t cp) {
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  };
  for (size_t i = 0; i < in.size(); ++i) {
    const uint16_t unit = in[i];
    if (unit >= 0xD800 && unit <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      put(0x10000 + ((char32_t{unit} - 0xD800) << 10) + (in[i + 1] - 0xDC00));
      ++i;
    } else if (unit >= 0xD800 && unit <= 0xDFFF) {
      put(kReplacement);
    } else {
      put(unit);
    }
  }
  return out;
}

// The input units: `length` of them, or up to and with the first zero for
// -1. Empty when a zero-terminated input has no zero within kLongestText.
template <typename Unit>
std::optional<std::vector<Unit>> ReadUnits(uint8_t* base, uint32_t address, int32_t length) {
  std::vector<Unit> units;
  if (length >= 0) {
    units.reserve(static_cast<size_t>(length));
    for (int32_t i = 0; i < length; ++i) {
      units.push_back(LoadBE<Unit>(base, address + static_cast<uint32_t>(i) * sizeof(Unit)));
    }
    return units;
  }
  for (uint32_t i = 0; i < kLongestText; ++i) {
    units.push_back(LoadBE<Unit>(base, address + i * static_cast<uint32_t>(sizeof(Unit))));
    if (units.back() == 0) return units;
  }
  return std::nullopt;
}

// Writes the converted units, or only counts them for an output size of 0:
// the count, or 0 with ERROR_INSUFFICIENT_BUFFER when they don't fit.
template <typename Unit, typename Text>
uint32_t WriteUnits(uint8_t* base, const Text& text, uint32_t out, int32_t out_size) {
  if (out_size == 0) return static_cast<uint32_t>(text.size());
  if (text.size() > static_cast<size_t>(out_size)) {
    SetLastError(kErrorInsufficientBuffer);
    return 0;
  }
  for (size_t i = 0; i < text.size(); ++i) {
    StoreBE<Unit>(base, out + static_cast<uint32_t>(i * sizeof(Unit)), static_cast<Unit>(text[i]));
  }
  return static_cast<uint32_t>(text.size());
}

// Checks the arguments both conversions share; false with the last error.
bool CheckArguments(uint32_t code_page, uint32_t in, int32_t in_length, uint32_t out,
                    int32_t out_size) {
  if (code_page != kCodePageUtf8 || !in || in_length == 0 || in_length < -1 || out_size < 0 ||
      (out_size > 0 && !out)) {
    SetLastError(kErrorInvalidParameter);
    return false;
  }
  return true;
}

// MultiByteToWideChar(code page, flags, text, length, wide out, out size in
// units) -> units written (or needed), 0 on failure
void MultiByteToWideChar(PPCContext& ctx, uint8_t* base) {
  const uint32_t code_page = Arg(ctx, base, 0);
  const uint32_t flags = Arg(ctx, base, 1);
  const uint32_t in = Arg(ctx, base, 2);
  const auto in_length = static_cast<int32_t>(Arg(ctx, base, 3));
  const uint32_t out = Arg(ctx, base, 4);
  const auto out_size = static_cast<int32_t>(Arg(ctx, base, 5));
  if (!CheckArguments(code_page, in, in_length, out, out_size)) return Return(ctx, 0);
  const std::optional<std::vector<uint8_t>> bytes = ReadUnits<uint8_t>(base, in, in_length);
  if (!bytes) {
    SetLastError(kErrorInvalidParameter);
    return Return(ctx, 0);
  }
  const std::optional<std::u32string> text = DecodeUtf8(*bytes, (flags & kMbErrInvalidChars) != 0);
  if (!text) {
    SetLastError(kErrorNoUnicodeTranslation);
    return Return(ctx, 0);
  }
  Return(ctx, WriteUnits<uint16_t>(base, EncodeUtf16(*text), out, out_size));
}

// WideCharToMultiByte(code page, flags, wide text, length, text out, out
// size in bytes, default char, used default out) -> bytes written (or
// needed), 0 on failure. UTF-8 has no default character: the last two
// arguments must be 0.
void WideCharToMultiByte(PPCContext& ctx, uint8_t* base) {
  const uint32_t code_page = Arg(ctx, base, 0);
  const uint32_t in = Arg(ctx, base, 2);
  const auto in_length = static_cast<int32_t>(Arg(ctx, base, 3));
  const uint32_t out = Arg(ctx, base, 4);
  const auto out_size = static_cast<int32_t>(Arg(ctx, base, 5));
  if (!CheckArguments(code_page, in, in_length, out, out_size)) return Return(ctx, 0);
  if (Arg(ctx, base, 6) || Arg(ctx, base, 7)) {
    SetLastError(kErrorInvalidParameter);
    return Return(ctx, 0);
  }
  const std::optional<std::vector<uint16_t>> units = ReadUnits<uint16_t>(base, in, in_length);
  if (!units) {
    SetLastError(kErrorInvalidParameter);
    return Return(ctx, 0);
  }
  Return(ctx, WriteUnits<uint8_t>(base, EncodeUtf8(*units), out, out_size));
}

const Export kTextExports[] = {
    {"MultiByteToWideChar", &MultiByteToWideChar},
    {"WideCharToMultiByte", &WideCharToMultiByte},
};

}  // namespace

void RegisterTextExports() { RegisterAll(kTextExports); }

}  // namespace xrt::kernel::exports
