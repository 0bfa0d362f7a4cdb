/*
 * Draws the settings window and turns what is typed or ticked into assignments by setting name.
 * Each frame reads the registry and the current values anew, so a change made elsewhere shows at
 * the next frame, except in the field being edited, whose text is held between frames. A refused
 * assignment leaves a message that is drawn beside the setting until one for the same name
 * succeeds. Saving is a separate step that runs the caller's action and puts its outcome in the
 * status line.
 */
#include "xrt/ui/settings_dialog.h"

#include <fmt/format.h>
#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "xrt/base/cvar.h"
#include "xrt/base/filesystem.h"
#include "xrt/base/setting.h"

namespace xrt::ui {
namespace {

// The closing NUL is counted, so a field holds at most 511 bytes of text.
constexpr size_t kFieldSize = 512;

// Looks in the name and the help text, whatever the case: "NUMBER" finds ui_test_number. The
// category is not searched.
bool MatchesFilter(const cvar::FlagEntry& entry, std::string_view filter) {
  if (filter.empty()) return true;
  const auto lower = [](std::string_view text) {
    std::string result(text);
    // std::tolower is undefined for negative values other than EOF, so each byte goes in as
    // unsigned char.
    std::transform(result.begin(), result.end(), result.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return result;
  };
  const std::string part = lower(filter);
  return lower(entry.name).find(part) != std::string::npos ||
         lower(entry.help).find(part) != std::string::npos;
}

}  // namespace

SettingsDialog::SettingsDialog(ImGuiDrawer* drawer, std::filesystem::path settings_path,
                               SaveAction save)
    : ImGuiDialog(drawer), settings_path_(std::move(settings_path)), save_(std::move(save)) {}

bool SettingsDialog::Apply(const std::string& name, const std::string& text) {
  if (cvar::SetFlagByName(name, text)) {
    refused_.erase(name);
    return true;
  }
  refused_[name] = fmt::format("'{}' is not taken (see the log)", text);
  return false;
}

bool SettingsDialog::Save() {
  const std::string where = path_to_utf8(settings_path_);
  // An empty action counts as a failed save; calling it would throw.
  const bool saved = save_ && save_();
  status_ = saved ? fmt::format("Saved to {}", where)
                  : fmt::format("Could not save the settings to {} (see the log)", where);
  return saved;
}

void SettingsDialog::OnDraw(ImGuiIO& io) {
  ImGui::SetNextWindowSize(ImVec2(io.DisplaySize.x * 0.6f, io.DisplaySize.y * 0.7f),
                           ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowPos(ImVec2(io.DisplaySize.x * 0.5f, io.DisplaySize.y * 0.5f),
                          ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  if (ImGui::Begin("Settings", nullptr, ImGuiWindowFlags_NoSavedSettings)) {
    if (ImGui::Button("Save")) Save();
    ImGui::SameLine();
    ImGui::TextUnformatted(status_.empty() ? path_to_utf8(settings_path_).c_str()
                                           : status_.c_str());
    ImGui::SetNextItemWidth(240.0f);
    ImGui::InputTextWithHint("##filter", "Filter", filter_, sizeof(filter_));
    ImGui::Separator();
    if (ImGui::BeginChild("##settings")) {
      std::vector<cvar::FlagEntry> entries = cvar::GetRegistry();
      // Brings each category together, so it gets one header, and keeps the registry's order
      // within it.
      std::stable_sort(entries.begin(), entries.end(),
                       [](const auto& a, const auto& b) { return a.category < b.category; });
      const std::string_view filter(filter_);
      std::string category;
      bool category_open = false;
      bool first = true;
      for (const cvar::FlagEntry& entry : entries) {
        if (!MatchesFilter(entry, filter)) continue;
        // An empty category equals the initial empty string, so without the flag its settings
        // would get no header and stay hidden.
        if (first || entry.category != category) {
          first = false;
          category = entry.category;
          const std::string header = category.empty() ? std::string("General") : category;
          category_open = ImGui::CollapsingHeader(header.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
        }
        if (!category_open) continue;
        ImGui::PushID(entry.name.c_str());
        const std::string current = entry.format ? entry.format() : std::string();
        if (entry.type == cvar::FlagType::kBool) {
          bool value = cvar::ParseBoolText(current);
          if (ImGui::Checkbox(entry.name.c_str(), &value))
            Apply(entry.name, value ? "true" : "false");
        } else {
          // The text lasts until the field loses the keyboard; then it is filled from the setting
          // again, so text not applied with Enter is dropped.
          std::vector<char>& field = edits_[entry.name];
          if (field.empty() || editing_ != entry.name) {
            // Shows the current value unless the field is being edited.
            field.assign(kFieldSize, '\0');
            std::memcpy(field.data(), current.data(), std::min(current.size(), kFieldSize - 1));
          }
          ImGui::SetNextItemWidth(280.0f);
          if (ImGui::InputText(entry.name.c_str(), field.data(), field.size(),
                               ImGuiInputTextFlags_EnterReturnsTrue)) {
            Apply(entry.name, field.data());
          }
          // Both this and the hover test below ask about the item drawn last, so nothing may be
          // drawn in between.
          if (ImGui::IsItemActive()) {
            editing_ = entry.name;
          } else if (editing_ == entry.name) {
            editing_.clear();
          }
        }
        if (!entry.help.empty() && ImGui::IsItemHovered())
          ImGui::SetTooltip("%s", entry.help.c_str());
        if (const auto refusal = refused_.find(entry.name); refusal != refused_.end()) {
          ImGui::SameLine();
          ImGui::TextColored(ImVec4(1.0f, 0.5f, 0.4f, 1.0f), "%s", refusal->second.c_str());
        }
        ImGui::PopID();
      }
    }
    // ImGui wants EndChild and End called even when their Begin returned false.
    ImGui::EndChild();
  }
  ImGui::End();
}

}  // namespace xrt::ui
