// One frame of the five effect pools over full pools, each pool's update
// alone and the whole frame (delayed effects, sprite effects, effects,
// particles and layer sprites, in that order), against the same loops written
// as plain host code over host structures. Every kind routine keeps its
// record alive and no record leaves the field, so every frame does the same
// work. Before the runs, one frame of each side is compared: the same drawn
// sprites and the same record positions, or the benchmarks report an error.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pool.h"
#include "generated/module/effects/layer_sprites.h"
#include "generated/module/effects/particles.h"
#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::module {
namespace {

using bench::DrawnSprite;
using bench::g_guest_drawn;
using bench::g_sprite_entries;
using bench::kSpriteEntries;
using bench::RecordSprite;
using bench::SameSprites;

// The values are separate bits, so one word can name a set of pools: kAll is 1 + 2 + 4 + 8 + 16 =
// 31. A further pool needs a bit of its own and a larger kAll, or the whole-frame runs leave it
// out.
enum class Pools : uint32_t {
  kDelayed = 1,
  kSpriteEffects = 2,
  kEffects = 4,
  kParticles = 8,
  kLayerSprites = 16,
  kAll = 31,
};
bool Has(Pools set, Pools pool) { return (static_cast<uint32_t>(set) & static_cast<uint32_t>(pool)) != 0; }

// The stage's words both sides read: the drift of started records (layer
// step 1, the selector being set), the steering lanes' targets, the view
// offset of the layer sprites. Particles move against the drift and layer
// sprites ride a layer that stands, so that both stay on the field.
constexpr int32_t kDrift = 0x8000;
// A particle moves by vx plus the drift, here -0x8000 + 0x8000 = 0, so it stays at its starting
// place however many frames run.
constexpr int32_t kParticleVx = -kDrift;
// A target of 0 means no steering on that axis (see Steer), so lane 3 leaves vx alone and lane 2
// leaves vy alone, and both outcomes are part of the work.
constexpr int32_t kLaneVx[kSteeringLanes] = {0x30000, -0x20000, 0x10000, 0};
constexpr int32_t kLaneVy[kSteeringLanes] = {-0x10000, 0x20000, 0, 0x40000};
constexpr int32_t kViewX = 16 * kUnit, kViewY = 8 * kUnit;
constexpr uint32_t kLayerSpriteLayer = 3;  // a layer whose step and offsets are 0

// The layer sprites alternate a darkening kind already at its darkest level
// and a kind that neither darkens nor fades.
constexpr uint8_t kDarkenedKind = 2, kPlainKind = 5;
// Kind 2 darkens only while its level is above 72, so starting at 72 leaves its level and hold as
// they are; kind 5 returns before its level is touched. With a higher start for kind 2 the work
// would alter from frame to frame.
constexpr int16_t kDarkenedLevel = 72, kPlainLevel = 200;
constexpr uint32_t kFadeBlend = 0x02130000;

// The starting words of record i of each pool, for both sides.
int32_t StartX(uint32_t i) { return static_cast<int32_t>(8 + i % 200) * kUnit; }
int32_t StartY(uint32_t i) { return static_cast<int32_t>(16 + i % 240) * kUnit; }
// Runs through seven evenly spaced velocities from -0x6000 to 0x6000. For i = 10, 10 % 7 = 3 gives
// 0x6000 - 0x6000 = 0. Callers pass i + 1, i + 2 and so on to give one record differing
// components.
int32_t StartV(uint32_t i) { return static_cast<int32_t>(i % 7) * 0x2000 - 0x6000; }
int32_t StartLane(uint32_t i) { return i % 6 < kSteeringLanes ? static_cast<int32_t>(i % 6) : kNoLane; }

// The kind tables and their rows.
struct KindTable {
  DataSymbol symbol;
  uint32_t rows;
};
constexpr uint32_t kKindRows = 25;  // of the delayed effects' and the effects' tables
constexpr uint32_t kSpriteEffectKinds = 74, kParticleKinds = 15;
const KindTable kKindTables[] = {{sym::DelayedEffectKinds, kKindRows},
                                 {sym::PooledEffectKindTable, kKindRows},
                                 {sym::SpriteEffectKindTable, kSpriteEffectKinds},
                                 {sym::ParticleKindTable, kParticleKinds}};
// The records' kinds: those of the delayed effects and the effects run past
// their tables' last row.
uint32_t DelayedKind(uint32_t i) { return i % 32; }
// Kinds 25 to 31 have no row of their own; the update clamps them to row 24, so 7 of 32
// consecutive records go through the clamp.
uint8_t EffectKind(uint32_t i) { return static_cast<uint8_t>(i % 32); }
// Stays within 0 to 15, below the table's 74 rows, which matters because the host update indexes
// this table without a clamp.
uint32_t SpriteEffectKind(uint32_t i) { return i % 16; }
uint8_t ParticleKind(uint32_t i) { return static_cast<uint8_t>(i % kParticleKinds); }

// --- the records as host code keeps them ----------------------------------

struct HostDelayedEffect {
  uint32_t in_use = 0, started = 0, kind = 0;
  int32_t x = 0, y = 0;
  uint32_t draw_parameter = 0;
  int32_t draw_offset_x = 0, draw_offset_y = 0;
  int32_t vx1 = 0, vy1 = 0, vx2 = 0, vy2 = 0, vx3 = 0, vy3 = 0;
  int32_t speed1 = 0, speed2 = 0, speed3 = 0;
  uint32_t angle1 = 0, angle2 = 0, angle3 = 0;
  // While a component is active its timer drops by one a frame; below 0, the speed takes the
  // change and the timer takes the reload.
  int32_t timer1 = 0, reload1 = 0, timer2 = 0, reload2 = 0, timer3 = 0, reload3 = 0;
  int32_t change1 = 0, change2 = 0, change3 = 0;
  int32_t alpha = 0, anchor = kNoDelayedEffectAnchor;
  // Picks the draw routine. The start records must leave it at 0, the only entry of the draw table
  // that the guest constructor fills.
  uint32_t draw_index = 0;
};
// HostFrame fills this struct by position, as in_use, started, kind, lane, x, y, vx, vy. Swapping
// two members of the same type would still compile and put values in the wrong fields; the same
// goes for HostEffect and HostParticle.
struct HostSpriteEffect {
  uint32_t in_use = 0, started = 0, kind = 0;
  int32_t lane = kNoLane;
  int32_t x = 0, y = 0, vx = 0, vy = 0;
};
struct HostEffect {
  int8_t state = 0;
  uint8_t kind = 0;
  int32_t x = 0, y = 0;
  uint16_t fade_in = 0;
};
struct HostParticle {
  uint8_t in_use = 0, started = 0, kind = 0;
  int8_t anchor = kNoAnchor;
  int32_t x = 0, y = 0, vx = 0, vy = 0;
};
struct HostLayerSprite {
  uint8_t in_use = 0, kind = 0, frame = 0, layer = 0, mirror = 0;
  int8_t countdown = 0;
  uint8_t reload = 0;
  int32_t x = 0, y = 0;
  uint32_t priority = 0;
  // The first of four sprite ids in a row; frame, 0 to 3, is added when drawing.
  uint16_t sprite = 0;
  int16_t level = 0;
  uint32_t hold = 0;
};
// The starting record i of the pools whose records carry more than a place
// and a kind, for both sides.
HostDelayedEffect DelayedEffectStart(uint32_t i) {
  HostDelayedEffect r;
  r.in_use = 1;
  // Already started, so the start routine is not called and the frames hold steady work only.
  r.started = 1;
  r.kind = DelayedKind(i);
  r.x = StartX(i);
  r.y = StartY(i);
  r.draw_parameter = 100 + i % 8;
  r.draw_offset_x = 2 * kUnit;
  r.draw_offset_y = -kUnit;
  // The shifts by one keep the six components different. For i = 0 the x parts are -0x6000,
  // -0x4000 and -0x2000, so with the drift of 0x8000 the record moves by -0x4000 a frame; the y
  // parts add up to 0 + 0x2000 + 0x4000 = 0x6000.
  r.vx1 = StartV(i);
  r.vy1 = StartV(i + 3);
  r.vx2 = StartV(i + 1);
  r.vy2 = StartV(i + 4);
  r.vx3 = StartV(i + 2);
  r.vy3 = StartV(i + 5);
  // Handed on to the drawn list, where it marks which record a sprite came from, so a skipped
  // record or a swapped order can be told there.
  r.alpha = static_cast<int32_t>(i);
  return r;
}
HostLayerSprite LayerSpriteStart(uint32_t i) {
  const bool darkened = (i & 1) != 0;
  HostLayerSprite e;
  e.in_use = 1;
  e.kind = darkened ? kDarkenedKind : kPlainKind;
  e.x = StartX(i);
  e.y = StartY(i);
  e.priority = 150 + i % 4;
  // Staggers the animation: countdowns 0, 1 and 2 with a reload of 2 make about a third of the
  // records change frame at a time rather than all together.
  e.countdown = static_cast<int8_t>(i % 3);
  e.reload = 2;
  // Steps of 4 leave room for frames 0 to 3, so no two records share an id: record 0 uses 3000 to
  // 3003, record 1 uses 3004 to 3007.
  e.sprite = static_cast<uint16_t>(3000 + 4 * i);
  e.level = darkened ? kDarkenedLevel : kPlainLevel;
  e.layer = kLayerSpriteLayer;
  e.mirror = static_cast<uint8_t>(i & 3);
  return e;
}

// --- the guest frame -------------------------------------------------------

// The kind routines: every record stays.
void KeepsRecord(PPCContext& ctx, uint8_t*) { ctx.r3 = 1; }
// The delayed effects' draw routine records the record's layer and place.
void RecordDelayedEffect(PPCContext& ctx, uint8_t* base) {
  // The routine gets the record's guest address in r3; its low 32 bits added to base give the host
  // pointer. The four values pushed must keep the order HostDrawDelayed uses, or the two lists no
  // longer match.
  const auto& r = *reinterpret_cast<const DelayedEffectRecord*>(base + static_cast<uint32_t>(ctx.r3));
  g_guest_drawn.push_back({r.draw_parameter.get(), AddWrap(r.x.get(), r.draw_offset_x.get()),
                           AddWrap(r.y.get(), r.draw_offset_y.get()),
                           static_cast<uint32_t>(r.alpha.get())});
}

struct Position {
  int32_t x, y;
  bool operator==(const Position&) const = default;
};

// The constructor puts the whole guest state in place: routines, stage block, kind tables and full
// pools. Run then calls the guest update routines on it. Nothing puts the records back afterwards,
// so moves add up from run to run, here as in HostFrame.
class GuestFrame {
 public:
  GuestFrame() {
    const PPCImageInfo info = ImageInfo();
    GuestContext c = Context();
    g_sprite_entries = space_.Alloc(bench::kSpriteEntrySize * kSpriteEntries);
    space_.code().RegisterFunction(c.Address(sym::DrawSpriteById), &RecordSprite);
    // The guest tables hold guest code addresses, not host pointers, so the two routines are
    // registered under addresses of their own, one four-byte PowerPC instruction apart.
    const uint32_t keeps = info.code_base, draws = info.code_base + 4;
    space_.code().RegisterFunction(keeps, &KeepsRecord);
    space_.code().RegisterFunction(draws, &RecordDelayedEffect);

    // The host's layer and anchor offsets are 0, so the words of this block that are not set below
    // have to read as 0 too for both sides to agree.
    const uint32_t stage_block = space_.Alloc(8192);
    const GameBlock stage(stage_block);
    stage->stage = 1;
    stage.layer_step(1) = kDrift;
    stage.view_x() = kViewX;
    stage.view_y() = kViewY;
    for (uint32_t n = 0; n < kSteeringLanes; ++n) {
      stage.lane_vx(n) = kLaneVx[n];
      stage.lane_vy(n) = kLaneVy[n];
    }
    // Each pool finds the stage through its own pointer word. All five get the same block, so one
    // set of stage words serves the whole frame.
    for (DataSymbol s : {sym::DelayedEffectStageBlock, sym::SpriteEffectStage, sym::EffectPoolStage,
                         sym::ParticlePoolStage, sym::LayerSpriteStage}) {
      Word(c, s) = stage_block;
    }
    for (const KindTable& table : kKindTables) {
      for (uint32_t k = 0; k < table.rows; ++k) {
        gp<KindRoutines> row(c.Address(table.symbol) + static_cast<uint32_t>(sizeof(KindRoutines)) * k);
        row->start = keeps;
        row->step = keeps;
      }
    }
    c.Data<be<uint32_t>>(sym::DelayedEffectDraws)[0] = draws;

    FillDelayedEffects(c);
    FillSpriteEffects(c);
    FillEffects(c);
    FillParticles(c);
    FillLayerSprites(c);
  }

