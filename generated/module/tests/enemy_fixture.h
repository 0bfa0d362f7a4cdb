#pragma once
// Fixture of the enemy types' tests: an owner object with a zeroed work
// area, a game block with its two player records, a sine table, and a
// sprite drawing double that hands out fresh sprite entries and records
// what was drawn.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

struct DrawnSprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  uint32_t entry;  // 0 when the double drew nothing
};

// The attacker record's two words that a library's hit routines keep as
// the object record's lastHitA and lastHitB.
struct AttackerWords {
  const BuildDescriptor* build;
  uint32_t a, b;
};
const AttackerWords& LibraryAttackerWords(const BuildDescriptor* build);

// A call that a logging double took: the routine's address and its
// argument words.
struct LoggedCall {
  uint32_t routine;
  std::vector<uint32_t> args;
};

// An entry of the game's sine table: trunc(4096 sin(2 pi a / 512)), the
// angle taken modulo 512.
int32_t GameSine(uint32_t a);

class EnemyTest : public ModuleTest {
 protected:
  static constexpr uint32_t kEntryHeader = 0x11000000;
  static constexpr uint32_t kEntryColour = 0x00808080;

  explicit EnemyTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  // The header and colour words of a drawn sprite's entry.
  uint32_t Header(const DrawnSprite& s) { return Peek<uint32_t>(s.entry); }
  uint32_t Colour(const DrawnSprite& s) { return Peek<uint32_t>(s.entry + 48); }
  // The sprites drawn with an id in [first, first + count).
  std::vector<DrawnSprite> DrawnWithIds(uint32_t first, uint32_t count) const;
  // A hit area of `nodes` chained nodes as the list hands it out (node
  // word +48 at 0x7FFF).
  uint32_t NewHitArea(uint32_t nodes);
  // Fills the stack below r1 with a pattern, so that a block the routine
  // under test hands on unzeroed would show it.
  void DirtyStack();

  // The work-block heap, the task managers and the removal lists free
  // again, and the fixture's object neither enlisted nor holding a work
  // area, so that a test can set up one fresh object after another.
  void FreeHeaps();

  // Fills the image's sine table as the game's holds it (GameSine).
  void UseGameSineTable();

  // Runs `release` on `object` while the removal queue is full, with its
  // hit entry `entry` active: the queue takes nothing, and the entry is
  // switched off and loses its hit routine, so that no contact reaches the
  // object's record once it is reused.
  void ExpectFullQueueSwitchesOff(CodeSymbol release, uint32_t object, uint32_t entry);

  // A kill handed to an effect, in the words the six-word link routine
  // takes: the effect, the object's class word, the killer's word, the
  // killer and the object's two free words.
  struct KillLink {
    uint32_t effect, class_word, killer_word, killer, word_b, word_a;
  };
  // The links made since the calls were last cleared are `links`, in the
  // library's form: where its link routine takes two words (the first
  // character's normal module) the effect, the killer's word and the killer
  // alone, elsewhere all six; the other routine is not called.
  void ExpectKillLinks(const std::vector<KillLink>& links);
  // The words a kill link through the target routine passes for `link` in
  // the library's form: all six, or, where the routine links from the
  // killer's word and the killer alone, the effect and those two.
  static std::vector<uint64_t> TargetWordsOf(const KillLink& link);

  // A kill score award in the words of the award that takes three: the
  // object, the hit and the points, read from the first argument registers
  // in the library's form (where the award takes the hit and the points
  // alone, the object is 0).
  struct KillAward {
    uint32_t object, hit, points;
  };
  static KillAward KillAwardOf(uint64_t first, uint64_t second, uint64_t third);

  // A double at `s` that logs `args` argument words (those past r10 from
  // the caller's parameter area) and answers result(), or 0.
  void Log(CodeSymbol s, unsigned args, std::function<uint32_t()> result = {});
  // The logged argument words of the calls of `s`, in order, and their
  // count.
  std::vector<std::vector<uint32_t>> Logged(CodeSymbol s);
  size_t Count(CodeSymbol s) { return Logged(s).size(); }
  // The course the script double hands the object's event routine.
  struct ScriptCourse {
    int32_t speed = 0, angle = 0;
  };
  // The script interpreter double: while the object's script runs (record
  // word +96) it raises the object's event routine (word +76), if it has
  // one, with event 0 and `course` as it stands then; every step reports 1.
  void UseScriptCourseDouble(const ScriptCourse& course);

