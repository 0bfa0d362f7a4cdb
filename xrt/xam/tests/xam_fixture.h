#pragma once
// A guest space with a kernel state, the kernel's exports and the system
// services of XamSystem, and calls of exports the way guest code makes them.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string_view>

#include "xrt/kernel/kernel_state.h"
#include "xrt/testkit/guest_fixture.h"
#include "xrt/xam/xam_system.h"

namespace xrt::system::xam::testing {

class XamTest : public testkit::GuestTest {
 protected:
  // `input` may be null (no controllers).
  explicit XamTest(input::InputSystem* input = nullptr);
  ~XamTest() override;

  KernelState& kernel() { return *kernel_; }
  XamSystem& xam() { return *xam_; }

  // Calls the export `name` with register arguments and returns r3.
  uint32_t Call(std::string_view name, std::initializer_list<uint32_t> args = {});

 private:
  std::unique_ptr<KernelState> kernel_;
  std::unique_ptr<XamSystem> xam_;
};

}  // namespace xrt::system::xam::testing