  void Run(Pools pools) {
    GuestContext c = Context();
    g_guest_drawn.clear();
    // The calls keep this order for any set of pools, because the drawn list reflects it: delayed
    // effects come before layer sprites, as in HostFrame::Run.
    if (Has(pools, Pools::kDelayed)) c.Call(sym::UpdateDelayedEffects);
    if (Has(pools, Pools::kSpriteEffects)) c.Call(sym::UpdateSpriteEffects);
    if (Has(pools, Pools::kEffects)) c.Call(sym::UpdatePooledEffects);
    if (Has(pools, Pools::kParticles)) c.Call(sym::UpdateParticles);
    if (Has(pools, Pools::kLayerSprites)) c.Call(sym::UpdateLayerSprites);
  }
  size_t Drawn() const { return g_guest_drawn.size(); }

  // Every record's place, pool after pool.
  std::vector<Position> Positions() {
    GuestContext c = Context();
    std::vector<Position> out;
    for (uint32_t i = 0; i < kDelayedEffectCount; ++i) {
      const gp<DelayedEffectRecord> r(FirstDelayedEffect(c) + kDelayedEffectSize * i);
      out.push_back({r->x, r->y});
    }
    // The size comes from the current build, while HostFrame takes its own from
    // kSelaRuzareraBuild; if the two differed, the position lists would differ in length and
    // SameWork would return false.
    for (uint32_t i = 0; i < Build().sprite_effect_pool_size; ++i) {
      const gp<SpriteEffectRecord> r(c.Address(sym::SpriteEffectRecords) + sizeof(SpriteEffectRecord) * i);
      out.push_back({r->x, r->y});
    }
    for (uint32_t i = 0; i < kEffectPoolSize; ++i) {
      const gp<PooledEffectRecord> r(c.Address(sym::EffectPoolRecords) + sizeof(PooledEffectRecord) * i);
      out.push_back({r->x, r->y});
    }
    for (uint32_t i = 0; i < Build().particle_pool_size; ++i) {
      const Particle p(c.Address(sym::ParticlePoolRecords) + Particle::Size() * i);
      out.push_back({p->x, p->y});
    }
    for (uint32_t i = 0; i < kLayerSprites; ++i) {
      const gp<LayerSpriteEntry> e = LayerSpriteAt(c, i);
      out.push_back({e->x, e->y});
    }
    return out;
  }

