// The player status display of the first character's normal module: per
// player and frame the character icon, the eleven-digit score (and the high
// score it keeps), the lives row, the two pick-up totals faded by how near
// the players are, the continue caption, and the gauge panel of the player
// in play; and the nearer of the watched points the fades are measured
// from (the overlay's position samples, which the library's sample writes).

#include <cstring>
#include <utility>

#include "generated/module/flow/slot_game_block.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/screens/slot_status.h"
#include "generated/module/screens/status_overlay.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {

// Draws one player's status display per call. DrawPlayerStatus copies the score digits, raises the
// stored high score if they beat it, gathers what the helpers need into a Frame, and then takes
// one of two paths: the continue caption, or the icon, score, lives, totals and gauge panel.
// Countdowns, fade levels and the last seen gauges live in the StatusDisplayBlock and its side
// records and step once per call, so extra calls would speed the animation up. The totals and
// gauges take their opacity from NearerWatchedPoint, which makes them fainter as a watched point
// comes near.
int32_t NearerWatchedPoint(const StatusDisplayBlock& block, int32_t x, int32_t y) {
  int32_t nearest = 0;
  for (uint32_t k = 0; k < 2; ++k) {
    const int32_t d = EstimatedDistance(block.watched[k].x.get(), block.watched[k].y.get(), x, y) / kStatusPx;
    // The first point always sets the minimum; otherwise the starting 0 would win over every real
    // distance.
    if (k == 0 || d < nearest) nearest = d;
  }
  return nearest;
}

namespace {
namespace slot_player_status {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kPx = kStatusPx;
constexpr uint32_t kBlendA = 0x02210000, kBlendB = 0x02230000;
constexpr uint32_t kGlowFlags = 0x0221FF00, kGlowColour = 0xF08040;
constexpr int32_t kPanelPriority = 248, kScorePriority = 247;

// The sideways shift of the totals and the gauge panel: six times the sum of
// the side panel's slide and hide offsets, which the game block keeps.
int32_t StatusLayoutShift(GameBlock game) {
  const StatusPanel& panel = gp<SlotGameBlock>(game.address())->side_panel.panel;
  // A sum of -8 px gives a shift of -48 px. Numbers on the left add the shift and those on the
  // right subtract it, so both move outwards together.
  return MulWrap(6, AddWrap(panel.bump_offset.get(), panel.slide_offset.get()));
}

// The references point into guest memory, so what the helpers write through them lasts into later
// frames. The Frame itself belongs to a single DrawPlayerStatus call.
struct Frame {
  GuestContext& c;
  SlotPlayerRecord& record;
  StatusDisplayBlock& block;
  GameBlock game;
  int32_t side;
  StatusSideRecord& s;
  // The side's panel layout: icon, score (its right edge less 70 px) and
  // lives row.
  const PanelLayout& layout;

