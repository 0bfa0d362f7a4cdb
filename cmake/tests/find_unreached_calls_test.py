#!/usr/bin/env python3
"""The unreached-call lists on a small image tree: what counts as a reach,
which placed addresses have no routine, and the check's two ways of
failing."""

import os
import subprocess
import sys
import tempfile
import textwrap
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "find_unreached_calls.py")

MAP = """\
code Called          -
code Commented       -
code Quoted          -
code Registered      -
code MacroRegistered -
code MacroCalled     -
code TestOnly        -
code FirstVersion    -
code FirstOnlyCallee -
code Named           -
alias OtherName Named
code Shared          -
code SecondOnly      -
code Unused          -
code Placed          8200
code HelperCallee    -
code TailCallee      -
code HandedCallee    -
code SecondCallee    -
code UnusedCallee    -
code TabledCallee    -
code ClassedCallee   -
code DeclaredCallee  -
code OnlySecondCallee -
code OwnStepCallee   -
code OtherStepCallee -
code TailRoutine     -
code Handled         -
code RuntimeOnly     -
code DestroyedCallee -
code IdleCallee      -
code Starter32       -
code StarterRun      -
code Homing          -
code FirstHomingCallee  -
code SecondHomingCallee -
code VolleyStarter   -
code VolleyTask      -
code SetField        -
code WrappedCallee   -
code SelfInit        -
code TaggedInit      -
code Unfound         -
code Unbuilt         8300
code Lost            -
code LostFirst       -
code Owned           -
code Trimmed         -
code Defeat          -
code Hit             -
code HitEntry        -
code Fade            -
code RingInit        -
code RingBurst       -
code OrbitInit       -
code OrbitKeeper     -
code LoopA           -
code LoopB           -
code LoopBurst       -
code Drift           -
code Spark           -
code Mode            -
code GuardedCallee   -
code Glow            -
code FlareTask       -
code FlareInit       -
code Fizzle          -
code Reply           -
code Command         -
code Glowing         -
code Cinder          -
code Smoulder        -
code SporeGrow       -
code SporeWilt       -
code MouldGrow       -
code SporeDrop       -
code SporePlant      -
code MouldPlant      -
code Wick            -
code Snuff           -
code PingA           -
code PingB           -
code PingLater       -
code PingShared      -
code EventsCleared   -
code ClearState      -
code StartModule     -
code FreeStartCallee -
code FreeDrawCallee  -
code FreeShotCallee  -
code Launch          -
code KillTasks5      -
code KillTasks30     -
code KillAll         -
code ConstStarted    -
code PresetA         -
code PresetB         -
code AccessorA       -
alias StarterAlias Starter32
data Table - 4
"""

# Who runs what: Shared runs FirstShared in the first library and
# SecondShared in the second; the helpers run only where their callers do.
VERSIONS = """\
namespace image {
void Tail(GuestContext& c) { c.Call(sym::TailCallee); }
void OnlySecond(GuestContext& c) { c.Call(sym::OnlySecondCallee); }
void FirstHelper(GuestContext& c) { c.Call(sym::HelperCallee); Tail(c); OnlySecond(c); }
void Handed(GuestContext& c) { c.Call(sym::HandedCallee); }
void Step(GuestContext& c) { c.Call(sym::OwnStepCallee); }
void FirstShared(GuestContext& c) { FirstHelper(c); ForEachPart(c, &Handed); Step(c); }
constexpr CodeSymbol kSecondTask = sym::ConstStarted;
void SecondShared(GuestContext& c) { c.Call(sym::SecondCallee); c.StartTask(kSecondTask); }
void Unused(GuestContext& c) { c.Call(sym::UnusedCallee); }
void Tabled(GuestContext& c) { c.Call(sym::TabledCallee); }
void Classed(GuestContext& c) { c.Call(sym::ClassedCallee); }
void Declared(GuestContext& c);
const Handler kHandlers[] = {{1, &Tabled}};
struct Holder {
  void Hold(GuestContext& c) { Classed(c); }
  ~Holder();
  GuestContext& c_;
};
Holder::~Holder() { c_.Call(sym::DestroyedCallee); }
void Declared(GuestContext& c) { c.Call(sym::DeclaredCallee); }
void Leaf(GuestContext& c) {}
template <void (*Then)(GuestContext&)>
void Idle(GuestContext& c) { c.Call(sym::IdleCallee); Then(c); }
ORVANE_ROUTINE_VERSIONS(sym::Shared, &BuildDescriptor::shared, &FirstShared, &SecondShared);
XRT_GUEST_ROUTINE(sym::SecondOnly, OnlySecond);
XRT_GUEST_ROUTINE(sym::Unused, Unused);
XRT_GUEST_ROUTINE(sym::Placed, Unused);
XRT_GUEST_ROUTINE(sym::TailRoutine, Tail);
XRT_GUEST_ROUTINE(sym::Handled, Handed);
XRT_GUEST_ROUTINE(sym::TailCallee, Leaf);
}  // namespace image
"""

# Registrations whose bodies are templates: written in parentheses with a
# template's commas, in a table of versions with them, with a symbol or a
# function as a template argument; an init that tags its work with its own
# symbol; a registration whose body the code doesn't hold.
STARTERS = """\
namespace image {
template <uint32_t Part, int32_t Side>
void Starter(GuestContext& c) { c.StartTask(sym::StarterRun, Part, Side); }
template <uint32_t Kind, bool Fast>
void SetUpFirst(GuestContext& c) { c.Call(sym::FirstHomingCallee); }
template <uint32_t Kind>
void SetUpSecond(GuestContext& c) { c.Call(sym::SecondHomingCallee); }
template <CodeSymbol Task>
void StartVolley(GuestContext& c) { c.StartTask(Task); }
void WriteField(GuestContext& c) { c.Call(sym::WrappedCallee); }
template <void (*Write)(GuestContext&)>
void SetFieldOf(GuestContext& c) { Write(c); }
void SelfInit(GuestContext& c) { TakeWork(c, sym::SelfInit); }
void TaggedInit(GuestContext& c) { TakeWork(c, sym::SelfInit); }
XRT_GUEST_ROUTINE(sym::Starter32, (Starter<32, +1>));
ORVANE_ROUTINE_VERSIONS(sym::Homing, &BuildDescriptor::shared, &SetUpFirst<1, true>, &SetUpSecond<2>);
XRT_GUEST_ROUTINE(sym::VolleyStarter, StartVolley<sym::VolleyTask>);
XRT_GUEST_ROUTINE(sym::SetField, SetFieldOf<&WriteField>);
XRT_GUEST_ROUTINE(sym::SelfInit, SelfInit);
XRT_GUEST_ROUTINE(sym::TaggedInit, TaggedInit);
XRT_GUEST_ROUTINE(sym::Unfound, kNoSuchBody);
}  // namespace image
"""

