// Composite unit 3A's destruction: a first salvo of part bursts from the
// core, a second burst, 32 volleys of flying pieces and sparks while the
// two blocks brighten, a flash to white, the final explosion with its 61
// pieces and a white-out over the screen that fades, then the unit's
// removal. One run of the destruction task is one frame.
//
// Index:
//   [words]      the spawn words, random draws and the shared countdown
//   [salvos]     set-up, second burst, the volleys
//   [flash]      the blocks' flash and the final explosion
//   [fade]       the ring of directors and the white-out's fade
//   [step]       the frame
#include <cstddef>
#include <cstdint>

#include "generated/module/composites/c3a.h"
#include "generated/module/composites/composite_debris.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/enemies/two_block_core.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace c3a_destruction {

enum DestructionState : int32_t {
  kSetUp = 0,
  kFirstWait = 1,
  kVolleyWait = 2,
  kVolleys = 10,
  kFlash = 20,
  kFlashHeld = 25,
  kExplosion = 30,
  kDirectors = 34,
  kFadeOn = 35,
  kRemoval = 40,
};

constexpr int32_t kPixel = 0x10000;
constexpr uint32_t kVolleyEntries = 8;
constexpr uint32_t kEffectOffsets = 10;
constexpr uint32_t kFinalPieces = 61;
constexpr int32_t kVolleyCount = 32;
constexpr int32_t kVolleyPeriod = 4;  // a volley every 5 frames
constexpr int32_t kVolleySoundPeriod = 4;
constexpr int32_t kFlashWait = 24, kFlashHold = 16;
constexpr int32_t kFlashStep = 8;
constexpr int32_t kFullBrightness = 255;
constexpr int32_t kOverlayStart = 192, kOverlayStep = 3;
constexpr int32_t kDirectorsWait = 18, kFadeOnWait = 72, kRemovalWait = 120;
// The watched game word past which the sequence mode is off.
constexpr int32_t kSequenceModeOffAt = 346;
constexpr uint32_t kGreyScale = 0x010101;
// The explosion's effect ring is spared in mode 1 when the core was
// defeated by a hitter.
constexpr uint32_t kSparedRingMode = 1;
constexpr uint32_t kExplosionPattern = 4;

// The volley sparks, the explosion's ring effects and its sparks, and the
// ring of directors.
constexpr uint32_t kVolleySparkKind = 5;
constexpr int32_t kVolleySparkSpeed = 28;
constexpr int32_t kVolleySparkLook = 3;
constexpr uint32_t kVolleySparkValue = 2;
constexpr uint32_t kRingEffectKind = 3;
constexpr uint32_t kExplosionSparkKind = 1;
constexpr int32_t kExplosionSparkSpeed = 64;
constexpr int32_t kExplosionSparkAlpha = 80;
constexpr uint32_t kExplosionSparkValue = 4;
constexpr int32_t kExplosionSparkLook = 2;
constexpr int32_t kPieceAlpha = 112;
constexpr uint32_t kDirectorKind = 3, kDirectorSecondKind = 12;
constexpr int32_t kDirectorDrop = 80 * kPixel;

// The unit's descriptor tables and their lengths.
struct PartGroup {
  DataSymbol table;
  int32_t count;
};
constexpr PartGroup kPartsA{sym::Composite3APartsA, 4}, kPartsB{sym::Composite3APartsB, 6},
    kPartsC{sym::Composite3APartsC, 6}, kPartsD{sym::Composite3APartsD, 7}, kPartsI{sym::Composite3APartsI, 12};

// ---- [words] -----------------------------------------------------------------

struct C3ADestructionFrame {
  GuestContext& c;
  uint32_t object;
  uint32_t manager;
  TwinBlockCoreWork& w;
  uint32_t work;
  int32_t kind;  // the pieces' kind: the object's draw order and its offset, plus 5

