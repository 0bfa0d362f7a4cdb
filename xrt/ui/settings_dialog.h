#pragma once
// The settings overlay: every registered setting by category, edited in
// place (a check box for a boolean, a text field applied with Enter for the
// rest), and a button that saves the settings file through the given action.

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "xrt/ui/imgui_dialog.h"

namespace xrt::ui {

class SettingsDialog final : public ImGuiDialog {
 public:
  // Writes the settings file; false when it could not.
  using SaveAction = std::function<bool()>;

  SettingsDialog(ImGuiDrawer* drawer, std::filesystem::path settings_path, SaveAction save);

  bool WithholdsInput() const override { return true; }

  // Assigns a setting from text as its field does; the refusal's reason is
  // shown beside the field. False when refused.
  bool Apply(const std::string& name, const std::string& text);
  // Runs the save action and shows its outcome.
  bool Save();
  const std::string& status() const { return status_; }

 protected:
  void OnDraw(ImGuiIO& io) override;

 private:
  std::filesystem::path settings_path_;
  SaveAction save_;
  // Text being edited, by setting name; refusals by setting name.
  std::map<std::string, std::vector<char>> edits_;
  std::map<std::string, std::string> refused_;
  std::string editing_;  // the field that has the keyboard
  std::string status_;
  char filter_[128] = {};
};

}  // namespace xrt::ui
