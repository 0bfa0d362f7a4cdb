// The stage sequencer: the callback-list process of a stage's lead-in. After
// a short wait it runs the lead-in screens one after the other (the first
// sub-process, the drum choice and the player choice), each signalling its
// end through a finished word; then it fades a two-sprite cover in over the
// scrolling backdrop, starts stage phase 0, lets the cover stand, starts
// the stage segment, fades the cover out and ends itself. Every frame it
// publishes the screen fade (level, colour, layer).
#include "generated/module/build/sprite_ids.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/objects/bullet_requests.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/stage/phase_loading.h"
#include "generated/module/stage/stage_sequencer.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace stage_sequencer {

// The numeric order matters: StageSequencerFrame draws the backdrop for every state up to and
// including kCoverIn, so a new lead-in state needs a value below 11. Start mode 0 begins at
// kWaitToStart; the other start modes skip all the screens and enter at kCoverIn.
enum SequencerState : int16_t {
  kWaitToStart = 0,
  kStartFirstScreen = 1,
  kAwaitFirstScreen = 2,
  kStartDrumScreen = 3,
  kAwaitDrumScreen = 4,
  kStartPlayerScreen = 5,
  kAwaitPlayerScreen = 6,
  kCoverIn = 11,
  kCoverStand = 12,
  kCoverOut = 13,
};

// The lead-in screens, by their entry among the block's screen keys.
enum ScreenKey : uint32_t { kFirstScreen = 0, kDrumScreen = 1, kPlayerScreen = 2 };

constexpr int16_t kStartWait = 16;
constexpr int16_t kScreenGap = 8;
constexpr int16_t kCoverWait = 96;
constexpr int16_t kStandFrames = 40;
constexpr int16_t kOutWait = 16;
constexpr int16_t kTwoScreenGap = 32;
constexpr int32_t kOpaque = 255;
// Change of the cover's alpha per frame. The rise needs 32 steps, as 32 * 8 = 256 is clamped to
// 255; the fall passes below 0 on step 64, as 255 - 64 * 4 = -1.
constexpr int32_t kCoverRise = 8, kCoverFall = 4;
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kFadeLayer = 249;
constexpr uint32_t kScreenPriority = 49, kPlayerScreenPriority = 51;
constexpr uint32_t kLeadInTable = 2;
constexpr uint32_t kPhaseTables[] = {7, 18, 12};
constexpr uint32_t kTableFlag = 1;
constexpr uint32_t kLatePhases = 10;
constexpr uint32_t kWaitingStartMode = 2;
constexpr uint32_t kPhaseBusy = 64;      // the progress below which start mode 2 waits
constexpr uint32_t kSettingIn = 4, kSettingPlay = 7;  // entries of the stage pair table
constexpr uint32_t kStartSound = 32;
constexpr uint32_t kRequestReset = 8;
constexpr uint32_t kAllRequests = 0xFFFFFFFF;

// Positions are 16.16 fixed point, so kScrollStep is half a pixel per frame and the 480-pixel span
// takes 960 frames to cross.
constexpr int32_t kPixel = 0x10000;
constexpr int32_t kScrollStep = 0x8000;
constexpr int32_t kScrollSpan = 480 * kPixel;
constexpr uint32_t kBackdropLayer = 130, kCounterShadowLayer = 241, kTopLayer = 242;
constexpr uint32_t kTileSprite = 368, kTiles = 80, kTileColumns = 8;
constexpr int32_t kTileSize = 32 * kPixel;
constexpr uint32_t kCoverSprites[2][2] = {{825, 826}, {823, 824}};  // by the player's kind byte
constexpr uint32_t kCounterShadowMode = 0x0206FF00;

// The result is null when the scheduler has no node for the key, so callers test it before use.
gp<EventNode> FindNode(GuestContext& c, uint32_t key) {
  return gp<EventNode>(c.Call<uint32_t>(sym::FindEventNode, key));
}

void EndEntry(GuestContext& c, uint32_t key) { c.Call(sym::EndFrameCallback, key); }

uint32_t StartScreen(GuestContext& c, CodeSymbol routine, uint32_t priority, uint32_t game) {
  return c.Call<uint32_t>(sym::SetEventEntry, c.Address(routine), priority, game);
}

