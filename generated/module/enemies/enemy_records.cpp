// What the multi-phase enemies share: their parts' display entries and
// colours, the gauge bars, kill points and the bullet cancel of a phase end.
#include "generated/module/enemies/enemy_records.h"

#include <cstddef>

#include "generated/module/bullets/cancel_request.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/objects/bullet_requests.h"
#include "xrt/base/logging.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// Draws faded sprites, builds the hit entries of enemy parts, and carries the end of a phase
// through to gauge, score and bullets. BuildPartEntry registers an entry, keeps its address in the
// part and ties the cells to anchor points; FlashOrBlink later takes the hit flags through that
// same address to pick the part's colour. At an end by damage, RecordPhaseEndByDamage stores the
// attacker's words, and words of that kind steer which bullet request goes out. Gauge, frame
// counter, stage and mode live in guest memory and are looked up afresh on each call.
constexpr uint32_t kPartDisplayLayer = 1;
// Bits 1 to 3, so the blink shows on 2 frames of every 16: counter 32 or 33 passes, 34 does not.
constexpr uint32_t kBlinkFrames = 0xE;  // the blink shows while these frame bits are clear
constexpr uint32_t kChainMode = 1;      // the mode word of the chain mode: kills earn no bonus
constexpr uint32_t kLateStage = 4;      // from this stage on the second bonus counts
constexpr uint32_t kBonusScale = 100;
constexpr uint32_t kCancelAll = 0xFFFFFFFF;
constexpr uint32_t kTrailCopies = 8;

}  // namespace

// ---- [sprites] -------------------------------------------------------------

gp<SpriteCommand> DrawFadedSprite(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer, uint32_t level) {
  const gp<SpriteCommand> sprite = DrawSprite(c, id, static_cast<uint32_t>(x), static_cast<uint32_t>(y), layer);
  // The shift binds before the OR, so only the fade byte moves. The mask keeps a level above 255
  // out of the neighbouring bits: 300 becomes 44.
  if (sprite) FlagSprite(c, sprite, kAdditivePattern | (level & 0xFF) << kFadeShift);
  return sprite;
}

void DrawTrailCopies(GuestContext& c, uint32_t id, int32_t x, int32_t y, uint32_t layer, int32_t fade_base,
                     uint32_t colour, uint32_t t) {
  for (uint32_t k = 0; k < kTrailCopies; ++k) {
    // Eight steps of 2 in a ring of 16 never meet, so the copies share the parity of t: t = 0
    // gives j = 0, 2 ... 14, and t = 1 gives 1, 3 ... 15.
    const uint32_t j = (t + 2 * k) & 15;
    // With fade_base 255 the level is 111 at j = 0, 96 at j = 2 and 0 at j = 15, so a copy has
    // faded out by the time it wraps back to the top.
    const int32_t level = MulWrap(fade_base, static_cast<int32_t>((15 - j) * 111 / 15)) / 255;
    const int32_t copy_y = AddWrap(y, static_cast<int32_t>(3 * j) * kUnit);
    const gp<SpriteCommand> copy = DrawFadedSprite(c, id, x, copy_y, layer, static_cast<uint32_t>(level));
    // `colour` is a guest address, not a colour value; with 0 the copy keeps the colour it was
    // drawn with.
    if (copy && colour != 0) copy->colour = gp<be<uint32_t>>(colour)->get();
  }
}

int32_t ScrollWord(GuestContext& c) { return GameBlock::Current(c).layer_x_offset(0); }

int32_t ParallaxX(int32_t x, int32_t scroll) {
  // The scroll is added before the pixel step and taken off after it, so the parallax works on the
  // scrolled position while the result is again relative to the scroll.
  return SubWrap(PixelsToFixed(ShadowPixelX(AddWrap(x, scroll) / kUnit)), scroll);
}

// ---- [parts] ---------------------------------------------------------------

gp<HitShape> FindCell(gp<HitEntry> entry, uint32_t k) {
  if (!entry) return gp<HitShape>();
  gp<HitShape> cell(entry->first_shape);
  // Stops at the end of the chain, so k = 2 on a chain of two cells gives none; k = 0 is the first
  // cell.
  for (uint32_t i = 0; i < k && cell; ++i) cell = gp<HitShape>(cell->next);
  return cell;
}

gp<HitShape> LayoutCell(gp<HitEntry> entry, uint32_t k) {
  const gp<HitShape> cell = FindCell(entry, k);
  if (cell && entry->copy_word.get() != 0) cell->params.copy_word = entry->copy_word.get();
  return cell;
}

