// One frame of 128 drifting objects (drifting shooter pods and both kinds
// of shadowed drifter, in turn), each one's update and draw, the drawn
// sprites recorded, against the same loop written as plain host code over
// host structures. The objects hover inside the play area in states they
// keep from frame to frame, so every frame does the same work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/sprites/sprite_list.h"
#include "xrt/guest/memory.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"

namespace orvane::module {
namespace {

// The kinds alternate by index, giving 43 pods, 43 of the first drifter and 42 of the second.
constexpr uint32_t kObjects = 128;
// The values index the guest's list of init routines, so the order here and there must stay the
// same.
enum Kind : uint32_t { kPod = 0, kDrifterA = 1, kDrifterB = 2 };
Kind KindOf(uint32_t i) { return static_cast<Kind>(i % 3); }
// About a thousand million frames at one step a frame. Should a pod's wait reach 0, the pod would
// gain speed and leave its place.
constexpr int32_t kLongWait = 0x40000000;  // a wait that never runs out here

// Where the pods' and drifters' work areas keep the words the benchmark
// sets after their inits.
constexpr uint32_t kPodSpeedState = 28, kPodWait = 48, kPodSpeed = 68;

// Both sides fill their tables from here. Values are cut towards zero: step 64 gives 2896, and
// step 128, a quarter turn, gives the full 4096.
int32_t SineValue(uint32_t a) {
  return static_cast<int32_t>(std::trunc(4096 * std::sin(2 * std::numbers::pi * a / 512)));
}
// Objects start one unit apart on a diagonal from (40, 60) to (167, 187), inside the limits of the
// host's position tests.
int32_t StartX(uint32_t i) { return static_cast<int32_t>(40 + i) * kUnit; }
int32_t StartY(uint32_t i) { return static_cast<int32_t>(60 + i) * kUnit; }

using bench::DrawnSprite;
using bench::g_guest_drawn;
using bench::g_sprite_entries;
using bench::kSpriteEntries;
using bench::RecordSprite;
using bench::ReturnsZero;

// --- the guest frame -------------------------------------------------------

uint32_t g_entries = 0;  // the hit entries the list double hands out, with two nodes each

// Hands out the 128 entries in turn and starts again after the last, so a 129th call reuses the
// first. Both nodes lie inside their 240-byte entry, and the links are rewritten on each call so
// that a walk along the nodes ends after two.
void TakeEntry(PPCContext& ctx, uint8_t*) {
  static uint32_t next = 0;
  const gp<SpriteListEntry> entry(g_entries + 240 * (next++ % kObjects));
  const gp<SpriteListNode> first(entry.address() + 40), second(entry.address() + 140);
  entry->first_node = first.address();
  first->next = second.address();
  second->next = 0;
  ctx.r3 = entry.address();
}

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    g_sprite_entries = space_.Alloc(bench::kSpriteEntrySize * kSpriteEntries);
    g_entries = space_.Alloc(240 * kObjects);
    space_.code().RegisterFunction(c.Address(sym::DrawSpriteById), &RecordSprite);
    space_.code().RegisterFunction(c.Address(sym::AddCollisionEntry), &TakeEntry);
    space_.code().RegisterFunction(c.Address(sym::AnimScriptInterpreter), &ReturnsZero);
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = space_.Alloc(4096);
    for (uint32_t a = 0; a < 512; ++a) Word(c, sym::SineTable512, a) = static_cast<uint32_t>(SineValue(a));

    // Listed in the order of the Kind values, which index it.
    const CodeSymbol inits[] = {sym::Unit28_208_Init, sym::Unit28_209A_Init, sym::Unit28_209B_Init};
    for (uint32_t i = 0; i < kObjects; ++i) {
      const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + kObjectRecordSize * i);
      o->active = 1;
      o->x = StartX(i);
      o->y = StartY(i);
      o->scroll_layer = 2;
      o->draw_order = 138;
      // The spawn parameters are stored before the init call, so they are already in place when it
      // runs. A speed of 0 is what keeps the objects hovering.
      SpawnParameter(o, 3) = 0;  // speed
      SpawnParameter(o, 4) = i & 3;
      c.Call(inits[KindOf(i)], o.address());
      // Done after the init, whose values these replace. In the host's version of the same step,
      // state 0 would set the speed to 16, so the pods need state 1 with a long wait.
      if (KindOf(i) == kPod) {
        const uint32_t w = o->work_address;
        *gp<be<uint32_t>>(w + kPodSpeedState) = 1;
        *gp<be<int32_t>>(w + kPodWait) = kLongWait;
        *gp<be<int32_t>>(w + kPodSpeed) = 0;
      }
      objects_.push_back(o);
    }
  }

  // Clears the record first, so the count is for one frame and the list does not grow from run to
  // run.
  void Run() {
    GuestContext c = Context();
    g_guest_drawn.clear();
    for (const gp<ObjectRecord>& o : objects_) {
      c.Call(o->update.get(), o.address());
      c.Call(o->draw.get(), o.address());
    }
  }
  size_t Drawn() const { return g_guest_drawn.size(); }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  std::vector<gp<ObjectRecord>> objects_;
};

