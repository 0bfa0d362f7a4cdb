#include "xrt/loader/import_libraries.h"

#include <cstring>
#include <string>

#include "xrt/loader/be_read.h"
#include "xrt/loader/refusal.h"
#include "xrt/loader/status.h"

namespace xrt::loader {
namespace {

constexpr uint32_t kTableStart = 12;  // size, name table size, name count
constexpr uint32_t kRecordFixedSize = 0x28;

}  // namespace

uint32_t ParseImportLibraries(std::span<const uint8_t> data, std::vector<ImportLibrary>* out) {
  if (data.size() < kTableStart) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the import libraries header of {} bytes is too short", data.size());
  }
  const uint32_t names_size = ReadBe32(&data[4]);
  if (kTableStart + uint64_t{names_size} > data.size()) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the import library names ({:#x} bytes) run past their header",
                             names_size);
  }

  // Names follow one another, each ended and padded with zero bytes.
  std::vector<std::string> names;
  const std::span<const uint8_t> table = data.subspan(kTableStart, names_size);
  for (size_t at = 0; at < table.size();) {
    if (table[at] == 0) {
      ++at;
      continue;
    }
    const void* end = std::memchr(&table[at], 0, table.size() - at);
    if (!end) {
      return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                               "import library name at +{:#x} is not terminated", at);
    }
    const size_t length = static_cast<const uint8_t*>(end) - &table[at];
    names.emplace_back(reinterpret_cast<const char*>(&table[at]), length);
    at += length;
  }

  std::vector<ImportLibrary> libraries;
  for (size_t at = kTableStart + names_size; at < data.size();) {
    const size_t left = data.size() - at;
    const uint32_t size = left >= 4 ? ReadBe32(&data[at]) : 0;
    if (size < kRecordFixedSize || size > left) {
      return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                               "import library record at +{:#x} ({:#x} bytes) does not fit in the "
                               "{:#x} bytes left of its header",
                               at, size, left);
    }
    const uint8_t* r = &data[at];
    const uint16_t name_index = ReadBe16(r + 0x24);
    const uint16_t count = ReadBe16(r + 0x26);
    if (name_index >= names.size()) {
      return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                               "import library record at +{:#x} names library {} of {}", at,
                               name_index, names.size());
    }
    if (kRecordFixedSize + count * 4u > size) {
      return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                               "import library {} lists {} records in a {:#x}-byte record",
                               names[name_index], count, size);
    }
    ImportLibrary library{names[name_index], ReadBe32(r + 0x18), ReadBe32(r + 0x1C),
                          ReadBe32(r + 0x20), {}};
    library.records.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
      library.records.push_back(ReadBe32(r + kRecordFixedSize + i * 4));
    }
    libraries.push_back(std::move(library));
    at += size;
  }
  *out = std::move(libraries);
  return kStatusSuccess;
}

}  // namespace xrt::loader
