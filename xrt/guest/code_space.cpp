/*
 * Maps guest code addresses to host functions through one table per image in guest memory, with a
 * hash map for addresses outside the known code ranges. The constructor claims the dispatcher's
 * own range first; AddImage then claims a table and fills it through RegisterFunction, and Find
 * looks up what was registered. A shared mutex guards the images, loose routines, project slots
 * and describers: lookups share it and changes take it alone. Indirect calls reach the code space
 * through one process-wide pointer.
 */
#include "xrt/guest/code_space.h"

#include <atomic>
#include <cstring>

#include "xrt/base/logging.h"

namespace xrt::runtime {
namespace {

std::atomic<CodeSpace*> g_active_code_space{nullptr};

spdlog::logger* CpuLog() {
  static spdlog::logger* logger = GetLoggerRaw("cpu");
  return logger;
}

// Eight bytes of table for each four bytes of code: the dispatcher's 0x00100000 bytes of code need
// a table of 0x00200000 bytes.
uint32_t TableSize(uint32_t code_size) { return code_size / 4 * 8; }

}  // namespace

// The acquire pairs with the release in SetActiveCodeSpace, so a thread that sees the pointer also
// sees the code space as it was when it was set.
CodeSpace* ActiveCodeSpace() { return g_active_code_space.load(std::memory_order_acquire); }
void SetActiveCodeSpace(CodeSpace* space) {
  g_active_code_space.store(space, std::memory_order_release);
}

CodeSpace::CodeSpace(memory::Memory& memory)
    : memory_(memory), project_slots_used_(kProjectCodeSize / 4, false) {
  if (!AddRange("project", kProjectCodeBase, kProjectCodeSize, kProjectCodeBase,
                kProjectCodeSize)) {
    XRT_LOG_CRITICAL(CpuLog(), "The dispatcher's own code range is not available");
    // project_range_ keeps its code size of 0, so its Slot gives null for every address and Find
    // goes on to the locked search.
    return;
  }
  project_range_ = images_.front().range;
}

CodeSpace::~CodeSpace() {
  if (ActiveCodeSpace() == this) SetActiveCodeSpace(nullptr);
  std::unique_lock lock(mutex_);
  for (const Image& image : images_) {
    if (auto* heap = memory_.LookupHeap(image.table_address)) heap->Release(image.table_address);
  }
}

bool CodeSpace::AddRange(std::string_view name, uint32_t image_base, uint32_t image_size,
                         uint32_t code_base, uint32_t code_size) {
  const uint32_t table_address = image_base + image_size;
  const uint32_t table_size = TableSize(code_size);
  std::unique_lock lock(mutex_);
  for (const Image& other : images_) {
    const uint64_t other_end = uint64_t{other.table_address} + TableSize(other.range.code_size);
    // Image and table count as one block. The dispatcher's block runs from 0x8F000000 to
    // 0x8F300000, code and table together, so an image at 0x8F200000 is refused although it misses
    // the code.
    if (image_base < other_end && other.image_base < uint64_t{table_address} + table_size) {
      XRT_LOG_ERROR(CpuLog(), "Image {} at {:08X} overlaps image {} at {:08X}", name, image_base,
                    other.name, other.image_base);
      return false;
    }
  }
  memory::BaseHeap* heap = memory_.LookupHeap(table_address);
  if (!heap || table_size == 0 ||
      !heap->AllocFixed(table_address, table_size, memory::kAllocReserve | memory::kAllocCommit,
                        memory::kProtectRead | memory::kProtectWrite)) {
    XRT_LOG_ERROR(CpuLog(), "No room for the host-function table of {} at {:08X}", name,
                  table_address);
    return false;
  }
  auto* table = reinterpret_cast<RecompiledFunction*>(memory_.TranslateVirtual(table_address));
  // A zero slot means that no function is registered, so the table is cleared before the image
  // joins images_ and lookups can reach it.
  std::memset(static_cast<void*>(table), 0, table_size);
  images_.push_back(Image{std::string(name), image_base, image_size,
                          CodeRange{code_base, code_size, table}, table_address});
  // Routines registered before their image arrived move into its table.
  for (auto it = loose_.begin(); it != loose_.end();) {
    if (RecompiledFunction* slot = images_.back().range.Slot(it->first)) {
      *slot = it->second;
      it = loose_.erase(it);
    } else {
      ++it;
    }
  }
  return true;
}

bool CodeSpace::AddImage(std::string_view name, const PPCImageInfo& info) {
  // The code may end exactly where the image ends: an image at 0x82000000 of 0x10000 bytes can
  // have 0x1000 bytes of code at 0x8200F000, but no more.
  if (info.image_base > info.code_base ||
      uint64_t{info.code_base} + info.code_size > uint64_t{info.image_base} + info.image_size) {
    XRT_LOG_ERROR(CpuLog(), "Image {}: code range {:08X}+{:X} lies outside the image", name,
                  info.code_base, info.code_size);
    return false;
  }
  if (!AddRange(name, info.image_base, info.image_size, info.code_base, info.code_size)) {
    return false;
  }
  // Only an entry with both fields zero ends the table. RegisterFunction locks mutex_ for each
  // entry, so AddRange must have let go of it by now, and other threads can already find the image
  // while its slots are being filled.
  for (const GuestFunctionMapping* m = info.functions; m && (m->guest || m->host); ++m) {
    RegisterFunction(static_cast<uint32_t>(m->guest), m->host);
  }
  return true;
}

// Routines in the image's slots go away with its table and don't return to loose_, while those its
// mapping placed outside its code range stay registered. The dispatcher's range is never removed,
// because Find reads its table without the lock.
void CodeSpace::RemoveImage(uint32_t image_base) {
  std::unique_lock lock(mutex_);
  for (auto it = images_.begin(); it != images_.end(); ++it) {
    if (it->image_base == image_base && it->image_base != kProjectCodeBase) {
      if (auto* heap = memory_.LookupHeap(it->table_address)) heap->Release(it->table_address);
      images_.erase(it);
      return;
    }
  }
}

// The caller holds mutex_ and must finish with the pointer before unlocking, since a change to
// images_ can move or destroy the entry.
const CodeSpace::Image* CodeSpace::ImageAt(uint32_t address) const {
  for (const Image& image : images_) {
    // Unsigned subtraction turns an address below the image into a huge offset, so one comparison
    // checks both ends.
    if (address - image.image_base < image.image_size) return &image;
  }
  return nullptr;
}

void CodeSpace::RegisterFunction(uint32_t address, RecompiledFunction function) {
  std::unique_lock lock(mutex_);
  for (const Image& image : images_) {
    if (RecompiledFunction* slot = image.range.Slot(address)) {
      *slot = function;
      return;
    }
  }
  if (function) {
    loose_[address] = function;
  } else {
    loose_.erase(address);
  }
}

void CodeSpace::UnregisterFunction(uint32_t address) { RegisterFunction(address, nullptr); }

RecompiledFunction CodeSpace::Find(uint32_t address) const {
  // Every image's unplaced routines live in the dispatcher's own range, so
  // calls between images mostly land here. The range never moves and holds
  // no loose routines: its table is read without the lock, the way an
  // image's own calls read its table.
  if (RecompiledFunction* slot = project_range_.Slot(address)) return *slot;
  std::shared_lock lock(mutex_);
  for (const Image& image : images_) {
    if (RecompiledFunction* slot = image.range.Slot(address)) {
      if (*slot) return *slot;
      // Blocks of images don't overlap, so no other table can hold this address.
      break;
    }
  }
  auto it = loose_.find(address);
  return it == loose_.end() ? nullptr : it->second;
}

CodeRange CodeSpace::RangeOf(uint32_t address) const {
  std::shared_lock lock(mutex_);
  const Image* image = ImageAt(address);
  return image ? image->range : CodeRange{};
}

std::string CodeSpace::ImageNameOf(uint32_t address) const {
  std::shared_lock lock(mutex_);
  const Image* image = ImageAt(address);
  return image ? image->name : std::string();
}

// Takes the lowest free slot, so index 3 gives 0x8F00000C, and returns 0 when all are taken. The
// table slot is left alone until RegisterFunction is called with the address.
uint32_t CodeSpace::AllocateProjectCodeAddress() {
  std::unique_lock lock(mutex_);
  for (size_t i = 0; i < project_slots_used_.size(); ++i) {
    if (!project_slots_used_[i]) {
      project_slots_used_[i] = true;
      return kProjectCodeBase + static_cast<uint32_t>(i * 4);
    }
  }
  return 0;
}

void CodeSpace::ReleaseProjectCodeAddress(uint32_t address) {
  const uint32_t index = (address - kProjectCodeBase) / 4;
  if (index >= project_slots_used_.size()) return;
  // The function is cleared before the address is marked free; in the other order, a thread could
  // take the address in between and lose the function it had just registered. RegisterFunction
  // locks mutex_ itself, so the lock here comes after it.
  RegisterFunction(address, nullptr);
  std::unique_lock lock(mutex_);
  project_slots_used_[index] = false;
}

int CodeSpace::AddDescriber(Describer describer, Locator locator) {
  std::unique_lock lock(mutex_);
  describers_.push_back(Naming{next_describer_, std::move(describer), std::move(locator)});
  return next_describer_++;
}

void CodeSpace::RemoveDescriber(int id) {
  std::unique_lock lock(mutex_);
  std::erase_if(describers_, [id](const Naming& entry) { return entry.id == id; });
}

std::string CodeSpace::Describe(uint32_t address) const {
  // Describers run in the order they were added, under the shared lock, so one that registers a
  // routine or adds a describer here would deadlock.
  std::shared_lock lock(mutex_);
  for (const Naming& entry : describers_) {
    std::string name = entry.describer(address);
    if (!name.empty()) return name;
  }
  return {};
}

std::optional<uint32_t> CodeSpace::Locate(std::string_view name) const {
  std::shared_lock lock(mutex_);
  for (const Naming& entry : describers_) {
    if (!entry.locator) continue;
    if (std::optional<uint32_t> address = entry.locator(name)) return address;
  }
  return std::nullopt;
}

RecompiledFunction ResolveIndirectFunction(uint32_t address) {
  CodeSpace* space = ActiveCodeSpace();
  return space ? space->Find(address) : nullptr;
}

void ReportMissingFunction(PPCContext& ctx, uint32_t target, std::string_view caller_image) {
  ctx.last_indirect_target = target;
  CodeSpace* space = ActiveCodeSpace();
  std::string symbol = space ? space->Describe(target) : std::string();
  std::string target_image = space ? space->ImageNameOf(target) : std::string();
  XRT_LOG_CRITICAL(CpuLog(),
                   "Call to guest address {:08X}{}{} from image {} reached no host code; "
                   "stopping the guest thread",
                   target, symbol.empty() ? "" : " (" + symbol + ")",
                   target_image.empty() ? "" : " in image " + target_image,
                   caller_image.empty() ? "(unknown)" : caller_image);
  throw GuestThreadStop{target};
}

}  // namespace xrt::runtime