// --- the same frame in host code ------------------------------------------

struct HostSprite {
  uint32_t header = 0, colour = 0;
};
struct HostNode {
  uint32_t flags = 0;
};
// The defaults describe an object already hovering. A timer and period of 1 change the animation
// frame every second step.
struct HostObject {
  Kind kind = kPod;
  int32_t x = 0, y = 0, speed = 0;
  uint32_t heading = 0;
  uint32_t speed_state = 1;
  int32_t wait = kLongWait, pulse = 0;
  int32_t frame_timer = 1, frame_period = 1, frame = 0;
  uint32_t flip = 0, variant = 0, tint = 0, seen = 0;
  int32_t hit_frames = 0, layer = 138, layer_index = 1;
  HostNode nodes[2];
};

using DrawRoutine = HostSprite* (*)(std::vector<DrawnSprite>&, HostSprite*, const DrawnSprite&);
HostSprite* HostDraw(std::vector<DrawnSprite>& drawn, HostSprite* entries, const DrawnSprite& s) {
  drawn.push_back(s);
  // The index is taken after the push, so the first sprite of a frame uses entry 1. The remainder
  // keeps it inside the array for any number of sprites.
  return &entries[drawn.size() % kSpriteEntries];
}

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = SineValue(a);
    for (uint32_t i = 0; i < kObjects; ++i) {
      HostObject& o = objects_[i];
      o.kind = KindOf(i);
      o.x = StartX(i);
      o.y = StartY(i);
      o.heading = i & 3;
      o.flip = o.kind == kDrifterA ? (o.heading >= 1 && o.heading <= 3 ? o.heading : 0) : i & 3;
      o.variant = i % 3;
    }
    // Pods and drifters both draw three sprites, so a frame makes 384 and the list does not grow
    // while timed.
    drawn_.reserve(kObjects * 3);
  }

  void Run() {
    // Keeps the draw call indirect: the compiler has to assume that the pointer may have changed.
    benchmark::DoNotOptimize(draw_);
    drawn_.clear();
    for (HostObject& o : objects_) {
      if (o.kind == kPod) {
        StepPod(o);
        DrawPod(o);
      } else {
        StepDrifter(o);
        DrawDrifter(o);
      }
    }
  }
  size_t Drawn() const { return drawn_.size(); }

 private:
  void Fly(HostObject& o) {
    const uint32_t d = o.heading & 511;
    o.x += sine_[d] * o.speed;
    o.y += sine_[(d + 128) & 511] * o.speed;
    if (!paused_) o.x += layer_step_[3];
  }
  // The margin widens the area on all sides, and the limits themselves are outside. For a pod,
  // with margin 32, x must lie between -72 and 312 units.
  static bool Inside(int32_t x, int32_t y, int32_t m, int32_t left, int32_t right) {
    return y + m > 0 && y - m < 320 * kUnit && x + m > left && x - m < right;
  }

  void StepPod(HostObject& o) {
    if (o.speed_state == 0) {
      o.speed -= 3;
      if (o.speed <= 16) {
        o.speed = 16;
        o.speed_state = 1;
      }
    } else if (o.wait == 0) {
      // Setting the wait back to 1 means that the speed grows every second frame once the long
      // wait is over.
      o.wait = 1;
      ++o.speed;
    } else {
      o.wait = std::max(o.wait - 1, 0);
    }
    Fly(o);
    // Frame and pulse advance only while the pod is inside, so one that has left resumes where it
    // stopped.
    if (Inside(o.x + layer_offset_[o.layer_index], o.y, 32 * kUnit, -40 * kUnit, 280 * kUnit)) {
      if (--o.frame_timer < 0) {
        o.frame_timer = o.frame_period;
        o.frame = (o.frame + 1) & 15;
      }
      o.pulse += 8;
    }
  }

  void StepDrifter(HostObject& o) {
    uint32_t hits = 0;
    // Collects the flags of both nodes and clears them in the same pass, so a contact counts for
    // one step.
    for (HostNode& n : o.nodes) {
      hits |= n.flags;
      n.flags = 0;
    }
    o.tint = 0x808080;
    if (hits & 0xC3F) {
      ++o.hit_frames;
      // The hit colour shows on odd counts, so a lasting contact flickers between the two tints.
      if (o.hit_frames & 1) o.tint = 0xC0C000;
    }
    Fly(o);
    // The first kind is tested with its layer offset added and a wide margin, the second by its
    // plain position.
    const bool inside = o.kind == kDrifterA
                            ? Inside(o.x + layer_offset_[o.layer_index], o.y, 64 * kUnit, -40 * kUnit, 280 * kUnit)
                            : Inside(o.x, o.y, 36 * kUnit, 0, 240 * kUnit);
    if (inside) o.seen = 1;
    if (--o.frame_timer < 0) {
      ++o.frame;
      o.frame_timer = o.frame_period;
      // The limits match the offset tables, which hold 16 pairs for the first kind and 24 for the
      // second. A higher frame would read past them.
      if (o.frame >= (o.kind == kDrifterA ? 16 : 24)) o.frame = 0;
    }
  }

  HostSprite* Sprite(uint32_t id, int32_t x, int32_t y, int32_t layer) {
    return draw_(drawn_, sprites_, {id, x, y, static_cast<uint32_t>(layer)});
  }
  void Flag(HostSprite* s, uint32_t mode) {
    if (!s) return;
    s->header |= mode;
    ++flagged_;
  }

  void DrawPod(const HostObject& o) {
    const uint32_t v = static_cast<uint32_t>(o.frame);
    Flag(Sprite(10606 + v, o.x, o.y, 209), 0x02238000);
    Sprite(10590 + v, o.x, o.y, 209);
    const int32_t s = sine_[o.pulse & 511];
    // The sine swings the level between 64 - 56 = 8 and 64 + 56 = 120. After the first step the
    // pulse is 8, the sine 401 and the level 69.
    const uint32_t level = static_cast<uint32_t>(64 + ((s * 112) >> 13)) & 0xFF;
    Flag(Sprite(10606 + v, o.x, o.y, 209), 0x02210000 | level << 8);
  }

  void DrawDrifter(const HostObject& o) {
    struct Look {
      uint32_t body, shadow, alpha;
      const int8_t* offsets;
    };
    const Look looks[4] = {{10894, 419, 160, offsets_a_}, {11014, 404, 144, offsets_b_[0]},
                           {10990, 416, 160, offsets_b_[1]}, {10966, 419, 160, offsets_b_[2]}};
    const bool a = o.kind == kDrifterA;
    const Look& look = looks[a ? 0 : 1 + o.variant];
    const int32_t dx = look.offsets[2 * o.frame] * kUnit, dy = look.offsets[2 * o.frame + 1] * kUnit;
    // The first kind mirrors for flip 1 alone. The second uses bit 0 for x and bit 1 for y, and
    // both bits go into the header from bit 26 up.
    const uint32_t mirror = a ? (o.flip == 1 ? 1 : 0) : o.flip;
    const int32_t x = (a ? mirror : (o.flip & 1)) ? o.x - dx : o.x + dx;
    const int32_t y = (!a && (o.flip & 2)) ? o.y - dy : o.y + dy;
    const uint32_t body = look.body + static_cast<uint32_t>(o.frame);
    // Two sprites go one layer below the body: the shadow, then a copy of the body with colour 0,
    // moved 4 units right and 88 up.
    HostSprite* shadow = Sprite(look.shadow, x, y, o.layer - 1);
    if (shadow) shadow->colour = 0x308070;
    Flag(shadow, 0x02210000 | look.alpha << 8);
    HostSprite* raised = Sprite(body, x + 4 * kUnit, y - 88 * kUnit, o.layer - 1);
    if (raised) raised->colour = 0;
    Flag(raised, a ? 0x02234000 : 0x02236000);
    if (raised) raised->header |= mirror << 26;
    HostSprite* shown = Sprite(body, x, y, o.layer);
    if (shown) {
      shown->colour = o.tint;
      shown->header |= mirror << 26;
    }
  }

  DrawRoutine draw_ = &HostDraw;
  int32_t sine_[512] = {};
  int32_t layer_step_[4] = {};
  int32_t layer_offset_[4] = {};
  bool paused_ = false;
  int8_t offsets_a_[32] = {};
  int8_t offsets_b_[3][48] = {};
  HostObject objects_[kObjects];
  HostSprite sprites_[kSpriteEntries];
  uint32_t flagged_ = 0;
  std::vector<DrawnSprite> drawn_;
};

void BM_GuestDrifters(benchmark::State& state) {
  // The static frame is built before the timed loop and kept when the library calls the function
  // again, so set-up is not measured.
  static GuestFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Drawn());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_GuestDrifters);

void BM_HostDrifters(benchmark::State& state) {
  static HostFrame frame;
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Drawn());
    // Makes the compiler treat the written host sprites as read, so it cannot drop those stores.
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_HostDrifters);
// The two names have to match the benchmarks registered above.
ORVANE_BENCH_RATIO("one frame of 128 drifting objects, guest code against host code", "BM_GuestDrifters",
                   "BM_HostDrifters", 3.0);

}  // namespace
}  // namespace orvane::module
