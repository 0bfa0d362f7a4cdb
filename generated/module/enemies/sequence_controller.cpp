// The scenery sequence controller: an invisible object that plays a fixed
// schedule against the stage's sequence clock. It moves nine of the motion
// channels that the scenery pieces offset their sprites by, starts effect
// patterns with their sound, and throws groups of debris from the anchor
// positions the pieces publish. It keeps no state of its own: the channels,
// anchors and the pattern request are shared module data, so running the
// init again replays the whole sequence.
#include <algorithm>
#include <cstdint>

#include "generated/module/effects/delayed_effects.h"
#include "generated/module/effects/effect_pattern.h"
#include "generated/module/enemies/class_set_up.h"
#include "generated/module/enemies/scenery_sequence.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {

// The work area is taken and cleared but never read.
constexpr uint32_t kControllerWorkSize = 24;

// An entry of a debris table: the piece's routine word, its offset from the
// group's position, speed, base angle and base frame.
struct SequenceDebrisEntry {
  be<uint32_t> routine;
  uint8_t unused_4[4];
  be<int32_t> dx, dy;
  be<int32_t> speed;
  be<uint32_t> angle;
  be<int32_t> frame;
  uint8_t unused_28[8];
};
XRT_CHECK_OFFSET(SequenceDebrisEntry, dx, 8);
XRT_CHECK_OFFSET(SequenceDebrisEntry, frame, 24);
XRT_CHECK_SIZE(SequenceDebrisEntry, 36);

// A debris table with its entry count and the parameter its pieces get.
struct SequenceDebrisGroup {
  DataSymbol table;
  int32_t entries;
  uint32_t parameter;
};
constexpr SequenceDebrisGroup kGroupA1{sym::SequenceDebrisA1, 19, 79}, kGroupA2{sym::SequenceDebrisA2, 5, 78};
constexpr SequenceDebrisGroup kGroupB1{sym::SequenceDebrisB1, 19, 79}, kGroupB2{sym::SequenceDebrisB2, 5, 78};
constexpr SequenceDebrisGroup kGroupC{sym::SequenceDebrisC, 18, 52};
constexpr SequenceDebrisGroup kGroupD{sym::SequenceDebrisD, 25, 79};
constexpr SequenceDebrisGroup kGroupE{sym::SequenceDebrisE, 20, 79};
constexpr SequenceDebrisGroup kGroupF1{sym::SequenceDebrisF1, 13, 79}, kGroupF2{sym::SequenceDebrisF2, 5, 78};
constexpr SequenceDebrisGroup kGroupG1{sym::SequenceDebrisG1, 15, 52}, kGroupG2{sym::SequenceDebrisG2, 10, 79};
constexpr SequenceDebrisGroup kGroupH1{sym::SequenceDebrisH1, 14, 79}, kGroupH2{sym::SequenceDebrisH2, 5, 78};

// Each debris piece turns by 8 plus a spread of 0 to 16, and its frame by
// one of two, in the controller's colours.
constexpr uint32_t kSpreadDraw = 16, kAngleTurn = 8, kPickDraw = 1;
constexpr int32_t kDebrisAnchor = 2, kDebrisAlpha = 112;
constexpr uint32_t kDebrisColour = 0x707070;

// The effects: the ramp pattern and the end pattern, each with sound 6.
constexpr uint32_t kRampPattern = 7, kEndPattern = 5;
constexpr uint32_t kSequenceSound = 6;
constexpr uint32_t kRampVolume = 127, kEntryVolume = 128;
constexpr uint32_t kSoundArgB = 80, kSoundArgC = 50;

// The special mode holds channel 8 open.
constexpr uint32_t kHeldChannel = 8;
constexpr int32_t kHeldSpeed = 0x5555;
constexpr int32_t kHeldOffset = 64 * kUnit;

// Channels 0 and 1: windows of the clock in which the y axis runs at a
// constant rate; the offset grows toward its limit meanwhile.
constexpr uint32_t kWindow0First = 84, kWindow0Last = 132;
constexpr int32_t kWindow1First = 160, kWindow1Last = 212;
constexpr int32_t kWindowRate = -0x4000, kWindowGrowth = 0x4000;
constexpr int32_t kWindowLimit = 64 * kUnit;