// Copies one two-word entry of the stage pair table over the current pair. Entry 4 lies at words 8
// and 9, entry 7 at words 14 and 15.
void UseStageSetting(const GuestContext& c, uint32_t entry) {
  Word(c, sym::CurrentStagePair) = Word(c, sym::StagePairTable, 2 * entry).get();
  Word(c, sym::CurrentStagePair, 1) = Word(c, sym::StagePairTable, 2 * entry + 1).get();
}

// True only in start mode 2, while the phase block is waiting and its progress is below 64. In the
// other start modes the cover never waits on loading.
bool PhaseStillBusy(const GuestContext& c, gp<SequencerBlock> b) {
  const gp<PhaseLoadBlock> phase = PhaseLoad(c);
  return b->start_mode.get() == kWaitingStartMode && phase->waiting.get() != 0 &&
         phase->progress.get() < kPhaseBusy;
}

// A sprite placed by its top-left corner.
gp<SpriteCommand> DrawAnchored(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, static_cast<uint32_t>(x), static_cast<uint32_t>(y), layer);
  if (sprite) {
    // The draw call has put the reference point into the command; copying it over the position
    // makes the given x and y the corner instead of the sprite's own origin.
    sprite->x = sprite->reference_x.get();
    sprite->y = sprite->reference_y.get();
  }
  return sprite;
}

// Fills the two side records as a mirrored pair: one starts left of the screen at x -64, the other
// at x 304, both at y -64 and at full level, with angles 384 and 128.
void SetUpSideRecords(const GuestContext& c, gp<SequencerBlock> b) {
  constexpr int32_t kSideX[2] = {-64 * kPixel, 304 * kPixel};
  constexpr uint16_t kSideAngles[2] = {384, 128};
  constexpr int32_t kSideY = -64 * kPixel;
  uint16_t side = 0;
  for (uint32_t i = 0; i < 2; ++i) {
    SequencerSideRecord& r = b->sides[i];
    r.x = kSideX[i];
    // Both records take this word from the same place, word 1 of the pair table, whatever their
    // side; only the pair words below depend on the side.
    r.shared_word = Word(c, sym::SideRecordPairs, 1).get();
    r.pair_first = Word(c, sym::SideRecordPairs, 2 * side).get();
    r.pair_second = Word(c, sym::SideRecordPairs, 2 * side + 1).get();
    r.side = side;
    r.side_copy = side;
    r.word_30 = 0;
    r.word_32 = 8;
    r.angle = kSideAngles[i];
    for (be<uint16_t>& w : r.cleared) w = 0;
    r.level = kOpaque;
    r.y = kSideY;
    // The side number flips between 0 and 1, so record 0 reads pair words 0 and 1, and record 1
    // reads words 2 and 3.
    side = side == 1 ? 0 : 1;
  }
}

