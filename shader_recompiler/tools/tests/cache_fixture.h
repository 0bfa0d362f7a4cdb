#pragma once
// The shaders of the compiled shader-cache test: written into a source file
// at build time (cache_fixture_writer.cpp) and compared with the tables that
// file defines.

#include "shader_recompiler/tools/shader_map.h"

namespace deridivevov::test {

// The plain SPIR-V of the fixture's shader `index` (0 to 2).
std::vector<uint8_t> CacheFixtureModule(int index);
ShaderMap CacheFixture();

}  // namespace deridivevov::test
