// One draw of a quad layer of 1,000 quads with two colour modifiers, a
// quarter of them with a tinted second pass, against the same work written
// as plain host code over host structures. Both sides sort by the game's
// predicate, place the corners with the game's fused arithmetic, recolour
// every corner through the modifiers and hand each record to a draw routine
// that only records it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <stdexcept>
#include <vector>

#include "generated/default/graphics/draw_context.h"
#include "generated/default/graphics/quad_layer.h"
#include "xrt/kit/numeric.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::main_image {
namespace {

// Draws an identical, seeded set of 1,000 quads through the game's layer routine and through a
// host equivalent, timing each. The specifications from MakeQuads are turned into guest items or
// host items once, in the constructors, and every Run then submits them in their original order,
// sorts, places, recolours and records them. The comparison and colour functions are shared: the
// guest reaches them through small adapters that unpack registers, the host calls them directly or
// through virtual modifiers. Recording routines stand at the end of both paths and add up the
// words they receive, so the output is consumed without a graphics device.
constexpr int kQuads = 1000;

// The items both sides draw: keys with ties, positions over the screen.
struct QuadSpec {
  float key1, key2, px, py;
  uint32_t second, colour;
};

// The fixed seed gives both sides the same quads, and the braced list draws the numbers strictly
// left to right. There are only 16 * 8 = 128 key pairs for 1,000 quads, so ties are certain. Every
// fourth quad has second set to 2, which makes 250 second passes. The colour's low byte is the
// index modulo 256: quad 300 gets 0x8080802C.
std::vector<QuadSpec> MakeQuads() {
  std::mt19937 random(5);
  std::vector<QuadSpec> quads(kQuads);
  for (int i = 0; i < kQuads; ++i) {
    quads[i] = {float(random() % 16), float(random() % 8), float(random() % 640), float(random() % 480),
                i % 4 == 0 ? 2u : 0u, 0x80808000u | uint32_t(i & 0xFF)};
  }
  return quads;
}

// The two colour modifiers: a fade on the right half of the screen, then a
// tint of the colour channels.
uint32_t FadeRightHalf(float x, uint32_t colour) { return x >= 320 ? (colour & 0xFFFFFF00) | 0x40 : colour; }
// Flips one bit in each of the three low bytes, including the byte the fade replaces, so the order
// of the modifiers matters. At x = 320, 0x80808005 fades to 0x80808040 and is then tinted to
// 0x80909050; the other way round the low byte would end as 0x40.
uint32_t TintChannels(uint32_t colour) { return colour ^ 0x00101010; }

// Larger key1 comes first, then smaller key2: (5, 1) precedes both (3, 0) and (5, 2). Equal pairs
// give false both ways, the strict ordering that std::stable_sort requires.
bool DrawsBefore(float a1, float a2, float b1, float b2) { return a1 > b1 || (a1 == b1 && a2 < b2); }

// --- the guest layer --------------------------------------------------------

// What the recording draw routine keeps: the number of records and a sum of
// their fields, so that no record goes unread.
struct Recorded {
  uint64_t draws = 0;
  uint64_t checksum = 0;
};
Recorded g_guest_recorded;

// Takes the record's guest address from r4 and reads it as big-endian words, one record for each
// call.
void RecordGuestQuad(PPCContext& ctx, uint8_t* base) {
  const auto record = uint32_t(ctx.r4);
  g_guest_recorded.draws++;
  for (uint32_t at = 0; at < sizeof(TexturedQuad); at += 4) {
    g_guest_recorded.checksum += xrt::LoadBE<uint32_t>(base, record + at);
  }
}

void NoStencil(PPCContext&, uint8_t*) {}

// r3 and r4 carry the addresses of the two items, whose keys lie at byte offsets 0 and 24. The
// answer goes back in r3 as 0 or 1.
void GuestDrawsBefore(PPCContext& ctx, uint8_t* base) {
  const auto a = uint32_t(ctx.r3), b = uint32_t(ctx.r4);
  const auto key = [base](uint32_t item, uint32_t offset) { return xrt::LoadBE<float>(base, item + offset); };
  ctx.r3 = DrawsBefore(key(a, 0), key(a, 24), key(b, 0), key(b, 24));
}

// The corner's x is the float held in the upper half of r4, and the colour is in r5.
void GuestFadeRightHalf(PPCContext& ctx, uint8_t*) {
  const float x = std::bit_cast<float>(uint32_t(ctx.r4 >> 32));
  ctx.r3 = FadeRightHalf(x, uint32_t(ctx.r5));
}

void GuestTintChannels(PPCContext& ctx, uint8_t*) { ctx.r3 = TintChannels(uint32_t(ctx.r5)); }

class GuestLayer {
 public:
  GuestLayer() {
    GuestContext c = Context();
    // These registrations put host functions at the addresses of three guest routines, so they
    // have to precede the first draw.
    space_.code().RegisterFunction(c.Address(sym::DrawQuads), &RecordGuestQuad);
    space_.code().RegisterFunction(c.Address(sym::D3DDevice_SetRenderState_StencilEnable), &NoStencil);
    space_.code().RegisterFunction(c.Address(sym::QuadItemDrawsBefore), &GuestDrawsBefore);

    const gp<DrawContext> dc(Alloc(sizeof(DrawContext)));
    dc->draw_target = gp<DrawTarget>(Alloc(sizeof(DrawTarget)));
    *c.Data<be<uint32_t>>(sym::DrawContextPointer) = dc.address();

    layer_ = gp<QuadLayer>(Alloc(sizeof(QuadLayer)));
    const uint32_t modifiers = Alloc(2 * sizeof(ColourModifierEntry));
    const RecompiledFunction applies[2] = {&GuestFadeRightHalf, &GuestTintChannels};
    // Builds what a guest virtual call needs: an object whose first word points to a table, with
    // the function's address at offset 4. Each host function gets a code address of its own so
    // that guest code can call it indirectly. Fade is entry 0 and tint entry 1, matching the
    // host's order.
    for (uint32_t i = 0; i < 2; ++i) {
      const uint32_t table = Alloc(8);
      const uint32_t apply = space_.code().AllocateProjectCodeAddress();
      space_.code().RegisterFunction(apply, applies[i]);
      xrt::StoreBE<uint32_t>(base(), table + 4, apply);
      const uint32_t modifier = Alloc(4);
      xrt::StoreBE<uint32_t>(base(), modifier, table);
      gp<ColourModifierEntry>(modifiers)[i].modifier = modifier;
    }
    SetRange(layer_->modifiers, modifiers, 2 * sizeof(ColourModifierEntry));

    const uint32_t texture = Alloc(20);
    // Packed as the guest heap packs them.
    const gp<QuadItem> items(Alloc(kQuads * sizeof(QuadItem)));
    int next = 0;
    for (const QuadSpec& q : MakeQuads()) {
      const gp<QuadItem> item = items + next++;
      item->key1 = q.key1;
      item->key2 = q.key2;
      item->px = q.px;
      item->py = q.py;
      item->second = q.second;
      item->tint = 0x7F7F7F7F;
      item->texture = texture;
      item->sw = 16.0f;
      item->sh = 16.0f;
      item->ax = 1.0f;
      item->by = 1.0f;
      for (be<uint32_t>& colour : item->colour) colour = q.colour;
      // Keeps the submission order outside guest memory, for Run to restore.
      submitted_.push_back(item.address());
    }
    items_ = Alloc(kQuads * 4);
    SetRange(layer_->items, items_, kQuads * 4);
  }
  // The frame's submissions, then the draw.
  void Run() {
    // Rewriting the pointers and last gives each draw the same unsorted input, whatever the
    // previous one left there. first and end keep their values from the constructor.
    for (int i = 0; i < kQuads; ++i) xrt::StoreBE<uint32_t>(base(), items_ + 4 * uint32_t(i), submitted_[i]);
    layer_->items.last = items_ + kQuads * 4;
    GuestContext c = Context();
    c.Call(sym::QuadLayer_Draw, layer_);
  }

