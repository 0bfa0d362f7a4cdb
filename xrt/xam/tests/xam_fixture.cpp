#include "xrt/xam/tests/xam_fixture.h"

#include "xrt/guest/imports.h"
#include "xrt/kernel/exports.h"

namespace xrt::system::xam::testing {

XamTest::XamTest(input::InputSystem* input)
    : kernel_(std::make_unique<KernelState>(memory())),
      xam_(std::make_unique<XamSystem>(*kernel_, input)) {
  kernel::RegisterKernelExports();
}

// The services go before the kernel state, which goes before the guest
// space.
XamTest::~XamTest() {
  xam_.reset();
  kernel_.reset();
}

uint32_t XamTest::Call(std::string_view name, std::initializer_list<uint32_t> args) {
  unsigned n = 3;
  for (uint32_t arg : args) ctx().gpr(n++) = arg;
  runtime::CallImport(name, ctx(), base());
  return static_cast<uint32_t>(ctx().r3);
}

}  // namespace xrt::system::xam::testing
