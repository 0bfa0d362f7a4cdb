// The player entry sequence: at spawn every present player is taken out of
// the play field and flies in along a 24-frame animation, put back on its
// 23rd frame; meanwhile three module flags hold the game back. Over the
// screen it draws three wrapping layers of large tiles that fade out at the
// start and a fourth whose brightness pulses with the sequence clock until
// the clock passes 536, when it fades and the object leaves.
#include <cstdint>

#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "generated/module/stage/stage_control.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {

// A moving tile layer: its speed, angle and position (wrapped into
// -256.0..256.0).
struct EntryTileLayer {
  be<int32_t> speed;
  be<int32_t> angle;
  be<int32_t> x;
  be<int32_t> y;
};
XRT_CHECK_SIZE(EntryTileLayer, 16);

// One player's entry animation.
struct PlayerEntry {
  be<uint32_t> active;
  be<uint32_t> kind;          // the player's kind byte: 0 and 1 have sprite sets
  be<uint32_t> hold;          // the entry moves only while it is 0
  be<int32_t> speed;
  be<int32_t> angle;
  be<int32_t> x;
  be<int32_t> y;
  be<int32_t> step;           // animation frame, 0 to 24
  be<int32_t> step_timer;
  be<int32_t> step_reload;
  be<uint32_t> player;        // the PlayerBlock
  be<int32_t> saved_x;        // the player's position at spawn
  be<int32_t> saved_y;
  be<uint32_t> return_word;   // the player's entry word once the sequence is over
};
XRT_CHECK_OFFSET(PlayerEntry, step, 28);
XRT_CHECK_OFFSET(PlayerEntry, player, 40);
XRT_CHECK_OFFSET(PlayerEntry, return_word, 52);
XRT_CHECK_SIZE(PlayerEntry, 56);

constexpr uint32_t kEntryTileLayers = 3;
constexpr uint32_t kEntryPlayers = 2;

struct PlayerEntryWork {
  EntryTileLayer tile_layers[kEntryTileLayers];
  EntryTileLayer overlay_layer;
  be<int32_t> tile_speed_bonus;
  be<int32_t> phase;
  be<int32_t> phase_timer;
  uint8_t unused_76[8];
  PlayerEntry entries[kEntryPlayers];
  be<uint32_t> entries_done;
  uint8_t unused_200[8];
  // Words the sequence sets and never reads.
  be<uint32_t> unread_208[7];
  be<int32_t> tile_alpha;
  be<int32_t> pulse_step;
  be<int32_t> pulse_timer;
  be<int32_t> pulse_reload;
  be<int32_t> overlay_alpha;
  be<uint32_t> unread_256[10];
  uint8_t unused_296[8];
  be<uint32_t> unread_304[2];
};
XRT_CHECK_OFFSET(PlayerEntryWork, overlay_layer, 48);
XRT_CHECK_OFFSET(PlayerEntryWork, tile_speed_bonus, 64);
XRT_CHECK_OFFSET(PlayerEntryWork, phase_timer, 72);
XRT_CHECK_OFFSET(PlayerEntryWork, entries, 84);
XRT_CHECK_OFFSET(PlayerEntryWork, entries_done, 196);
XRT_CHECK_OFFSET(PlayerEntryWork, unread_208, 208);
XRT_CHECK_OFFSET(PlayerEntryWork, tile_alpha, 236);
XRT_CHECK_OFFSET(PlayerEntryWork, overlay_alpha, 252);
XRT_CHECK_OFFSET(PlayerEntryWork, unread_256, 256);
XRT_CHECK_OFFSET(PlayerEntryWork, unread_304, 304);
XRT_CHECK_SIZE(PlayerEntryWork, 312);

// A row of the entry table, per player.
struct PlayerEntryStart {
  uint8_t unused_0[4];
  be<int32_t> y;
  be<int32_t> speed;
  be<int32_t> angle;
};
XRT_CHECK_SIZE(PlayerEntryStart, 16);

// What a player block holds for the sequence: the word it gets back when
// the sequence ends.
be<uint32_t>& EntryWord(PlayerBlock player) { return *gp<be<uint32_t>>(player.address() + 112); }

