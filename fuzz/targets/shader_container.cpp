// A shader container from the game's data, as the recompiler translates it,
// and the container scan over the same bytes as a dump file. Promise: a
// refused container leaves no output, and every container the scan finds
// lies inside the bytes.

#include <span>
#include <string>

#include "fuzz/fuzz_target.h"
#include "shader_recompiler/shader_recompiler.h"
#include "shader_recompiler/tools/container_scan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  orvane::shader_recompiler::ShaderRecompiler recompiler;
  std::string error;
  if (!recompiler.recompile(bytes, "", error)) FUZZ_CHECK(recompiler.out.empty());
  for (const deridivevov::ContainerLocation& found : deridivevov::FindContainers(bytes)) {
    FUZZ_CHECK(found.offset <= size && found.size <= size - found.offset);
  }
  return 0;
}
