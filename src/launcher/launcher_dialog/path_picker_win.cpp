// The picker on the system's COM file-open dialog.

#include <windows.h>
#include <shobjidl.h>

#include "src/launcher/launcher_dialog/path_picker.h"

namespace orvane::launcher {
namespace {

// Turns each byte into one wide character, which is right for ASCII only.
std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }

// The code is shown as an unsigned decimal number: E_FAIL, 0x80004005, reads 2147500037 rather
// than a negative value.
std::string HresultText(const char* what, HRESULT result) {
  return std::string(what) + " (HRESULT " +
         std::to_string(static_cast<unsigned long>(static_cast<uint32_t>(result))) + ")";
}

}  // namespace

void PickPathWithShellDialog(std::unique_ptr<PathPickerRequest> request) {
  // The shell's dialog needs a single-threaded apartment, and COM is set up per thread, so the
  // picker thread does this for itself.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  std::filesystem::path chosen;
  std::string error;
  IFileOpenDialog* dialog = nullptr;
  const HRESULT created = CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER,
                                           IID_IFileOpenDialog, reinterpret_cast<void**>(&dialog));
  if (FAILED(created)) {
    error = HresultText("the file dialog is not available", created);
  } else {
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // Added to the dialog's own defaults rather than replacing them. FOS_FORCEFILESYSTEM limits
    // the choice to items that have a file system path, which SIGDN_FILESYSPATH below asks for.
    options = options | FOS_FORCEFILESYSTEM | FOS_PATHMUSTEXIST | FOS_FILEMUSTEXIST;
    if (request->pick_folders) options = options | FOS_PICKFOLDERS;
    dialog->SetOptions(options);
    const std::wstring title = Widen(request->title);
    dialog->SetTitle(title.c_str());
    const std::wstring pattern = L"*." + Widen(request->extension);
    const std::wstring type_name = L"Xbox 360 disc image (" + pattern + L")";
    if (!request->pick_folders && !request->extension.empty()) {
      const COMDLG_FILTERSPEC types[] = {{type_name.c_str(), pattern.c_str()},
                                         {L"All files", L"*.*"}};
      dialog->SetFileTypes(2, types);
    }
    // Blocks this thread until the dialog is closed.
    const HRESULT shown = dialog->Show(static_cast<HWND>(request->owner_window));
    if (SUCCEEDED(shown)) {
      IShellItem* item = nullptr;
      if (SUCCEEDED(dialog->GetResult(&item))) {
        PWSTR path = nullptr;
        if (SUCCEEDED(item->GetDisplayName(SIGDN_FILESYSPATH, &path))) {
          chosen = path;
          // The shell allocated the text and the caller must free it; `chosen` holds its own copy
          // by now.
          CoTaskMemFree(path);
        }
        item->Release();
      }
    } else if (shown != HRESULT_FROM_WIN32(ERROR_CANCELLED)) {
      error = HresultText("the file dialog failed", shown);
    }
    dialog->Release();
  }
  // Balances only a CoInitializeEx that succeeded, and comes after the dialog's release, since no
  // COM object may be used past it.
  if (SUCCEEDED(com)) CoUninitialize();
  // Stays the last step because TakePathPick joins this thread as soon as it sees an outcome.
  PublishPathPick(*request->state, chosen, error);
}

}  // namespace orvane::launcher
