// The ranking screen: five rows of one of six groups of the ranking table,
// and a reload of the rankings that the player asks for and confirms.
#include "generated/module/input/pad_state.h"
#include "generated/module/records/record_head.h"
#include "generated/module/screens/ranking_screen.h"
#include "generated/module/screens/screen_lines.h"
#include "generated/module/screens/step_state.h"

namespace orvane::module {
namespace {

// Copies thirty ranking entries into a separate display table and runs the screen that draws from
// it. Each step first advances the state, from browsing through asking and reloading to done and
// back to browsing, and then draws with the state it has just set. Drawing reads entries from the
// display table alone, so a reload must be followed by a rebuild before new rankings show. Two
// score formats are handled by templates over WordScores and DigitScores, and the build and the
// step must use the same one because their entry sizes and offsets differ.
constexpr uint32_t kGroups = 6, kRows = 5, kEntries = kGroups * kRows;
constexpr uint32_t kReloadFrames = 20, kDoneFrames = 32;
constexpr uint32_t kScoreDigits = 11;
constexpr int32_t kRowY[kRows] = {64, 88, 112, 136, 160};
constexpr int32_t kUnitsX = 128, kDigitStep = 8;
constexpr uint32_t kBigSecondValue = 6;
constexpr uint32_t kHeaderLines = 10, kPromptLines = 4, kProgressLines = 5;

enum State : uint32_t { kBrowsing = 0, kAsking = 1, kReloading = 2, kDone = 3 };

// Where a ranking's fields lie in the table and in the display.
struct Layout {
  uint32_t table_size, display_size;
  uint32_t first, second, third, name;  // in the table
  // Three big-endian words start here, and the name follows at values + 12 with three characters
  // and a terminator. That fills the entry exactly: 4 + 12 + 4 = 20, or 12 + 12 + 4 = 28.
  uint32_t values;                      // first value in the display
};

// Scores kept as a word: copied as it is, and drawn from its lowest
// non-zero digit up (nothing for 0).
struct WordScores {
  static constexpr Layout kLayout{16, 20, 4, 6, 9, 10, 4};
  static void Copy(uint32_t in, uint32_t out) { *gp<be<uint32_t>>(out) = gp<be<uint32_t>>(in)->get(); }
  template <typename Digit>
  static void ForEachDigit(uint32_t entry, Digit digit) {
    for (uint32_t score = gp<be<uint32_t>>(entry)->get(); score != 0; score /= 10) digit(score % 10);
  }
};

// Scores kept as eleven decimal digits, most significant first in the
// table and least significant first in the display, where they are drawn
// up to the highest non-zero one (the units digit alone for 0).
struct DigitScores {
  static constexpr Layout kLayout{21, 28, 11, 13, 16, 17, 12};
  static void Copy(uint32_t in, uint32_t out) {
    for (uint32_t d = 0; d < kScoreDigits; ++d) HostOf(out)[d] = HostOf(in)[kScoreDigits - 1 - d];
  }
  template <typename Digit>
  static void ForEachDigit(uint32_t entry, Digit digit) {
    const uint8_t* digits = HostOf(entry);
    uint32_t top = 0;
    // The whole array is scanned because zeros may lie between non-zero digits. For 1050 the
    // display holds 0, 5, 0, 1 and then zeros, so top ends at 3 and four digits are drawn.
    for (uint32_t d = 0; d < kScoreDigits; ++d) {
      if (digits[d] != 0) top = d;
    }
    for (uint32_t d = 0; d <= top; ++d) digit(digits[d]);
  }
};

// The index runs over all groups, five entries to each: group 5, row 4 is index 29, the last one.
// No bound is checked here, so callers must stay below kEntries.
template <typename Scores>
uint32_t DisplayEntry(const GuestContext& c, uint32_t index) {
  return c.Address(sym::RankingDisplayTable) + Scores::kLayout.display_size * index;
}

template <typename Scores>
void BuildDisplay(GuestContext& c) {
  constexpr Layout l = Scores::kLayout;
  for (uint32_t i = 0; i < kEntries; ++i) {
    const uint32_t in = c.Address(sym::RankingTable) + l.table_size * i;
    const uint8_t* from = HostOf(in);
    const uint32_t out = DisplayEntry<Scores>(c, i);
    // Only the score differs by format. The low four bits of the second byte become 1 to 16, so a
    // stored 4 is kept as 5.
    Scores::Copy(in, out);
    *gp<be<uint32_t>>(out + l.values) = from[l.first];
    *gp<be<uint32_t>>(out + l.values + 4) = (from[l.second] & 0xFu) + 1;
    *gp<be<uint32_t>>(out + l.values + 8) = static_cast<uint32_t>(from[l.third]) << 24;
    uint8_t* name = HostOf(out + l.values + 12);
    for (uint32_t k = 0; k < 3; ++k) name[k] = from[l.name + k] == '-' ? '.' : from[l.name + k];
    name[3] = 0;
  }
}

void BuildRankingDisplay(GuestContext& c) {
  RunVersion<BuildDisplay<WordScores>, BuildDisplay<DigitScores>>(Build().ranking_scores, c);
}

void QueueLine(GuestContext& c, DataSymbol table, uint32_t index) { QueueScreenLine(c, c.Address(table), index); }

void QueueNumber(GuestContext& c, int32_t x, int32_t y, uint32_t value, uint32_t digits) {
  c.Call(sym::QueueFormattedText, x, y, kScreenTextLevel, value, digits);
}

// The score, one text per digit, units at x 128 and each higher digit 8
// further left.
template <typename Scores>
void QueueScore(GuestContext& c, uint32_t entry, int32_t y) {
  int32_t x = kUnitsX;
  // The digits arrive units first, so the score is right-aligned without knowing its length: 1250
  // puts 0 at x 128, 5 at 120, 2 at 112 and 1 at 104.
  Scores::ForEachDigit(entry, [&](uint32_t digit) {
    QueueNumber(c, x, y, digit, 1);
    x -= kDigitStep;
  });
}

void Browse(GuestContext& c, RankingScreen& s, uint32_t highest, uint32_t argument) {
  const uint32_t repeat = Pad(c, 0).repeat.get();
  // The signed copy lets a step down from 0 be seen as -1 and wrap. With highest at 2, down from 0
  // gives 2 and up from 2 gives 0.
  const int32_t a = static_cast<int32_t>(s.column.get());
  if (repeat & kPadDown) {
    s.column = a - 1 < 0 ? highest : static_cast<uint32_t>(a - 1);
  } else if (repeat & kPadUp) {
    s.column = a + 1 > static_cast<int32_t>(highest) ? 0 : static_cast<uint32_t>(a + 1);
  }
  const int32_t b = static_cast<int32_t>(s.row.get());
  if (repeat & kPadLeft) {
    s.row = b - 1 < 0 ? 1 : static_cast<uint32_t>(b - 1);
  } else if (repeat & kPadRight) {
    s.row = b + 1 > 1 ? 0 : static_cast<uint32_t>(b + 1);
  }
  const uint32_t held = Pad(c, 0).held.get();
  if (held & kPadY) {
    if (held & kPadStart) SetStepRoutine(c, c.Address(sym::ReturnToScreenMenu), argument);
    if (held & kPadLeftThumb) s.state = kAsking;
  }
}

template <typename Scores>
uint32_t StepRankingScreen(GuestContext& c, uint32_t argument) {
  RankingScreen& s = *RankingScreenOf(c);
  // Column 2, and with it groups 2 and 5, can be reached by the pad only while the record head
  // mark is non-zero.
  const uint32_t highest = GetRecordHeadMark(c) != 0 ? 2 : 1;
  const uint32_t pressed = Pad(c, 0).pressed.get();
  switch (s.state.get()) {
    case kBrowsing:
      Browse(c, s, highest, argument);
      break;
    case kAsking:
      if (pressed & kPadStart) {
        s.state = kReloading;
        s.counter = 0;
        StepStateOf(c)->ranking_reset = 1;
      }
      // Tested after Start, so if both are pressed in one step the state ends as kBrowsing.
      if (pressed & kPadBack) s.state = kBrowsing;
      break;
    case kReloading:
      s.counter = s.counter.get() + 1;
      // The reload runs on the twentieth step after confirming. The display is rebuilt right after
      // it, so this same step already draws the new entries.
      if (s.counter.get() == kReloadFrames) {
        c.Call(sym::ReloadRankingTable);
        BuildDisplay<Scores>(c);
        s.counter = kDoneFrames;
        s.state = kDone;
      }
      break;
    case kDone:
      // Counting down from 32 keeps the done text up for 32 steps, including the one that
      // reloaded.
      s.counter = s.counter.get() - 1;
      if (static_cast<int32_t>(s.counter.get()) <= 0) s.state = kBrowsing;
      break;
    default:
      break;
  }

  Word(c, sym::TextStyleWord) = kScreenGrey;
  for (uint32_t line = 0; line < kHeaderLines; ++line) QueueLine(c, sym::RankingHeaderLines, line);
  // Column and row come from this record alone; a group past the table is
  // never drawn from beyond it.
  const uint32_t group = 3 * s.row.get() + s.column.get();
  if (group < kGroups) {
    QueueLine(c, sym::RankingGroupTitles, group);
    constexpr Layout l = Scores::kLayout;
    for (uint32_t r = 0; r < kRows; ++r) {
      const uint32_t entry = DisplayEntry<Scores>(c, kRows * group + r);
      const int32_t y = kRowY[r];
      QueueScore<Scores>(c, entry, y - 8);
      QueueNumber(c, 144, y - 8, gp<be<uint32_t>>(entry + l.values)->get(), 1);
      c.Call(sym::QueueDebugText, 160, y - 8, kScreenTextLevel, entry + l.values + 12);
      QueueNumber(c, kUnitsX, y, gp<be<uint32_t>>(entry + l.values + 8)->get(), 1);
      const uint32_t second = gp<be<uint32_t>>(entry + l.values + 4)->get();
      // The value is already one above the stored bits: stored 4 is drawn as the number 5, while
      // stored 5 becomes 6 and is replaced by the fixed text.
      if (second < kBigSecondValue) {
        QueueNumber(c, 160, y, second, 1);
      } else {
        c.Call(sym::QueueDebugText, 160, y, kScreenTextLevel, c.Address(sym::RankingBigValueText));
      }
    }
  }
  switch (s.state.get()) {
    case kAsking:
      for (uint32_t line = 0; line < kPromptLines; ++line)
        QueueLine(c, sym::RankingPromptLines, line);
      break;
    case kReloading:
      QueueLine(c, sym::RankingProgressLines, (s.counter.get() / 4) % kProgressLines);
      break;
    case kDone:
      c.Call(sym::QueueDebugText, 0, 184, kScreenTextLevel, c.Address(sym::RankingDoneText));
      break;
    default:
      break;
  }
  return 1;
}

uint32_t RankingScreenStep(GuestContext& c, uint32_t argument) {
  return RunVersion<StepRankingScreen<WordScores>, StepRankingScreen<DigitScores>>(
      Build().ranking_scores, c, argument);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::BuildRankingDisplay, BuildRankingDisplay);
XRT_GUEST_ROUTINE(sym::RankingScreenStep, RankingScreenStep);

}  // namespace orvane::module
