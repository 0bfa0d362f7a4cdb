/*
 * Finds shader containers in mapped guest images by their leading bytes, checks each hit in two
 * passes and writes every distinct one to a file named after its hash. A single Dump object lives
 * through the whole run: the main image is scanned first, then each module between its load and
 * unload, so a container seen in several images is stored once but listed at every place. Write
 * errors are held back during the scans and surface in the closing step, which must come last
 * because it sorts and counts what all scans gathered.
 */
#include "shader_recompiler/tools/shader_dump_tool.h"

#include <fmt/format.h>
#include <xxhash.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <span>
#include <tuple>

#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"
#include "xrt/guest/memory.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/runtime/runtime.h"

namespace orvane::pavik_tool {
namespace {

// The two bases are only expectations to compare with. Manifest addresses use the PE header's
// base, or the load base when there is no such header.
constexpr uint32_t kMainImageBase = 0x82000000;
constexpr uint32_t kModuleImageBase = 0x88000000;
// Reaches just past the last fixed field read, the word at +0x20, so one size check covers all of
// them.
constexpr size_t kHeaderSize = 36;
constexpr const char* kModuleNames[] = {
    "sela_normal",   "sela_ruzarera",   "tamo_normal",   "tamo_ruzarera",
    "vostik_normal", "vostik_ruzarera", "ambrel_normal", "ambrel_ruzarera"};

// Container fields are big-endian and PE fields little-endian: bytes 00 00 01 24 give 0x124 here
// and 0x24010000 from Le32. Neither checks bounds; the caller must have four bytes at p.
uint32_t Be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
uint32_t Le32(const uint8_t* p) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
}

struct ManifestRow {
  std::string name;
  std::string type;
  uint32_t virtual_size = 0;
  uint32_t physical_size = 0;
  std::string source;
  std::string asset;

  // The sort key of the manifest: name first, so occurrences of one container stand together, then
  // down to source and address. Addresses have a fixed eight digits, so their text order is their
  // numeric order.
  auto Fields() const {
    return std::tie(name, type, virtual_size, physical_size, source, asset);
  }
};

struct Rejection {
  uint64_t offset = 0;
  std::string reason;
};

// The image base of a PE header at the image's start, if it has one.
std::optional<uint32_t> PeImageBase(std::span<const uint8_t> image) {
  // 64 bytes cover the word at 0x3C that holds the offset of the PE signature.
  if (image.size() < 64 || image[0] != 'M' || image[1] != 'Z') return std::nullopt;
  const uint64_t pe = Le32(image.data() + 0x3C);
  // The offset is widened to 64 bits, so a huge value cannot wrap past this check. 0x38 covers the
  // last field read, the four bytes at +0x34.
  if (pe + 0x38 > image.size()) return std::nullopt;
  if (Le32(image.data() + pe) != 0x00004550) return std::nullopt;
  // 0x10B marks a 32-bit optional header. The 64-bit form keeps its image base at another place
  // and width, so it counts as no base.
  if ((image[pe + 0x18] | (image[pe + 0x19] << 8)) != 0x10B) return std::nullopt;
  return Le32(image.data() + pe + 0x34);
}

// The first-pass checks of a candidate at `p`; empty when it passes.
std::string FirstPassReason(std::span<const uint8_t> image, uint64_t p) {
  // The order matters: each check makes the reads of the next ones valid. The physical part's end
  // is left to ScanImage's second pass.
  if (p % 4 != 0) return "unaligned";
  if (p + kHeaderSize > image.size()) return "header past the end of the image";
  const uint8_t* c = image.data() + p;
  const uint32_t virtual_size = Be32(c + 0x04);
  const uint32_t physical_size = Be32(c + 0x08);
  if (virtual_size < 36 || virtual_size > 65535) {
    return fmt::format("virtual size 0x{:x} out of range", virtual_size);
  }
  if (physical_size < 1 || physical_size > 0xFFFFF) {
    return fmt::format("physical size 0x{:x} out of range", physical_size);
  }
  if (p + virtual_size > image.size()) return "virtual part past the end of the image";
  const uint32_t constant_table = Be32(c + 0x10);
  const uint32_t definition_table = Be32(c + 0x14);
  if (constant_table >= virtual_size || definition_table >= virtual_size) {
    return fmt::format(
        "constant/definition table offset 0x{:x}/0x{:x} not inside the virtual part 0x{:x}",
        constant_table, definition_table, virtual_size);
  }
  const uint32_t shader_offset = Be32(c + 0x18);
  // Leaves room for the two words read next. The subtraction cannot wrap because the virtual size
  // is at least 36 here; with a virtual size of 0x100 the highest accepted offset is 0xF7.
  if (shader_offset < 36 || shader_offset >= virtual_size - 8) {
    return fmt::format("shader offset 0x{:x} not inside the virtual part 0x{:x}", shader_offset,
                       virtual_size);
  }
  // Summed in 64 bits: 0xFFFFFFFF + 0x101 would wrap to 0x100 in 32 bits and match a physical size
  // of 0x100.
  const uint64_t microcode_offset = Be32(c + shader_offset);
  const uint64_t microcode_size = Be32(c + shader_offset + 4);
  if (microcode_offset + microcode_size != physical_size) {
    return fmt::format("shader's physical offset 0x{:x} + size 0x{:x} != physical size 0x{:x}",
                       microcode_offset, microcode_size, physical_size);
  }
  return {};
}

// Collects over all images of one run. It keeps a reference to the caller's result, which must
// outlive it.
class Dump {
 public:
  Dump(std::filesystem::path folder, DumpResult& result)
      : folder_(std::move(folder)), result_(result) {}

