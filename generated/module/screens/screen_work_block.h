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
  be<uint32_t> state[kFadeWordLetters];  // 0 waiting or fading in, 1 fully shown
  be<int32_t> x, y;                      // 16.16
};
XRT_CHECK_OFFSET(FadeInWord, delay, 20);
XRT_CHECK_OFFSET(FadeInWord, state, 40);
XRT_CHECK_OFFSET(FadeInWord, x, 60);
XRT_CHECK_SIZE(FadeInWord, 68);

// A picture panel: drawn while its alpha is above 0.
struct SequencePanel {
  be<int32_t> x, y;        // 16.16
  be<int16_t> alpha;
  be<int16_t> delay;       // a countdown some script steps run down first
  be<int32_t> picture;     // row of the variant's picture table
  be<int32_t> draw_kind;   // picks the draw routine
};
XRT_CHECK_OFFSET(SequencePanel, alpha, 8);
XRT_CHECK_OFFSET(SequencePanel, picture, 12);
XRT_CHECK_SIZE(SequencePanel, 20);

// A page of reveal labels; the sequences use only its first four halfwords.
struct SequencePage {
  be<int16_t> level;       // the alpha it is drawn with, while above 0
  be<int16_t> unused_2;
  be<int16_t> delay;       // frames before it is shown
  be<int16_t> hold;        // frames after it has finished
  uint8_t unused_8[40];
};
XRT_CHECK_OFFSET(SequencePage, delay, 4);
XRT_CHECK_SIZE(SequencePage, 48);

// Module data: where a page's labels are and where it is drawn.
struct PageSourceEntry {
  be<uint32_t> labels;     // the first RevealLabel
  be<int32_t> count;
  be<int32_t> x, y;        // 16.16; 68.0 is added to y when drawn
};
XRT_CHECK_SIZE(PageSourceEntry, 16);

// Module data: a panel's picture.
struct PanelPictureEntry {
  be<uint32_t> first_sprite;
  be<uint32_t> offsets;    // signed 16-bit (dx, dy) pairs
  be<int32_t> count;
  be<int32_t> x, y;        // 16.16, added to the panel's place
};
XRT_CHECK_SIZE(PanelPictureEntry, 20);

inline constexpr uint32_t kSequencePanels = 11;
inline constexpr uint32_t kSequencePages = 19;

// The sparkle trail's curves: four (x, y) control points each, in whole
// pixels from the trail's origin.
struct TrailCurve {
  be<int32_t> points[8];
};
XRT_CHECK_SIZE(TrailCurve, 32);

