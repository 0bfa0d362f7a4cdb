#include "xrt/loader/loader.h"

#include <cstring>
#include <span>
#include <utility>

#include "xrt/loader/base_file.h"
#include "xrt/loader/be_read.h"
#include "xrt/loader/refusal.h"
#include "xrt/loader/status.h"

namespace xrt::loader {
namespace {

// The export table in the loaded image: a fixed part, then one word per
// ordinal, the procedure's offset from the image base. The image base is kept
// in 64 KB units.
constexpr uint32_t kExportImageBase = 0x20;
constexpr uint32_t kExportCount = 0x24;
constexpr uint32_t kExportFirstOrdinal = 0x28;
constexpr uint32_t kExportOffsets = 0x2C;

bool Contains(uint32_t base, uint32_t size, uint32_t address, uint64_t length) {
  return address >= base && address - base <= size && length <= size - (address - base);
}

uint32_t CheckPlacement(const XexImage& xex, const PPCImageInfo& info) {
  const uint32_t base = xex.image_base();
  const uint32_t size = xex.security().image_size;
  if (base != info.image_base || size != info.image_size) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the image at {:08X} ({:#x} bytes) is not the one this program was "
                             "built for (at {:08X}, {:#x} bytes)",
                             base, size, info.image_base, info.image_size);
  }
  if (const std::optional<uint32_t> entry = xex.entry_point();
      entry && !Contains(base, size, *entry, 4)) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the entry point {:08X} lies outside the image at {:08X}-{:08X}",
                             *entry, base, uint64_t{base} + size);
  }
  return kStatusSuccess;
}

// Takes [image base, image base + image size) from the heap that holds it and
// fills it; on failure the range is free again.
uint32_t MapImage(memory::Memory& memory, const XexImage& xex, const AesKey& retail_key) {
  const uint32_t base = xex.image_base();
  const uint32_t size = xex.security().image_size;
  const uint64_t end = uint64_t{base} + size;
  memory::BaseHeap* heap = memory.LookupHeap(base);
  if (!heap || base < memory::kLowGuard ||
      end > uint64_t{heap->heap_base()} + heap->heap_size()) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the image at {:08X}-{:08X} does not fit in guest memory", base, end);
  }
  if (base % heap->page_size() != 0) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the image base {:08X} is not aligned to the {:#x}-byte pages of its "
                             "heap",
                             base, heap->page_size());
  }
  const uint32_t protect = memory::kProtectRead | memory::kProtectWrite;
  if (!heap->AllocFixed(base, size, memory::kAllocReserve, protect)) {
    return XRT_LOADER_REFUSE(kStatusConflictingAddresses,
                             "the image at {:08X}-{:08X} overlaps memory already in use", base,
                             end);
  }
  if (!memory.Commit(base, heap->AllocationSize(base))) {
    heap->Release(base);
    return XRT_LOADER_REFUSE(kStatusNoMemory, "no memory for the image at {:08X}-{:08X}", base,
                             end);
  }
  if (const uint32_t status =
          ExtractBaseFile(xex, retail_key, std::span(memory.TranslateVirtual(base), size))) {
    heap->Release(base);
    return status;
  }
  return kStatusSuccess;
}

}  // namespace

LoadedImage::LoadedImage(memory::Memory& memory, runtime::CodeSpace& code_space,
                         std::string_view name, XexImage xex)
    : memory_(memory), code_space_(code_space), name_(name), xex_(std::move(xex)) {}

LoadedImage::~LoadedImage() {
  if (bound_) code_space_.RemoveImage(base());
  if (mapped_) {
    if (memory::BaseHeap* heap = memory_.LookupHeap(base())) heap->Release(base());
  }
  if (header_address_) {
    if (memory::BaseHeap* heap = memory_.LookupHeap(header_address_)) heap->Release(header_address_);
  }
}

