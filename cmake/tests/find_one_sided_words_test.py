#!/usr/bin/env python3
"""The check of the module's one-sided words on a small tree of module code
over the kit's own headers: what counts as a read, a write and both, a view
over a placed symbol, and the check's ways of failing."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

CMAKE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ROOT = os.path.dirname(CMAKE)
SCRIPT = os.path.join(CMAKE, "find_one_sided_words.py")

MAP = """\
code HandOn       -
code Launch       -
data BaseMark     - 4
data CommonMark   - 4
data BaseTable    - 8
data Counter      - 4
data Table        - 16
alias TableAlias  Table
data Status       - 16
data Handed       - 4
data Idle         - 4
data Tally        - 4
data TimerMoving  - 4
data TimerStill   - 4
data Levels       - 8
data PlanTable    - 8
data Pool         - 16
data Panel        - 8
data SlotFirst    - 8
data SlotSecond   - 8
data RingRead     - 4
data RingWrite    - 4
data MarkA        - 4
data ShotTimer    - 4
data Rows         - 8
data SceneWork    - 8
data Deck         - 12
"""
ADDRESSES = """\
range 0x82000000 0x1000 0x10000
Status 0x82008000
Pool 0x82008010
Panel 0x82008020
Rows 0x82008030
SceneWork 0x82008040
Deck 0x82008050
"""

HEADER = """\
#pragma once
#include <cstring>
#include "symbols.h"
#include "xrt/kit/routine.h"

namespace orvane::module {
using namespace xrt::kit;

// The status block, placed: its hold word is written and never read, its
// mode word read and never written; its counter both.
struct StatusView {
  be<uint32_t> hold;
  be<uint32_t> mode;
  be<uint32_t> counter;
  uint8_t spare[4];
};

inline be<uint32_t>& Word(const GuestContext& c, DataSymbol symbol, uint32_t index = 0) {
  return *gp<be<uint32_t>>(c.Address(symbol) + index * 4);
}
inline StatusView& Status(const GuestContext& c) { return *c.Data<StatusView>(sym::Status); }

// A view class over a pool that keeps the pool's shape, a table's row, by
// value: the shape is none of the pool's words.
struct Shape {
  DataSymbol pool;
  uint32_t slots;
};
inline constexpr Shape kShape{sym::Pool, 3};
class PoolView {
 public:
  PoolView(const Shape& shape, uint32_t address) : shape_(shape), address_(address) {}
  Shape shape() const { return shape_; }
  be<uint32_t>& slot(uint32_t i) const { return *gp<be<uint32_t>>(address_ + 4 * i); }
  uint8_t* bytes() const { return gp<uint8_t>(address_).get(); }

 private:
  Shape shape_;
  uint32_t address_;
};
inline PoolView PoolOf(const GuestContext& c, const Shape& shape) { return PoolView(shape, c.Address(shape.pool)); }

// A placed deck of two cards and a link, read and cleared whole: the clear
// writes the cards' words too, not those of the record the link points at.
struct CardView {
  be<uint32_t> face;
};
struct TrayView {
  be<uint32_t> depth;
};
struct DeckView {
  CardView cards[2];
  be_gp<TrayView> tray;
};

void Step(GuestContext& c);
}  // namespace orvane::module

// A routine whose steps differ by library: the library's version picks the
// body its symbol runs.
#define ORVANE_ROUTINE_VERSIONS(symbol, field, ...) \
  [[maybe_unused]] static void (*const XRT_KIT_CONCAT(versions_, __COUNTER__)[])(xrt::kit::GuestContext&) = {__VA_ARGS__}
"""

# The two versions of the launch: each marks the launch in a word of its own
# (the base one through a step of its own); only the base reads the base
# table; both read Table.
LAUNCH = """\
#include "words.h"

namespace orvane::module {
namespace {
void MarkBase(GuestContext& c) { Word(c, sym::BaseMark) = Word(c, sym::BaseTable).get(); }

void LaunchBase(GuestContext& c) {
  MarkBase(c);
  Word(c, sym::Tally) += Word(c, sym::Table).get();
}
void LaunchCommon(GuestContext& c) {
  Word(c, sym::CommonMark) = Word(c, sym::Table, 1).get();
  PoolOf(c, kShape).bytes()[0] = 1;
}
}  // namespace

ORVANE_ROUTINE_VERSIONS(sym::Launch, &Build::launch, &LaunchBase, &LaunchCommon);
}  // namespace orvane::module
"""

SOURCE = """\
#include "words.h"

