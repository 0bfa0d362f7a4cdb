// Emitter parts: each spawns whole layouts as its particles, at random
// intervals while it is shown, launched from its emission area with a speed,
// a direction and the part's flips and alpha; every child plays and moves
// on its own and goes when its animation ends or when newer children push it
// past the emitter's limit.

#include <cmath>

#include "generated/default/crt_calls.h"
#include "generated/default/graphics/image_constants.h"
#include "generated/default/layouts/curves.h"
#include "generated/default/layouts/layout_geometry.h"
#include "generated/default/layouts/layout_keys.h"
#include "generated/default/layouts/layout_lifetime.h"
#include "generated/default/layouts/layout_tree.h"
#include "generated/default/layouts/parameter_blocks.h"
#include "generated/default/layouts/tree_reads.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The shape of an emission area (EmitterState::area); any other value is a
// point.
enum EmissionArea : uint32_t {
  kPointArea = 0,
  kDiscArea = 1,
  kSquareArea = 2,
};

// The emitter's key values (EmitterKeyParams::values).
enum EmitterValue : uint32_t {
  kIntervalMin = 0,
  kIntervalMax = 1,
  kSpeedMin = 2,
  kSpeedMax = 3,
  kSpread = 4,
};

float EmitterKey(gp<EmitterState> emitter, EmitterValue value) { return emitter->key.values[value]; }

gp<GuestVector> EmitterChildren(gp<EmitterState> emitter) {
  return FieldOf<GuestVector>(emitter, offsetof(EmitterState, children));
}

uint32_t ChildAtIndex(GuestContext& c, gp<EmitterState> emitter, uint32_t j) {
  const gp<be<uint32_t>> slot(CheckedElement(c, EmitterChildren(emitter), j, 4));
  return slot ? slot->get() : 0;
}

// Erases entry j of the list; the later entries move down.
void EraseChild(GuestContext& c, gp<EmitterState> emitter, uint32_t j) {
  const gp<GuestVector> children = EmitterChildren(emitter);
  const uint32_t at = children->first + 4 * j;
  EraseElements(c, children, at, at + 4);
}

void DeleteChild(GuestContext& c, uint32_t child) {
  c.CallVirtual(gp<AnimatedLayout>(child), kLayoutSlotDelete, kFreeObject);
}

float Sine(GuestContext& c, float a) { return Single(c.Call<double>(sym::sin, static_cast<double>(a))); }
float Cosine(GuestContext& c, float a) { return Single(c.Call<double>(sym::cos, static_cast<double>(a))); }

// The spawn list's entry: the shared generator's next word within the
// entries. Without a generator (no room for it) the first entry is taken.
uint32_t SpawnEntry(GuestContext& c, uint32_t entries) {
  const uint32_t generator = c.Call<uint32_t>(sym::GetRandomGenerator);
  if (!generator) return 0;
  return (c.Call<uint32_t>(sym::MersenneTwister_Next, generator) & 0x7FFFFFFF) % entries;
}

// Where in the area the child starts, in area units.
PathPoint AreaPoint(GuestContext& c, gp<EmitterState> emitter) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float extent = ImageFloat(c, sym::AreaExtent);
  PathPoint p;
  switch (emitter->area) {
    case kDiscArea: {
      const float a = RandomInRange(c, zero, ImageFloat(c, sym::RadianTurn));
      const float q = RandomInRange(c, zero, ImageFloat(c, sym::OneFloat));
      const float rho = Single(std::sqrt(static_cast<double>(q))) * extent;
      p.x = rho * Cosine(c, a);
      p.y = Sine(c, a) * rho;
      break;
    }
    case kSquareArea: {
      const float low = ImageFloat(c, sym::AreaLow);
      p.x = RandomInRange(c, low, extent);
      p.y = RandomInRange(c, low, extent);
      break;
    }
    default:
      p.x = zero;
      p.y = zero;
      break;
  }
  return p;
}

