/*
 * Ties a list of named guest symbols to host routines and guest addresses. A symbol with a fixed
 * address keeps it; the others have one only while the image is bound: data in one zeroed heap
 * block, code at an export or in the dispatcher's own range. Bind adds a function table to the
 * code space and Attach joins one already there; both end in PlaceSymbols, and Unbind undoes the
 * placement. Fillers and export ordinals are read during placement, so they must be set before it.
 */
#include "xrt/kit/guest_image.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <vector>

#include "xrt/base/logging.h"
#include "xrt/guest/memory_access.h"

namespace xrt::kit {
namespace {

spdlog::logger* Log() {
  static spdlog::logger* logger = GetLoggerRaw("cpu");
  return logger;
}

constexpr uint32_t kDataAlignment = 8;

// Every image that exists, so that the runtime can find the image behind a
// plug-in library's description. It is never destroyed: a library closed at
// process exit still takes its image out.
struct LiveImages {
  std::mutex mutex;
  std::vector<GuestImage*> images;
};
LiveImages& Live() {
  static LiveImages* live = new LiveImages;
  return *live;
}

// The alignment must be a power of two: 13 aligned to 8 gives (13 + 7) & ~7 = 16.
uint32_t AlignUp(uint32_t value, uint32_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

}  // namespace

GuestImage::GuestImage(std::string name, std::span<const SymbolInfo> symbols, std::span<const SymbolAlias> aliases)
    : name_(std::move(name)), symbols_(symbols), aliases_(aliases), routines_(symbols.size(), nullptr),
      fillers_(symbols.size(), nullptr), export_ordinals_(symbols.size(), 0), at_export_(symbols.size(), false) {
  // Starts as a copy of the fixed addresses, with 0 for a symbol not placed yet; PlaceSymbols
  // fills the zeros and Unbind restores them.
  addresses_.reserve(symbols.size());
  for (const SymbolInfo& symbol : symbols) addresses_.push_back(symbol.address);
  std::lock_guard lock(Live().mutex);
  Live().images.push_back(this);
}

GuestImage::~GuestImage() {
  std::lock_guard lock(Live().mutex);
  std::erase(Live().images, this);
}

// Compares table pointers, not contents, so an image is found only after mappings() has built its
// table and while AddRoutine has not cleared it.
GuestImage* GuestImage::OwnerOf(const GuestFunctionMapping* mappings) {
  if (!mappings) return nullptr;
  std::lock_guard lock(Live().mutex);
  for (GuestImage* image : Live().images) {
    if (!image->mappings_.empty() && image->mappings_.data() == mappings) return image;
  }
  return nullptr;
}

size_t GuestImage::placed_count() const {
  return static_cast<size_t>(std::count_if(symbols_.begin(), symbols_.end(),
                                           [](const SymbolInfo& s) { return s.address != 0; }));
}

std::string GuestImage::NameAt(uint32_t address) const {
  // 0 marks unplaced symbols, so without this test it would name the first of them.
  if (address == 0) return {};
  for (size_t i = 0; i < addresses_.size(); ++i) {
    if (addresses_[i] == address) return symbols_[i].name;
  }
  return {};
}

// Own names are searched before aliases, so a symbol's own name wins over an equal alias of the
// same kind.
std::optional<uint32_t> GuestImage::FindIndex(std::string_view name, SymbolKind kind) const {
  for (size_t i = 0; i < symbols_.size(); ++i) {
    if (symbols_[i].kind == kind && name == symbols_[i].name) return static_cast<uint32_t>(i);
  }
  for (const SymbolAlias& alias : aliases_) {
    if (symbols_[alias.index].kind == kind && name == alias.name) return alias.index;
  }
  return std::nullopt;
}

std::optional<CodeSymbol> GuestImage::FindCode(std::string_view name) const {
  const std::optional<uint32_t> index = FindIndex(name, SymbolKind::kCode);
  if (!index) return std::nullopt;
  return CodeSymbol{*index};
}

std::optional<DataSymbol> GuestImage::FindData(std::string_view name) const {
  const std::optional<uint32_t> index = FindIndex(name, SymbolKind::kData);
  if (!index) return std::nullopt;
  return DataSymbol{*index};
}

// An unbound image only records the entry, which is registered at binding; a bound one registers
// it at once. Clearing the cached table makes mappings() rebuild it with the new entry.
void GuestImage::AddRoutine(CodeSymbol symbol, RecompiledFunction entry) {
  routines_[symbol.index] = entry;
  if (space_) space_->RegisterFunction(addresses_[symbol.index], entry);
  mappings_.clear();
}

void GuestImage::AddDataFiller(DataSymbol symbol, DataFiller filler) { fillers_[symbol.index] = filler; }

void GuestImage::AddExport(CodeSymbol symbol, uint32_t ordinal) { export_ordinals_[symbol.index] = ordinal; }

void GuestImage::WriteRoutineTable(uint8_t* base, uint32_t table, uint32_t size,
                                   std::span<const CodeSymbol> routines) const {
  // The size is in bytes and a slot takes 4: 10 bytes have room for 2 routines, at offsets 0 and
  // 4.
  const size_t room = size / 4;
  if (room < routines.size()) {
    // The slots left out stay empty, and a call through them stops.
    std::string name = NameAt(table);
    if (name.empty()) name = fmt::format("the table at {:08X}", table);
    XRT_LOG_CRITICAL(Log(), "Image {}: {} has room for {} of its {} routines", name_, name, room, routines.size());
  }
  for (size_t i = 0; i < routines.size() && i < room; ++i) {
    StoreBE<uint32_t>(base, table + static_cast<uint32_t>(i) * 4, Address(routines[i]));
  }
}

RecompiledFunction GuestImage::RoutineOf(CodeSymbol symbol) const {
  return routines_[symbol.index];
}

void GuestImage::ReportEmptySlot(uint32_t table, uint32_t slot) const {
  std::string name = space_ ? space_->Describe(table) : NameAt(table);
  XRT_LOG_ERROR(Log(), "Virtual call through empty slot {} of {} ({:08X}) from image {}", slot,
                name.empty() ? "an unnamed table" : name, table, name_);
}

RecompiledFunction GuestImage::Resolve(PPCContext& ctx, uint32_t target) const {
  // Recorded before the lookup, so the target is known even when nothing is found there.
  ctx.last_indirect_target = target;
  if (RecompiledFunction function = runtime::ResolveIndirectFunction(target)) return function;
  // Nothing is returned after this call, so the function relies on it not coming back.
  runtime::ReportMissingFunction(ctx, target, name_);
}

const GuestFunctionMapping* GuestImage::mappings() {
  if (mappings_.empty()) {
    for (size_t i = 0; i < symbols_.size(); ++i) {
      if (routines_[i] && symbols_[i].address != 0) {
        mappings_.push_back(GuestFunctionMapping{symbols_[i].address, routines_[i]});
      }
    }
    std::sort(mappings_.begin(), mappings_.end(),
              [](const auto& a, const auto& b) { return a.guest < b.guest; });
    // Added after the sort, since its address 0 would otherwise come first. It also keeps the
    // table of an image without routines non-empty, so an empty vector means "not built".
    mappings_.push_back(GuestFunctionMapping{0, nullptr});
  }
  return mappings_.data();
}

bool GuestImage::Bind(runtime::CodeSpace& space, PPCImageInfo info) {
  if (space_) Unbind();
  info.functions = mappings();
  if (!space.AddImage(name_, info)) return false;
  return PlaceSymbols(space, info, true, {});
}

bool GuestImage::Attach(runtime::CodeSpace& space, const PPCImageInfo& info, const ExportLookup& exports) {
  if (space_) Unbind();
  const runtime::CodeRange range = space.RangeOf(info.code_base);
  // Base and size must both match exactly; a table that merely covers the code is refused.
  if (!range.table || range.code_base != info.code_base || range.code_size != info.code_size) {
    XRT_LOG_ERROR(Log(), "Image {}: the code space holds no table of its code {:08X}+{:X}", name_, info.code_base,
                  info.code_size);
    return false;
  }
  return PlaceSymbols(space, info, false, exports);
}

bool GuestImage::PlaceSymbols(runtime::CodeSpace& space, const PPCImageInfo& info, bool owns_table,
                              const ExportLookup& exports) {
  // Set before anything can fail, because Unbind returns at once without a space and the error
  // paths below use it to roll back.
  space_ = &space;
  owns_table_ = owns_table;
  image_base_ = info.image_base;
  image_size_ = info.image_size;
  range_ = space.RangeOf(info.code_base);
  project_range_ = space.RangeOf(runtime::kProjectCodeBase);

  // Room for the unplaced data symbols, zeroed; their fillers (below) or
  // their owners' code write them.
  uint32_t data_size = 0;
  for (const SymbolInfo& symbol : symbols_) {
    if (symbol.kind == SymbolKind::kData && symbol.address == 0) {
      // Must advance exactly as the placement loop below does. Sizes 6 and 0 need 12 bytes: the
      // first lies at offset 0, the second at 8 with the minimum of 4.
      data_size = AlignUp(data_size, kDataAlignment) + std::max<uint32_t>(symbol.size, 4);
    }
  }
  if (data_size != 0) {
    memory::BaseHeap* heap = space.memory().LookupHeapByType(false, 0x1000);
    if (!heap || !heap->Alloc(data_size, 0x1000, memory::kAllocReserve | memory::kAllocCommit,
                              memory::kProtectRead | memory::kProtectWrite, false, &data_block_)) {
      XRT_LOG_ERROR(Log(), "Image {}: no guest memory for {} bytes of data", name_, data_size);
      Unbind();
      return false;
    }
    std::memset(space.memory().TranslateVirtual(data_block_), 0, data_size);
    data_size_ = data_size;
  }

  uint32_t data_offset = 0;
  for (size_t i = 0; i < symbols_.size(); ++i) {
    const SymbolInfo& symbol = symbols_[i];
    if (symbol.address != 0) continue;
    if (symbol.kind == SymbolKind::kData) {
      data_offset = AlignUp(data_offset, kDataAlignment);
      addresses_[i] = data_block_ + data_offset;
      data_offset += std::max<uint32_t>(symbol.size, 4);
    } else if (const std::optional<uint32_t> exported =
                   export_ordinals_[i] && exports ? exports(export_ordinals_[i]) : std::nullopt) {
      // The program enters the image at its export, which the loaded image
      // itself gives.
      addresses_[i] = *exported;
      // Tells Unbind to unregister this address rather than release it, as it did not come from
      // the project range.
      at_export_[i] = true;
      if (routines_[i]) space.RegisterFunction(addresses_[i], routines_[i]);
    } else {
      // Also reached by code whose ordinal is 0 or whose lookup finds nothing, and by all unplaced
      // code under Bind, which passes no lookup.
      addresses_[i] = space.AllocateProjectCodeAddress();
      if (addresses_[i] == 0) {
        XRT_LOG_ERROR(Log(), "Image {}: the dispatcher's code range is full", name_);
        Unbind();
        return false;
      }
      if (routines_[i]) space.RegisterFunction(addresses_[i], routines_[i]);
    }
  }
  // Fillers may write other symbols' addresses, so they run once all are known.
  for (size_t i = 0; i < symbols_.size(); ++i) {
    // Tests the symbol list, not the address just assigned, so a filler for data at a fixed
    // address does not run.
    if (fillers_[i] && symbols_[i].address == 0) {
      fillers_[i](*this, space.memory().virtual_membase(), addresses_[i], symbols_[i].size);
    }
  }
  describer_ = space.AddDescriber([this](uint32_t address) { return NameAt(address); },
                                  [this](std::string_view name) -> std::optional<uint32_t> {
                                    // Code is tried first, so a name that both kinds share
                                    // resolves to the routine.
                                    for (const SymbolKind kind : {SymbolKind::kCode, SymbolKind::kData}) {
                                      if (const auto index = FindIndex(name, kind)) return addresses_[*index];
                                    }
                                    return std::nullopt;
                                  });
  return true;
}

bool GuestImage::Holds(uint32_t address, uint32_t size) const {
  const auto within = [&](uint32_t start, uint32_t room) {
    // Subtracting instead of adding avoids wrap-around near the top of the address space. With
    // start 0x82000000 and room 0x20000, address 0x8201FFFC passes for size 4 (0x1FFFC <= 0x1FFFC)
    // but not for size 8 (limit 0x1FFF8). The room test keeps a size of 0 from matching an absent
    // block.
    return room != 0 && address >= start && size <= room && address - start <= room - size;
  };
  return space_ != nullptr && (within(image_base_, image_size_) || within(data_block_, data_size_));
}

// Also undoes a placement that stopped halfway, and does nothing when called again.
void GuestImage::Unbind() {
  if (!space_) return;
  for (size_t i = 0; i < symbols_.size(); ++i) {
    if (at_export_[i]) {
      space_->UnregisterFunction(addresses_[i]);
    } else if (symbols_[i].address == 0 && symbols_[i].kind == SymbolKind::kCode && addresses_[i]) {
      space_->ReleaseProjectCodeAddress(addresses_[i]);
    }
    // Back to 0 for an unplaced symbol, so the next binding places it afresh.
    addresses_[i] = symbols_[i].address;
    at_export_[i] = false;
  }
  if (data_block_) {
    if (auto* heap = space_->memory().LookupHeap(data_block_)) heap->Release(data_block_);
    data_block_ = 0;
    data_size_ = 0;
  }
  if (describer_) space_->RemoveDescriber(describer_);
  describer_ = 0;
  // A table joined through Attach stays in the code space, since this image did not add it.
  if (owns_table_) space_->RemoveImage(image_base_);
  space_ = nullptr;
  owns_table_ = false;
  range_ = {};
  project_range_ = {};
}

}  // namespace xrt::kit