void SetEntryActive(gp<HitEntry> entry, uint32_t value) {
  if (entry) entry->enabled = value;
}

void BuildPartEntry(GuestContext& c, gp<PartTableEntry> table, uint32_t owner, gp<Type1a3Part> parts, uint32_t count) {
  // The part number comes from the game's table: one the owner lacks has
  // no part record to keep its entry in.
  const uint32_t index = table->part;
  // Checked before registering, so a part number out of range uses up no display entry.
  if (index >= count) return;
  const uint32_t cells = table->cells;
  const gp<HitEntry> entry(c.Call<uint32_t>(sym::RegisterHitEntry, cells, kPartDisplayLayer));
  // Stored before the null test, so a failed registration leaves 0 in the part and not the address
  // of an earlier entry.
  parts[index].entry = entry.address();
  if (!entry) return;  // the display list is full: the part has no entry
  entry->context = owner;
  entry->handler = table->hit_routine.get();
  const gp<CellLayout> layouts(table->layout);
  for (uint32_t k = 0; k < cells; ++k) {
    const gp<HitShape> cell = LayoutCell(entry, k);
    if (!cell) break;  // the chain is shorter: no later cell is found either
    const CellLayout& layout = layouts[k];
    ApplyCellLayout(cell, layout);
    // The anchor is named by the game's layout: one outside the owner's
    // parts and slots leaves the cell without an anchor point.
    const uint32_t part = layout.anchor_part;
    const uint32_t slot = layout.anchor_slot;
    if (part < count && slot < Type1a3Part::kAnchorSlots) {
      // The cell gets the address of the anchor pair, not its value, so it follows when the owner
      // rewrites the anchor. Part 2, slot 3 lies 2 * 144 + 4 + 8 * 3 = 316 bytes after `parts`.
      cell->params.position = (parts + static_cast<int32_t>(part)).address() +
                              static_cast<uint32_t>(offsetof(Type1a3Part, anchors)) + 8 * slot;
    } else {
      XRT_LOG_WARN(GameLog(), "cell {} of a part entry names anchor {}, slot {}; it follows none", k, part, slot);
    }
  }
}

// Replaces the mode word whole and leaves the cell's position alone, which is why BuildPartEntry
// can set the anchor separately.
void ApplyCellLayout(gp<HitShape> cell, const CellLayout& layout) {
  cell->params.flags = layout.mode.get();
  cell->params.offset_word_x = layout.offset_word_x.get();
  cell->params.offset_word_y = layout.offset_word_y.get();
  cell->params.extent_right = layout.extents[0].get();
  cell->params.extent_left = layout.extents[1].get();
  cell->params.extent_down = layout.extents[2].get();
  cell->params.extent_up = layout.extents[3].get();
  cell->params.value = layout.value.get();
}

void FlashOrBlink(GuestContext& c, gp<Type1a3Part> part, bool pending_damage, gp<Type1a3Part> all, uint32_t count,
                  uint32_t unlinked_blink) {
  part->colour = kPartColour;
  // Taken on every call, before any branch, so old contact flags do not flash the part again on a
  // later frame.
  const uint32_t flags = TakeHitContactFlags(gp<HitEntry>(part->entry));
  if ((flags & kCellHitFlags) != 0 || pending_damage) {
    part->hit_latch = 0;
    // The old count decides the colour: from 0, the first hit frame keeps the part colour, the
    // second flashes, and so on in turn.
    const uint32_t flashes = part->flash_counter;
    part->flash_counter = flashes + 1;
    if (flashes & 1) part->colour = kHitFlashColour;
    return;
  }
  if (part->health.get() < part->low_health.get() && (Word(c, sym::StageFrameCounter).get() & kBlinkFrames) == 0) {
    if (part->linked.get() != 0) {
      // Overwrites the colour of parts already handled this frame, flashing ones included. A part
      // handled afterwards starts again from the part colour, so the order of the calls matters.
      for (uint32_t i = 0; i < count; ++i) all[i].colour = kLowHealthColour;
    } else if (part->no_blink.get() == 0) {
      part->colour = unlinked_blink;
    }
  }
}

// ---- [phases] --------------------------------------------------------------

void ClearGauge(GuestContext& c) {
  GaugeBlock& gauge = *c.Data<GaugeBlock>(sym::GaugeBlock);
  for (uint32_t i = 0; i < GaugeBlock::kBars; ++i) {
    gauge.maxima[i] = 0;
    gauge.values[i] = 0;
    gauge.display_a[i] = 0;
    gauge.display_b[i] = 0;
  }
}