constexpr int32_t kEntrySpeedBase = 16;
constexpr uint32_t kEntrySpeedSpread = 13;
constexpr uint32_t kEntryAngleSpread = 33;
constexpr int32_t kOverlayAngle = 192;
constexpr int32_t kTileSpeedBonus = 48;
constexpr int32_t kFirstPhaseFrames = 64;
constexpr int32_t kFadeHoldFrames = 32;
constexpr int32_t kTileAlpha = 160;
constexpr int32_t kOverlayAlpha = 16;
constexpr int32_t kPulseReload = 2;
constexpr int32_t kEntryFirstStepTimer = 21;
constexpr int32_t kEntryStepReload = 2;
constexpr int32_t kPlayerOutOfField = -32 * kUnit;

// Words the set-up leaves for other code, at +256 to +292.
constexpr uint32_t kUnreadWords256[10] = {1, 5, 5, 80, 96, 128, 64, 80, 112, 1};

// The generator stepped inline: its upper half.
uint32_t EntryDraw(GuestContext& c) { return AdvanceRandomSeed(c) >> 16; }

int32_t EntrySpeed(uint32_t v) { return kEntrySpeedBase + static_cast<int32_t>(v % kEntrySpeedSpread); }

void Unit29_106Init(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the sequence leaves before it takes anything.
  const uint32_t work = TakeWorkOrLeave(c, object, static_cast<uint32_t>(sizeof(PlayerEntryWork)), kLayerWorkTag);
  if (!work) return;
  PlayerEntryWork& w = *gp<PlayerEntryWork>(work);

  const uint32_t d1 = EntryDraw(c), d2 = EntryDraw(c), d3 = EntryDraw(c), d4 = EntryDraw(c);
  w.unread_208[0] = 2;
  w.unread_208[1] = 2;
  w.unread_208[2] = d3 & 15;
  w.unread_208[3] = 4;
  w.unread_208[4] = 4;
  w.unread_208[5] = d4 & 15;
  w.unread_208[6] = static_cast<uint32_t>(LayerIndex(object));
  for (uint32_t i = 0; i < 10; ++i) w.unread_256[i] = kUnreadWords256[i];
  w.unread_304[0] = d1 & kAngleMask;
  w.unread_304[1] = (d1 & kAngleMask) + 31 + (d2 & 31);

  // The outer tile layers drift one way, the middle one the other.
  for (uint32_t i = 0; i < kEntryTileLayers; ++i) {
    const uint32_t v = EntryDraw(c);
    const uint32_t m = EntryDraw(c) % kEntryAngleSpread;
    w.tile_layers[i].speed = EntrySpeed(v);
    w.tile_layers[i].angle = static_cast<int32_t>(i == 1 ? 224 + 2 * m : 288 - 2 * m);
  }
  w.overlay_layer.speed = EntrySpeed(EntryDraw(c));
  w.overlay_layer.angle = kOverlayAngle;

  w.phase_timer = kFirstPhaseFrames;
  w.tile_speed_bonus = kTileSpeedBonus;
  w.tile_alpha = kTileAlpha;
  w.pulse_step = 1;
  w.pulse_timer = kPulseReload;
  w.pulse_reload = kPulseReload;
  w.overlay_alpha = kOverlayAlpha;

  const GameBlock block = GameBlock::Current(c);
  // While the players enter, the fixed block's freeze word holds them and
  // the status panel, and its ending word keeps anyone from joining.
  GameBlock::Fixed(c)->flow_word_136 = 1;
  block->sounds_stopped = 1;
  GameBlock::Fixed(c).lead_in_started() = 1;

  for (uint32_t i = 0; i < kEntryPlayers; ++i) {
    const PlayerBlock player = block.player(i);
    if (!player.present()) continue;
    const PlayerEntryStart& start = *gp<PlayerEntryStart>(c.Address(sym::PlayerEntryStarts) + sizeof(PlayerEntryStart) * i);
    PlayerEntry& e = w.entries[i];
    e.active = 1;
    e.kind = player->kind;
    e.player = player.address();
    e.y = start.y.get();
    e.speed = start.speed.get();
    e.angle = start.angle.get();
    e.step_timer = kEntryFirstStepTimer;
    e.step_reload = kEntryStepReload;
    e.x = player.x().get();
    e.saved_x = player.x().get();
    e.saved_y = player.y().get();
    player.y() = kPlayerOutOfField;
    // A player without a ship record adds nothing to its entry word.
    const uint32_t ship = player.game_block();
    const uint32_t ship_word = ship ? GameBlock(ship)->body_leave_word.get() : 0;
    e.return_word = EntryWord(player).get() + ship_word;
  }

  SetClassRoutines(c, object, sym::Unit29_106_Update, sym::Unit29_106_Draw, sym::EmptyRoutinePlayerEntry);
}