namespace orvane::module {
namespace {
uint32_t Peek(const be<uint32_t>& word) { return word.get(); }

// A unit's two timers, held in a table of the unit's constants: the still
// timer is read through the table, the moving one never.
struct Timers {
  DataSymbol moving, still;
  uint32_t step;
};
uint32_t StillLeft(const GuestContext& c, const Timers& timers) { return Word(c, timers.still).get(); }
constexpr Timers kTimers{sym::TimerMoving, sym::TimerStill, 2};

// Tables of symbols: an array, and a template's instance handed on as a
// template argument.
constexpr DataSymbol kLevels[] = {sym::Levels};
template <typename T>
struct Plan {
  DataSymbol table;
  T step;
};
constexpr Plan<int> kPlan{sym::PlanTable, 4};
template <const Plan<int>& P>
uint32_t PlanWord(const GuestContext& c) { return Word(c, P.table, 1).get(); }

// A view over a placed block, declared here: its shown word is written and
// never read, its level read and never written.
struct PanelView {
  be<uint32_t> shown;
  be<uint32_t> level;
};

// Symbols handed to a constructor in a table, which keeps them in a field.
struct Slot {
  constexpr Slot(DataSymbol word, uint32_t number = 0) : symbol(word), index(number) {}
  DataSymbol symbol;
  uint32_t index;
};
struct SlotPair {
  Slot first, second;
};
constexpr SlotPair kSlots{{sym::SlotFirst}, Slot(sym::SlotSecond, 1)};
uint32_t SlotWord(const GuestContext& c, const Slot& slot) { return Word(c, slot.symbol, slot.index).get(); }
}  // namespace

// A class that keeps a work block's address and the guest context: what its
// context hands out is no use of the class's words.
struct Row {
  be<uint32_t> width;
};
class Scene {
 public:
  Scene(GuestContext& c, uint32_t work) : c_(c), work_(work) {}
  uint32_t Width() const { return c_.Data<Row>(sym::Rows)->width.get(); }