void ShowGaugeBars(GuestContext& c, int32_t health, int32_t t1, int32_t t2, const be<int32_t> (&maxima)[3]) {
  int32_t bars[3];
  // Both tests are strict: with thresholds 600 and 300, health 700 gives a first bar of 100, while
  // exactly 600 empties it and gives a second bar of 300. Bars not yet reached show their maxima.
  if (health > t1) {
    bars[0] = SubWrap(health, t1);
    bars[1] = maxima[1];
    bars[2] = maxima[2];
  } else if (health > t2) {
    bars[0] = 0;
    bars[1] = SubWrap(health, t2);
    bars[2] = maxima[2];
  } else {
    bars[0] = 0;
    bars[1] = 0;
    bars[2] = health;
  }
  GaugeBlock& gauge = *c.Data<GaugeBlock>(sym::GaugeBlock);
  // Only bars 0 to 2 are written; the others keep what they held until ClearGauge.
  for (uint32_t i = 0; i < 3; ++i) {
    gauge.values[i] = bars[i];
    gauge.maxima[i] = maxima[i].get();
  }
}

uint32_t KillBonus(GuestContext& c, gp<HitRecord> hit, uint32_t early, uint32_t late) {
  const GameBlock block = GameBlock::Current(c);
  const uint32_t source = hit->source;
  if (block->mode.get() == kChainMode || source == 0) return 0;
  // The unsigned compare sends a negative stage to the late word. A bonus word of 25 is worth 2500
  // points.
  const uint32_t word = static_cast<uint32_t>(block->stage.get()) < kLateStage ? early : late;
  return kBonusScale * gp<be<uint32_t>>(source + word)->get();
}

uint32_t KillBonus(GuestContext& c, gp<HitRecord> hit) {
  const uint32_t early = Build().player_bonus_values;
  return KillBonus(c, hit, early, early + 4);
}

void RaiseOneShotEvent(GuestContext& c, uint32_t n) {
  // Each event has two words, its key and its pending mark: event 3 needs a count of at least 4
  // and uses words 6 and 7.
  if (Word(c, sym::OneShotEnabled) == 0 || Word(c, sym::OneShotCount) < n + 1) return;
  if (Word(c, sym::OneShotKeys, 2 * n) == 0) {
    c.Call(sym::SignalOneShotEvent, n);
  } else {
    Word(c, sym::OneShotKeys, 2 * n + 1) = 1;
  }
}

void EndAllPhaseTasks(GuestContext& c, uint32_t manager) {
  c.Call<uint32_t>(sym::KillAllTasks30, manager);
  c.Call<uint32_t>(sym::KillAllTasks5, manager);
  c.Call<uint32_t>(sym::KillAllTasks20, manager);
}

void RecordPhaseEndByDamage(gp<PhaseEndRecord> record, gp<HitRecord> hit) {
  const uint32_t source = hit->source;
  const HitSource from = HitSourceOf(source);
  record->kind = kPhaseEndedByDamage;
  // The names cross over here: `value` goes to word c, `b` to word a and `c` to word b. Without a
  // source all three are 0, yet the kind still says damage.
  record->source_word_c = from.value;
  record->source = source;
  record->source_word_a = from.b;
  record->source_word_b = from.c;
}

void CancelEnemyBullets(GuestContext& c, uint32_t value, uint32_t kind, uint32_t source_word_c, uint32_t source,
                        uint32_t request_argument) {
  // The time-out is tested first, so player words left in the report cannot turn it into a
  // player's cancel.
  if (kind == kPhaseTimedOut) {
    ApplyBulletRequest(c, value, kCancelAll);
  } else if (source_word_c != 0 && GameBlock::Current(c)->mode.get() == kChainMode) {
    RequestBulletCancel(c, value, source, source_word_c, request_argument);
  } else {
    ApplyBulletRequest(c, value, 0);
  }
}

void PostUnitRequest(GuestContext& c, uint32_t value, uint32_t kind, uint32_t tied, uint32_t player,
                     bool timed_out_posts) {
  int32_t flag = OrdinaryRequestFlag();
  if (kind == kPhaseTimedOut) {
    // Returns before any request is made; the switch has no effect on the other kinds.
    if (!timed_out_posts) return;
    flag = kCancelRequestFlag;
  } else if (tied != 0 && GameBlock::Current(c)->mode.get() == kChainMode) {
    RequestBulletCancel(c, value, player, tied, 0);
    return;
  }
  ApplyBulletRequest(c, value, static_cast<uint32_t>(flag));
}

}  // namespace orvane::module