// ---- update ----------------------------------------------------------------

constexpr int32_t kWrap = 256 * kUnit;
constexpr int32_t kPulseFrom = 64;      // the overlay pulses from this clock on
constexpr int32_t kOverlayEnd = 536;    // and fades from this one
constexpr int32_t kPulseLow = 32, kPulseHigh = 160;
constexpr uint32_t kDriftLayer = 2;
constexpr int32_t kEntryPlaceStep = 23, kEntryLastStep = 24;
constexpr int32_t kKindOneOffset = 4 * kUnit;

int32_t WrapTile(int32_t v) {
  if (v <= -kWrap) v = AddWrap(v, kWrap);
  if (v >= kWrap) v = SubWrap(v, kWrap);
  return v;
}

// The phases: true when the sequence has just removed itself.
bool StepEntryPhase(GuestContext& c, gp<ObjectRecord> object, PlayerEntryWork& w, int32_t clock) {
  switch (w.phase.get()) {
    case 0:
      w.phase_timer = SubWrap(w.phase_timer, 1);
      if (w.phase_timer.get() <= 0) {
        w.phase = 1;
        w.phase_timer = kFadeHoldFrames;
        // The stage's layers start moving.
        StageControlBlock& stage = *c.Data<StageControlBlock>(sym::StageControlBlock);
        for (StageLayer& layer : stage.layers) layer.end_flag = 0;
      }
      break;
    case 1:
      if (w.phase_timer.get() != 0) {
        w.phase_timer = SubWrap(w.phase_timer, 1);
      } else {
        w.tile_alpha = SubWrap(w.tile_alpha, 1);
        if (w.tile_alpha.get() <= 0) {
          w.tile_alpha = 0;
          w.phase = 2;
        }
      }
      break;
    case 2:
      if (clock >= kPulseFrom) {
        w.pulse_timer = SubWrap(w.pulse_timer, 1);
        if (w.pulse_timer.get() < 0) {
          const int32_t step = w.pulse_step;
          w.overlay_alpha = AddWrap(w.overlay_alpha, step);
          w.pulse_timer = w.pulse_reload.get();
          const int32_t alpha = w.overlay_alpha;
          if ((step <= 0 && alpha <= kPulseLow) || (step > 0 && alpha >= kPulseHigh)) w.pulse_step = -step;
        }
      }
      if (clock >= kOverlayEnd) w.phase = 3;
      break;
    case 3:
      w.overlay_alpha = SubWrap(w.overlay_alpha, 1);
      if (w.overlay_alpha.get() <= 0) {
        w.overlay_alpha = 0;
        c.Call(sym::EnlistObject, object);
        return true;
      }
      break;
    default:
      break;
  }
  return false;
}

void MoveTileLayer(GuestContext& c, EntryTileLayer& layer, int32_t speed, int32_t drift) {
  const uint32_t a = static_cast<uint32_t>(layer.angle.get()) & kAngleMask;
  layer.x = AddWrap(AddWrap(layer.x, MulWrap(Sine(c, a), speed)), drift);
  layer.y = AddWrap(layer.y, MulWrap(Sine(c, a + 128), speed));
  layer.x = WrapTile(layer.x);
  layer.y = WrapTile(layer.y);
}

void StepEntry(GuestContext& c, PlayerEntry& e) {
  if (e.hold.get() != 0) return;
  const uint32_t a = static_cast<uint32_t>(e.angle.get());
  e.x = AddWrap(e.x, MulWrap(Sine(c, a), e.speed));
  e.y = AddWrap(e.y, MulWrap(Sine(c, a + 128), e.speed));
  e.step_timer = SubWrap(e.step_timer, 1);
  if (e.step_timer.get() >= 0) return;
  e.step = AddWrap(e.step, 1);
  e.step_timer = e.step_reload.get();
  if (e.step.get() == kEntryPlaceStep) {
    // Kind 1's ship sits 4 pixels up and left of the animation's end.
    const int32_t shift = e.kind.get() == 1 ? kKindOneOffset : 0;
    const PlayerBlock player(e.player);
    player.x() = SubWrap(e.x, shift);
    player.y() = SubWrap(e.y, shift);
  }
  if (e.step.get() >= kEntryLastStep) e.active = 0;
}

