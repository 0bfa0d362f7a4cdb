/*
 * Builds the fixture that container tests use to call library members by name in a guest space of
 * their own. The constructor makes a heap, activates it and registers the members in one static
 * image; Member then looks a name up there, loads the argument registers and runs the routine. The
 * string readers decode the 28-byte string record straight from guest memory.
 */
#include "xrt/guestlib/tests/containers/container_test.h"

#include <iterator>
#include <vector>

#include "xrt/guestlib/containers/registration.h"
#include "xrt/guestlib/crt/common.h"
#include "xrt/guestlib/crt/process.h"

namespace xrt::containers {
namespace {

int g_exit_code = 0;
void RecordExit(int code) { g_exit_code = code; }

}  // namespace

kit::GuestImage& ContainerTest::MemberImage() {
  static const std::vector<kit::SymbolInfo> symbols = [] {
    std::vector<kit::SymbolInfo> list;
    for (const crt::CrtRoutine& routine : ContainerRoutines()) {
      list.push_back(kit::SymbolInfo{routine.name, kit::SymbolKind::kCode, 0, 0});
    }
    return list;
  }();
  static kit::GuestImage image("containers-test", symbols);
  return image;
}

ContainerTest::ContainerTest() {
  heap_ = crt::HeapAllocator::Create(memory(), kHeapSize);
  if (!heap_) throw std::runtime_error("no guest heap");
  active_.emplace(*heap_);
  RegisterContainerRoutines(MemberImage());
}

kit::GuestContext ContainerTest::Guest() { return kit::GuestContext{ctx(), base(), crt::CrtImage()}; }

uint64_t ContainerTest::Member(std::string_view name, std::initializer_list<uint64_t> args) {
  const std::optional<kit::CodeSymbol> symbol = MemberImage().FindCode(name);
  EXPECT_TRUE(symbol) << name;
  if (!symbol) return 0;
  // Arguments fill r3 to r10 in order, so a call takes at most eight; registers past the last
  // argument keep their old values.
  uint64_t* const registers[] = {&ctx().r3, &ctx().r4, &ctx().r5, &ctx().r6,
                                 &ctx().r7, &ctx().r8, &ctx().r9, &ctx().r10};
  EXPECT_LE(args.size(), std::size(registers));
  size_t i = 0;
  for (uint64_t arg : args) *registers[i++] = arg;
  MemberImage().RoutineOf(*symbol)(ctx(), base());
  return ctx().r3;
}

void ContainerTest::ExpectUnhandled(const std::function<void()>& step) {
  g_exit_code = 0;
  const crt::ExitHandler previous = crt::SetExitHandler(&RecordExit);
  // The macro catches the exception, so the previous handler is restored before the exit code is
  // checked.
  EXPECT_THROW(step(), runtime::GuestThreadStop);
  crt::SetExitHandler(previous);
  EXPECT_EQ(g_exit_code, crt::kAbortExitCode);
}

uint32_t ContainerTest::NewString(const std::string& text) {
  const uint32_t s = Alloc(28);
  Member("std::string::from_cstring", {s, String(text)});
  return s;
}

std::string ContainerTest::Text(uint32_t s) {
  // The 16 bytes at +4 hold up to 15 characters and a terminator; with a larger capacity the word
  // there is a pointer to the text instead. The length is at +20.
  const uint32_t text = Capacity(s) > 15 ? Peek<uint32_t>(s + 4) : s + 4;
  std::string out(Peek<uint32_t>(s + 20), '\0');
  for (size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(Peek<uint8_t>(text + uint32_t(i)));
  EXPECT_EQ(Peek<uint8_t>(text + uint32_t(out.size())), 0) << "terminated";
  return out;
}

std::u16string ContainerTest::WideText(uint32_t s) {
  // The same 16 bytes at two per unit: seven units and a terminator.
  const uint32_t units = Capacity(s) > 7 ? Peek<uint32_t>(s + 4) : s + 4;
  std::u16string out(Peek<uint32_t>(s + 20), u'\0');
  for (size_t i = 0; i < out.size(); ++i) out[i] = Peek<uint16_t>(units + uint32_t(i * 2));
  EXPECT_EQ(Peek<uint16_t>(units + uint32_t(out.size() * 2)), 0) << "terminated";
  return out;
}

bool ContainerTest::IsLive(uint32_t block) const {
  // An address inside a block is not enough; it must be the block's start.
  const auto found = heap_->BlockContaining(block);
  return found && found->address == block;
}

size_t ContainerTest::IteratorTraps() {
  size_t traps = 0;
  for (const testkit::LogLine& line : log().lines()) traps += line.text == "tw/td trap hit (type 22)";
  return traps;
}

}  // namespace xrt::containers
