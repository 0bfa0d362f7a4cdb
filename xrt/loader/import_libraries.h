#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "xrt/loader/xex_image.h"

namespace xrt::loader {

// Parses the data of the import-libraries header: its size, a table of
// zero-terminated library names (each padded with zeros), then one record per
// library (record size, digest, id, version, minimum version, name index,
// record count, the records' guest addresses). Logs and returns a failure
// status on malformed data.
uint32_t ParseImportLibraries(std::span<const uint8_t> data, std::vector<ImportLibrary>* out);

}  // namespace xrt::loader
