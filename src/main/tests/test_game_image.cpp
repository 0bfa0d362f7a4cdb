// Writes a default.xex for the program's start-up tests: an image at the
// main image's place whose entry point is the game's empty routine. The
// runtime puts the C runtime's start-up at an entry point only where the
// main image has no routine of its own, so the game never starts: the guest
// main thread returns as soon as it starts.
//
//   orvane_test_game_image <folder>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "generated/default/image.h"
#include "xrt/testkit/xex_builder.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  xrt::testkit::XexSpec spec;
  spec.image_base = orvane::main_image::kImageBase;
  spec.image_size = orvane::main_image::kImageSize;
  spec.entry_point = orvane::main_image::sym::EmptyGuestFunction.placed;
  spec.base_file.assign(0x1000, 0);
  const std::vector<uint8_t> bytes = xrt::testkit::BuildXex(spec).bytes;
  const std::filesystem::path folder = argv[1];
  std::filesystem::create_directories(folder);
  std::ofstream out(folder / "default.xex", std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return out ? 0 : 1;
}