# Plain calls whose callers run or don't: a table runs Burst, which calls the
# functions that Lost's, Drift's and Owned's entries wrap (Owned's hands on
# the owner it works out from its argument too; LostFirst's, which passes a
# value of its own, and Trimmed's, which passes a field of its argument's
# record, wrap nothing), and Step, whose first statement returns
# by the descriptor's pool before it calls Fade and reads the table that runs
# Fizzle; only HitEntry, which nothing reaches, leads to Defeat's call; only
# RingInit, which nothing reaches (its work tag is in a helper of a helper
# that only it runs), leads to RingBurst's; OrbitInit's tag is in a helper
# that OrbitKeeper runs too, so it reaches OrbitInit; LoopA and LoopB start
# only each other, and LoopA calls LoopBurst; only the second version of Mode reads the table
# that runs Volley, Spark's caller; only the task that FlareInit, which
# nothing reaches, starts reads the table whose constant names Flare, Glow's
# caller; only Command, the image's entry, reads the table that runs Answer,
# Reply's caller; a table runs Kindle, which reads embers.cpp's table that
# runs Ember, Glowing's caller.
REASONS = """\
namespace image {
void Lost(GuestContext& c, uint32_t ship) {}
void LostEntry(GuestContext& c, uint32_t ship) { Lost(c, gp<Ship>(ship)); }
void Drift(GuestContext& c, uint32_t ship) {}
void DriftEntry(GuestContext& c, uint32_t ship) { Drift(c, gp<Hull<Frame<2>>>(ship)); }
void Owned(GuestContext& c, uint32_t ship, uint32_t owner) {}
uint32_t OwnerOf(uint32_t ship) { return ship; }
void OwnedEntry(GuestContext& c, uint32_t ship) { Owned(c, gp<Ship>(ship), OwnerOf(gp<Ship>(ship))); }
void Trimmed(GuestContext& c, uint32_t ship, uint32_t part) {}
void TrimmedEntry(GuestContext& c, uint32_t ship) { Trimmed(c, ship, gp<Ship>(ship)->part); }
void Burst(GuestContext& c) { Lost(c, 0); Drift(c, 0); Owned(c, 0, 0); Trimmed(c, 0, 0); }
void LostFirst(GuestContext& c) { Lost(c, 1); }
void Fade(GuestContext& c) {}
void Fizzle(GuestContext& c) {}
const Entry kFizzles[] = {{&Fizzle}};
void Step(GuestContext& c) {
  if (Build().pool == PoolVersion::kCommon) return StepCommon(c);
  Fade(c);
  RunAll(c, kFizzles);
}
const Entry kSteps[] = {{&Burst}, {&Step}};
void Defeat(GuestContext& c) {}
void Hit(GuestContext& c) { Defeat(c); }
void HitEntry(GuestContext& c) { Hit(c); }
void RingBurst(GuestContext& c) {}
void SetUpRing(GuestContext& c) { TakeWork(c, sym::RingInit); }
void RingDirect(GuestContext& c) { SetUpRing(c); }
void RingInit(GuestContext& c) { RingDirect(c); RingBurst(c); }
void TagOrbit(GuestContext& c) { TakeWork(c, sym::OrbitInit); }
void OrbitInit(GuestContext& c) { TagOrbit(c); }
void OrbitKeeper(GuestContext& c, uint32_t held) { if (held) TagOrbit(c); }
void LoopBurst(GuestContext& c) {}
void LoopA(GuestContext& c) { c.StartTask(sym::LoopB); LoopBurst(c); }
void LoopB(GuestContext& c) { c.StartTask(sym::LoopA); }
void Spark(GuestContext& c) {}
void Volley(GuestContext& c) { Spark(c); }
const Entry kVolleys[] = {{&Volley}};
void Pause(GuestContext& c) {}
void SecondMode(GuestContext& c) { RunAll(c, kVolleys); }
XRT_GUEST_ROUTINE(sym::Lost, LostEntry);
XRT_GUEST_ROUTINE(sym::LostFirst, LostFirst);
XRT_GUEST_ROUTINE(sym::Owned, OwnedEntry);
XRT_GUEST_ROUTINE(sym::Trimmed, TrimmedEntry);
XRT_GUEST_ROUTINE(sym::Fade, Fade);
XRT_GUEST_ROUTINE(sym::Defeat, Defeat);
XRT_GUEST_ROUTINE(sym::Hit, Hit);
XRT_GUEST_ROUTINE(sym::HitEntry, HitEntry);
XRT_GUEST_ROUTINE(sym::RingInit, RingInit);
XRT_GUEST_ROUTINE(sym::RingBurst, RingBurst);
XRT_GUEST_ROUTINE(sym::OrbitInit, OrbitInit);
XRT_GUEST_ROUTINE(sym::OrbitKeeper, OrbitKeeper);
XRT_GUEST_ROUTINE(sym::LoopA, LoopA);
XRT_GUEST_ROUTINE(sym::LoopB, LoopB);
XRT_GUEST_ROUTINE(sym::LoopBurst, LoopBurst);
XRT_GUEST_ROUTINE(sym::Drift, DriftEntry);
XRT_GUEST_ROUTINE(sym::Spark, Spark);
ORVANE_ROUTINE_VERSIONS(sym::Mode, &BuildDescriptor::mode, &Pause, &SecondMode);
void Glow(GuestContext& c) {}
void Flare(GuestContext& c) { Glow(c); }
constexpr auto kFlare = &Flare;
const Entry kFlares[] = {{kFlare}};
void FlareTask(GuestContext& c) { RunAll(c, kFlares); }
void FlareInit(GuestContext& c) { c.StartTask(sym::FlareTask); }
void Reply(GuestContext& c) {}
void Answer(GuestContext& c) { Reply(c); }
const Entry kAnswers[] = {{&Answer}};
void Command(GuestContext& c) { RunAll(c, kAnswers); }
void Kindle(GuestContext& c) { RunAll(c, kEmbers); }
const Entry kKindling[] = {{&Kindle}};
XRT_GUEST_ROUTINE(sym::Glow, Glow);
XRT_GUEST_ROUTINE(sym::FlareTask, FlareTask);
XRT_GUEST_ROUTINE(sym::FlareInit, FlareInit);
XRT_GUEST_ROUTINE(sym::Fizzle, Fizzle);
XRT_GUEST_ROUTINE(sym::Reply, Reply);
XRT_GUEST_ROUTINE(sym::Command, Command);
}  // namespace image
"""

