#include "generated/module/tests/module_fixture.h"

#include <cstddef>
#include <cstring>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/system/system_library.h"
#include "xrt/kernel/exports.h"

namespace orvane::module {

const std::vector<const BuildDescriptor*>& AllBuilds() {
  static const std::vector<const BuildDescriptor*> builds = {
      &kSelaRuzareraBuild,   &kSelaNormalBuild,    &kTamoRuzareraBuild,
      &kTamoNormalBuild,     &kAmbrelRuzareraBuild, &kAmbrelNormalBuild,
      &kVostikRuzareraBuild, &kVostikNormalBuild};
  return builds;
}

std::string BuildName(const ::testing::TestParamInfo<const BuildDescriptor*>& info) {
  return info.param->library;
}

ModuleTest::ModuleTest(const BuildDescriptor& build)
    : kernel_(std::make_unique<xrt::system::KernelState>(memory())) {
  xrt::kernel::RegisterKernelExports();
  SetBuild(build);
  BindImage(ThisImage(), ImageInfo());
  for (CodeSymbol symbol : Neighbours()) RegisterRoutine(ThisImage(), symbol);
  // The frame-count query asks for no more frames than the worker's own.
  RegisterRoutine(ThisImage(), sym::FrameCountRoutine, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
}

// The kernel state goes first: it waits for the threads.
ModuleTest::~ModuleTest() { kernel_.reset(); }

const std::vector<CodeSymbol>& ModuleTest::Neighbours() {
  static const std::vector<CodeSymbol> neighbours = {
      sym::ModuleSoundTick, sym::ModuleWorkerMain, sym::FrameCountRoutine, sym::XMemFree};
  return neighbours;
}

std::string ModuleTest::TextAt(DataSymbol symbol) {
  return reinterpret_cast<const char*>(HostOf(Addr(symbol)));
}

void ModuleTest::SetText(DataSymbol symbol, const std::string& text) {
  std::memcpy(HostOf(Addr(symbol)), text.c_str(), text.size() + 1);
}

ModuleTest::ListedNodes ModuleTest::ListEventNodes(uint32_t key, uint32_t other_key) {
  ListedNodes nodes{};
  nodes.other = Alloc(sizeof(EventNode));
  nodes.node = Alloc(sizeof(EventNode));
  Poke<uint32_t>(nodes.other + offsetof(EventNode, next), nodes.node);
  Poke<uint32_t>(nodes.other + offsetof(EventNode, serial), other_key);
  Poke<uint32_t>(nodes.node + offsetof(EventNode, serial), key);
  Scheduler(Guest()).head = nodes.other;
  return nodes;
}

uint32_t ModuleTest::Words(std::initializer_list<uint32_t> words) {
  const uint32_t block = Alloc(static_cast<uint32_t>(words.size() * 4));
  uint32_t offset = 0;
  for (uint32_t word : words) {
    Poke<uint32_t>(block + offset, word);
    offset += 4;
  }
  return block;
}

uint32_t ModuleTest::NewDrawCommand() {
  constexpr uint32_t kCommandBytes = 52, kBlockCommands = 1024;
  if (draw_commands_left_ == 0) {
    next_draw_command_ = Alloc(kCommandBytes * kBlockCommands);
    draw_commands_left_ = kBlockCommands;
  }
  --draw_commands_left_;
  const uint32_t command = next_draw_command_;
  next_draw_command_ += kCommandBytes;
  return command;
}

std::vector<uint32_t> ModuleTest::CalledAddresses() const {
  std::vector<uint32_t> out;
  for (const auto& call : calls()) out.push_back(call.address);
  return out;
}

std::vector<xrt::testkit::RecordedCall> ModuleTest::CallsOf(CodeSymbol symbol) const {
  std::vector<xrt::testkit::RecordedCall> out;
  const uint32_t address = ThisImage().Address(symbol);
  for (const auto& call : calls()) {
    if (call.address == address) out.push_back(call);
  }
  return out;
}

size_t ModuleTest::CallsTo(uint32_t address) const {
  size_t count = 0;
  for (const auto& call : calls()) count += call.address == address ? 1 : 0;
  return count;
}

void ModuleTest::InstallCountingWorker() {
  RegisterRoutine(ThisImage(), sym::ModuleWorkerMain, [this](PPCContext& ctx, uint8_t* base) {
    GuestContext c{ctx, base, ThisImage()};
    c.Call(sym::HandOverFrame, 1);
    for (;;) {
      worker_frames_.fetch_add(1);
      c.Call(sym::HandOverFrame, 1);
    }
  });
}

bool ModuleTest::WaitForFirstHandOver() {
  GuestContext c = Guest();
  // The frame-done event of the first hand-over; taking it is harmless, the
  // first command 5 resets it anyway.
  constexpr uint32_t kFiveSeconds = 5000;
  return c.Call<uint32_t>(sym::WaitForSingleObject, WordAt(sym::WorkerEvents, kFrameDoneEvent),
                          kFiveSeconds) == kWaitObject0;
}

}  // namespace orvane::module
