// The sprite effect kinds: the first-frame and per-frame routines that the
// sprite effect kind table pairs into kinds, and the two drawings most
// per-frame routines share. A first-frame routine gives a fresh record its
// life, sprite base, frame, colour and timer; a per-frame routine counts the
// life down, animates the frame and draws the record (often with a blended
// glow sprite at the same place), and returns 0 once the life has run out.
//
// Each family is one body; a table row of constants per guest routine.
//
//   [SECTION] sprite ids and drawings
//   [SECTION] first-frame routines
//   [SECTION] per-frame routines
#include <optional>

#include "generated/module/build/sprite_ids.h"
#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

gp<SpriteEffectRecord> KindRecord(uint32_t record) { return gp<SpriteEffectRecord>(record); }

// ---- [SECTION] sprite ids and drawings --------------------------------------

// The kinds' sprite ids from 1,000 on move with the library; the shared
// sprites below stay.
uint32_t KindSpriteId(uint32_t base_id) {
  return ShiftOwnSprite(base_id, Build().sprite_effect_sprite_shift);
}
// The two ids of the 43,6xx range move on their own.
uint32_t HighSpriteId(uint32_t base_id) {
  return base_id + static_cast<uint32_t>(Build().sprite_effect_high_id_shift);
}

// A row of the variant table: sprite base, glow sprite offset and the change
// of the draw parameter.
struct SpriteEffectVariant {
  be<uint32_t> sprite_base;
  be<uint32_t> glow_offset;
  be<uint32_t> parameter_change;
};
XRT_CHECK_SIZE(SpriteEffectVariant, 12);

constexpr uint32_t kVariants = 5;
// The variant table's sprite bases start here, so a record's base names its
// row.
constexpr uint32_t kFirstVariantBase = 1815;

const SpriteEffectVariant& Variant(const GuestContext& c, uint32_t row) {
  return *gp<SpriteEffectVariant>(c.Address(sym::SpriteEffectVariants) +
                                  static_cast<uint32_t>(sizeof(SpriteEffectVariant)) * row);
}

// A blended picture shows the low byte of the life (or of its half) as its
// level.
uint32_t BlendLevel(int32_t alpha) {
  return kAdditivePattern | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift;
}

// The record's sprite `id` at its place and on its layer, with the record's
// mode bits in the header's top bits and its life as the blend level.
void DrawSpriteEffect(GuestContext& c, uint32_t record, uint32_t id) {
  const gp<SpriteEffectRecord> s = KindRecord(record);
  const gp<SpriteCommand> item = DrawSprite(c, id, s->x, s->y, s->draw_parameter);
  MirrorSprite(item, s->mode_bits);
  FlagSprite(c, item, BlendLevel(s->life));
}

// The same in the record's colour, without the mode bits.
void DrawSpriteEffectTinted(GuestContext& c, uint32_t record, uint32_t id) {
  const gp<SpriteEffectRecord> s = KindRecord(record);
  const gp<SpriteCommand> item = DrawSprite(c, id, s->x, s->y, s->draw_parameter);
  FlagSprite(c, item, BlendLevel(s->life), s->colour);
}

// ---- [SECTION] first-frame routines -----------------------------------------

// A field the row leaves as spawned is empty.
struct StartRow {
  std::optional<int32_t> timer_reload = {};
  int32_t life = 0;
  std::optional<uint32_t> sprite_base = {};  // before the library's shift
  std::optional<int32_t> frame = {};
  std::optional<uint32_t> random_frame_mask = {};
  std::optional<uint32_t> colour = {};
  bool from_variant = false;            // sprite base and draw parameter from a random variant
};

