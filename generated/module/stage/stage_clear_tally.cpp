// The stage-clear tally: after a cleared stage each active player's five
// counters of the stage are revealed line by line and counted into the
// score with a tick, a no-miss bonus banner slides in and pays out, and after
// the last stage every ship but one turns into a large award. A held button
// pays the rest of a line, or of the bonus, at once. When both players are
// done the tally moves the stage change on to its fade to white.
//
// Sections: set-up · counting · the result screen's words the tally writes ·
// banner and bonus · final award · drawing · the frame

#include <cstddef>

#include "generated/module/input/pad_state.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/result_screen.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/stage/stage_transition.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace stage_clear_tally {

// What a counted unit of each item scores (item 4's per build).
constexpr int32_t kItemPoints[kTallyStockItem] = {100, 1000, 200, 2000};
constexpr int32_t kRevealFrames = 32;
// Steps, not frames: the countdown must fall below 0, so a stock unit takes 33 steps. At two steps
// a frame, three units need 99 steps, or about 50 frames. The other items have a delay of 0 and
// pay on each step, two units a frame.
constexpr int32_t kStockStepDelay = 32;
constexpr uint32_t kStepsPerFrame = 2;

// The line of each item and its label's first sprite (lines 0 to 3).
constexpr int32_t kLineY[kTallyItems] = {0xF60000, 0xD60000, 0xB60000, 0x960000, 0x700000};
// The bases lie 16 apart, one full run of kLabelFrames for each label, so a label's frame must
// stay below 16 or it would show a neighbour's sprites.
constexpr uint32_t kLabelSprites[kTallyStockItem] = {859, 843, 875, 827};
constexpr int32_t kLabelX = 0x780000;
constexpr uint32_t kLabelFrames = 16;
constexpr int32_t kValueX[2] = {0xA0000, 0x8A0000};

// Buttons that pay the rest at once: fire and the one the player's +52 word
// picks while counting; the bonus always takes the second set.
constexpr uint32_t kSkipButtons = 0x90;
constexpr uint32_t kSkipButtonsAlternate = 0x50;

// The sounds: a tick per counted unit, a chime for a skip or a bonus unit,
// and the final award's fanfare. The cooldown word keeps ticks apart.
struct SoundCommand {
  uint32_t a, b, c, d;
};
constexpr SoundCommand kTickSound = {5, 0x76, 0x28, 0x46};
constexpr SoundCommand kChimeSound = {6, 0x77, 0x35, 0x47};
constexpr SoundCommand kAwardSound = {6, 0x42, 0x37, 0x5A};
constexpr uint32_t kSoundCooldown = 2;

// The banner slides up to -32.0.
constexpr int32_t kBannerEnd = -0x200000;
// Half a pixel per frame, in 16.16. A slide from position 0 at speed 0 has covered 33 pixels after
// 12 frames and is then clamped to 32.
constexpr int32_t kBannerAcceleration = 0x8000;
constexpr int32_t kBonusDelay = 32;
constexpr uint32_t kBonusUnitsPerStage = 10;
constexpr int32_t kBannerX[2] = {0x340000, 0xBC0000};
constexpr int32_t kBannerTop = -0x100000;
constexpr int32_t kBannerNumberTop = -0x140000;
constexpr uint32_t kBannerNumberGrey = 128;
// At the full depth of 32 the alpha is 7 * 32 = 224 and the glint 3 * 32 + 128 = 224. Both must
// stay below 256, because Alpha keeps only the low eight bits.
constexpr int32_t kBannerAlphaScale = 7;
constexpr int32_t kBannerGlintScale = 3;
constexpr int32_t kBannerGlintBase = 128;

// The countdown pays when it drops below 0, so awards come 65 frames apart.
constexpr int32_t kAwardInterval = 64;
constexpr int32_t kFinalAward = 10000000;
constexpr int32_t kHighFinalAward = 20000000;
constexpr uint32_t kHighAwardLevel = 3;
constexpr uint32_t kHighAwardLevelByStock = 2;

