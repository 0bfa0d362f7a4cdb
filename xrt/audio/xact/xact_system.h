#pragma once
// The sound engine as guest code sees it: engine, sound bank, wave bank and
// cue objects in guest memory, each a virtual-table word (the table's slots
// hold addresses of host routines, in the order of the engine's published
// interface), and the engine factory. The system owns the tables, a pool of
// guest objects and the audio output the engines play on; while it lives it
// is the active one, which the routines reach.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "xrt/audio/audio_driver.h"
#include "xrt/audio/xact/engine.h"
#include "xrt/guest/code_space.h"

namespace xrt::audio::xact {

enum class Interface : uint8_t { kEngine, kSoundBank, kWaveBank, kCue };

class XactSystem {
 public:
  // Guest objects alive at once, of all kinds.
  static constexpr uint32_t kMaxObjects = 4096;

  // Makes the virtual tables and the object pool in `code_space`'s guest
  // memory. Check ok() before use.
  XactSystem(runtime::CodeSpace& code_space, std::unique_ptr<AudioOutput> output);
  ~XactSystem();
  XactSystem(const XactSystem&) = delete;
  XactSystem& operator=(const XactSystem&) = delete;

  bool ok() const { return pool_ != 0; }
  // The system the routines use, or null.
  static XactSystem* Active();

  // A new engine object with one reference, or 0 when the pool is full.
  uint32_t CreateEngine();
  // A new object of `kind` belonging to `engine`, or 0 when the pool is full.
  uint32_t NewObject(Interface kind, const std::shared_ptr<Engine>& engine);
  void FreeObject(uint32_t object);
  void FreeObjects(const std::vector<uint32_t>& objects);
  // The engine of a live object of `kind`, or null.
  std::shared_ptr<Engine> EngineOf(uint32_t object, Interface kind) const;
  // Engine references; Release frees the engine object at 0 (after shutting
  // the engine down). Both return the count left (0 for an unknown object).
  uint32_t AddRef(uint32_t engine_object);
  uint32_t Release(uint32_t engine_object);

 private:
  struct Object {
    Interface kind;
    std::shared_ptr<Engine> engine;
    uint32_t references = 0;  // engines only
  };

  uint32_t NewObjectLocked(Interface kind, const std::shared_ptr<Engine>& engine);
  void FreeObjectLocked(uint32_t object);

  runtime::CodeSpace& code_space_;
  std::unique_ptr<AudioOutput> output_;
  std::vector<uint32_t> code_addresses_;
  uint32_t tables_ = 0;  // guest block of the virtual tables
  uint32_t table_of_[4] = {};
  uint32_t pool_ = 0;    // guest block of kMaxObjects objects
  mutable std::mutex mutex_;
  std::vector<uint32_t> free_objects_;
  std::map<uint32_t, Object> objects_;
};

}  // namespace xrt::audio::xact
