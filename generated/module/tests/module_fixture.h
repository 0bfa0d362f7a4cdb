#pragma once
// Fixture of the module code's tests: a guest space with a kernel state and
// the kernel's exports (the worker runs on real guest threads), the module
// image bound under one library's descriptor, and recording doubles at the
// routines outside the module's own code that it reaches.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "generated/module/entry/module_interface.h"
#include "xrt/kernel/kernel_state.h"
#include "xrt/testkit/guest_fixture.h"

namespace orvane::module {

// The eight descriptors, for tests with a row per library.
const std::vector<const BuildDescriptor*>& AllBuilds();
std::string BuildName(const ::testing::TestParamInfo<const BuildDescriptor*>& info);
// The row of `build` in a table of per-library rows, each naming its
// library's descriptor in `build`.
template <typename Row>
const Row& LibraryRow(const std::vector<Row>& rows, const BuildDescriptor* build) {
  for (const Row& row : rows) {
    if (row.build == build) return row;
  }
  static const Row none{};
  ADD_FAILURE() << "no row for the library";
  return none;
}

// A value that a Part gives by character, such as a sprite id or how far
// its ids lie from the first characters': the one of the first and second
// characters' libraries, the third's and the fourth's.
template <typename T>
struct ByCharacter {
  T first_two, third, fourth;
  T Of(const BuildDescriptor& build) const {
    if (&build == &kAmbrelRuzareraBuild || &build == &kAmbrelNormalBuild) return third;
    if (&build == &kVostikRuzareraBuild || &build == &kVostikNormalBuild) return fourth;
    return first_two;
  }
};
// How far the sprite ids of a routine that moves them with the library lie
// from the first two characters': 19 higher in the third character's
// libraries, 2 lower in the fourth's.
inline int32_t LibrarySpriteShift(const BuildDescriptor& build) { return ByCharacter{0, 19, -2}.Of(build); }

class ModuleTest : public xrt::testkit::GuestTest {
 protected:
  // The module image bound under `build`'s descriptor.
  explicit ModuleTest(const BuildDescriptor& build = kSelaRuzareraBuild);
  ~ModuleTest() override;

  GuestContext Guest() { return GuestContext{ctx(), base(), ThisImage()}; }
  uint32_t Addr(CodeSymbol symbol) { return ThisImage().Address(symbol); }
  uint32_t Addr(DataSymbol symbol) { return ThisImage().Address(symbol); }
  uint32_t WordAt(DataSymbol symbol, uint32_t index = 0) {
    return Peek<uint32_t>(Addr(symbol) + index * 4);
  }
  void SetWord(DataSymbol symbol, uint32_t value, uint32_t index = 0) {
    Poke<uint32_t>(Addr(symbol) + index * 4, value);
  }
  // The flow status block, whose words include the play record's counters
  // and the players' buttons of the frame.
  FlowStatusBlock& FlowStatus() { return *gp<FlowStatusBlock>(Addr(sym::FlowStatusBlock)); }
  // Checkpoint n of the play record (8 bytes each from +0x4C): the entry
  // count, then the low half of the run length.
  uint32_t CheckpointAddress(uint32_t n) { return Addr(sym::PlayRecord) + 0x4C + 8 * n; }
  std::string TextAt(DataSymbol symbol);
  void SetText(DataSymbol symbol, const std::string& text);