// The icon line: its position, its number and the stock's award line.
constexpr int32_t kIconX[2] = {0x2A0000, 0x9A0000};
constexpr int32_t kIconAwardX[2] = {0x1A0000, 0x8A0000};
// Both frame counts must be powers of two, since DrawIconLine wraps them with a mask, and both
// must divide kIconCounterLimit so that the animation doesn't jump when the counter wraps.
constexpr uint32_t kIconFramesType0 = 32;
constexpr uint32_t kIconFramesOther = 64;
constexpr uint32_t kIconCounterLimit = 64;
constexpr uint32_t kIconTimesSprite = 216;
constexpr uint32_t kIconAwardSprite = 141;

// The digits: nine positions 8 pixels apart, the highest for 100,000,000.
constexpr uint32_t kDigitSprite = 567;
// Values must stay below 1,000,000,000: the first division has to leave a single digit, as the
// quotient is added straight to the digit sprite.
constexpr uint32_t kHighestDigit = 100000000;
constexpr int32_t kDigitSpacing = 0x80000;

// Multiplying copies a grey byte into all three channels: 128 gives 0x808080.
constexpr uint32_t kGreyToColour = 0x010101;
constexpr uint32_t kFadedGrey = 128;
constexpr int32_t kGreyStep = 8;
constexpr int32_t kGlowStep = 16;

// The mask keeps an oversized or negative level from spilling into the neighbouring pattern bits.
uint32_t Alpha(uint32_t value) { return (value & 0xFF) << kFadeShift; }

void PushSound(GuestContext& c, const SoundCommand& s) { c.Call(sym::PushSoundCommandB, s.a, s.b, s.c, s.d); }
// A tick or chime sounds only while the cooldown word is 0.
void PushCooledSound(GuestContext& c, const SoundCommand& s) {
  // A reference, so the store below writes the shared word itself. Both players' entries test the
  // same word, and whichever sounds first in a frame silences the other.
  be<uint32_t>& cooldown = Word(c, sym::SoundCooldownWord);
  if (cooldown.get() != 0) return;
  cooldown = kSoundCooldown;
  PushSound(c, s);
}

void Score(GuestContext& c, PlayerBlock p, int32_t points) {
  c.Call(sym::AddScore, p.address(), static_cast<uint32_t>(points));
}

int32_t UnitPoints(uint32_t item) {
  return item < kTallyStockItem ? kItemPoints[item] : Build().stage_tally.stock_points;
}

// ---- Set-up ----------------------------------------------------------------------

void SetupTallyEntry(GuestContext&, uint32_t player, uint32_t entries) {
  const PlayerBlock p(player);
  if (p.event_hold().get() != 0) return;
  // The side picks the entry; the entries are two.
  const uint32_t i = static_cast<uint8_t>(p->number);
  // The cast to an unsigned byte turns a negative number into a large one, so this single test
  // guards both ends of the array index.
  if (i >= 2) return;
  TallyEntry& e = gp<TallyEntry>(entries)[i];
  e.state = kTallyItemsState;
  e.item = 0;
  e.player = player;

  for (uint32_t k = 0; k < kTallyStockItem; ++k) e.items[k].remaining = p.kind_count(k).get();
  const StageTallyValues& values = Build().stage_tally;
  // A build with a first stock word adds up two words of the player; the others take the stock
  // item count as a signed byte.
  e.items[kTallyStockItem].remaining =
      values.stock_words[0] != 0 ? AddWrap(p.tally_stock_word(0).get(), p.tally_stock_word(1).get())
                                 : static_cast<int8_t>(p.stock_items());

  for (uint32_t k = 0; k < kTallyStockItem; ++k) e.items[k].step_delay = 0;
  e.items[kTallyStockItem].step_delay = kStockStepDelay;

  // The flag is earned only when the player's segment word is 0. SlideBanner reads it later to
  // choose between the bonus and going straight to the end check.
  e.no_miss() = 0;
  if (p.segment_word_32().get() == 0) e.no_miss() = 1;

  for (uint32_t k = 0; k < kTallyItems; ++k) e.items[k].reveal = kRevealFrames;
}