struct ScreenWorkBlock {
  be<uint32_t> game_block;  // the game block the screen's process was started with
  SequencePanel panels[kSequencePanels];
  uint8_t unused_224[182];
  // The captions' text glyphs share these bytes from +404 with the pages.
  SequencePage pages[kSequencePages];
  uint8_t glyphs_1318[11566];
  be<int32_t> end_choice;  // non-zero: the sequence fades out into the caption pages
  be<uint16_t> drift_stopped;  // 1 once the roll's stop command has run
  be<int16_t> phase;  // the screen's phase; the sequence waits while it is 0 or below
  be<int16_t> sequence_state;
  be<uint16_t> line_index;  // the captions' current table entry
  uint8_t caption_words_12896[2];
  be<int16_t> end_countdown;  // also the wait of the captions' current entry
  be<int16_t> sub_mode;
  be<int16_t> fade_level;  // the screen's black fade, 0 clear to 255 black
  uint8_t screen_words_12904[16];
  ScreenParticle particles[kScreenParticles];
  ParticleGhost ghosts[kParticleGhosts];
  be<uint32_t> panel_table;     // the panel's stage table handle, 0 none
  be<uint32_t> hold_off_table;  // the table that holds off the button, 0 none
  be<uint32_t> variant;         // 0 or 1: the sequence and its captions' variant
  be<int32_t> centre_panel_alpha;  // 0..255, the centre panel's and bands' alpha
  be<uint32_t> panel_complete;  // 1 once the panel has faded fully in
  be<int32_t> panel_alpha;  // the screen's panel alpha
  be<uint32_t> panel_frames;  // frames of panel fading; the bar's pulse
  uint8_t panel_words_34148[12];
  be<uint32_t> sparkles_stopped;  // 1 once the roll's stop command has run
  uint8_t panel_words_34164[4];
  be<int32_t> white_alpha;  // the white flash over the first frames
  FadeSprite fade_sprites[kFadeSprites];
  be<int32_t> fade_sprite_count;
  be<uint32_t> fade_sprite_ring[kFadeSprites];  // guest addresses of free entries
  be<int32_t> ring_return;                      // slot the next freed entry goes to
  be<int32_t> ring_take;                        // slot the next started entry comes from
  be<int32_t> trail_state;  // 0 idle, 1 waiting, 2 first curve, 3 second curve, 4 done
  be<int32_t> trail_wait;
  FadeInWord word;
  be<int32_t> trail_x, trail_y;  // the trail's origin, 16.16
  TrailCurve first_curve, second_curve;
  be<int32_t> trail_t;  // 0..128 along the current curve
};
XRT_CHECK_OFFSET(ScreenWorkBlock, panels, 4);
XRT_CHECK_OFFSET(ScreenWorkBlock, drift_stopped, 12888);
XRT_CHECK_OFFSET(ScreenWorkBlock, line_index, 12894);
XRT_CHECK_OFFSET(ScreenWorkBlock, fade_level, 12902);
XRT_CHECK_OFFSET(ScreenWorkBlock, panel_table, 34120);
XRT_CHECK_OFFSET(ScreenWorkBlock, variant, 34128);
XRT_CHECK_OFFSET(ScreenWorkBlock, panel_complete, 34136);
XRT_CHECK_OFFSET(ScreenWorkBlock, panel_frames, 34144);
XRT_CHECK_OFFSET(ScreenWorkBlock, sparkles_stopped, 34160);
XRT_CHECK_OFFSET(ScreenWorkBlock, white_alpha, 34168);
XRT_CHECK_OFFSET(ScreenWorkBlock, pages, 406);
XRT_CHECK_OFFSET(ScreenWorkBlock, end_choice, 12884);
XRT_CHECK_OFFSET(ScreenWorkBlock, phase, 12890);
XRT_CHECK_OFFSET(ScreenWorkBlock, sequence_state, 12892);
XRT_CHECK_OFFSET(ScreenWorkBlock, end_countdown, 12898);
XRT_CHECK_OFFSET(ScreenWorkBlock, sub_mode, 12900);
XRT_CHECK_OFFSET(ScreenWorkBlock, particles, 12920);
XRT_CHECK_OFFSET(ScreenWorkBlock, ghosts, 30520);
XRT_CHECK_OFFSET(ScreenWorkBlock, centre_panel_alpha, 34132);
XRT_CHECK_OFFSET(ScreenWorkBlock, panel_alpha, 34140);
XRT_CHECK_OFFSET(ScreenWorkBlock, fade_sprites, 34172);
XRT_CHECK_OFFSET(ScreenWorkBlock, fade_sprite_count, 66940);
XRT_CHECK_OFFSET(ScreenWorkBlock, fade_sprite_ring, 66944);
XRT_CHECK_OFFSET(ScreenWorkBlock, ring_return, 71040);
XRT_CHECK_OFFSET(ScreenWorkBlock, ring_take, 71044);
XRT_CHECK_OFFSET(ScreenWorkBlock, trail_state, 71048);
XRT_CHECK_OFFSET(ScreenWorkBlock, word, 71056);
XRT_CHECK_OFFSET(ScreenWorkBlock, trail_x, 71124);
XRT_CHECK_OFFSET(ScreenWorkBlock, first_curve, 71132);
XRT_CHECK_OFFSET(ScreenWorkBlock, second_curve, 71164);
XRT_CHECK_OFFSET(ScreenWorkBlock, trail_t, 71196);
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