  // Calls a module routine through the dispatcher.
  template <typename R = void, typename... A>
  R Call(CodeSymbol symbol, const A&... args) {
    GuestContext c = Guest();
    return c.Call<R>(symbol, args...);
  }
  uint32_t Command(uint32_t command, uint32_t argument = 0) {
    return Call<uint32_t>(sym::ModuleEntry, command, argument);
  }
  // A block of 32-bit words in scratch memory.
  uint32_t Words(std::initializer_list<uint32_t> words);
  // Leaves the first `units` units of the task memory holding
  // kTaskMemoryLeftover in every word, as blocks that earlier tasks wrote
  // and gave back: the task memory hands them on uncleared, so the next
  // blocks taken from there start with it.
  static constexpr uint32_t kTaskMemoryLeftover = 0xA5A5A5A5;
  void SoilTaskMemoryUnits(uint32_t units) {
    const uint32_t descriptor = Words({0, 0});
    Call<uint32_t>(sym::AllocTaskMemoryUnits, descriptor, 64 * (units - 1));
    const uint32_t block = Peek<uint32_t>(descriptor);
    for (uint32_t a = block; a < block + 64 * units; a += 4) Poke<uint32_t>(a, kTaskMemoryLeftover);
    Call<uint32_t>(sym::FreeTaskMemory, descriptor);
  }
  // A fresh, zeroed 52-byte draw command, as the sprite doubles hand them
  // out. They are carved out of larger blocks: a page of guest memory for
  // each of the thousands a long timeline draws would make every later
  // allocation search past them all.
  uint32_t NewDrawCommand();
  // Two nodes at the head of the event list: one of `other_key`, then the
  // node of `key`, which a walk of the list finds only past the other.
  struct ListedNodes {
    uint32_t node, other;
  };
  ListedNodes ListEventNodes(uint32_t key, uint32_t other_key);

  // The routines outside the module's own code that the doubles stand in
  // for: the sound tick and the worker's main routine (reached through
  // their addresses), the frame-count query and the system library's
  // memory free.
  static const std::vector<CodeSymbol>& Neighbours();
  // A test routine at a symbol, its calls recorded. A call that reaches a
  // stand-in for a module routine at which the bound library registers no
  // routine (it has no body, or the library's version is not built) is one
  // that stops the guest thread in the game, hidden: it fails the test,
  // unless the test names the routine's line of known_unreached.txt
  // (ExpectKnownUnreached) under that library. A stand-in that no call
  // reaches, there to show that none is made, hides nothing.
  using GuestTest::RegisterRoutine;
  void RegisterRoutine(GuestImage& image, CodeSymbol symbol, xrt::testkit::TestRoutine routine = {});
  // The call at `symbol` reaches no routine in the bound library, as its
  // line of known_unreached.txt says (a failure where the file lists no
  // such line for the library): the test's stand-in there is for a call
  // that line's reason covers.
  void ExpectKnownUnreached(CodeSymbol symbol);
  // Fails the test once for each call so far that reached a stand-in where
  // the library registers no routine and whose line the test has not named
  // (the fixture runs it at the test's end).
  void CheckStandIns();
  // Runs the module's own routine at a symbol that has a double, its calls
  // still recorded.
  void UseModuleRoutine(CodeSymbol symbol) {
    RegisterRoutine(ThisImage(), symbol, ThisImage().RoutineOf(symbol));
  }
  // `name` is another name of `routine`: one address, with a routine
  // registered there.
  void ExpectSameRoutine(CodeSymbol name, CodeSymbol routine) {
    EXPECT_EQ(Addr(name), Addr(routine));
    EXPECT_NE(ThisImage().RoutineOf(name), nullptr);
  }
  // Routine addresses the recorded calls went to, in order (test routines
  // registered with NewRoutine included).
  std::vector<uint32_t> CalledAddresses() const;
  size_t CallsTo(uint32_t address) const;
  // The recorded calls of one routine.
  std::vector<xrt::testkit::RecordedCall> CallsOf(CodeSymbol symbol) const;

  // A worker main routine that makes its first hand-over and then counts
  // the frames it runs; worker_frames() is that count.
  void InstallCountingWorker();
  uint32_t worker_frames() const { return worker_frames_.load(); }
  // Waits (at most a few seconds) until the worker has reached its first
  // frame hand-over.
  bool WaitForFirstHandOver();

  xrt::system::KernelState& kernel() { return *kernel_; }

 private:
  // A symbol under a library: one whose stand-in a call reached where the
  // library registers no routine, or one whose known line the test named.
  struct LibrarySymbol {
    uint32_t index;
    std::string library;
    bool operator==(const LibrarySymbol&) const = default;
  };
  void NoteCallWithoutRoutine(CodeSymbol symbol);
  std::mutex stand_ins_mutex_;
  std::vector<LibrarySymbol> calls_without_routine_, known_unreached_named_;
  std::unique_ptr<xrt::system::KernelState> kernel_;
  std::atomic<uint32_t> worker_frames_{0};
  uint32_t next_draw_command_ = 0, draw_commands_left_ = 0;
};

}  // namespace orvane::module