constexpr uint32_t kTeal = 0x00208070, kRed = 0x00802020;
constexpr StartRow kStartTeal47{1, 160, 372, 47, {}, kTeal};
constexpr StartRow kStartTeal35{1, 160, 372, 35, {}, kTeal};
constexpr StartRow kStartTeal25{1, 160, 372, 25, {}, kTeal};
constexpr StartRow kStartRed47{1, 160, 372, 47, {}, kRed};
constexpr StartRow kStartRed35{1, 160, 372, 35, {}, kRed};
constexpr StartRow kStartRed25{1, 160, 372, 25, {}, kRed};
constexpr StartRow kStartLife128{1, 128};
constexpr StartRow kStartLife32{1, 32};
constexpr StartRow kStartLife112{1, 112};
constexpr StartRow kStart5044{1, 96, 5044};
constexpr StartRow kStart5028{1, 96, 5028};
constexpr StartRow kStart5012{1, 96, 5012};
constexpr StartRow kStart5292{{}, 255, 5292, {}, 63};
constexpr StartRow kStart5260{{}, 255, 5260, {}, 31};
constexpr StartRow kStart5212{{}, 255, 5212, {}, 31};
constexpr StartRow kStart5244{{}, 255, 5244, {}, 15};
constexpr StartRow kStart4964{2, 128, 4964, {}, 15};
constexpr StartRow kStart4948{2, 128, 4948, {}, 15};
constexpr StartRow kStart4932{2, 128, 4932, {}, 15};
constexpr StartRow kStartVariant{{}, 255, {}, {}, 31, {}, true};

template <const StartRow& Row>
uint32_t StartSpriteEffect(GuestContext& c, uint32_t record) {
  const gp<SpriteEffectRecord> s = KindRecord(record);
  if (Row.timer_reload) s->frame_timer_reload = *Row.timer_reload;
  s->life = Row.life;
  if (Row.sprite_base) s->sprite_base = KindSpriteId(*Row.sprite_base);
  if (Row.frame) s->frame = *Row.frame;
  if (Row.random_frame_mask) s->frame = static_cast<int32_t>(AdvanceRandomSeed(c) >> 16 & *Row.random_frame_mask);
  if (Row.colour) s->colour = *Row.colour;
  if (Row.from_variant) {
    const SpriteEffectVariant& v = Variant(c, (AdvanceRandomSeed(c) >> 16) % kVariants);
    s->sprite_base = v.sprite_base;
    s->draw_parameter = s->draw_parameter + v.parameter_change;
  }
  return 1;
}

// ---- [SECTION] per-frame routines -------------------------------------------

// Takes `step` off the life; true when it has run out (the life is then
// left at 0 and the record is to be freed without drawing).
bool LifeRunsOut(const gp<SpriteEffectRecord>& s, int32_t step) {
  const int32_t life = SubWrap(s->life.get(), step);
  s->life = life < 0 ? 0 : life;
  return life < 0;
}

// Counts the frame timer down; true when it ran out and was reloaded.
bool TimerRunsOut(const gp<SpriteEffectRecord>& s) {
  const int32_t timer = SubWrap(s->frame_timer.get(), 1);
  s->frame_timer = timer < 0 ? s->frame_timer_reload.get() : timer;
  return timer < 0;
}

// The record's base plus its frame.
uint32_t FramedId(const gp<SpriteEffectRecord>& s) { return s->sprite_base + static_cast<uint32_t>(s->frame.get()); }

// Life only, drawn plainly or not at all.
struct PlainRow {
  int32_t life_step;
  bool draws;
};
constexpr PlainRow kStepUndrawn{1, false};
constexpr PlainRow kStepPlain{2, true};

template <const PlainRow& Row>
uint32_t StepPlainSpriteEffect(GuestContext& c, uint32_t record) {
  const gp<SpriteEffectRecord> s = KindRecord(record);
  if (LifeRunsOut(s, Row.life_step)) return 0;
  if (Row.draws) DrawSpriteEffect(c, record, FramedId(s));
  return 1;
}

// A frame that cycles every frame, the record's picture and a blended glow
// sprite at the same place: a fixed sprite, or the one the record's variant
// row names.
struct GlowRow {
  int32_t life_step;
  int32_t last_frame;
  std::optional<uint32_t> glow_sprite;  // empty: from the variant row
  bool half_life_level;                 // the glow's level is half the life
  uint32_t glow_colour;
  bool glow_first;
};
constexpr uint32_t kGreenGlow = 0x00108010, kRedGlow = 0x00801010;
constexpr uint32_t kVariantGlowBase = 372;
constexpr GlowRow kStepVariantGlow{8, 31, {}, true, kGreenGlow, false};
constexpr GlowRow kStepGlow397{6, 63, 397, false, kRedGlow, false};
constexpr GlowRow kStepGlow382{6, 31, 382, false, kRedGlow, false};
constexpr GlowRow kStepGlow397B{8, 31, 397, true, kGreenGlow, false};
constexpr GlowRow kStepGlow387{7, 15, 387, true, kGreenGlow, true};

