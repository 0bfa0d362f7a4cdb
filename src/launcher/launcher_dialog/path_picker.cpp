#include "src/launcher/launcher_dialog/path_picker.h"

#include <utility>

namespace orvane::launcher {

void StartPathPicker(std::unique_ptr<PathPickerState>& slot, void* owner_window,
                     bool pick_folders, const std::string& title, const std::string& extension) {
  if (!slot) {
    slot = std::make_unique<PathPickerState>();
  }
  std::thread earlier;
  {
    std::lock_guard lock(slot->lock);
    if (slot->status == kPickRunning) return;
    earlier = std::move(slot->thread);
    slot->status = kPickRunning;
  }
  if (earlier.joinable()) earlier.join();
  auto request = std::make_unique<PathPickerRequest>();
  request->state = slot.get();
  request->owner_window = owner_window;
  request->pick_folders = pick_folders ? 1 : 0;
  request->title = title;
  request->extension = extension;
  std::thread thread(PickPathWithShellDialog, std::move(request));
  std::lock_guard lock(slot->lock);
  slot->thread = std::move(thread);
}

uint8_t TakePathPick(std::unique_ptr<PathPickerState>& slot, std::filesystem::path& chosen,
                     std::string& error) {
  if (!slot) return kPickIdle;
  std::thread finished;
  uint8_t status;
  {
    std::lock_guard lock(slot->lock);
    status = slot->status;
    if (status == kPickIdle || status == kPickRunning) return status;
    if (status == kPickChosen) chosen = slot->path;
    if (status == kPickFailed) error = slot->error;
    slot->status = kPickIdle;
    finished = std::move(slot->thread);
  }
  // The thread published its outcome as its last step, so this returns at
  // once.
  if (finished.joinable()) finished.join();
  return status;
}

bool IsPathPickerBusy(const std::unique_ptr<PathPickerState>& slot) {
  if (!slot) return false;
  std::lock_guard lock(slot->lock);
  return slot->status == kPickRunning;
}

bool IsPathPickerActive(const std::unique_ptr<PathPickerState>& slot) {
  if (!slot) return false;
  std::lock_guard lock(slot->lock);
  return slot->status != kPickIdle;
}

void ReleasePathPicker(std::unique_ptr<PathPickerState>& slot) {
  if (!slot) return;
  std::thread thread;
  {
    std::lock_guard lock(slot->lock);
    thread = std::move(slot->thread);
  }
  if (thread.joinable()) thread.join();
  slot.reset();
}

void PublishPathPick(PathPickerState& state, const std::filesystem::path& chosen,
                     const std::string& error) {
  std::lock_guard lock(state.lock);
  if (!chosen.empty()) {
    state.path = chosen;
    state.status = kPickChosen;
  } else if (!error.empty()) {
    state.error = error;
    state.status = kPickFailed;
  } else {
    state.status = kPickNothingChosen;
  }
}

}  // namespace orvane::launcher
