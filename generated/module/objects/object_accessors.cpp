// Small routines through which object routines read and write their object
// record and the game block: field accessors, draw order, layer scrolling,
// view offsets and the on-screen test.
#include <algorithm>

#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// The play field: 240 units wide and 320 high; layered objects are tested
// against the band from -40 to 280 after their layer's x offset.
constexpr int32_t kFieldHeight = 0x1400000;
// Both limits are 16.16 fixed point: the high half 0xFFD8 is -40 as a signed 16-bit number, and
// 0x118 below is 280. The cast is there because the literal itself is unsigned.
constexpr int32_t kLayeredLeft = static_cast<int32_t>(0xFFD80000);
constexpr int32_t kLayeredRight = 0x1180000;

// Through the object's own copy of the game block address.
int32_t LayerXOffset(gp<ObjectRecord> object, int32_t index) {
  return GameBlock(object->game_block).layer_x_offset(static_cast<uint32_t>(index));
}

uint32_t GetObjectType(GuestContext&, gp<ObjectRecord> o) { return o->type; }
uint32_t GetClassWord(GuestContext&, gp<ObjectRecord> o) { return o->class_word; }
uint32_t SetClassWord(GuestContext&, gp<ObjectRecord> o, uint32_t value) {
  // Only the low byte is kept, so 0x1FF is stored as 0xFF. The return value is 1 whatever was
  // passed.
  o->class_word = value & 0xFF;
  return 1;
}
uint32_t TogglePreferredPlayer(GuestContext&, gp<ObjectRecord> o) {
  // 0 becomes 1 and 1 becomes 0; the mask also brings any other value back to one of the two. The
  // caller gets the new choice, not the one before it.
  o->preferred_player = (o->preferred_player.get() - 1) & 1;
  return o->preferred_player;
}
void GetObjectPosition(GuestContext&, gp<ObjectRecord> o, gp<be<int32_t>> x, gp<be<int32_t>> y) {
  *x = o->x.get();
  *y = o->y.get();
}
void SetScript(GuestContext&, gp<ObjectRecord> o, uint32_t script) {
  o->script = script;
  // The position belongs to the script it was counted in, so a new script has to start from 0. The
  // running word is left as it was.
  o->script_position = 0;
}
void SetUpdateRoutine(GuestContext&, gp<ObjectRecord> o, uint32_t r) { o->update = r; }
void SetDrawRoutine(GuestContext&, gp<ObjectRecord> o, uint32_t r) { o->draw = r; }
void SetSecondUpdateRoutine(GuestContext&, gp<ObjectRecord> o, uint32_t r) { o->second_update = r; }
void SetReleaseRoutine(GuestContext&, gp<ObjectRecord> o, uint32_t r) { o->release = r; }
void SetScriptRunning(GuestContext&, gp<ObjectRecord> o, uint32_t v) { o->script_running = v; }
int32_t GetLayerIndex(GuestContext&, gp<ObjectRecord> o) { return LayerIndex(o); }
uint32_t GetSpawnWordA(GuestContext&, gp<ObjectRecord> o) { return o->spawn_word_a; }
uint32_t GetSpawnWordB(GuestContext&, gp<ObjectRecord> o) { return o->spawn_word_b; }
void ClearSpawnWordB(GuestContext&, gp<ObjectRecord> o) { o->spawn_word_b = 0; }
// The kill handling adds this same word to draw_order_offset for an object's base score, so a
// change here can alter the points shown for a kill as well.
void SetDrawOrder(GuestContext&, gp<ObjectRecord> o, int32_t v) { o->draw_order = v; }

int32_t GetDrawOrder(GuestContext&, gp<ObjectRecord> o) { return BaseDrawOrder(o); }
int32_t GetDrawOrderB(GuestContext&, gp<ObjectRecord> o) { return DrawOrderOverride(o, 0); }
int32_t GetDrawOrderC(GuestContext&, gp<ObjectRecord> o) { return DrawOrderOverride(o, 1); }

void SetTaskManagerWord(GuestContext&, gp<ObjectRecord> o, uint32_t v) { o->task_manager = v; }
uint32_t GetUserWordA(GuestContext&, gp<ObjectRecord> o) { return o->free_words[0]; }
uint32_t GetUserWordB(GuestContext&, gp<ObjectRecord> o) { return o->free_words[1]; }
// Replaces both words together; the score effect of a destroyed unit passes them on to LinkKill.
void SetUserWords(GuestContext&, gp<ObjectRecord> o, uint32_t a, uint32_t b) {
  o->free_words[0] = a;
  o->free_words[1] = b;
}