 private:
  GuestContext Context() { return space_.Context(); }

  // Describes a pool with no free record: the count equals the size and both cursors are back at
  // the first slot. Marking the records themselves as live is left to the caller.
  static void Fill(const FreeRing& ring) {
    *ring.count = ring.size;
    *ring.take = 0;
    *ring.give = 0;
  }

  // Copies the shared start record field by field. The speeds, angles, timers and changes are not
  // copied; they are 0 on the host side, so the guest memory has to hold 0 there for the same
  // work.
  static void FillDelayedEffects(GuestContext& c) {
    for (uint32_t i = 0; i < kDelayedEffectCount; ++i) {
      DelayedEffectRecord& r = *gp<DelayedEffectRecord>(FirstDelayedEffect(c) + kDelayedEffectSize * i);
      const HostDelayedEffect h = DelayedEffectStart(i);
      r.in_use = h.in_use;
      r.started = h.started;
      r.kind = h.kind;
      r.x = h.x;
      r.y = h.y;
      r.draw_parameter = h.draw_parameter;
      r.draw_offset_x = h.draw_offset_x;
      r.draw_offset_y = h.draw_offset_y;
      r.vx1 = h.vx1;
      r.vy1 = h.vy1;
      r.vx2 = h.vx2;
      r.vy2 = h.vy2;
      r.vx3 = h.vx3;
      r.vy3 = h.vy3;
      r.alpha = h.alpha;
      r.anchor = h.anchor;
      r.draw_index = h.draw_index;
    }
    Fill(DelayedEffectRing(c));
  }