// ---- Counting -----------------------------------------------------------------

uint32_t SkipButtons(PlayerBlock p) { return p.word_52().get() == 0 ? kSkipButtons : kSkipButtonsAlternate; }
uint32_t ButtonWord(GuestContext& c, PlayerBlock p) {
  return Pad(c, static_cast<uint8_t>(p->number)).pressed.get();
}

// After both players' item k is empty, both move to the next item; after
// the last the banner follows with the stage's bonus.
void AdvanceItem(StageTransitionWork& w, TallyEntry& e, bool skipped) {
  // Moves only the entry passed in; the other one moves itself on its own call. An entry that
  // empties its item first comes back here frame after frame until the other's same item is empty
  // too, which keeps both players on the same line.
  const uint32_t k = e.item.get();
  for (const TallyEntry& each : w.entries) {
    if (each.items[k].remaining.get() != 0) return;
  }
  const uint32_t next = k + 1;
  e.item = next;
  if (skipped) e.items[next].reveal = e.items[next].reveal.get() / 2;
  if (next != kTallyItems) return;

  e.state = kTallyBanner;
  const GameBlock block(w.game_block.get());
  // Example: current_stage 4 gives 10 * 5 = 50 units, which become 100 in mode 1 and 250 in mode
  // 2.
  uint32_t bonus = kBonusUnitsPerStage * (static_cast<uint32_t>(w.current_stage.get()) + 1);
  if (block->mode.get() == 1) bonus *= 2;
  if (block->mode.get() == 2) bonus *= 5;
  e.bonus_count = static_cast<int32_t>(bonus);
}

// Runs one frame of the entry's current item: first the reveal wait, then up to two counting
// steps. Units move from remaining to counted and are scored as they move, so the number drawn
// always matches what has been paid.
void CountItems(GuestContext& c, StageTransitionWork& w, TallyEntry& e) {
  const PlayerBlock p(e.player.get());
  const uint32_t k = e.item.get();
  TallyItem& s = e.items[k];

  if (s.reveal.get() != 0) {
    s.reveal = s.reveal.get() - 1;
    if (s.reveal.get() == 0) {
      s.shown = 1;
      // The line record is shared by both players, so the first entry to finish its wait makes the
      // label and both numbers visible.
      w.lines[k].shown = 1;
      // The item's own delay becomes the entry's running delay here. Without this reload the stock
      // line would count at the speed of the line before it.
      e.step_delay = s.step_delay.get();
      e.step_countdown = s.step_delay.get();
    }
    return;
  }

  bool skipped = false;
  for (uint32_t step = 0; step < kStepsPerFrame; ++step) {
    // Tested before each step, and also while the entry waits for the other player with nothing
    // left. In that case it adds and scores 0 but still marks the item as skipped.
    if ((ButtonWord(c, p) & SkipButtons(p)) != 0) {
      PushCooledSound(c, kChimeSound);
      w.lines[k].shown = 1;
      s.shown = 1;
      // The remainder is read here and again for the score, so it may be cleared only after both.
      s.counted = AddWrap(s.counted.get(), s.remaining.get());
      Score(c, p, MulWrap(s.remaining.get(), UnitPoints(k)));
      s.remaining = 0;
      skipped = true;
    }
    // An item that starts at 0 leaves here without a tick or any points. When the second step pays
    // the last unit, this test sees it on the next frame.
    if (s.remaining.get() == 0) {
      AdvanceItem(w, e, skipped);
      return;
    }
    e.step_countdown = e.step_countdown.get() - 1;
    if (e.step_countdown.get() >= 0) continue;
    e.step_countdown = e.step_delay.get();
    s.remaining = s.remaining.get() - 1;
    s.counted = s.counted.get() + 1;
    // Two units may be paid in one frame, but the cooldown set by the first tick keeps the second
    // silent.
    PushCooledSound(c, kTickSound);
    Score(c, p, UnitPoints(k));
  }
}

