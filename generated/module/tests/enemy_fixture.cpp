/*
 * Builds the simulated game memory that enemy tests run in, and replaces chosen game routines with
 * doubles that record their arguments and return controllable results. The constructor links the
 * game block, the first object and its work area, then fills the sine table. A test installs the
 * doubles it needs, calls the routine under test, and reads back the recorded draws, spawns and
 * calls. Failure flags are read when a double runs, so a test can switch them between calls. The
 * expectation helpers choose argument layouts from the build descriptor.
 */
#include "generated/module/tests/enemy_fixture.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "xrt/kit/args.h"

namespace orvane::module {

const AttackerWords& LibraryAttackerWords(const BuildDescriptor* build) {
  // Static, because the function hands back a reference that has to outlive the call.
  static const std::vector<AttackerWords> rows = {
      {&kSelaRuzareraBuild, 176, 164},   {&kSelaNormalBuild, 184, 168},     {&kTamoRuzareraBuild, 176, 164},
      {&kTamoNormalBuild, 176, 164},     {&kAmbrelRuzareraBuild, 196, 184}, {&kAmbrelNormalBuild, 196, 184},
      {&kVostikRuzareraBuild, 176, 164}, {&kVostikNormalBuild, 176, 164},
  };
  return LibraryRow(rows, build);
}

EnemyTest::EnemyTest(const BuildDescriptor& build) : ModuleTest(build) {
  game_block_ = Alloc(2048);
  SetWord(sym::GameBlockPointer, game_block_);
  object_ = Addr(sym::ObjectTable);
  Poke<uint32_t>(object_, 1);
  work_ = Alloc(26500);  // the largest work area of the types tested
  // Routines find the work area through this object word; the event doubles below follow it too.
  Poke<uint32_t>(object_ + 2304, work_);
  // A sine table of 16.16 values, as the game's.
  for (uint32_t a = 0; a < 512; ++a) {
    const double s = std::sin(2 * std::numbers::pi * a / 512);
    // The signed cast keeps the negative half in two's complement: entry 128 is 65536, entry 384
    // is 0xFFFF0000.
    SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s * 65536))), a);
  }
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& c, uint8_t*) {
    DrawnSprite s{static_cast<uint32_t>(c.r3), static_cast<int32_t>(c.r4), static_cast<int32_t>(c.r5),
                  static_cast<uint32_t>(c.r6), 0};
    // A failed draw is still recorded, with entry 0, and the caller gets 0 back.
    if (!draw_fails_) {
      s.entry = Alloc(52);
      Poke<uint32_t>(s.entry, kEntryHeader);
      Poke<uint32_t>(s.entry + 48, kEntryColour);
    }
    drawn_.push_back(s);
    c.r3 = s.entry;
  });
}

// Scales to 4096 and cuts toward zero, so angles 1 and 511 give 50 and -50, where rounding down
// would give -51. The mask wraps the angle: 640 reads as 128 and gives 4096.
int32_t GameSine(uint32_t a) {
  return static_cast<int32_t>(std::trunc(4096 * std::sin(2 * std::numbers::pi * (a & 511) / 512)));
}

// Empties the block map, the task array and both removal lists, and cuts the object's links into
// them. work_ keeps its old address, but the object no longer points there, so a test needing a
// work area must have one linked again.
void EnemyTest::FreeHeaps() {
  std::memset(HostOf(Addr(sym::WorkBlockMap)), 0, 1500);
  std::memset(HostOf(Addr(sym::TaskManagerArray)), 0, 88480);
  Poke<uint32_t>(object_ + 112, 0);
  Poke<uint32_t>(object_ + 2304, 0);
  SetWord(sym::RemovalCount, 0);
  SetWord(sym::HitRemovalCount, 0);
}

// Overwrites the constructor's table, whose full scale is 65536, with GameSine's 4096, so expected
// values must use the matching scale.
void EnemyTest::UseGameSineTable() {
  for (uint32_t a = 0; a < 512; ++a) SetWord(sym::SineTable512, static_cast<uint32_t>(GameSine(a)), a);
}

void EnemyTest::UseSpawnerDoubles(std::initializer_list<CodeSymbol> spawners, uint32_t record_size) {
  for (CodeSymbol spawner : spawners) {
    RegisterRoutine(ThisImage(), spawner, [this, spawner, record_size](PPCContext& c, uint8_t*) {
      // The creation words are shared by the spawners, so they are copied at the moment of the
      // call, before a later spawn can overwrite them.
      const uint32_t creation = Addr(sym::CreationWords);
      const EffectSpawn s{Addr(spawner),
                          static_cast<uint32_t>(c.r3),
                          static_cast<int32_t>(c.r4),
                          Peek<int32_t>(creation),
                          Peek<int32_t>(creation + 8),
                          Peek<uint32_t>(creation + 12),
                          Peek<uint32_t>(creation + 16),
                          spawners_full_ ? 0 : Alloc(record_size)};
      // Recorded even when the spawners are full; record is then 0, which is also what the caller
      // receives.
      effect_spawns_.push_back(s);
      c.r3 = s.record;
    });
  }
}

