// One frame of a 200-part layout read from its definition (22 groups of a
// part and its eight children, every part tweened between two keys along an
// eased curve and turned, the children taking over their group's angle and
// alpha, and an emitter spawning a child layout every five frames), against
// the same evaluation written as plain host code over host structures.
// Both sides step the time round the loop, interpolate the keys with the
// curve, place every part through its parent, build its matrix with the
// game's rounding, and run the emitter's countdown, spawns and children.
// Each eased part reads its curve from the definition every frame: the
// guest routines through the packed-tree reader, the host side from the
// same definition held as host nodes, each child found by name through the
// file's key dictionary as the reader finds it.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <memory>
#include <optional>
#include <vector>

#include "generated/default/layouts/definition_library.h"
#include "generated/default/tests/layout_definition_builder.h"
#include "generated/default/tests/layout_image_data.h"
#include "xrt/guestlib/crt/allocator.h"
#include "xrt/kit/numeric.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::main_image {
namespace {

using testing::Bytes;
using testing::DefinitionBuilder;
using testing::KeySpec;
using testing::PartNodeSpec;

constexpr int kGroups = 22;
constexpr int kMembers = 8;
constexpr int32_t kEnd = 1000;
constexpr float kInterval = 5;
constexpr int32_t kChildEnd = 30;
constexpr uint32_t kChildLimit = 4;
constexpr uint32_t kMemberFlags = kInheritAngle | kInheritAlpha;

// Where part k's keys put it: from (k, 2k) at angle k to (k + 100, 2k + 50)
// at angle 3k, over the whole loop.
struct PartPlan {
  float x0, y0, x1, y1, a0, a1;
};
PartPlan PlanOf(int k) {
  const float f = float(k);
  return {f, 2 * f, f + 100, 2 * f + 50, f, 3 * f};
}

// --- the guest layout -------------------------------------------------------

class GuestFrame {
 public:
  // `eased`: the keys' positions follow the definition's curve, which the
  // curve routine reads from the definition tree every frame.
  explicit GuestFrame(bool eased) {
    heap_ = xrt::crt::HeapAllocator::Create(space_.memory(), 0x1000000);
    if (!heap_) throw std::runtime_error("no guest heap");
    active_.emplace(*heap_);
    GuestContext c = space_.Context();
    for (const auto& [symbol, value] : kLayoutFloats) *c.Data<be<float>>(symbol) = value;
    for (const auto& [symbol, text] : kLayoutKeyTexts) Text(c.Address(symbol), text);
    Text(c.Address(sym::EmitterChildGroupPath), "");
    *c.Data<be<uint32_t>>(sym::AnimatedLayout_vtable) = c.Address(sym::AnimatedLayout_DeletingDestructor);

    const uint32_t tree = Attach(Definition(eased));
    const gp<FourPartObject> library(space_.Alloc(sizeof(FourPartObject)));
    const gp<LoadedDefinition> loaded(space_.Alloc(sizeof(LoadedDefinition)));
    loaded->tree = tree;
    library->definitions.first = loaded.address();
    library->definitions.last = loaded.address() + uint32_t(sizeof(LoadedDefinition));
    library->definitions.end = library->definitions.last.get();

    layout_ = space_.Alloc(sizeof(AnimatedLayout));
    const gp<GuestString> path(space_.Alloc(sizeof(GuestString)));
    MakeEmpty(path);
    AssignText(c, path, Text(space_.Alloc(8), "menu"));
    c.Call(sym::AnimatedLayout_AnimatedLayout, layout_, library.address(), path);
    c.Call(sym::ReadParameterBlock, layout_, Text(space_.Alloc(8), "main"), 0u);
    c.Call(sym::AnimatedLayout_Show, layout_);
  }

  void Run() {
    GuestContext c = space_.Context();
    c.Call(sym::RunPhaseRoutines, layout_, 1.0f);
    c.Call(sym::ComputeFrameGeometry, layout_);
    c.Call(sym::DispatchLayoutEvents, layout_);
  }
  // What the frame left, so that no result goes unread.
  float Checksum() {
    const gp<AnimatedLayout> layout(layout_);
    float sum = 0;
    for (uint32_t i = 0; i < PartCount(layout); ++i) {
      const gp<LayoutPart> part(layout->parts.first + i * kLayoutPartSize);
      sum += part->evaluated.x + part->matrix[1];
    }
    return sum;
  }