  int32_t Random(uint32_t n) const { return static_cast<int16_t>(c.Call<uint32_t>(sym::RandomInt, n)); }
  CreationWords& spawn() const { return Creation(c); }
  gp<BurstPosition> Core() const { return gp<BurstPosition>(work + offsetof(TwinBlockCoreWork, core_x)); }
  gp<BurstPosition> SecondBase() const {
    return gp<BurstPosition>(work + offsetof(TwinBlockCoreWork, elements) +
                             sizeof(ElementRecord) * TwinBlockCoreWork::kCoreElement + offsetof(ElementRecord, pos_x));
  }
  gp<BurstPosition> Position() const { return gp<BurstPosition>(work + offsetof(TwinBlockCoreWork, x)); }
  void Burst(const PartGroup& group, int32_t kind_offset, gp<BurstPosition> base) const {
    Composite3APartBurst(c, c.Data<DebrisEntry>(group.table), group.count, base,
                         static_cast<uint32_t>(AddWrap(kind, kind_offset)), w.start_layer);
  }
  void Sound(uint32_t a, uint32_t b, uint32_t cc, uint32_t d) const {
    c.Call<uint32_t>(sym::PushSoundCommandC, a, b, cc, d);
  }
  void SetVelocity(uint32_t record, int32_t speed, int32_t angle) const {
    c.Call<uint32_t>(sym::SetVelocityFromAngle, record, speed, angle);
  }
  void SetBlockColours(int32_t level) const {
    const uint32_t colour = static_cast<uint32_t>(MulWrap(level, static_cast<int32_t>(kGreyScale)));
    w.blocks[0].colour = colour;
    w.blocks[1].colour = colour;
  }
};

// The heading word of an effect from the particle pool.
be<uint16_t>& C3AEffectHeading(uint32_t effect) { return *gp<be<uint16_t>>(effect + 26); }

// The shared countdown of the phases: counted down, and true while it has
// not yet run out.
bool C3AStillCounting(be<int32_t>& countdown) {
  countdown = SubWrap(countdown, 1);
  return countdown >= 0;
}

// ---- [salvos] ----------------------------------------------------------------

void C3AFirstSalvo(const C3ADestructionFrame& f, Composite3ADestructionBlock& m) {
  f.Sound(5, 95, 50, 35);
  f.c.Call<uint32_t>(sym::EnsureMainTask, f.manager, f.c.Address(sym::DestructionMainRoutine), 0u);
  f.Burst(kPartsA, 1, f.Core());
  f.Burst(kPartsB, 0, f.Core());
  f.Burst(kPartsC, 0, f.Core());
  m.phase_countdown = f.Random(4) + 34;
  m.spare_timer = f.Random(4) + 10;
  m.spare_word = f.Random(4) + 16;
  m.state = kFirstWait;
}

void C3AFirstWait(const C3ADestructionFrame& f, Composite3ADestructionBlock& m) {
  if (m.phase_countdown > 0) {
    m.phase_countdown = m.phase_countdown - 1;
    if (m.phase_countdown == 0) {
      f.Burst(kPartsD, 2, f.SecondBase());
      f.c.Call<uint32_t>(sym::StartTask20, f.manager, f.c.Address(sym::BurstFlightStart), 0u);
    }
  }
  if (m.phase_countdown != 0) return;
  m.phase_countdown = 0;
  m.state = kVolleyWait;
}

void C3AVolleyWait(const C3ADestructionFrame& f, Composite3ADestructionBlock& m) {
  if (C3AStillCounting(m.phase_countdown)) return;
  m.volley_countdown = 0;
  m.volley_period = kVolleyPeriod;
  m.offset_index = f.Random(7);
  m.volley_part = 0;
  m.volleys_left = kVolleyCount;
  f.w.sound_period = kVolleySoundPeriod;
  m.state = kVolleys;
}