  static void FillSpriteEffects(GuestContext& c) {
    const FreeRing ring = SpriteEffectRing(c);
    for (uint32_t i = 0; i < ring.size; ++i) {
      SpriteEffectRecord& s =
          *gp<SpriteEffectRecord>(c.Address(sym::SpriteEffectRecords) + sizeof(SpriteEffectRecord) * i);
      s.in_use = 1;
      s.started = 1;
      s.kind = SpriteEffectKind(i);
      s.lane = StartLane(i);
      s.x = StartX(i);
      s.y = StartY(i);
      s.vx = StartV(i);
      // The shift by 2 must match HostFrame's constructor, which writes these start values by
      // position rather than through a shared start function.
      s.vy = StartV(i + 2);
    }
    Fill(ring);
  }

  static void FillEffects(GuestContext& c) {
    for (uint32_t i = 0; i < kEffectPoolSize; ++i) {
      PooledEffectRecord& e =
          *gp<PooledEffectRecord>(c.Address(sym::EffectPoolRecords) + sizeof(PooledEffectRecord) * i);
      e.state = kEffectRunning;
      e.kind = EffectKind(i);
      e.x = StartX(i);
      e.y = StartY(i);
      e.fade_in = static_cast<uint16_t>(i);
    }
    Fill(EffectRing(c));
  }

  static void FillParticles(GuestContext& c) {
    const FreeRing ring = ParticleRing(c);
    for (uint32_t i = 0; i < ring.size; ++i) {
      const Particle p(c.Address(sym::ParticlePoolRecords) + Particle::Size() * i);
      p->in_use = 1;
      p->started = 1;
      p->kind = ParticleKind(i);
      p->x = StartX(i);
      p->y = StartY(i);
      p->vx = kParticleVx;
      p.tail().anchor = kNoAnchor;
    }
    Fill(ring);
  }