uint32_t LoadedImage::Load(memory::Memory& memory, runtime::CodeSpace& code_space,
                           std::string_view name, std::vector<uint8_t> file,
                           const PPCImageInfo& info, const AesKey& retail_key,
                           std::unique_ptr<LoadedImage>* out) {
  XexImage xex;
  if (const uint32_t status = XexImage::Parse(std::move(file), &xex)) return status;
  if (const uint32_t status = CheckPlacement(xex, info)) return status;
  // Construction only keeps the parts; the destructor undoes whatever of the
  // steps below succeeded.
  std::unique_ptr<LoadedImage> image(new LoadedImage(memory, code_space, name, std::move(xex)));
  if (const uint32_t status = MapImage(memory, image->xex_, retail_key)) return status;
  image->mapped_ = true;
  if (const uint32_t status = image->ReadExportTable()) return status;
  if (const uint32_t status = image->CopyHeader()) return status;
  if (!code_space.AddImage(name, info)) {
    return XRT_LOADER_REFUSE(kStatusConflictingAddresses,
                             "the host-function table of {} does not fit after the image at "
                             "{:08X}-{:08X}",
                             name, image->base(), uint64_t{image->base()} + image->size());
  }
  image->bound_ = true;
  XRT_LOG_INFO(GetLoggerRaw("core"), "Loaded {} at {:08X}-{:08X}, entry point {:08X}", name,
               image->base(), uint64_t{image->base()} + image->size(),
               image->xex_.entry_point().value_or(0));
  *out = std::move(image);
  return kStatusSuccess;
}

uint32_t LoadedImage::CopyHeader() {
  const std::span<const uint8_t> header = xex_.header();
  const uint32_t protect = memory::kProtectRead | memory::kProtectWrite;
  memory::BaseHeap* heap = memory_.LookupHeapByType(false, 0x1000);
  if (!heap || !heap->Alloc(static_cast<uint32_t>(header.size()), 0x1000,
                            memory::kAllocReserve | memory::kAllocCommit, protect, false,
                            &header_address_)) {
    header_address_ = 0;
    return XRT_LOADER_REFUSE(kStatusNoMemory, "no memory for the {:#x}-byte header of {}",
                             header.size(), name_);
  }
  std::memcpy(memory_.TranslateVirtual(header_address_), header.data(), header.size());
  return kStatusSuccess;
}

std::optional<uint32_t> LoadedImage::GuestHeaderField(uint32_t key) const {
  const std::optional<uint32_t> field = xex_.HeaderField(key);
  if (!field || xex_.HeaderData(key).empty()) return field;
  return header_address_ + *field;
}

uint32_t LoadedImage::ReadExportTable() {
  const uint32_t table = xex_.security().export_table;
  if (table == 0) return kStatusSuccess;
  const uint32_t image_base = base();
  const uint32_t image_size = size();
  if (!Contains(image_base, image_size, table, kExportOffsets)) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the export table at {:08X} lies outside the image at {:08X}-{:08X}",
                             table, image_base, uint64_t{image_base} + image_size);
  }
  const uint8_t* t = memory_.TranslateVirtual(table);
  const uint32_t count = ReadBe32(t + kExportCount);
  if (!Contains(image_base, image_size, table, kExportOffsets + uint64_t{count} * 4)) {
    return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                             "the export table at {:08X} lists {} procedures, more than the "
                             "image holds",
                             table, count);
  }
  const uint32_t procedure_base = ReadBe32(t + kExportImageBase) << 16;
  first_ordinal_ = ReadBe32(t + kExportFirstOrdinal);
  exports_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint32_t offset = ReadBe32(t + kExportOffsets + i * 4);
    const uint32_t address = offset ? procedure_base + offset : 0;
    if (address && !Contains(image_base, image_size, address, 4)) {
      return XRT_LOADER_REFUSE(kStatusInvalidImageFormat,
                               "export ordinal {} at {:08X} lies outside the image at "
                               "{:08X}-{:08X}",
                               uint64_t{first_ordinal_} + i, address, image_base,
                               uint64_t{image_base} + image_size);
    }
    exports_.push_back(address);
  }
  return kStatusSuccess;
}

std::optional<uint32_t> LoadedImage::ProcedureAddress(uint32_t ordinal) const {
  const uint32_t index = ordinal - first_ordinal_;
  if (ordinal < first_ordinal_ || index >= exports_.size() || exports_[index] == 0) {
    return std::nullopt;
  }
  return exports_[index];
}

}  // namespace xrt::loader