 private:
  uint8_t* base() { return space_.base(); }
  GuestContext Context() { return space_.Context(); }
  uint32_t Alloc(uint32_t size) { return space_.Alloc(size); }
  // The size is in bytes, and the vector is left full, with last equal to end.
  static void SetRange(GuestVector& vector, uint32_t first, uint32_t size) {
    vector.first = first;
    vector.last = first + size;
    vector.end = first + size;
  }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), ImageInfo()};
  gp<QuadLayer> layer_;
  uint32_t items_ = 0;
  std::vector<uint32_t> submitted_;
};

// --- the same layer in host code ---------------------------------------------

struct HostItem {
  float key1, key2, px, py, sx, sy, sw, sh, ox, oy, ax, bx, ay, by;
  uint32_t blend, second, tint, surface;
  uint32_t colour[4];
};

// Every field is four bytes wide, 18 words in all with no padding, which lets RecordHostQuad copy
// the record out as whole words. A field of another size would break that.
struct HostRecord {
  uint32_t surface, blend;
  float sw, sh, sx, sy;
  struct {
    float x, y;
    uint32_t colour;
  } corners[4];
};

struct HostModifier {
  virtual ~HostModifier() = default;
  virtual uint32_t Apply(float x, float y, uint32_t colour) const = 0;
};
struct HostFade final : HostModifier {
  uint32_t Apply(float x, float, uint32_t colour) const override { return FadeRightHalf(x, colour); }
};
struct HostTint final : HostModifier {
  uint32_t Apply(float, float, uint32_t colour) const override { return TintChannels(colour); }
};

Recorded g_host_recorded;

