// The mode selection screen's set-up and frame routine: the countdown, the
// intro's dissolving grid, the states from the pause to the slide-out, the
// players' cursor input and the commit of the chosen row.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/enemies/enemy_records.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/selection_screen.h"
#include "generated/module/stage/selection_pieces.h"
#include "generated/module/stage/stage_sequencer.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace selection_controller {

// Sets up one SelectionWork block and then steps it once a frame until the chosen row has slid
// out. InitSelectionScreen clears the block, fills in its defaults and puts RunSelectionScreen
// into the event node. RunSelectionScreen counts the time down, runs the step of the current state
// and hands the block to RunSelectionCommonPart, which moves and draws the parts. State changes
// come from StepState and its helpers, and the next frame acts on them, except where the commit
// falls through into its wait. A chosen row goes through Commit, either directly or after a
// sub-event with a non-zero result.
constexpr int32_t kUnit = kSelectionUnit;
constexpr int32_t kOpaque = 255;
constexpr int32_t kSeconds = 60, kCountFrames = 60;
constexpr uint32_t kTimeUpEvent = 39;
constexpr uint32_t kChosenRowByte = 9;       // of the module's status bytes

// The set-up's defaults.
constexpr int32_t kSweepStartSpeed = 40;
// Row i lies at the list base minus i times the spacing, so three rows sit at 0xE40000, 0xAC0000
// and 0x740000, and two rows at 0xC80000 and 0x880000.
constexpr int32_t kRowSpacing = 0x380000, kListBaseY = 0xE40000, kRowCount = 3;
constexpr int32_t kTwoRowSpacing = 0x400000, kTwoRowListBaseY = 0xC80000, kTwoRowCount = 2;
constexpr int32_t kTileDeceleration = 4, kSlideDeceleration = 2, kPanelParameter = 4;
constexpr int32_t kTileTravel = 64, kSlideTravel = 128;
constexpr uint32_t kPanelColours[kSelectionPanels] = {0x00FF00, 0xFF0040, 0x0040FF};
constexpr int32_t kPanelScale = 64;

// The intro's sweep: its step per frame, the sprite's place against the
// sweep point, and one dissolve grid cell (21 fraction bits).
constexpr int32_t kSweepAcceleration = 3, kSweepStepX = 2440, kSweepStepY = 3289;
// DrawSelectionGrid shifts its columns and rows by a literal 21, so this shift and the half cell
// of 0x100000 have to change together with it.
constexpr int32_t kCellShift = 21, kCell = 1 << kCellShift, kHalfCell = 0x100000;
constexpr int32_t kSweepSpriteX = 0x262000, kSweepSpriteY = 0x336400;
constexpr uint32_t kSweepFrames = 32;
constexpr int32_t kFastDissolve = 48, kSlowDissolve = 32, kSlowDissolveX = 0x200000;

// The intro's sprite effects and their sparks.
constexpr uint32_t kSweepEffectKind = 21, kSweepEffectLayer = 252;
constexpr int32_t kSweepEffectSpeed = 18;
constexpr uint32_t kSweepEffectColour = 0x00FF00;
constexpr uint32_t kSparkSpeedSlow = 4, kSparkSpeedFast = 8;

// The state timers.
constexpr int32_t kPauseFrames = 8, kPauseWait = 32, kCommitWait = 32, kEndWait = 32;
constexpr int32_t kCursorRise = 16, kRepeatDelay = 4;
constexpr int32_t kIntroAnimFrame = 8;

// The sub-events: the row that starts one, its priority, and the moves to
// the previous row after a sub-event that commits nothing.
constexpr int32_t kSubEventRow = 2;
constexpr uint32_t kSubEventPriority = 50;
constexpr int32_t kSubEventMoves = 2, kSubEventBMoves = 3;

// The pad bits of the screen.
constexpr uint32_t kPrevious = kPadUp, kNext = kPadDown, kConfirmButtons = 0x70;

struct SelectionSound {
  uint32_t command, a, b, d;
};
constexpr SelectionSound kMoveSound = {6, 65, 42, 240};
constexpr SelectionSound kConfirmSound = {6, 66, 55, 90};

