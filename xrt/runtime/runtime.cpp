#include "xrt/runtime/runtime.h"

#include "xrt/base/filesystem.h"
#include "xrt/base/logging.h"
#include "xrt/audio/audio_system.h"
#include "xrt/audio/null_audio.h"
#include "xrt/audio/sdl_audio_output.h"
#include "xrt/audio/xact/xact_system.h"
#include "xrt/base/runtime_settings.h"
#include "xrt/guestlib/crt/startup.h"
#include "xrt/input/input_system.h"
#include "xrt/kit/guest_image.h"
#include "xrt/runtime/crt_heap.h"
#include "xrt/runtime/status.h"
#include "xrt/video/function_dispatcher.h"
#include "xrt/xam/xam_system.h"

namespace xrt {
namespace {

// Where the sound engine plays: the default playback device for a runtime
// that has sound, or nothing.
std::unique_ptr<audio::AudioOutput> OpenSoundOutput(bool with_sound) {
  std::unique_ptr<audio::AudioOutput> output;
  if (with_sound) output = audio::sdl::SdlAudioOutput::Open();
  if (!output) output = std::make_unique<audio::NullAudioOutput>();
  return output;
}

bool CodeLiesInImage(const PPCImageInfo& info) {
  return info.image_size != 0 && info.image_base <= info.code_base &&
         uint64_t{info.code_base} + info.code_size <= uint64_t{info.image_base} + info.image_size;
}

}  // namespace

Runtime::Runtime(std::filesystem::path game_data_root, std::filesystem::path user_data_root,
                 std::filesystem::path update_data_root, std::filesystem::path cache_root,
                 std::filesystem::path metadata_root)
    : game_data_root_(std::move(game_data_root)),
      user_data_root_(std::move(user_data_root)),
      update_data_root_(std::move(update_data_root)),
      cache_root_(std::move(cache_root)),
      metadata_root_(std::move(metadata_root)) {}

Runtime::~Runtime() {
  // The system services go first: they read the input system and live on
  // the kernel state.
  xam_system_.reset();
  input_system_.reset();
  audio_system_.reset();
  graphics_system_.reset();
  // The guest heap and the images go before the memory they live in; the
  // kernel state first waits for the guest threads that may still run them.
  // No later start-up may set up a heap in this memory.
  if (loaded_) crt::SetStartupEnvironment({});
  kernel::crt::ShutdownHeap();
  kernel_state_.reset();
  // The sound engine's objects and routines live in guest memory and in the
  // code space; no guest thread calls them any more.
  xact_system_.reset();
  if (main_image_code_ && main_image_code_->space() == code_space_.get()) {
    main_image_code_->Unbind();
  }
  module_manager_.reset();
  function_dispatcher_.reset();
  code_space_.reset();
  if (memory_ && memory::ActiveMemory() == memory_.get()) memory::SetActiveMemory(nullptr);
  memory_.reset();
}

uint32_t Runtime::Setup(const PPCImageInfo& image_info, RuntimeConfig&& config) {
  if (set_up_) {
    XRT_LOG_ERROR(CoreLog(), "The runtime is already set up");
    return runtime::kStatusUnsuccessful;
  }
  if (!CodeLiesInImage(image_info)) {
    XRT_LOG_ERROR(CoreLog(), "The main image's code {:08X}+{:X} lies outside its image {:08X}+{:X}",
                  image_info.code_base, image_info.code_size, image_info.image_base,
                  image_info.image_size);
    return runtime::kStatusInvalidParameter;
  }
  auto memory = std::make_unique<memory::Memory>();
  if (!memory->Initialize()) return runtime::kStatusNoMemory;
  memory::SetActiveMemory(memory.get());
  memory_ = std::move(memory);
  code_space_ = std::make_unique<runtime::CodeSpace>(*memory_);
  runtime::SetActiveCodeSpace(code_space_.get());
  function_dispatcher_ = std::make_unique<runtime::FunctionDispatcher>(*memory_);
  kernel_state_ = std::make_unique<system::KernelState>(*memory_);

  if (!game_data_root_.empty()) {
    const uint32_t status =
        vfs::RegisterGameDataDevices(kernel_state_->file_system(), game_data_root_);
    if (runtime::Failed(status)) {
      XRT_LOG_ERROR(CoreLog(), "The game data folder {} cannot be used: {:08X}",
                    path_to_utf8(game_data_root_), status);
      return status;
    }
  }
  module_manager_ = std::make_unique<system::ModuleManager>(
      *memory_, *code_space_, kernel_state_->file_system(), filesystem::GetExecutableFolder());
  content_manager_ = std::make_unique<system::xam::ContentManager>(user_data_root_);
  achievement_manager_ = std::make_unique<system::AchievementManager>();
  // They outlive the kernel state: the destructor ends it first.
  kernel_state_->AttachTitleServices(
      {module_manager_.get(), content_manager_.get(), achievement_manager_.get()});
  graphics_system_ = std::move(config.graphics_system);
  const bool with_sound = static_cast<bool>(config.audio_factory);
  if (with_sound) audio_system_ = config.audio_factory(function_dispatcher_.get());
  if (config.input_factory) input_system_ = config.input_factory(cvar::mnk_mode());
  xam_system_ = std::make_unique<system::xam::XamSystem>(*kernel_state_, input_system_.get());
  xact_system_ =
      std::make_unique<audio::xact::XactSystem>(*code_space_, OpenSoundOutput(with_sound));
  if (!xact_system_->ok()) xact_system_.reset();
  image_info_ = image_info;
  main_image_code_ = config.main_image_code;
  set_up_ = true;

  if (config.kernel_initializer) {
    const uint32_t status = config.kernel_initializer(*this, *kernel_state_);
    if (runtime::Failed(status)) {
      XRT_LOG_ERROR(CoreLog(), "The kernel could not be initialised: {:08X}", status);
      return status;
    }
  }
  return runtime::kStatusSuccess;
}

uint32_t Runtime::LoadXexImage(std::string_view guest_path) {
  if (!set_up_) {
    XRT_LOG_ERROR(CoreLog(), "Cannot load {}: the runtime is not set up", guest_path);
    return runtime::kStatusUnsuccessful;
  }
  const uint32_t status = module_manager_->LoadExecutable(guest_path, image_info_);
  if (runtime::Failed(status)) return status;
  if (main_image_code_ && !BindMainImageCode()) {
    XRT_LOG_ERROR(CoreLog(), "The routines of {} cannot be bound to the code space", guest_path);
    return runtime::kStatusUnsuccessful;
  }
  crt::StartupEnvironment startup;
  startup.arguments = {std::string(guest_path)};
  startup.init_heap = [memory = memory_.get()] {
    return kernel::crt::InitHeap(cvar::xrtcrt_heap_size_mb(), *memory);
  };
  crt::SetStartupEnvironment(std::move(startup));
  loaded_ = true;
  XRT_LOG_INFO(CoreLog(), "Title {:08X} loaded from {}", title_id(), guest_path);
  return status;
}

bool Runtime::BindMainImageCode() {
  code_space_->RemoveImage(image_info_.image_base);
  if (!main_image_code_->Bind(*code_space_, image_info_)) return false;
  for (const GuestFunctionMapping* m = image_info_.functions; m && (m->guest || m->host); ++m) {
    code_space_->RegisterFunction(static_cast<uint32_t>(m->guest), m->host);
  }
  // The image's entry point is its C runtime's start-up, wherever the map
  // puts the start-up's own symbol.
  const std::optional<kit::CodeSymbol> symbol = main_image_code_->FindCode(crt::kStartupSymbol);
  const RecompiledFunction startup = symbol ? main_image_code_->RoutineOf(*symbol) : nullptr;
  const kernel::object_ref<system::UserModule> executable = module_manager_->GetExecutableModule();
  const uint32_t entry_point = executable ? executable->entry_point() : 0;
  if (startup && entry_point && !code_space_->Find(entry_point)) {
    code_space_->RegisterFunction(entry_point, startup);
  }
  return true;
}

uint32_t Runtime::title_id() const { return kernel_state_ ? kernel_state_->title_id() : 0; }

void Runtime::TerminateTitle() {
  if (kernel_state_) kernel_state_->TerminateTitle();
}

bool Runtime::title_terminated() const {
  return kernel_state_ && kernel_state_->title_terminated();
}

kernel::object_ref<system::XThread> Runtime::PrepareModuleLaunch() {
  if (title_terminated()) {
    XRT_LOG_ERROR(CoreLog(), "The title has been terminated; no main thread is started");
    return {};
  }
  kernel::object_ref<system::UserModule> executable;
  if (module_manager_) executable = module_manager_->GetExecutableModule();
  const uint32_t entry_point = executable ? executable->entry_point() : 0;
  if (entry_point == 0) {
    XRT_LOG_ERROR(CoreLog(), "No main image with an entry point is loaded");
    return {};
  }
  system::XThread::Options options;
  options.stack_size = executable->default_stack_size();
  options.creation_flags = system::XThread::kCreateSuspended;
  options.start_address = entry_point;
  auto thread = kernel::MakeObject<system::XThread>(kernel_state_.get(), options);
  if (const uint32_t status = thread->Create(); runtime::Failed(status)) {
    XRT_LOG_ERROR(CoreLog(), "The guest main thread could not be created: {:08X}", status);
    return {};
  }
  thread->set_name("Main XThread");
  return thread;
}

}  // namespace xrt
