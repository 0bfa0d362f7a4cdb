// The renderer's persistent pipeline list as it is read before the first
// draw. Promise: a file with a bad header, or too short for one (the empty
// file included), is deleted; a version 3 file is rewritten as a version 4
// file of whole entries, each its old record widened by the eight key bytes
// version 4 added; a version 4 file is left as it was, and a pipeline
// appended to it afterwards follows its whole entries (a torn last entry
// is cut off first) as the last whole entry of the file.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/temporary_file.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_list.h"
#include "src/pavik_engine/gpu/render/pipeline/pipeline_record.h"
#include "xrt/base/byte_order.h"
#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"

namespace {

using Bytes = std::vector<uint8_t>;
using xrt::bytes::Le32;

constexpr uint32_t kMagic = 0x4C504E52;  // "RNPL"
constexpr size_t kHeaderSize = 16;
constexpr uint32_t kKeyWidening = 8;

Bytes ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The record lengths of whole entries after the header; false when an
// entry is torn.
bool EntryLengths(const Bytes& file, std::vector<uint32_t>* lengths) {
  size_t at = kHeaderSize;
  while (file.size() - at >= 4) {
    const uint32_t length = Le32(file.data() + at);
    if (file.size() - at - 4 < length) return false;
    lengths->push_back(length);
    at += 4 + size_t{length};
  }
  return at == file.size();
}

// Neither version 4 with 192-byte keys nor version 3 with 184-byte keys.
bool BadHeader(const Bytes& file) {
  if (file.size() < kHeaderSize) return true;
  const uint32_t version = Le32(file.data() + 4), key_size = Le32(file.data() + 8);
  return Le32(file.data()) != kMagic || Le32(file.data() + 12) != kHeaderSize ||
         !((version == 4 && key_size == 192) || (version == 3 && key_size == 184));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  static orvane::fuzz::TemporaryFile file("pipeline_list.bin");
  const fs::path path = file.Write(data, size);
  xrt::cvar::SetFlagByName("pavik_pipeline_list", xrt::path_to_utf8(path));
  pavik::gpu::PipelineList list;
  list.Load();

  const Bytes input(data, data + size);
  FUZZ_CHECK(fs::exists(path) == !BadHeader(input));
  if (!fs::exists(path)) return 0;
  const Bytes after = ReadFile(path);
  if (Le32(data + 4) != 3) {
    FUZZ_CHECK(after == input);
    const pavik::gpu::PipelineKey key{};
    const pavik::gpu::HostVertexLayout layout;
    list.Append(key, pavik::gpu::PipelineKeyHash(key), layout);
    std::vector<uint32_t> before_lengths, appended_lengths;
    EntryLengths(input, &before_lengths);
    FUZZ_CHECK(EntryLengths(ReadFile(path), &appended_lengths));
    FUZZ_CHECK(appended_lengths.size() == before_lengths.size() + 1);
    FUZZ_CHECK(appended_lengths.back() == pavik::gpu::SerializePipelineRecord(key, layout).size());
    return 0;
  }
  FUZZ_CHECK(after.size() >= kHeaderSize && Le32(after.data()) == kMagic && Le32(after.data() + 4) == 4);
  std::vector<uint32_t> old_lengths, new_lengths;
  EntryLengths(input, &old_lengths);
  FUZZ_CHECK(EntryLengths(after, &new_lengths));
  FUZZ_CHECK(new_lengths.size() <= old_lengths.size());
  for (size_t i = 0; i < new_lengths.size(); ++i) FUZZ_CHECK(new_lengths[i] == old_lengths[i] + kKeyWidening);
  return 0;
}
