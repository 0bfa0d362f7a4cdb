// The sprite assemblies' task frame: creators, run-state accessors, handle
// clearers, the type-4 owner's element ring and the figures' angle fold.
//
// Index: creators; run states; handle clearers; the element ring; the angle
// fold; layout tables and the override.
#include "generated/module/enemies/assembly_frame.h"

#include "generated/module/enemies/own_tasks.h"
#include "generated/module/enemies/part_sprites.h"
#include "generated/module/objects/object_table.h"

namespace orvane::module {
namespace {

// --- Creators -----------------------------------------------------------------

// Starts one instance with the parameter block (colour, alpha, third word)
// and keeps its handle (0 when the manager's list is full); returns it.
uint32_t StartAssemblyInstance(GuestContext& c, uint32_t manager, uint32_t priority, CodeSymbol routine,
                               uint32_t colour, uint32_t alpha, uint32_t third,
                               AssemblyHandleSlot handle) {
  StackFrame frame(c.ctx, c.base, sizeof(AssemblyParams));
  const gp<AssemblyParams> params = frame.Alloc<AssemblyParams>();
  params->colour = colour;
  params->alpha = alpha;
  params->third = third;
  const uint32_t made = c.Call<uint32_t>(sym::CreatePriorityTask, manager, priority, c.Address(routine), params);
  AssemblyHandleWord(c, handle) = made;
  return made;
}

// One type's main routine, owner words and instance handle words, and the
// extra task its base creator starts (none without `extra`).
struct AssemblyType {
  CodeSymbol routine;
  AssemblyOwnerWords words;
  AssemblyHandleSlot base_handle, overlay_handle;
  bool has_extra;
  CodeSymbol extra;
  AssemblyHandleSlot extra_handle;
};

// Type 0 is draw task 1a-11, with its handle words and idle task; its two
// creators are the ones that task's owners (composite enemy B among them)
// call by the names CreateType1a11BaseTasks and CreateType1a11OverlayTask.
constexpr AssemblyType kAssembly0 = {sym::DrawAssembly0, kAssembly0Words,
                                     {sym::Type1a11BaseTaskHandle}, {sym::Type1a11OverlayTaskHandle},
                                     true, sym::GuestReturnOneIdleTask,
                                     {sym::Type1a11CompanionTaskHandle}};
constexpr AssemblyType kAssembly1 = {sym::DrawAssembly1, kAssembly1Words, AssemblyTableSlot(kAssembly1BaseHandle),
                                     AssemblyTableSlot(kAssembly1OverlayHandle), false, {}, {}};
// Type 2's extra task is an idle task too, a return-1 copy of its own.
constexpr AssemblyType kAssembly2 = {sym::DrawAssembly2, kAssembly2Words, AssemblyTableSlot(kAssembly2BaseHandle),
                                     AssemblyTableSlot(kAssembly2OverlayHandle), true,
                                     sym::GuestReturnOneAssembly2IdleTask, AssemblyTableSlot(kAssembly2ExtraHandle)};
constexpr AssemblyType kAssembly3 = {sym::DrawAssembly3, kAssembly3Words, AssemblyTableSlot(kAssembly3BaseHandle),
                                     AssemblyTableSlot(kAssembly3OverlayHandle), false, {}, {}};
constexpr AssemblyType kAssembly4 = {sym::DrawAssembly4, kAssembly4Words, AssemblyTableSlot(kAssembly4BaseHandle),
                                     AssemblyTableSlot(kAssembly4OverlayHandle), true, sym::RingElementTask,
                                     AssemblyTableSlot(kAssembly4ExtraHandle)};

// The extra task follows the base task in the list, at its priority and
// without a parameter block; it is tried even when the base task failed.
// The frame's creators return nothing; type 0's, as draw task 1a-11's
// owners call them, return the handle made last (the extra task's after the
// base, the overlay's). Each creator answers the handle it made last, which
// serves both.
template <const AssemblyType& type>
uint32_t StartAssemblyBase(GuestContext& c, uint32_t manager, uint32_t work) {
  const uint32_t base = StartAssemblyInstance(c, manager, kAssemblyPriority, type.routine,
                                              work + type.words.base_colour, 0, 0, type.base_handle);
  if (!type.has_extra) return base;
  const uint32_t extra =
      c.Call<uint32_t>(sym::CreatePriorityTask, manager, kAssemblyPriority, c.Address(type.extra), 0u);
  AssemblyHandleWord(c, type.extra_handle) = extra;
  return extra;
}

template <const AssemblyType& type>
uint32_t StartAssemblyOverlay(GuestContext& c, uint32_t manager, uint32_t work) {
  const uint32_t colour = work + type.words.overlay_colour;
  *gp<be<uint32_t>>(colour) = kOverlayStartColour;
  return StartAssemblyInstance(c, manager, kAssemblyPriority, type.routine, colour,
                               work + type.words.overlay_alpha, 0, type.overlay_handle);
}

void StartAssembly4A(GuestContext& c, uint32_t manager, uint32_t work, uint32_t n) {
  const Assembly4Owner owner(work);
  StartAssemblyInstance(c, manager, kAssembly4APriority, sym::DrawAssembly4A, owner.echo_colour(n), owner.echo_alpha(n),
                        owner.echo_third(n), AssemblyTableSlot(kAssembly4AHandle0 + n));
}

// --- Run states -----------------------------------------------------------------

constexpr uint32_t kAssemblySuspended = 0;
constexpr uint32_t kAssemblyRunning = 1;

void SetAssemblyState(GuestContext& c, gp<TaskManager> manager, uint32_t handle, uint32_t state) {
  SetTaskStateByHandle(c, manager, AssemblyHandleWord(c, handle), state);
}

// The setters write their argument's low half into a base task.
template <uint32_t handle>
void SetAssemblyBaseState(GuestContext& c, gp<TaskManager> manager, uint32_t state) {
  SetAssemblyState(c, manager, handle, state);
}

template <uint32_t handle>
void SuspendAssembly(GuestContext& c, gp<TaskManager> manager) {
  SetAssemblyState(c, manager, handle, kAssemblySuspended);
}

template <uint32_t handle>
void ResumeAssembly(GuestContext& c, gp<TaskManager> manager) {
  SetAssemblyState(c, manager, handle, kAssemblyRunning);
}

void SuspendAssembly4A(GuestContext& c, gp<TaskManager> manager, uint32_t n) {
  SetAssemblyState(c, manager, kAssembly4AHandle0 + n, kAssemblySuspended);
}

// --- Handle clearers --------------------------------------------------------------

// A run of handle words.
struct AssemblyHandleRun {
  uint32_t first, count;
};
constexpr AssemblyHandleRun kAssembly1Handles = {kAssembly1BaseHandle, 2};
constexpr AssemblyHandleRun kAssembly2Handles = {kAssembly2BaseHandle, 3};
constexpr AssemblyHandleRun kAssembly3Handles = {kAssembly3BaseHandle, 2};
// The type-4 words and the three type-4A words.
constexpr AssemblyHandleRun kAssembly4Handles = {kAssembly4BaseHandle, 3 + kAssembly4AInstances};
constexpr AssemblyHandleRun kAssembly5Handles = {kAssembly5BaseHandle, 2};

template <const AssemblyHandleRun& run>
void ClearAssemblyHandles(GuestContext& c) {
  for (uint32_t i = 0; i < run.count; ++i) AssemblyHandleWord(c, run.first + i) = 0;
}

// --- The element ring -------------------------------------------------------------

constexpr uint32_t kRingElementActive = 1;
constexpr int32_t kRingElementLayer = 220;

Assembly4Owner RingOwner(uint32_t owner) {
  return Assembly4Owner(gp<ObjectRecord>(owner)->work_address);
}

// The cursor moves on before each look, so a full ring is walked once round
// and the cursor ends where it started.
void AddRingElement(GuestContext&, uint32_t owner, int32_t x, int32_t y, uint32_t a, uint32_t b,
                    uint32_t e) {
  const Assembly4Owner ring = RingOwner(owner);
  for (uint32_t tries = 0; tries < kRingElements; ++tries) {
    ring.cursor() = static_cast<int32_t>((static_cast<uint32_t>(ring.cursor().get()) + 1) %
                                         kRingElements);
    const gp<RingElement> element = ring.element(static_cast<uint32_t>(ring.cursor().get()));
    if (element->active.get() != 0) continue;
    element->active = kRingElementActive;
    element->kind = 0;
    element->phase = 0;
    element->x = x;
    element->y = y;
    element->angle = a;
    element->speed = static_cast<int32_t>(b);
    element->frame = 0;
    element->countdown = 1;
    element->period = 1;
    element->level = 0;
    element->layer = kRingElementLayer;
    element->word_60 = 0;
    element->word_64 = e;
    return;
  }
}

// Elements that are neither free nor active keep their word.
void ClearRingElements(GuestContext&, uint32_t owner) {
  const Assembly4Owner ring = RingOwner(owner);
  for (uint32_t i = 0; i < kRingElements; ++i) {
    const gp<RingElement> element = ring.element(i);
    if (element->active.get() == kRingElementActive) element->active = 0;
  }
}

// --- The angle fold -----------------------------------------------------------------

// k counts 128ths of a turn; frames run 16 down to 0 toward a half turn and
// back up past it on the mirrored side.
void AngleToFrameAndSide(GuestContext&, int32_t v, gp<be<int32_t>> frame, gp<be<int32_t>> side,
                         gp<be<int32_t>> sign) {
  constexpr int32_t kHalfTurn = 64;
  constexpr int32_t kLastFrame = 16;
  const int32_t k = (v >> 2) & 127;
  const int32_t from_half = k > kHalfTurn ? k - kHalfTurn : kHalfTurn - k;
  *frame = from_half < kLastFrame ? from_half : kLastFrame;
  *side = k > kHalfTurn ? 1 : 0;
  *sign = k > kHalfTurn ? -1 : 1;
}

// --- Layout tables -------------------------------------------------------------------

// The address of entry i of `size`-byte entries, when the entry lies in the
// module image.
std::optional<uint32_t> LayoutEntry(const GuestContext& c, uint32_t table, uint32_t i,
                                    uint32_t size) {
  const uint64_t at = table + uint64_t{size} * i;
  if (at > UINT32_MAX || !c.image.Holds(static_cast<uint32_t>(at), size)) return std::nullopt;
  return static_cast<uint32_t>(at);
}

}  // namespace

Assembly4Owner::Assembly4Owner(uint32_t work) : work_(work), shift_(Build().assembly4_ring_shift) {}

void ApplyAssemblyOverride(GuestContext& c, gp<SpriteCommand> entry, uint32_t colour,
                           uint32_t alpha) {
  if (!entry || colour == 0) return;
  entry->colour = gp<be<uint32_t>>(colour)->get();
  if (alpha != 0)
    FlagSprite(c, entry, kAdditivePattern | (gp<be<uint32_t>>(alpha)->get() & 0xFF) << kFadeShift);
}

gp<SpriteCommand> DrawAssemblySprite(GuestContext& c, uint32_t id, int32_t x, int32_t y,
                                     int32_t layer, uint32_t colour, uint32_t alpha,
                                     bool mirrored) {
  const gp<SpriteCommand> entry = DrawSprite(c, id, static_cast<uint32_t>(x),
                                             static_cast<uint32_t>(y), static_cast<uint32_t>(layer));
  ApplyAssemblyOverride(c, entry, colour, alpha);
  if (entry && mirrored) entry->header = entry->header.get() | kMirrorBit;
  return entry;
}

std::optional<LayoutPair> BytePair(const GuestContext& c, uint32_t table, uint32_t i) {
  const std::optional<uint32_t> at = LayoutEntry(c, table, i, 2);
  if (!at) return std::nullopt;
  return LayoutPair{*gp<int8_t>(*at), *gp<int8_t>(*at + 1)};
}

std::optional<LayoutPair> HalfPair(const GuestContext& c, uint32_t table, uint32_t i) {
  const std::optional<uint32_t> at = LayoutEntry(c, table, i, 4);
  if (!at) return std::nullopt;
  const gp<be<uint16_t>> pair(*at);
  return LayoutPair{pair[0].get(), pair[1].get()};
}

std::optional<LayoutPair> WordPair(const GuestContext& c, uint32_t table, uint32_t i) {
  const std::optional<uint32_t> at = LayoutEntry(c, table, i, 8);
  if (!at) return std::nullopt;
  const gp<be<int32_t>> pair(*at);
  return LayoutPair{pair[0].get(), pair[1].get()};
}

LayoutPair FixedWordPair(const GuestContext& c, DataSymbol table, uint32_t i) {
  return {static_cast<int32_t>(Word(c, table, 2 * i).get()),
          static_cast<int32_t>(Word(c, table, 2 * i + 1).get())};
}

XRT_GUEST_ROUTINE(sym::StartAssembly0Base, StartAssemblyBase<kAssembly0>);
XRT_GUEST_ROUTINE(sym::StartAssembly0Overlay, StartAssemblyOverlay<kAssembly0>);
XRT_GUEST_ROUTINE(sym::StartAssembly1Base, StartAssemblyBase<kAssembly1>);
XRT_GUEST_ROUTINE(sym::StartAssembly1Overlay, StartAssemblyOverlay<kAssembly1>);
XRT_GUEST_ROUTINE(sym::StartAssembly2Base, StartAssemblyBase<kAssembly2>);
XRT_GUEST_ROUTINE(sym::StartAssembly2Overlay, StartAssemblyOverlay<kAssembly2>);
XRT_GUEST_ROUTINE(sym::StartAssembly3Base, StartAssemblyBase<kAssembly3>);
XRT_GUEST_ROUTINE(sym::StartAssembly3Overlay, StartAssemblyOverlay<kAssembly3>);
XRT_GUEST_ROUTINE(sym::StartAssembly4Base, StartAssemblyBase<kAssembly4>);
XRT_GUEST_ROUTINE(sym::StartAssembly4Overlay, StartAssemblyOverlay<kAssembly4>);
XRT_GUEST_ROUTINE(sym::StartAssembly4A, StartAssembly4A);
XRT_GUEST_ROUTINE(sym::SetOwnTaskStateC, SetAssemblyBaseState<kAssembly1BaseHandle>);
XRT_GUEST_ROUTINE(sym::SetOwnTaskStateD, SetAssemblyBaseState<kAssembly2BaseHandle>);
XRT_GUEST_ROUTINE(sym::SetOwnTaskStateE, SetAssemblyBaseState<kAssembly3BaseHandle>);
XRT_GUEST_ROUTINE(sym::SetOwnTaskStateF, SetAssemblyBaseState<kAssembly5BaseHandle>);
XRT_GUEST_ROUTINE(sym::SuspendAssembly1Overlay, SuspendAssembly<kAssembly1OverlayHandle>);
XRT_GUEST_ROUTINE(sym::SuspendAssembly2Overlay, SuspendAssembly<kAssembly2OverlayHandle>);
XRT_GUEST_ROUTINE(sym::ResumeAssembly2Overlay, ResumeAssembly<kAssembly2OverlayHandle>);
XRT_GUEST_ROUTINE(sym::SuspendAssembly3Overlay, SuspendAssembly<kAssembly3OverlayHandle>);
XRT_GUEST_ROUTINE(sym::SuspendAssembly4A, SuspendAssembly4A);
XRT_GUEST_ROUTINE(sym::SuspendAssembly4Overlay, SuspendAssembly<kAssembly4OverlayHandle>);
XRT_GUEST_ROUTINE(sym::ResumeAssembly4Overlay, ResumeAssembly<kAssembly4OverlayHandle>);
XRT_GUEST_ROUTINE(sym::SuspendAssembly4Base, SuspendAssembly<kAssembly4BaseHandle>);
XRT_GUEST_ROUTINE(sym::SuspendAssembly5Overlay, SuspendAssembly<kAssembly5OverlayHandle>);
XRT_GUEST_ROUTINE(sym::ClearAssembly1Handles, ClearAssemblyHandles<kAssembly1Handles>);
XRT_GUEST_ROUTINE(sym::ClearAssembly2Handles, ClearAssemblyHandles<kAssembly2Handles>);
XRT_GUEST_ROUTINE(sym::ClearAssembly3Handles, ClearAssemblyHandles<kAssembly3Handles>);
XRT_GUEST_ROUTINE(sym::ClearAssembly4Handles, ClearAssemblyHandles<kAssembly4Handles>);
XRT_GUEST_ROUTINE(sym::ClearAssembly5Handles, ClearAssemblyHandles<kAssembly5Handles>);
XRT_GUEST_ROUTINE(sym::AddRingElement, AddRingElement);
XRT_GUEST_ROUTINE(sym::ClearRingElements, ClearRingElements);
XRT_GUEST_ROUTINE(sym::AngleToFrameAndSide, AngleToFrameAndSide);

}  // namespace orvane::module