void StageSequencerInit(GuestContext& c, uint32_t key, uint32_t game_address) {
  const gp<SequencerBlock> b = SequencerBlockOf(c);
  // Everything not set below relies on this clear: the state becomes kWaitToStart, the screen
  // keys, cover alpha, scroll and ramp words start at 0, and the cover is not shown.
  std::memset(b.get(), 0, sizeof(SequencerBlock));
  // The entry was started with the game block's address as its argument. From here on the node
  // carries the sequencer block instead, which is where the frame and remove routines look for it.
  if (const gp<EventNode> node = FindNode(c, key); node) node->argument = b.address();

  const GameBlock game(game_address);
  b->game = game_address;
  b->start_mode = game.play_kind().get();
  Word(c, sym::SideFlashLevel) = 0;
  b->segment = static_cast<uint32_t>(game->stage_segment.get());
  b->fade_colour = kWhite;
  b->word_44 = 2;
  b->counter = 60;
  b->fade_level = kOpaque;
  b->word_12 = 0;
  b->word_40 = 2;
  b->word_14 = 2;
  b->countdown = kStartWait;
  b->word_10 = kOpaque;
  b->word_290 = 0;
  b->word_286 = 8;
  // Runs thirty steps of an accelerating ramp in advance. The step grows from 0 to 29, so the sum
  // ends at 435 * 0x8000, which is 217.5 in 16.16, with count and step both at 30.
  for (int i = 0; i < 30; ++i) {
    b->ramp_count = static_cast<int16_t>(b->ramp_count.get() + 1);
    b->ramp_sum = b->ramp_sum.get() + static_cast<uint32_t>(b->ramp_step.get()) * 0x8000u;
    b->ramp_step = static_cast<int16_t>(b->ramp_step.get() + 1);
  }
  SetUpSideRecords(c, b);

  // The start sound is skipped while the game block holds sound; RaiseCover clears that hold once
  // the cover is full.
  if (game.sound_hold().get() == 0) {
    Word(c, sym::HostChannelRequests) = 1;
    Word(c, sym::HostChannelRequests, 1) = 0;
    Word(c, sym::HostChannelRequests, 2) = 0;
    c.Call(sym::HostChannelDispatch, 0u, 0u, kStartSound, 0u);
  }
  UseStageSetting(c, kSettingIn);

  // Start mode 0 loads the lead-in's table, which RaiseCover releases again once the cover is
  // full. Every other mode starts its stage phase right here, without a white fade, and goes
  // straight to the cover. With late phases set, segment 3 starts phase 13, otherwise phase 3.
  if (b->start_mode.get() == 0) {
    c.Call<uint32_t>(sym::LoadStageTable, kLeadInTable, kTableFlag);
  } else {
    c.Call(sym::DispatchStagePhaseB);
    const uint32_t late = game.late_phases().get() != 0 ? kLatePhases : 0;
    c.Call(sym::DispatchStagePhase, late + b->segment.get(), 0u, 0u);
    b->state = kCoverIn;
    game.lead_in_started() = 1;
    b->fade_level = 0;
    UseStageSetting(c, kSettingPlay);
  }

  if (const gp<EventNode> node = FindNode(c, key); node) {
    node->end_routine = c.Address(sym::StageSequencerRemove);
    node->end_argument = b.address();
  }
  // Replacing the node's routine comes last, so this set-up runs once and the frame routine takes
  // over with the block already filled.
  if (const gp<EventNode> node = FindNode(c, key); node) {
    node->routine = c.Address(sym::StageSequencerFrame);
  }
}

// Stage phase 0 with its three tables, as the phase dispatcher starts it.
void StartFirstPhase(GuestContext& c) {
  const gp<PhaseLoadBlock> phase = PhaseLoad(c);
  // All serials are cleared before the first three are filled, so no handle of an earlier phase
  // stays in the array.
  for (be<uint32_t>& table : phase->serials) table = 0;
  for (uint32_t i = 0; i < std::size(kPhaseTables); ++i) {
    phase->serials[i] = c.Call<uint32_t>(sym::LoadStageTable, kPhaseTables[i], kTableFlag);
  }
  phase->phase = 0;
  phase->progress = 0;
  // Loading and waiting are raised only after the serials and the zero progress are in place, so
  // the block describes the new phase when the flags go up.
  phase->loading = 1;
  phase->waiting = 1;
  UseStageSetting(c, kSettingPlay);
}

// The drum choice's end: with three screens the player choice follows; with
// two, the sequencer raises the player choice's finished word itself.
void AfterDrumScreenOfThree(const GuestContext& c, gp<SequencerBlock> b) {
  b->fade_level = 0;
  b->state = kStartPlayerScreen;
  b->countdown = kScreenGap;
  // The finished word has to be cleared here, because kStartPlayerScreen does not do it; a word
  // left over from an earlier lead-in would end the wait at once.
  LeadInDone(c).player = 0;
}
void AfterDrumScreenOfTwo(const GuestContext& c, gp<SequencerBlock> b) {
  b->fade_level = 0;
  b->countdown = kTwoScreenGap;
  // No player screen is started on this path, so its key stays 0, and the word raised here lets
  // kAwaitPlayerScreen pass on the next frame.
  LeadInDone(c).player = 1;
  b->state = kAwaitPlayerScreen;
}
// The lead-in's end: with three screens the drum choice still runs and is
// ended here; with two it has been left to end itself.
void EndDrumScreenOfThree(GuestContext& c, gp<SequencerBlock> b) {
  EndEntry(c, b->screen_keys[kDrumScreen]);
}
void EndDrumScreenOfTwo(GuestContext&, gp<SequencerBlock>) {}

