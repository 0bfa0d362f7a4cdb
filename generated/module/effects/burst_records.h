#pragma once
// The burst unit's records: the two burst records (one burst runs at a time),
// the hit entry each running burst holds in the hit registry, the two blocks
// of up to 256 particles that decorate a burst (flying sparks and looping
// clouds), and what the start, the frame and the two mode routines share.
//
// A burst record is 120 bytes, 116 in the libraries whose record has no room
// for the starter's flag (it then reads as 0).

#include <cstddef>
#include <cstdint>

#include "generated/module/build/build_descriptor.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/enemies/burst_table.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

inline constexpr uint32_t kBurstRecords = 2;

// The modes: A (0 and 1) throws an orb that blows up, B (2 and 3) stays with
// the player and bursts out around it.
inline constexpr int32_t kLastBurstModeA = 1;
inline constexpr int32_t kLastBurstMode = 3;

struct BurstRecord {
  be<int32_t> mode;
  be<int32_t> active;  // 0 free; the mode routine clears it to end the burst
  be<int32_t> player;  // 0 or 1
  be<int32_t> step;    // also the frame of the burst's pictures
  be<int32_t> sub_state;
  be<int32_t> side_velocity;  // mode A: added to x every flight frame
  be<int32_t> speed;          // mode A: flight speed
  be<int32_t> countdown;
  be<int32_t> cycles;  // growth cycles left (mode B: the sparks' turn factor)
  be<int32_t> x;       // 16.16
  be<int32_t> y;
  be<int32_t> distance;        // mode A: contraction distance
  be<int32_t> direction;       // mode A: flight direction, low 9 bits
  be<int32_t> contraction;     // mode A: contraction speed
  be<uint32_t> player_record;  // the player's PlayerBlock
  be<int32_t> strength;        // copied to the hit box's contact value
  be<int32_t> size;            // copied to the hit box's four extents
  be<int32_t> frames;
  be<uint16_t> step_countdown;
  be<uint16_t> step_reload;
  be<uint16_t> sound_countdown;  // mode B
  be<uint16_t> sound_reload;
  be<uint32_t> hit_entry;  // 0 when the registry had no room
  be<int32_t> hit_x;       // the pair the hit box follows
  be<int32_t> hit_y;
  be<int32_t> aura;   // mode B: the aura is drawn while set
  be<int32_t> cloud;  // mode B: set from the break-out on
  be<int32_t> aura_frame;
  be<int32_t> aura_countdown;
  be<int32_t> aura_reload;
  be<int32_t> pull;          // mode B: the player's upward pull, 1/16 pixel a frame
  be<int32_t> starter_flag;  // given by the starter; quickens the growth
};
XRT_CHECK_OFFSET(BurstRecord, countdown, 28);
XRT_CHECK_OFFSET(BurstRecord, x, 36);
XRT_CHECK_OFFSET(BurstRecord, player_record, 56);
XRT_CHECK_OFFSET(BurstRecord, step_countdown, 72);
XRT_CHECK_OFFSET(BurstRecord, sound_countdown, 76);
XRT_CHECK_OFFSET(BurstRecord, hit_entry, 80);
XRT_CHECK_OFFSET(BurstRecord, aura, 92);
XRT_CHECK_OFFSET(BurstRecord, aura_frame, 100);
XRT_CHECK_OFFSET(BurstRecord, pull, 112);
XRT_CHECK_OFFSET(BurstRecord, starter_flag, 116);
XRT_CHECK_SIZE(BurstRecord, 120);

inline uint32_t BurstRecordSize() { return Build().burst_unit.record_size; }

inline gp<BurstRecord> BurstRecordAt(const GuestContext& c, uint32_t k) {
  return gp<BurstRecord>(c.Address(sym::BurstRecords) + k * BurstRecordSize());
}

inline int32_t StarterFlag(gp<BurstRecord> r) {
  return BurstRecordSize() > offsetof(BurstRecord, starter_flag) ? r->starter_flag.get() : 0;
}

// The player's record and the game block the unit was set up with.
inline PlayerBlock BurstPlayer(gp<BurstRecord> r) { return PlayerBlock(r->player_record); }
inline GameBlock BurstGameBlock(const GuestContext& c) { return GameBlock(Word(c, sym::BurstPlayerBlock)); }

// A countdown lowered by one; true when it went below 0 (the caller then
// reloads it). The 16-bit ones are taken as their unsigned value.
inline bool CountDown(be<int32_t>& countdown) {
  countdown = SubWrap(countdown.get(), 1);
  return countdown.get() < 0;
}
inline bool CountDown(be<uint16_t>& countdown) {
  const int32_t left = static_cast<int32_t>(countdown.get()) - 1;
  countdown = static_cast<uint16_t>(left);
  return left < 0;
}

// ---------------------------------------------------------------------------
// Particles

inline constexpr uint32_t kBurstParticles = 256;
inline constexpr int32_t kParticleFree = 0;
inline constexpr int32_t kSpark = 1;
inline constexpr int32_t kCloud = 2;