// ---- The result screen's words the tally writes ------------------------------------

void SetTallyBannerOffset(GuestContext& c, uint32_t player, int32_t value) {
  constexpr int32_t kFullFlash = 255;
  ResultBanner& banner = ResultWork(c)->player_banners[player];
  // The same factor of 4 as in DrawBanner, so the result screen's banner moves in step with the
  // tally's. A value of -24.0 gives -96.0, and 0 is the resting place.
  banner.y = MulWrap(4, value);
  banner.flash = kFullFlash;
}

void SetGameCompleted(GuestContext& c) { GameBlock(TransitionWork(c)->game_block.get())->respawn_hold = 1; }

// The same stores as the start of the result screen's first layout.
void InitResultPanels(GuestContext& c) { SetUpResultLayout1(c); }

// ---- Banner and bonus -------------------------------------------------------------

// The entry is done, unless the last stage was cleared without a continue:
// then every ship but one is turned into an award first.
void EndCheck(StageTransitionWork& w, TallyEntry& e) {
  const PlayerBlock p(e.player.get());
  // Done is the default and is replaced below only when the final award is due, so each path
  // leaves the entry in a state that can end the tally.
  e.state = kTallyDone;
  if (w.next_stage.get() != kFinalStage || p.continues().get() != 0) return;
  e.state = kTallyFinalAward;
  const int16_t ships = p.stock().get();
  // Four ships give three awards. With one ship or fewer the count is 0, and AwardShips finishes
  // the entry on its next call without touching the player.
  e.final_awards = ships > 1 ? ships - 1 : 0;
  e.award_countdown = kAwardInterval;
  e.award_interval = kAwardInterval;
  GameBlock(w.game_block.get())->respawn_hold = 1;  // the game is completed
}

void SlideBanner(GuestContext& c, StageTransitionWork& w, TallyEntry& e, uint32_t i) {
  // Without the no-miss flag no banner appears and no bonus is paid, although AdvanceItem has
  // already worked out a bonus count.
  if (e.no_miss().get() == 0) {
    EndCheck(w, e);
    return;
  }
  e.banner_visible() = 1;
  if (e.banner_position.get() > kBannerEnd) {
    // The position moves by the old speed before the speed grows, so a banner starting at speed 0
    // stands still for its first frame.
    e.banner_position = SubWrap(e.banner_position.get(), e.banner_speed.get());
    e.banner_speed = AddWrap(e.banner_speed.get(), kBannerAcceleration);
    if (e.banner_position.get() <= kBannerEnd) {
      // The last step may overshoot; the clamp makes the offset passed on below exactly 0.
      e.banner_position = kBannerEnd;
      e.state = kTallyBonus;
      e.bonus_delay = kBonusDelay;
    }
  }
  SetTallyBannerOffset(c, i, kBannerEnd - e.banner_position.get());
}

void PayBonus(GuestContext& c, StageTransitionWork& w, TallyEntry& e) {
  if (e.bonus_delay.get() != 0) {
    e.bonus_delay = e.bonus_delay.get() - 1;
    return;
  }
  // Units are paid on odd frames only, one every two frames: 50 units take about 100 frames. The
  // skip buttons below are read on those frames too.
  if ((Word(c, sym::StageFrameCounter).get() & 1) == 0) return;
  const PlayerBlock p(e.player.get());
  const int32_t unit = Build().stage_tally.bonus_points;
  PushCooledSound(c, kChimeSound);
  Score(c, p, unit);
  e.bonus_count = e.bonus_count.get() - 1;
  // Tested after a payment, so an entry that gets this far is always paid at least one unit.
  if (e.bonus_count.get() <= 0) {
    EndCheck(w, e);
    return;
  }
  if ((ButtonWord(c, p) & kSkipButtonsAlternate) != 0) {
    // One unit has been paid above, so this covers just the rest: from 50 units, 1 and then 49.
    // The count must be cleared after the multiplication, and the banner's number then falls to 0.
    Score(c, p, MulWrap(unit, e.bonus_count.get()));
    e.bonus_count = 0;
    EndCheck(w, e);
  }
}

