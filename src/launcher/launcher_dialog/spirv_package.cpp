// The SPIR-V package's header and entry table.

#include <cstdio>
#include <vector>

#include "src/launcher/launcher_dialog/format_thousands.h"
#include "src/launcher/launcher_dialog/host_file.h"
#include "src/launcher/launcher_dialog/shader_stamp.h"
#include "xrt/base/byte_order.h"

namespace orvane::launcher {

namespace fs = std::filesystem;

namespace {

constexpr uint32_t kPackageMagic = 0x534B5642;  // "BVKS"
constexpr uint32_t kPackageVersion = 1;
constexpr uint64_t kHeaderBytes = 32;
constexpr uint64_t kEntryBytes = 56;
constexpr uint32_t kKnownStageBits = 4;

using xrt::bytes::Le32;
using xrt::bytes::Le64;

}  // namespace

// Checks the header, then each table entry, and stops at the first fault. *count is set to n only
// after the last entry passes, so each failure leaves it 0 with the reason in *message; success
// leaves *message untouched.
bool ReadSpirvPackageTable(const fs::path& package, uint32_t* count, std::string* message) {
  *count = 0;
  std::error_code ec;
  const uint64_t size = fs::file_size(package, ec);
  if (ec) {
    *message = "missing";
    return false;
  }
  // Checked before the buffer is allocated, since the whole file is read into memory.
  if (size > kMaxSpirvPackageBytes) {
    *message = "too large (over " + FormatThousands(kMaxSpirvPackageBytes) + " bytes)";
    return false;
  }
  host::File file = host::OpenForReading(package);
  if (!file) {
    *message = "cannot open";
    return false;
  }
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  // Shrinks the buffer to what fread delivered, so the bounds below rest on bytes in hand and not
  // on the earlier file size.
  bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file.get()));
  file.reset();
  const uint64_t length = bytes.size();
  if (length < kHeaderBytes) {
    *message = "too short";
    return false;
  }
  const uint8_t* data = bytes.data();
  if (Le32(data) != kPackageMagic || Le32(data + 4) != kPackageVersion) {
    *message = "not a SPIR-V package";
    return false;
  }
  const uint32_t n = Le32(data + 8);
  const uint64_t table = Le32(data + 16);
  const uint64_t shaders = Le32(data + 20);
  // The sums are 64-bit, so a large n cannot wrap them. With the table at 32 and n = 2, the file
  // needs 32 + 112 = 144 bytes.
  if (table + kEntryBytes * n > length || shaders > length) {
    *message = "truncated table";
    return false;
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* entry = data + table + kEntryBytes * i;
    // Keys must rise strictly, so a duplicate is refused too; i > 0 keeps the look back inside the
    // table.
    const bool out_of_order = i > 0 && Le64(entry) <= Le64(entry - kEntryBytes);
    const bool unknown_stage = (Le32(entry + 20) & ~kKnownStageBits) != 0;
    const bool out_of_bounds = shaders + Le32(entry + 8) + Le32(entry + 12) > length;
    if (out_of_order || unknown_stage || out_of_bounds) {
      *message =
          "entry " + std::to_string(i) + " is out of order, out of bounds or of an unknown stage";
      return false;
    }
  }
  *count = n;
  return true;
}

bool InspectSpirvPackage(const fs::path& folder, uint32_t* count, uint64_t* bytes) {
  const fs::path package = folder / kSpirvPackageName;
  std::error_code ec;
  *bytes = 0;
  if (fs::is_regular_file(package, ec)) {
    *bytes = fs::file_size(package, ec);
    // A file whose size cannot be read reports the largest value, which keeps it apart from 0 for
    // no regular file.
    if (ec) *bytes = ~uint64_t{0};
  }
  std::string message;
  return ReadSpirvPackageTable(package, count, &message);
}

}  // namespace orvane::launcher