  static void FillLayerSprites(GuestContext& c) {
    for (uint32_t i = 0; i < kLayerSprites; ++i) {
      LayerSpriteEntry& e = *LayerSpriteAt(c, i);
      const HostLayerSprite h = LayerSpriteStart(i);
      e.in_use = h.in_use;
      e.kind = h.kind;
      e.x = h.x;
      e.y = h.y;
      e.priority = h.priority;
      e.countdown = h.countdown;
      e.reload = h.reload;
      e.sprite = h.sprite;
      e.level = h.level;
      e.layer = h.layer;
      e.mirror = h.mirror;
    }
    Word(c, sym::LayerSpriteCount) = kLayerSprites;
  }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
};

// --- the same frame in host code ------------------------------------------

using bench::HostSprite;
struct HostStage {
  int32_t drift = kDrift;
  int32_t lane_vx[kSteeringLanes], lane_vy[kSteeringLanes];
  int32_t anchor_x[kDelayedEffectAnchors] = {}, anchor_y[kDelayedEffectAnchors] = {};
  int32_t layer_step[GameBlock::kLayers] = {0, kDrift, 0, 0};
  int32_t layer_x[GameBlock::kLayers] = {}, layer_y[GameBlock::kLayers] = {};
  int32_t view_x = kViewX, view_y = kViewY;
};

// Goes through unsigned because signed overflow is undefined in C++, while unsigned arithmetic
// wraps as a 32-bit register does: Add(0x7FFFFFFF, 1) gives -0x80000000.
int32_t Add(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
int32_t Sub(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// The kind routines, reached through pointers as the guest side reaches
// them through the dispatcher (the sprite draw is the recording one).
template <typename Record>
uint32_t HostKeeps(Record&) {
  return 1;
}
void HostDrawDelayed(std::vector<DrawnSprite>& drawn, const HostDelayedEffect& r) {
  drawn.push_back({r.draw_parameter, Add(r.x, r.draw_offset_x), Add(r.y, r.draw_offset_y),
                   static_cast<uint32_t>(r.alpha)});
}
// One row of a host kind table. An update calls start once for a record not yet started and
// ignores its result; a step that returns 0 frees the record.
template <typename Record>
struct HostKind {
  uint32_t (*start)(Record&);
  uint32_t (*step)(Record&);
};

// Each update method walks one pool, moves its records, calls their kind routines and lowers the
// pool's live count when a record is freed. The live counts and the records' in-use marks have to
// agree, since Walk relies on both.
class HostFrame {
 public:
  HostFrame()
      : sprite_effects_(kSelaRuzareraBuild.sprite_effect_pool_size),
        particles_(kSelaRuzareraBuild.particle_pool_size) {
    std::copy(std::begin(kLaneVx), std::end(kLaneVx), stage_.lane_vx);
    std::copy(std::begin(kLaneVy), std::end(kLaneVy), stage_.lane_vy);
    std::fill(std::begin(delayed_kinds_), std::end(delayed_kinds_),
              HostKind<HostDelayedEffect>{&HostKeeps<HostDelayedEffect>, &HostKeeps<HostDelayedEffect>});
    std::fill(std::begin(sprite_effect_kinds_), std::end(sprite_effect_kinds_),
              HostKind<HostSpriteEffect>{&HostKeeps<HostSpriteEffect>, &HostKeeps<HostSpriteEffect>});
    std::fill(std::begin(effect_kinds_), std::end(effect_kinds_),
              HostKind<HostEffect>{&HostKeeps<HostEffect>, &HostKeeps<HostEffect>});
    std::fill(std::begin(particle_kinds_), std::end(particle_kinds_),
              HostKind<HostParticle>{&HostKeeps<HostParticle>, &HostKeeps<HostParticle>});
    for (auto& draw : delayed_draws_) draw = &HostDrawDelayed;

    for (uint32_t i = 0; i < kDelayedEffectCount; ++i) {
      delayed_[i] = DelayedEffectStart(i);
    }
    for (uint32_t i = 0; i < sprite_effects_.size(); ++i) {
      sprite_effects_[i] = {1, 1, SpriteEffectKind(i), StartLane(i), StartX(i), StartY(i), StartV(i), StartV(i + 2)};
    }
    for (uint32_t i = 0; i < kEffectPoolSize; ++i) {
      effects_[i] = {kEffectRunning, EffectKind(i), StartX(i), StartY(i), static_cast<uint16_t>(i)};
    }
    for (uint32_t i = 0; i < particles_.size(); ++i) {
      particles_[i] = {1, 1, ParticleKind(i), kNoAnchor, StartX(i), StartY(i), kParticleVx, 0};
    }
    for (uint32_t i = 0; i < kLayerSprites; ++i) {
      layer_sprites_[i] = LayerSpriteStart(i);
    }
    // If a count were below the number of records in use, Walk would stop early and leave the last
    // ones unmoved.
    delayed_live_ = kDelayedEffectCount;
    sprite_effects_live_ = static_cast<uint32_t>(sprite_effects_.size());
    effects_live_ = kEffectPoolSize;
    particles_live_ = static_cast<uint32_t>(particles_.size());
    layer_sprites_live_ = kLayerSprites;
    // A full frame draws one sprite for each delayed effect and each layer sprite, so this
    // capacity keeps push_back from allocating during the timed runs.
    drawn_.reserve(kDelayedEffectCount + kLayerSprites);
  }

  void Run(Pools pools) {
    // Tells the compiler that the tables may have changed, so it cannot work out where the
    // pointers lead and turn the indirect calls into direct or inlined ones. Without this the host
    // side could do less than the guest side it is measured against.
    benchmark::DoNotOptimize(delayed_kinds_);
    benchmark::DoNotOptimize(sprite_effect_kinds_);
    benchmark::DoNotOptimize(effect_kinds_);
    benchmark::DoNotOptimize(particle_kinds_);
    benchmark::DoNotOptimize(delayed_draws_);
    benchmark::DoNotOptimize(draw_);
    drawn_.clear();
    if (Has(pools, Pools::kDelayed)) UpdateDelayed();
    if (Has(pools, Pools::kSpriteEffects)) UpdateSpriteEffects();
    if (Has(pools, Pools::kEffects)) UpdateEffects();
    if (Has(pools, Pools::kParticles)) UpdateParticles();
    if (Has(pools, Pools::kLayerSprites)) UpdateLayerSprites();
  }
  size_t Drawn() const { return drawn_.size(); }
  const std::vector<DrawnSprite>& DrawnSprites() const { return drawn_; }

  std::vector<Position> Positions() const {
    std::vector<Position> out;
    for (const auto& r : delayed_) out.push_back({r.x, r.y});
    for (const auto& r : sprite_effects_) out.push_back({r.x, r.y});
    for (const auto& r : effects_) out.push_back({r.x, r.y});
    for (const auto& r : particles_) out.push_back({r.x, r.y});
    for (const auto& r : layer_sprites_) out.push_back({r.x, r.y});
    return out;
  }

 private:
  // The live walk: records in order until `live` are visited or the array
  // ends.
  template <typename Record, typename IsLive, typename Visit>
  static void Walk(Record* records, uint32_t size, uint32_t live, IsLive is_live, Visit visit) {
    // live is a copy taken before the walk, so a visit that lowers the pool's counter does not cut
    // the walk short. With three live records and the first one freed, the counter drops to 2 but
    // all three are still visited.
    for (uint32_t k = 0, visited = 0; k < size && visited < live; ++k) {
      if (!is_live(records[k])) continue;
      ++visited;
      visit(records[k]);
    }
  }

  void UpdateDelayed() {
    // Written before the empty check, so an empty pool leaves a 0 rather than an earlier frame's
    // count. It is the number live at the start of the update, not after it.
    tallies_[kDelayedEffectTally] = delayed_live_;
    if (delayed_live_ == 0) return;
    Walk(delayed_, kDelayedEffectCount, delayed_live_, [](const HostDelayedEffect& r) { return r.in_use != 0; },
         [&](HostDelayedEffect& r) {
           const HostKind<HostDelayedEffect>& kind = delayed_kinds_[std::min(r.kind, kKindRows - 1)];
           if (r.started == 0) {
             kind.start(r);
             r.started = 1;
           }
           // The first component slows down: it subtracts its change and stops once speed1 is 0 or
           // less. The other two add theirs with no such limit.
           if (r.change1 != 0 && r.speed1 > 0) Component(r.timer1, r.reload1, r.speed1, -r.change1);
           if (r.change2 != 0) Component(r.timer2, r.reload2, r.speed2, r.change2);
           if (r.change3 != 0) Component(r.timer3, r.reload3, r.speed3, r.change3);
           r.x = Add(Add(Add(Add(r.x, r.vx1), r.vx2), r.vx3), stage_.drift);
           r.y = Add(Add(Add(r.y, r.vy1), r.vy2), r.vy3);
           // The cast turns a negative anchor into a large unsigned value, so a single comparison
           // rejects both ends.
           if (static_cast<uint32_t>(r.anchor) < kDelayedEffectAnchors) {
             r.x = Sub(r.x, stage_.anchor_x[r.anchor]);
             r.y = Sub(r.y, stage_.anchor_y[r.anchor]);
           }
           if (kind.step(r) == 0) {
             r.in_use = 0;
             --delayed_live_;
             return;
           }
           // Tested again because a step routine gets the record by reference and may clear in_use
           // while returning non-zero.
           if (r.in_use != 0) delayed_draws_[r.draw_index](drawn_, r);
         });
  }
  // Applies the change once in reload + 1 frames: from a reload of 2 the timer goes 1, 0, -1, and
  // on -1 the speed changes and the timer is 2 again.
  static void Component(int32_t& timer, int32_t reload, int32_t& speed, int32_t change) {
    if (--timer >= 0) return;
    speed = Add(speed, change);
    timer = reload;
  }

  // Moves by a fixed amount towards the target and does not settle on it. At velocity 0x30000 with
  // target 0x30000 the comparison is false, so the velocity drops to 191927; the next frame brings
  // it back to 196608, which is 0x30000.
  static int32_t Steer(int32_t velocity, int32_t target) {
    if (target == 0) return velocity;
    return target > velocity ? Add(velocity, 4681) : Sub(velocity, 4681);
  }
  void UpdateSpriteEffects() {
    tallies_[kSpriteEffectTally] = sprite_effects_live_;
    if (sprite_effects_live_ == 0) return;
    Walk(sprite_effects_.data(), static_cast<uint32_t>(sprite_effects_.size()), sprite_effects_live_,
         [](const HostSpriteEffect& s) { return s.in_use != 0; },
         [&](HostSpriteEffect& s) {
           const HostKind<HostSpriteEffect>& kind = sprite_effect_kinds_[s.kind];
           if (s.started == 0) {
             kind.start(s);
             s.started = 1;
           }
           s.x = Add(Add(s.x, s.vx), stage_.drift);
           s.y = Add(s.y, s.vy);
           if (s.lane >= 0 && s.lane < static_cast<int32_t>(kSteeringLanes)) {
             s.vy = Steer(s.vy, stage_.lane_vy[s.lane]);
             s.vx = Steer(s.vx, stage_.lane_vx[s.lane]);
           }
           if (kind.step(s) != 0) return;
           s.in_use = 0;
           --sprite_effects_live_;
         });
  }

  void UpdateEffects() {
    if (effects_live_ == 0) return;
    Walk(effects_, kEffectPoolSize, effects_live_, [](const HostEffect& e) { return e.state != kEffectFree; },
         [&](HostEffect& e) {
           const HostKind<HostEffect>& kind = effect_kinds_[std::min<uint32_t>(e.kind, kKindRows - 1)];
           if (e.state == kEffectSpawned) {
             kind.start(e);
             e.state = kEffectRunning;
           }
           e.fade_in = static_cast<uint16_t>(e.fade_in + 8);
           // The cap is a signed 16-bit test: 124 becomes 132 and is set to 128, and from then on
           // the value goes to 136 and back to 128 each frame. A sum of 0x8000 or more reads as
           // negative and is not capped.
           if (static_cast<int16_t>(e.fade_in) >= 128) e.fade_in = 128;
           e.x = Add(e.x, stage_.drift);
           if (kind.step(e) != 0) return;
           e.state = kEffectFree;
           --effects_live_;
         });
  }

  void UpdateParticles() {
    tallies_[6] = particles_live_;
    if (particles_live_ == 0) return;
    Walk(particles_.data(), static_cast<uint32_t>(particles_.size()), particles_live_,
         [](const HostParticle& p) { return p.in_use != 0; },
         [&](HostParticle& p) {
           if (p.started == 0) {
             particle_kinds_[p.kind].start(p);
             p.started = 1;
           }
           if (p.anchor >= 0 && static_cast<uint32_t>(p.anchor) < GameBlock::kLayers) {
             p.x = Sub(p.x, stage_.layer_x[p.anchor]);
             p.y = Sub(p.y, stage_.layer_y[p.anchor]);
           }
           p.x = Add(Add(p.x, p.vx), stage_.drift);
           p.y = Add(p.y, p.vy);
           const bool on_field = p.x >= 0 && p.x <= 0xF00000 && p.y >= 0 && p.y <= 0x1400000;
           // A particle outside the field is freed without its step being called, because && stops
           // at the first false part. The limits themselves count as inside.
           if (on_field && particle_kinds_[p.kind].step(p) != 0) return;
           p.in_use = 0;
           --particles_live_;
         });
  }

  void UpdateLayerSprites() {
    tallies_[8] = layer_sprites_live_;
    if (layer_sprites_live_ == 0) return;
    Walk(layer_sprites_, kLayerSprites, layer_sprites_live_, [](const HostLayerSprite& e) { return e.in_use != 0; },
         [&](HostLayerSprite& e) {
           // Masking keeps the index inside the layer arrays, and equals a remainder only while
           // kLayers is a power of two.
           const uint32_t k = e.layer & (GameBlock::kLayers - 1);
           e.x = Sub(Add(e.x, stage_.layer_step[k]), stage_.layer_x[k]);
           e.y = Sub(e.y, stage_.layer_y[k]);
           if (e.hold == 0 && --e.countdown < 0) {
             e.countdown = static_cast<int8_t>(e.reload);
             e.frame = static_cast<uint8_t>((e.frame + 1) % 4);
           }
           const bool on_field = e.y >= -0x300000 && e.y <= 0x1700000 && e.x >= -0x300000 && e.x <= 0x1200000;
           // The draw comes first in the test, so a sprite that has left the field is still drawn
           // once more and has its level updated before it is freed.
           if (LayerSpriteDrawn(e) && on_field) return;
           e.in_use = 0;
           --layer_sprites_live_;
         });
  }
  // Draws the sprite, then colours it by kind and moves its level on. Kinds up to 3 darken, 4 to
  // 10 keep the neutral colour, 11 and up fade. The result is false only when a fade has run out.
  bool LayerSpriteDrawn(HostLayerSprite& e) {
    HostSprite* sprite = draw_(drawn_, sprites_,
                               {static_cast<uint32_t>(e.sprite + e.frame), Sub(e.x, stage_.view_x),
                                Sub(e.y, stage_.view_y), e.priority});
    if (sprite) {
      sprite->colour = kNeutralSpriteColour;
      sprite->header |= static_cast<uint32_t>(e.mirror & 3) << kTopBitsShift;
    }
    const int16_t level = e.level;
    // Puts the level in three bytes: 72 is 0x48 and gives 0x484848; anything above 128 is held at
    // 0x808080.
    const uint32_t grey = static_cast<uint32_t>(std::min<int32_t>(level, 128)) * 0x010101;
    if (e.kind <= 3) {
      if (sprite) sprite->colour = grey;
      if (level > 72) {
        e.level = static_cast<int16_t>(level - 1);
        // 73 falls to 72, which sets hold and so stops the frame animation too; at 72 the level no
        // longer falls.
        if (level - 1 == 72) e.hold = 1;
      }
      return true;
    }
    if (e.kind < 11) return true;
    if (sprite) {
      sprite->header |= kFadeBlend | (static_cast<uint32_t>(level) & 0xFF) << kFadeShift;
      ++tallies_[kFlaggedSpriteTally];
      sprite->colour = grey;
    }
    // A fade's last draw is at level 1: the level then becomes 0, the result is false and the
    // caller frees the sprite.
    e.level = static_cast<int16_t>(level - 1);
    return e.level >= 1;
  }

  using DelayedDrawRoutine = void (*)(std::vector<DrawnSprite>&, const HostDelayedEffect&);

  HostStage stage_;
  HostKind<HostDelayedEffect> delayed_kinds_[kKindRows];
  HostKind<HostSpriteEffect> sprite_effect_kinds_[kSpriteEffectKinds];
  HostKind<HostEffect> effect_kinds_[kKindRows];
  HostKind<HostParticle> particle_kinds_[kParticleKinds];
  DelayedDrawRoutine delayed_draws_[4];
  bench::HostDrawRoutine draw_ = &bench::HostDraw;
  HostDelayedEffect delayed_[kDelayedEffectCount];
  std::vector<HostSpriteEffect> sprite_effects_;
  HostEffect effects_[kEffectPoolSize];
  std::vector<HostParticle> particles_;
  HostLayerSprite layer_sprites_[kLayerSprites];
  uint32_t delayed_live_ = 0, sprite_effects_live_ = 0, effects_live_ = 0, particles_live_ = 0,
           layer_sprites_live_ = 0;
  uint32_t tallies_[19] = {};
  HostSprite sprites_[kSpriteEntries];
  std::vector<DrawnSprite> drawn_;
};

GuestFrame& Guest() {
  static GuestFrame frame;
  return frame;
}
HostFrame& Host() {
  static HostFrame frame;
  return frame;
}

// The first whole frames of each side, compared once before the first run:
// a velocity tells in the positions of the frame after it changed.
constexpr int kComparedFrames = 3;
// The lambda fills a static, so the frames are run once and later calls return the stored answer.
// When they agree, both sides end three frames on and still in step. Three frames also let the
// countdowns 0, 1 and 2 of the layer sprites run out once each.
bool SameWork() {
  static const bool same = [] {
    for (int frame = 0; frame < kComparedFrames; ++frame) {
      Guest().Run(Pools::kAll);
      Host().Run(Pools::kAll);
      // Two empty lists would compare equal, so a frame that drew nothing is turned down first.
      if (g_guest_drawn.empty() || !SameSprites(g_guest_drawn, Host().DrawnSprites()) ||
          Guest().Positions() != Host().Positions()) {
        return false;
      }
    }
    return true;
  }();
  return same;
}

void BM_GuestPools(benchmark::State& state, Pools pools) {
  if (!SameWork()) {
    state.SkipWithError("the guest frame and the host frame differ");
    return;
  }
  GuestFrame& frame = Guest();
  for (auto _ : state) {
    frame.Run(pools);
    benchmark::DoNotOptimize(frame.Drawn());
  }
}
void BM_HostPools(benchmark::State& state, Pools pools) {
  if (!SameWork()) {
    state.SkipWithError("the guest frame and the host frame differ");
    return;
  }
  HostFrame& frame = Host();
  for (auto _ : state) {
    frame.Run(pools);
    benchmark::DoNotOptimize(frame.Drawn());
    // Makes the compiler treat memory as read here, so the writes to the records cannot be dropped
    // or put off across iterations.
    benchmark::ClobberMemory();
  }
}

// name forms the part after the slash in the registered benchmark names, so the ratio's two
// strings must be built from the same word. what has to be a string literal, since it is joined to
// the literals on both sides of it.
#define ORVANE_POOL_BENCH(name, pools, what)                                                  \
  BENCHMARK_CAPTURE(BM_GuestPools, name, pools);                                           \
  BENCHMARK_CAPTURE(BM_HostPools, name, pools);                                            \
  ORVANE_BENCH_RATIO("one frame of " what ", guest code against host code", "BM_GuestPools/" #name, \
                     "BM_HostPools/" #name, 3.0)

ORVANE_POOL_BENCH(delayed_effects, Pools::kDelayed, "128 delayed effects");
ORVANE_POOL_BENCH(sprite_effects, Pools::kSpriteEffects, "a full sprite effect pool");
ORVANE_POOL_BENCH(effects, Pools::kEffects, "128 effects");
ORVANE_POOL_BENCH(particles, Pools::kParticles, "a full particle pool");
ORVANE_POOL_BENCH(layer_sprites, Pools::kLayerSprites, "128 layer sprites");
ORVANE_POOL_BENCH(all_pools, Pools::kAll, "the five full effect pools");

}  // namespace
}  // namespace orvane::module
