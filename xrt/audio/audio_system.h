#pragma once
// The console's audio driver as the game's sound library uses it. The library
// registers render clients (up to eight), each with a guest callback and its
// argument. A worker, a host thread with a guest thread state of its own,
// calls a client's callback whenever the client's driver has room for more
// frames; in answer the library submits frames of 256 samples in six channels,
// which the client's driver plays. The guest reaches all this through the
// audio exports (XAudio...), which the system registers for its lifetime.

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

#include "xrt/audio/audio_driver.h"
#include "xrt/guest/guest_thread.h"
#include "xrt/kit/be.h"
#include "xrt/video/function_dispatcher.h"

namespace xrt::audio {

// Results of the audio exports.
inline constexpr uint32_t kResultSuccess = 0;
inline constexpr uint32_t kResultInvalidArgument = 0x80070057;
inline constexpr uint32_t kResultNoFreeClient = 0x8007000E;

class AudioSystem {
 public:
  static constexpr uint32_t kMaxClients = 8;
  // Frames a client's driver keeps queued (about 21 ms).
  static constexpr uint32_t kQueuedFramesTarget = 4;

  // Registers the audio exports and starts the worker.
  AudioSystem(runtime::FunctionDispatcher& dispatcher, std::unique_ptr<AudioOutput> output);
  // Stops the worker (after the callback it may be running), closes the
  // clients and removes the exports.
  virtual ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // A client whose callback is the guest routine `callback`, called with
  // `callback_arg`. Its handle (never 0) goes to `out_handle` (a guest word)
  // before the first callback can come.
  uint32_t RegisterClient(uint32_t callback, uint32_t callback_arg, kit::be<uint32_t>* out_handle);
  uint32_t UnregisterClient(uint32_t handle);
  // Queues one guest frame (kGuestFrameBytes at `guest_frame`, guest_frame.h)
  // on the client's driver.
  uint32_t SubmitFrame(uint32_t handle, const uint8_t* guest_frame);

 private:
  struct Client {
    uint32_t callback = 0;
    uint32_t callback_arg = 0;
    std::unique_ptr<AudioDriver> driver;  // null while the slot is free
    // Set by a submission; a callback that brings none is not repeated
    // before a frame's time has passed.
    bool submitted = true;
    std::chrono::steady_clock::time_point last_call;
  };

  // The client of a handle, or null (under mutex_).
  Client* Find(uint32_t handle);
  bool HasClientsLocked() const;
  uint64_t RunWorker(runtime::ThreadState& state);
  void RegisterExports();
  void UnregisterExports();

  runtime::FunctionDispatcher& dispatcher_;
  std::unique_ptr<AudioOutput> output_;

  std::mutex mutex_;
  std::condition_variable wake_;
  bool stopping_ = false;
  std::array<Client, kMaxClients> clients_;  // after output_: closed before it

  std::unique_ptr<runtime::GuestThread> worker_;
};

}  // namespace xrt::audio
