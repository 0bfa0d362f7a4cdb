/*
 * Ties a dialog's registration with its drawer to its lifetime, and hands it over for deletion on
 * Close.
 */
#include "xrt/ui/imgui_dialog.h"

#include "xrt/ui/imgui_drawer.h"

namespace xrt::ui {

ImGuiDialog::ImGuiDialog(ImGuiDrawer* drawer) : drawer_(drawer) {
  if (drawer_) drawer_->AddDialog(this);
}

ImGuiDialog::~ImGuiDialog() {
  if (drawer_) drawer_->RemoveDialog(this);
}

void ImGuiDialog::Close() {
  if (closing_) return;
  // Set before OnClose, so a nested Close returns at once.
  closing_ = true;
  OnClose();
  if (drawer_) drawer_->CloseDialog(this);
}

}  // namespace xrt::ui