  // A spawner's call: the spawner, its two arguments, the creation words it
  // found and the record it handed back.
  struct EffectSpawn {
    uint32_t routine, kind;
    int32_t depth, x, y;
    uint32_t number_word, kind_word, record;
  };
  // Doubles of `spawners`: each call is kept in effect_spawns_ and handed a
  // fresh record of `record_size` bytes, or 0 while spawners_full_ is set.
  void UseSpawnerDoubles(std::initializer_list<CodeSymbol> spawners, uint32_t record_size = 200);
  std::vector<EffectSpawn> SpawnsOf(CodeSymbol spawner) const;

  // The game mode word and the player-state byte of the game block.
  void SetMode(uint32_t mode, bool state_byte = true) {
    SetGameWord(84, mode);
    Poke<uint8_t>(game_block_ + 144, state_byte ? 1 : 0);
  }
  // Runs an init on the fixture's object; its work area.
  uint32_t Init(CodeSymbol init) {
    Call(init, object_);
    return Peek<uint32_t>(object_ + 2304);
  }
  // A fresh object set up by `init` (the heaps freed first); work_ is its
  // work area.
  void InitFresh(CodeSymbol init) {
    FreeHeaps();
    work_ = Init(init);
  }
  // Runs `init` twice: with no room in the work-block heap (heap true) and
  // with no hit entry (heap false), each time on an object whose update
  // word is 0x1111. The object leaves at once: it is enlisted for removal,
  // no script starts and the update word stands. `check(heap)` holds the
  // unit's own checks.
  void ExpectInitLeavesAtOnce(const std::function<void()>& init, const std::function<void(bool heap)>& check = {});
  // The hit list double: a fresh hit area of as many nodes as asked for, or
  // none while entry_fails_.
  void UseHitEntryDouble();
  // Doubles of units' event routines that keep the course they are handed
  // (speed and direction) as words +20 and +24 of the unit's work area and
  // answer 1.
  void UseCourseKeepingEvents(std::initializer_list<CodeSymbol> events);
  // Words of a work area.
  uint32_t W(uint32_t work, uint32_t offset) { return Peek<uint32_t>(work + offset); }
  int32_t SW(uint32_t work, uint32_t offset) { return static_cast<int32_t>(W(work, offset)); }
  void SetW(uint32_t work, uint32_t offset, uint32_t value) { Poke<uint32_t>(work + offset, value); }
  // The seed after `n` draws or inline steps from `seed`.
  static uint32_t Steps(uint32_t seed, int n) {
    for (int i = 0; i < n; ++i) seed = NextSeed(seed);
    return seed;
  }
  // The value of RandomInt(n) drawn from `seed`, advancing it.
  static uint32_t Draw(uint32_t& seed, uint32_t n) {
    seed = NextSeed(seed);
    return (seed >> 16) % (n + 1);
  }

  // Words of the work area and of the game block.
  uint32_t WorkWord(uint32_t offset) { return Peek<uint32_t>(work_ + offset); }
  void SetWorkWord(uint32_t offset, uint32_t value) { Poke<uint32_t>(work_ + offset, value); }
  int32_t W(uint32_t offset) { return static_cast<int32_t>(WorkWord(offset)); }
  void SetW(uint32_t offset, int32_t value) { SetWorkWord(offset, static_cast<uint32_t>(value)); }
  void SetGameWord(uint32_t offset, uint32_t value) { Poke<uint32_t>(game_block_ + offset, value); }
  // The game block's play mode word, which lets the phase and block enemies
  // be defeated while it is not 0.
  void SetDefeatSwitch(uint32_t value) { SetGameWord(328 - Build().late_words_shift, value); }
  uint32_t PlayerRecord(uint32_t number) { return game_block_ + (number == 0 ? 1452 : 1648); }

  uint32_t object_ = 0, work_ = 0, game_block_ = 0;
  std::vector<DrawnSprite> drawn_;
  std::vector<LoggedCall> log_;
  bool draw_fails_ = false;   // the double then draws nothing
  bool entry_fails_ = false;  // the hit list double then hands out none
  std::vector<EffectSpawn> effect_spawns_;
  bool spawners_full_ = false;
};

}  // namespace orvane::module
