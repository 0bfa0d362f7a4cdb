#pragma once
// The composition screen: a full-screen picture that runs as an event
// routine (not an object) over one physical block: a white fade, a backdrop
// strip with two drifting tile layers, an emblem of sprites that fly in and
// glow with echo copies, a comet, falling particles with trail images and a
// text ticker.
//
// The block's first 56 bytes are its state; the scene (pieces, particles,
// trails, the wanderer, the drift layers and the comet) follows, in some
// libraries a word further on and without the comet (CompositionValues).

#include <cstddef>
#include <cstdint>

#include "generated/module/effects/free_ring.h"
#include "generated/module/module_image.h"
#include "generated/module/sprites/sprite_pool.h"

namespace orvane::module {

inline constexpr uint32_t kCompositionPieces = 4;
inline constexpr uint32_t kCompositionParticles = 180;
inline constexpr uint32_t kCompositionTrails = 90;
inline constexpr uint32_t kEchoGroups = 3;
inline constexpr int32_t kCompositionFull = 255;

struct CompositionState {
  be<uint32_t> state;
  be<uint32_t> variant_b_word;  // 128 in variant B, read by nothing here
  be<int32_t> countdown;        // of variant A's states
  uint8_t unused12[4];
  be<int16_t> white_level;     // level 1: variant A's white fade
  be<int16_t> backdrop_level;  // level 2
  be<int16_t> emblem_level;    // level 3: letters, glow, comet
  uint8_t unused22[2];
  be<int32_t> strip_scroll;  // 16.16
  uint8_t unused28[4];
  be<int32_t> letter_flash;
  be<uint32_t> pieces_running;
  be<uint32_t> particles_on;  // variant A: once level 2 has reached 96
  be<int32_t> ticker_scroll;  // pixels
  be<int16_t> sequence_step;    // variant B: presses of the button sequence matched
  be<uint16_t> finishing_mark;  // variant B
  be<uint32_t> pieces_mode;     // 0 fly in from afar, 1 fade in at rest
};
XRT_CHECK_OFFSET(CompositionState, white_level, 16);
XRT_CHECK_OFFSET(CompositionState, strip_scroll, 24);
XRT_CHECK_OFFSET(CompositionState, letter_flash, 32);
XRT_CHECK_OFFSET(CompositionState, ticker_scroll, 44);
XRT_CHECK_OFFSET(CompositionState, sequence_step, 48);
XRT_CHECK_OFFSET(CompositionState, finishing_mark, 50);
XRT_CHECK_SIZE(CompositionState, 56);

struct CompositionPiece {
  be<int32_t> alpha;
  be<int32_t> delay;  // steps before it moves
  be<int32_t> steps_left;
  be<uint32_t> direction;  // low 9 bits: the fly-in angle
  be<int32_t> set_up_steps;
  be<int32_t> x;  // offset from the rest position, 16.16
  be<int32_t> y;
};
XRT_CHECK_SIZE(CompositionPiece, 28);

struct CompositionParticle {
  be<uint32_t> active;
  be<int32_t> x;  // 16.16
  be<int32_t> y;
  be<int32_t> speed;
  be<int32_t> heading;  // low 9 bits used
  be<int32_t> frame;    // 0..31
  be<int32_t> sprite_base;
  be<int32_t> frame_countdown;
  be<int32_t> frame_interval;
  be<int32_t> life;             // its low byte is the alpha
  be<int32_t> variant;          // halo sprite and priority
  be<int32_t> drawing_variant;  // flag bits 26-27
  be<int32_t> wobble_angle;
  be<int32_t> wobble_step;
  be<int32_t> wobble_amplitude;
  be<int32_t> wobble_countdown;
  be<int32_t> wobble_reload;
  be<int32_t> trail_countdown;
  be<int32_t> trail_interval;
  be<int32_t> halo;  // 0..112
};
XRT_CHECK_OFFSET(CompositionParticle, life, 36);
XRT_CHECK_OFFSET(CompositionParticle, halo, 76);
XRT_CHECK_SIZE(CompositionParticle, 80);

struct CompositionTrail {
  be<int32_t> life;  // non-zero while shown; also the alpha
  be<int32_t> x;
  be<int32_t> y;
  be<uint32_t> sprite;
  be<int32_t> variant;
  be<int32_t> drawing_variant;
  be<int32_t> speed;
  be<int32_t> heading;
  be<int32_t> halo;
};
XRT_CHECK_SIZE(CompositionTrail, 36);

struct DriftLayer {
  be<int32_t> speed;
  be<uint32_t> heading;
  be<int32_t> x;  // 16.16
  be<int32_t> y;
  be<int32_t> alpha_factor;
  be<int32_t> further;  // not read by the screen
};
XRT_CHECK_SIZE(DriftLayer, 24);

struct Point16 {
  be<int32_t> x, y;  // 16.16
};
XRT_CHECK_SIZE(Point16, 8);

// A point that steers toward a target: the comet (+4 on) as the aim routine
// moves it.
struct CompositionMover {
  be<uint16_t> orbit_angle;
  be<int16_t> orbit_step;  // 3..6
  be<int32_t> speed;
  be<uint32_t> heading;
  Point16 position;
};
XRT_CHECK_OFFSET(CompositionMover, speed, 4);
XRT_CHECK_OFFSET(CompositionMover, position, 12);
XRT_CHECK_SIZE(CompositionMover, 20);

struct CompositionComet {
  CompositionMover mover;
  uint8_t unused20[4];
  be<int32_t> flash;
  be<uint32_t> flash_started;
  be<int32_t> flash_countdown;
};
XRT_CHECK_SIZE(CompositionComet, 36);

// The game's progress bytes that the screen reads and sets.
struct ProgressRecord {
  uint8_t unused0[12];
  uint8_t finishing;  // the 16-bit word from here is what the finish copies
  uint8_t unused13;
  uint8_t stage;
  uint8_t unused15[2];
  uint8_t ticker;  // the ticker runs while not 0
  uint8_t unused18[2];
  uint8_t selection[4];  // s0 to s3 of the ticker
};
XRT_CHECK_OFFSET(ProgressRecord, finishing, 12);
XRT_CHECK_OFFSET(ProgressRecord, ticker, 17);
XRT_CHECK_OFFSET(ProgressRecord, selection, 20);
XRT_CHECK_SIZE(ProgressRecord, 24);

inline ProgressRecord& Progress(const GuestContext& c) { return *c.Data<ProgressRecord>(sym::ProgressRecord); }

inline constexpr size_t kSceneStart = sizeof(CompositionState);

// The scene, from the pieces on; its offsets are the base block's less the
// state's 56 bytes.
struct CompositionScene {
  CompositionPiece pieces[kCompositionPieces];
  be<int32_t> spawn_countdown;
  be<int32_t> spawn_interval;
  CompositionParticle particles[kCompositionParticles];
  CompositionTrail trails[kCompositionTrails];
  be<int32_t> particle_count;
  be<int32_t> trail_count;
  be<uint32_t> echo_directions[kEchoGroups];
  Point16 echo_centres[kEchoGroups];
  Point16 wanderer;
  be<int32_t> wanderer_countdown;
  be<uint32_t> wanderer_heading;
  be<int32_t> wanderer_speed;
  DriftLayer drift[2];
  be<int32_t> drift_level;  // level 2 as the backdrop took it this frame
  be<int32_t> drift_factor;
  be<int32_t> drift_push;
  CompositionComet comet;  // absent where the block has no comet fields
};
XRT_CHECK_OFFSET(CompositionScene, spawn_countdown, 168 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, particles, 176 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, trails, 14576 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, particle_count, 17816 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, echo_directions, 17824 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, echo_centres, 17836 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, wanderer, 17860 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, wanderer_countdown, 17868 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, drift, 17880 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, drift_level, 17928 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, drift_push, 17936 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, comet, 17940 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, comet.flash, 17964 - kSceneStart);
XRT_CHECK_OFFSET(CompositionScene, comet.flash_countdown, 17972 - kSceneStart);
XRT_CHECK_SIZE(CompositionScene, 17976 - kSceneStart);

// The block of one screen, as its library lays it out.
class Composition {
 public:
  explicit Composition(uint32_t block) : block_(block) {}