struct BurstParticle {
  be<int32_t> state;  // 0 free, 1 spark, 2 cloud; others are left alone
  be<int32_t> word_4;
  be<int32_t> x;  // 16.16
  be<int32_t> y;
  be<int32_t> vx;  // sparks
  be<int32_t> vy;
  be<int32_t> word_24;    // 0 for a spark, 4 for a cloud
  be<int32_t> direction;  // sparks: 0 to 511
  be<int32_t> speed;      // sparks: 48 to 127
  be<int32_t> sprite;     // sparks: offset from the library's spark sprites
  be<int32_t> frame;      // clouds: 10 to 17
  be<int32_t> frame_countdown;
  be<int32_t> frame_reload;
  be<int32_t> fade;  // from near 255, 6 less a frame
  be<int32_t> flip;  // sparks: the sprite's top header bits
};
XRT_CHECK_OFFSET(BurstParticle, direction, 28);
XRT_CHECK_OFFSET(BurstParticle, frame, 40);
XRT_CHECK_OFFSET(BurstParticle, flip, 56);
XRT_CHECK_SIZE(BurstParticle, 60);

struct ParticleBlock {
  BurstParticle particles[kBurstParticles];
  be<int32_t> cursor;  // the record last handed out
  be<int32_t> live;
};
XRT_CHECK_OFFSET(ParticleBlock, cursor, 0x3C00);
XRT_CHECK_SIZE(ParticleBlock, 15368);

// Block 0 holds the sparks, block 1 the clouds; they lie one after the
// other in the particle area.
inline gp<ParticleBlock> ParticleBlockAt(const GuestContext& c, uint32_t k) {
  return gp<ParticleBlock>(c.Address(sym::BurstParticleBlocks) + k * sizeof(ParticleBlock));
}

// An entry of the spark direction table: the sprite and its flip code for
// eight directions.
struct SparkLook {
  be<uint16_t> sprite;
  be<uint16_t> flip;
};
XRT_CHECK_SIZE(SparkLook, 4);

// An entry of the tables of whole-pixel offset pairs (cloud and aura frames).
struct BytePixelOffset {
  int8_t dx, dy;
};

inline gp<SpriteGroup> SpriteGroupAt(const GuestContext& c, DataSymbol table, uint32_t index) {
  return gp<SpriteGroup>(c.Address(table) + index * sizeof(SpriteGroup));
}
inline BytePixelOffset PixelOffsetAt(const GuestContext& c, DataSymbol table, uint32_t index) {
  return *gp<BytePixelOffset>(c.Address(table) + index * sizeof(BytePixelOffset));
}
// A whole-pixel offset added to a 16.16 coordinate.
inline int32_t ShiftedBy(int32_t at, int32_t pixels) {
  return AddWrap(at, static_cast<int32_t>(static_cast<uint32_t>(pixels) << 16));
}

void AddParticle(GuestContext& c, gp<ParticleBlock> block, int32_t kind, int32_t x, int32_t y, uint32_t direction);
void UpdateParticleBlock(GuestContext& c, gp<ParticleBlock> block);
void DrawSpriteGroupGrey(GuestContext& c, gp<SpriteGroup> group, int32_t x, int32_t y, uint32_t layer, uint32_t level);
void DrawBurstSpriteGroup(GuestContext& c, gp<SpriteGroup> group, int32_t x, int32_t y, uint32_t layer,
                          uint32_t colour);

// ---------------------------------------------------------------------------
// What the mode routines share

void RunBurstModeA(GuestContext& c, gp<BurstRecord> r);
void RunBurstModeB(GuestContext& c, gp<BurstRecord> r);

// The player's held and pressed button words, as the player code reads them.
struct ButtonWords {
  uint32_t held, pressed;
};
ButtonWords ReadBurstButtons(GuestContext& c, PlayerBlock player);

// Every frame of a burst cancels the enemy bullets: the manager's running
// cancel is renewed and applied at once.
void CancelBulletsForBurst(GuestContext& c);

// The screen flash of a break-out or a blast.
inline void StartBurstFlash(const GuestContext& c) {
  constexpr uint32_t kBurstFlashPattern = 4;
  StartEffectPattern(c, kBurstFlashPattern);
}

inline int32_t StageStrengthOf(const GuestContext& c, const StageStrength& s) {
  return AddWrap(MulWrap(BurstGameBlock(c)->stage.get(), s.per_level), s.base);
}

// The burst's hit box takes its size and strength (and the entry's copy
// word, when set) every frame. A burst whose start found no room in the
// registry has no entry, and nothing is written.
inline void SyncBurstHitBox(gp<BurstRecord> r) {
  const gp<HitEntry> entry(r->hit_entry);
  if (!entry) return;
  const gp<HitShape> box(entry->first_shape);
  if (const uint32_t copy = entry->copy_word) box->params.copy_word = copy;
  const int32_t size = r->size.get();
  box->params.extent_right = size;
  box->params.extent_left = size;
  box->params.extent_down = size;
  box->params.extent_up = size;
  box->params.value = static_cast<uint32_t>(r->strength.get());
}

}  // namespace orvane::module
