#pragma once
// The header of the console's content packages (the "CON ", "LIVE" and
// "PIRS" files that downloadable content and saved games come in): the fields
// the content services file and list a package by.

#include <cstdint>
#include <span>
#include <string>

namespace xrt::system::xam {

// Content type of downloadable content bought on the marketplace.
inline constexpr uint32_t kContentTypeMarketplace = 0x00000002;

struct ContentPackageHeader {
  uint32_t content_type = 0;
  uint32_t title_id = 0;
  std::u16string display_name;  // the first locale's name
};

// Bytes a package must at least have for its header to be read.
inline constexpr size_t kContentPackageHeaderSize = 0x491;

// True when the bytes begin with one of the three package signatures.
bool HasContentPackageSignature(std::span<const uint8_t> bytes);

// Reads the header from the first kContentPackageHeaderSize bytes of a
// package (or more). False when they are too few or the signature is wrong.
bool ReadContentPackageHeader(std::span<const uint8_t> bytes, ContentPackageHeader* out);

}  // namespace xrt::system::xam