// A new child layout showing the entry's block; 0 without room for it.
gp<AnimatedLayout> NewChild(GuestContext& c, gp<AnimatedLayout> parent, gp<EmitterState> emitter,
                            uint32_t entries) {
  StackFrame frame(c.ctx, c.base, 3 * sizeof(PackedNode) + sizeof(GuestString));
  const gp<PackedNode> entry = frame.Alloc<PackedNode>();
  const gp<PackedNode> group = frame.Alloc<PackedNode>();
  const gp<PackedNode> block = frame.Alloc<PackedNode>();
  ChildAt(c, entry, FieldOf<PackedNode>(emitter, offsetof(EmitterState, spawn_list)), SpawnEntry(c, entries));
  ChildAt(c, group, entry, 0);
  ChildAt(c, block, entry, 1);
  const auto text = [&](gp<PackedNode> ref) {
    return c.Call<uint32_t>(sym::PackedTree_GetString, ref->tree.get(),
                            c.Call<uint32_t>(sym::PackedTree_ReadIntB, ref->node.get()));
  };
  const uint32_t path = text(group);
  const uint32_t name = text(block);

  const gp<AnimatedLayout> child = GuestNew<AnimatedLayout>(c, sizeof(AnimatedLayout));
  if (!child) return child;
  const gp<GuestString> string = frame.Alloc<GuestString>();
  MakeEmpty(string);
  AssignText(c, string, c.Address(sym::EmitterChildGroupPath));
  ConstructLayout(c, child, parent->owner, string);
  child->depth = parent->depth.get();
  SetDrawWordsTree(c, child, parent->draw_words[0], parent->draw_words[1]);
  SetTintTree(c, child, parent->tint);
  child->remembered_tree = parent->remembered_tree;

  MakeEmpty(string);
  AssignText(c, string, path);
  SetGroupPath(c, child, string);
  ReadParameterBlock(c, child, name, 0);
  return child;
}

// One emission; false when there was no room for the child, which ends the
// frame's emissions.
bool Emit(GuestContext& c, gp<AnimatedLayout> parent, gp<LayoutPart> part, gp<EmitterState> emitter,
          uint32_t entries) {
  const gp<AnimatedLayout> child = NewChild(c, parent, emitter, entries);
  if (!child) return false;
  const PartState& a = part->evaluated;
  // Every field of the root is looked up again, as a block read may have
  // rebuilt the parts.
  const auto root = [&](auto write) {
    if (const gp<LayoutPart> r = CheckedPart(c, child, 0)) write(r->base);
  };
  root([&](PartState& b) { b.visible = 1; });
  root([&](PartState& b) { b.alpha = a.alpha.get(); });

  // The area point, from the key's pivot, through the part's matrix.
  const float extent = ImageFloat(c, sym::AreaExtent);
  const PathPoint p = AreaPoint(c, emitter);
  const gp<PartKey> key = CurrentKey(part);
  const float u = (p.x + extent) - key->pivot_x;
  const float v = (p.y + extent) - key->pivot_y;
  const float m0 = part->matrix[0], m1 = part->matrix[1], m2 = part->matrix[2], m3 = part->matrix[3];
  const float x = FusedMulAdd(m1, v, m0 * u);
  const float y = FusedMulAdd(m3, v, m2 * u);

  // Radial children fly away from the area's centre, the others along the
  // part's own x axis; the spread turns each at random.
  const float speed = RandomInRange(c, EmitterKey(emitter, kSpeedMin), EmitterKey(emitter, kSpeedMax));
  const float to_angle = ImageFloat(c, sym::RadiansToAngle);
  const float beta = (emitter->radial ? Atan2(c, y, x) : Atan2(c, m2, m0)) * to_angle;
  const float spread = EmitterKey(emitter, kSpread);
  const float theta = RandomInRange(c, -spread, spread) + beta;
  const float theta_r = theta * ImageFloat(c, sym::AngleToRadians);

  if (part->plane == 0) {
    root([&](PartState& b) { b.x = a.x + x; });
    root([&](PartState& b) { b.y = a.y + y; });
    root([&](PartState& b) { b.z = a.z.get(); });
    child->velocity[0] = Cosine(c, theta_r) * speed;
    child->velocity[1] = Sine(c, theta_r) * speed;
  } else if (part->plane == 1) {
    root([&](PartState& b) { b.x = a.x + x; });
    root([&](PartState& b) { b.y = a.y.get(); });
    root([&](PartState& b) { b.z = a.z + y; });
    child->velocity[0] = Cosine(c, theta_r) * speed;
    child->velocity[2] = Sine(c, theta_r) * speed;
  }
  root([&](PartState& b) { b.flip_x = a.flip_x; });
  root([&](PartState& b) { b.flip_y = a.flip_y; });

  if (emitter->initial_angle) {
    const float angle = emitter->radial ? WrapToTurn(c, theta_r * to_angle) : a.angle.get();
    if (child->angle_block_read) {
      SetLayoutAngle(c, child, angle);
    } else {
      root([&](PartState& b) { b.angle = angle; });
    }
  }

  const float dt = parent->dt;
  if (emitter->inherit_velocity && dt != ImageFloat(c, sym::ZeroFloat)) {
    for (uint32_t k = 0; k < 3; ++k) child->velocity[k] = child->velocity[k] + part->displacement[k] / dt;
  }
  child->retention = emitter->retention.get();

  const gp<GuestVector> children = EmitterChildren(emitter);
  const uint32_t address = child.address();
  be<uint32_t> word;
  word = address;
  if (!AppendElement(c, kImageHeap, children, std::span(reinterpret_cast<const uint8_t*>(&word), sizeof(word)))) {
    // No room to list it: it would never be evaluated nor destroyed.
    DeleteChild(c, address);
    return false;
  }
  if (VectorCount(children, 4) > emitter->child_limit) {
    if (const uint32_t oldest = ChildAtIndex(c, emitter, 0)) DeleteChild(c, oldest);
    EraseChild(c, emitter, 0);
  }
  return true;
}

