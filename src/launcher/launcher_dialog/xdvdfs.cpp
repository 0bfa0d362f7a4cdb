/*
 * Finds an XDVDFS volume on a disc and decodes its directory tables. FindXdvdfsVolume has Probe
 * test candidate offsets, and a hit fills in the volume's base and root table. ReadXdvdfsDirectory
 * takes that base with a table's sector and size and lists one table without descending; a caller
 * goes deeper by passing a directory entry's sector and size back in.
 */
#include "src/launcher/launcher_dialog/xdvdfs.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "xrt/base/byte_order.h"

namespace orvane::launcher {

namespace {

constexpr std::string_view kMagic = "MICROSOFT*XBOX*MEDIA";
constexpr size_t kSecondMagicOffset = 0x7EC;
constexpr uint64_t kKnownDescriptorOffsets[] = {0x10000, 0x2080000, 0xFDA0000, 0x1FB20000};
constexpr size_t kScanPiece = 1 << 20;
constexpr uint64_t kScanLimit = uint64_t{2} << 30;

using xrt::bytes::Le16;
using xrt::bytes::Le32;

bool IsMagicAt(const uint8_t* p) { return std::memcmp(p, kMagic.data(), kMagic.size()) == 0; }

bool Probe(Disc& disc, SetupProgress& progress, uint64_t offset, XdvdfsVolume* volume) {
  uint8_t sector[kXdvdfsSectorBytes];
  if (disc.Read(offset, sector, sizeof(sector)) < sizeof(sector)) return false;
  // The magic must stand at both places, the second copy ending exactly at the sector's end (0x7EC
  // + 20 = 2048). One stray match in file data is therefore not enough, and the volume is left
  // untouched.
  if (!IsMagicAt(sector) || !IsMagicAt(sector + kSecondMagicOffset)) return false;
  char line[96];
  std::snprintf(line, sizeof(line), "  Found XDVDFS volume descriptor at offset 0x%08llX",
                static_cast<unsigned long long>(offset));
  progress.AddLine(line);
  volume->root_sector = Le32(sector + 0x14);
  volume->root_size = Le32(sector + 0x18);
  // Offset 0x2080000 gives base 0x2070000, for example.
  volume->base = offset - kXdvdfsDescriptorOffset;
  return true;
}

}  // namespace

XdvdfsSearch FindXdvdfsVolume(Disc& disc, SetupProgress& progress, XdvdfsVolume* volume) {
  for (uint64_t offset : kKnownDescriptorOffsets) {
    if (Probe(disc, progress, offset, volume)) return XdvdfsSearch::kFound;
  }
  progress.AddLine("  Known offsets failed - scanning for the XDVDFS magic (may take a moment)...");
  std::vector<uint8_t> buffer(kScanPiece);
  for (uint64_t position = 0; position < kScanLimit;) {
    // Checked once per piece, so a cancel waits for one read and its search at most.
    if (progress.Cancelled()) return XdvdfsSearch::kCancelled;
    const uint64_t got = disc.Read(position, buffer.data(), buffer.size());
    if (got == 0) return XdvdfsSearch::kNotFound;
    const uint8_t* begin = buffer.data();
    const uint8_t* end = begin + got;
    for (const uint8_t* at = begin; end - at >= static_cast<ptrdiff_t>(kMagic.size());) {
      // Jumps to the next possible first letter, so the descriptor need not lie on a sector
      // boundary.
      at = static_cast<const uint8_t*>(std::memchr(at, 'M', static_cast<size_t>(end - at)));
      if (!at || end - at < static_cast<ptrdiff_t>(kMagic.size())) break;
      const uint64_t offset = position + static_cast<uint64_t>(at - begin);
      if (IsMagicAt(at) && Probe(disc, progress, offset, volume)) {
        return XdvdfsSearch::kFound;
      }
      ++at;
    }
    // Advances by what was read, not by the piece size, so a short read leaves no gap.
    position += got;
  }
  return XdvdfsSearch::kNotFound;
}

bool ReadXdvdfsDirectory(Disc& disc, uint64_t base, uint32_t sector, uint32_t size,
                         std::vector<XdvdfsEntry>* entries) {
  entries->clear();
  if (size > kMaxXdvdfsTableBytes) return false;
  const uint64_t offset = base + uint64_t{sector} * kXdvdfsSectorBytes;
  // Never more room than the disc could fill from there.
  const uint64_t room = offset < disc.Size() ? disc.Size() - offset : 0;
  std::vector<uint8_t> table(static_cast<size_t>(std::min<uint64_t>(size, room)));
  // A table of size 0, or one that starts past the disc's end, counts as an empty folder and not
  // as an error.
  if (table.empty()) return true;
  table.resize(static_cast<size_t>(disc.Read(offset, table.data(), table.size())));
  const size_t length = table.size();
  for (size_t off = 0; off + 14 <= length;) {
    const uint8_t* p = table.data() + off;
    // The AND is 0xFFFF only when both words are, which marks padding rather than an entry.
    // Entries start on 4-byte boundaries, so the search goes on 4 bytes later.
    if ((Le16(p) & Le16(p + 2)) == 0xFFFF) {
      off += 4;
      continue;
    }
    const size_t n = p[13];
    // The whole name must lie inside the table before it is copied.
    if (n == 0 || off + 14 + n > length) break;
    entries->push_back(XdvdfsEntry{std::string(reinterpret_cast<const char*>(p + 14), n),
                                   Le32(p + 4), Le32(p + 8), (p[12] & 0x10) != 0});
    // Rounds the 14 fixed bytes plus the name up to a multiple of 4: a 5-byte name takes 19 bytes,
    // so the next entry is 20 further on.
    off += (n + 17) & ~size_t{3};
  }
  return true;
}

}  // namespace orvane::launcher