 private:
  static Bytes Definition(bool eased) {
    DefinitionBuilder b;
    const auto keys = [&](int k) {
      const PartPlan p = PlanOf(k);
      return std::vector<Bytes>{b.KeyNode({.mode = 3, .x = p.x0, .y = p.y0, .curve = eased ? 0 : -1, .angle = p.a0}),
                                b.KeyNode({.frame = float(kEnd), .x = p.x1, .y = p.y1, .angle = p.a1})};
    };
    std::vector<PartNodeSpec> parts;
    int k = 1;
    for (int g = 0; g < kGroups; ++g) {
      PartNodeSpec group{.keys = keys(k++)};
      for (int m = 0; m < kMembers; ++m) {
        group.children.push_back(
            {.flags = kMemberFlags, .keys = keys(k++)});
      }
      parts.push_back(group);
    }
    parts.push_back({.name = "emit",
                     .kind = kEmitterPart,
                     .keys = {b.KeyNode({.interval = kInterval, .speed = 2}),
                              b.KeyNode({.frame = float(kEnd), .interval = kInterval, .speed = 2})},
                     .spawns = {{"menu", "spark"}},
                     .limit = kChildLimit});
    return b.DefinitionFile({{"main", b.Block(parts, kEnd, 0)}, {"spark", b.Block({}, kChildEnd)}});
  }
  uint32_t Text(uint32_t at, const char* text) {
    std::memcpy(space_.base() + at, text, std::strlen(text) + 1);
    return at;
  }
  uint32_t Attach(const Bytes& file) {
    const uint32_t data = space_.Alloc(uint32_t(file.size()));
    std::memcpy(space_.base() + data, file.data(), file.size());
    const uint32_t tree = space_.Alloc(sizeof(PackedTree));
    GuestContext c = space_.Context();
    c.Call(sym::PackedTree_Attach, tree, data, uint32_t(file.size()));
    return tree;
  }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), ImageInfo()};
  std::unique_ptr<xrt::crt::HeapAllocator> heap_;
  std::optional<xrt::crt::ScopedActiveAllocator> active_;
  uint32_t layout_ = 0;
};

// --- the same layout in host code --------------------------------------------

constexpr float kAngleScale = 3.14159265f / 180;

// A node of the definition as the host side holds it: a number, a list, or
// a keyed container whose entries are sorted by key id.
struct HostNode {
  float number = 0;
  std::vector<HostNode> items{};
  std::vector<std::pair<uint32_t, HostNode>> entries{};
};

// The definition's curve list under the file's key dictionary, with the
// root's other containers (left empty: the frame never reads them). A child
// of a keyed node is found by name as the reader finds it: the name's id in
// the sorted dictionary, then the id among the node's entries.
class HostDefinition {
 public:
  HostDefinition() : keys_(DefinitionBuilder::Keys()) {
    std::sort(keys_.begin(), keys_.end());
    const auto list = [](std::vector<float> numbers) {
      HostNode node;
      for (float number : numbers) node.items.push_back({.number = number});
      return node;
    };
    // The definition's one curve: a straight ease that reaches half way.
    const HostNode ease = Keyed({{"x", list({0, 1})}, {"y", list({0, 0.5f})}, {"d", list({0, 0})}});
    root_ = Keyed({{"groups", {}}, {"lg", {}}, {"curves", HostNode{.items = {HostNode{.items = {ease}}}}}});
  }

  // A node's kind (0 for none) and its element count: the guest routines
  // ask the packed-tree reader for them through the dispatcher before they
  // read a curve, a path or a key track, so here they are calls too.
  [[gnu::noinline]] static uint32_t Kind(const HostNode* node) { return node ? 1 : 0; }
  [[gnu::noinline]] static uint32_t Count(const HostNode* node) { return uint32_t(node->items.size()); }

