// The launcher's jobs: the extraction (which may go on to the shaders) and
// the shader preparation, each on the one worker thread, polled by the
// dialog once a frame.

#include <system_error>

#include "src/launcher/launcher_dialog/game_package.h"
#include "src/launcher/launcher_dialog/launcher_dialog.h"
#include "src/launcher/launcher_dialog/launcher_style.h"
#include "xrt/base/filesystem.h"

namespace orvane::launcher {

ShaderPrepInput LauncherDialog::MakeShaderPrepInput() const {
  return ShaderPrepInput{env_.exe_path, env_.exe_dir, env_.game_dir, env_.user_dir};
}

// Switches to the progress page before the thread exists, and puts the old page back if the thread
// can't be made. In that case worker_ stays unjoinable and PollWorker does nothing, so the failure
// has to be reported here.
void LauncherDialog::StartWorker(std::function<void()> body) {
  const LauncherPage page_before = page_;
  page_ = LauncherPage::progress;
  focus_request_ = true;
  try {
    worker_ = std::thread(std::move(body));
  } catch (const std::system_error& error) {
    // No thread: the job is reported as failed where the user was.
    const std::string message = std::string("could not start the job (") + error.what() + ")";
    if (extraction_present_) {
      extraction_.message = message;
    } else {
      shader_.message = message;
    }
    XRT_LOG_ERROR(LauncherLog(), "Launcher: {}", message);
    page_ = page_before;
    if (page_ == LauncherPage::settings) {
      settings_message_ = "Shaders: " + message;
    } else if (page_ == LauncherPage::setup) {
      notice_ = message;  // the done page shows the job's result itself
    }
  }
}

void LauncherDialog::StartExtraction(const std::filesystem::path& source) {
  // A finished job still counts as running until PollWorker has joined it, so its results can't be
  // overwritten before they are collected.
  if (worker_.joinable()) return;
  progress_ = std::make_unique<SetupProgress>();
  worker_done_ = false;
  extraction_present_ = true;
  shader_present_ = false;
  // Kept for Play, which passes it on to on_finish after a successful extraction.
  from_console_install_ = IdentifyGamePackage(source).kind == GameSourceKind::DiscInstall;
  extraction_ = SetupResult{};
  shader_ = ShaderPrepResult{};
  log_lines_.clear();
  fraction_ = -1.0f;
  status_line_ = "Extracting from " + xrt::path_to_utf8(source);
  XRT_LOG_INFO(LauncherLog(), "Launcher: extracting {} into {}", xrt::path_to_utf8(source),
               xrt::path_to_utf8(env_.game_dir));
  // Stale shaders are redone along with the extraction even if the box isn't ticked. That uses up
  // the automatic redo, so OnDraw doesn't start it a second time.
  const bool with_shaders = env_.pavik_offered && (prepare_shaders_ || shaders_stale_);
  if (with_shaders) auto_redo_done_ = true;
  // The plain pointer stays valid for the thread: progress_ is replaced only when no worker is
  // joinable, and the destructor joins before it resets it.
  SetupProgress* progress = progress_.get();
  StartWorker([this, source, with_shaders, progress] {
    // The thread writes extraction_, shader_present_ and shader_ without a lock; PollWorker reads
    // them only after the join.
    extraction_ = RunSetupWorker(source, env_.game_dir, env_.dlc_dir, *progress);
    if (extraction_.status == SetupStatus::game_ready && with_shaders && !progress->Cancelled()) {
      shader_present_ = true;
      progress->AddLine("");
      progress->AddLine("Preparing the Pavik renderer's shaders (vulkan_spirv.bin)...");
      shader_ = PrepareShaders(MakeShaderPrepInput(), *progress);
    }
    // Has to come last: once the flag is set, the UI thread joins and uses the results.
    worker_done_.exchange(true);
  });
}

void LauncherDialog::StartShaderPreparation() {
  if (worker_.joinable()) return;
  progress_ = std::make_unique<SetupProgress>();
  worker_done_ = false;
  // Marks this as a job without extraction, so the done page shows just the shader result and Play
  // doesn't ask for a fresh process.
  extraction_present_ = false;
  shader_present_ = true;
  shader_ = ShaderPrepResult{};
  log_lines_.clear();
  fraction_ = -1.0f;
  status_line_ = "Preparing the Pavik renderer's shaders";
  SetupProgress* progress = progress_.get();
  StartWorker([this, progress] {
    shader_ = PrepareShaders(MakeShaderPrepInput(), *progress);
    worker_done_.exchange(true);
  });
}

void LauncherDialog::PollWorker() {
  if (!worker_.joinable()) return;
  if (progress_) {
    SetupProgress::State state = progress_->Snapshot();
    log_lines_ = std::move(state.lines);
    fraction_ = state.fraction;
  }
  if (!worker_done_) return;
  // The body has already set its flag, so this hardly waits. It also makes worker_ free for the
  // next job.
  worker_.join();
  if (extraction_present_) {
    XRT_LOG_INFO(LauncherLog(), "Launcher: extraction {}: {}",
                 extraction_.status == SetupStatus::game_ready ? "done" : "FAILED",
                 extraction_.message);
  }
  if (shader_present_) {
    XRT_LOG_INFO(LauncherLog(), "Launcher: shaders {}: {}", shader_.ok ? "done" : "FAILED",
                 shader_.message);
  }
  RefreshShaderAndDlcStatus();
  if (next_page_ == LauncherPage::settings) {
    settings_message_ = shader_.ok ? shader_.message : "Shaders: " + shader_.message;
  }
  page_ = next_page_;
  focus_request_ = true;
  // With a source given at start, a successful extraction goes straight on to the game, even if
  // the shaders failed. A failed extraction stays on the done page.
  if (!env_.setup_source.empty() && extraction_present_ &&
      extraction_.status == SetupStatus::game_ready) {
    Play();
  }
}

}  // namespace orvane::launcher