void AwaitPlayerScreen(GuestContext& c, gp<SequencerBlock> b) {
  if (LeadInDone(c).player.get() == 0) return;
  // The build's stage_lead_in value picks the variant, here and at the drum choice's end. Both
  // places must use the same value, since the three-screen variant keeps the drum choice running
  // until this point.
  RunVersion<&EndDrumScreenOfThree, &EndDrumScreenOfTwo>(Build().stage_lead_in, c, b);
  // The key is forgotten in both variants, so StageSequencerRemove does not end the same entry a
  // second time.
  b->screen_keys[kDrumScreen] = 0;
  b->state = kCoverIn;
  b->countdown = kCoverWait;
  b->fade_colour = kWhite;
  c.Call(sym::DispatchStagePhaseB);
  StartFirstPhase(c);
}

// Raises the cover by one step per frame. Alpha runs 8, 16 and so on to 248, then 255 on the 32nd
// call, which also closes the lead-in; the 33rd call finds it full and moves on to the stand.
void RaiseCover(GuestContext& c, gp<SequencerBlock> b, const GameBlock& game) {
  b->cover_shown = 1;
  if (b->cover_alpha.get() >= kOpaque) {
    game.sound_hold() = 0;
    Word(c, sym::StageCoverWord) = 0;
    // Byte 0 of the status bytes is raised when the cover is full but the phase still loads;
    // StandCover clears it once the wait is over.
    if (PhaseStillBusy(c, b)) {
      gp<uint8_t>(c.Address(sym::ModuleStatusBytes)).get()[0] = 1;
    }
    b->countdown = kStandFrames;
    b->state = kCoverStand;
    return;
  }
  b->cover_alpha = b->cover_alpha.get() + kCoverRise;
  // The rest runs once, on the step that reaches full alpha. Until then the player screen stays
  // alive beneath the rising cover, and the lead-in table stays loaded for it.
  if (b->cover_alpha.get() < kOpaque) return;
  EndEntry(c, b->screen_keys[kPlayerScreen]);
  b->screen_keys[kPlayerScreen] = 0;
  b->cover_alpha = kOpaque;
  // Matches the load in StageSequencerInit, which happens in start mode 0 only.
  if (b->start_mode.get() == 0) c.Call(sym::ReleaseStageTableSet, kLeadInTable);
}

void StandCover(GuestContext& c, gp<SequencerBlock> b, const GameBlock& game) {
  if (b->countdown.get() != 0) {
    b->countdown = static_cast<int16_t>(b->countdown.get() - 1);
    return;
  }
  // After the 40 frames this test repeats every frame with the countdown left at 0, so the stand
  // lasts as long as the loading needs and ends on the first frame it is done.
  if (PhaseStillBusy(c, b)) return;
  game.segment_flag_byte() = 0;
  game->start_gate = 0;
  game.segment_word_320() = 0;
  gp<uint8_t>(c.Address(sym::ModuleStatusBytes)).get()[0] = 0;
  b->fade_level = 0;
  // StartStageSegment returns without starting anything for a segment above 5 or while the game
  // block's segment job is alive. The sequencer does not look at the outcome and fades the cover
  // out either way.
  c.Call(sym::StartStageSegment, game.address(), b->segment.get());
  b->state = kCoverOut;
  b->countdown = kOutWait;
}