// The slide-out: the first frame's step, its fall per frame, and the right
// edge past which the chosen row has left.
constexpr int32_t kSlideOutStart = 64, kSlideOutFall = 2, kSlideOutTime = 4;
constexpr int32_t kSlideOutEdge = 0x1100000;
constexpr int32_t kLevelFall = 8;

// Becomes 1 when the countdown reaches zero, and then makes StartRowSubEvent refuse the third row.
// Set-up, Commit and the arrival of a second player put it back to 0.
be<uint32_t>& SelectionFlag(const GuestContext& c) { return Word(c, sym::DrumTimeUpFlag); }

void Push(GuestContext& c, const SelectionSound& sound) {
  c.Call(sym::PushSoundCommandB, sound.command, sound.a, sound.b, sound.d);
}

int32_t Random(GuestContext& c, uint32_t n) { return static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, n)); }

// The generator of RandomInt, drawn inline.
int32_t InlineRandom(GuestContext& c, uint32_t n) {
  // The remainder by n + 1 makes the range inclusive: n = 16 gives 0 to 16. An n of 0xFFFFFFFF
  // would wrap the divisor to zero.
  return static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) % (n + 1));
}

void FallTo0(be<int32_t>& value, int32_t by) { value = std::max(SubWrap(value, by), 0); }

// ReadInput starts no cursor move, and the confirming state makes no commit, until the state of
// each panel is back at 0.
bool PanelsIdle(gp<SelectionWork> w) {
  return std::all_of(std::begin(w->panels), std::end(w->panels),
                     [](const SlidePanel& p) { return p.state.get() == 0; });
}

void RestartCountdown(gp<SelectionWork> w) {
  // A count lasts 61 frames, because the frame counter runs from 60 down through 0 and reloads at
  // -1; sixty counts take 3660 frames.
  w->countdown = kSeconds;
  w->count_reload = kCountFrames;
  w->count_frames = kCountFrames;
}

gp<EventNode> FindNode(GuestContext& c, uint32_t key) {
  return gp<EventNode>(c.Call<uint32_t>(sym::FindEventNode, key));
}

void InitSelectionScreen(GuestContext& c, uint32_t key, uint32_t owner) {
  const gp<SelectionWork> w = SelectionWorkOf(c);
  // Clearing comes first, since what is not set below relies on zero: the cursor on the first row,
  // no scroll under way, no forced moves, and column and row sweeps that have not started.
  std::memset(w.get(), 0, sizeof(SelectionWork));
  w->owner = owner;
  SelectionFlag(c) = 0;
  for (be<int32_t>& cell : w->grid) cell = kOpaque;

  w->sweep_speed = kSweepStartSpeed;
  w->sweep_reload = 1;
  w->sweep_timer = 1;
  w->anim_reload = 2;
  w->anim_timer = 2;
  RestartCountdown(w);
  w->participants = 1;
  // The vostik modules lay out two rows unless their module word asks for
  // the three of the others.
  if (Build().selection_screen != SelectionScreenVersion::kTwoRowLayout ||
      Word(c, sym::SelectionThreeRowsWord) != 0) {
    w->layout_a = 1;
    w->list_base_y = kListBaseY;
    w->row_spacing = kRowSpacing;
    w->row_count = kRowCount;
  } else {
    w->list_base_y = kTwoRowListBaseY;
    w->row_spacing = kTwoRowSpacing;
    w->row_count = kTwoRowCount;
  }
  w->spiral_step = kTileDeceleration;
  w->slide_in_step = kSlideDeceleration;
  w->slide_step = kPanelParameter;

  // The tiles start as far out as their spiral brings them in.
  for (uint32_t i = 0; i < kSelectionPieces; ++i) {
    SpiralPiece& tile = w->pieces[i];
    tile.countdown = static_cast<int32_t>(i + 1);
    tile.radius = 0;
    tile.angle = static_cast<uint32_t>(-80 + 16 * static_cast<int32_t>(i));
    // Adds up the steps for radius 4, 8 and so on to 64, sixteen in all, and leaves the radius at
    // the last one. A deceleration that does not divide the travel would leave it short of 64.
    for (int32_t s = kTileDeceleration; s <= kTileTravel; s += kTileDeceleration) {
      tile.radius = s;
      tile.x = AddWrap(tile.x, MulWrap(2 * s, Sine(c, tile.angle)));
      tile.y = AddWrap(tile.y, MulWrap(2 * s, Sine(c, tile.angle.get() + 128)));
    }
  }
  for (uint32_t k = 0; k < kSelectionSlides; ++k) {
    SelectionSlide& slide = w->slides[k];
    slide.delay = static_cast<int32_t>(1 + 4 * k);
    slide.level = kOpaque;
    slide.speed = 0;
    slide.angle = 128;
    // The speeds 2, 4 and so on to 128 add up to 4160, so a slide starts 3 * 4160 << 12 out in x.
    // StepSlides takes the same speeds off again from the largest down, which with a sine of 4096
    // at angle 128 brings x back to 0.
    for (int32_t s = kSlideDeceleration; s <= kSlideTravel; s += kSlideDeceleration) {
      slide.speed = s;
      slide.x = AddWrap(slide.x, (3 * s) << 12);
    }
  }
  for (uint32_t k = 0; k < kSelectionPanels; ++k) {
    w->panels[k].colour = kPanelColours[k];
    w->panels[k].scale = kPanelScale;
    w->panels[k].index = k;
  }
  // The rows appear one after another: with layout_a set their delays are multiples of 6 frames,
  // so 0, 6 and 12. StepRows counts them down once the intro and the pause are over.
  const int32_t delay_step = w->layout_a.get() != 0 ? 6 : w->layout_b.get() != 0 ? 4 : 8;
  for (uint32_t k = 0; k < kSelectionRows; ++k) w->row_delay[k] = delay_step * static_cast<int32_t>(k);

  // The end routine gets the work block's address as its argument. When the key finds no node,
  // neither routine is set and the frame routine is not installed.
  if (const gp<EventNode> node = FindNode(c, key); node) {
    node->end_routine = c.Address(sym::ReleaseSelectionScreen);
    node->end_argument = w.address();
  }
  if (const gp<EventNode> node = FindNode(c, key); node) node->routine = c.Address(sym::RunSelectionScreen);
}