template <const GlowRow& Row>
uint32_t StepGlowingSpriteEffect(GuestContext& c, uint32_t record) {
  const gp<SpriteEffectRecord> s = KindRecord(record);
  if (LifeRunsOut(s, Row.life_step)) return 0;
  const int32_t frame = AddWrap(s->frame.get(), 1);
  s->frame = frame > Row.last_frame ? 0 : frame;

  const uint32_t glow =
      Row.glow_sprite ? *Row.glow_sprite
                      : kVariantGlowBase + Variant(c, s->sprite_base - KindSpriteId(kFirstVariantBase)).glow_offset;
  const int32_t life = s->life;
  auto draw_glow = [&] {
    const gp<SpriteCommand> item = DrawSprite(c, glow, s->x, s->y, s->draw_parameter);
    FlagSprite(c, item, BlendLevel(Row.half_life_level ? life / 2 : life), Row.glow_colour);
  };
  if (Row.glow_first) draw_glow();
  DrawSpriteEffect(c, record, FramedId(s));
  if (!Row.glow_first) draw_glow();
  return 1;
}

// One of the two pictures of the 43,6xx range by the frame, with the mode
// bits, the life's level and the record's colour.
struct HighIdRow {
  int32_t life_step;
  uint32_t first_sprite;
};
constexpr HighIdRow kStepHigh43704{3, 43704};
constexpr HighIdRow kStepHigh43688{1, 43688};

template <const HighIdRow& Row>
uint32_t StepHighIdSpriteEffect(GuestContext& c, uint32_t record) {
  const gp<SpriteEffectRecord> s = KindRecord(record);
  if (LifeRunsOut(s, Row.life_step)) return 0;
  const gp<SpriteCommand> item =
      DrawSprite(c, HighSpriteId(Row.first_sprite) + static_cast<uint32_t>(s->frame.get()), s->x, s->y,
                 s->draw_parameter);
  MirrorSprite(item, s->mode_bits);
  FlagSprite(c, item, BlendLevel(s->life), s->colour);
  return 1;
}

// Driven by the frame timer: each time it runs out the frame counts down
// (and the record ends below frame 0), the frame counts up and wraps, or
// the life steps.
enum class TimerStep : uint8_t { kFrameDown, kFrameUp, kLife };
struct TimedRow {
  int32_t life_step;  // every frame (the timer's life step is 1)
  TimerStep on_timer;
  int32_t last_frame;
  bool tinted;
  std::optional<uint32_t> fixed_base;   // before the library's shift
};
constexpr TimedRow kStepFrameCountdown{3, TimerStep::kFrameDown, 0, true, {}};
constexpr TimedRow kStepTimedLife{0, TimerStep::kLife, 0, false, 4932};
constexpr TimedRow kStepTimedFrame{4, TimerStep::kFrameUp, 15, false, {}};

template <const TimedRow& Row>
uint32_t StepTimedSpriteEffect(GuestContext& c, uint32_t record) {
  const gp<SpriteEffectRecord> s = KindRecord(record);
  if (Row.on_timer == TimerStep::kLife) {
    if (TimerRunsOut(s) && LifeRunsOut(s, 1)) return 0;
  } else {
    if (LifeRunsOut(s, Row.life_step)) return 0;
    if (TimerRunsOut(s)) {
      if (Row.on_timer == TimerStep::kFrameDown) {
        const int32_t frame = SubWrap(s->frame.get(), 1);
        if (frame < 0) {
          s->frame = 0;
          return 0;
        }
        s->frame = frame;
      } else {
        const int32_t frame = AddWrap(s->frame.get(), 1);
        s->frame = frame > Row.last_frame ? 0 : frame;
      }
    }
  }

  const uint32_t id = Row.fixed_base ? KindSpriteId(*Row.fixed_base) + static_cast<uint32_t>(s->frame.get())
                                     : FramedId(s);
  if (Row.tinted) {
    DrawSpriteEffectTinted(c, record, id);
  } else {
    DrawSpriteEffect(c, record, id);
  }
  return 1;
}

