#pragma once
// The system's file and folder picker, shown on a thread of its own so that
// the launcher keeps drawing; the launcher polls the shared state once a
// frame on the UI thread.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace orvane::launcher {

enum PathPickStatus : uint8_t {
  kPickIdle = 0,
  kPickRunning = 1,
  kPickChosen = 2,
  kPickNothingChosen = 3,  // cancelled, or no result
  kPickFailed = 4,
};

struct PathPickerState {
  std::mutex lock;
  uint8_t status = kPickIdle;
  std::filesystem::path path;  // with kPickChosen
  std::string error;           // with kPickFailed
  std::thread thread;          // the last pick's thread until it is joined
};

struct PathPickerRequest {
  PathPickerState* state = nullptr;
  void* owner_window = nullptr;
  uint8_t pick_folders = 0;
  std::string title;
  std::string extension;  // without the dot; may be empty
};

void StartPathPicker(std::unique_ptr<PathPickerState>& slot, void* owner_window,
                     bool pick_folders, const std::string& title, const std::string& extension);
// The picker thread's body: shows the dialog and publishes the outcome.
void PickPathWithShellDialog(std::unique_ptr<PathPickerRequest> request);
// The status found (0 to 4); a finished pick is taken (back to idle).
uint8_t TakePathPick(std::unique_ptr<PathPickerState>& slot, std::filesystem::path& chosen,
                     std::string& error);
bool IsPathPickerBusy(const std::unique_ptr<PathPickerState>& slot);
// A pick runs, or its outcome waits to be taken.
bool IsPathPickerActive(const std::unique_ptr<PathPickerState>& slot);
// Joins a picker thread that still runs (waiting while its dialog is open).
void ReleasePathPicker(std::unique_ptr<PathPickerState>& slot);

// How a picker thread hands over its outcome: a path, else an error text,
// else nothing chosen.
void PublishPathPick(PathPickerState& state, const std::filesystem::path& chosen,
                     const std::string& error);

}  // namespace orvane::launcher