void SpawnDebrisGroup(GuestContext& c, uint32_t table, int32_t count, uint32_t position, uint32_t parameter);

// A debris group thrown from (x, y), the pair on the guest stack.
void SpawnGroupAt(GuestContext& c, const SequenceDebrisGroup& group, int32_t x, int32_t y) {
  StackFrame frame(c.ctx, c.base, 8);
  const gp<be<int32_t>> pair = frame.Alloc<be<int32_t>>(2);
  pair[0] = x;
  pair[1] = y;
  SpawnDebrisGroup(c, c.Address(group.table), group.entries, pair.address(), group.parameter);
}
void SpawnGroupsAt(GuestContext& c, const SequenceDebrisGroup& first, const SequenceDebrisGroup& second, int32_t x,
                   int32_t y) {
  SpawnGroupAt(c, first, x, y);
  SpawnGroupAt(c, second, x, y);
}

void PushSequenceSound(GuestContext& c, uint32_t volume) {
  c.Call<uint32_t>(sym::PushSoundCommandB, kSequenceSound, volume, kSoundArgB, kSoundArgC);
}
void RampEffect(GuestContext& c) {
  StartEffectPattern(c, kRampPattern);
  PushSequenceSound(c, kRampVolume);
}
void EndEffect(GuestContext& c) {
  StartEffectPattern(c, kEndPattern);
  PushSequenceSound(c, kRampVolume);
}

uint32_t SequenceDraw(GuestContext& c, uint32_t n) { return (AdvanceRandomSeed(c) >> 16) % (n + 1); }

struct SequenceFrame {
  GuestContext& c;
  MotionChannelTable& t;
  int32_t clock;
  bool ramp_frame;  // the frame counter's low two bits are 0
};

// Channels 0 and 1: the window's first frame throws the group pair from the
// anchor of the first piece.
void RunWindowChannel(const SequenceFrame& f, uint32_t k) {
  be<int32_t>& offset = f.t.offset[k][kChannelY];
  if (offset < kWindowLimit && f.ramp_frame) RampEffect(f.c);
  if (offset == 0) {
    const AnchorPosition& a = Anchor(f.c, 0);
    if (k == 0) {
      SpawnGroupsAt(f.c, kGroupA1, kGroupA2, a.x, AddWrap(a.y, 32 * kUnit));
    } else {
      SpawnGroupsAt(f.c, kGroupB1, kGroupB2, SubWrap(a.x, 12 * kUnit), SubWrap(a.y, 8 * kUnit));
    }
  }
  AdvanceChannel(f.t, k, kChannelY, kWindowRate);
  offset = std::min(AddWrap(offset, kWindowGrowth), kWindowLimit);
}

// Channels 2 and 3 slide the x axis apart at a constant rate.
void RunSlideChannel(const SequenceFrame& f, uint32_t k, int32_t start, int32_t rate) {
  constexpr int32_t kSlideLimit = 192 * kUnit, kSlideGrowth = 0x5555;
  be<int32_t>& offset = f.t.offset[k][kChannelX];
  if (f.clock < start || offset >= kSlideLimit) return;
  AdvanceChannel(f.t, k, kChannelX, rate);
  offset = AddWrap(offset, kSlideGrowth);
  if (offset >= kSlideLimit) {
    offset = kSlideLimit;
    EndEffect(f.c);
  }
}

// Channel 4 lifts its y axis ever faster, then throws group C.
void RunLiftChannel(const SequenceFrame& f) {
  constexpr uint32_t k = 4;
  constexpr int32_t kStart = 472, kLimit = 80 * kUnit, kSpeedUp = 0x2000;
  be<int32_t>& speed = f.t.offset[k][kChannelX];
  be<int32_t>& offset = f.t.offset[k][kChannelY];
  if (f.clock < kStart || offset >= kLimit) return;
  AdvanceChannel(f.t, k, kChannelY, SubWrap(0, speed));
  offset = AddWrap(offset, speed);
  speed = AddWrap(speed, kSpeedUp);
  if (offset >= kLimit) {
    offset = kLimit;
    SpawnGroupAt(f.c, kGroupC, 120 * kUnit, 200 * kUnit);
    EndEffect(f.c);
  }
}

