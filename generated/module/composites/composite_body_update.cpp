// The composite bodies' frame: the step moves the body along its heading,
// then the update pushes it, carries it with its player's scroll, records
// its trail and the parts' history, swings the parts, keeps the spin ramp
// going and advances the spinning and animated parts.
#include <cstdint>
#include <cstring>

#include "generated/module/composites/composite_bodies.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace composite_body_update {

// Moves (x, y) by `speed` along `heading`: 0 along +y, 128 along +x.
void MoveAlong(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t speed, int32_t heading) {
  const uint32_t a = static_cast<uint32_t>(heading);
  x = AddWrap(x.get(), MulWrap(Sine(c, a), speed));
  y = AddWrap(y.get(), MulWrap(Sine(c, a + 128), speed));
}

// A push speed loses 2 a frame and never goes below 0.
void DecayPush(be<int32_t>& speed) {
  const int32_t v = SubWrap(speed.get(), 2);
  speed = v <= 0 ? 0 : v;
}

int32_t PlayerShift(const GuestContext& c, int32_t player) {
  return GameBlock::Current(c).layer_step(static_cast<uint32_t>(player)).get();
}

// The whole trail scrolls with the player; then it takes the newest point.
// The points move up one place from the top down, so that each one is read
// before it is overwritten.
void RecordTrail(BodyTrail& trail, int32_t shift, int32_t x, int32_t y) {
  for (BodyTrailPoint& p : trail.point) p.x = AddWrap(p.x.get(), shift);
  for (uint32_t k = BodyTrail::kPoints - 1; k > 0; --k) trail.point[k] = trail.point[k - 1];
  trail.point[0].x = x;
  trail.point[0].y = y;
}

// Every part's history moves one frame back; this frame's snapshot stays.
void AgeHistory(PartHistory* groups, uint32_t count) {
  for (uint32_t g = 0; g < count; ++g)
    for (uint32_t f = PartHistory::kFrames - 1; f > 0; --f)
      std::memcpy(&groups[g].frame[f], &groups[g].frame[f - 1], sizeof(PartSnapshot));
}

// A swinging part: its angle advances 8 a frame and its offsets follow the
// sine (across, trunc(sine * across_mul / across_div)) and the cosine
// (along, cosine * along_mul).
struct SwingRow {
  uint8_t group;
  int8_t across_mul;
  uint8_t across_div;
  uint8_t along_mul;
};

constexpr SwingRow kSwingsA[] = {
    {0, 0, 1, 48},  {9, 0, 1, 44},  {10, 0, 1, 52},  {11, 11, 1, 22},
    {12, -11, 1, 22}, {13, -46, 4, 23}, {14, 46, 4, 23},
};
constexpr SwingRow kSwingsB[] = {
    {8, 14, 1, 56},  {9, -14, 1, 56}, {10, 56, 6, 28}, {11, -56, 6, 28}, {12, 0, 1, 48}, {13, 0, 1, 48},
    {14, 12, 1, 24}, {15, -12, 1, 24}, {16, 0, 1, 64}, {17, 0, 1, 56},  {18, 0, 1, 56}, {19, 14, 1, 28},
    {20, -14, 1, 28}, {21, 0, 1, 48},  {22, 24, 1, 48}, {23, -24, 1, 48}, {24, 24, 1, 48}, {25, -24, 1, 48},
    {26, 24, 1, 48}, {27, -24, 1, 48}, {28, 24, 1, 48}, {29, -24, 1, 48}, {30, 24, 1, 48}, {31, -24, 1, 48},
    {32, 0, 1, 48},  {33, 0, 1, 48},  {34, 0, 1, 48},  {35, 0, 1, 48},
};

template <size_t N>
void SwingParts(const GuestContext& c, PartHistory* groups, const SwingRow (&rows)[N]) {
  for (const SwingRow& row : rows) {
    PartSnapshot& s = groups[row.group].frame[0];
    const uint32_t angle = static_cast<uint32_t>(AddWrap(s.swing.get(), 8)) & kAngleMask;
    s.swing = static_cast<int32_t>(angle);
    const int32_t sine = Sine(c, angle), cosine = Sine(c, angle + 128);
    if (row.across_mul != 0)
      s.offset_x = AddWrap(s.offset_x.get(), MulWrap(sine, row.across_mul) / row.across_div);
    s.offset_y = AddWrap(s.offset_y.get(), MulWrap(cosine, row.along_mul));
  }
}

