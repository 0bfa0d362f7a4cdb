// The difficulty level: one word that enemy and bullet routines read. A
// segment starts it from the level table (by course and segment); in play
// it rises by one every 512 frames and with the players' two set-up bytes,
// within a cap per course. The status block mirrors its low byte.

#include "generated/module/stage/difficulty_level.h"

#include <algorithm>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_iterators.h"
#include "generated/module/stage/launch_options.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

constexpr uint32_t kLevelColumns = 4;
constexpr uint32_t kCourses = 4;  // rows per segment of the level table
constexpr uint32_t kFramesPerLevel = 9;  // the level rises every 2^9 frames
constexpr int32_t kMarkBonus = 16;
constexpr int32_t kLateSegment = 3;

// The cap of each course; the last course's cap in its late segments.
constexpr uint32_t kCourseCaps[] = {208, 232, 248};
constexpr uint32_t kLateCap = 255;
enum Course : uint32_t { kCourseA = 0, kCourseB = 1, kCourseC = 2 };

be<uint32_t>& TermOf(const GuestContext& c, int8_t player) {
  return Word(c, player == 0 ? sym::LevelTermPlayer0 : sym::LevelTermPlayer1);
}

void SetLevel(GuestContext& c, uint32_t v) {
  Word(c, sym::DifficultyLevel) = v;
  StatusBytes(c).stage_byte = static_cast<uint8_t>(v);
}

void PlayerLevelTerm(GuestContext& c, uint32_t record, uint32_t argument) {
  (void)argument;
  const PlayerBlock r(record);
  TermOf(c, r->number) = static_cast<uint32_t>(4 * r->panel_columns + 2 * r->setup_byte);
}

// A cap applies at or above it, compared unsigned: a negative sum takes
// the cap too.
void UpdateBaseLevel(GuestContext& c) {
  if (Word(c, sym::ModulePauseWord).get()) return;
  const GameBlock b = GameBlock::Current(c);
  b->level_frames = b->level_frames.get() + 1;
  player_iterators::RunCallbackSlotB(c, b.address(), c.Address(sym::PlayerLevelTerm), 0u);

  const int32_t terms = std::max(static_cast<int32_t>(TermOf(c, 0).get()),
                                 static_cast<int32_t>(TermOf(c, 1).get()));
  int32_t v = AddWrap(AddWrap(terms, b->level_base), static_cast<int32_t>(b->level_frames.get() >> kFramesPerLevel));
  Word(c, sym::DifficultyLevel) = static_cast<uint32_t>(v);

  uint32_t cap = 0;
  switch (b->mode.get()) {
    case kCourseA:
      if (b.score_mark().get() && b->fire_anywhere) v = AddWrap(v, kMarkBonus);
      cap = kCourseCaps[kCourseA];
      break;
    case kCourseB:
      cap = kCourseCaps[kCourseB];
      break;
    case kCourseC:
      cap = b->stage.get() < kLateSegment ? kCourseCaps[kCourseC] : kLateCap;
      break;
    default:
      break;
  }
  if (cap && static_cast<uint32_t>(v) >= cap) v = static_cast<int32_t>(cap);
  SetLevel(c, static_cast<uint32_t>(v));
}

// The slot units' module: the level counts the players' terms through the
// callback walk, and past its sum the plain mode runs 224 higher up to 240
// (255 while the block's top word is set); the other two modes stand at
// 255, any further mode keeps the sum.
constexpr int32_t kPlainModeRaise = 224;
constexpr uint32_t kPlainModeTop = 240;
constexpr uint32_t kFixedTop = 255;

void UpdateFixedTopLevel(GuestContext& c) {
  if (Word(c, sym::ModulePauseWord).get()) return;
  const GameBlock b = GameBlock::Current(c);
  b->level_frames = b->level_frames.get() + 1;
  c.Call(sym::RunCallbackSlotB, b.address(), c.Address(sym::PlayerLevelTerm), 0u);

  const int32_t terms = std::max(static_cast<int32_t>(TermOf(c, 0).get()),
                                 static_cast<int32_t>(TermOf(c, 1).get()));
  int32_t v = AddWrap(AddWrap(b->level_base.get(), static_cast<int32_t>(b->level_frames.get() >> kFramesPerLevel)),
                      terms);
  uint32_t level = static_cast<uint32_t>(v);
  Word(c, sym::DifficultyLevel) = level;
  switch (b->mode.get()) {
    case kCourseA:
      if (b.level_top_word().get() == 0) {
        v = AddWrap(v, kPlainModeRaise);
        level = static_cast<uint32_t>(v) >= kPlainModeTop ? kPlainModeTop : static_cast<uint32_t>(v);
      } else {
        level = kFixedTop;
      }
      break;
    case kCourseB:
    case kCourseC:
      level = kFixedTop;
      break;
    default:
      break;
  }
  SetLevel(c, level);
}

// A demo plays at the table's first column, a game at the column of its
// launch option byte (the one the game block's player-state byte is copied
// from as the flow resets).
uint32_t InitBaseLevel(GuestContext& c, uint32_t block) {
  const GameBlock b(block);
  const uint32_t column = b.sound_hold().get() ? 0 : Launch(c).player_state;
  const uint32_t row = b->mode.get() + kCourses * static_cast<uint32_t>(b->stage.get());
  const uint32_t v = Word(c, sym::LevelTable, row * kLevelColumns + column);
  b->level_base = static_cast<int32_t>(v);
  SetLevel(c, v);
  return v;
}

// The slot units' module always reads the row's first column.
uint32_t InitFixedTopLevel(GuestContext& c, uint32_t block) {
  const GameBlock b(block);
  const uint32_t row = b->mode.get() + kCourses * static_cast<uint32_t>(b->stage.get());
  const uint32_t v = Word(c, sym::LevelTable, row * kLevelColumns);
  b->level_base = static_cast<int32_t>(v);
  SetLevel(c, v);
  return v;
}

}  // namespace

void difficulty_level::UpdateDifficultyLevel(GuestContext& c) {
  RunVersion<&UpdateBaseLevel, &UpdateFixedTopLevel>(Build().stage_level, c);
}
uint32_t difficulty_level::InitDifficultyLevel(GuestContext& c, uint32_t block) {
  return RunVersion<&InitBaseLevel, &InitFixedTopLevel>(Build().stage_level, c, block);
}

namespace {

uint32_t ResetDifficultyLevel(GuestContext& c) {
  const GameBlock b = GameBlock::Current(c);
  b->level_frames = 0;
  TermOf(c, 0) = 0;
  TermOf(c, 1) = 0;
  return difficulty_level::InitDifficultyLevel(c, b.address());
}

}  // namespace

XRT_GUEST_ROUTINE(sym::PlayerLevelTerm, PlayerLevelTerm);
XRT_GUEST_ROUTINE(sym::UpdateDifficultyLevel, difficulty_level::UpdateDifficultyLevel);
XRT_GUEST_ROUTINE(sym::InitDifficultyLevel, difficulty_level::InitDifficultyLevel);
XRT_GUEST_ROUTINE(sym::ResetDifficultyLevel, ResetDifficultyLevel);

}  // namespace orvane::module
