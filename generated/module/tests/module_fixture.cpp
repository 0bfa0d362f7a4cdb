#include "generated/module/tests/module_fixture.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/system/system_library.h"
#include "xrt/kernel/exports.h"
#include "xrt/testkit/known_unreached.h"

namespace orvane::module {

const std::vector<const BuildDescriptor*>& AllBuilds() {
  // The entries are the addresses of the global descriptors, not copies, because LibraryRow and
  // ByCharacter tell libraries apart by address.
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

// The kernel state goes first: it waits for the threads, which may still
// reach stand-ins until then.
ModuleTest::~ModuleTest() {
  kernel_.reset();
  // Google Test destroys the fixture before it closes the test's result, so a failure added here
  // still counts. A derived fixture's members are already gone by now, so its own threads must
  // have finished with them.
  CheckStandIns();
}

const std::vector<CodeSymbol>& ModuleTest::Neighbours() {
  static const std::vector<CodeSymbol> neighbours = {
      sym::ModuleSoundTick, sym::ModuleWorkerMain, sym::FrameCountRoutine, sym::XMemFree};
  return neighbours;
}

void ModuleTest::RegisterRoutine(GuestImage& image, CodeSymbol symbol, xrt::testkit::TestRoutine routine) {
  const bool neighbour = std::any_of(Neighbours().begin(), Neighbours().end(),
                                     [&](CodeSymbol n) { return n.index == symbol.index; });
  // Neighbours lie outside the module's code and are doubled in each test, so a call to one is no
  // sign of a missing routine and goes unchecked.
  if (&image != &ThisImage() || neighbour) {
    GuestTest::RegisterRoutine(image, symbol, std::move(routine));
    return;
  }
  GuestTest::RegisterRoutine(image, symbol, [this, symbol, routine = std::move(routine)](PPCContext& ctx, uint8_t* base) {
    if (ThisImage().RoutineOf(symbol) == nullptr) NoteCallWithoutRoutine(symbol);
    if (routine) routine(ctx, base);
  });
}

void ModuleTest::NoteCallWithoutRoutine(CodeSymbol symbol) {
  const LibrarySymbol call{symbol.index, Build().library};
  std::lock_guard lock(stand_ins_mutex_);
  if (std::find(calls_without_routine_.begin(), calls_without_routine_.end(), call) == calls_without_routine_.end()) {
    calls_without_routine_.push_back(call);
  }
}

void ModuleTest::CheckStandIns() {
  std::lock_guard lock(stand_ins_mutex_);
  for (const LibrarySymbol& call : calls_without_routine_) {
    if (std::find(known_unreached_named_.begin(), known_unreached_named_.end(), call) !=
        known_unreached_named_.end()) {
      continue;
    }
    ADD_FAILURE() << "a call reached the stand-in at " << ThisImage().symbols()[call.index].name << ", where "
                  << call.library
                  << " registers no routine: in the game it stops the guest thread. Build the library's "
                     "routine, run the test under a library that has one, or name the routine's line "
                     "of known_unreached.txt (ExpectKnownUnreached)";
  }
  // Emptying the list keeps the destructor's check from reporting again what a test's own call to
  // this method has reported.
  calls_without_routine_.clear();
}

void ModuleTest::ExpectKnownUnreached(CodeSymbol symbol) {
  static const std::vector<xrt::testkit::KnownUnreached> known = xrt::testkit::ReadKnownUnreached(
      std::filesystem::path(ORVANE_MODULE_SOURCE_DIR) / "module" / "known_unreached.txt",
      xrt::testkit::UnreachedFileForm::kPerLibrary);
  const char* name = ThisImage().symbols()[symbol.index].name;
  EXPECT_TRUE(xrt::testkit::IsKnownUnreached(known, name, Build().library))
      << "known_unreached.txt has no line of " << name << " for " << Build().library;
  std::lock_guard lock(stand_ins_mutex_);
  // The name is added even when the file has no such line, so the mistake shows as one failure and
  // not again at the test's end.
  known_unreached_named_.push_back({symbol.index, Build().library});
}

std::string ModuleTest::TextAt(DataSymbol symbol) {
  return reinterpret_cast<const char*>(HostOf(Addr(symbol)));
}

void ModuleTest::SetText(DataSymbol symbol, const std::string& text) {
  // The extra byte is the terminator; the caller must know that the text fits at the symbol.
  std::memcpy(HostOf(Addr(symbol)), text.c_str(), text.size() + 1);
}

ModuleTest::ListedNodes ModuleTest::ListEventNodes(uint32_t key, uint32_t other_key) {
  ListedNodes nodes{};
  nodes.other = Alloc(sizeof(EventNode));
  nodes.node = Alloc(sizeof(EventNode));
  Poke<uint32_t>(nodes.other + offsetof(EventNode, next), nodes.node);
  Poke<uint32_t>(nodes.other + offsetof(EventNode, serial), other_key);
  Poke<uint32_t>(nodes.node + offsetof(EventNode, serial), key);
  // The new pair replaces whatever list was there. The second node's next is left as allocated,
  // and its zero ends the walk.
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
  // A block of 1024 commands takes 53248 bytes. Commands are never handed out twice, so earlier
  // ones stay valid for the whole test.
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
    // The context is built from the worker thread's own registers; Guest() would use those of the
    // test's thread.
    GuestContext c{ctx, base, ThisImage()};
    c.Call(sym::HandOverFrame, 1);
    // The first hand-over lies before the loop, so the count is still 0 while the worker waits in
    // it.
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
  // A timeout gives another result than kWaitObject0 and so returns false.
  return c.Call<uint32_t>(sym::WaitForSingleObject, WordAt(sym::WorkerEvents, kFrameDoneEvent),
                          kFiveSeconds) == kWaitObject0;
}

}  // namespace orvane::module