 private:
  GuestContext& c_;
  uint32_t work_;
};

void Step(GuestContext& c) {
  Word(c, sym::Counter) = 0;                  // Counter: written only
  uint32_t sum = Peek(Word(c, sym::TableAlias, 2));  // Table, by its other name: read only
  StatusView& s = Status(c);
  s.hold = 90;                                // StatusView::hold: written only
  sum += s.mode;                              // StatusView::mode: read only
  s.counter += 1;                             // both
  std::memset(&s, 0, 4);                      // the first four bytes: hold again
  c.Call(sym::HandOn, c.Address(sym::Handed));  // an address handed on: both
  if (c.Address(sym::Idle) != 0) sum += 1;      // an address compared: nothing
  Word(c, sym::Tally) += sum;                 // both
  Word(c, sym::TimerMoving) = 9;              // TimerMoving: written only (its field is never read)
  Word(c, sym::TimerStill) = StillLeft(c, kTimers) + 9;  // both: read through the table
  sum += Word(c, kLevels[0]).get() + PlanWord<kPlan>(c);  // Levels, PlanTable: read only
  const PoolView pool = PoolOf(c, kShape);
  pool.slot(pool.shape().slots) += sum;       // Pool: both; Shape::slots no word
  c.Data<PanelView>(sym::Panel)->shown = 1;   // PanelView::shown: written only
  sum += c.Data<PanelView>(sym::Panel)->level;  // PanelView::level: read only
  Word(c, sym::SlotFirst) = SlotWord(c, kSlots.first);  // both: read through the table's slot
  Word(c, sym::SlotSecond) = 0;               // both: the slot's field holds it too
  // The function's own tables: an initializer list, an array and a record.
  for (DataSymbol word : {sym::RingRead, sym::RingWrite}) Word(c, word) = 0;  // written only
  const DataSymbol marks[] = {sym::MarkA};
  struct Shot {
    DataSymbol timer;
    uint32_t step;
  };
  const Shot shot{sym::ShotTimer, 2};
  Word(c, sym::Tally) += Word(c, marks[0]).get() + Word(c, shot.timer).get();  // MarkA, ShotTimer: read only
  const Scene scene(c, c.Address(sym::SceneWork));
  Word(c, sym::Tally) += scene.Width();       // Row::width: read only
  const gp<DeckView> deck = c.Data<DeckView>(sym::Deck);
  Word(c, sym::Tally) += deck->cards[1].face + deck->tray->depth;  // TrayView::depth: read only
  std::memset(deck.get(), 0, sizeof(DeckView));  // CardView::face: written too
}
}  // namespace orvane::module
"""


class OneSidedWordsTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.dir = tempfile.TemporaryDirectory()
        cls.map = cls.write("module/symbols.map", MAP)
        cls.addresses = cls.write("first/addresses.txt", ADDRESSES)
        subprocess.run([sys.executable, os.path.join(CMAKE, "generate_symbols.py"), "--map", cls.map,
                        "--image", "module", "--namespace", "orvane::module",
                        "--header", cls.path("module/symbols.h"), "--header-name", "symbols.h",
                        "--source", cls.path("build/symbols.cpp")], check=True, capture_output=True)
        cls.write("module/words.h", HEADER)
        source = cls.write("module/step.cpp", SOURCE)
        launch = cls.write("module/launch.cpp", LAUNCH)
        # A test folder's source is not read.
        cls.write("module/tests/step_test.cpp", '#include "../words.h"\nvoid T(xrt::kit::GuestContext& c) '
                  "{ orvane::module::Word(c, orvane::module::sym::Counter).get(); }\n")
        command = f"c++ -std=c++20 -I{ROOT} -I{cls.path('module')} -c {source} -o step.o"
        launch_command = f"c++ -std=c++20 -I{ROOT} -I{cls.path('module')} -c {launch} -o launch.o"
        test_command = (f"c++ -std=c++20 -I{ROOT} -I{cls.path('module')} -c "
                        f"{cls.path('module/tests/step_test.cpp')} -o t.o")
        cls.commands = cls.write("build/compile_commands.json", json.dumps([
            {"directory": cls.path("build"), "command": command, "file": source},
            {"directory": cls.path("build"), "command": launch_command, "file": launch},
            {"directory": cls.path("build"), "command": test_command,
             "file": cls.path("module/tests/step_test.cpp")}]))

    @classmethod
    def tearDownClass(cls):
        cls.dir.cleanup()

    @classmethod
    def path(cls, name):
        return os.path.join(cls.dir.name, name)

    @classmethod
    def write(cls, name, text):
        path = cls.path(name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        return path

    def read(self, path):
        with open(path, encoding="utf-8") as f:
            return f.read()

    def run_script(self, known, *options):
        return subprocess.run([sys.executable, SCRIPT, "check", "--map", self.map, "--addresses", self.addresses,
                               "--compile-commands", self.commands, "--sources", self.path("module"),
                               "--known", known, *options], capture_output=True, text=True)

    EXACT = ("# what the file is\n"
             "BaseMark write-only the main image reads it; other versions: CommonMark\n"
             "BaseTable read-only the game's image holds the table; other versions: none, the common launch "
             "has no such step\n"
             "CommonMark write-only the main image reads it; other versions: BaseMark\n"
             "Counter write-only the host reads it\n"
             "Levels read-only the game's image holds the table\n"
             "MarkA read-only the game's image holds it\n"
             "PanelView::level read-only the main image writes it\n"
             "PanelView::shown write-only the main image reads it\n"
             "PlanTable read-only the game's image holds the table\n"
             "RingRead write-only the host reads it\n"
             "RingWrite write-only the host reads it\n"
             "Row::width read-only the game's image holds the table\n"
             "Rows read-only the game's image holds the table\n"
             "ShotTimer read-only the game's image holds it\n"
             "StatusView::hold write-only the main image reads it\n"
             "StatusView::mode read-only the main image writes it\n"
             "Table read-only the game's image holds the table\n"
             "TimerMoving write-only the main image reads it\n"
             "TrayView::depth read-only the main image writes it\n")

    def test_check_accepts_the_exact_list_and_refuses_a_missing_stale_or_turned_line(self):
        cases = [
            ("exact", self.EXACT, 0, ""),
            ("missing: a read-only word", self.EXACT.replace("Table read-only the game's image holds the table\n", ""),
             1, "  Table <reason>"),
            ("missing: a write-only field", self.EXACT.replace("StatusView::hold write-only the main image reads it\n",
                                                               ""), 1, "  StatusView::hold <reason>"),
            ("stale: an address handed on is read and written", self.EXACT + "Handed write-only x\n", 1,
             "Handed is no longer in module's"),
            ("stale: written and read", self.EXACT + "StatusView::counter write-only x\n", 1,
             "StatusView::counter is no longer in module's"),
            ("stale: touched by nothing", self.EXACT + "Idle read-only x\n", 1, "Idle is no longer in module's"),
            ("stale: read, and written by its block's clear", self.EXACT + "CardView::face read-only x\n", 1,
             "CardView::face is no longer in module's"),
            ("stale: read through a table's field", self.EXACT + "TimerStill write-only x\n", 1,
             "TimerStill is no longer in module's"),
            ("missing: read through a table of symbols",
             self.EXACT.replace("Levels read-only the game's image holds the table\n", ""), 1, "  Levels <reason>"),
            ("missing: read through a template argument's table",
             self.EXACT.replace("PlanTable read-only the game's image holds the table\n", ""), 1,
             "  PlanTable <reason>"),
            ("missing: a field of a view declared in an anonymous namespace",
             self.EXACT.replace("PanelView::shown write-only the main image reads it\n", ""), 1,
             "  PanelView::shown <reason>"),
            ("stale: read through a constructor's field in a table", self.EXACT + "SlotFirst write-only x\n", 1,
             "SlotFirst is no longer in module's"),
            ("stale: a constructor's field read for every table", self.EXACT + "SlotSecond write-only x\n", 1,
             "SlotSecond is no longer in module's"),
            ("missing: written through a function's own initializer list",
             self.EXACT.replace("RingRead write-only the host reads it\n", ""), 1, "  RingRead <reason>"),
            ("missing: read through a function's own array",
             self.EXACT.replace("MarkA read-only the game's image holds it\n", ""), 1, "  MarkA <reason>"),
            ("missing: a field that a class reads through its guest context",
             self.EXACT.replace("Row::width read-only the game's image holds the table\n", ""), 1,
             "  Row::width <reason>"),
            ("missing: read through a function's own record",
             self.EXACT.replace("ShotTimer read-only the game's image holds it\n", ""), 1, "  ShotTimer <reason>"),
            ("the other half", self.EXACT.replace("Counter write-only", "Counter read-only"), 1,
             "Counter is write-only in the code, not read-only"),
            ("a word of one version without its decision",
             self.EXACT.replace("; other versions: none, the common launch has no such step", ""), 1,
             "BaseTable: only Launch's body LaunchBase (launch.cpp) touches it"),
            ("a word of one version through a step of its own, without its decision",
             self.EXACT.replace("; other versions: CommonMark", ""), 1,
             "BaseMark: only Launch's body LaunchBase (launch.cpp) touches it"),
            ("the decision names a word the other body doesn't touch",
             self.EXACT.replace("other versions: CommonMark", "other versions: Counter"), 1,
             "BaseMark: 'other versions: Counter' names a word that no other body"),
            ("the decision names an accessor that the other body calls",
             self.EXACT.replace("none, the common launch has no such step", "PoolView::bytes"), 0, ""),
            ("the decision names an accessor that no other body calls",
             self.EXACT.replace("none, the common launch has no such step", "PoolView::shape"), 1,
             "BaseTable: 'other versions: PoolView::shape' names a word that no other body"),
            ("the decision names no word", self.EXACT.replace("other versions: CommonMark", "other versions: Mark"),
             1, "BaseMark: 'other versions: Mark' names no word of the module"),
            ("a decision on a word of no one version",
             self.EXACT.replace("Counter write-only the host reads it", "Counter write-only the host reads it; "
                                "other versions: none"), 1,
             "Counter: no one body of a row of versions alone touches it"),
            ("the reason still to write", self.EXACT.replace("Table read-only the game's image holds the table",
                                                             "Table <reason>"), 1, "Table waits for its reason"),
        ]
        for name, known, code, message in cases:
            with self.subTest(name):
                result = self.run_script(self.write("known.txt", known))
                self.assertEqual(result.returncode, code, result.stderr)
                self.assertIn(message, result.stderr)

    def test_show_names_the_routines_of_each_half(self):
        result = self.run_script(self.write("known.txt", self.EXACT), "--show", "StatusView::hold", "Handed")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("StatusView::hold read by: -\n", result.stdout)
        self.assertIn("StatusView::hold written by: Step\n", result.stdout)
        self.assertIn("Handed read by: Step\nHanded written by: Step\n",
                      result.stdout)

    def test_update_and_write_missing_mend_the_file_in_its_order(self):
        known = self.write("known.txt", "# why\nGone read-only went\nTable read-only the image's table\n")
        reasons = self.write("reasons.txt", "Counter write-only the host reads it\n"
                                            "StatusView::hold write-only the main image reads it\n"
                                            "StatusView::mode write-only the wrong half\n")
        result = self.run_script(known, "--update", "--write-missing", reasons)
        self.assertEqual(result.returncode, 1)
        # The line whose half is not the code's is not taken.
        self.assertIn("  StatusView::mode <reason>", result.stderr)
        self.assertEqual(self.read(known), "# why\nCounter write-only the host reads it\n"
                                           "StatusView::hold write-only the main image reads it\n"
                                           "Table read-only the image's table\n")


if __name__ == "__main__":
    unittest.main()