// The spin follows the body's motion: half its speed, one way while it
// heads downward across the field (the whole heading word, not masked),
// the other way otherwise. A changed target, or a restart, starts a new
// ramp task; a full pool only means the spin keeps its speed.
void RequestSpinRamp(GuestContext& c, int32_t speed, int32_t heading, be<int32_t>& target, be<int32_t>& restart,
                     uint32_t manager, CodeSymbol starter) {
  const int32_t half = speed / 2;
  const int32_t wanted = heading >= 129 && heading <= 383 ? half : SubWrap(0, half);
  if (target.get() == wanted && restart.get() == 0) return;
  target = wanted;
  restart = 0;
  c.Call<uint32_t>(sym::StartTask20, manager, c.Address(starter), 0u);
}

// Spins the listed parts by `speed`, keeping their angles in 0..511. An
// index outside the entry area is skipped, and so is a held part.
template <typename Entry, size_t N, typename Held>
void SpinParts(const GuestContext& c, DataSymbol list, Entry (&entries)[N], int32_t speed, Held&& held) {
  for (uint32_t k = 0; k < kBodySpinListLength; ++k) {
    const uint32_t index = Word(c, list, k).get();
    if (index >= N) continue;
    Entry& e = entries[index];
    if (held(e)) continue;
    const int32_t n = AddWrap(e.frame.get(), speed);
    if (speed >= 0)
      e.frame = n % 512;
    else
      e.frame = n < 0 ? n + 512 : n;
  }
}

// Each listed part counts down its period and then shows its next frame,
// back to frame 0 at its frame count.
template <typename Entry, size_t N>
void AnimateParts(const GuestContext& c, DataSymbol list, uint32_t triples, Entry (&entries)[N]) {
  for (uint32_t k = 0; k < triples; ++k) {
    const uint32_t index = Word(c, list, 3 * k).get();
    const int32_t count = static_cast<int32_t>(Word(c, list, 3 * k + 1).get());
    const int32_t period = static_cast<int32_t>(Word(c, list, 3 * k + 2).get());
    if (index >= N) continue;
    Entry& e = entries[index];
    e.left = SubWrap(e.left.get(), 1);
    if (e.left.get() >= 0) continue;
    e.left = period;
    e.period = period;
    const int32_t next = AddWrap(e.frame.get(), 1);
    e.frame = next >= count ? 0 : next;
  }
}

// Part `to` shows the frame that link table `table` gives for the frame of
// part `from`; a frame beyond the table leaves it as it is.
void LinkFrame(const GuestContext& c, DataSymbol table, uint32_t words, PartFrameEntryB& to,
               const PartFrameEntryB& from) {
  const uint32_t n = static_cast<uint32_t>(from.frame.get());
  if (n >= words) return;
  to.frame = static_cast<int32_t>(Word(c, table, n).get());
}

void LinkFramesB(const GuestContext& c, CompositeBodyB& w) {
  PartFrameEntryB* e = w.entries;
  for (uint32_t k = 0; k < 2; ++k)
    if (e[12 + k].hold.get() == 0) LinkFrame(c, sym::BodyBLinkL1, kBodyBLinkL1Words, e[12 + k], e[16 + k]);
  for (uint32_t k = 0; k < 2; ++k) LinkFrame(c, sym::BodyBLinkL2, kBodyBLinkL2Words, e[14 + k], e[18 + k]);
  const int32_t mode = e[1].hold.get();
  if (mode == 1) {
    for (uint32_t k = 0; k < 2; ++k)
      if (e[29 + k].hold.get() == 2) LinkFrame(c, sym::BodyBLinkL3, kBodyBLinkL3Words, e[29 + k], e[31 + k]);
  } else if (mode == 2) {
    LinkFrame(c, sym::BodyBLinkL4, kBodyBLinkL4Words, e[1], e[3]);
  }
}

}  // namespace composite_body_update
}  // namespace

namespace composite_body_steps = composite_body_update;

uint32_t StepCompositeBodyA(GuestContext& c, gp<CompositeBodyA> area) {
  CompositeBodyA& w = *area;
  composite_body_steps::MoveAlong(c, w.x, w.y, w.speed.get(), w.heading.get());
  UpdateCompositeBodyA(c, area);
  return 1;
}