  void Note(const std::string& message) {
    XRT_LOG_INFO(xrt::GetLoggerRaw("core"), "shader dump: {}", message);
    result_.notes.push_back(message);
  }

  uint64_t ScanImage(const std::string& name, const uint8_t* data, uint64_t size,
                     uint32_t load_base, uint32_t expected_base);
  // Steps after the scans: the manifest, the counts, the stale-file check.
  bool Finish(std::string& error);

 private:
  void Accept(const std::string& image_name, std::span<const uint8_t> container, uint32_t asset);

  std::filesystem::path folder_;
  // Keyed by the name Accept builds, type and hash, without the file extension. The bytes are kept
  // to compare later containers of the same name.
  std::map<std::string, std::vector<uint8_t>> containers_;
  // One row per accepted occurrence, duplicates included.
  std::vector<ManifestRow> rows_;
  DumpResult& result_;
  // Empty until a file write fails. From then on no more container files are written, though
  // scanning goes on, and Finish fails with this text.
  std::string first_error_;
};

// Returns the number of containers accepted in this image, including those already known from
// earlier ones. The base affects only the addresses in the manifest, not what is found.
uint64_t Dump::ScanImage(const std::string& name, const uint8_t* data, uint64_t size,
                         uint32_t load_base, uint32_t expected_base) {
  const std::span<const uint8_t> image(data, size);
  uint32_t base = expected_base;
  if (const std::optional<uint32_t> pe_base = PeImageBase(image); !pe_base) {
    Note(fmt::format("{}: no PE header; assuming image base 0x{:08x}", name, load_base));
    base = load_base;
  } else if (*pe_base != expected_base) {
    Note(fmt::format("{}: PE image base 0x{:08x}, expected 0x{:08x} (using the PE's)", name,
                     *pe_base, expected_base));
    base = *pe_base;
  }

  std::vector<Rejection> rejections;
  std::vector<uint64_t> candidates;
  for (uint64_t p = 0; p + 3 <= size;) {
    // The fourth byte is not part of the match; its low bit later tells vertex from pixel shaders.
    // The search goes byte by byte, so an unaligned match is reported as rejected rather than
    // missed.
    if (data[p] != 0x10 || data[p + 1] != 0x2A || data[p + 2] != 0x11) {
      ++p;
      continue;
    }
    if (std::string reason = FirstPassReason(image, p); reason.empty()) {
      candidates.push_back(p);
    } else {
      rejections.push_back({p, std::move(reason)});
    }
    // Skipping the three matched bytes loses nothing, as 0x10 occurs only at the start of the
    // pattern.
    p += 3;
  }

  uint64_t vertex = 0;
  uint64_t pixel = 0;
  const uint64_t new_before = containers_.size();
  // The second pass needs the complete candidate list, because a container is also measured
  // against the one after it.
  for (size_t i = 0; i < candidates.size(); ++i) {
    const uint64_t p = candidates[i];
    const uint8_t* c = data + p;
    const uint64_t total = uint64_t{Be32(c + 0x04)} + Be32(c + 0x08);
    if (p + total > size) {
      rejections.push_back({p, "physical part past the end of the image"});
      continue;
    }
    const uint32_t reserved_a = Be32(c + 0x1C);
    const uint32_t reserved_b = Be32(c + 0x20);
    if (reserved_a != 0 || reserved_b != 0) {
      rejections.push_back(
          {p, fmt::format("fields +0x1C/+0x20 = 0x{:x}/0x{:x} (DeridIvevov only takes zero)",
                          reserved_a, reserved_b)});
      continue;
    }
    // Ending exactly where the next one starts is fine. A candidate at 0x100 with 0x80 bytes
    // passes if the next is at 0x180, and is rejected as 0x10 bytes too long if it is at 0x170.
    // The next one counts here even if this pass rejects it later.
    if (i + 1 < candidates.size() && p + total > candidates[i + 1]) {
      const uint64_t next = candidates[i + 1];
      rejections.push_back(
          {p, fmt::format("extends 0x{:x} bytes into the next container at +0x{:x}",
                          p + total - next, next)});
      continue;
    }
    Accept(name, image.subspan(p, total), static_cast<uint32_t>(base + p));
    ++((c[3] & 1) ? vertex : pixel);
  }

  // Both passes add rejections, so they are out of offset order until sorted.
  std::sort(rejections.begin(), rejections.end(), [](const Rejection& a, const Rejection& b) {
    return std::tie(a.offset, a.reason) < std::tie(b.offset, b.reason);
  });
  Note(fmt::format("{:<16} base 0x{:08x}  {:2} vs + {:2} ps containers, {:2} new, {} rejected "
                   "candidate(s)",
                   name, base, vertex, pixel, containers_.size() - new_before, rejections.size()));
  for (const Rejection& rejection : rejections) {
    // Goes to the notes only, not to the log as Note would do.
    result_.notes.push_back(
        fmt::format("rejected {}+0x{:06x}: {}", name, rejection.offset, rejection.reason));
  }
  result_.rejected += rejections.size();
  return vertex + pixel;
}

// Records a manifest row for every call, but stores and writes the container only the first time
// its name appears. The caller has already checked that the span lies inside the image.
void Dump::Accept(const std::string& image_name, std::span<const uint8_t> container,
                  uint32_t asset) {
  ManifestRow row;
  row.type = (container[3] & 1) ? "vs" : "ps";
  // The hash covers the virtual and physical parts together. The name is 19 characters long, 3 for
  // the type prefix and 16 hex digits, and Finish relies on that length.
  row.name = fmt::format("{}_{:016x}", row.type, XXH3_64bits(container.data(), container.size()));
  row.virtual_size = Be32(container.data() + 0x04);
  row.physical_size = Be32(container.data() + 0x08);
  row.source = image_name + "_image.bin";
  row.asset = fmt::format("0x{:08x}", asset);
  rows_.push_back(row);

  const auto found = containers_.find(row.name);
  if (found != containers_.end()) {
    // Equal names should mean equal bytes. If they differ, the first container stays, the second
    // gets no file, and a note tells of it.
    if (!std::equal(found->second.begin(), found->second.end(), container.begin(),
                    container.end())) {
      Note(fmt::format("{}: {} at {} has the key of a different container", image_name, row.name,
                       row.asset));
    }
    return;
  }
  containers_.emplace(row.name, std::vector<uint8_t>(container.begin(), container.end()));
  if (!first_error_.empty()) return;
  const std::filesystem::path file = folder_ / (row.name + ".bin");
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(container.data()),
            static_cast<std::streamsize>(container.size()));
  // Closed before the check, so that a failure to flush the last buffered bytes is caught too.
  out.close();
  if (out.fail()) first_error_ = fmt::format("cannot write {}", xrt::path_to_utf8(file));
}