// ---- Final award -----------------------------------------------------------------

int32_t FinalAward(const GameBlock& block, PlayerBlock p) {
  // The larger award needs mode 2 and a high enough level. Builds that award by stock reach it one
  // level earlier and multiply it by the remaining stock items, so a stock of 0 pays nothing.
  const bool mode_2 = block->mode.get() == 2;
  const uint32_t level = block->segment_word_104.get();
  if (Build().stage_tally.award_by_stock) {
    // Read after the ship is lost, as the award is paid.
    const int32_t stock = static_cast<int8_t>(p.stock_items());
    const int32_t award = mode_2 && level >= kHighAwardLevelByStock ? kHighFinalAward : kFinalAward;
    return MulWrap(award, stock);
  }
  return mode_2 && level >= kHighAwardLevel ? kHighFinalAward : kFinalAward;
}

void AwardShips(GuestContext& c, StageTransitionWork& w, TallyEntry& e) {
  if (e.final_awards.get() == 0) {
    e.state = kTallyDone;
    return;
  }
  e.award_countdown = e.award_countdown.get() - 1;
  if (e.award_countdown.get() >= 0) return;
  const PlayerBlock p(e.player.get());
  e.final_awards = e.final_awards.get() - 1;
  e.award_countdown = e.award_interval.get();
  // The life must go before the score is worked out, because FinalAward reads the stock as it
  // stands after the loss. Swapping the two calls would change the amount in builds that award by
  // stock.
  c.Call(sym::LoseLife, p.address());
  Score(c, p, FinalAward(GameBlock(w.game_block.get()), p));
  // Pushed without the cooldown test, so a recent tick or chime can't swallow it.
  PushSound(c, kAwardSound);
  if (e.final_awards.get() <= 0) e.state = kTallyDone;
}

// Runs one state per call. A state set by a handler takes effect on the next frame, and entries
// that are unused or done fall through to the default and do nothing.
void StepEntry(GuestContext& c, StageTransitionWork& w, TallyEntry& e, uint32_t i) {
  switch (e.state.get()) {
    case kTallyItemsState:
      CountItems(c, w, e);
      return;
    case kTallyBanner:
      SlideBanner(c, w, e, i);
      return;
    case kTallyBonus:
      PayBonus(c, w, e);
      return;
    case kTallyFinalAward:
      AwardShips(c, w, e);
      return;
    default:
      return;
  }
}

// ---- Drawing -----------------------------------------------------------------------

void DrawTallyNumber(GuestContext& c, uint32_t value, int32_t x, int32_t y, uint32_t grey, uint32_t glow) {
  const StageTransitionWork& w = *TransitionWork(c);
  const uint32_t layer = w.result_layer.get() + 2;
  const uint32_t colour = MulWrap(grey, kGreyToColour);
  // Becomes true at the first non-zero digit, which drops leading zeros but keeps inner ones: 1200
  // draws four digits. The test for d == 1 lets a value of 0 still draw a single 0.
  bool shown = false;
  for (uint32_t d = kHighestDigit; d != 0; d /= 10) {
    const uint32_t q = value / d;
    if (q != 0) shown = true;
    if (q != 0 || shown || d == 1) {
      // Each digit is drawn twice in the same place, first at the screen's common alpha and then
      // with the line's own glow on top, which fades out after the reveal.
      FlagSprite(c, DrawSprite(c, kDigitSprite + q, x, y, layer), kAdditivePatternB | Alpha(w.solid_alpha.get()), colour);
      FlagSprite(c, DrawSprite(c, kDigitSprite + q, x, y, layer), kAdditivePattern | Alpha(glow), colour);
    }
    value -= q * d;
    // Moves on for skipped digits as well, so numbers line up on the right: the units digit always
    // stands 64 pixels from the x passed in.
    x = AddWrap(x, kDigitSpacing);
  }
}

