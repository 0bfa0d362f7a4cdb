// The picker on SDL3's file and folder dialogs (the desktop portal, or
// zenity). SDL hands the outcome to a callback, possibly on another thread;
// the picker thread waits for it and publishes it.

#include <SDL3/SDL_dialog.h>
#include <SDL3/SDL_error.h>
#include <SDL3/SDL_properties.h>

#include <condition_variable>
#include <mutex>

#include "src/launcher/launcher_dialog/path_picker.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {
namespace {

// Shared by the picker thread, on whose stack it lives, and SDL's callback. With `finished` set
// and both `chosen` and `error` empty, the user cancelled.
struct DialogOutcome {
  std::mutex lock;
  std::condition_variable done;
  bool finished = false;
  std::filesystem::path chosen;
  std::string error;
};

// A null list is a failure and an empty list a cancelled dialog. Only the first path is taken.
void OnDialogResult(void* user, const char* const* files, int) {
  auto& outcome = *static_cast<DialogOutcome*>(user);
  std::lock_guard lock(outcome.lock);
  if (!files) {
    outcome.error = std::string("the file dialog failed (") + SDL_GetError() + ")";
  } else if (files[0]) {
    outcome.chosen = xrt::to_path(files[0]);
  }
  outcome.finished = true;
  // Notified with the lock still held, so the waiting thread cannot return and destroy `outcome`
  // while this call is using it.
  outcome.done.notify_all();
}

}  // namespace

void PickPathWithShellDialog(std::unique_ptr<PathPickerRequest> request) {
  DialogOutcome outcome;
  // The strings and the filter array are locals that SDL reads through pointers, so they must live
  // until the callback has run; the wait below sees to that. For the extension "iso" the pattern
  // is "iso" and the label ends in "(*.iso)".
  const std::string pattern = request->extension;
  const std::string filter_name = "Xbox 360 disc image (*." + pattern + ")";
  const SDL_DialogFileFilter filters[] = {{filter_name.c_str(), pattern.c_str()},
                                          {"All files", "*"}};
  const SDL_PropertiesID properties = SDL_CreateProperties();
  SDL_SetStringProperty(properties, SDL_PROP_FILE_DIALOG_TITLE_STRING, request->title.c_str());
  // Folders have no file types, and an empty extension would give a filter that names none.
  const bool with_types = !request->pick_folders && !request->extension.empty();
  if (with_types) {
    SDL_SetPointerProperty(properties, SDL_PROP_FILE_DIALOG_FILTERS_POINTER,
                           const_cast<SDL_DialogFileFilter*>(filters));
    SDL_SetNumberProperty(properties, SDL_PROP_FILE_DIALOG_NFILTERS_NUMBER, 2);
  }
  SDL_ShowFileDialogWithProperties(
      request->pick_folders ? SDL_FILEDIALOG_OPENFOLDER : SDL_FILEDIALOG_OPENFILE, OnDialogResult,
      &outcome, properties);
  {
    std::unique_lock lock(outcome.lock);
    // The callback may have run before this wait begins; the predicate then finds `finished` set
    // and does not wait for a notification that has already gone.
    outcome.done.wait(lock, [&] { return outcome.finished; });
  }
  SDL_DestroyProperties(properties);
  PublishPathPick(*request->state, outcome.chosen, outcome.error);
}

}  // namespace orvane::launcher
