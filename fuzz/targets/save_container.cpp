// The player's save file in guest memory, loaded into the save container as
// the save list loads it, every entry copied out as the read task copies
// one, then one entry replaced and another deleted as a save and a delete
// do. Promise: the load reads only inside the file (guest_file.h guards both
// sides); an entry it keeps lies inside the file and copies out as the
// file's bytes, and one it can't keep is rejected, never cut short; a file
// it refuses leaves the container as it was; replacing or deleting an entry
// keeps every other entry's bytes.

#include <cstring>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/guest_file.h"
#include "generated/default/crt_calls.h"
#include "generated/default/save/save_container.h"

namespace {

using namespace orvane::main_image;

constexpr uint8_t kStoredBytes[] = {'n', 'e', 'w', ' ', 'e', 'n', 't', 'r', 'y'};

uint32_t FileWord(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Guest memory of the run: the container, a record to copy entries into
// and the bytes a save stores.
struct Scratch {
  uint32_t container = 0;
  uint32_t record = 0;
  uint32_t stored = 0;
};

Scratch MakeScratch(orvane::fuzz::GuestFile& file) {
  Scratch scratch;
  scratch.container = file.Alloc(sizeof(SaveContainer));
  scratch.record = file.Alloc(kSaveRecordSize);
  scratch.stored = file.Alloc(sizeof(kStoredBytes));
  std::memcpy(file.base() + scratch.stored, kStoredBytes, sizeof(kStoredBytes));
  return scratch;
}

// Each entry's bytes as the container hands them out (empty for an empty
// or rejected entry).
std::vector<std::vector<uint8_t>> CopiedEntries(GuestContext& c, uint8_t* base, uint32_t record) {
  std::vector<std::vector<uint8_t>> entries(kSaveEntries);
  for (int32_t i = 0; i < kSaveEntries; ++i) {
    const int32_t n = GetSaveEntrySize(c, i);
    const uint32_t status = CopySaveEntry(c, i, gp<uint8_t>(record), n);
    if (n > 0) {
      FUZZ_CHECK(status == kContainerDone);
      entries[size_t(i)].assign(base + record, base + record + n);
    } else {
      FUZZ_CHECK(status == (n == 0 ? kContainerEmptyEntry : kContainerUnusable));
    }
  }
  return entries;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static orvane::fuzz::GuestFile file;
  static const Scratch scratch = MakeScratch(file);
  const uint32_t at = file.Place(data, size);
  if (at == 0) return 0;
  GuestContext c = file.Context();
  uint8_t* const base = file.base();
  *c.Data<be<uint32_t>>(sym::SaveContainerRoot) = scratch.container;
  const gp<SaveContainer> container(scratch.container);
  ConstructSaveContainer(c, container);
  FUZZ_CHECK(container->data != 0);

  const uint32_t old_block = container->data;
  const std::vector<uint8_t> old_table(base + old_block, base + old_block + kEntryTableSize);
  const uint32_t status = LoadSaveContainer(c, gp<uint8_t>(at), int32_t(size));
  if (status != kContainerDone) {
    FUZZ_CHECK(container->data == old_block && container->data_size == kEntryTableSize);
    FUZZ_CHECK(std::memcmp(base + old_block, old_table.data(), kEntryTableSize) == 0);
    DestroySaveContainer(c, container);
    return 0;
  }

  const uint32_t block = container->data;
  const gp<SaveEntrySpan> table(block);
  uint64_t total = kEntryTableSize;
  for (int32_t i = 0; i < kSaveEntries; ++i) {
    const uint32_t offset = FileWord(data + 8 * i);
    const auto length = int32_t(FileWord(data + 8 * i + 4));
    const int32_t kept = table[uint32_t(i)].length;
    if (kept <= 0) {
      FUZZ_CHECK(kept == (length == 0 ? 0 : kRejectedEntry));
      continue;
    }
    FUZZ_CHECK(kept == length && offset >= kEntryTableSize && uint64_t{offset} + uint32_t(length) <= size);
    const uint32_t placed = table[uint32_t(i)].offset;
    FUZZ_CHECK(uint64_t{placed} + uint32_t(kept) <= container->data_size);
    FUZZ_CHECK(std::memcmp(base + block + placed, data + offset, uint32_t(kept)) == 0);
    total += uint32_t(kept);
  }
  FUZZ_CHECK(container->data_size == total);

  const std::vector<std::vector<uint8_t>> loaded = CopiedEntries(c, base, scratch.record);
  const int32_t replaced = data[0] % kSaveEntries;
  const int32_t deleted = data[1] % kSaveEntries;
  if (StoreSaveEntry(c, replaced, gp<uint8_t>(scratch.stored), int32_t(sizeof(kStoredBytes))) != kContainerDone) {
    DestroySaveContainer(c, container);
    return 0;
  }
  const bool had_entry = GetSaveEntrySize(c, deleted) != 0;
  const uint32_t deletion = DeleteSaveEntry(c, deleted);
  FUZZ_CHECK(deletion == (had_entry ? kContainerDone : kContainerEmptyEntry) || deletion == kContainerNoMemory);
  const std::vector<std::vector<uint8_t>> after = CopiedEntries(c, base, scratch.record);
  for (int32_t i = 0; i < kSaveEntries; ++i) {
    if (i == deleted && deletion == kContainerDone) {
      FUZZ_CHECK(after[size_t(i)].empty());
    } else if (i == replaced) {
      FUZZ_CHECK(after[size_t(i)] == std::vector<uint8_t>(std::begin(kStoredBytes), std::end(kStoredBytes)));
    } else {
      FUZZ_CHECK(after[size_t(i)] == loaded[size_t(i)]);
    }
  }
  DestroySaveContainer(c, container);
  return 0;
}