bool Dump::Finish(std::string& error) {
  // Stops before the manifest is written, so a run with a missing container file does not leave a
  // new manifest behind.
  if (!first_error_.empty()) {
    error = first_error_;
    return false;
  }
  std::sort(rows_.begin(), rows_.end(), [](const ManifestRow& a, const ManifestRow& b) {
    return a.Fields() < b.Fields();
  });
  const std::filesystem::path manifest = folder_ / "manifest.csv";
  // Binary mode keeps the explicit CRLF line ends as they are; text mode on Windows would add a
  // second carriage return.
  std::ofstream out(manifest, std::ios::binary | std::ios::trunc);
  out << "name,type,virtual_size,physical_size,source,asset\r\n";
  for (const ManifestRow& row : rows_) {
    out << fmt::format("{},{},{},{},{},{}\r\n", row.name, row.type, row.virtual_size,
                       row.physical_size, row.source, row.asset);
  }
  out.close();
  if (out.fail()) {
    error = fmt::format("cannot write {}", xrt::path_to_utf8(manifest));
    return false;
  }
  result_.occurrences = rows_.size();
  result_.unique = containers_.size();

  std::error_code list_error;
  // Files of earlier runs are noted, not deleted, and do not fail the dump. If the folder cannot
  // be opened for listing, the loop has no entries and the check is skipped.
  for (const auto& entry : std::filesystem::directory_iterator(folder_, list_error)) {
    const std::string file_name = xrt::path_to_utf8(entry.path().filename());
    // 23 is the 19-character name plus the four of ".bin".
    if (file_name.size() != 23 || file_name.compare(19, 4, ".bin") != 0) continue;
    if (file_name.compare(0, 3, "vs_") != 0 && file_name.compare(0, 3, "ps_") != 0) continue;
    if (!containers_.contains(file_name.substr(0, 19))) {
      Note(fmt::format("{} is not from this dump (DeridIvevov would compile it too)", file_name));
    }
  }
  XRT_LOG_INFO(xrt::GetLoggerRaw("core"),
               "shader dump: {} unique shaders from {} occurrences, {} rejected candidate(s) -> {}",
               result_.unique, result_.occurrences, result_.rejected, xrt::path_to_utf8(folder_));
  return true;
}