void C3AVolley(const C3ADestructionFrame& f, Composite3ADestructionBlock& m) {
  TwinBlockCoreWork& w = f.w;
  w.sound_countdown = SubWrap(w.sound_countdown, 1);
  if (w.sound_countdown < 0) {
    w.sound_countdown = w.sound_period.get();
    const uint32_t r = static_cast<uint32_t>(f.Random(1));
    f.Sound(5, 91 + 2 * r, 60 - 20 * r, 33 - r);
  }
  if (C3AStillCounting(m.volley_countdown)) return;
  m.volley_countdown = m.volley_period.get();

  const DebrisEntry& d = f.c.Data<DebrisEntry>(sym::Composite3AVolleyParts)[m.volley_part.get()];
  const int32_t angle = f.Random(511);

  // A piece from the next offset of the table, 10 pixels up.
  const BurstPosition& offset = f.c.Data<BurstPosition>(sym::Composite3AVolleyOffsets)[m.offset_index.get()];
  const gp<DebrisRecord> piece = SpawnDebrisAt<DebrisRecord>(f.c, d.kind, f.kind, AddWrap(offset.x, w.x),
                                                             SubWrap(AddWrap(offset.y, w.y), 10 * kPixel));
  f.SetVelocity(piece.address(), f.Random(16) + 16, angle);
  if (piece) piece->value = d.value.get() & 0xFFFF;

  // A spark near the core, flying the piece's way.
  CreationWords& spawn = f.spawn();
  const int32_t spark_x = AddWrap(w.core_x, (f.Random(32) - 16) * kPixel);
  spawn.kind = kVolleySparkKind;
  const int32_t spark_y = AddWrap(w.core_y, (f.Random(32) - 16) * kPixel);
  spawn.number = static_cast<uint32_t>(f.kind);
  const gp<DebrisRecord> spark = SpawnDebrisAt<DebrisRecord>(f.c, kVolleySparkKind, f.kind, spark_x, spark_y);
  if (spark) spark->link = 0;
  f.SetVelocity(spark.address(), kVolleySparkSpeed, angle);
  if (spark) {
    spark->look = kVolleySparkLook;
    spark->value = kVolleySparkValue;
  }

  m.spare_timer = SubWrap(m.spare_timer, 1);
  if (m.spare_timer < 0) m.spare_timer = f.Random(5) + 40;
  m.offset_index = (m.offset_index + 1) & 7;
  m.volley_part = m.volley_part + 1 == static_cast<int32_t>(kVolleyEntries) ? 0 : m.volley_part + 1;

  // The descriptor's effects at its offset from the unit, turned the
  // volley's way.
  spawn.number = static_cast<uint32_t>(AddWrap(f.kind, 1));
  SpawnPoolEffects(f.c, sym::SpawnPooledEffect, d.particle_kind, d.particle_count, AddWrap(f.kind, 1),
                   AddWrap(w.x, d.offset_x), AddWrap(w.y, d.offset_y), [&](uint32_t effect) {
                     if (effect) C3AEffectHeading(effect) = static_cast<uint16_t>(angle);
                   });

  w.brightness = w.brightness + 1 < kFullBrightness ? w.brightness + 1 : kFullBrightness;
  f.SetBlockColours(w.brightness + 128);

  m.volleys_left = SubWrap(m.volleys_left, 1);
  if (m.volleys_left > 0) return;
  m.phase_countdown = kFlashWait;
  f.Burst(kPartsD, 2, f.SecondBase());
  w.brightness = 128 - w.brightness;
  m.state = kFlash;
}

// ---- [flash] -----------------------------------------------------------------

void C3AFlash(const C3ADestructionFrame& f, Composite3ADestructionBlock& m) {
  TwinBlockCoreWork& w = f.w;
  if (m.phase_countdown > 0) {
    m.phase_countdown = m.phase_countdown - 1;
  } else {
    w.brightness = AddWrap(w.brightness, kFlashStep);
    if (w.brightness > kFullBrightness - 1) {
      w.brightness = kFullBrightness;
      m.phase_countdown = kFlashHold;
      m.state = kFlashHeld;
    }
  }
  f.SetBlockColours(w.brightness);
}

void C3AFlashHeld(Composite3ADestructionBlock& m) {
  if (C3AStillCounting(m.phase_countdown)) return;
  m.phase_countdown = 0;
  m.state = kExplosion;
}