// One step of the state; false when the sequencer has ended its entry.
bool StepSequencer(GuestContext& c, gp<SequencerBlock> b, uint32_t key) {
  const GameBlock game(b->game);
  switch (b->state.get()) {
    case kWaitToStart:
      // The start wait of 16 reaches 0 on the 16th call and changes the state there, so the first
      // screen starts on the 17th.
      if (b->countdown.get() == 0) break;
      b->countdown = static_cast<int16_t>(b->countdown.get() - 1);
      if (b->countdown.get() <= 0) b->state = kStartFirstScreen;
      break;
    case kStartFirstScreen:
      b->screen_keys[kFirstScreen] = StartScreen(c, sym::InitSelectionScreen, kScreenPriority, b->game);
      LeadInDone(c).selection = 0;
      b->state = kAwaitFirstScreen;
      break;
    case kAwaitFirstScreen:
      if (LeadInDone(c).selection.get() == 0) break;
      b->fade_level = 0;
      b->state = kStartDrumScreen;
      b->countdown = kScreenGap;
      break;
    case kStartDrumScreen:
      LeadInDone(c).drum = 0;
      b->screen_keys[kDrumScreen] = StartScreen(c, sym::DrumChoiceInit, kScreenPriority, b->game);
      b->state = kAwaitDrumScreen;
      break;
    case kAwaitDrumScreen:
      if (LeadInDone(c).drum.get() == 0) break;
      // Chooses the next state by build: start the player screen, or go directly to its await
      // state.
      RunVersion<&AfterDrumScreenOfThree, &AfterDrumScreenOfTwo>(Build().stage_lead_in, c, b);
      break;
    case kStartPlayerScreen:
      b->screen_keys[kPlayerScreen] =
          StartScreen(c, sym::ChoiceScreenInit, kPlayerScreenPriority, b->game);
      b->state = kAwaitPlayerScreen;
      break;
    case kAwaitPlayerScreen:
      AwaitPlayerScreen(c, b);
      break;
    case kCoverIn:
      RaiseCover(c, b, game);
      break;
    case kCoverStand:
      StandCover(c, b, game);
      break;
    case kCoverOut:
      // The cover stands for 16 more frames after the segment has started, then falls for 64
      // steps, so this state lasts 80 calls.
      if (b->countdown.get() != 0) {
        b->countdown = static_cast<int16_t>(b->countdown.get() - 1);
        break;
      }
      b->cover_alpha = b->cover_alpha.get() - kCoverFall;
      // The negative alpha is never drawn: the false result makes the frame routine return before
      // DrawCover.
      if (b->cover_alpha.get() < 0) {
        EndEntry(c, key);
        return false;
      }
      break;
    default:
      break;
  }
  return true;
}

void DrawStageBackdrop(GuestContext& c, gp<SequencerBlock> b) {
  constexpr uint32_t kLeftPanel = 5675, kRightPanel = 5685, kDigits = 5695;
  constexpr uint32_t kCounterFrame = 5705, kCounterShadow = 5706;
  const int32_t x = b->scroll;
  // Ten rows of 32 pixels run from y 288 up to y 0. Each row has three panels 240 pixels apart, at
  // -8, 232 and 472; the third repeats the left panel, so the picture at scroll -480 matches the
  // one at 0.
  for (int32_t k = 0; k < 10; ++k) {
    const int32_t y = (288 - 32 * k) * kPixel;
    const uint32_t row = static_cast<uint32_t>(k);
    DrawAnchored(c, StageScreenSpriteId(kLeftPanel + row), SubWrap(x, 8 * kPixel), y, kBackdropLayer);
    DrawAnchored(c, StageScreenSpriteId(kRightPanel + row), AddWrap(x, 232 * kPixel), y, kBackdropLayer);
    DrawAnchored(c, StageScreenSpriteId(kLeftPanel + row), AddWrap(x, 472 * kPixel), y, kBackdropLayer);
  }
  FlagSprite(c, DrawSprite(c, StageScreenSpriteId(kCounterShadow), 224 * kPixel, 278 * kPixel, kCounterShadowLayer),
             kCounterShadowMode);
  FlagSprite(c, DrawSprite(c, StageScreenSpriteId(kCounterShadow), 216 * kPixel, 286 * kPixel, kTopLayer),
             kCounterShadowMode);
  DrawSprite(c, StageScreenSpriteId(kCounterFrame), 216 * kPixel, 282 * kPixel, kTopLayer);
  const uint32_t value = b->counter;
  // The counter is split into two digits: 60 gives tens 6 and ones 0, sprites 5701 and 5695. The
  // ten digit ids cover values from 0 to 99.
  const uint32_t tens = value / 10;
  DrawSprite(c, StageScreenSpriteId(kDigits + tens), 210 * kPixel, 290 * kPixel, kTopLayer);
  DrawSprite(c, StageScreenSpriteId(kDigits + value - 10 * tens), 224 * kPixel, 290 * kPixel, kTopLayer);
}

// Lays one 32-pixel tile out in 8 columns and 10 rows, an area of 256 by 320. Tile 19 falls in
// column 3 of row 2, at x 96, y 64.
void DrawTileGrid(GuestContext& c) {
  for (uint32_t i = 0; i < kTiles; ++i) {
    DrawAnchored(c, kTileSprite, static_cast<int32_t>(i % kTileColumns) * kTileSize,
                 static_cast<int32_t>(i / kTileColumns) * kTileSize, kBackdropLayer);
  }
}

