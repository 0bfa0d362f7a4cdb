/*
 * Hands guest render clients to host audio drivers and calls their guest callbacks to keep those
 * drivers fed. Registration fills a slot; the worker finds fewer than four frames queued on its
 * driver and runs the callback; submitted frames pass through ReadGuestFrame to the driver. The
 * slots and the stop flag are shared with the worker under mutex_, which is released while a
 * callback runs.
 */
#include "xrt/audio/audio_system.h"

#include "xrt/audio/audio_log.h"
#include "xrt/audio/guest_frame.h"

namespace xrt::audio {
namespace {

using Clock = std::chrono::steady_clock;

// The playing time of one frame, and the longest the worker sleeps between
// looks at its clients.
constexpr auto kFrameTime = std::chrono::microseconds(uint64_t{kFrameSamples} * 1000000 / kSampleRate);
constexpr auto kWorkerPass = std::chrono::milliseconds(1);

}  // namespace

AudioSystem::AudioSystem(runtime::FunctionDispatcher& dispatcher,
                         std::unique_ptr<AudioOutput> output)
    : dispatcher_(dispatcher), output_(std::move(output)) {
  RegisterExports();
  worker_ = std::make_unique<runtime::GuestThread>(
      dispatcher_.memory(), [this](runtime::ThreadState& state) { return RunWorker(state); },
      runtime::GuestThread::Options{.name = "Audio worker"});
  if (!worker_->Start()) {
    XRT_LOG_ERROR(AudioLog(), "The audio worker cannot start; the game runs without sound");
    worker_.reset();
  }
}

AudioSystem::~AudioSystem() {
  // The exports go first. The flag is then set under the mutex, so that the worker cannot miss it
  // between testing its condition and going to sleep.
  UnregisterExports();
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  worker_.reset();
}

AudioSystem::Client* AudioSystem::Find(uint32_t handle) {
  // Handle 0 wraps to 0xFFFFFFFF and fails the range test, just as handle 9 (index 8) does.
  const uint32_t index = handle - 1;
  if (index >= kMaxClients || !clients_[index].driver) return nullptr;
  return &clients_[index];
}

bool AudioSystem::HasClientsLocked() const {
  for (const Client& client : clients_) {
    if (client.driver) return true;
  }
  return false;
}

uint32_t AudioSystem::RegisterClient(uint32_t callback, uint32_t callback_arg,
                                     kit::be<uint32_t>* out_handle) {
  std::unique_lock lock(mutex_);
  for (uint32_t index = 0; index < kMaxClients; ++index) {
    Client& client = clients_[index];
    if (client.driver) continue;
    // A fresh slot has `submitted` true, so the first callback need not wait for a frame's time.
    client = Client{};
    client.callback = callback;
    client.callback_arg = callback_arg;
    client.driver = output_->OpenDriver();
    *out_handle = index + 1;
    lock.unlock();
    wake_.notify_all();
    XRT_LOG_DEBUG(AudioLog(), "Audio client {} registered: callback {:08X}({:08X})", index + 1,
                  callback, callback_arg);
    return kResultSuccess;
  }
  XRT_LOG_WARN(AudioLog(), "Audio client refused: all {} clients are taken", kMaxClients);
  return kResultNoFreeClient;
}

uint32_t AudioSystem::UnregisterClient(uint32_t handle) {
  // Declared outside the lock, so that the driver closes after the mutex is released. The call
  // does not wait for a running callback, which lets a callback unregister its own client.
  std::unique_ptr<AudioDriver> driver;
  {
    std::lock_guard lock(mutex_);
    Client* client = Find(handle);
    if (!client) return kResultInvalidArgument;
    driver = std::move(client->driver);
    *client = Client{};
  }
  XRT_LOG_DEBUG(AudioLog(), "Audio client {} unregistered", handle);
  return kResultSuccess;
}

uint32_t AudioSystem::SubmitFrame(uint32_t handle, const uint8_t* guest_frame) {
  // Converted before the lock is taken, so the frame must be readable even when the handle turns
  // out to be invalid.
  const std::array<float, kFrameValues> frame = ReadGuestFrame(guest_frame);
  {
    std::lock_guard lock(mutex_);
    Client* client = Find(handle);
    if (!client) return kResultInvalidArgument;
    client->driver->Submit(frame);
    client->submitted = true;
  }
  wake_.notify_all();
  return kResultSuccess;
}

uint64_t AudioSystem::RunWorker(runtime::ThreadState& state) {
  std::unique_lock lock(mutex_);
  while (!stopping_) {
    if (!HasClientsLocked()) {
      wake_.wait(lock, [this] { return stopping_ || HasClientsLocked(); });
      continue;
    }
    for (Client& client : clients_) {
      // Tested for each client, since the destructor may set the flag while a callback runs.
      if (stopping_) break;
      if (!client.driver || client.driver->QueuedFrames() >= kQueuedFramesTarget) continue;
      const Clock::time_point now = Clock::now();
      // A callback at 0 ms that brought no frame is not repeated at 3 ms but can be at 6 ms, as a
      // frame lasts 5.333 ms.
      if (!client.submitted && now - client.last_call < kFrameTime) continue;
      // Cleared before the call, so that a submission made inside the callback counts.
      client.submitted = false;
      client.last_call = now;
      // Copied under the lock, as the slot may be cleared or reused during the callback.
      const uint32_t callback = client.callback;
      const uint64_t arg = client.callback_arg;
      // The callback may submit, register or unregister clients itself.
      lock.unlock();
      dispatcher_.Execute(&state, callback, &arg, 1);
      lock.lock();
    }
    // A submission wakes the worker early, so a client that is behind is
    // called again at once.
    wake_.wait_for(lock, kWorkerPass);
  }
  return 0;
}

}  // namespace xrt::audio
