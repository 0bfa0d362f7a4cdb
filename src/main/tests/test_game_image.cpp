// Writes a default.xex for the program's start-up tests: an image at the
// main image's place whose entry point has no code, so the guest main
// thread ends as soon as it starts.
//
//   orvane_test_game_image <folder>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "xrt/testkit/xex_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  xrt::testkit::XexSpec spec;
  spec.image_base = 0x82000000;
  spec.image_size = 0x2B0000;
  spec.entry_point = 0x82060000;
  spec.base_file.assign(0x1000, 0);
  const std::vector<uint8_t> bytes = xrt::testkit::BuildXex(spec).bytes;
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / "default.xex", std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