// The ring of effects around the screen. Its offsets are taken from a base
// far off the screen, with no unit position added: the sums wrap.
void C3AExplosionRing(const C3ADestructionFrame& f) {
  const GameBlock block = GameBlock::Current(f.c);
  if (block->mode == kSparedRingMode && f.w.request.hitter_word_20 != 0) return;
  const gp<BurstPosition> offsets = f.c.Data<BurstPosition>(sym::Composite3AEffectOffsets);
  CreationWords& spawn = f.spawn();
  for (uint32_t k = 0; k < kEffectOffsets; ++k) {
    spawn.x = AddWrap(offsets[k].x, MulWrap(f.Random(8) - 16388, kPixel));
    spawn.y = AddWrap(offsets[k].y, MulWrap(f.Random(8) - 16388, kPixel));
    const uint32_t effect = f.c.Call<uint32_t>(sym::SpawnEffect, kRingEffectKind, f.kind, 0u);
    if (effect) *gp<be<uint32_t>>(effect + 16) = f.w.start_layer.get();
  }
}

void C3AFinalPiece(const C3ADestructionFrame& f, const FinalDebrisRecord& t, uint32_t i) {
  TwinBlockCoreWork& w = f.w;
  CreationWords& spawn = f.spawn();
  const int32_t kind = AddWrap(f.kind, 4);
  spawn.number = static_cast<uint32_t>(kind);
  spawn.kind = t.kind.get();
  const gp<DebrisRecord> piece =
      SpawnDebrisAt<DebrisRecord>(f.c, t.kind, kind, AddWrap(w.x, t.offset_x), AddWrap(w.y, t.offset_y / 3));
  // Pieces thrown sideways or down keep their speed, those thrown up go at
  // half of it.
  const int32_t angle = MulWrap(t.direction, 8);
  const uint32_t heading = static_cast<uint32_t>(angle) & kAngleMask;
  const int32_t speed = heading > 128 && heading < 384 ? t.speed_factor / 2 : t.speed_factor.get();
  f.SetVelocity(piece.address(), speed, angle);
  if (piece) {
    piece->link = 0;
    piece->look = MulWrap(t.look, 2);
    piece->alpha = kPieceAlpha;
    piece->mark = t.mark.get();
    piece->value = t.value.get() & 0xFFFF;
  }
  const DefeatRequest& r = w.request;
  LinkKill(f.c, piece.address(), gp<ObjectRecord>(w.object)->class_word.get(),
                     r.hitter_word_20.get(), r.hitter.get(), r.hitter_word_164.get(), r.hitter_word_176.get());

  if (i % 3 == 0) {
    spawn.kind = kExplosionSparkKind;
    spawn.number = static_cast<uint32_t>(kind);
    const gp<DebrisRecord> spark = SpawnDebrisAt<DebrisRecord>(f.c, kExplosionSparkKind, kind, w.x, w.y);
    if (spark) spark->link = 0;
    f.SetVelocity(spark.address(), kExplosionSparkSpeed, f.Random(63) + 480);
    if (spark) {
      spark->alpha = kExplosionSparkAlpha;
      spark->value = kExplosionSparkValue;
      spark->look = kExplosionSparkLook;
    }
  }

  // The effects spread upward, each drawn with the generator's own step.
  SpawnSeededEffects(f.c, sym::SpawnPooledEffect, t.effect_kind, t.effect_count, AddWrap(f.kind, 5),
                     AddWrap(w.x, t.offset_x), AddWrap(w.y, t.offset_y));
}

void C3AExplosion(const C3ADestructionFrame& f, Composite3ADestructionBlock& m) {
  if (C3AStillCounting(m.phase_countdown)) return;
  C3AExplosionRing(f);
  f.Sound(5, 97, 70, 37);
  f.Sound(6, 100, 110, 50);
  const gp<FinalDebrisRecord> pieces = f.c.Data<FinalDebrisRecord>(sym::Composite3AFinalPieces);
  for (uint32_t i = 0; i < kFinalPieces; ++i) C3AFinalPiece(f, pieces[i], i);
  f.Burst(kPartsI, 5, f.Position());
  StartEffectPattern(f.c, kExplosionPattern);
  m.state = kDirectors;
  m.phase_countdown = kDirectorsWait;
  f.w.overlay_level = kOverlayStart;
}

// ---- [fade] ------------------------------------------------------------------

