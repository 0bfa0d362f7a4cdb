// A game image file loaded into guest memory as the program loads its own:
// the placement check against a description made for the image, the base
// file's extraction, then the reading of the extracted image (its export
// table) and the copy of its header. Promise: an accepted export table lies
// inside the image, a loaded image exports only procedures inside itself,
// its entry point lies inside it and its header copy is the file's header;
// a refused image, and a loaded one once destroyed, leave its range, its
// header copy and the code space free again.

#include <algorithm>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "xrt/guest/code_space.h"
#include "xrt/guest/memory.h"
#include "xrt/loader/be_read.h"
#include "xrt/loader/loader.h"
#include "xrt/loader/retail_key.h"
#include "xrt/loader/status.h"
#include "xrt/loader/xex_image.h"

namespace {

constexpr const char* kImageName = "default.xex";

using namespace xrt;

constexpr uint32_t kLargestImage = 32u << 20;
constexpr uint32_t kCodeSize = 0x1000;
// The export table's fixed part as the image lays it out: the procedure
// count, the first ordinal, then one offset per procedure.
constexpr uint32_t kExportCount = 0x24;
constexpr uint32_t kExportFirstOrdinal = 0x28;
constexpr uint32_t kExportOffsets = 0x2C;

struct GuestSpace {
  GuestSpace() {
    if (!memory.Initialize()) throw std::runtime_error("guest space unavailable");
    memory::SetActiveMemory(&memory);
    code_space = std::make_unique<runtime::CodeSpace>(memory);
    runtime::SetActiveCodeSpace(code_space.get());
  }
  memory::Memory memory;
  std::unique_ptr<runtime::CodeSpace> code_space;
};

GuestSpace& Space() {
  static GuestSpace space;
  return space;
}

bool Inside(uint32_t base, uint32_t size, uint32_t address, uint32_t length) {
  return address >= base && uint64_t{address} - base + length <= size;
}

bool RangeFree(GuestSpace& space, uint32_t address) {
  memory::BaseHeap* heap = space.memory.LookupHeap(address);
  return !heap || heap->AllocationSize(address) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace xrt::loader;
  // The description the program would carry for this image: its own base
  // and size, so that the loader goes past the placement check.
  XexImage parsed;
  if (XexImage::Parse(std::vector<uint8_t>(data, data + size), &parsed) != kStatusSuccess) return 0;
  const uint32_t base = parsed.image_base();
  const uint32_t image_size = parsed.security().image_size;
  if (image_size == 0 || image_size > kLargestImage) return 0;
  const PPCImageInfo info{base, std::min(kCodeSize, image_size & ~3u), base, image_size, nullptr, false, {}, nullptr};

  GuestSpace& space = Space();
  std::unique_ptr<LoadedImage> image;
  const uint32_t status = LoadedImage::Load(space.memory, *space.code_space, kImageName,
                                            std::vector<uint8_t>(data, data + size), info, RetailKey(), &image);
  if (status != kStatusSuccess) {
    FUZZ_CHECK(!image);
    FUZZ_CHECK(RangeFree(space, base));
    // A refused image leaves no range of its own behind. Its base may lie in
    // a range that was there before it (the dispatcher's own code range),
    // which the refusal rightly leaves alone.
    FUZZ_CHECK(space.code_space->ImageNameOf(base) != kImageName);
    return 0;
  }
  FUZZ_CHECK(image);
  if (const std::optional<uint32_t> entry = image->xex().entry_point()) {
    FUZZ_CHECK(Inside(base, image_size, *entry, 4));
  }
  if (const uint32_t table = image->xex().security().export_table) {
    // An accepted table lies inside the image with all its offsets.
    FUZZ_CHECK(Inside(base, image_size, table, kExportOffsets));
    const uint8_t* t = space.memory.TranslateVirtual(table);
    const uint32_t count = ReadBe32(t + kExportCount);
    FUZZ_CHECK(uint64_t{table} - base + kExportOffsets + uint64_t{count} * 4 <= image_size);
    const uint32_t first = ReadBe32(t + kExportFirstOrdinal);
    for (uint64_t ordinal = first; ordinal < uint64_t{first} + count && ordinal <= 0xFFFFFFFF; ++ordinal) {
      if (const std::optional<uint32_t> address = image->ProcedureAddress(uint32_t(ordinal))) {
        FUZZ_CHECK(Inside(base, image_size, *address, 4));
      }
    }
  }
  const std::span<const uint8_t> header = image->xex().header();
  const uint32_t header_address = image->header_address();
  FUZZ_CHECK(header_address != 0);
  FUZZ_CHECK(std::memcmp(space.memory.TranslateVirtual(header_address), header.data(), header.size()) == 0);

  image.reset();
  FUZZ_CHECK(RangeFree(space, base));
  FUZZ_CHECK(RangeFree(space, header_address));
  FUZZ_CHECK(space.code_space->ImageNameOf(base).empty());
  return 0;
}