# Tables of another file that a header declares: reasons.cpp's Kindle reads
# the embers, only Smoulder, which nothing reaches, the ashes.
EMBERS_HEADER = """\
namespace image {
extern const Entry kEmbers[];
extern const Entry kAshes[];
}  // namespace image
"""

EMBERS = """\
namespace image {
void Glowing(GuestContext& c) {}
void Ember(GuestContext& c) { Glowing(c); }
void Cinder(GuestContext& c) {}
void Ash(GuestContext& c) { Cinder(c); }
const Entry kEmbers[] = {{&Ember}};
const Entry kAshes[] = {{&Ash}};
void Smoulder(GuestContext& c) { RunAll(c, kEmbers); RunAll(c, kAshes); }
XRT_GUEST_ROUTINE(sym::Glowing, Glowing);
XRT_GUEST_ROUTINE(sym::Cinder, Cinder);
XRT_GUEST_ROUTINE(sym::Smoulder, Smoulder);
}  // namespace image
"""

# Classes' constants, which reach their routines only where code names
# them: Drop reads only Spore's work type, and Plant grows the class that
# each registration instantiates it with.
SPORES = """\
namespace image {
struct Spore {
  using Work = SporeWork;
  static constexpr CodeSymbol kGrow = sym::SporeGrow, kWilt = sym::SporeWilt;
};
struct Mould {
  static constexpr CodeSymbol kGrow = sym::MouldGrow;
};
template <typename Class>
void Drop(GuestContext& c) { Take<typename Class::Work>(c); }
template <typename Class>
void Plant(GuestContext& c) { c.StartTask(Class::kGrow); }
XRT_GUEST_ROUTINE(sym::SporeDrop, Drop<Spore>);
XRT_GUEST_ROUTINE(sym::SporePlant, Plant<Spore>);
XRT_GUEST_ROUTINE(sym::MouldPlant, Plant<Mould>);
}  // namespace image
"""

# A class that only Snuff, which nothing reaches, and a function's
# declaration name: the declaration runs nothing, so Wick, which the class
# calls, runs nowhere.
LANTERNS_HEADER = """\
namespace image {
struct Lantern {
  void Light(GuestContext& c) const { Wick(c); }
};
void TendLantern(GuestContext& c, const Lantern& lantern);
void Wick(GuestContext& c);
}  // namespace image
"""

LANTERNS = """\
namespace image {
void Wick(GuestContext& c) {}
void Snuff(GuestContext& c) { Lantern{}.Light(c); }
XRT_GUEST_ROUTINE(sym::Wick, Wick);
XRT_GUEST_ROUTINE(sym::Snuff, Snuff);
}  // namespace image
"""

# Another file's function of the same name as one of versions.cpp's.
OTHER_STEP = """\
namespace image {
void Step(GuestContext& c) { c.Call(sym::OtherStepCallee); }
}  // namespace image
"""

SOURCE = """\
#define REGISTER_AT(symbol, body) XRT_GUEST_ROUTINE(symbol, body)
#define CALL_IT(c) (c).Call(sym::MacroCalled, \\
                           1)
namespace image {
void Link(GuestContext& c) {
  if (Build().pool != PoolVersion::kCommon) return;
  c.Call(sym::GuardedCallee);
}
void Run(GuestContext& c) {
  Link(c);
  c.Call(sym::Called);      // sym::Commented is only named here
  Log("sym::Quoted");
  c.Call(sym::OtherName);
  CALL_IT(c);
  c.Data<uint32_t>(sym::Table);
}
namespace versions {
template <typename T>
void First(GuestContext& c) { if (true) { c.Call(sym::FirstOnlyCallee); } }
}  // namespace versions
XRT_GUEST_ROUTINE(sym::Registered, Run);
REGISTER_AT(sym::MacroRegistered, Run);
ORVANE_ROUTINE_VERSIONS(sym::FirstVersion, &BuildDescriptor::first_version, &versions::First<int>, kNotBuilt);
}  // namespace image
"""

# The versions that RunVersion picks by the library's descriptor: the first
# library starts with its events, and clears them, the second does neither.
PICKS = """\
namespace image {
enum class StartVersion : uint8_t { kWithEvents, kWithoutEvents };
void ClearEvents(GuestContext& c) { c.Call(sym::EventsCleared); }
void ResetCount(GuestContext& c) {}
void ClearState(GuestContext& c) { RunVersion<ClearEvents, ResetCount>(Build().start, c); }
void StartWithEvents(GuestContext& c) { ClearState(c); }
void StartWithoutEvents(GuestContext& c) {}
void StartModule(GuestContext& c) {
  RunVersion<&StartWithEvents, &StartWithoutEvents>(
      Build().start, c);
}
XRT_GUEST_ROUTINE(sym::ClearState, ClearState);
XRT_GUEST_ROUTINE(sym::StartModule, StartModule);
}  // namespace image
"""

# Members of the names of free functions: called through an object, declared
# by a class, and a template's parameter; Launch runs in the first library.
MEMBERS = """\
namespace image {
void Start(GuestContext& c) { c.Call(sym::FreeStartCallee); }
void Draw(GuestContext& c) { c.Call(sym::FreeDrawCallee); }
void Shot(GuestContext& c) { c.Call(sym::FreeShotCallee); }
struct Launcher {
  void Start(GuestContext& c) const;
};
void Launcher::Start(GuestContext& c) const {}
struct Sheet {
  void Draw(GuestContext& c) const {}
  void Show(GuestContext& c) const { Draw(c); }
};
template <typename Shot>
void Aim(GuestContext& c, Shot&& shot) { shot(c); }
void Launch(GuestContext& c, const Launcher& p) { p.Start(c); Aim(c, 0); }
XRT_GUEST_ROUTINE(sym::Launch, Launch);
}  // namespace image
"""

