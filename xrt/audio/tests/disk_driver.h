#pragma once
// SDL's disk audio driver for the tests of the real output path: it writes
// what the device would play into a file, which the test reads back.

#include <SDL3/SDL_audio.h>
#include <SDL3/SDL_hints.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

namespace xrt::audio::testing {

inline bool HasAudioDriver(std::string_view name) {
  for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) {
    if (name == SDL_GetAudioDriver(i)) return true;
  }
  return false;
}

// While it lives, SDL opens the disk driver, 48 kHz stereo floats, into a
// file of this run's own: several runs of the tests may play at once.
class DiskDriverFile {
 public:
  explicit DiskDriverFile(std::string_view prefix)
      : file_(std::filesystem::temp_directory_path() /
              (std::string(prefix) + std::to_string(std::chrono::steady_clock::now().time_since_epoch().count()) +
               ".raw")) {
    std::filesystem::remove(file_);
    SDL_SetHint(SDL_HINT_AUDIO_DRIVER, "disk");
    SDL_SetHint(SDL_HINT_AUDIO_DISK_OUTPUT_FILE, file_.string().c_str());
    SDL_SetHint(SDL_HINT_AUDIO_FORMAT, "F32");
    SDL_SetHint(SDL_HINT_AUDIO_CHANNELS, "2");
    SDL_SetHint(SDL_HINT_AUDIO_FREQUENCY, "48000");
  }
  ~DiskDriverFile() {
    for (const char* hint : {SDL_HINT_AUDIO_DRIVER, SDL_HINT_AUDIO_DISK_OUTPUT_FILE, SDL_HINT_AUDIO_FORMAT,
                             SDL_HINT_AUDIO_CHANNELS, SDL_HINT_AUDIO_FREQUENCY}) {
      SDL_ResetHint(hint);
    }
    std::filesystem::remove(file_);
  }
  DiskDriverFile(const DiskDriverFile&) = delete;
  DiskDriverFile& operator=(const DiskDriverFile&) = delete;

  const std::filesystem::path& path() const { return file_; }

  // The played stereo pairs, left and right in turn, without the silent
  // ones around what was played; empty when the device wrote no file.
  std::vector<float> PlayedPairs() const {
    std::ifstream in(file_, std::ios::binary);
    std::vector<float> samples;
    float pair[2];
    while (in.read(reinterpret_cast<char*>(pair), sizeof(pair))) {
      if (pair[0] != 0.0f || pair[1] != 0.0f) samples.insert(samples.end(), pair, pair + 2);
    }
    return samples;
  }

 private:
  std::filesystem::path file_;
};

}  // namespace xrt::audio::testing