// Installs the script step and runs its first step at once: a script that
// ends at once has enlisted its object when this returns 0.
uint32_t StartObjectScript(GuestContext& c, gp<ObjectRecord> o, uint32_t step) {
  // The three words must be in place before the call below, because the interpreter works on this
  // record straight away.
  o->script_step = step;
  o->script_running = 1;
  o->script_word = 0;
  return c.Call<uint32_t>(sym::ScriptInterpreter, o);
}

uint32_t GetGameBlock(GuestContext& c) { return GameBlock::Current(c).address(); }

int32_t GetLayerStep(GuestContext& c, uint32_t layer) {
  // A paused module reports no movement, so a caller that adds the step every frame stands still.
  // GetLayerOffset has no such test and gives the offset during a pause too.
  if (ModulePaused(c)) return 0;
  return GameBlock::Current(c).layer_step(layer);
}

int32_t GetLayerOffset(GuestContext& c, uint32_t layer) {
  return GameBlock::Current(c).layer_x_offset(layer);
}

// This and the three getters after it read through the object's own game block address, not the
// current block, and negate with wrapping arithmetic, so the lowest 32-bit value comes back
// unchanged.
int32_t GetNegLayerX(GuestContext&, gp<ObjectRecord> o, uint32_t layer) {
  return SubWrap(0, GameBlock(o->game_block).layer_x(layer));
}
int32_t GetNegLayerY(GuestContext&, gp<ObjectRecord> o, uint32_t layer) {
  return SubWrap(0, GameBlock(o->game_block).layer_y(layer));
}
int32_t GetNegViewX(GuestContext&, gp<ObjectRecord> o) {
  return SubWrap(0, GameBlock(o->game_block).view_x());
}
int32_t GetNegViewY(GuestContext&, gp<ObjectRecord> o) {
  return SubWrap(0, GameBlock(o->game_block).view_y());
}

uint32_t IsGameBlockWordClear(GuestContext& c) {
  return GameBlock::Current(c).player_choice_mode().get() == 0 ? 1 : 0;
}

// The limit is one 4-byte word per stage, so the stage must lie within the table. The comparison
// is strict: with a limit of 100, 100 gives 0 and 101 gives 1.
uint32_t ExceedsStageValue(GuestContext& c, int32_t v) {
  const int32_t stage = GameBlock::Current(c)->stage;
  const int32_t limit =
      gp<be<int32_t>>(c.Address(sym::StageValueTable) + 4 * static_cast<uint32_t>(stage))->get();
  return v > limit ? 1 : 0;
}

void RegisterPlayerBlock(GuestContext& c, uint32_t block) {
  // Read as a signed byte, so 0xFF is -1 and is turned away by the test below. A second block with
  // the same number replaces the first.
  const int8_t player = PlayerBlock(block)->number;
  // The number comes from the player code: only 0 and 1 have a word.
  if (player != 0 && player != 1) return;
  Word(c, sym::PlayerBlockByNumber, static_cast<uint32_t>(player)) = block;
}

// Adds in place to a guest word. Address 0 is not tested here; the callers use 0 for "no such
// word" and must check it first.
void AddTo(uint32_t address, int32_t delta) {
  be<int32_t>& word = *gp<be<int32_t>>(address);
  word = AddWrap(word, delta);
}

void ApplyLayerScroll(GuestContext& c, uint32_t layer, uint32_t a, uint32_t b, uint32_t d) {
  // Steps take one word a layer, positions two. For layer 2 the step is at +8 and the position
  // words are at +16 and +20.
  const uint32_t steps = c.Address(sym::LayerStepCopy);
  const uint32_t positions = c.Address(sym::LayerPositionCopy);
  // The pause holds back only the layer's step: the layer position is
  // taken off the other two words paused or not.
  if (!ModulePaused(c) && a) AddTo(a, gp<be<int32_t>>(steps + 4 * layer)->get());
  if (b) AddTo(b, SubWrap(0, gp<be<int32_t>>(positions + 8 * layer)->get()));
  if (d) AddTo(d, SubWrap(0, gp<be<int32_t>>(positions + 8 * layer + 4)->get()));
}

void SubtractViewOffset(GuestContext&, gp<ObjectRecord> o, uint32_t x, uint32_t y) {
  const GameBlock block(o->game_block);
  // The view offset goes through WholeUnits before it is negated, unlike in GetNegViewX. Either
  // address may be 0 to leave that axis alone.
  if (x) AddTo(x, SubWrap(0, WholeUnits(block.view_x())));
  if (y) AddTo(y, SubWrap(0, WholeUnits(block.view_y())));
}