// The host bytes of a mapped image, null when its pages are not there.
const uint8_t* ImageBytes(xrt::memory::Memory& memory, uint32_t base) {
  xrt::memory::BaseHeap* heap = memory.LookupHeap(base);
  if (!heap) return nullptr;
  return memory.virtual_membase() + base + heap->host_address_offset();
}

}  // namespace

bool DumpShaders(xrt::Runtime& runtime, const std::filesystem::path& folder, DumpResult& result,
                 std::string& error) {
  // A reused result must start from zero, because ScanImage adds to the rejected count and the
  // notes.
  result = DumpResult{};
  error.clear();
  std::error_code create_error;
  std::filesystem::create_directories(folder, create_error);
  if (create_error) {
    error = fmt::format("cannot create {}: {}", xrt::path_to_utf8(folder), create_error.message());
    return false;
  }
  xrt::system::KernelState* kernel = runtime.kernel_state();
  xrt::memory::Memory* memory = runtime.memory();
  if (!kernel || !memory) {
    error = "the runtime has no kernel state / memory";
    return false;
  }

  Dump dump(folder, result);
  uint64_t main_containers = 0;
  {
    const auto main = kernel->GetExecutableModule();
    // Unlike a gameplay module, the main image is required: without it the dump ends here, before
    // any manifest is written.
    if (!main || !main->has_image()) {
      error = "no executable module is loaded";
      return false;
    }
    const uint8_t* bytes = ImageBytes(*memory, main->base());
    if (main->size() == 0 || !bytes) {
      error = "the entrypoint image is not mapped";
      return false;
    }
    main_containers = dump.ScanImage("default", bytes, main->size(), main->base(), kMainImageBase);
  }

  for (const char* name : kModuleNames) {
    const std::string path = fmt::format("game:\\media\\Module\\{}.xex", name);
    const auto module = kernel->LoadUserModule(path, false);
    if (!module) {
      // A module that cannot be loaded is noted and skipped, and the other images are still
      // dumped.
      dump.Note(fmt::format("{}: could not load {}", name, path));
      continue;
    }
    // A module whose base has no heap behind it is reported as not mapped
    // too: scanning it would read through a null host pointer.
    const uint8_t* bytes = module->has_image() && module->base() != 0 && module->size() != 0
                               ? ImageBytes(*memory, module->base())
                               : nullptr;
    if (!bytes) {
      dump.Note(fmt::format("{}: loaded but its image is not mapped", name));
    } else {
      dump.ScanImage(name, bytes, module->size(), module->base(), kModuleImageBase);
    }
    // Must come after the scan, which reads the module's bytes in place; Accept has copied what it
    // keeps. A module whose image is not mapped is unloaded as well.
    kernel->UnloadUserModule(module, false);
  }

  // Runs before the check on the main image, so the manifest and the modules' containers are on
  // disk even when that check makes the dump fail.
  if (!dump.Finish(error)) return false;
  if (main_containers == 0) {
    error = "the entrypoint image contains no shader containers";
    return false;
  }
  return true;
}

}  // namespace orvane::pavik_tool
