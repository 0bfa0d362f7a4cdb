// One frame of 128 shootable layer targets (types D, F, G and H in turn),
// update and draw, the drawn sprites recorded, against the same loop written
// as plain host code over host structures. Every fourth target was hit this
// frame, so both sides measure the hit-flag pass, the tints, the move with
// the layer, the removal tests and the multi-sprite draws.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/enemies/layer_targets.h"
#include "generated/module/objects/object_table.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::module {
namespace {

// The type of target i is i % kTypes, so 128 targets give 32 of each type. The hit loops also step
// by four, so the targets they mark are 0, 4, 8 and so on, which are of type D.
constexpr uint32_t kTargets = 128;
constexpr uint32_t kTypes = 4;
using bench::DrawnSprite;
using bench::g_guest_drawn;
using bench::g_sprite_entries;
using bench::RecordSprite;

// --- the guest frame -------------------------------------------------------

// The collision entries the list double hands out, one box each.
uint32_t g_entries = 0;

// Hands out 140 bytes a call from g_entries: a 40-byte entry, then its 100-byte box, whose address
// goes big-endian into the entry's word at 28. There is no bounds check here, so the block the
// frame allocates has to cover every call.
void TakeEntry(PPCContext& ctx, uint8_t* base) {
  const uint32_t entry = g_entries;
  g_entries += 40 + 100;
  xrt::StoreBE<uint32_t>(base, entry + 28, entry + 40);
  ctx.r3 = entry;
}

struct GuestType {
  CodeSymbol init, update, draw;
  // A byte offset into the object's work area. The word there holds the guest address of the
  // entry, not the entry itself.
  uint32_t hit_entry;  // the work word of the entry with the hit routine
};
// Indexed by i % kTypes, so the rows must stay in the same order as kHostLooks.
const GuestType kGuestTypes[kTypes] = {
    {sym::Unit29XD_Init, sym::Unit29XD_Update, sym::Unit29XD_Draw, 48},
    {sym::Unit29XF_Init, sym::Unit29XF_Update, sym::Unit29XF_Draw, 144},
    {sym::Unit29XG_Init, sym::Unit29XG_Update, sym::Unit29XG_Draw, 140},
    {sym::Unit29XH_Init, sym::Unit29XH_Update, sym::Unit29XH_Draw, 144},
};

class GuestFrame {
 public:
  // The doubles and the game block are in place before the first init is called, because an init
  // that asks for a collision entry must reach TakeEntry. The entry block has room for two entries
  // a target: 140 * 2 * 128 = 35840 bytes.
  GuestFrame() {
    GuestContext c = Context();
    g_sprite_entries = space_.Alloc(bench::kSpriteEntrySize * bench::kSpriteEntries);
    g_entries = space_.Alloc((40 + 100) * 2 * kTargets);
    space_.code().RegisterFunction(c.Address(sym::DrawSpriteById), &RecordSprite);
    space_.code().RegisterFunction(c.Address(sym::AddCollisionEntry), &TakeEntry);
    const uint32_t block = space_.Alloc(4096);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = block;
    for (uint32_t i = 0; i < kTargets; ++i) {
      const gp<ObjectRecord> target(c.Address(sym::ObjectTable) + i * kObjectRecordSize);
      target->active = 1;
      target->game_block = block;
      target->x = static_cast<int32_t>(i) * kUnit;
      target->y = 100 * kUnit;
      target->scroll_layer = 2;
      const GuestType& type = kGuestTypes[i % kTypes];
      c.Call(type.init, target.address());
      targets_[i] = target.address();
      // Valid only after the init has run: it follows the work word to the entry, then the entry
      // to its first node, and keeps that guest address so Run need not repeat the walk.
      boxes_[i] = gp<SpriteListEntry>(gp<be<uint32_t>>(target->work_address + type.hit_entry)->get())->first_node;
    }
  }

