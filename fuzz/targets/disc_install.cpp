// A console disc install: its package header opened, its part files checked
// against the layout and verified against the hash tree, as the launcher's
// setup run does before it extracts anything (the input's form is in
// disc_install.h). Promise: an install that passes both checks reads whole,
// and no read returns more than it was asked for.

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/targets/disc_install.h"
#include "fuzz/temporary_file.h"
#include "src/launcher/launcher_dialog/god_disc.h"
#include "src/launcher/launcher_dialog/setup_progress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  namespace fs = std::filesystem;
  using namespace orvane::launcher;
  static orvane::fuzz::TemporaryFolder folder("disc_install");
  const std::vector<std::span<const uint8_t>> files = orvane::fuzz::UnpackDiscInstall({data, size});
  if (files.empty()) return 0;
  const fs::path& root = folder.Fresh();
  const fs::path header = root / "install";
  orvane::fuzz::WriteBytes(header, files[0].data(), files[0].size());
  fs::create_directories(root / "install.data");
  for (size_t i = 1; i < files.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof(name), "Data%04llu", static_cast<unsigned long long>(i - 1));
    orvane::fuzz::WriteBytes(root / "install.data" / name, files[i].data(), files[i].size());
  }

  SetupProgress progress;
  std::string error;
  const std::unique_ptr<GodDisc> disc = OpenGodDisc(header, progress, &error);
  if (!disc) return 0;
  FUZZ_CHECK(disc->parts().size() == GodPartCount(disc->block_count()));
  if (!CheckGodPartFiles(*disc).empty() || !VerifyGodDisc(*disc, progress).empty()) return 0;
  std::vector<uint8_t> bytes(disc->Size());
  FUZZ_CHECK(disc->Read(0, bytes.data(), bytes.size()) == bytes.size());
  uint8_t past[16];
  FUZZ_CHECK(disc->Read(disc->Size(), past, sizeof(past)) == 0);
  FUZZ_CHECK(disc->Read(disc->Size() - 1, past, sizeof(past)) <= 1);
  return 0;
}