void UpdateCompositeBodyA(GuestContext& c, gp<CompositeBodyA> area) {
  CompositeBodyA& w = *area;
  const int32_t player = w.player.get();
  if (w.push_speed.get() != 0) {
    composite_body_steps::MoveAlong(c, w.x, w.y, w.push_speed.get(), w.push_heading.get());
    composite_body_steps::DecayPush(w.push_speed);
  }
  // On the ground the body rides the scroll through the tally; lifted, it
  // only takes the player's shift.
  const int32_t shift = composite_body_steps::PlayerShift(c, player);
  if (w.lifted.get() == 0) {
    const uint32_t x = area.address() + offsetof(CompositeBodyA, x);
    const uint32_t y = area.address() + offsetof(CompositeBodyA, y);
    c.Call(sym::TallyKillCounters, static_cast<uint32_t>(player), x, x, y);
  } else {
    w.x = AddWrap(w.x.get(), shift);
  }
  composite_body_steps::RecordTrail(w.trail, shift, w.x.get(), w.y.get());
  composite_body_steps::AgeHistory(w.groups, CompositeBodyA::kGroups);
  composite_body_steps::SwingParts(c, w.groups, composite_body_steps::kSwingsA);
  if (w.lifted.get() == 0) {
    composite_body_steps::RequestSpinRamp(c, w.speed.get(), w.heading.get(), w.spin_target, w.spin_restart, w.sub_manager.get(),
                    sym::StartSpinRampA);
    composite_body_steps::SpinParts(c, sym::BodyASpinList, w.entries, w.spin_speed.get(), [](const PartFrameEntryA&) { return false; });
  }
  composite_body_steps::AnimateParts(c, sym::BodyAFrameList, kBodyAFrameTriples, w.entries);
}

uint32_t StepCompositeBodyB(GuestContext& c, gp<CompositeBodyB> area) {
  CompositeBodyB& w = *area;
  composite_body_steps::MoveAlong(c, w.x, w.y, w.speed.get(), w.heading.get());
  const uint32_t pair = 2 * static_cast<uint32_t>(w.player.get());
  w.x = SubWrap(w.x.get(), static_cast<int32_t>(Word(c, sym::LayerPositionCopy, pair).get()));
  w.y = SubWrap(w.y.get(), static_cast<int32_t>(Word(c, sym::LayerPositionCopy, pair + 1).get()));
  if (w.drift_speed.get() != 0) composite_body_steps::MoveAlong(c, w.offset_x, w.offset_y, w.drift_speed.get(), w.drift_heading.get());
  UpdateCompositeBodyB(c, area);
  return 1;
}

void UpdateCompositeBodyB(GuestContext& c, gp<CompositeBodyB> area) {
  CompositeBodyB& w = *area;
  if (w.push_speed.get() != 0) {
    w.offset_moving = 1;
    composite_body_steps::MoveAlong(c, w.offset_x, w.offset_y, w.push_speed.get(), w.push_heading.get());
  }
  if (w.push2_speed.get() != 0) composite_body_steps::MoveAlong(c, w.offset_x, w.offset_y, w.push2_speed.get(), w.push2_heading.get());
  const int32_t shift = composite_body_steps::PlayerShift(c, w.player.get());
  w.x = AddWrap(w.x.get(), shift);
  composite_body_steps::RecordTrail(w.trail, shift, w.x.get(), w.y.get());
  composite_body_steps::AgeHistory(w.groups, CompositeBodyB::kGroups);
  composite_body_steps::SwingParts(c, w.groups, composite_body_steps::kSwingsB);
  composite_body_steps::RequestSpinRamp(c, w.speed.get(), w.heading.get(), w.spin_target, w.spin_restart, w.sub_manager.get(),
                  sym::StartSpinRampB);
  composite_body_steps::SpinParts(c, sym::BodyBSpinList, w.entries, w.spin_speed.get(),
            [](const PartFrameEntryB& e) { return e.hold.get() != 0; });
  composite_body_steps::AnimateParts(c, sym::BodyBFrameList, kBodyBFrameTriples, w.entries);
  composite_body_steps::LinkFramesB(c, w);
  if (w.push_speed.get() != 0) composite_body_steps::DecayPush(w.push_speed);
  if (w.offset_moving.get() != 0)
    w.return_heading = static_cast<int32_t>(
        c.Call<uint32_t>(sym::AngleStep, 0u, 0u, w.offset_x.get(), w.offset_y.get()));
  if (w.push2_speed.get() != 0) composite_body_steps::DecayPush(w.push2_speed);
  // The offset drifts back 8 a frame; once both parts are inside one unit
  // of 0 it snaps to 0.
  if (w.offset_moving.get() != 0) {
    composite_body_steps::MoveAlong(c, w.offset_x, w.offset_y, 8, w.return_heading.get());
    if (w.offset_x.get() / 65536 == 0 && w.offset_y.get() / 65536 == 0) {
      w.offset_x = 0;
      w.offset_y = 0;
      w.offset_moving = 0;
    }
  }
}

XRT_GUEST_ROUTINE(sym::StepCompositeBodyA, StepCompositeBodyA);
XRT_GUEST_ROUTINE(sym::UpdateCompositeBodyA, UpdateCompositeBodyA);
XRT_GUEST_ROUTINE(sym::StepCompositeBodyB, StepCompositeBodyB);
XRT_GUEST_ROUTINE(sym::UpdateCompositeBodyB, UpdateCompositeBodyB);

}  // namespace orvane::module