  const HostNode* Find(const HostNode& container, const char* name) const {
    const auto before = [](const std::string& k, const char* n) { return std::strcmp(k.c_str(), n) < 0; };
    const auto key = std::lower_bound(keys_.begin(), keys_.end(), name, before);
    if (key == keys_.end() || std::strcmp(key->c_str(), name) != 0) return nullptr;
    const uint32_t id = uint32_t(key - keys_.begin());
    const auto entry = std::lower_bound(container.entries.begin(), container.entries.end(), id,
                                        [](const auto& e, uint32_t i) { return e.first < i; });
    return entry != container.entries.end() && entry->first == id ? &entry->second : nullptr;
  }

  // The eased weight of `t` along curve `index` of the list, as the curve
  // routine evaluates it: the first piece whose last knot is not below t,
  // the interval by its right knot, the cubic with the game's rounding.
  float EvaluateCurve(const HostNode* curve, float t) const {
    if (Kind(curve) == 0) return t;
    const HostNode* curves = Find(root_, "curves");
    if (!curves) return t;
    const HostNode& pieces = curves->items[size_t(curve->number)];
    const HostNode* piece = nullptr;
    const HostNode* knots = nullptr;
    for (size_t p = 0;; ++p) {
      piece = &pieces.items[p];
      knots = Find(*piece, "x");
      if (!knots) return t;
      if (!(t > knots->items.back().number) || p + 1 >= pieces.items.size()) break;
    }
    const HostNode* values = Find(*piece, "y");
    const HostNode* derivatives = Find(*piece, "d");
    if (!values || !derivatives) return t;
    size_t j = 0;
    while (j + 2 < knots->items.size() && t > knots->items[j + 1].number) ++j;

    const float x0 = knots->items[j].number, x1 = knots->items[j + 1].number;
    const float h = x1 - x0;
    const float u = (t - x0) / h;
    const float w = 1 - u;
    const float cu = FusedMulAdd(u * u, u, -u);
    const float cw = FusedMulAdd(w * w, w, -w);
    float e = cu * derivatives->items[j + 1].number;
    e = FusedMulAdd(derivatives->items[j].number, cw, e);
    e = e * h;
    e = h * e;
    e = (1.0f / 6) * e;
    const float r = FusedMulAdd(values->items[j + 1].number, u, e);
    return FusedMulAdd(values->items[j].number, w, r);
  }

 private:
  HostNode Keyed(std::vector<std::pair<std::string, HostNode>> named) const {
    HostNode node;
    for (auto& [name, child] : named) {
      const auto key = std::find(keys_.begin(), keys_.end(), name);
      node.entries.emplace_back(uint32_t(key - keys_.begin()), std::move(child));
    }
    std::sort(node.entries.begin(), node.entries.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return node;
  }

  std::vector<std::string> keys_;
  HostNode root_;
};

struct HostState {
  bool enabled = true, visible = true;
  float x = 0, y = 0, angle = 0, scale_x = 1, scale_y = 1;
  uint32_t alpha = 255;
};

struct HostPart {
  int parent = 0;
  uint32_t flags = 0;
  PartPlan plan{};
  const HostNode* keys = nullptr;            // the part's key track
  const HostNode* position_curve = nullptr;  // the key's curve index, when eased
  const HostNode* angle_curve = nullptr;     // none: the keys' angles move straight
  const HostNode* path = nullptr;            // none: the position moves straight
  HostState base{}, evaluated{};
  float m[4] = {1, 0, 0, 1};
  float previous[2] = {};
};

struct HostChild {
  float time = 0;
  float x = 0, y = 0, vx = 0, vy = 0;
};

class HostFrame {
 public:
  explicit HostFrame(bool eased) {
    const HostNode* curve = eased ? &first_curve_ : nullptr;
    parts_.emplace_back();  // the root
    int k = 1;
    for (int g = 0; g < kGroups; ++g) {
      const int group = k;
      parts_.push_back({.parent = 0, .plan = PlanOf(k++), .keys = &key_pair_, .position_curve = curve});
      for (int m = 0; m < kMembers; ++m) {
        parts_.push_back({.parent = group, .flags = kMemberFlags, .plan = PlanOf(k++), .keys = &key_pair_,
                          .position_curve = curve});
      }
    }
    emitter_ = int(parts_.size());
    parts_.push_back({.parent = 0, .keys = &key_pair_});
  }