  // Clearing the record first makes Drawn() the count of one frame. The hit flags are set before
  // any update and again in every frame, since an update takes them as that frame's contact.
  void Run() {
    GuestContext c = Context();
    g_guest_drawn.clear();
    for (uint32_t i = 0; i < kTargets; i += 4) gp<SpriteListNode>(boxes_[i])->flags = 1;
    for (uint32_t i = 0; i < kTargets; ++i) {
      const GuestType& type = kGuestTypes[i % kTypes];
      c.Call(type.update, targets_[i]);
      c.Call(type.draw, targets_[i]);
    }
  }
  size_t Drawn() const { return g_guest_drawn.size(); }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t targets_[kTargets] = {};
  uint32_t boxes_[kTargets] = {};
};

// --- the same frame in host code ------------------------------------------

struct HostSprite {
  uint32_t header;
  int32_t x, y, point_x, point_y;
  uint32_t colour;
};
struct HostBox {
  uint32_t flags = 0;
};
// With max_hit_points at 0 the low-health threshold is 0 / 4 = 0, and 4096 is not below it, so the
// low tint is tested but not shown.
struct HostTarget {
  uint32_t type = 0;
  int32_t x = 0, y = 0;
  uint32_t layer = 1;
  int32_t hit_points = 4096, max_hit_points = 0;
  uint32_t tint = 0;
  int32_t hit_frames = 0;
  int32_t box_x = 0, box_y = 0, box_offset = 0;
  HostBox box;
};
struct HostPiece {
  uint32_t id;
  int32_t dx, dy;
};
struct HostLook {
  const HostPiece* pieces;
  uint32_t count;
  // Picks which value of the hit counter decides the flash. On the first hit the counter goes from
  // 0 to 1: true tests the 1 and tints at once, false tests the 0 and tints from the second hit.
  bool flash_after;
};
constexpr HostPiece kHostD[] = {{1585, 0, 0}, {1586, 0, 0}, {1587, 0, 0}, {1588, 0, 0}};
constexpr HostPiece kHostF[] = {{1535, 0, 0}, {1536, 4, 248}, {1537, 16, 0}, {1538, 72, 0}};
constexpr HostPiece kHostG[] = {{1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0},
                                {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0},
                                {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}, {1525, 0, 0}};
constexpr HostPiece kHostH[] = {{1520, 0, 0}, {1521, 72, 0}, {1522, 44, 136}, {1523, -24, 0}, {1524, 112, 0}};
constexpr HostLook kHostLooks[kTypes] = {{kHostD, 4, false}, {kHostF, 4, true}, {kHostG, 15, true}, {kHostH, 5, false}};

// The neighbours' routines, reached through pointers as the guest side
// reaches them through the dispatcher: the layer move and the recording
// sprite draw.
struct HostLayers {
  // All drift and shift values stay zero, so the move is computed in full yet leaves the targets
  // where they were.
  int32_t drift[4] = {};
  int32_t shift[4][2] = {};
  bool paused = false;
};
void HostScroll(const HostLayers& layers, uint32_t k, int32_t& x, int32_t& y) {
  if (!layers.paused) x += layers.drift[k];
  x -= layers.shift[k][0];
  y -= layers.shift[k][1];
}
// Records the draw, then reuses the sprite slots as a ring: the first draw after a clear has size
// 1 and takes slot 1. The returned pointer is good until the ring comes round to that slot.
HostSprite* HostDraw(std::vector<DrawnSprite>& drawn, std::vector<HostSprite>& sprites, const DrawnSprite& s) {
  drawn.push_back(s);
  HostSprite& sprite = sprites[drawn.size() % sprites.size()];
  sprite = {0x11000000, s.x - 8 * kUnit, s.y - 8 * kUnit, s.x, s.y, 0x808080};
  return &sprite;
}
using ScrollRoutine = void (*)(const HostLayers&, uint32_t, int32_t&, int32_t&);
using DrawRoutine = HostSprite* (*)(std::vector<DrawnSprite>&, std::vector<HostSprite>&, const DrawnSprite&);

class HostFrame {
 public:
  HostFrame() : sprites_(bench::kSpriteEntries) {
    for (uint32_t i = 0; i < kTargets; ++i) {
      targets_[i].type = i % kTypes;
      targets_[i].x = static_cast<int32_t>(i) * kUnit;
      targets_[i].y = 100 * kUnit;
    }
    // Fifteen is the largest piece count, so 1920 is an upper bound. A frame really draws 32 * (4
    // + 4 + 15 + 5) = 896 sprites, and the list does not grow while being timed.
    drawn_.reserve(kTargets * 15);
  }

