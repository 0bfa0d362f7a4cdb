// Writes the shader-cache source of the fixture shaders to the path given,
// for the compiled shader-cache test.

#include <cstdio>
#include <optional>
#include <string>

#include "cache_fixture.h"
#include "shader_recompiler/tools/shader_cache_source.h"
#include "shader_recompiler/tools/tool_files.h"
#include "xrt/base/filesystem.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: cache_fixture_writer <output .cpp>\n", stderr);
    return 1;
  }
  const std::optional<std::string> source =
      deridivevov::BuildShaderCacheSource(deridivevov::test::CacheFixture());
  return source && deridivevov::WriteToolFile(xrt::to_path(argv[1]), *source) ? 0 : 1;
}