// Channels 6 to 8 lower their y axis with a capped speed; the first frame
// throws a group from the channel's anchor.
struct DropChannel {
  uint32_t channel;  // also the anchor slot
  int32_t start;
  const SequenceDebrisGroup& group;
  int32_t dx;        // the group's offset from the anchor
};
void RunDropChannel(const SequenceFrame& f, const DropChannel& d) {
  constexpr int32_t kLimit = 64 * kUnit, kSpeedUp = 0x400, kTopSpeed = 0x5555, kDy = 64 * kUnit;
  be<int32_t>& speed = f.t.offset[d.channel][kChannelX];
  be<int32_t>& offset = f.t.offset[d.channel][kChannelY];
  if (f.clock < d.start || offset >= kLimit) return;
  if (f.ramp_frame) RampEffect(f.c);
  if (offset == 0) {
    const AnchorPosition& a = Anchor(f.c, d.channel);
    SpawnGroupAt(f.c, d.group, AddWrap(a.x, d.dx), AddWrap(a.y, kDy));
  }
  AdvanceChannel(f.t, d.channel, kChannelY, speed);
  offset = AddWrap(offset, speed);
  speed = std::min(AddWrap(speed, kSpeedUp), kTopSpeed);
  if (offset >= kLimit) offset = kLimit;
}

// Channels 9 and 10 raise their y axis ever faster: the first frame throws a
// group pair from the channel's anchor with the entry sound, the limit two
// groups at the left or right edge.
struct RiseChannel {
  uint32_t channel;  // also the anchor slot
  int32_t start;
  const SequenceDebrisGroup& first;
  const SequenceDebrisGroup& second;
  int32_t dx, dy;    // the pair's offset from the anchor
  int32_t edge_x;    // the edge groups' x before the layer shift
  int32_t edge_y2;   // the second edge group's y
};
void RunRiseChannel(const SequenceFrame& f, const RiseChannel& r) {
  constexpr int32_t kLimit = 100 * kUnit, kSpeedUp = 0x1000, kEdgeY1 = 200 * kUnit;
  be<int32_t>& speed = f.t.offset[r.channel][kChannelX];
  be<int32_t>& offset = f.t.offset[r.channel][kChannelY];
  if (f.clock < r.start || offset >= kLimit) return;
  if (offset == 0) {
    const AnchorPosition& a = Anchor(f.c, r.channel);
    SpawnGroupsAt(f.c, r.first, r.second, AddWrap(a.x, r.dx), AddWrap(a.y, r.dy));
    PushSequenceSound(f.c, kEntryVolume);
  }
  AdvanceChannel(f.t, r.channel, kChannelY, SubWrap(0, speed));
  offset = AddWrap(offset, speed);
  speed = AddWrap(speed, kSpeedUp);
  if (offset >= kLimit) {
    offset = kLimit;
    const int32_t x = SubWrap(r.edge_x, GameBlock::Current(f.c).layer_x_offset(1));
    SpawnGroupAt(f.c, kGroupG1, x, kEdgeY1);
    SpawnGroupAt(f.c, kGroupG2, x, r.edge_y2);
    StartEffectPattern(f.c, kEndPattern);
  }
}

const DropChannel kDropChannels[] = {
    {6, 492, kGroupD, 48 * kUnit},
    {7, 538, kGroupD, 48 * kUnit},
    {8, 584, kGroupE, -40 * kUnit},
};
const RiseChannel kRiseChannels[] = {
    {9, 544, kGroupF1, kGroupF2, -24 * kUnit, -112 * kUnit, -8 * kUnit, 72 * kUnit},
    {10, 587, kGroupH1, kGroupH2, 16 * kUnit, -64 * kUnit, 248 * kUnit, 104 * kUnit},
};