  void Run() {
    // Makes the two pointers opaque to the optimiser, so the calls through them stay indirect and
    // are not inlined.
    benchmark::DoNotOptimize(scroll_);
    benchmark::DoNotOptimize(draw_);
    drawn_.clear();
    for (uint32_t i = 0; i < kTargets; i += 4) targets_[i].box.flags = 1;
    for (HostTarget& t : targets_) {
      Update(t);
      Draw(t);
    }
  }
  size_t Drawn() const { return drawn_.size(); }
  size_t Leaving() const { return leaving_; }

 private:
  void Update(HostTarget& t) {
    // The flags are read and cleared together, so one contact counts for one update only.
    const uint32_t flags = t.box.flags;
    t.box.flags = 0;
    t.tint = 0x808080;
    if ((flags & 0x83F) == 0) {
      if (t.hit_points < t.max_hit_points / 4 && (frame_ & 0x0E) == 0) t.tint = 0xFF1010;
    } else {
      const int32_t before = t.hit_frames++;
      if (((kHostLooks[t.type].flash_after ? t.hit_frames : before) & 1) != 0) t.tint = 0xC0C000;
    }
    scroll_(layers_, t.layer, t.x, t.y);
    if (t.type == 2) {
      t.box_x = t.x + t.box_offset;
      t.box_y = t.y;
    }
    // A target past the limits is only counted; it stays in the array and is still drawn.
    if (t.y < -0xA00000 || t.x >= 0x01300000) ++leaving_;
  }
  void Draw(const HostTarget& t) {
    const HostLook& look = kHostLooks[t.type];
    // Dividing and multiplying by kUnit drops the fraction of the view position, toward zero: 2.5
    // units becomes 2 and -2.5 becomes -2.
    const int32_t sx = t.x - view_x_ / kUnit * kUnit, sy = t.y - view_y_ / kUnit * kUnit;
    for (uint32_t i = 0; i < look.count; ++i) {
      const HostPiece& p = look.pieces[i];
      HostSprite* s = draw_(drawn_, sprites_, {p.id, sx + p.dx * kUnit, sy + p.dy * kUnit, 110});
      if (s == nullptr) continue;
      // Replaces the corner that HostDraw set 8 units up and left with the sprite's own point.
      s->x = s->point_x;
      s->y = s->point_y;
      s->colour = t.tint;
    }
  }

  ScrollRoutine scroll_ = &HostScroll;
  DrawRoutine draw_ = &HostDraw;
  HostLayers layers_;
  HostTarget targets_[kTargets];
  std::vector<HostSprite> sprites_;
  std::vector<DrawnSprite> drawn_;
  int32_t view_x_ = 0, view_y_ = 0;
  uint32_t frame_ = 0;
  size_t leaving_ = 0;
};

void BM_GuestLayerTargets(benchmark::State& state) {
  // Static, so the inits run once, outside the timed loop, even when the library calls this
  // function several times to settle the iteration count.
  static GuestFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Drawn());
  }
  state.SetItemsProcessed(state.iterations() * kTargets);
}
BENCHMARK(BM_GuestLayerTargets);

void BM_HostLayerTargets(benchmark::State& state) {
  static HostFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Drawn());
    benchmark::DoNotOptimize(frame.Leaving());
    // Forces the stores into sprites and targets to count as observed, so they can't be dropped as
    // dead.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kTargets);
}
BENCHMARK(BM_HostLayerTargets);
// The two strings repeat the benchmark function names, so renaming a function means changing them
// too.
ORVANE_BENCH_RATIO("one frame of 128 shootable layer targets, guest code against host code",
                   "BM_GuestLayerTargets", "BM_HostLayerTargets", 3.0);

}  // namespace
}  // namespace orvane::module