void DrawBanner(GuestContext& c, const StageTransitionWork& w, TallyEntry& e, uint32_t i) {
  const StageTallyValues& values = Build().stage_tally;
  const int32_t position = e.banner_position.get();
  const int32_t x = kBannerX[i];
  // Position 0 puts the banner at 4 * -16 = -64, above the screen's top edge, and the end position
  // of -32 at 4 * 16 = 64.
  const int32_t y = MulWrap(4, SubWrap(kBannerTop, position));
  const int32_t depth = SubWrap(0, position) >> 16;
  // Once the transition reaches this state, the banner takes the screen's common alpha instead of
  // its slide depth, so it fades together with everything else.
  const bool settled = w.state.get() >= kTransitionNextStage;
  const uint32_t alpha = settled ? w.solid_alpha.get() : static_cast<uint32_t>(MulWrap(kBannerAlphaScale, depth));
  uint32_t glint = 0;
  if (settled) {
    glint = w.solid_alpha.get();
  } else if ((Word(c, sym::StageFrameCounter).get() & 1) != 0) {
    // Set on odd frames only; on even ones the glint stays 0, which makes the banner flicker.
    glint = static_cast<uint32_t>(AddWrap(MulWrap(kBannerGlintScale, depth), kBannerGlintBase));
  }
  const uint32_t layer = w.result_layer.get();

  FlagSprite(c, DrawSprite(c, values.banner_sprites[0], x, y, layer), kAdditivePatternB | Alpha(alpha));
  // Shows the bonus still to be paid, so the number runs down as PayBonus lowers the count.
  DrawTallyNumber(c, MulWrap(static_cast<uint32_t>(values.bonus_points), static_cast<uint32_t>(e.bonus_count.get())),
             SubWrap(x, values.bonus_number_left), MulWrap(4, SubWrap(kBannerNumberTop, position)), kBannerNumberGrey,
             alpha);
  FlagSprite(c, DrawSprite(c, values.banner_sprites[1], x, y, layer), kAdditivePattern | Alpha(glint));
}

// The icon line's sprite patterns: two passes of the ship icon and two of
// its ring, each with its own colour.
constexpr uint32_t kIconGlow = 0x0221C000;
constexpr uint32_t kIconShade = 0x06133C00;
constexpr uint32_t kIconShadeColour = 0x545454;
constexpr uint32_t kRingBack = 0x02136000;
constexpr uint32_t kRingBackColour = 0x606060;
constexpr uint32_t kRingFront = 0x02137800;
constexpr uint32_t kRingFrontColour = 0x787878;
constexpr int32_t kIconTimesOffset = 0x140000;
constexpr int32_t kIconNumberOffset = 0x180000;
constexpr int32_t kIconAwardOffset = 0x100000;
constexpr int32_t kIconAwardY[2] = {0x5F0000, 0x5C0000};
constexpr int32_t kIconAwardNumberOffset = 0xC0000;

