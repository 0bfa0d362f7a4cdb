#pragma once
// The full-screen process's work block (71,200 bytes of physical memory that
// the screen's init allocates and clears) and the drawing helpers and pools
// that live in it: the screen particles with the ghosts they leave behind,
// the fading sprites with their ring of free entries, and the fade-in word.
// The panels, pages, text glyphs, screen words and the sparkle trail belong
// to the sequence and caption routines; their bytes are held here as named
// areas until those routines give them their fields.

#include <cstdint>

#include "generated/module/module_image.h"
#include "generated/module/sprites/sprite_drawing.h"

namespace orvane::module {

inline constexpr uint32_t kScreenParticles = 200;
inline constexpr uint32_t kParticleGhosts = 100;
inline constexpr uint32_t kFadeSprites = 1024;
inline constexpr uint32_t kFadeWordLetters = 5;

// A screen particle. Kind 1 moves along its angle and fades out; kind 0 is
// the styled particle that wobbles, fades in and out by its state and leaves
// ghosts behind.
struct ScreenParticle {
  be<int32_t> state;  // 0 free; kind 0: 1 fading in, 2 fading out, others steady
  be<int32_t> x, y;   // 16.16
  be<int32_t> speed;
  be<uint32_t> angle;  // low 9 bits used
  be<uint32_t> frame;
  be<uint32_t> sprite_base;  // kind 0
  be<int32_t> frame_countdown, frame_reload;
  be<int32_t> alpha;
  be<int32_t> layer_offset;  // drawn on layer 251 + this
  be<uint32_t> flag_bits;    // kind 0: shifted into the top bits of the sprite's header
  be<uint32_t> wobble_angle;
  be<int32_t> wobble_step;
  be<int32_t> wobble_amplitude;
  be<int32_t> amplitude_countdown, amplitude_reload;
  be<int32_t> trail_countdown, trail_reload;
  be<uint32_t> colour;
  be<uint32_t> kind;
  be<int32_t> flash_countdown;  // kind 1
};
XRT_CHECK_OFFSET(ScreenParticle, sprite_base, 24);
XRT_CHECK_OFFSET(ScreenParticle, flag_bits, 44);
XRT_CHECK_OFFSET(ScreenParticle, colour, 76);
XRT_CHECK_OFFSET(ScreenParticle, flash_countdown, 84);
XRT_CHECK_SIZE(ScreenParticle, 88);

// A fading copy of a styled particle's sprite; free while its alpha is 0.
struct ParticleGhost {
  be<int32_t> alpha;
  be<int32_t> x, y;
  be<uint32_t> sprite;
  be<int32_t> layer_offset;
  be<uint32_t> flag_bits;
  be<int32_t> speed;
  be<uint32_t> angle;
  be<uint32_t> colour;
};
XRT_CHECK_OFFSET(ParticleGhost, layer_offset, 16);
XRT_CHECK_OFFSET(ParticleGhost, colour, 32);
XRT_CHECK_SIZE(ParticleGhost, 36);

// A sprite that drifts at a fixed velocity while its fade value rises and
// falls.
struct FadeSprite {
  uint8_t state;  // 0 free, 1 fading in, 2 fading out
  uint8_t kind;   // 0..3; a larger kind is neither moved nor drawn
  be<uint16_t> angle;
  be<uint16_t> speed;
  be<int16_t> sprite_offset;
  be<int32_t> x, y;  // 16.16
  be<int32_t> vx, vy;
  be<int32_t> fade;
  be<uint32_t> layer;
};
XRT_CHECK_OFFSET(FadeSprite, sprite_offset, 6);
XRT_CHECK_OFFSET(FadeSprite, vx, 16);
XRT_CHECK_OFFSET(FadeSprite, layer, 28);
XRT_CHECK_SIZE(FadeSprite, 32);

// The five letters of the word that fades in at the end of a sequence.
struct FadeInWord {
  be<int32_t> fade[kFadeWordLetters];
  be<int32_t> delay[kFadeWordLetters];
  be<uint32_t> done[kFadeWordLetters];  // 1 once the letter is fully shown
  be<int32_t> x, y;                     // 16.16
};
XRT_CHECK_OFFSET(FadeInWord, delay, 20);
XRT_CHECK_OFFSET(FadeInWord, done, 40);
XRT_CHECK_OFFSET(FadeInWord, x, 60);
XRT_CHECK_SIZE(FadeInWord, 68);

struct ScreenWorkBlock {
  uint8_t panels_pages_and_glyphs[12884];
  uint8_t screen_words[36];
  ScreenParticle particles[kScreenParticles];
  ParticleGhost ghosts[kParticleGhosts];
  uint8_t panel_words[52];
  FadeSprite fade_sprites[kFadeSprites];
  be<int32_t> fade_sprite_count;
  be<uint32_t> fade_sprite_ring[kFadeSprites];  // guest addresses of free entries
  be<int32_t> ring_return;                      // slot the next freed entry goes to
  be<int32_t> ring_take;                        // slot the next started entry comes from
  uint8_t trail_state_words[8];
  FadeInWord word;
  uint8_t trail_curves[76];
};
XRT_CHECK_OFFSET(ScreenWorkBlock, screen_words, 12884);
XRT_CHECK_OFFSET(ScreenWorkBlock, particles, 12920);
XRT_CHECK_OFFSET(ScreenWorkBlock, ghosts, 30520);
XRT_CHECK_OFFSET(ScreenWorkBlock, panel_words, 34120);
XRT_CHECK_OFFSET(ScreenWorkBlock, fade_sprites, 34172);
XRT_CHECK_OFFSET(ScreenWorkBlock, fade_sprite_count, 66940);
XRT_CHECK_OFFSET(ScreenWorkBlock, fade_sprite_ring, 66944);
XRT_CHECK_OFFSET(ScreenWorkBlock, ring_return, 71040);
XRT_CHECK_OFFSET(ScreenWorkBlock, ring_take, 71044);
XRT_CHECK_OFFSET(ScreenWorkBlock, trail_state_words, 71048);
XRT_CHECK_OFFSET(ScreenWorkBlock, word, 71056);
XRT_CHECK_OFFSET(ScreenWorkBlock, trail_curves, 71124);
XRT_CHECK_SIZE(ScreenWorkBlock, 71200);

// A blend pattern with the low byte of `alpha` as its fade level.
inline uint32_t BlendMode(uint32_t pattern, int32_t alpha) {
  return pattern | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift;
}
// One of the sequence's fixed sprite ids, moved by the library's shift.
inline uint32_t SequenceSprite(uint32_t base_id) {
  return base_id + static_cast<uint32_t>(Build().screen_sprite_shift);
}

// A label picture that black cover cells uncover from left to right, one
// cell after the other.
inline constexpr uint32_t kRevealCells = 30;
struct RevealLabel {
  be<uint32_t> sprite;
  be<int32_t> x, y;  // whole pixels from the page's point
  be<int32_t> cells;
  be<uint32_t> cell_words[kRevealCells];
  be<int32_t> delay[kRevealCells];
  be<int32_t> fade[kRevealCells];
};
XRT_CHECK_OFFSET(RevealLabel, delay, 136);
XRT_CHECK_OFFSET(RevealLabel, fade, 256);
XRT_CHECK_SIZE(RevealLabel, 376);

// The sprite-run and panel drawing routines: runs of sprites at a list of
// (dx, dy) whole-pixel offsets, each drawn sprite flagged with a blend mode
// and counted.
void DrawSpriteRun(GuestContext& c, uint32_t first, uint32_t offsets, int32_t count, int32_t x, int32_t y,
                   uint32_t layer, int32_t alpha);
void DrawSpriteRunB(GuestContext& c, uint32_t first, uint32_t offsets, int32_t count, int32_t x, int32_t y,
                    int32_t alpha);
void DrawShadeTiles(GuestContext& c, uint32_t offsets, int32_t count, int32_t x, int32_t y, int32_t alpha);
void DrawTileRun(GuestContext& c, uint32_t offsets, int32_t count, int32_t x, int32_t y, int32_t alpha);
void DrawTileRunB(GuestContext& c, uint32_t offsets, int32_t count, int32_t x, int32_t y, int32_t alpha);
void DrawSpriteCluster(GuestContext& c, int32_t x, int32_t y, int32_t alpha);
void DrawBandsAndPanel(GuestContext& c, int32_t alpha);
void DrawRevealLabels(GuestContext& c, gp<RevealLabel> labels, int32_t count, int32_t x, int32_t y, int32_t alpha);
void DrawFadeInWord(GuestContext& c, gp<ScreenWorkBlock> block);

// The screen particles.
uint32_t SpawnParticleA(GuestContext& c, gp<ScreenWorkBlock> block, int32_t x, int32_t y, int32_t speed,
                        uint32_t angle);
uint32_t SpawnScreenParticleB(GuestContext& c, gp<ScreenWorkBlock> block, int32_t x, int32_t y, uint32_t style);
void UpdateScreenParticles(GuestContext& c, gp<ScreenWorkBlock> block);

// The fading sprites.
void EmitFadeSprite(GuestContext& c, gp<ScreenWorkBlock> block, uint32_t kind, int32_t x, int32_t y, uint32_t layer,
                    uint32_t angle, uint32_t speed, uint32_t sprite_offset, int32_t fade);
void UpdateFadeSprites(GuestContext& c, gp<ScreenWorkBlock> block);
void DrawFadeSprites(GuestContext& c, gp<ScreenWorkBlock> block);

}  // namespace orvane::module