// The countdown, while no row has been committed.
void CountDown(GuestContext& c, gp<SelectionWork> w) {
  // At zero this part is skipped, so the flag and the event come once per countdown, in the frame
  // that takes the count from 1 to 0. RestartCountdown arms them again.
  if (w->countdown.get() != 0) {
    w->count_frames = SubWrap(w->count_frames, 1);
    if (w->count_frames.get() < 0) {
      w->countdown = SubWrap(w->countdown, 1);
      w->count_frames = w->count_reload.get();
    }
    if (w->countdown.get() <= 0) {
      w->countdown = 0;
      SelectionFlag(c) = 1;
      if (Build().selection_time_up_event) RaiseOneShotEvent(c, kTimeUpEvent);
    }
  }
  SequencerBlockOf(c)->counter = static_cast<uint32_t>(w->countdown.get());
}

// A sprite effect of the intro near (x, y), green, with one of the module's
// mode words; the record, or 0 when the pool was full.
uint32_t SpawnSweepEffect(GuestContext& c, int32_t x, int32_t y, uint32_t frame) {
  // The spawner's arguments carry the kind, layer and frame but not the position, which goes in
  // through the creation words; they are therefore filled before the call.
  CreationWords& words = Creation(c);
  words.kind = kSweepEffectKind;
  words.x = x;
  words.y = y;
  words.number = kSweepEffectLayer;
  words.extra = frame;
  return SpawnSpriteEffect(c, kSweepEffectKind, kSweepEffectLayer, static_cast<int32_t>(frame));
}

void ColourSweepEffect(GuestContext& c, uint32_t record) {
  const gp<SpriteEffectRecord> effect(record);
  // A full pool gives record 0. Leaving here also skips the random draw below, so later draws
  // depend on whether the effect was made.
  if (!effect) return;
  effect->colour = kSweepEffectColour;
  // The draw of 0 to 3 picks one of four mode words, and a word of 0 keeps the mode bits the
  // record already has.
  const uint32_t mode = Word(c, sym::SpriteEffectModeWords, static_cast<uint32_t>(Random(c, 3)));
  if (mode != 0) effect->mode_bits = mode;
}

