#pragma once
// The runtime of one title: guest memory, the host-function tables, the
// emulated kernel with its guest threads and file system, the loaded images,
// the content and achievement services, and the GPU and input systems it was
// configured with.
//
// Set-up runs in a fixed order: construction with the five folders, Setup
// with the main image's description, LoadXexImage of the main image, then
// PrepareModuleLaunch for the guest main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "xrt/guest/code_space.h"
#include "xrt/guest/image.h"
#include "xrt/guest/memory.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/kernel/xthread.h"
#include "xrt/runtime/achievement_manager.h"
#include "xrt/runtime/content_manager.h"
#include "xrt/runtime/module_manager.h"
#include "xrt/ui/graphics_system.h"

namespace xrt::audio {
class AudioSystem;
}
namespace xrt::audio::xact {
class XactSystem;
}
namespace xrt::input {
class InputSystem;
}
namespace xrt::kit {
class GuestImage;
}
namespace xrt::runtime {
class FunctionDispatcher;
}
namespace xrt::system::xam {
class XamSystem;
}
namespace xrt::ui {
class ImGuiDrawer;
class Window;
class WindowedAppContext;
}  // namespace xrt::ui

namespace xrt {

class Runtime;

struct RuntimeConfig {
  // The GPU plug-in; empty when none is loaded.
  std::unique_ptr<system::IGraphicsSystem> graphics_system;
  std::string gpu_plugin;
  // Creates the audio system, which runs its guest callbacks through the
  // runtime's function dispatcher. Empty: no audio system.
  std::function<std::unique_ptr<audio::AudioSystem>(runtime::FunctionDispatcher* dispatcher)>
      audio_factory;
  // Creates the input system; the argument says whether the keyboard drives
  // user 0 (the mnk_mode setting). Empty: no input system.
  std::function<std::unique_ptr<input::InputSystem>(bool keyboard)> input_factory;
  // Registers the kernel's services; its status ends Setup when it fails.
  std::function<uint32_t(Runtime& runtime, system::KernelState& kernel_state)> kernel_initializer;
  // The main image's hand-written code, bound to the code space when the main
  // image is loaded so that the symbols its map leaves unplaced get their
  // addresses; unbound before the code space goes. Not owned; null when the
  // image has none.
  kit::GuestImage* main_image_code = nullptr;
};

class Runtime {
 public:
  Runtime(std::filesystem::path game_data_root, std::filesystem::path user_data_root,
          std::filesystem::path update_data_root, std::filesystem::path cache_root,
          std::filesystem::path metadata_root);
  // The kernel state goes first: it ends the threads still there.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  const std::filesystem::path& game_data_root() const { return game_data_root_; }
  const std::filesystem::path& user_data_root() const { return user_data_root_; }
  const std::filesystem::path& update_data_root() const { return update_data_root_; }
  const std::filesystem::path& cache_root() const { return cache_root_; }
  const std::filesystem::path& metadata_root() const { return metadata_root_; }

  // What the application gives the runtime before Setup; none of them is
  // owned, and each is cleared before it goes.
  void set_ui_context(ui::WindowedAppContext* context) { ui_context_ = context; }
  void set_window(ui::Window* window) { window_ = window; }
  void set_imgui_drawer(ui::ImGuiDrawer* drawer) { imgui_drawer_ = drawer; }
  ui::WindowedAppContext* ui_context() const { return ui_context_; }
  ui::Window* window() const { return window_; }
  ui::ImGuiDrawer* imgui_drawer() const { return imgui_drawer_; }