std::vector<EnemyTest::EffectSpawn> EnemyTest::SpawnsOf(CodeSymbol spawner) const {
  std::vector<EffectSpawn> out;
  for (const EffectSpawn& s : effect_spawns_) {
    if (s.routine == ThisImage().Address(spawner)) out.push_back(s);
  }
  return out;
}

// Holds the course by reference: it must outlive the double, and a test may change speed or angle
// between updates.
void EnemyTest::UseScriptCourseDouble(const ScriptCourse& course) {
  RegisterRoutine(ThisImage(), sym::ScriptInterpreter, [this, &course](PPCContext& c, uint8_t* base) {
    const auto object = static_cast<uint32_t>(c.r3);
    const uint32_t event = Peek<uint32_t>(object + 76);
    // The event runs only while both its address and the word at +96 are nonzero.
    if (event != 0 && Peek<uint32_t>(object + 96) != 0) {
      GuestContext g{c, base, ThisImage()};
      g.Call<uint32_t>(event, 0u, static_cast<uint32_t>(course.speed), static_cast<uint32_t>(course.angle), 0u, object);
    }
    // Set after the event, whose own return value would otherwise remain in r3.
    c.r3 = 1;
  });
}

// Runs init twice, first with the work allocation returning 0, then with the hit entry refused.
// The second pass depends on the double from UseHitEntryDouble, which reads entry_fails_. check
// receives true for the allocation pass.
void EnemyTest::ExpectInitLeavesAtOnce(const std::function<void()>& init, const std::function<void(bool)>& check) {
  for (bool heap : {true, false}) {
    SCOPED_TRACE(heap ? "no room" : "no hit entry");
    ClearCalls();
    entry_fails_ = !heap;
    // A marker that must survive, showing that init left before writing this word.
    Poke<uint32_t>(object_ + 64, 0x1111);
    if (heap) RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& c, uint8_t*) { c.r3 = 0; });
    init();
    // Puts the module's own allocator back, so the second pass gets past the allocation and
    // reaches the hit entry.
    if (heap) UseModuleRoutine(sym::AllocWorkBlocks);
    entry_fails_ = false;
    EXPECT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
    EXPECT_TRUE(CallsOf(sym::ScriptInterpreter).empty());
    EXPECT_EQ(Peek<uint32_t>(object_ + 64), 0x1111u);
    if (check) check(heap);
  }
}

void EnemyTest::UseHitEntryDouble() {
  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& c, uint8_t*) {
    c.r3 = entry_fails_ ? 0 : NewHitArea(static_cast<uint32_t>(c.r3));
  });
}

void EnemyTest::UseCourseKeepingEvents(std::initializer_list<CodeSymbol> events) {
  for (CodeSymbol event : events) {
    RegisterRoutine(ThisImage(), event, [this](PPCContext& c, uint8_t*) {
      // The fifth argument, r7, is the object, matching the order in which the script course
      // double calls its event. Going through the object rather than work_ also finds a work area
      // that init allocated.
      const uint32_t work = Peek<uint32_t>(static_cast<uint32_t>(c.r7) + 2304);
      Poke<uint32_t>(work + 20, static_cast<uint32_t>(c.r4));
      Poke<uint32_t>(work + 24, static_cast<uint32_t>(c.r5));
      c.r3 = 1;
    });
  }
}

std::vector<DrawnSprite> EnemyTest::DrawnWithIds(uint32_t first, uint32_t count) const {
  std::vector<DrawnSprite> out;
  for (const DrawnSprite& s : drawn_) {
    if (s.id >= first && s.id < first + count) out.push_back(s);
  }
  return out;
}

uint32_t EnemyTest::NewHitArea(uint32_t nodes) {
  const uint32_t entry = Alloc(40);
  uint32_t previous = 0;
  for (uint32_t k = 0; k < nodes; ++k) {
    const uint32_t node = Alloc(100);
    Poke<uint32_t>(node + 48, 0x7FFF);
    // The first node hangs from entry +28, each later one from the first word of the node before
    // it. Two nodes give entry +28 = A and A +0 = B; zero nodes leave the entry without a link.
    Poke<uint32_t>(previous ? previous : entry + 28, node);
    previous = node;
  }
  return entry;
}