void DrawIconLine(GuestContext& c, const StageTransitionWork& w, const TallyEntry& e, PlayerBlock p, uint32_t i) {
  const StageTallyValues& values = Build().stage_tally;
  const bool type_0 = p->kind == 0;
  const uint32_t n = type_0 ? kIconFramesType0 : kIconFramesOther;
  const uint32_t a = values.icon_bases[type_0 ? 0 : 1][0];
  const uint32_t b = values.icon_bases[type_0 ? 0 : 1][1];
  const uint32_t counter = w.icon_frames[type_0 ? 0 : 1];
  const int32_t x = kIconX[i];
  const int32_t y = kLineY[kTallyStockItem];
  const uint32_t layer = w.result_layer.get() + 2;
  const TallyLine& line = w.lines[kTallyStockItem];
  const int32_t counted = e.items[kTallyStockItem].counted.get();

  FlagSprite(c, DrawSprite(c, a + (counter & (n - 1)), x, y, layer), kIconGlow);
  // The second icon pass runs half a turn ahead of the first. With 32 frames and a counter of 5,
  // the passes show frames 5 and 21.
  FlagSprite(c, DrawSprite(c, a + ((counter + n / 2) & (n - 1)), x, y, layer), kIconShade, kIconShadeColour);
  // The ring has half as many frames as the icon, hence the smaller mask. With 32 icon frames and
  // a counter of 5, the back pass shows (5 + 8 - 1) & 15 = 12 and the front pass 5.
  FlagSprite(c, DrawSprite(c, b + ((counter + n / 4 - 1) & (n / 2 - 1)), x, y, layer + 1), kRingBack,
             kRingBackColour);
  FlagSprite(c, DrawSprite(c, b + (counter & (n / 2 - 1)), x, y, layer + 1), kRingFront, kRingFrontColour);
  DrawSprite(c, kIconTimesSprite, AddWrap(x, kIconTimesOffset), y, layer);
  DrawTallyNumber(c, static_cast<uint32_t>(counted), SubWrap(x, kIconNumberOffset), y, line.grey.get(),
             line.glow.get());

  const int32_t award_x = kIconAwardX[i];
  for (int32_t award_y : kIconAwardY) DrawSprite(c, kIconAwardSprite, AddWrap(award_x, kIconAwardOffset), award_y, layer);
  DrawTallyNumber(c, MulWrap(static_cast<uint32_t>(values.stock_points), static_cast<uint32_t>(counted)),
             AddWrap(award_x, kIconAwardNumberOffset), kIconAwardY[1], line.grey.get(), line.glow.get());
}

void DrawPlayer(GuestContext& c, const StageTransitionWork& w, TallyEntry& e, uint32_t i) {
  // Drawn before the state test, so the banner depends on its visible flag alone. Numbers are left
  // out for an unused entry but stay on screen for one that is done.
  if (e.banner_visible().get() != 0) DrawBanner(c, w, e, i);
  if (e.state.get() == kTallyNone) return;
  for (uint32_t k = 0; k < kTallyStockItem; ++k) {
    const TallyLine& line = w.lines[k];
    if (line.shown.get() == 0) continue;
    DrawTallyNumber(c, static_cast<uint32_t>(e.items[k].counted.get()), kValueX[i], kLineY[k], line.grey.get(),
               line.glow.get());
  }
  if (w.lines[kTallyStockItem].shown.get() != 0) DrawIconLine(c, w, e, PlayerBlock(e.player.get()), i);
}

// ---- The frame ---------------------------------------------------------------------

bool Finished(const TallyEntry& e) { return e.state.get() == kTallyNone || e.state.get() == kTallyDone; }

void StepLabels(StageTransitionWork& w) {
  for (uint32_t k = 0; k < kTallyStockItem; ++k) {
    TallyLine& line = w.lines[k];
    line.countdown = line.countdown.get() - 1;
    if (line.countdown.get() < 0) {
      line.countdown = line.reload.get();
      line.frame = (line.frame.get() + 1) % kLabelFrames;
    }
  }
  // Ship type 0's icons turn every other frame, the others' every frame.
  constexpr int8_t kIconReloads[2] = {1, 0};
  for (uint32_t j = 0; j < 2; ++j) {
    // Stored in signed bytes, so the countdown can drop to -1 and be seen as expired. A reload of
    // 1 gives a new frame every second call, a reload of 0 one on each call.
    w.icon_countdowns[j] = static_cast<int8_t>(w.icon_countdowns[j] - 1);
    if (w.icon_countdowns[j] < 0) {
      w.icon_countdowns[j] = kIconReloads[j];
      w.icon_frames[j] = static_cast<uint8_t>((w.icon_frames[j] + 1) % kIconCounterLimit);
    }
  }
}