// While the part is shown the countdown runs; each time it runs out a fresh
// interval is added and one child is spawned, so a long step spawns several.
void RunEmission(GuestContext& c, gp<AnimatedLayout> parent, gp<LayoutPart> part, gp<EmitterState> emitter) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const auto interval = [&] {
    return RandomInRange(c, EmitterKey(emitter, kIntervalMin), EmitterKey(emitter, kIntervalMax));
  };
  if (!part->evaluated.enabled || !part->evaluated.visible) {
    emitter->running = 0;
    return;
  }
  if (!emitter->running) {
    emitter->running = 1;
    const float v = emitter->countdown + interval();
    emitter->countdown = v > zero ? v : zero;
    return;
  }
  emitter->countdown = emitter->countdown - parent->dt;
  while (!(emitter->countdown > zero)) {
    const float before = emitter->countdown;
    emitter->countdown = emitter->countdown + interval();
    const uint32_t entries = c.Call<uint32_t>(sym::PackedTree_ReadIntA, emitter->spawn_list.node + 1);
    if (entries != 0 && !Emit(c, parent, part, emitter, entries)) return;
    // An interval of zero or less (or no number) never lifts the countdown:
    // one child this frame, and the next frame tries again.
    if (!(emitter->countdown > before)) return;
  }
}

}  // namespace

void EvaluateEmitters(GuestContext& c, gp<AnimatedLayout> layout, uint32_t depth) {
  const gp<GuestVector> indices = FieldOf<GuestVector>(layout, offsetof(AnimatedLayout, emitter_parts));
  for (uint32_t i = 0; i < VectorCount(indices, 4); ++i) {
    const gp<LayoutPart> part = IndexedPart(c, layout, indices, i);
    if (!part) continue;
    const gp<EmitterState> emitter(part->payload);
    RunEmission(c, layout, part, emitter);

    // Finished children go, whether the emitter runs or not.
    const gp<GuestVector> children = EmitterChildren(emitter);
    for (uint32_t j = 0; j < VectorCount(children, 4);) {
      const uint32_t child = ChildAtIndex(c, emitter, j);
      if (gp<AnimatedLayout>(child)->block_applied) {
        ++j;
        continue;
      }
      DeleteChild(c, child);
      EraseChild(c, emitter, j);
    }

    if (VectorCount(children, 4) != 0 && HeldTooDeep(depth)) continue;
    for (uint32_t j = 0; j < VectorCount(children, 4); ++j) {
      const gp<AnimatedLayout> child(ChildAtIndex(c, emitter, j));
      if (const gp<LayoutPart> root = CheckedPart(c, child, 0)) root->clip = part->clip.get();
      EvaluateHeldLayout(c, layout, child, depth);
    }
  }
}

void EvaluateEmitterParts(GuestContext& c, gp<AnimatedLayout> layout) { EvaluateEmitters(c, layout, 0); }

XRT_GUEST_ROUTINE(sym::EvaluateEmitterParts, EvaluateEmitterParts);

}  // namespace orvane::main_image
