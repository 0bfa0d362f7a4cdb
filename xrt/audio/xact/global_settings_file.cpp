#include "xrt/audio/xact/global_settings_file.h"

#include <fmt/format.h>

#include "xrt/audio/xact/byte_reader.h"

namespace xrt::audio::xact {
namespace {

constexpr uint32_t kGlobalSettingsSignature = 0x46534758;  // "FSGX"
constexpr uint32_t kNameEntrySize = 6;

}  // namespace

std::optional<GlobalSettingsFile> ParseGlobalSettings(std::span<const uint8_t> bytes,
                                                      std::string& error) {
  ByteReader reader(bytes);
  if (reader.U32() != kGlobalSettingsSignature) {
    error = "the data is not the sound tool's global settings (no \"FSGX\")";
    return std::nullopt;
  }
  reader.Skip(2 + 2 + 2 + 8 + 1);  // versions, check sum, time of the build, platform
  const uint16_t categories = reader.U16();
  reader.Skip(2 * 6);              // variables, two counts, curves, effect presets and parameters
  reader.Skip(4 * 3);              // categories, variables, one more table
  const uint32_t names_offset = reader.U32();  // one entry per category: name offset, link
  if (!reader.ok()) {
    error = "the global settings header is cut short";
    return std::nullopt;
  }
  if (categories != 0 && !reader.Contains(names_offset, uint64_t{categories} * kNameEntrySize)) {
    error = fmt::format("the names of {} categories lie outside the data", categories);
    return std::nullopt;
  }
  GlobalSettingsFile file;
  for (uint32_t i = 0; i < categories; ++i) {
    ByteReader entry(bytes, names_offset + i * kNameEntrySize);
    ByteReader name(bytes, entry.U32());
    file.category_names.push_back(name.Text());
    if (!name.ok()) {
      error = fmt::format("category {}: its name lies outside the data", i);
      return std::nullopt;
    }
  }
  return file;
}

}  // namespace xrt::audio::xact