void FadeLines(StageTransitionWork& w) {
  for (uint32_t k = 0; k < kTallyLines; ++k) {
    if (k == kTallyBonusLine - 1) continue;  // line 5 has no glow
    TallyLine& line = w.lines[k];
    // A hidden line keeps its starting brightness, so its fade begins only once it is revealed.
    if (line.shown.get() == 0) continue;
    line.grey = line.grey.get() - kGreyStep;
    line.glow = line.glow.get() - kGlowStep;
    // From 255 in both, the 16th step leaves grey at 127 and glow at -1. Setting both here
    // matters, as a glow of -1 would be masked to 255 and flash at full strength.
    if (line.grey.get() <= static_cast<int32_t>(kFadedGrey)) {
      line.grey = kFadedGrey;
      line.glow = 0;
    }
  }
}

void DrawLabels(GuestContext& c, const StageTransitionWork& w) {
  for (uint32_t k = 0; k < kTallyStockItem; ++k) {
    const TallyLine& line = w.lines[k];
    if (line.shown.get() == 0) continue;
    const uint32_t id = kLabelSprites[k] + line.frame.get();
    const uint32_t colour = MulWrap(static_cast<uint32_t>(line.grey.get()), kGreyToColour);
    const uint32_t layer = w.result_layer.get();
    FlagSprite(c, DrawSprite(c, id, kLabelX, kLineY[k], layer), kAdditivePatternB | Alpha(w.solid_alpha.get()), colour);
    FlagSprite(c, DrawSprite(c, id, kLabelX, kLineY[k], layer), kAdditivePattern | Alpha(line.glow.get()), colour);
  }
}

void StageClearTally(GuestContext& c) {
  StageTransitionWork& w = *TransitionWork(c);
  // While the delay runs, nothing is stepped and nothing of the tally is drawn.
  if (w.tally_delay.get() != 0) {
    w.tally_delay = w.tally_delay.get() - 1;
    return;
  }

  // Each entry is stepped before it is drawn, so a line revealed or a unit paid shows in the same
  // frame.
  for (uint32_t i = 0; i < 2; ++i) {
    StepEntry(c, w, w.entries[i], i);
    DrawPlayer(c, w, w.entries[i], i);
  }

  constexpr uint32_t kLastTallyState = 6;
  // Checked after both entries have stepped. The limit on the state stops a finished tally from
  // reloading the count once the transition has moved past it; stepping and drawing go on
  // regardless.
  if (w.state.get() <= kLastTallyState && Finished(w.entries[0]) && Finished(w.entries[1])) {
    constexpr int32_t kFadeToWhiteDelay = 128;
    w.count = kFadeToWhiteDelay;
    w.state = kTransitionFadeToWhite;
  }

  StepLabels(w);
  // Runs after the players' numbers are drawn but before the labels, so a fading label is one
  // step, 8 grey levels, ahead of the numbers on its line.
  FadeLines(w);
  DrawLabels(c, w);
}

}  // namespace stage_clear_tally

// The outer functions only forward, giving C++ callers a name outside the inner namespace.
void SetupTallyEntry(GuestContext& c, uint32_t player, uint32_t entries) {
  stage_clear_tally::SetupTallyEntry(c, player, entries);
}
void StageClearTally(GuestContext& c) { stage_clear_tally::StageClearTally(c); }

// The guest symbols are tied to the inner functions directly, so a change made only in the
// forwarding functions above would not reach guest callers.
XRT_GUEST_ROUTINE(sym::SetupTallyEntry, stage_clear_tally::SetupTallyEntry);
XRT_GUEST_ROUTINE(sym::StageClearTally, stage_clear_tally::StageClearTally);
XRT_GUEST_ROUTINE(sym::DrawTallyNumber, stage_clear_tally::DrawTallyNumber);
XRT_GUEST_ROUTINE(sym::SetGameCompleted, stage_clear_tally::SetGameCompleted);
XRT_GUEST_ROUTINE(sym::SetTallyBannerOffset, stage_clear_tally::SetTallyBannerOffset);
XRT_GUEST_ROUTINE(sym::InitResultPanels, stage_clear_tally::InitResultPanels);

}  // namespace orvane::module