# A template's instances, each a body of its own: KillAll calls the pool of
# 30's.
POOLS = """\
namespace image {
template <uint32_t kPool>
void KillTasks(GuestContext& c) {}
void KillAll(GuestContext& c) { KillTasks<30>(c); }
XRT_GUEST_ROUTINE(sym::KillTasks5, KillTasks<5>);
XRT_GUEST_ROUTINE(sym::KillTasks30, KillTasks<30>);
XRT_GUEST_ROUTINE(sym::KillAll, KillAll);
}  // namespace image
"""

# Tables whose symbols the code registers, each entry at an instance of its
# own of the body: a registrar per entry, and the image's AddRoutine.
PRESETS = """\
namespace image {
struct Preset {
  CodeSymbol symbol;
  uint8_t sound;
};
constexpr Preset kPresets[] = {{sym::PresetA, 1}, {sym::PresetB, 2}};
template <size_t kIndex>
void RunPreset(GuestContext& c) { Push(c, kPresets[kIndex].sound); }
template <size_t... kIndex>
std::array<RoutineRegistrar, sizeof...(kIndex)> RegisterPresets(std::index_sequence<kIndex...>) {
  return {RoutineRegistrar(ThisImage(), kPresets[kIndex].symbol,
                           &Entry<&RunPreset<kIndex>, &ThisImage>)...};
}
const auto kRegistrars = RegisterPresets(std::make_index_sequence<2>());
struct Accessor {
  CodeSymbol symbol;
};
constexpr Accessor kAccessors[] = {{sym::AccessorA}};
template <size_t I>
uint32_t AccessorRoutine(GuestContext& c) { return kAccessors[I].symbol.index; }
template <size_t... I>
bool RegisterAccessors(std::index_sequence<I...>) {
  (ThisImage().AddRoutine(kAccessors[I].symbol, &::xrt::kit::Entry<&AccessorRoutine<I>, &ThisImage>), ...);
  return true;
}
const bool kAccessorsRegistered = RegisterAccessors(std::make_index_sequence<1>{});
}  // namespace image
"""

# Two files' macros of one name, with other parameters and bodies, each
# in force in its own file from its #define to its #undef, and a macro of a
# header that a file includes; the tables run what the macros define.
PINGS_HEADER = """\
#define PING_SHARED(c) (c).Call(sym::PingShared)
"""

PINGS_A = """\
#define PING(Name, n) \\
  void Name##n(GuestContext& c) { c.Call(sym::PingA); }
namespace image {
PING(PingerA, 0)
const Entry kPingsA[] = {{&PingerA0}};
}  // namespace image
#undef PING
"""

PINGS_B = """\
#include "image/code/pings.h"
#define PING(Name) void Name(GuestContext& c) { c.Call(sym::PingB); PING_SHARED(c); }
namespace image {
PING(PingerB)
#undef PING
#define PING(Name) void Name(GuestContext& c) { c.Call(sym::PingLater); }
PING(PingerC)
const Entry kPingsB[] = {{&PingerB}, {&PingerC}};
}  // namespace image
"""

# Bodies called by name: Walk and Own run in both libraries, the others their
# first versions in the first library and none or another in the second.
OTHER_VERSIONS_MAP = """\
code Step   -
code Deep   -
code Walk   -
code Late   -
code Tabled -
code Own    -
code Paced  -
code Shown  -
code Unheaded -
code Mark   -
code Resets -
code Drain  -
"""

OTHER_VERSIONS_FLOW = """\
namespace image {
void Deep(GuestContext& c) {}
void BaseStep(GuestContext& c) {}
void OwnStep(GuestContext& c) {}
void MarkBase(GuestContext& c) {}
void MarkOwn(GuestContext& c) { MarkBase(c); }
void Pace(GuestContext& c) {}
template <int kSide>
void Drain(GuestContext& c) {}
void Walk(GuestContext& c) { BaseStep(c); Pace(c); slots::Reset(c); Drain<1>(c); }
void Late(GuestContext& c) { Deep(c); }
const Entry kLate[] = {{&Late}};
void Tabled(GuestContext& c) {}
const Entry kTabled[] = {{&Tabled}};
void Own(GuestContext& c) { RunAll(c, kLate); Shown(c); Unheaded(c); }
using own::Pace;
ORVANE_ROUTINE_VERSIONS(sym::Step, &BuildDescriptor::step, &BaseStep, &OwnStep);
ORVANE_ROUTINE_VERSIONS(sym::Deep, &BuildDescriptor::step, &Deep, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::Mark, &BuildDescriptor::step, &MarkBase, &MarkOwn);
XRT_GUEST_ROUTINE(sym::Walk, Walk);
ORVANE_ROUTINE_VERSIONS(sym::Late, &BuildDescriptor::late, &Late, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::Tabled, &BuildDescriptor::late, &Tabled, kNotBuilt);
XRT_GUEST_ROUTINE(sym::Own, Own);
ORVANE_ROUTINE_VERSIONS(sym::Paced, &BuildDescriptor::paced, &Pace, &own::Pace);
ORVANE_ROUTINE_VERSIONS(sym::Resets, &BuildDescriptor::late, &Reset, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::Drain, &BuildDescriptor::step, &Drain<1>, &Drain<2>);
}  // namespace image
"""

# Another file's version of Paced, in a namespace of its own, two functions
# of one name in two namespaces, and bodies that only their own file sees:
# one of an anonymous namespace, one no header names.
OTHER_VERSIONS_OWN = """\
namespace image {
namespace own {
void Pace(GuestContext& c) {}
}  // namespace own
namespace slots {
void Reset(GuestContext& c) {}
}  // namespace slots
void Reset(GuestContext& c) {}
namespace {
void Shown(GuestContext& c) {}
}  // namespace
void Unheaded(GuestContext& c) {}
ORVANE_ROUTINE_VERSIONS(sym::Shown, &BuildDescriptor::late, &Shown, kNotBuilt);
ORVANE_ROUTINE_VERSIONS(sym::Unheaded, &BuildDescriptor::late, &Unheaded, kNotBuilt);
}  // namespace image
"""


class UnreachedCallsTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.root = self.dir.name
        self.write("image/symbols.map", MAP)
        self.write("image/code/run.cpp", SOURCE)
        self.write("image/code/versions.cpp", VERSIONS)
        self.write("image/code/other_step.cpp", OTHER_STEP)
        self.write("image/code/starters.cpp", STARTERS)
        self.write("image/code/reasons.cpp", REASONS)
        self.write("image/code/embers.h", EMBERS_HEADER)
        self.write("image/code/embers.cpp", EMBERS)
        self.write("image/code/spores.cpp", SPORES)
        self.write("image/code/lanterns.h", LANTERNS_HEADER)
        self.write("image/code/lanterns.cpp", LANTERNS)
        self.write("image/code/pings.h", PINGS_HEADER)
        self.write("image/code/pings_a.cpp", PINGS_A)
        self.write("image/code/pings_b.cpp", PINGS_B)
        self.write("image/code/picks.cpp", PICKS)
        self.write("image/code/members.cpp", MEMBERS)
        self.write("image/code/pools.cpp", POOLS)
        self.write("image/code/presets.cpp", PRESETS)
        self.write("image/tests/run_test.cpp", "void T(GuestContext& c) { c.Call(sym::TestOnly); }\n")
        self.write("registered.txt", "first Called\nfirst Registered\nfirst FirstVersion 0\nfirst Shared 0\n"
                                     "first Unused\nfirst Placed\nfirst TailRoutine\nfirst Handled\n"
                                     "first RuntimeOnly\nsecond Called\nsecond Registered\nsecond Shared 1\n"
                                     "second SecondOnly\nsecond TailCallee\nsecond Placed\n"
                                     "first Starter32\nfirst Homing 0\nsecond Homing 1\nfirst VolleyStarter\n"
                                     "first SetField\nfirst SelfInit\nfirst Unfound\nsecond TaggedInit\n"
                                     "first Lost\nfirst LostFirst\nfirst Owned\nfirst Trimmed\nfirst Fade\nfirst Defeat\nfirst Hit\nfirst HitEntry\n"
                                     "first RingInit\nfirst RingBurst\nfirst OrbitInit\nfirst OrbitKeeper\n"
                                     "first LoopA\nfirst LoopB\nfirst LoopBurst\nsecond Fade\nfirst Drift\nfirst Spark\n"
                                     "first Mode 0\nfirst Glow\nfirst FlareTask\nfirst FlareInit\n"
                                     "first Fizzle\nsecond Fizzle\nfirst Reply\nfirst Command\nfirst Glowing\n"
                                     "first Cinder\nfirst Smoulder\nfirst Wick\nfirst Snuff\n"
                                     "first SporeDrop\nsecond SporePlant\nfirst MouldPlant\n"
                                     "first ClearState\nsecond ClearState\nfirst StartModule\nsecond StartModule\n"
                                     "first Launch\nfirst KillTasks5\nfirst KillTasks30\nfirst KillAll\n"
                                     "first PresetA\nfirst PresetB\nsecond PresetA\nfirst AccessorA\n")
        # The first library's descriptor has the pool that Step returns by,
        # and the start with events.
        self.descriptors = [self.write(f"{name}.descriptor.cpp", f"    .pool = PoolVersion::{pool},\n"
                                                                 f"    .start = StartVersion::{start},\n")
                            for name, pool, start in (("first", "kCommon", "kWithEvents"),
                                                      ("second", "kBase", "kWithoutEvents"))]
        # The first library's address file places Placed, Unbuilt (which it
        # doesn't register) and Starter32 by another name, the second's
        # nothing.
        self.addresses = [self.write(f"{name}.addresses", f"range 82000000 10000 20000\n{placed}")
                          for name, placed in (("first", "Placed 82000100\nUnbuilt 82000200\n"
                                                         "StarterAlias 82000300\n"), ("second", ""))]
        self.lists = [os.path.join(self.root, "first.txt"), os.path.join(self.root, "second.txt")]
        self.routine_lists = [os.path.join(self.root, "first_routines.txt"),
                              os.path.join(self.root, "second_routines.txt")]
        self.address_lists = [os.path.join(self.root, "first_addresses.txt"),
                              os.path.join(self.root, "second_addresses.txt")]

    def tearDown(self):
        self.dir.cleanup()

    def write(self, name, text):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def run_script(self, *args, lists=None):
        return subprocess.run([sys.executable, SCRIPT, *args, "--image", "image", "--libraries", "first,second",
                               "--lists", *(lists or self.lists)], capture_output=True, text=True)

    def listed(self, path):
        with open(path, encoding="utf-8") as f:
            return {line.split()[0] for line in f if line.strip() and not line.startswith("#")}

    def make_lists(self, *addresses):
        result = self.run_script("list", "--map", os.path.join(self.root, "image/symbols.map"),
                                 "--sources", os.path.join(self.root, "image"),
                                 "--registered", os.path.join(self.root, "registered.txt"),
                                 "--routine-lists", *self.routine_lists, "--other-version-lists",
                                 *(os.path.join(self.root, f"{name}_other.txt") for name in ("first", "second")),
                                 "--address-lists", *self.address_lists, "--descriptors", *self.descriptors,
                                 "--entries", "Command", "StartModule", *addresses)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def test_lists_only_code_reached_outside_registrations_tests_comments_and_literals(self):
        result = self.make_lists()
        both, first = ("first", "second"), ("first",)
        cases = [
            # An alias is listed under the name the map defines; a macro's
            # call is a reach, a macro's registration, a comment, a literal,
            # data and a test are not.
            ("MacroCalled", both), ("Named", both), ("Commented", ()), ("Quoted", ()), ("TestOnly", ()),
            # A version's body reaches only where the library runs that
            # version, and so does what only it calls, however deep.
            ("FirstOnlyCallee", first), ("HelperCallee", first), ("TailCallee", first),
            ("SecondCallee", ("second",)),
            # A function handed on by a body runs where the body does; a
            # body called as a function runs there too, registered or not.
            ("HandedCallee", first), ("OnlySecondCallee", both),
            # A name reaches its own file's function, not another file's.
            ("OwnStepCallee", first), ("OtherStepCallee", ()),
            # A body runs where a routine of it is registered, named or not;
            # a table and a class run everywhere; a declaration is no use, and
            # a function nothing runs names nothing.
            ("UnusedCallee", both), ("TabledCallee", both), ("ClassedCallee", both), ("DeclaredCallee", ()),
            # A class's destructor runs where the class is named.
            ("DestroyedCallee", both),
            # A template that nothing names runs nowhere, whatever types its
            # parameters have.
            ("IdleCallee", ()),
            # A template's body runs where it is registered, written in
            # parentheses with its commas or as a version of a table; a
            # symbol or a function passed as a registration's template
            # argument runs where the registration does.
            ("StarterRun", first), ("FirstHomingCallee", first), ("SecondHomingCallee", ("second",)),
            ("VolleyTask", first), ("WrappedCallee", first),
            # An init's own work tag reaches it nowhere; another routine's
            # naming it does, where that routine runs.
            ("SelfInit", ("second",)),
            # A function whose first statement returns by the library's
            # descriptor reaches nothing after it there.
            ("GuardedCallee", first),
            # A macro is its own file's, from its #define to its #undef, or
            # that of a header the file includes.
            ("PingA", both), ("PingB", both), ("PingLater", both), ("PingShared", both),
            # A class's constant reaches its routine only where code names
            # it, through a template's parameter where the registration's
            # template argument binds that to the class.
            ("SporeGrow", ("second",)), ("MouldGrow", first), ("SporeWilt", ()),
            # RunVersion runs only the version that the library's descriptor
            # picks: the first library's start clears its events.
            ("EventsCleared", first),
            # A member's name is no free function's: called through an object
            # (`p.Start(c)`), declared or called by a class, a template's
            # parameter.
            ("FreeStartCallee", ()), ("FreeDrawCallee", ()), ("FreeShotCallee", ()),
            # A constant runs where the code that names it runs.
            ("ConstStarted", ("second",)),
            # A table of the symbols that the code registers reaches none of
            # them.
            ("PresetB", ()), ("AccessorA", ()),
        ]
        listed = [self.listed(path) for path in self.lists]
        for symbol, libraries in cases:
            with self.subTest(symbol):
                self.assertEqual(tuple(name for name, found in zip(both, listed) if symbol in found), libraries)
        self.assertIn("first 23, second 16", result.stdout)
        with open(self.lists[0], encoding="utf-8") as f:
            self.assertRegex(f.read(), r"(?m)^FirstOnlyCallee \S*image/code/run\.cpp$")

    def test_lists_the_routines_registered_that_nothing_reaches_or_places_with_what_the_code_shows(self):
        result = self.make_lists("--addresses", *self.addresses)
        cases = [
            # Reached by symbol (Called), placed by the library's address
            # (Placed in the first), registered nowhere (Commented): not listed.
            ("first", "Registered", None), ("first", "FirstVersion", None), ("first", "Shared", None),
            ("first", "Unused", "its body runs at Placed too, which the code reaches or an address places"),
            # A plain call of a body, or of the function a body wraps, from
            # code that runs; from code that runs only from routines nothing
            # reaches (Shared, HitEntry, RingInit), or that only reach each
            # other (LoopA, LoopB), or after a first statement that returns by the
            # library's descriptor: what keeps that code from running.
            ("first", "TailRoutine", "runs as a plain call of its body from versions.cpp, in code that runs nowhere "
                                     "in this library: it runs only from routines unreached here too, Shared"),
            ("first", "Handled", "runs as a plain call of its body from versions.cpp, in code that runs nowhere "
                                 "in this library: it runs only from routines unreached here too, Shared"),
            ("first", "Lost", "runs as a plain call of the function its body wraps from reasons.cpp"),
            # A wrapper that converts its argument through nested templates.
            ("first", "Drift", "runs as a plain call of the function its body wraps from reasons.cpp"),
            # A wrapper that hands on, after its argument, what it works out
            # from it.
            ("first", "Owned", "runs as a plain call of the function its body wraps from reasons.cpp"),
            ("first", "Trimmed", None),
            ("first", "LostFirst", None),
            ("first", "Defeat", "runs as a plain call of its body from reasons.cpp, in code that runs nowhere in "
                                "this library: it runs only from routines unreached here too, HitEntry"),
            ("first", "Hit", "runs as a plain call of its body from reasons.cpp, in code that runs nowhere in "
                             "this library: it runs only from routines unreached here too, HitEntry"),
            ("first", "HitEntry", None),
            ("first", "RingBurst", "runs as a plain call of its body from reasons.cpp, in code that runs nowhere in "
                                   "this library: it runs only from routines unreached here too, RingInit"),
            # An init whose work tag is in a helper that only it runs, however
            # deep, is reached by nothing; a helper that another routine runs
            # too reaches the init whose tag it writes.
            ("first", "RingInit", None), ("first", "OrbitKeeper", None),
            ("first", "LoopBurst", "runs as a plain call of its body from reasons.cpp, in code that runs nowhere in "
                                   "this library: it runs only from routines that nothing but they themselves "
                                   "reach, LoopA, LoopB"),
            ("first", "Fade", "runs as a plain call of its body from reasons.cpp, in code that runs nowhere in "
                              "this library: Step returns before it, pool being kCommon"),
            ("second", "Fade", "runs as a plain call of its body from reasons.cpp"),
            ("first", "Fizzle", "runs as a plain call of its body from reasons.cpp, in code that runs nowhere in "
                                "this library: Step returns before it, pool being kCommon"),
            ("second", "Fizzle", "runs as a plain call of its body from reasons.cpp"),
            # A table that only another library's version reads makes
            # nothing live.
            ("first", "Spark", "runs as a plain call of its body from reasons.cpp, in code that runs nowhere in "
                               "this library: only code that this library doesn't run reads kVolleys"),
            ("first", "Mode", None),
            # A table or a constant runs only where live code reads it, so
            # code that only unreached routines read runs nowhere, from them.
            ("first", "Glow", "runs as a plain call of its body from reasons.cpp, in code that runs nowhere in "
                              "this library: it runs only from routines unreached here too, FlareInit"),
            ("first", "FlareInit", None),
            # The image's entry is live, and listed; so is a table of another
            # file that a header declares, where live code reads it (and not
            # where only the header declares it).
            ("first", "Reply", "runs as a plain call of its body from reasons.cpp"), ("first", "Command", None),
            ("first", "Glowing", "runs as a plain call of its body from embers.cpp"),
            ("first", "Cinder", "runs as a plain call of its body from embers.cpp, in code that runs nowhere in "
                                "this library: it runs only from routines unreached here too, Smoulder"),
            ("first", "Smoulder", None),
            # A function's declaration that names a class makes nothing live.
            ("first", "Wick", "runs as a plain call of its body from lanterns.h, in code that runs nowhere in this "
                              "library: it runs only from routines unreached here too, Snuff"),
            ("first", "Snuff", None),
            ("first", "SporeDrop", None), ("first", "MouldPlant", None), ("second", "SporePlant", None),
            ("first", "RuntimeOnly", "the runtime registers this routine of the console's libraries in every image; "
                                     "the code never calls it"),
            # Reached by its own work tag only: listed, with the code of the
            # library that does name it; registered by the code with no body
            # found: not the console's, nothing the code shows.
            ("first", "SelfInit", "only code that other libraries run names it (second)"), ("first", "Unfound", None),
            ("first", "VolleyStarter", None), ("first", "SetField", None), ("first", "Homing", None),
            ("second", "TaggedInit", None), ("second", "Homing", None),
            ("second", "Registered", None), ("second", "Shared", None), ("second", "SecondOnly", None),
            ("second", "TailCallee", "only code that other libraries run names it (first)"),
            ("second", "Placed", "only its address reaches it, which first place and this library doesn't"),
            # The version that RunVersion picks by the library's descriptor:
            # the second library's start doesn't clear its state; the start
            # is an entry.
            ("first", "ClearState", "runs as a plain call of its body from picks.cpp"), ("second", "ClearState", None),
            ("first", "StartModule", None), ("second", "StartModule", None), ("first", "Launch", None),
            # A call of a template's instance calls only that instance's body.
            ("first", "KillTasks30", "runs as a plain call of its body from pools.cpp, in code that runs nowhere in "
                                     "this library: it runs only from routines unreached here too, KillAll"),
            ("first", "KillTasks5", None), ("first", "KillAll", None),
            # A table's entries registered by the code: each its own instance
            # of the body, reached only by its address.
            ("first", "PresetA", None), ("first", "PresetB", None), ("second", "PresetA", None),
            ("first", "AccessorA", None),
        ]
        for k, library in enumerate(("first", "second")):
            with open(self.routine_lists[k], encoding="utf-8") as f:
                listed = dict((line.rstrip("\n").split(" ", 1) + [None])[:2]
                              for line in f if line.strip() and not line.startswith("#"))
            expected = {name: reason for where, name, reason in cases if where == library}
            with self.subTest(library):
                self.assertEqual(listed, expected)
        self.assertIn("unreached routines of image image: first 48, second 13", result.stdout)

    def test_lists_the_routine_addresses_placed_where_the_library_registers_no_routine(self):
        cases = [
            # The address files: the first places Placed and Starter32 (by
            # another of its names), which it registers, and Unbuilt, which
            # it doesn't; the second places nothing.
            ("address files", ("--addresses", *self.addresses), [["Unbuilt 0x82000200"], []]),
            # The map's own addresses, for an image of one build.
            ("map", (), [["Unbuilt 0x00008300"], ["Unbuilt 0x00008300"]]),
        ]
        for name, addresses, expected in cases:
            with self.subTest(name):
                self.make_lists(*addresses)
                listed = []
                for path in self.address_lists:
                    with open(path, encoding="utf-8") as f:
                        listed.append([line.strip() for line in f if line.strip() and not line.startswith("#")])
                self.assertEqual(listed, expected)

    def test_lists_the_bodies_called_by_name_where_the_library_runs_another_version(self):
        self.write("versions/symbols.map", OTHER_VERSIONS_MAP)
        self.write("versions/code/flow.cpp", OTHER_VERSIONS_FLOW)
        self.write("versions/code/own.cpp", OTHER_VERSIONS_OWN)
        self.write("versions/code/own.h", "namespace image { namespace own { void Pace(GuestContext& c); }\n"
                                          "namespace slots { void Reset(GuestContext& c); }\n"
                                          "void Reset(GuestContext& c); }\n")
        registered = self.write("versions_registered.txt",
                                "first Step 0\nfirst Deep 0\nfirst Walk\nfirst Late 0\nfirst Tabled 0\nfirst Own\n"
                                "first Paced 0\nfirst Shown 0\nfirst Unheaded 0\nfirst Mark 0\nfirst Resets 0\n"
                                "first Drain 0\nsecond Step 1\nsecond Mark 1\nsecond Walk\nsecond Own\nsecond Paced 1\n"
                                "second Drain 1\n")
        other_lists = [os.path.join(self.root, f"{name}_other.txt") for name in ("first", "second")]
        result = self.run_script("list", "--map", os.path.join(self.root, "versions/symbols.map"),
                                 "--sources", os.path.join(self.root, "versions"), "--registered", registered,
                                 "--routine-lists", *self.routine_lists, "--other-version-lists", *other_lists,
                                 "--address-lists", *self.address_lists)
        self.assertEqual(result.returncode, 0, result.stderr)
        cases = [
            # Shared code that calls the first version's body by name runs it
            # where the second library runs its own version, or none.
            ("second", "Step"),
            # A table runs where code that runs names it.
            ("second", "Late"),
            # A body named as `ns::Name` is that namespace's.
            ("second", "Paced"),
            # A template's instance is a body of its own.
            ("second", "Drain"),
        ]
        # Not listed: a version that runs another of its symbol as a step (Mark);
        # what only a body called in the wrong library calls (Deep); a table
        # nothing names (Tabled); a name brought in by `using`; a body of
        # another file that is in an anonymous namespace (Shown) or that no
        # header names (Unheaded); a function of the registration's name in
        # another namespace than the one the registration stands in (Resets).
        for k, library in enumerate(("first", "second")):
            with open(other_lists[k], encoding="utf-8") as f:
                listed = dict(line.split(None, 1) for line in f if line.strip() and not line.startswith("#"))
            with self.subTest(library):
                self.assertEqual({name: os.path.basename(where.strip()) for name, where in listed.items()},
                                 {name: "flow.cpp" for where, name in cases if where == library})

    def write_lists(self):
        # The first library lists Both and FirstOnly, the second Both.
        self.write("first.txt", "# first: header\n\nBoth a.cpp\nFirstOnly a.cpp\n")
        self.write("second.txt", "# second: header\n\nBoth a.cpp\n")

    def test_check_accepts_the_exact_list_and_refuses_a_missing_or_stale_entry(self):
        self.write_lists()
        cases = [
            ("exact", "# why\nBoth * not described\nFirstOnly first not here\n", 0, ""),
            ("missing", "Both * not described\n", 1,
             "first.txt lists FirstOnly and"),
            ("missing, the line to add", "FirstOnly first x\n", 1, "  Both * <reason>\n"),
            ("stale", "Both * x\nFirstOnly * x\n", 1, "FirstOnly is no longer in second's second.txt"),
            ("no reason", "Both *\nFirstOnly first x\n", 1, "expected '<symbol> <libraries>"),
            ("the reason still to write", "Both * <reason>\nFirstOnly first x\n", 1,
             "Both waits for its reason"),
            ("unknown library", "Both * x\nFirstOnly third x\n", 1, "unknown library 'third'"),
            ("twice", "Both * x\nBoth second y\nFirstOnly first x\n", 1, "Both is listed twice for second"),
        ]
        for name, known, code, message in cases:
            with self.subTest(name):
                result = self.run_script("check", "--known", self.write("known.txt", known))
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)

    # A routine's reason as the lists compute it: the code that calls its body
    # runs nowhere in the first library, from Entry, and runs in the second.
    NOWHERE = ("runs as a plain call of its body from a.cpp, in code that runs nowhere in this library: it runs "
               "only from routines unreached here too, Entry")
    LIVE = "runs as a plain call of its body from a.cpp"

    def write_reasons(self):
        self.write("first.txt", f"# first: header\n\nBurst {self.NOWHERE}\nQuiet\n")
        self.write("second.txt", f"# second: header\n\nBurst {self.LIVE}\n")

    def test_check_refuses_a_reason_whose_computed_root_the_lists_no_longer_give(self):
        self.write_reasons()
        cases = [
            ("as computed", f"Burst first {self.NOWHERE}\nBurst second {self.LIVE}\nQuiet first read\n", 0, ""),
            # A reason of the list maker's own words is not one the lists compute.
            ("own words", "Burst * the burst's own words\nQuiet first read\n", 0, ""),
            ("stale root", f"Burst first {self.NOWHERE[:-len('Entry')]}Start\nBurst second {self.LIVE}\n"
                           "Quiet first read\n", 1, "Burst's reason is not what first's first.txt computes now"),
            ("said to run", f"Burst * {self.LIVE}\nQuiet first read\n", 1,
             f"Burst's reason is not what first's first.txt computes now, '{self.NOWHERE}'"),
            ("said to run nowhere", f"Burst * {self.NOWHERE}\nQuiet first read\n", 1,
             "Burst's reason is not what second's second.txt computes now"),
            # A computed reason where the list now computes none.
            ("said to run where nothing calls it", f"Burst first {self.NOWHERE}\nBurst second {self.LIVE}\n"
                                                   f"Quiet first {self.LIVE}\n", 1,
             "Quiet's reason is one that first's first.txt no longer computes, and it computes none"),
        ]
        for name, known, code, message in cases:
            with self.subTest(name):
                result = self.run_script("check", "--known", self.write("known.txt", known))
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)

    def test_update_and_write_missing_put_the_computed_reason_in_place_of_a_stale_one(self):
        self.write_reasons()
        known = self.write("known.txt", f"# why\nBurst * {self.LIVE}\nQuiet first read\n")
        result = self.run_script("check", "--known", known, "--update", "--write-missing")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(known, encoding="utf-8") as f:
            self.assertEqual(f.read(), f"# why\nBurst second {self.LIVE}\nBurst first {self.NOWHERE}\n"
                                       "Quiet first read\n")
        self.assertEqual(self.run_script("check", "--known", known).returncode, 0)

    def test_update_takes_stale_entries_off_their_lines_and_keeps_the_rest(self):
        self.write_lists()
        known = self.write("known.txt", "# why\nGone * went\nFirstOnly * one reason\nBoth first,second kept\n")
        result = self.run_script("check", "--known", known, "--update")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(known, encoding="utf-8") as f:
            self.assertEqual(f.read(), "# why\nFirstOnly first one reason\nBoth first,second kept\n")
        # A file that also misses an entry keeps failing, with the line to add.
        self.write("known.txt", "Gone * went\nBoth * kept\n")
        result = self.run_script("check", "--known", known, "--update")
        self.assertEqual(result.returncode, 1)
        self.assertIn("  FirstOnly first <reason>", result.stderr)
        with open(known, encoding="utf-8") as f:
            self.assertEqual(f.read(), "Both * kept\n")

    def test_write_missing_adds_the_entries_whose_lists_state_their_reason_in_order(self):
        self.write("first.txt", "# header\n\nAlpha\nBeta runs as a plain call\nDelta runs as a plain call\n")
        self.write("second.txt", "# header\n\nBeta runs as a plain call\nDelta its own reason\n")
        known = self.write("known.txt", "# why\nAlpha first read\nCharlie * went\n")
        result = self.run_script("check", "--known", known, "--update", "--write-missing")
        self.assertEqual(result.returncode, 0, result.stderr)
        with open(known, encoding="utf-8") as f:
            self.assertEqual(f.read(), "# why\nAlpha first read\nBeta * runs as a plain call\n"
                                       "Delta second its own reason\nDelta first runs as a plain call\n")
        # An entry whose list states nothing waits for its reason.
        self.write("known.txt", "Beta * x\nDelta first x\nDelta second y\n")
        result = self.run_script("check", "--known", known, "--write-missing")
        self.assertEqual(result.returncode, 1)
        self.assertIn("  Alpha first <reason>", result.stderr)


if __name__ == "__main__":
    unittest.main()