void Spark(GuestContext& c, int32_t x, int32_t y, uint32_t speed, int32_t angle) {
  selection_pieces::AddGridFlash(c, static_cast<uint32_t>(x), static_cast<uint32_t>(y), speed,
                                 static_cast<uint32_t>(angle));
}

// One frame of the intro; false once no grid cell is left.
bool StepIntro(GuestContext& c, gp<SelectionWork> w) {
  // The speed grows before it is used: from 40 it goes to 43 in the first frame and 46 in the
  // second. Both axes share it, so the sweep point speeds up along a straight line from (0, 0).
  w->sweep_speed = AddWrap(w->sweep_speed, kSweepAcceleration);
  w->sweep_x = AddWrap(w->sweep_x, MulWrap(w->sweep_speed, kSweepStepX));
  w->sweep_y = AddWrap(w->sweep_y, MulWrap(w->sweep_speed, kSweepStepY));
  // The point keeps moving until the grid is empty, so it can run past the last column or row; the
  // clamp holds the indexes inside the grid.
  const int32_t column = std::clamp(w->sweep_x.get() / kCell, 0, static_cast<int32_t>(kDissolveColumns) - 1);
  const int32_t row = std::clamp(w->sweep_y.get() / kCell, 0, static_cast<int32_t>(kDissolveRows) - 1);
  const int32_t px = column * kCell + kHalfCell, py = row * kCell + kHalfCell;
  // A column sweep holds 0 before it starts, then the row it is dissolving counted from 1, and -1
  // when it is through. It starts at the point's own row when the point first enters the column,
  // and runs on to the last row. The row sweeps do the same along the columns.
  if (w->column_sweep[column].get() == 0) {
    w->column_sweep[column] = row + 1;
    Spark(c, px, py, kSparkSpeedSlow, Random(c, 16) + 16);
  }
  if (w->row_sweep[row].get() == 0) {
    w->row_sweep[row] = column + 1;
    Spark(c, px, py, kSparkSpeedSlow, 112 - Random(c, 16));
  }

  // Taken before the sprite steps on. The effects use frames 0 to 15 while the sweep sprite runs
  // through 32, and with a reload of 1 that sprite advances every second frame.
  const uint32_t frame = static_cast<uint32_t>(w->sweep_frame.get()) & 15;
  w->sweep_timer = SubWrap(w->sweep_timer, 1);
  if (w->sweep_timer.get() < 0) {
    w->sweep_timer = w->sweep_reload.get();
    w->sweep_frame = static_cast<int32_t>((static_cast<uint32_t>(w->sweep_frame.get()) + 1) % kSweepFrames);
  }

  const int32_t sx = SubWrap(w->sweep_x, kSweepSpriteX), sy = SubWrap(w->sweep_y, kSweepSpriteY);
  DrawSelectionSweep(c, w, sx, sy);
  // The result is dropped, but the draw moves the generator on; without it the positions and
  // angles drawn next would come out differently.
  Random(c, 1);
  // Each offset lies between -4 and 3 units. Separate statements for x and y fix the order of the
  // draws, which C++ leaves open between the arguments of one call.
  const int32_t ex = AddWrap(sx, (Random(c, 7) - 4) * kUnit);
  const int32_t ey = AddWrap(sy, (Random(c, 7) - 4) * kUnit);
  const uint32_t effect = SpawnSweepEffect(c, ex, ey, frame);
  SetVelocityFromAngleB(c, effect, kSweepEffectSpeed, static_cast<uint32_t>(-140 - Random(c, 32)) & kAngleMask);
  ColourSweepEffect(c, effect);

  // Draws the cells as the previous frame left them and counts those not yet at 0, so the intro
  // ends one frame after its last cell has gone.
  if (DrawSelectionGrid(c, w) == 0) return false;

  // For the first 13 frames the point is still within 0x200000, and a single sweep taking 48 a
  // frame clears a full cell in six frames. From the 14th on it takes 32 and needs eight.
  const int32_t step = w->sweep_x.get() > kSlowDissolveX ? kSlowDissolve : kFastDissolve;
  for (int32_t col = 0; col < static_cast<int32_t>(kDissolveColumns); ++col) {
    const int32_t k = w->column_sweep[col];
    if (k <= 0) continue;
    // The grid is stored row by row. Where a column sweep and a row sweep share a cell, both take
    // their step in the same frame, so with a step of 48 it falls from 255 to 159, 63 and then
    // below zero.
    be<int32_t>& cell = w->grid[(k - 1) * kDissolveColumns + col];
    cell = SubWrap(cell, step);
    if (cell.get() > 0) continue;
    Spark(c, col * kCell, k * kCell, kSparkSpeedFast, Random(c, 16) + 16);
    Spark(c, col * kCell + kHalfCell, (k + 1) * kCell, kSparkSpeedSlow, Random(c, 16) + 16);
    const int32_t x = (col * 32 - 4 + Random(c, 7)) * kUnit;
    const int32_t y = ((k - 1) * 32 + 28 + Random(c, 7)) * kUnit;
    ColourSweepEffect(c, SpawnSweepEffect(c, x, y, frame));
    // The cell has to end at exactly 0, since DrawSelectionGrid counts a negative level as still
    // shown and the intro would not end. A sweep that meets a cell already at 0 passes it in one
    // frame.
    cell = 0;
    // The last row is k = kDissolveRows, after which the sweep becomes -1: the test for k <= 0
    // skips it, and the start test above, which looks for 0, does not begin it again.
    w->column_sweep[col] = k + 1 > static_cast<int32_t>(kDissolveRows) ? -1 : k + 1;
  }
  for (int32_t r = 0; r < static_cast<int32_t>(kDissolveRows); ++r) {
    const int32_t k = w->row_sweep[r];
    if (k <= 0) continue;
    be<int32_t>& cell = w->grid[r * kDissolveColumns + (k - 1)];
    cell = SubWrap(cell, step);
    if (cell.get() > 0) continue;
    // Row sweeps throw their sparks at angles 96 to 112, column sweeps at 16 to 32.
    Spark(c, k * kCell, r * kCell, kSparkSpeedFast, 112 - InlineRandom(c, 16));
    Spark(c, (k + 1) * kCell, r * kCell + kHalfCell, kSparkSpeedSlow, 112 - InlineRandom(c, 16));
    const int32_t x = ((k - 1) * 32 + 28 + InlineRandom(c, 7)) * kUnit;
    const int32_t y = (r * 32 - 4 + InlineRandom(c, 7)) * kUnit;
    ColourSweepEffect(c, SpawnSweepEffect(c, x, y, frame));
    cell = 0;
    w->row_sweep[r] = k + 1 > static_cast<int32_t>(kDissolveColumns) ? -1 : k + 1;
  }
  return true;
}