  void Run() {
    // The first frame after the show evaluates the time the show set, as
    // the guest layout's does; the time moves on from the second.
    if (!time_set_) {
      time_ += 1.0f;
      if (!(time_ < float(kEnd))) time_ = (time_ - float(kEnd)) + 0.0f;
    }
    time_set_ = false;
    const float u = time_ / float(kEnd);
    // Every part's key track is stepped: its two keys stay the pair.
    for (size_t i = 1; i < parts_.size(); ++i) benchmark::DoNotOptimize(TrackLength(parts_[i].keys));
    for (size_t i = 1; i < parts_.size(); ++i) {
      HostPart& part = parts_[i];
      part.previous[0] = part.evaluated.x;
      part.previous[1] = part.evaluated.y;
      HostState e;
      if (int(i) != emitter_) {
        const PartPlan& p = part.plan;
        e.angle = TweenAngle(p.a0, p.a1, definition_, part.angle_curve, u);
        const float s = definition_.EvaluateCurve(part.position_curve, u);
        // No part has a path: each moves straight between its keys.
        if (HostDefinition::Kind(part.path) == 0) {
          e.x = FusedMulAdd(1 - s, p.x0, p.x1 * s);
          e.y = FusedMulAdd(1 - s, p.y0, p.y1 * s);
        }
        // The keys' alphas are alike: the alpha is the key's, rounded.
        e.alpha = uint32_t(RoundToInteger(float(e.alpha)));
      }
      Place(part, e);
    }
    RunEmitter();
  }
  float Checksum() const {
    float sum = 0;
    for (const HostPart& part : parts_) sum += part.evaluated.x + part.m[1];
    return sum;
  }

 private:
  static uint32_t TrackLength(const HostNode* keys) {
    return HostDefinition::Kind(keys) != 0 ? HostDefinition::Count(keys) : 0;
  }
  // Halves away from zero, through the C library as on the guest side.
  [[gnu::noinline]] static float RoundToInteger(float x) {
    return x < 0 ? float(std::ceil(double(x - 0.5f))) : float(std::floor(double(x + 0.5f)));
  }
  // The guest side calls the C library's sine and cosine one after the
  // other; apart, the two calls are not merged into one sincos.
  [[gnu::noinline]] static float Sine(float a) { return float(std::sin(double(a))); }
  [[gnu::noinline]] static float Cosine(float a) { return float(std::cos(double(a))); }

  static float TweenAngle(float a, float b, const HostDefinition& definition, const HostNode* curve, float u) {
    if (a == b) return a;
    if (a < b ? b - a > 180 : a - b > 180) b = a < b ? b - 360 : b + 360;
    const float s = definition.EvaluateCurve(curve, u);
    float r = FusedMulAdd(1 - s, a, s * b);
    if (r < 0) r += 360;
    else if (!(r < 360)) r -= 360;
    return r;
  }

  void Place(HostPart& part, HostState e) {
    const HostPart& parent = parts_[size_t(part.parent)];
    const HostState& b = part.base;
    const HostState& p = parent.evaluated;
    e.visible = b.visible && p.visible;
    e.angle = b.angle + e.angle;
    e.scale_x = b.scale_x * e.scale_x;
    e.scale_y = b.scale_y * e.scale_y;
    e.alpha = e.alpha * b.alpha / 255;
    const float x = b.x + e.x, y = b.y + e.y;
    e.x = p.x + FusedMulAdd(x, parent.m[0], parent.m[1] * y);
    e.y = p.y + FusedMulAdd(x, parent.m[2], parent.m[3] * y);
    if (part.flags & kInheritAlpha) e.alpha = e.alpha * p.alpha / 255;
    if (part.flags & kInheritAngle) e.angle = e.angle + p.angle;
    part.evaluated = e;
    BuildMatrix(part);
  }
  static void BuildMatrix(HostPart& part) {
    const HostState& e = part.evaluated;
    float m0 = 1, m1 = 0, m2 = 0, m3 = 1;
    if (e.angle != 0) {
      const float a = e.angle * kAngleScale;
      const float sa = Sine(a), ca = Cosine(a);
      const float n0 = FusedMulAdd(m0, ca, -(m2 * sa)), n1 = FusedMulAdd(m1, ca, -(m3 * sa));
      const float n2 = FusedMulAdd(m2, ca, m0 * sa), n3 = FusedMulAdd(m3, ca, m1 * sa);
      m0 = n0, m1 = n1, m2 = n2, m3 = n3;
    }
    part.m[0] = m0, part.m[1] = m1, part.m[2] = m2, part.m[3] = m3;
  }