uint32_t IsObjectOnScreen(GuestContext&, gp<ObjectRecord> o, int32_t x, int32_t y, int32_t w,
                          int32_t h, uint32_t layered) {
  // w and h are half sizes around the centre (x, y), in 16.16. Merely touching an edge counts as
  // off screen: y = -10 with h = 10 gives 0 and fails, and y = 330 gives 320 and fails below. The
  // layer plays no part in the vertical test.
  if (AddWrap(y, h) <= 0) return 0;
  if (SubWrap(y, h) >= kFieldHeight) return 0;
  // The left edge is found as the right edge less the full width, so the layer offset has to be
  // added only once. With x = 100 and w = 16 the edges are 116 and 84.
  const int32_t twice = MulWrap(w, 2);
  if (layered) {
    // With x = -50, w = 16 and a layer offset of 20, the right edge is -14 and the left -46, which
    // is inside the wider band. Unlayered, the same object has its right edge at -34 and is off
    // screen.
    const int32_t right = AddWrap(AddWrap(x, w), LayerXOffset(o, LayerIndex(o)));
    if (right <= kLayeredLeft) return 0;
    return SubWrap(right, twice) >= kLayeredRight ? 0 : 1;
  }
  const int32_t right = AddWrap(x, w);
  if (right <= 0) return 0;
  return SubWrap(right, twice) >= kFieldWidth ? 0 : 1;
}

}  // namespace

// The routines sit in an unnamed namespace, so other files reach them through these symbols; a new
// accessor needs its own line here. AddTo and LayerXOffset are helpers of this file and have none.
XRT_GUEST_ROUTINE(sym::GetObjectType, GetObjectType);
XRT_GUEST_ROUTINE(sym::GetClassWord, GetClassWord);
XRT_GUEST_ROUTINE(sym::SetClassWord, SetClassWord);
XRT_GUEST_ROUTINE(sym::TogglePreferredPlayer, TogglePreferredPlayer);
XRT_GUEST_ROUTINE(sym::GetObjectPosition, GetObjectPosition);
XRT_GUEST_ROUTINE(sym::SetScript, SetScript);
XRT_GUEST_ROUTINE(sym::SetUpdateRoutine, SetUpdateRoutine);
XRT_GUEST_ROUTINE(sym::SetDrawRoutine, SetDrawRoutine);
XRT_GUEST_ROUTINE(sym::SetSecondUpdateRoutine, SetSecondUpdateRoutine);
XRT_GUEST_ROUTINE(sym::SetReleaseRoutine, SetReleaseRoutine);
XRT_GUEST_ROUTINE(sym::SetScriptRunning, SetScriptRunning);
XRT_GUEST_ROUTINE(sym::GetLayerIndex, GetLayerIndex);
XRT_GUEST_ROUTINE(sym::GetSpawnWordA, GetSpawnWordA);
XRT_GUEST_ROUTINE(sym::GetSpawnWordB, GetSpawnWordB);
XRT_GUEST_ROUTINE(sym::ClearSpawnWordB, ClearSpawnWordB);
XRT_GUEST_ROUTINE(sym::SetDrawOrder, SetDrawOrder);
XRT_GUEST_ROUTINE(sym::GetDrawOrder, GetDrawOrder);
XRT_GUEST_ROUTINE(sym::GetDrawOrderB, GetDrawOrderB);
XRT_GUEST_ROUTINE(sym::GetDrawOrderC, GetDrawOrderC);
XRT_GUEST_ROUTINE(sym::SetTaskManagerWord, SetTaskManagerWord);
XRT_GUEST_ROUTINE(sym::GetUserWordA, GetUserWordA);
XRT_GUEST_ROUTINE(sym::GetUserWordB, GetUserWordB);
XRT_GUEST_ROUTINE(sym::SetUserWords, SetUserWords);
XRT_GUEST_ROUTINE(sym::StartObjectScript, StartObjectScript);
XRT_GUEST_ROUTINE(sym::GetGameBlock, GetGameBlock);
XRT_GUEST_ROUTINE(sym::GetLayerStep, GetLayerStep);
XRT_GUEST_ROUTINE(sym::GetLayerOffset, GetLayerOffset);
XRT_GUEST_ROUTINE(sym::GetNegLayerX, GetNegLayerX);
XRT_GUEST_ROUTINE(sym::GetNegLayerY, GetNegLayerY);
XRT_GUEST_ROUTINE(sym::GetNegViewX, GetNegViewX);
XRT_GUEST_ROUTINE(sym::GetNegViewY, GetNegViewY);
XRT_GUEST_ROUTINE(sym::IsGameBlockWordClear, IsGameBlockWordClear);
XRT_GUEST_ROUTINE(sym::ExceedsStageValue, ExceedsStageValue);
XRT_GUEST_ROUTINE(sym::RegisterPlayerBlock, RegisterPlayerBlock);
XRT_GUEST_ROUTINE(sym::ApplyLayerScroll, ApplyLayerScroll);
XRT_GUEST_ROUTINE(sym::SubtractViewOffset, SubtractViewOffset);
XRT_GUEST_ROUTINE(sym::IsObjectOnScreen, IsObjectOnScreen);

}  // namespace orvane::module