void Commit(GuestContext& c, gp<SelectionWork> w, uint32_t data) {
  // Takes back a time-up that may have led to this commit. The row goes to both data's game block
  // and a module status byte, while the number of participants goes to the owner's block.
  SelectionFlag(c) = 0;
  w->state = kSelectionCommitted;
  GameBlock(w->owner)->player_mode = w->participants.get();
  RestartCountdown(w);
  GameBlock(data)->mode = static_cast<uint32_t>(w->cursor.get());
  *gp<uint8_t>(c.Address(sym::ModuleStatusBytes) + kChosenRowByte) = static_cast<uint8_t>(w->cursor.get());
}

// A cursor move by `by` rows, with its panels' animations (for a cursor
// that lands on the first row, and for one that lands on another).
void MoveCursor(GuestContext& c, gp<SelectionWork> w, int32_t by, const uint32_t (&to_first)[2],
                const uint32_t (&to_other)[2]) {
  // A move is set up first and undone at the ends of the list: with three rows and the cursor on
  // 2, a step of 1 gives 3, so the cursor returns to 2 and scrolling to 0. Such a move sets no
  // delay, sound or panel.
  w->scrolling = 1;
  w->scroll_phase = 0;
  w->scroll_offset = 0;
  w->cursor = AddWrap(w->cursor, by);
  // A step to the next row scrolls by -1, because later rows have a lower y.
  w->scroll_direction = -by;
  if (by < 0 && w->cursor.get() < 0) {
    w->cursor = 0;
    w->scrolling = 0;
    return;
  }
  if (by > 0 && w->cursor.get() >= w->row_count.get()) {
    w->cursor = SubWrap(w->row_count, 1);
    w->scrolling = 0;
    return;
  }
  w->repeat_delay = kRepeatDelay;
  Push(c, kMoveSound);
  if (w->cursor.get() == 0) {
    w->panels[0].state = to_first[0];
    w->panels[1].state = to_first[1];
  } else {
    w->panels[2].state = to_other[0];
    w->panels[1].state = to_other[1];
  }
}

