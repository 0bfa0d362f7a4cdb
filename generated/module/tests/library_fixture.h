#pragma once
// The eight libraries as the program uses them: each loaded through the
// runtime's module loading from its module image into the test's guest
// space, with doubles at the library's addresses where a test needs them.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "generated/module/build/build_descriptor.h"
#include "xrt/guest/code_space.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/loader/module_exports.h"
#include "xrt/loader/module_library.h"
#include "xrt/runtime/module_manager.h"
#include "xrt/testkit/guest_fixture.h"
#include "xrt/vfs/file_system.h"

namespace orvane::module::testing {

inline const BuildDescriptor* const kBuilds[] = {
    &kSelaRuzareraBuild,   &kSelaNormalBuild,   &kTamoRuzareraBuild,   &kTamoNormalBuild,
    &kAmbrelRuzareraBuild, &kAmbrelNormalBuild, &kVostikRuzareraBuild, &kVostikNormalBuild};

// "orvane_sela_normal" -> "sela_normal"
std::string ImageStem(const BuildDescriptor& build);

// The addresses a library's address file places by name.
std::map<std::string, uint32_t> PlacedAddresses(const BuildDescriptor& build);

// Doubles at a library's addresses. A library's addresses come back when it
// is loaded again, so each registration puts its double into the code space
// afresh.
struct DoubleCall {
  uint32_t address;
  uint64_t r3;
};

class Doubles {
 public:
  using Behaviour = std::function<void(PPCContext& ctx, uint8_t* base)>;
  static constexpr int kCount = 64;

  ~Doubles() { Clear(); }

  void Register(xrt::runtime::CodeSpace& space, uint32_t address, Behaviour behaviour);
  std::vector<DoubleCall> calls() const;
  void ClearCalls();
  void Clear();

  static Doubles* instance_;

 private:
  struct Slot {
    uint32_t address = 0;
    Behaviour behaviour;
  };
  template <int N>
  static void Run(PPCContext& ctx, uint8_t* base) {
    Behaviour behaviour;
    {
      std::lock_guard lock(instance_->mutex_);
      instance_->calls_.push_back(DoubleCall{instance_->slots_[N].address, ctx.r3});
      behaviour = instance_->slots_[N].behaviour;
    }
    if (behaviour) behaviour(ctx, base);
  }
  template <int... N>
  static std::array<RecompiledFunction, kCount> Functions(std::integer_sequence<int, N...>) {
    return {&Run<N>...};
  }

  mutable std::mutex mutex_;
  std::array<Slot, kCount> slots_{};
  std::vector<DoubleCall> calls_;
};

class LibraryTest : public xrt::testkit::GuestTest {
 protected:
  LibraryTest();
  ~LibraryTest() override;

  void Double(uint32_t address, Doubles::Behaviour behaviour = {}) {
    doubles_.Register(code_space(), address, std::move(behaviour));
  }

  // Gives the library's module image file an export table whose ordinal 1
  // is at `entry`, as the game's own image has.
  void ExportEntryAt(const BuildDescriptor& build, uint32_t entry);
  void Load(const BuildDescriptor& build);
  void Unload();

  const PPCImageInfo& ImageInfo();

  // A symbol's address in the loaded library: placed by its address file,
  // or where the library put it (routines in the dispatcher's range, data in
  // its room for unplaced data).
  uint32_t SymbolAddress(const std::string& name);

  uint64_t CallAt(uint32_t address, std::initializer_list<uint32_t> args = {});
  uint64_t Command(uint32_t command, uint32_t argument = 0) {
    return CallAt(SymbolAddress("ModuleEntry"), {command, argument});
  }

  std::filesystem::path ImagePath(const BuildDescriptor& build) const;

  Doubles doubles_;
  std::filesystem::path folder_;
  std::unique_ptr<xrt::system::KernelState> kernel_;
  xrt::vfs::VirtualFileSystem file_system_;
  std::unique_ptr<xrt::system::ModuleManager> manager_;
  xrt::kernel::object_ref<xrt::system::UserModule> module_;
  std::unique_ptr<xrt::loader::ModuleLibrary> library_;
  const BuildDescriptor* build_ = nullptr;
};

}  // namespace orvane::module::testing