void DrawCover(GuestContext& c, gp<SequencerBlock> b) {
  const GameBlock game(b->game);
  const uint32_t player = static_cast<uint32_t>(game->current_player.get());
  const auto& sprites = kCoverSprites[game.player(player)->kind != 0 ? 1 : 0];
  // The alpha goes into the eight fade bits of the drawing mode. RaiseCover clamps it to 255 and a
  // negative value never gets here, so the mask cuts nothing off.
  const uint32_t mode = kAdditivePatternB | (static_cast<uint32_t>(b->cover_alpha.get()) & 0xFF) << kFadeShift;
  FlagSprite(c, DrawAnchored(c, sprites[0], -8 * kPixel, 64 * kPixel, kTopLayer), mode);
  FlagSprite(c, DrawAnchored(c, sprites[1], -8 * kPixel, 0, kTopLayer), mode);
}

void StageSequencerFrame(GuestContext& c, uint32_t key) {
  const gp<EventNode> node = FindNode(c, key);
  if (!node) return;
  const gp<SequencerBlock> b(node->argument);
  // Once the entry has ended itself, neither the block is drawn nor the fade words are written in
  // this frame.
  if (!StepSequencer(c, b, key)) return;

  // The state is tested after the step, so the backdrop is already gone on the frame that enters
  // kCoverStand. Start modes other than 0 show the tile grid in its place, without scrolling.
  if (static_cast<int16_t>(b->state.get()) <= kCoverIn) {
    if (b->start_mode.get() != 0) {
      DrawTileGrid(c);
    } else {
      DrawStageBackdrop(c, b);
      int32_t scroll = SubWrap(b->scroll, kScrollStep);
      // Adding the span keeps the half-pixel fraction: -480.5 becomes -0.5, which looks the same
      // because the panels repeat every 480 pixels.
      if (scroll < -kScrollSpan) scroll = AddWrap(scroll, kScrollSpan);
      b->scroll = scroll;
    }
  }
  if (b->cover_shown.get() != 0) DrawCover(c, b);

  Word(c, sym::ScreenFadeWords, 2) = kFadeLayer;
  // The level is a signed 16-bit value and is sign-extended to fill the word.
  Word(c, sym::ScreenFadeWords, 0) = static_cast<uint32_t>(static_cast<int32_t>(b->fade_level.get()));
  Word(c, sym::ScreenFadeWords, 1) = b->fade_colour.get();
}

void StageSequencerRemove(GuestContext& c, uint32_t key) {
  const gp<EventNode> node = FindNode(c, key);
  if (!node) return;
  const gp<SequencerBlock> b(node->argument);
  // The first screen's key is kept after that screen has signalled its end, so its entry is ended
  // here. The drum key is still set only if the sequencer goes away before the lead-in is over.
  EndEntry(c, b->screen_keys[kFirstScreen]);
  EndEntry(c, b->screen_keys[kDrumScreen]);
  Word(c, sym::StageCoverWord) = 0;
  ApplyBulletRequest(c, kRequestReset, kAllRequests);
}

// Works on the one shared sequencer block, so a caller needs no key; the next frame publishes the
// level. Only the low 16 bits are stored, while the full argument is returned: 0x100FF stores
// 0xFF.
uint32_t SetStageFadeLevel(GuestContext& c, uint32_t value) {
  SequencerBlockOf(c)->fade_level = static_cast<int16_t>(value & 0xFFFF);
  return value;
}

// Sets the number that DrawStageBackdrop shows from its next call on; the sequencer itself only
// sets it to 60 at the start and never counts it down.
uint32_t SetStageCounterDisplay(GuestContext& c, uint32_t value) {
  SequencerBlockOf(c)->counter = value;
  return value;
}

}  // namespace stage_sequencer
}  // namespace

XRT_GUEST_ROUTINE(sym::StageSequencerInit, stage_sequencer::StageSequencerInit);
XRT_GUEST_ROUTINE(sym::StageSequencerFrame, stage_sequencer::StageSequencerFrame);
XRT_GUEST_ROUTINE(sym::StageSequencerRemove, stage_sequencer::StageSequencerRemove);
XRT_GUEST_ROUTINE(sym::DrawStageBackdrop, stage_sequencer::DrawStageBackdrop);
XRT_GUEST_ROUTINE(sym::SetStageFadeLevel, stage_sequencer::SetStageFadeLevel);
XRT_GUEST_ROUTINE(sym::SetStageCounterDisplay, stage_sequencer::SetStageCounterDisplay);

}  // namespace orvane::module