void ReadInput(GuestContext& c, gp<SelectionWork> w, uint32_t data) {
  const GameBlock block(data);
  uint32_t moves = 0, pressed = 0;
  for (uint32_t p = 0; p < 2; ++p) {
    // The pads are merged, so either player can move the cursor. If both are active in one frame
    // the second gets control, as the loop writes it last; with no activity the earlier one keeps
    // it.
    if (!block.player(p).present()) continue;
    const PadState& pad = Pad(c, p);
    moves |= pad.held.get();
    pressed |= pad.pressed.get();
    if ((pad.held.get() | pad.pressed.get() | pad.repeat.get()) != 0) w->controlling_player = p;
  }

  if (w->scrolling.get() == 0 && PanelsIdle(w)) {
    // The delay counts only in frames without a scroll or a moving panel. A move sets it to 4, so
    // the next one is let through in the fourth such frame.
    FallTo0(w->repeat_delay, 1);
    // A forced move overrides the pads: the confirm press is dropped and the previous bit is set,
    // which is tested before the next bit below.
    if (w->auto_moves.get() > 0 && w->repeat_delay.get() == 0) {
      w->auto_moves = SubWrap(w->auto_moves, 1);
      pressed &= ~kConfirmButtons;
      moves = (moves & ~(kPrevious | kConfirmButtons)) | kPrevious;
    }
    if (w->repeat_delay.get() == 0) {
      if ((moves & kPrevious) != 0) {
        MoveCursor(c, w, -1, {1, 3}, {3, 1});
      } else if ((moves & kNext) != 0) {
        MoveCursor(c, w, 1, {7, 5}, {5, 7});
      }
    }
  }

  // Running out of time confirms the row as a button would, but only once the forced moves are
  // spent; otherwise a row passed on the way would be taken. From the third row, two moves lead to
  // the first, and the confirm comes in the frame of the second move.
  if ((pressed & kConfirmButtons) != 0 || (w->countdown.get() == 0 && w->auto_moves.get() == 0)) {
    w->state = kSelectionConfirming;
    w->confirming_block = block.player(w->controlling_player).address();
    Push(c, kConfirmSound);
  }
}

// The tamo and vostik modules commit the third row through a sub-event.
bool ThirdRowSubEvent() {
  const SelectionScreenVersion version = Build().selection_screen;
  return version == SelectionScreenVersion::kThirdRowSubEvent || version == SelectionScreenVersion::kTwoRowLayout;
}

// The third row's sub-event, which decides on the commit; once the
// countdown has run out the cursor is given back instead.
void StartRowSubEvent(GuestContext& c, gp<SelectionWork> w) {
  // The countdown is still 0 here, so ReadInput makes the two moves and then confirms the first
  // row by itself.
  if (SelectionFlag(c) != 0) {
    w->state = kSelectionChoosing;
    w->auto_moves = kSubEventMoves;
    return;
  }
  w->state = kSelectionSubEventA;
  w->sub_event_owner = w->owner.get();
  // The event gets the address of a field inside the work block and not its value, so ReadInput
  // has to fill confirming_block before this state is reached.
  w->sub_event_a = c.Call<uint32_t>(sym::SetEventEntry, c.Address(sym::SelectionRowEvent), kSubEventPriority,
                                    w.address() + static_cast<uint32_t>(offsetof(SelectionWork, confirming_block)));
}

// States 5 and 6: the wait for a sub-event; its result commits, or gives
// the cursor back with a few moves to the previous row.
void AwaitSubEvent(GuestContext& c, gp<SelectionWork> w, uint32_t data, be<uint32_t>& key, int32_t moves) {
  // While the table still finds the key, the sub-event is running and nothing changes.
  if (c.Call<uint32_t>(sym::EventTableLookup, key.get()) != 0) return;
  key = 0;
  // The result is cleared as it is read, so the next sub-event does not start with an old answer.
  const uint32_t result = w->shared_word;
  w->shared_word = 0;
  if (result != 0) {
    Commit(c, w, data);
    return;
  }
  w->state = kSelectionChoosing;
  w->auto_moves = moves;
}