  uint32_t address() const { return block_; }
  CompositionState& state() const { return *gp<CompositionState>(block_); }
  uint32_t scene_address() const { return block_ + kSceneStart + Build().composition.field_shift; }
  CompositionScene& scene() const { return *gp<CompositionScene>(scene_address()); }
  uint32_t particle_address(uint32_t i) const {
    return scene_address() + offsetof(CompositionScene, particles) + i * sizeof(CompositionParticle);
  }
  uint32_t trail_address(uint32_t i) const {
    return scene_address() + offsetof(CompositionScene, trails) + i * sizeof(CompositionTrail);
  }
  // The rings of free particle and trail records, in module data (the
  // record addresses, then the take and give-back indices), with the
  // block's live counts.
  FreeRing particle_ring(const GuestContext& c) const {
    return RingAt(c, sym::CompositionParticleRing, kCompositionParticles, offsetof(CompositionScene, particle_count));
  }
  FreeRing trail_ring(const GuestContext& c) const {
    return RingAt(c, sym::CompositionTrailRing, kCompositionTrails, offsetof(CompositionScene, trail_count));
  }
  gp<CompositionMover> comet_mover() const {
    return gp<CompositionMover>(scene_address() + offsetof(CompositionScene, comet));
  }
  // The word the scene makes room for where the library has one.
  be<int32_t>& hold_counter() const { return *gp<be<int32_t>>(block_ + kSceneStart); }
  static bool HasCometFields() { return Build().composition.comet_fields; }

 private:
  FreeRing RingAt(const GuestContext& c, DataSymbol ring, uint32_t size, size_t count) const {
    const uint32_t at = c.Address(ring);
    return FreeRing{gp<be<uint32_t>>(at), gp<be<uint32_t>>(at + 4 * size), gp<be<uint32_t>>(at + 4 * size + 4),
                    gp<be<uint32_t>>(scene_address() + static_cast<uint32_t>(count)), size};
  }

  uint32_t block_;
};

// The block's 16.16 sine-table move: s x sin a to x and s x cos a to y.
void MoveCompositionPoint(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t speed, uint32_t angle);
// Sprites of the block's drawing: flagged with a pattern and an alpha, and
// counted.
void FlagComposition(GuestContext& c, gp<SpriteCommand> sprite, uint32_t pattern, int32_t alpha);

void CompositionSetUp(GuestContext& c, uint32_t block);
// The fourth character's frame of variant B, which marks the finish only
// once the first pad has entered its button sequence.
void LargeSpriteFrameStep(GuestContext& c, uint32_t id);
void CompositionDraw(GuestContext& c, uint32_t block);
void CompositionPiecesInit(GuestContext& c, uint32_t block);
void CompositionPiecesStep(GuestContext& c, uint32_t block);
uint32_t CompositionAim(GuestContext& c, gp<CompositionMover> mover, int32_t tx, int32_t ty);
void CompositionBackdrop(GuestContext& c, uint32_t block);
void CompositionParticles(GuestContext& c, uint32_t block);
void CompositionTicker(GuestContext& c, uint32_t block);

}  // namespace orvane::module
