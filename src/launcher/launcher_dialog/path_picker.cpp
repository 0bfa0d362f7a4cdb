#include "src/launcher/launcher_dialog/path_picker.h"

#include <utility>

namespace orvane::launcher {

void StartPathPicker(std::unique_ptr<PathPickerState>& slot, void* owner_window,
                     bool pick_folders, const std::string& title, const std::string& extension) {
  if (!slot) {
    slot = std::make_unique<PathPickerState>();
  }
  // An earlier pick's thread has published its outcome (the status is not
  // "running"), so joining it under the lock returns at once; the new thread
  // takes the lock only to publish its own.
  std::lock_guard lock(slot->lock);
  if (slot->status == kPickRunning) return;
  if (slot->thread.joinable()) slot->thread.join();
  slot->status = kPickRunning;
  auto request = std::make_unique<PathPickerRequest>();
  request->state = slot.get();
  request->owner_window = owner_window;
  request->pick_folders = pick_folders ? 1 : 0;
  request->title = title;
  request->extension = extension;
  slot->thread = std::thread(PickPathWithShellDialog, std::move(request));
}

uint8_t TakePathPick(std::unique_ptr<PathPickerState>& slot, std::filesystem::path& chosen,
                     std::string& error) {
  if (!slot) return kPickIdle;
  std::lock_guard lock(slot->lock);
  const uint8_t status = slot->status;
  if (status == kPickIdle || status == kPickRunning) return status;
  if (status == kPickChosen) chosen = slot->path;
  if (status == kPickFailed) error = slot->error;
  slot->status = kPickIdle;
  // The thread published its outcome as its last step, so this returns at
  // once.
  if (slot->thread.joinable()) slot->thread.join();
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