  uint32_t FrameCounter() const { return Word(c, sym::StageFrameCounter).get(); }
  // True on one frame in four (counter 0, 4, 8 and so on) while the enable word is set.
  bool GlowFrame() const { return Word(c, sym::StatusGlowEnable).get() != 0 && (FrameCounter() & 3) == 0; }
};

// The separator tint by play mode.
uint32_t SeparatorTint(uint32_t mode) {
  if (mode == 1) return 0x800000;
  if (mode == 2) return 0x000080;
  return 0x008000;
}

// The score, right-aligned at the layout's score edge, a separator group
// after every third digit, with a flickering glow where `glow`.
void DrawScore(Frame& f, const uint8_t* digits, bool glow) {
  GuestContext& c = f.c;
  // The digits are stored lowest first, so leading zeros are dropped from the end of the array.
  // The count stops at 1, so a score of zero still shows one 0.
  uint32_t n = kScoreDigits;
  while (n > 1 && digits[n - 1] == 0) --n;
  const uint32_t tint = SeparatorTint(f.game->mode.get());
  // The layout holds the right edge less 70 px, which is added back here. Digit k then lies 7 px
  // times k + 1 left of the edge, so the tenth digit lands exactly on score_x.
  const int32_t edge = AddWrap(f.layout.score_x.get(), 70 * kPx);
  const int32_t base_y = f.layout.score_y.get();
  const bool glowing = glow && f.GlowFrame();
  for (uint32_t k = 0; k < n; ++k) {
    const int32_t x = SubWrap(edge, static_cast<int32_t>(7 * (k + 1)) * kPx);
    DrawSprite(c, 439 + digits[k], x, base_y, kScorePriority);
    // The first test keeps a separator from standing before the top digit: 123456 gets one, after
    // its third digit from the right, and 123 gets none.
    if (k < n - 1 && (k + 1) % 3 == 0) {
      const int32_t xs = SubWrap(x, 4 * kPx);
      FlagSprite(c, DrawSprite(c, 374, xs, SubWrap(base_y, 3 * kPx), kPanelPriority), 0x02218000, tint);
      FlagSprite(c, DrawSprite(c, 373, xs, SubWrap(base_y, 3 * kPx), kPanelPriority), 0x02214000, tint);
      DrawSprite(c, 44, xs, SubWrap(base_y, 2 * kPx), kPanelPriority);
    }
    // The glow is two more copies of the digit, one pixel up and right and one pixel down and
    // left, in the layer of the separators.
    if (glowing) {
      FlagSprite(c, DrawSprite(c, 439 + digits[k], AddWrap(x, kPx), SubWrap(base_y, kPx), kPanelPriority),
                 kGlowFlags, kGlowColour);
      FlagSprite(c, DrawSprite(c, 439 + digits[k], SubWrap(x, kPx), AddWrap(base_y, kPx), kPanelPriority),
                 kGlowFlags, kGlowColour);
    }
  }
}

// The first frame of a side: its stock entries and anchor, and the start
// position of a player who has just been started.
void SetUpSide(Frame& f) {
  StatusSideRecord& s = f.s;
  s.word_20 = 0;
  s.word_16 = 0x200000;
  // The stock is read from the slot whose index equals the side, not from the player's current
  // slot.
  s.stock_count = f.record.slot(static_cast<uint32_t>(f.side)).stock.get();
  s.anchor_x = f.side == 0 ? 0x140000 : 0xDC0000;
  s.anchor_y = f.side == 0 ? 0x100000 : static_cast<int32_t>(0xFFF00000u);
  // The side record has room for six stock entries: a larger stock count
  // fills those six and no more.
  constexpr int32_t kEntries = 6;
  const int32_t count = s.stock_count.get() < kEntries ? s.stock_count.get() : kEntries;
  for (int32_t i = 0; i < count; ++i) {
    s.stock_entries[i][0] = 1;
    s.stock_entries[i][1] = 0;
    s.stock_entries[i][2] = 1;
  }
  // The position is written only when the call reports a start request for this side; otherwise
  // the player stays where the record has them.
  if (f.c.Call<uint32_t>(sym::TakeStartRequest, f.block.game_block.get(), static_cast<uint32_t>(f.side)) != 0) {
    PlayerSlotRecord& slot = f.record.current();
    slot.x = f.side == 0 ? 0x3C0000 : 0xB40000;
    slot.y = 0x320000;
  }
  // DrawPlayerStatus calls this set-up only while the flag is 0, so it runs once until something
  // clears the flag.
  s.started = 1;
}

void DrawIcon(Frame& f) {
  StatusSideRecord& s = f.s;
  s.icon_countdown = static_cast<int8_t>(s.icon_countdown - 1);
  // The frame moves on when the countdown passes below 0, so a reload of 3 holds each frame for
  // four calls.
  if (s.icon_countdown < 0) {
    s.icon_frame = static_cast<int16_t>((s.icon_frame.get() + 1) & 7);
    s.icon_countdown = s.icon_reload;
  }
  // The two sides' first sprites are eight apart, which matches the mask of 7 above: a frame never
  // runs into the other side's set.
  const uint32_t first = f.side == 0 ? 0x1577 : 0x157F;
  DrawSprite(f.c, first + static_cast<uint32_t>(s.icon_frame.get()), f.layout.portrait_x.get(), f.layout.portrait_y.get(),
             kPanelPriority);
}

void DrawLives(Frame& f) {
  // One life fewer than the count is drawn: 3 lives show two sprites, 1 or 0 show none, and the
  // cap of 8 limits the row to seven.
  int32_t n = f.record.lives().get();
  if (n > 8) n = 8;
  const uint32_t id = f.record.slot_choice != 0 ? 0x145B : 0x145A;
  const int32_t y = AddWrap(f.layout.stock_y.get(), f.block.row_offset.get());
  // The row grows towards the middle of the screen, to the right for the first side and to the
  // left for the second.
  const int32_t step = f.side == 0 ? 16 * kPx : -16 * kPx;
  for (int32_t j = 0; j < n - 1; ++j) {
    DrawSprite(f.c, id, AddWrap(f.layout.stock_x.get(), j * step), y, kPanelPriority);
  }
}

void DrawTotals(Frame& f) {
  GuestContext& c = f.c;
  const int32_t shift = StatusLayoutShift(f.game);
  const int32_t row = f.block.row_offset.get();
  const int32_t ref_x = (f.side == 0 ? 10 : 179) * kPx;
  const int32_t d = NearerWatchedPoint(f.block, ref_x, AddWrap(row, 278 * kPx));
  const int32_t near = d < 128 ? d : 128;
  // The opacity runs from 32 to 255. A distance of 10 px gives 19, raised to 32; 60 px gives 119;
  // 128 px or more gives 255.
  const int32_t alpha = 2 * near - 1 < 32 ? 32 : 2 * near - 1;

  // A total of zero draws nothing, here and for the second total below.
  if (const uint32_t lifetime = static_cast<uint32_t>(f.record.lifetime_pickups.get()); lifetime != 0) {
    const int32_t y = AddWrap(row, 278 * kPx);
    const int32_t x = f.side == 0 ? AddWrap(10 * kPx, shift) : SubWrap(169 * kPx, shift);
    DrawNumberDigits(lifetime, 6, x, f.side != 0, [&](uint32_t digit, int32_t at) {
      DrawBlended(c, 272 + digit, at, y, kPanelPriority, kBlendB, alpha, 0x808080);
    });
  }
  if (const int32_t total = f.record.pickup_total.get(); total != 0) {
    const int32_t y = AddWrap(row, 262 * kPx);
    uint32_t colour = 0x908080;
    // While the blink is on, the bright colour shows for two frames and the plain one for the next
    // two. From 99999 upwards the bright colour is a different one.
    if (f.game.total_blink().get() != 0 && (f.FrameCounter() & 2) == 0) {
      colour = total < 99999 ? 0xC0C000 : 0xFF00FF;
    }
    const int32_t extra = f.block.total_x_offset.get();
    // The extra offset is mirrored like the shift, so one value moves both sides' totals inwards
    // or outwards alike.
    const int32_t x = f.side == 0 ? AddWrap(AddWrap(shift, extra), 12 * kPx)
                                  : SubWrap(SubWrap(183 * kPx, shift), extra);
    DrawNumberDigits(static_cast<uint32_t>(total), 7, x, f.side != 0, [&](uint32_t digit, int32_t at) {
      DrawBlended(c, 144 + digit, at, y, kPanelPriority, kBlendB, alpha, colour);
    });
  }
}

// --- The gauge panel -------------------------------------------------------

int32_t PanelOpacity(const StatusDisplayBlock& block, int32_t x, int32_t y) {
  const int32_t d = NearerWatchedPoint(block, x, y);
  const int32_t near = d < 128 ? d : 128;
  // Runs from 64 to 240: 40 px or less gives 64, 100 px gives 184, and 128 px or more gives 240.
  return 2 * near - 16 < 64 ? 64 : 2 * near - 16;
}

void DrawGaugePanel(Frame& f) {
  GuestContext& c = f.c;
  StatusDisplayBlock& b = f.block;
  // The gauges belong to the player in play, who need not be the player this call is for. The link
  // word and the slot flag below are still read from the call's own record.
  const uint32_t k = static_cast<uint32_t>(f.game->current_player.get());
  SlotPlayerRecord& shown = *gp<SlotPlayerRecord>(f.game.player(k).address());
  const uint32_t sel = shown.current_slot.get() & 1;
  const uint32_t o = 1 - sel;
  const bool linked = f.record.link_word.get() != 0;
  const int32_t y = SubWrap(f.layout.stock_y.get(), 272 * kPx);
  const int32_t shift = StatusLayoutShift(f.game);
  // The panel has a number at each edge of the screen, so each edge gets its own opacity by its
  // own distance to the watched points.
  const int32_t opacity[2] = {PanelOpacity(b, 10 * kPx, y), PanelOpacity(b, 179 * kPx, y)};
  const uint32_t frame = Word(c, sym::StageFrameCounter).get();
  // The backdrop frame changes every second frame and its 16 entries repeat after 32.
  const uint32_t backdrop = Word(c, sym::GaugeBackdropFrames, (frame >> 1) & 15).get();
  const bool glow = Word(c, sym::StatusGlowEnable).get() != 0 && (frame & 3) == 0;
  uint32_t backdrop_colour[2] = {0x008000, 0x800000};
  if (f.record.slot(sel).flag.get() != 0) std::swap(backdrop_colour[0], backdrop_colour[1]);

  // A change of slot starts the slide at 255. It falls by 8 per call, beginning with this one
  // (247), and reaches 0 on the 32nd call.
  if (sel != b.panel_slot.get()) {
    b.panel_slot = sel;
    b.swap_level = 255;
  }
  if (b.swap_level.get() != 0) b.swap_level = b.swap_level.get() - 8 < 0 ? 0 : b.swap_level.get() - 8;
  // The selected slot's fade rises as the other's falls, 16 a call, so a full cross-fade takes 16
  // calls.
  const int32_t up = b.panel_fade[sel].get() + 16;
  b.panel_fade[sel] = up > 255 ? 255 : up;
  const int32_t down = b.panel_fade[o].get() - 16;
  b.panel_fade[o] = down <= 0 ? 0 : down;

  be<int32_t>& change = b.change_level[o];
  for (uint32_t i = 0; i < 2; ++i) {
    // The deselected slot's pass comes first, so the selected slot's numbers are drawn after it.
    const uint32_t s = i == 0 ? o : sel;
    for (uint32_t j = 0; j < 2; ++j) {
      // The left number is slot s when the first player is in play and the other slot when the
      // second is; the right number is the opposite one. With k = 1 and s = 1, the left shows slot
      // 0 and the right slot 1.
      const uint32_t n = (s + j + k) & 1;
      const int32_t a = opacity[j] * b.panel_fade[s].get() / 255;
      const int32_t v = shown.slot(n).gauge.get();
      // The tint grows up to a gauge of 1000. A gauge of 500 gives g = 80 and h = 72, so the
      // colours are 0x805050 and 0x734848; from 1000 on they are the even greys 0x808080 and
      // 0x737373.
      const int32_t m = v < 1000 ? v : 1000;
      const int32_t g = MulWrap(96, m) / 1000 + 32;
      const int32_t h = MulWrap(90, g) / 100;
      const uint32_t digit_colour = n != s ? 0x800000 + 0x100 * static_cast<uint32_t>(g) + static_cast<uint32_t>(g)
                                           : 0x730000 + 0x100 * static_cast<uint32_t>(h) + static_cast<uint32_t>(h);
      const bool full = static_cast<uint32_t>(v) >= 9999 || linked;
      const bool left = j == 0;

      // A change of the deselected slot's gauge floats its digits up.
      if (i == 1 && n == o) {
        const int32_t now = shown.slot(o).gauge.get();
        if (now != b.last_gauge[o].get()) {
          b.previous_gauge[o] = b.last_gauge[o].get();
          if (left) b.previous_gauge[sel] = b.last_gauge[sel].get();
          b.last_gauge[o] = now;
          // A level still above 127 isn't restarted, so a gauge that changes every frame lets its
          // floating digits rise and fade instead of pinning them at the start.
          if (change.get() <= 127) change = 255;
        }
        if (change.get() != 0) change = change.get() - 16 < 0 ? 0 : change.get() - 16;
      }

      const int32_t fo = change.get();
      // The floating digits belong to the number that shows the deselected slot, hence the pairing
      // of side and k. The link word turns them on for the left number in both passes.
      const bool overlay = (!left && k == 0 && i == 1 && fo != 0) || (left && ((k == 1 && i == 1 && fo != 0) || linked));
      const uint32_t overlay_colour = b.previous_gauge[o].get() < b.last_gauge[o].get() ? 0x60E0C0
                                      : linked                                          ? 0xFFE000
                                                                                        : 0xF02020;
      const int32_t x0 = left ? AddWrap(8 * kPx, shift) : SubWrap(181 * kPx, shift);
      DrawNumberDigits(static_cast<uint32_t>(v), 5, x0, !left, [&](uint32_t d, int32_t x) {
        if (full) {
          DrawBlended(c, backdrop + 395, x, y, kPanelPriority, kBlendA, a, backdrop_colour[j]);
          DrawBlended(c, backdrop + 380, x, y, kPanelPriority, kBlendA, a);
        }
        DrawBlended(c, 272 + d, x, y, kPanelPriority, kBlendB, a, digit_colour);
        if (overlay) {
          // At 255 the copy would lie on the number itself; as the level falls it climbs to 16 px
          // above, fading at the same rate.
          const int32_t rise = AddWrap(SubWrap(y, 16 * kPx), fo * (16 * kPx) / 255);
          DrawBlended(c, 272 + d, x, rise, kPanelPriority, kBlendB, a * fo / 255, overlay_colour);
        }
        // The glow has fixed flags and doesn't use the level, so without the test a number faded
        // to 0 would still glow.
        if (a != 0 && glow) {
          FlagSprite(c, DrawSprite(c, 272 + d, x, y, kPanelPriority), kGlowFlags, kGlowColour);
        }
      });

      // After a swap the deselected number slides across as it fades.
      if (i == 0 && n == o) {
        const int32_t e = b.swap_level.get();
        const uint32_t slide_colour = 0x400000 + 0x100 * static_cast<uint32_t>(g) + static_cast<uint32_t>(g);
        // The number crosses 240 px as e falls: on the left it starts at 8 px, has moved 120 px at
        // e = 127 and ends at 248 px. The right side mirrors this from 181 px.
        const int32_t x = left ? AddWrap(AddWrap(8 * kPx, (255 - e) * 240 / 255 * kPx), shift)
                               : SubWrap(AddWrap(181 * kPx, (e - 255) * 240 / 255 * kPx), shift);
        DrawNumberDigits(static_cast<uint32_t>(v), 5, x, !left, [&](uint32_t d, int32_t at) {
          DrawBlended(c, 272 + d, at, y, kPanelPriority, left ? kBlendA : kBlendB, e, slide_colour);
        });
      }
    }
  }
}

// --- The status display ----------------------------------------------------

void DrawContinue(Frame& f) {
  GuestContext& c = f.c;
  StatusSideRecord& s = f.s;
  // Copied before the reset below, so the call that opens a period still passes the earlier digit
  // to the caption.
  const int32_t countdown = f.game.continue_digit();
  // A new continue period begins with each change of the press count.
  const uint32_t period = Word(c, sym::PressCount).get();
  // Each side remembers the press count it last saw, so it notices a change by itself; the digit
  // and frame counts it resets are shared by both players.
  if (s.continue_period.get() != period) {
    s.continue_period = period;
    f.record.continue_flag() = 1;
    f.game.continue_frames(0) = 90;
    f.game.continue_frames(1) = 90;
    f.game.continue_digit() = 9;
  }
  if (s.final_score.get() != 0) {
    // With a final score the caption gives way to the score, which the caller draws. The offset
    // must be set by then, as the extras routine receives the block right after this.
    f.block.extras_offset = 0x100000;
  } else {
    Word(c, sym::TextOptionByte) = 0;
    Word(c, sym::TextStyleWord) = 0x80805000u;
    c.Call(sym::QueueDebugText, f.side == 0 ? 0 : 152, 34, kPanelPriority,
           c.Address(f.side == 0 ? sym::PanelSlotLabelA : sym::PanelSlotLabelB));
    c.Call(sym::QueueFormattedText, f.side == 0 ? 80 : 232, 34, kPanelPriority, countdown, 1);
    // The style word is shared by all text, so it is put back for whatever is queued next.
    Word(c, sym::TextStyleWord) = 0x80808080u;
  }
}

void DrawPlayerStatus(GuestContext& c, gp<SlotPlayerRecord> record, gp<StatusDisplayBlock> block) {
  // The digits are copied to the guest stack because the compare routine takes guest addresses.
  xrt::kit::StackFrame frame(c.ctx, c.base, 16);
  const gp<uint8_t> digits = frame.Alloc<uint8_t>(16);
  std::memcpy(digits.get(), record->score, kScoreDigits);

  const GameBlock game(record->game_block);
  // With the panels hidden nothing steps either: countdowns and fades stand still and the high
  // score isn't raised.
  if (game.panels_shown().get() == 0) return;
  Word(c, sym::TextStyleWord) = 0x80808080u;
  const int32_t side = record->player_index;
  StatusSideRecord& s = *gp<StatusSideRecord>(block.address() + offsetof(StatusDisplayBlock, sides) +
                                              static_cast<uint32_t>(side) * sizeof(StatusSideRecord));
  if (c.Call<int32_t>(sym::CompareScoreDigits, digits.address(), block.address()) == 1) {
    std::memcpy(block->high_score, digits.get(), kScoreDigits);
    s.new_high_score = 1;
  }
  // Cleared on each call, so the offset holds only when DrawContinue sets it again.
  block->extras_offset = 0;
  const gp<PanelLayout> layout = PanelLayoutOf(c, static_cast<uint32_t>(side));
  Frame f{c, *record, *block, game, side, s, *layout};

  // This path returns early, so the icon, lives and gauges are neither drawn nor stepped, and a
  // side not yet set up waits until the continue is over.
  if (record->continue_flag().get() != 0) {
    DrawContinue(f);
    c.Call(sym::DrawPlayerStatusExtras, record.address(), block.address());
    if (s.final_score.get() != 0) DrawScore(f, digits.get(), false);
    return;
  }
  if (s.started.get() == 0) SetUpSide(f);
  DrawIcon(f);
  DrawScore(f, digits.get(), true);
  s.second_countdown = static_cast<int8_t>(s.second_countdown - 1);
  // Like the icon's countdown, a reload of n raises the counter every n + 1 calls.
  if (s.second_countdown < 0) {
    s.second_counter = static_cast<uint16_t>(s.second_counter.get() + 1);
    s.second_countdown = s.second_reload;
  }
  DrawLives(f);
  DrawTotals(f);
  DrawGaugePanel(f);
}

}  // namespace slot_player_status
}  // namespace

void SlotDrawPlayerStatus(GuestContext& c, uint32_t record, uint32_t block) {
  slot_player_status::DrawPlayerStatus(c, gp<SlotPlayerRecord>(record), gp<StatusDisplayBlock>(block));
}

}  // namespace orvane::module