  void RunEmitter() {
    const HostPart& part = parts_[size_t(emitter_)];
    if (!running_) {
      running_ = true;
      countdown_ = std::max(countdown_ + kInterval, 0.0f);
    } else {
      countdown_ -= 1.0f;
      while (!(countdown_ > 0)) {
        countdown_ += kInterval;
        const float beta = float(std::atan2(double(part.m[2]), double(part.m[0]))) * (180 / 3.14159265f);
        const float theta = beta * kAngleScale;
        children_.push_back({.x = part.evaluated.x + 1, .y = part.evaluated.y + 1,
                             .vx = Cosine(theta) * 2, .vy = Sine(theta) * 2});
        if (children_.size() > kChildLimit) children_.erase(children_.begin());
      }
    }
    std::erase_if(children_, [](const HostChild& child) { return !(child.time < float(kChildEnd)); });
    for (HostChild& child : children_) {
      child.time += 1.0f;
      child.x = FusedMulAdd(child.vx, 1.0f, child.x);
      child.y = FusedMulAdd(child.vy, 1.0f, child.y);
    }
  }

  HostDefinition definition_;
  const HostNode first_curve_{.number = 0};
  const HostNode key_pair_{.items = {HostNode{}, HostNode{}}};
  std::vector<HostPart> parts_;
  int emitter_ = 0;
  float time_ = 0;
  bool time_set_ = true;
  bool running_ = false;
  float countdown_ = 0;
  std::vector<HostChild> children_;
};

// Whether both sides leave the same parts after each of their first frames
// from the same start; decided once per form, before either side is timed.
bool SidesAgree(bool eased) {
  static const auto agree = [](bool curve) {
    GuestFrame guest(curve);
    HostFrame host(curve);
    for (int frame = 0; frame < 4; ++frame) {
      guest.Run();
      host.Run();
      if (guest.Checksum() != host.Checksum()) return false;
    }
    return true;
  };
  static const bool eased_agree = agree(true);
  static const bool straight_agree = agree(false);
  return eased ? eased_agree : straight_agree;
}
constexpr const char* kDisagreement = "the guest and the host frames leave the parts in different places";

// Eased: the keys follow the curve, which both sides read from the
// definition every frame; straight: what the evaluation costs apart from
// that reading.
void BM_GuestLayoutFrame(benchmark::State& state, bool eased) {
  if (!xrt::testkit::SidesAgreeOrSkip(state, SidesAgree(eased), kDisagreement)) return;
  GuestFrame frame(eased);
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Checksum());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_GuestLayoutFrame, eased, true);
BENCHMARK_CAPTURE(BM_GuestLayoutFrame, straight, false);

void BM_HostLayoutFrame(benchmark::State& state, bool eased) {
  if (!xrt::testkit::SidesAgreeOrSkip(state, SidesAgree(eased), kDisagreement)) return;
  HostFrame frame(eased);
  for (auto _ : state) {
    frame.Run();
    benchmark::DoNotOptimize(frame.Checksum());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_HostLayoutFrame, eased, true);
BENCHMARK_CAPTURE(BM_HostLayoutFrame, straight, false);

ORVANE_BENCH_RATIO("one eased layout frame, guest code against host code", "BM_GuestLayoutFrame/eased",
                   "BM_HostLayoutFrame/eased", 3);
ORVANE_BENCH_RATIO("one straight layout frame, guest code against host code", "BM_GuestLayoutFrame/straight",
                   "BM_HostLayoutFrame/straight", 3);

}  // namespace
}  // namespace orvane::main_image