void EnemyTest::Log(CodeSymbol s, unsigned args, std::function<uint32_t()> result) {
  RegisterRoutine(ThisImage(), s, [this, s, args, result](PPCContext& c, uint8_t* b) {
    // Copied before r3 is overwritten with the result.
    const uint64_t regs[8] = {c.r3, c.r4, c.r5, c.r6, c.r7, c.r8, c.r9, c.r10};
    LoggedCall call{Addr(s), {}};
    for (unsigned i = 0; i < args; ++i) {
      call.args.push_back(
          static_cast<uint32_t>(i < 8 ? regs[i] : xrt::LoadBE<uint64_t>(b, xrt::kit::detail::StackSlot(c, i))));
    }
    // Logged before result runs, so a result function that looks at the log already finds this
    // call. Without one the routine returns 0.
    log_.push_back(call);
    c.r3 = result ? result() : 0;
  });
}

std::vector<std::vector<uint32_t>> EnemyTest::Logged(CodeSymbol s) {
  std::vector<std::vector<uint32_t>> out;
  for (const LoggedCall& call : log_) {
    if (call.routine == Addr(s)) out.push_back(call.args);
  }
  return out;
}

// Fills the 4096 bytes below the stack pointer with a nonzero pattern, so a routine that reads a
// local it never set gets junk instead of a convenient zero. Call it just before the routine under
// test.
void EnemyTest::DirtyStack() {
  const auto sp = static_cast<uint32_t>(ctx().r1);
  for (uint32_t a = sp - 4096; a < sp; a += 4) Poke<uint32_t>(a, 0xA5A5A5A5);
}

void EnemyTest::ExpectFullQueueSwitchesOff(CodeSymbol release, uint32_t object, uint32_t entry) {
  const uint32_t full = Build().sprite_list_entries;
  Poke<uint32_t>(entry + 8, 1);
  // The handler word must start nonzero, or the final check for 0 would prove nothing. The count
  // is left at full, so a later release needs it reset.
  ASSERT_NE(Peek<uint32_t>(entry + 32), 0u);
  SetWord(sym::HitRemovalCount, full);
  Call(release, object);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), full);
  EXPECT_EQ(Peek<uint32_t>(entry + 8), 0u);
  EXPECT_EQ(Peek<uint32_t>(entry + 32), 0u);
}

// Where the score comes from the report, the first word is 0, the others move up one place and
// third is dropped: 5, 7, 9 gives 0, 5, 7 instead of 5, 7, 9.
EnemyTest::KillAward EnemyTest::KillAwardOf(uint64_t first, uint64_t second, uint64_t third) {
  if (Build().kill_score_from_report) return {0, static_cast<uint32_t>(first), static_cast<uint32_t>(second)};
  return {static_cast<uint32_t>(first), static_cast<uint32_t>(second), static_cast<uint32_t>(third)};
}

std::vector<uint64_t> EnemyTest::TargetWordsOf(const KillLink& l) {
  // The short form leaves out the class word and the two last-hit words; in the long form word_b
  // comes before word_a.
  if (Build().object_target == ObjectTargetVersion::kSwitchAndPlayer) return {l.effect, l.killer_word, l.killer};
  return {l.effect, l.class_word, l.killer_word, l.killer, l.word_b, l.word_a};
}

// Compares the links in call order and number, and requires that the other build's link routine
// was not called. An empty list therefore expects no links at all.
void EnemyTest::ExpectKillLinks(const std::vector<KillLink>& links) {
  const bool two_words = Build().target_link == TargetLinkVersion::kTwoWords;
  EXPECT_EQ(CallsOf(two_words ? sym::SetObjectTarget : sym::SetObjectTargetTwoWords).size(), 0u);
  std::vector<std::vector<uint64_t>> made;
  for (const auto& call : CallsOf(two_words ? sym::SetObjectTargetTwoWords : sym::SetObjectTarget)) {
    // Takes only the registers the routine uses as arguments, three or six, since the rest may
    // hold leftovers.
    made.emplace_back(call.r, call.r + (two_words ? 3 : 6));
  }
  std::vector<std::vector<uint64_t>> expected;
  for (const KillLink& l : links) {
    expected.push_back(
        two_words ? std::vector<uint64_t>{l.effect, l.killer_word, l.killer}
                  : std::vector<uint64_t>{l.effect, l.class_word, l.killer_word, l.killer, l.word_b, l.word_a});
  }
  EXPECT_EQ(made, expected);
}

}  // namespace orvane::module