void C3AFadeOverlay(TwinBlockCoreWork& w) {
  const int32_t level = SubWrap(w.overlay_level, kOverlayStep);
  w.overlay_level = level > 0 ? level : 0;
}

void C3ADirectors(const C3ADestructionFrame& f, Composite3ADestructionBlock& m) {
  TwinBlockCoreWork& w = f.w;
  C3AFadeOverlay(w);
  if (C3AStillCounting(m.phase_countdown)) return;
  f.c.Call(sym::SetOwnTaskStateF, f.manager, 0u);
  CreationWords& spawn = f.spawn();
  spawn.kind = kDirectorKind;
  spawn.number = kDirectorSecondKind;
  const gp<BurstPosition> offsets = f.c.Data<BurstPosition>(sym::Composite3AEffectOffsets);
  for (uint32_t k = 0; k < kEffectOffsets; ++k) {
    spawn.x = AddWrap(AddWrap(offsets[k].x, w.x), (f.Random(8) - 4) * kPixel);
    spawn.y = AddWrap(AddWrap(AddWrap(offsets[k].y, w.y), kDirectorDrop), (f.Random(8) - 4) * kPixel);
    const uint32_t director = f.c.Call<uint32_t>(sym::SpawnLayerSprite, kDirectorKind, kDirectorSecondKind);
    if (director) *gp<uint8_t>(director + 24) = 0;
  }
  m.phase_countdown = kFadeOnWait;
  m.state = kFadeOn;
}

void C3AFadeOn(TwinBlockCoreWork& w, Composite3ADestructionBlock& m) {
  C3AFadeOverlay(w);
  if (C3AStillCounting(m.phase_countdown)) return;
  m.phase_countdown = kRemovalWait;
  m.state = kRemoval;
}

// True on the frame the unit is removed.
bool C3ARemoval(const C3ADestructionFrame& f, Composite3ADestructionBlock& m) {
  C3AFadeOverlay(f.w);
  if (C3AStillCounting(m.phase_countdown)) return false;
  Word(f.c, sym::SequenceModeWord) = 0;
  f.c.Call(sym::EnlistObject, f.object);
  return true;
}

// ---- [step] ------------------------------------------------------------------

uint32_t Composite3ADestructionStep(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  return RunWorker<Composite3ADestructionBlock>(run, [&](gp<Composite3ADestructionBlock> block) -> uint32_t {
    Composite3ADestructionBlock& m = *block;
    const gp<ObjectRecord> o(object);
    const gp<TwinBlockCoreWork> work = TwinBlockCoreWorkOf(object);
    const C3ADestructionFrame f{c,     object,         manager,
                                *work, work.address(), AddWrap(AddWrap(o->draw_order, o->draw_order_offset), 5)};
    // The watched object is the game block. Its words from +156 lie 4 bytes
    // lower in the second to fourth characters' modules, as the block's own
    // layout has it, so the word is read through the block's view there.
    if (GameBlock(work->game_block).stage_word_176() >= kSequenceModeOffAt) Word(c, sym::SequenceModeWord) = 0;

    switch (m.state.get()) {
      case kSetUp:
        C3AFirstSalvo(f, m);
        C3AFirstWait(f, m);
        break;
      case kFirstWait:
        C3AFirstWait(f, m);
        break;
      case kVolleyWait:
        C3AVolleyWait(f, m);
        break;
      case kVolleys:
        C3AVolley(f, m);
        break;
      case kFlash:
        C3AFlash(f, m);
        break;
      case kFlashHeld:
        C3AFlashHeld(m);
        break;
      case kExplosion:
        C3AExplosion(f, m);
        break;
      case kDirectors:
        C3ADirectors(f, m);
        break;
      case kFadeOn:
        C3AFadeOn(f.w, m);
        break;
      case kRemoval:
        if (C3ARemoval(f, m)) return 1;
        break;
      default:
        break;
    }
    if (f.w.overlay_level != 0) DrawWhiteOutOverlay(c, f.w.overlay_level);
    return 1;
  });
}

}  // namespace c3a_destruction
}  // namespace

XRT_GUEST_ROUTINE(sym::Composite3ADestructionStep, c3a_destruction::Composite3ADestructionStep);

}  // namespace orvane::module