void SlideOut(GuestContext& c, gp<SelectionWork> w) {
  w->fade_out = 3;
  // Switches between 0 and 1: from 0 the subtraction gives -1, whose lowest bit is 1.
  w->blink = SubWrap(w->blink, 1) & 1;
  for (SpiralPiece& tile : w->pieces) {
    FallTo0(tile.spin, kLevelFall);
    FallTo0(tile.fade, kLevelFall);
  }
  for (SelectionSlide& slide : w->slides) FallTo0(slide.level, kLevelFall);
  for (SlidePanel& panel : w->panels) {
    // The level is stored unsigned, so the subtraction is done signed: 5 less 8 gives -3 and is
    // clamped to 0, where an unsigned result would wrap to a huge value.
    panel.level = static_cast<uint32_t>(std::max(SubWrap(static_cast<int32_t>(panel.level.get()), kLevelFall), 0));
  }

  const int32_t time = w->slide_out_time;
  int32_t step = kSlideOutStart, shift = 0;
  if (time != 0) {
    // The first frame keeps a step of 64 and no shift. The second has a step of 62 and a shift of
    // 4 * 262144 / 10 = 104857, and as the shift grows with the time, the frame and the bar part
    // ever faster.
    step = std::max(SubWrap(w->slide_out_step, kSlideOutFall), 0);
    shift = MulWrap(time, 1 << 18) / 10;
  }
  w->slide_out_step = step;
  const int32_t t = AddWrap(time, kSlideOutTime);
  w->slide_out_time = t;
  w->frame.y = AddWrap(w->frame.y, shift);
  w->bar.y = SubWrap(w->bar.y, shift);

  const int32_t cursor = w->cursor;
  for (int32_t i = 0; i < w->row_count.get() && i < static_cast<int32_t>(kSelectionRows); ++i) {
    RowPosition& row = w->rows[i];
    const int32_t d = cursor - i;
    if (d == 0) {
      // The chosen row backs off to the left before it leaves to the right. The first frame takes
      // off 64 * 4096 = 262144 and adds 4 * 131072 / 10 = 52428; with the step falling and the
      // time growing, the sum turns positive in the fifth frame.
      row.x = SubWrap(row.x, MulWrap(step, 4096));
      row.x = AddWrap(row.x, MulWrap(t, 1 << 17) / 10);
      // Only the chosen row can end this state, so the cursor has to stay below row_count, as
      // MoveCursor keeps it.
      if (row.x.get() > kSlideOutEdge) {
        w->state = kSelectionEnding;
        w->timer = kEndWait;
      }
    } else if (d > 0) {
      // Rows before the cursor gain y and rows after it lose y, the farther ones faster. In the
      // first frame t is 4, so a distance of 1 gives 12 * 131072 / 10 = 157286 either way.
      row.y = AddWrap(row.y, MulWrap(AddWrap(8 * d, t), 1 << 17) / 10);
    } else {
      row.y = AddWrap(row.y, MulWrap(SubWrap(8 * d, t), 1 << 17) / 10);
    }
  }
  LeadInDone(c).selection = 1;
}