// Kept out of line so that handing over a record stays a real call.
[[gnu::noinline]] void RecordHostQuad(const HostRecord& record) {
  g_host_recorded.draws++;
  uint32_t words[sizeof(HostRecord) / 4];
  std::memcpy(words, &record, sizeof(words));
  for (uint32_t word : words) g_host_recorded.checksum += word;
}


class HostLayer {
 public:
  HostLayer() {
    modifiers_.push_back(std::make_unique<HostFade>());
    modifiers_.push_back(std::make_unique<HostTint>());
    for (const QuadSpec& q : MakeQuads()) {
      HostItem item{};
      item.key1 = q.key1;
      item.key2 = q.key2;
      item.px = q.px;
      item.py = q.py;
      item.second = q.second;
      item.tint = 0x7F7F7F7F;
      item.sw = item.sh = 16.0f;
      item.ax = item.by = 1.0f;
      std::fill(std::begin(item.colour), std::end(item.colour), q.colour);
      storage_.push_back(item);
    }
  }

  void Run() {
    // Only pointers are sorted, so storage_ keeps the submission order for the next Run. They stay
    // valid because storage_ does not grow after the constructor.
    for (HostItem& item : storage_) items_.push_back(&item);
    std::stable_sort(items_.begin(), items_.end(), [](const HostItem* a, const HostItem* b) {
      return DrawsBefore(a->key1, a->key2, b->key1, b->key2);
    });
    for (const HostItem* item : items_) Draw(*item);
    // Clearing keeps the capacity, so later draws refill the vector without allocating.
    items_.clear();
    second_.clear();
  }

 private:
  uint32_t Recolour(float x, float y, uint32_t colour) const {
    for (const auto& modifier : modifiers_) colour = modifier->Apply(x, y, colour);
    return colour;
  }

  void Draw(const HostItem& item) const {
    const float k = 0;
    // Corners run (0, 0), (16, 0), (16, 16), (0, 16) for these items, before the origin is
    // subtracted.
    const float parameters[4][2] = {{k, k}, {item.sw, k}, {item.sw, item.sh}, {k, item.sh}};
    HostRecord record{item.surface, item.blend == 1 || item.blend == 2 ? item.blend : 0, item.sw, item.sh,
                      item.sx, item.sy, {}};
    uint32_t colours[4];
    for (int i = 0; i < 4; ++i) {
      const float u = parameters[i][0] - item.ox, v = parameters[i][1] - item.oy;
      // The position is item + a * u + b * v and must be known before recolouring, as the fade
      // depends on the corner's own x. A quad at px = 310 has corners at 310 and 326, so only its
      // two right-hand corners fade.
      record.corners[i].x = FusedMulAdd(item.bx, v, FusedMulAdd(item.ax, u, item.px));
      record.corners[i].y = FusedMulAdd(item.by, v, FusedMulAdd(item.ay, u, item.py));
      colours[i] = Recolour(record.corners[i].x, record.corners[i].y, item.colour[i]);
      record.corners[i].colour = VertexColour(colours[i]);
    }
    RecordHostQuad(record);
    // The second pass reuses the corners and changes only the blend and colours. It starts from
    // the modified colours kept in colours, not from the converted ones already in the record.
    if (item.second == 2) {
      record.blend = 9;
      for (int i = 0; i < 4; ++i) {
        uint32_t tinted = 0;
        for (uint32_t shift = 0; shift < 32; shift += 8) {
          // Each channel is scaled by its tint byte and divided before being shifted back. The
          // quotient is at most 255, so nothing spills into the next channel. With tint 0x7F, 0x80
          // gives 128 * 127 / 255 = 63, and 0x80909050 becomes 0x3F474727.
          tinted |= ((colours[i] >> shift & 0xFF) * (item.tint >> shift & 0xFF)) / 255 << shift;
        }
        record.corners[i].colour = VertexColour(tinted);
      }
      RecordHostQuad(record);
    }
  }

  std::vector<std::unique_ptr<HostModifier>> modifiers_;
  std::vector<HostItem> storage_;
  std::vector<const HostItem*> items_;
  std::vector<const HostItem*> second_;
};

void BM_GuestQuadLayerDraw(benchmark::State& state) {
  static GuestLayer layer;
  for (auto _ : state) {
    layer.Run();
    benchmark::DoNotOptimize(g_guest_recorded.checksum);
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_GuestQuadLayerDraw);

void BM_HostQuadLayerDraw(benchmark::State& state) {
  static HostLayer layer;
  for (auto _ : state) {
    layer.Run();
    benchmark::DoNotOptimize(g_host_recorded.checksum);
    benchmark::ClobberMemory();
  }
  // Items are quads, not records: a host draw counts 1,000 although it records 1,250.
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_HostQuadLayerDraw);
ORVANE_BENCH_RATIO("one quad layer draw, guest code against host code", "BM_GuestQuadLayerDraw",
                   "BM_HostQuadLayerDraw", 3);

}  // namespace
}  // namespace orvane::main_image