// Throws the debris of a table from the (x, y) pair at `position`. Both
// draws of an entry are taken whether or not the pool had a record for it.
void SpawnDebrisGroup(GuestContext& c, uint32_t table, int32_t count, uint32_t position, uint32_t parameter) {
  if (count <= 0) return;
  CreationWords& spawn = Creation(c);
  spawn.number = parameter;
  const gp<be<int32_t>> pair(position);
  for (int32_t n = 0; n < count; ++n) {
    const SequenceDebrisEntry& e = *gp<SequenceDebrisEntry>(table + static_cast<uint32_t>(n) * static_cast<uint32_t>(sizeof(SequenceDebrisEntry)));
    spawn.x = AddWrap(pair[0], e.dx);
    spawn.y = AddWrap(pair[1], e.dy);
    spawn.kind = e.routine;
    const gp<DelayedEffectRecord> r(c.Call<uint32_t>(sym::SpawnListObject, e.routine.get(), parameter));
    const uint32_t spread = SequenceDraw(c, kSpreadDraw);
    const uint32_t angle = e.angle + kAngleTurn + spread;
    if (r) {
      r->angle1 = angle;  // kept unreduced
      r->speed1 = e.speed;
      r->vy1 = MulWrap(Sine(c, angle + 128), e.speed);
      r->vx1 = MulWrap(Sine(c, angle), e.speed);
    }
    const uint32_t pick = SequenceDraw(c, kPickDraw);
    if (r) {
      r->anchor = kDebrisAnchor;
      r->alpha = kDebrisAlpha;
      r->colour = kDebrisColour;
      r->start_delay = AddWrap(e.frame, static_cast<int32_t>(2 * pick));
    }
  }
}

}  // namespace

void Unit29_111Init(GuestContext& c, gp<ObjectRecord> object) {
  // Without room in the heap the controller leaves before it touches anything.
  if (TakeClassWork(c, object, kControllerWorkSize, kUntaggedWorkBlocks) == 0) {
    c.Call(sym::EnlistObject, object);
    return;
  }
  // Every channel word starts again but the x offsets of channels 0 and 1
  // and both offsets of channel 5, which other objects keep.
  MotionChannelTable& t = MotionChannels(c);
  for (uint32_t k = 0; k < kMotionChannels; ++k) {
    for (uint32_t a : {kChannelX, kChannelY}) {
      t.remainder[k][a] = 0;
      t.step[k][a] = 0;
      const bool kept = k == 5 || (a == kChannelX && k <= 1);
      if (!kept) t.offset[k][a] = 0;
    }
  }
  object->update = c.Address(sym::Unit29_111_Update);
}

void Unit29_111Update(GuestContext& c, gp<ObjectRecord>) {
  MotionChannelTable& t = MotionChannels(c);
  for (uint32_t k = 0; k < kMotionChannels; ++k) t.step[k][kChannelX] = t.step[k][kChannelY] = 0;

  const GameBlock block = GameBlock::Current(c);
  if (block.special_mode()) {
    t.offset[kHeldChannel][kChannelX] = kHeldSpeed;
    t.offset[kHeldChannel][kChannelY] = kHeldOffset;
    return;
  }

  const SequenceFrame f{c, t, block.sequence_clock(), (Word(c, sym::StageFrameCounter) & 3) == 0};
  const auto clock = static_cast<uint32_t>(f.clock);
  if (clock >= kWindow0First && clock <= kWindow0Last) {
    RunWindowChannel(f, 0);
  } else if (clock > kWindow0Last && f.clock >= kWindow1First && f.clock <= kWindow1Last) {
    RunWindowChannel(f, 1);
  }
  RunSlideChannel(f, 2, 372, -0x5555);
  RunSlideChannel(f, 3, 420, 0x5555);
  RunLiftChannel(f);
  for (const DropChannel& d : kDropChannels) RunDropChannel(f, d);
  for (const RiseChannel& r : kRiseChannels) RunRiseChannel(f, r);
}

XRT_GUEST_ROUTINE(sym::Unit29_111_Init, Unit29_111Init);
XRT_GUEST_ROUTINE(sym::Unit29_111_Update, Unit29_111Update);
XRT_GUEST_ROUTINE(sym::Unit29_111_SpawnDebrisGroup, SpawnDebrisGroup);

}  // namespace orvane::module