// The step of the current state; false when the screen has ended its node.
bool StepState(GuestContext& c, gp<SelectionWork> w, uint32_t key, uint32_t data) {
  switch (w->state.get()) {
    case kSelectionIntro:
      if (!StepIntro(c, w)) {
        w->display = 0;
        w->state = kSelectionPause;
        w->timer = kPauseFrames;
      }
      break;
    case kSelectionPause:
      w->timer = kPauseWait;
      w->state = kSelectionPauseWait;
      break;
    case kSelectionPauseWait:
      w->timer = SubWrap(w->timer, 1);
      if (w->timer.get() <= 0) {
        w->panels[0].state = 1;
        w->state = kSelectionCursorIn;
      }
      break;
    case kSelectionCursorIn:
      w->anim_frame = kIntroAnimFrame;
      // Steps of 16 from 0 reach 256 in the sixteenth frame, which is cut back to 255.
      w->cursor_level = AddWrap(w->cursor_level, kCursorRise);
      if (w->cursor_level.get() >= kOpaque) {
        w->cursor_level = kOpaque;
        w->state = kSelectionChoosing;
      }
      break;
    case kSelectionChoosing:
      ReadInput(c, w, data);
      break;
    case kSelectionSubEventA:
      AwaitSubEvent(c, w, data, w->sub_event_a, kSubEventMoves);
      break;
    case kSelectionSubEventB:
      AwaitSubEvent(c, w, data, w->sub_event_b, kSubEventBMoves);
      break;
    case kSelectionConfirming:
      // A confirm can arrive during a scroll, even in the frame that starts one, so the commit
      // waits until the cursor and the panels have come to rest.
      if (w->scrolling.get() != 0 || !PanelsIdle(w)) break;
      // Rows count from 0, so with a two-row list the cursor stops at 1 and this case does not
      // arise.
      if (ThirdRowSubEvent() && w->cursor.get() == kSubEventRow) {
        StartRowSubEvent(c, w);
        break;
      }
      Commit(c, w, data);
      if (Build().selection_screen == SelectionScreenVersion::kOwnCommit) {
        c.Call(sym::SelectionOwnCommit, GameBlock(data).player(0).address());
        SelectionFlag(c) = 0;
      }
      // The unsigned cast turns a negative cursor into a large number, so one test covers both
      // ends of the array. A commit through a sub-event does not pass here and sets no flash.
      if (static_cast<uint32_t>(w->cursor.get()) < kSelectionRows) w->row_flash[w->cursor] = kOpaque;
      w->cursor_flash = kOpaque;
      break;
    case kSelectionCommitted:
      w->state = kSelectionCommitWait;
      // The fall-through takes the first count off in this same frame. The wait ends below zero,
      // so 32 lasts 33 frames.
      w->timer = kCommitWait;
      [[fallthrough]];
    case kSelectionCommitWait:
      w->timer = SubWrap(w->timer, 1);
      if (w->timer.get() < 0) {
        w->timer = 0;
        w->state = kSelectionSlideOut;
      }
      break;
    case kSelectionSlideOut:
      SlideOut(c, w);
      break;
    case kSelectionEnding:
      w->blink = AddWrap(w->blink, 1) % 2;
      w->timer = SubWrap(w->timer, 1);
      if (w->timer.get() < 0) {
        w->display = kOpaque;
        // Set-up gave the node ReleaseSelectionScreen as its end routine with w as the argument,
        // so w must not be used after the node has ended; returning false makes RunSelectionScreen
        // stop before the common part.
        c.Call(sym::CallTableEntryRoutine, key);
        return false;
      }
      break;
    default:
      break;
  }
  return true;
}

void RunSelectionScreen(GuestContext& c, uint32_t key, uint32_t data) {
  const gp<SelectionWork> w = SelectionWorkOf(c);
  const GameBlock block(data);
  // Read before StepState, so the committing frame still counts as choosing and the faster glow
  // starts a frame later. With CountDown ahead of StepState, ReadInput sees a count of 0 in the
  // frame that reaches it.
  const bool choosing = w->state.get() < kSelectionCommitted;
  if (choosing) CountDown(c, w);
  w->glow_phase = AddWrap(w->glow_phase, choosing ? 4 : 96) & kAngleMask;

  // A second player who joins restarts the countdown, once.
  if (w->participants.get() == 1 && block.player(0).present() && block.player(1).present()) {
    // Coming after CountDown, this also clears a time-up flag set in the same frame.
    RestartCountdown(w);
    SelectionFlag(c) = 0;
    w->participants = 2;
  }
  // Written before StepState, so a display level changed there reaches the sequencer one frame
  // later.
  SequencerBlockOf(c)->fade_level = static_cast<int16_t>(w->display.get());

  if (!StepState(c, w, key, data)) return;
  RunSelectionCommonPart(c, w);
}

}  // namespace selection_controller
}  // namespace

XRT_GUEST_ROUTINE(sym::InitSelectionScreen, selection_controller::InitSelectionScreen);
XRT_GUEST_ROUTINE(sym::RunSelectionScreen, selection_controller::RunSelectionScreen);

}  // namespace orvane::module