  // Reserves guest memory, creates the kernel with the game data folder as
  // its "game:" and "d:" devices, the image, content and achievement
  // services (attached to the kernel state), the audio and input systems,
  // the system services for guest code (XamSystem, with their exports), the
  // sound engine guest code creates its engines from (XactSystem: on the
  // default playback device when the configuration has an audio system and
  // the device opens, else on the silent output; none, with a log line, when
  // guest memory has no room for it), and runs the kernel initialiser.
  // Returns 0,
  // or a failure status (0x40000000 and above) with a log line: an image
  // description whose code lies outside its image, no guest memory, an
  // unusable game data folder, a failed kernel initialiser, or a second call.
  uint32_t Setup(const PPCImageInfo& image_info, RuntimeConfig&& config);

  // Loads and maps the main image ("game:\default.xex") for the image
  // description given to Setup, and binds the main image's code when the
  // configuration named it; a binding that fails fails the load. The guest C
  // runtime's start-up of that code runs at the image's entry point (unless
  // the description puts a routine of its own there), with the image's path
  // as its command line and the C runtime heap set up when none is.
  uint32_t LoadXexImage(std::string_view guest_path);

  // The guest main thread at the main image's entry point, created
  // suspended; empty, with a log line, when there is no loaded image with an
  // entry point or the thread cannot be created.
  kernel::object_ref<system::XThread> PrepareModuleLaunch();

  // The kernel state's title id and title termination (0 and nothing
  // before Setup).
  uint32_t title_id() const;
  void TerminateTitle();
  bool title_terminated() const;

  // Null before Setup.
  memory::Memory* memory() const { return memory_.get(); }
  runtime::CodeSpace* code_space() const { return code_space_.get(); }
  runtime::FunctionDispatcher* function_dispatcher() const { return function_dispatcher_.get(); }
  system::KernelState* kernel_state() const { return kernel_state_.get(); }
  system::ModuleManager* module_manager() const { return module_manager_.get(); }
  system::xam::ContentManager* content_manager() const { return content_manager_.get(); }
  system::AchievementManager* achievement_manager() const { return achievement_manager_.get(); }
  system::IGraphicsSystem* graphics_system() const { return graphics_system_.get(); }
  audio::AudioSystem* audio_system() const { return audio_system_.get(); }
  input::InputSystem* input_system() const { return input_system_.get(); }
  system::xam::XamSystem* xam_system() const { return xam_system_.get(); }
  audio::xact::XactSystem* xact_system() const { return xact_system_.get(); }

 private:
  const std::filesystem::path game_data_root_;
  const std::filesystem::path user_data_root_;
  const std::filesystem::path update_data_root_;
  const std::filesystem::path cache_root_;
  const std::filesystem::path metadata_root_;

  ui::WindowedAppContext* ui_context_ = nullptr;
  ui::Window* window_ = nullptr;
  ui::ImGuiDrawer* imgui_drawer_ = nullptr;

  // Gives the loaded main image's table to its hand-written code: the code
  // takes the image's range over (its routines, and addresses for the
  // unplaced ones) and the description's routines go back on top, since the
  // description may put routines of the program's in place of the code's.
  bool BindMainImageCode();

  PPCImageInfo image_info_{};
  kit::GuestImage* main_image_code_ = nullptr;
  bool set_up_ = false;
  bool loaded_ = false;  // the main image is loaded and its start-up prepared

  std::unique_ptr<memory::Memory> memory_;
  std::unique_ptr<runtime::CodeSpace> code_space_;
  std::unique_ptr<runtime::FunctionDispatcher> function_dispatcher_;
  std::unique_ptr<system::KernelState> kernel_state_;
  std::unique_ptr<system::ModuleManager> module_manager_;
  std::unique_ptr<system::xam::ContentManager> content_manager_;
  std::unique_ptr<system::AchievementManager> achievement_manager_;
  std::unique_ptr<system::IGraphicsSystem> graphics_system_;
  std::unique_ptr<audio::AudioSystem> audio_system_;
  std::unique_ptr<input::InputSystem> input_system_;
  std::unique_ptr<system::xam::XamSystem> xam_system_;
  std::unique_ptr<audio::xact::XactSystem> xact_system_;
};

}  // namespace xrt