// The frame as a picture of the sprite bank, placed by its corner. The bank
// drawing takes the whole-pixel y before x.
uint32_t StepBankSpriteEffect(GuestContext& c, uint32_t record) {
  constexpr int32_t kLifeStep = 4;
  constexpr uint32_t kHalfword = 0xFFFF;
  const gp<SpriteEffectRecord> s = KindRecord(record);
  if (LifeRunsOut(s, kLifeStep)) return 0;
  const gp<SpriteCommand> item(c.Call<uint32_t>(
      sym::DrawSpriteBankItem, static_cast<uint32_t>(s->frame.get()) & kHalfword,
      static_cast<uint32_t>(s->y.get() / kUnit) & kHalfword,
      static_cast<uint32_t>(s->x.get() / kUnit) & kHalfword, s->draw_parameter.get() & kHalfword));
  if (!item) return 1;
  item->x = item->reference_x.get();
  item->y = item->reference_y.get() - (item->height.get() >> 1);
  MirrorSprite(item, s->mode_bits);
  FlagSprite(c, item, BlendLevel(s->life));
  return 1;
}

}  // namespace

XRT_GUEST_ROUTINE(sym::DrawSpriteEffect, DrawSpriteEffect);
XRT_GUEST_ROUTINE(sym::DrawSpriteEffectTinted, DrawSpriteEffectTinted);

XRT_GUEST_ROUTINE(sym::StartSpriteEffectTeal47, StartSpriteEffect<kStartTeal47>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffectTeal35, StartSpriteEffect<kStartTeal35>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffectTeal25, StartSpriteEffect<kStartTeal25>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffectRed47, StartSpriteEffect<kStartRed47>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffectRed35, StartSpriteEffect<kStartRed35>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffectRed25, StartSpriteEffect<kStartRed25>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffectLife128, StartSpriteEffect<kStartLife128>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffectLife128B, StartSpriteEffect<kStartLife128>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffectLife32, StartSpriteEffect<kStartLife32>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffectLife32B, StartSpriteEffect<kStartLife32>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffectLife112, StartSpriteEffect<kStartLife112>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffect5044, StartSpriteEffect<kStart5044>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffect5028, StartSpriteEffect<kStart5028>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffect5012, StartSpriteEffect<kStart5012>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffect5292, StartSpriteEffect<kStart5292>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffect5260, StartSpriteEffect<kStart5260>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffect5212, StartSpriteEffect<kStart5212>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffect5244, StartSpriteEffect<kStart5244>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffect4964, StartSpriteEffect<kStart4964>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffect4948, StartSpriteEffect<kStart4948>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffect4932, StartSpriteEffect<kStart4932>);
XRT_GUEST_ROUTINE(sym::StartSpriteEffectVariant, StartSpriteEffect<kStartVariant>);

XRT_GUEST_ROUTINE(sym::StepSpriteEffectUndrawn, StepPlainSpriteEffect<kStepUndrawn>);
XRT_GUEST_ROUTINE(sym::StepSpriteEffectPlain, StepPlainSpriteEffect<kStepPlain>);
XRT_GUEST_ROUTINE(sym::StepSpriteEffectVariantGlow, StepGlowingSpriteEffect<kStepVariantGlow>);
XRT_GUEST_ROUTINE(sym::StepSpriteEffectGlow397, StepGlowingSpriteEffect<kStepGlow397>);
XRT_GUEST_ROUTINE(sym::StepSpriteEffectGlow382, StepGlowingSpriteEffect<kStepGlow382>);
XRT_GUEST_ROUTINE(sym::StepSpriteEffectGlow397B, StepGlowingSpriteEffect<kStepGlow397B>);
XRT_GUEST_ROUTINE(sym::StepSpriteEffectGlow387, StepGlowingSpriteEffect<kStepGlow387>);
XRT_GUEST_ROUTINE(sym::StepSpriteEffectHigh43704, StepHighIdSpriteEffect<kStepHigh43704>);
XRT_GUEST_ROUTINE(sym::StepSpriteEffectHigh43688, StepHighIdSpriteEffect<kStepHigh43688>);
XRT_GUEST_ROUTINE(sym::StepSpriteEffectFrameCountdown, StepTimedSpriteEffect<kStepFrameCountdown>);
XRT_GUEST_ROUTINE(sym::StepSpriteEffectTimedLife, StepTimedSpriteEffect<kStepTimedLife>);
XRT_GUEST_ROUTINE(sym::StepSpriteEffectTimedFrame, StepTimedSpriteEffect<kStepTimedFrame>);
XRT_GUEST_ROUTINE(sym::StepSpriteEffectBank, StepBankSpriteEffect);

}  // namespace orvane::module