void Unit29_106Update(GuestContext& c, gp<ObjectRecord> object) {
  PlayerEntryWork& w = *gp<PlayerEntryWork>(object->work_address);
  const GameBlock block = GameBlock::Current(c);
  if (StepEntryPhase(c, object, w, block.sequence_clock())) return;

  if (w.tile_alpha.get() != 0) {
    for (EntryTileLayer& layer : w.tile_layers) {
      const int32_t drift = static_cast<int32_t>(c.Call<uint32_t>(sym::GetLayerDrift, kDriftLayer));
      MoveTileLayer(c, layer, AddWrap(layer.speed, w.tile_speed_bonus), drift);
    }
  }
  MoveTileLayer(c, w.overlay_layer, w.overlay_layer.speed, ModulePaused(c) ? 0 : block.layer_step(kDriftLayer).get());

  uint32_t running = 0;
  for (PlayerEntry& e : w.entries) {
    if (e.active.get() == 0) continue;
    ++running;
    StepEntry(c, e);
  }

  // The frame after the last entry ends, the game is let go.
  if (w.entries_done.get() != 0 || running != 0) return;
  w.entries_done = 1;
  GameBlock::Fixed(c)->flow_word_136 = 0;
  block->sounds_stopped = 0;
  block->body_leave_word = 0;
  for (const PlayerEntry& e : w.entries) {
    if (e.player.get() != 0) EntryWord(PlayerBlock(e.player)) = e.return_word.get();
  }
  GameBlock::Fixed(c).lead_in_started() = 0;
}

// ---- drawing ---------------------------------------------------------------

constexpr uint32_t kTileSprite = 1221;
constexpr int32_t kTileSize = 256 * kUnit;
constexpr int32_t kTileHalf = 128 * kUnit;
constexpr uint32_t kTileRows = 4, kTileColumns = 3;
constexpr int32_t kTilePriority = 130, kOverlayPriority = 119, kEntryPriority = 131;

void DrawTileLayer(GuestContext& c, const EntryTileLayer& layer, int32_t alpha, int32_t priority) {
  const uint32_t mode = kAdditivePattern | (static_cast<uint32_t>(alpha) & 255) << kFadeShift;
  for (uint32_t r = 0; r < kTileRows; ++r) {
    for (uint32_t col = 0; col < kTileColumns; ++col) {
      const int32_t x = AddWrap(SubWrap(layer.x, kTileHalf), kTileSize * static_cast<int32_t>(col));
      const int32_t y = AddWrap(SubWrap(layer.y, kTileHalf), kTileSize * static_cast<int32_t>(r));
      FlagSprite(c, DrawSprite(c, kTileSprite, x, y, priority), mode);
    }
  }
}

void Unit29_106Draw(GuestContext& c, gp<ObjectRecord> object) {
  const PlayerEntryWork& w = *gp<PlayerEntryWork>(object->work_address);
  if (w.tile_alpha.get() != 0) {
    for (const EntryTileLayer& layer : w.tile_layers) DrawTileLayer(c, layer, w.tile_alpha, kTilePriority);
  }
  if (w.overlay_alpha.get() != 0) DrawTileLayer(c, w.overlay_layer, w.overlay_alpha, kOverlayPriority);

  constexpr DataSymbol kFrames[kEntryPlayers] = {sym::PlayerEntryFramesA, sym::PlayerEntryFramesB};
  for (const PlayerEntry& e : w.entries) {
    const uint32_t kind = e.kind;
    if (e.active.get() == 0 || kind >= kEntryPlayers) continue;
    const uint32_t s = static_cast<uint32_t>(e.step.get());
    const uint32_t pair = c.Address(kFrames[kind]) + 2 * s;
    const int32_t dx = *gp<int8_t>(pair);
    const int32_t dy = *gp<int8_t>(pair + 1);
    DrawSprite(c, Build().player_entry_sprites[kind] + s, AddWrap(e.x, dx * kUnit), AddWrap(e.y, dy * kUnit),
               kEntryPriority);
  }
}

}  // namespace

XRT_GUEST_ROUTINE(sym::Unit29_106_Init, Unit29_106Init);
XRT_GUEST_ROUTINE(sym::Unit29_106_Update, Unit29_106Update);
XRT_GUEST_ROUTINE(sym::Unit29_106_Draw, Unit29_106Draw);

}  // namespace orvane::module
