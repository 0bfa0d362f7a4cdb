// The once-per-frame collision pass: frees the queued entries, counts the
// enabled shapes, tests one side's attack groups, then the hostile groups 0,
// 1 and 21 against both sides' bodies and slot groups and against each
// other, and last delivers the slot-group contacts its handlers accepted.
//
//   The pass            RunCollisionPass
//   Side attacks        CollideSideAttacks, CollideSideShotGroup18, CollideSidePointGroup (by
//                       distance too in the first character's normal module)
//   Hostile groups      CollideHostileGroups, CollideWithSideBodies (per library)
#include <cstring>
#include <optional>
#include <span>

#include "generated/module/build/routine_versions.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/players/player_record.h"
#include "generated/module/sprites/hit_registry.h"

namespace orvane::module {

namespace {

constexpr uint32_t kHostileGroup = 0, kDataHostileGroup = 1, kHostileShooterGroup = 21;
constexpr uint32_t kSideBodyGroup = 4, kSideShotGroup = 2, kSideTwinGroup = 16;
constexpr uint32_t kBoxTargetGroup = 18, kPointGroup = 20;
constexpr uint32_t kSlotGroups[2] = {6, 11};

// Shape flags.
constexpr uint32_t kHitBySideShots = 1, kNoSideTests = 2, kNotAgainstGroup0 = 4,
                   kNotAgainstGroup1 = 8, kNotAgainstPoints = 16, kNotAgainstGroup21 = 32;
// Report kinds and contact flags.
constexpr uint32_t kBodyTouch = 2, kSlotTouch = 4, kHostileKind = 8, kDataHostileKind = 0x800,
                   kShooterKind = 0x400, kPointKind = 0x10, kSideShotKind = 1, kTwinKind = 0x20,
                   kBoxTargetKind = 0x40;

constexpr uint32_t kTwoPlayers = 2;
constexpr uint32_t kGaugeMode = 2;
constexpr int32_t kGaugeStep = 2, kGaugeFull = 48;
// The game mode in which tagged attackers don't move the gauge.
constexpr uint32_t kTaggedAttackersSpareGauge = 1;
// The stages, each with the line below which hostile shapes exchange no
// values.
constexpr uint32_t kThresholdLines = 5;

// The groups whose enabled shapes the two statistics words count, and the
// frame tallies they go to (the slowdown model's terms D and W).
constexpr uint32_t kShapeStatisticGroups[] = {21, 19, 18, 20, 1, 0};
constexpr uint32_t kBodyStatisticGroups[] = {5, 4, 6, 7, 8, 9, 10};
constexpr uint32_t kShapeStatisticTally = 10;
constexpr uint32_t kBodyStatisticTally = 11;

// Runs `visit` on every enabled shape of every enabled entry of a group, in
// list and chain order; the lists are read as they stand, so entries that a
// handler registers on the way are reached too.
template <typename Visit>
void ForEachEnabledShape(const GuestContext& c, uint32_t group, Visit visit) {
  for (uint32_t at = HitGroupHeadOf(c, group)->first; at != 0;) {
    const gp<HitEntry> entry(at);
    if (entry->enabled.get() != 0) {
      for (gp<HitShape> shape(entry->first_shape); shape; shape = gp<HitShape>(shape->next)) {
        if (shape->enabled.get() != 0) visit(entry, shape);
      }
    }
    at = entry->next;
  }
}

uint32_t SideRecord(const GuestContext& c, uint32_t side) {
  return Word(c, sym::SideRecordPointers, side);
}

DataSymbol ContactGate(uint32_t side) { return side == 0 ? sym::ContactGateSide0 : sym::ContactGateSide1; }

// Whether an attacker centred at y lies at or below the stage's line.
bool BeyondThresholdLine(const GuestContext& c, uint32_t threshold, int32_t centre_y) {
  if (threshold == 0) return false;
  // The index is the stage number: outside the table there is no line.
  const uint32_t index = Word(c, sym::PassThresholdIndex);
  if (index >= kThresholdLines) return false;
  return centre_y >= static_cast<int32_t>(Word(c, sym::SideThresholdTable, index).get());
}

// Two reports of `size` bytes in the caller's frame (TwoReportsRoom bytes
// of it, each report 8-byte aligned), cleared before each contact.
uint32_t TwoReportsRoom(uint32_t size) { return 2 * ((size + 7) & ~7u); }
struct Reports {
  uint32_t first, second, size;
};
Reports TwoReports(StackFrame& frame, uint32_t size = sizeof(HitReport)) {
  return {frame.Alloc<uint8_t>(size).address(), frame.Alloc<uint8_t>(size).address(), size};
}
gp<HitReport> R(uint32_t report) { return gp<HitReport>(report); }
void ClearReports(const Reports& r) {
  std::memset(HostOf(r.first), 0, r.size);
  std::memset(HostOf(r.second), 0, r.size);
}

// The first character's normal module's longer reports: a body touch tells
// the attacker the body shape's word behind its params (its shapes are the
// longer ones); the words after it stay 0.
struct LongHitReport {
  HitReport report;
  be<uint32_t> body_side;
  uint8_t unused_36[12];
};
XRT_CHECK_OFFSET(LongHitReport, body_side, 32);
XRT_CHECK_SIZE(LongHitReport, 48);

// The gauge rules: a touch of an untagged body shape moves the side's gauge,
// once per side and frame.
bool BaseGaugeRule(const GuestContext& c, const HitShape& body, const HitShape&) {
  const bool gauge_mode = Word(c, sym::GaugeModeWordA).get() == kGaugeMode ||
                          Word(c, sym::GaugeModeWordB).get() == kGaugeMode;
  return gauge_mode && body.params.tag.get() == 0;
}
bool EveryTouchGaugeRule(const GuestContext& c, const HitShape& body, const HitShape& attacker) {
  if (body.params.tag.get() != 0) return false;
  const GameBlock block(Word(c, sym::HitGameBlockPointer));
  return !(block->mode.get() == kTaggedAttackersSpareGauge && attacker.params.tag.get() != 0);
}

// The fourth character's modules keep no gauge: a touch never moves it.
bool NoGaugeRule(const GuestContext&, const HitShape&, const HitShape&) { return false; }

using GaugeRule = bool (*)(const GuestContext&, const HitShape&, const HitShape&);

// What a value handed to the attacker becomes: in a two-player game 70 %
// of it; in the first character's normal module 40 % while its scaling word
// is set. Never 0 once scaled.
uint32_t ScaledBy(uint32_t value, uint32_t percent) {
  const uint32_t scaled = value * percent / 100;
  return scaled == 0 ? 1 : scaled;
}
uint32_t TwoPlayerValue(const GuestContext& c, uint32_t value) {
  return Word(c, sym::PassModeWord).get() == kTwoPlayers ? ScaledBy(value, 70) : value;
}
uint32_t ScaledHostileValue(const GuestContext& c, uint32_t value) {
  return Word(c, sym::HostileValueScaleWord).get() != 0 ? ScaledBy(value, 40) : value;
}
using AttackerValue = uint32_t (*)(const GuestContext&, uint32_t);

// A library's side-body test: its gauge rule, what the attacker's value
// becomes and whether its reports are the long ones.
struct SideBodyRules {
  GaugeRule gauge;
  AttackerValue attacker_value;
  bool long_reports;
};

void StepGauge(const GuestContext& c, uint32_t side) {
  be<uint32_t>& gate = Word(c, ContactGate(side));
  if (gate.get() != 0) return;
  const PlayerBlock record(SideRecord(c, side));
  record.gauge_full() = 0;
  record.gauge() = AddWrap(record.gauge().get(), kGaugeStep);
  if (record.gauge().get() >= kGaugeFull) {
    record.gauge() = kGaugeFull;
    record.gauge_full() = 1;
  }
  gate = 1;
}

uint32_t CollideWithSideBodies(GuestContext& c, const SideBodyRules& rules, uint32_t side, gp<HitShapeBox> box,
                               gp<HitShape> attacker, gp<HitEntry> attacker_entry, int32_t centre_y,
                               uint32_t attacker_group, uint32_t threshold, uint32_t kind_bits) {
  const uint32_t kind = static_cast<uint32_t>(static_cast<int16_t>(kind_bits));
  const bool beyond = BeyondThresholdLine(c, threshold, centre_y);
  const HitEdges attacker_edges = EdgesOf(*box);
  const uint32_t report_size = rules.long_reports ? sizeof(LongHitReport) : sizeof(HitReport);
  StackFrame frame(c.ctx, c.base, TwoReportsRoom(report_size));
  const Reports r = TwoReports(frame, report_size);
  for (uint32_t at = HitGroupHeadOf(c, kSideBodyGroup + side)->first; at != 0;) {
    const gp<HitEntry> body_entry(at);
    if (body_entry->enabled.get() != 0) {
      for (gp<HitShape> body(body_entry->first_shape); body; body = gp<HitShape>(body->next)) {
        if (attacker->active.get() == 0) break;
        if (body->enabled.get() == 0) continue;
        if (attacker_group == kHostileShooterGroup && (body->params.flags.get() & kNotAgainstGroup21)) {
          continue;
        }
        if (body->active.get() == 0 || !EdgesTouch(attacker_edges, EdgesOf(*body))) continue;

        body->contact_flags |= kind;
        attacker->contact_flags |= kBodyTouch;
        ClearReports(r);
        const gp<HitReport> to_body = R(r.first), to_attacker = R(r.second);
        to_body->kind = kind;
        to_body->value = beyond ? 0 : attacker->params.value.get();
        to_body->other_entry = attacker_entry.address();
        to_body->other_top = attacker_edges.top;
        to_body->tag = body->params.tag.get();
        to_attacker->kind = kBodyTouch;
        to_attacker->value = rules.attacker_value(c, beyond ? 0 : body->params.value.get());
        to_attacker->side_record = SideRecord(c, side);
        if (rules.long_reports) {
          gp<LongHitReport>(r.second)->body_side = gp<LongHitShape>(body.address())->side.get();
        }

        if (rules.gauge(c, *body, *attacker)) StepGauge(c, side);

        if (!TellHitHandler(c, attacker_entry, r.second, attacker)) attacker->active = 0;
        if (!TellHitHandler(c, body_entry, r.first, body)) body->active = 0;
      }
    }
    at = body_entry->next;
  }
  return 1;
}

template <const SideBodyRules& kRules>
uint32_t CollideWithSideBodiesOf(GuestContext& c, uint32_t side, gp<HitShapeBox> box, gp<HitShape> attacker,
                                 gp<HitEntry> attacker_entry, int32_t centre_y, uint32_t attacker_group,
                                 uint32_t threshold, uint32_t kind_bits) {
  return CollideWithSideBodies(c, kRules, side, box, attacker, attacker_entry, centre_y, attacker_group, threshold,
                               kind_bits);
}

constexpr SideBodyRules kBaseSideBodies{&BaseGaugeRule, &TwoPlayerValue, false};
constexpr SideBodyRules kGaugeOnEveryTouch{&EveryTouchGaugeRule, &TwoPlayerValue, false};
constexpr SideBodyRules kLongReports{&BaseGaugeRule, &ScaledHostileValue, true};
constexpr SideBodyRules kNoGauge{&NoGaugeRule, &TwoPlayerValue, false};

// The side-shot tests on one target group: the attacker entry's first
// shape A0 takes part, against the box passed in (the side attack entries
// have one shape). `visit` runs on every active, enabled shape of the
// enabled entries of the target group, in list and chain order, while A0
// stays active.
template <typename Visit>
void ForEachSideShotTarget(const GuestContext& c, uint32_t group, gp<HitShape> a0, Visit visit) {
  for (uint32_t at = HitGroupHeadOf(c, group)->first; at != 0;) {
    const gp<HitEntry> entry(at);
    if (entry->enabled.get() != 0) {
      for (gp<HitShape> shape(entry->first_shape); shape; shape = gp<HitShape>(shape->next)) {
        if (a0->active.get() == 0) break;
        if (shape->enabled.get() == 0 || shape->active.get() == 0) continue;
        visit(entry, shape);
      }
    }
    at = entry->next;
  }
}

// After a side shot's touch: the target's handler first, then the shot's;
// one that answers 0 switches its shape off.
void TellTargetThenShot(GuestContext& c, const Reports& r, gp<HitEntry> target_entry, gp<HitShape> target,
                        gp<HitEntry> shot_entry, gp<HitShape> a0) {
  if (!TellHitHandler(c, target_entry, r.first, target)) target->active = 0;
  if (!TellHitHandler(c, shot_entry, r.second, a0)) a0->active = 0;
}

uint32_t CollideSideShotGroup18(GuestContext& c, uint32_t side, gp<HitShapeBox> box, gp<HitEntry> shot_entry) {
  const gp<HitShape> a0(shot_entry->first_shape);
  // An entry without shapes has nothing to hit with.
  if (!a0) return 1;
  const uint32_t record = SideRecord(c, side);
  StackFrame frame(c.ctx, c.base, TwoReportsRoom(sizeof(HitReport)));
  const Reports r = TwoReports(frame);
  ForEachSideShotTarget(c, kBoxTargetGroup, a0, [&](gp<HitEntry> entry, gp<HitShape> shape) {
    if (!BoxTouchesShape(*box, *shape)) return;
    shape->contact_flags |= 1;
    ClearReports(r);
    R(r.first)->side_record = record;
    R(r.second)->kind = kBoxTargetKind;
    R(r.second)->value = shape->params.recorded_box[0].get();
    TellTargetThenShot(c, r, entry, shape, shot_entry, a0);
  });
  return 1;
}

// The first character's normal module's messages of the point test: the
// point's handler also hears of the shot's slot.
struct SlotPointMessage {
  HitReport report;
  be<uint32_t> shot_slot;
};
XRT_CHECK_OFFSET(SlotPointMessage, shot_slot, 32);
XRT_CHECK_SIZE(SlotPointMessage, 36);

// How a side's shot tests the points. The first character's normal module
// tests a shot whose node belongs to the other slot than the side's current
// one by distance (a rough circle, its radius the mode's share of the
// shot's lower extent), and its messages are the longer ones; the other
// libraries test by the shot's box alone.
struct PointTest {
  bool slot_messages = false;
  bool by_distance = false;
  int32_t radius = 0;
  uint32_t shot_slot = 0;
};
// The distance mode's radius: the mode's constant x 300 / 100 per cent of
// the shot's lower extent.
constexpr int32_t kRadiusScale = 300;

// The shot's point test; none (nothing is tested) in the first character's
// normal module while its side has no record.
std::optional<PointTest> PointTestOf(GuestContext& c, uint32_t record, gp<HitShape> a0, const HitShapeBox& box,
                                     int32_t shot_y) {
  if (Build().side_point_test != SidePointTestVersion::kSlotDistance) return PointTest();
  if (record == 0) return std::nullopt;
  PointTest test;
  test.slot_messages = true;
  test.shot_slot = gp<LongHitShape>(a0.address())->side.get();
  test.by_distance = test.shot_slot != gp<SlotPlayerRecord>(record)->current_slot.get();
  const auto k = static_cast<int32_t>(c.Call<uint32_t>(sym::SelectModeConstants, GameBlock::Current(c).address()));
  const int32_t share = MulWrap(k, kRadiusScale) / 100;
  test.radius = MulWrap(share, SubWrap(box.bottom.get(), shot_y)) / 100;
  return test;
}

// The estimated distance of two shapes' points (16.16), in whole units.
int32_t WholeDistance(const HitShapeParams& a, const HitShapeParams& b) {
  const auto word = [](uint32_t at) { return static_cast<int32_t>(gp<be<uint32_t>>(at)->get()); };
  return EstimatedDistance(word(a.position), word(a.position + 4), word(b.position), word(b.position + 4)) >> 16;
}

// The side shots against the points of group 20; `shot_y` is the whole y
// of the shot's centre, from which its box's bottom edge was built.
uint32_t CollideSidePointGroup(GuestContext& c, uint32_t side, gp<HitShapeBox> box, gp<HitEntry> shot_entry,
                               int32_t shot_y) {
  const gp<HitShape> a0(shot_entry->first_shape);
  // An entry without shapes has nothing to hit with.
  if (!a0) return 1;
  const uint32_t record = SideRecord(c, side);
  const std::optional<PointTest> test = PointTestOf(c, record, a0, *box, shot_y);
  if (!test) return 0;
  // A shot without its position word has no point to measure from: it hits
  // nothing by distance.
  if (test->by_distance && a0->params.position.get() == 0) return 1;
  const uint32_t size = test->slot_messages ? sizeof(SlotPointMessage) : sizeof(HitReport);
  StackFrame frame(c.ctx, c.base, TwoReportsRoom(size));
  const Reports r = TwoReports(frame, size);
  ForEachSideShotTarget(c, kPointGroup, a0, [&](gp<HitEntry> entry, gp<HitShape> shape) {
    // A point shape without its position word has no point.
    if (shape->params.position.get() == 0) return;
    const HitPoint point = PositionOf(shape->params);
    const bool touch =
        test->by_distance ? WholeDistance(shape->params, a0->params) <= test->radius : PointInBox(*box, point);
    if (!touch) return;
    shape->contact_flags |= 1;
    ClearReports(r);
    R(r.first)->kind = kSideShotKind;
    R(r.first)->side_record = record;
    R(r.second)->kind = kPointKind;
    if (test->slot_messages) {
      gp<SlotPointMessage>(r.first)->shot_slot = test->shot_slot;
      R(r.second)->other_x = static_cast<uint32_t>(point.x) << 16;
      R(r.second)->other_y = static_cast<uint32_t>(point.y) << 16;
    }
    TellTargetThenShot(c, r, entry, shape, shot_entry, a0);
  });
  return 1;
}

void CollideSideAttacks(GuestContext& c, uint32_t side) {
  StackFrame frame(c.ctx, c.base, sizeof(HitShapeBox));
  const gp<HitShapeBox> box = frame.Alloc<HitShapeBox>();
  // Against groups 0, 1 and 21, each with the kind the attacker is told.
  const auto attack = [&](gp<HitEntry> entry, gp<HitShape> shape, uint32_t target_kind,
                          uint32_t flagged_only) {
    const uint32_t targets[][2] = {{kHostileGroup, kHostileKind},
                                   {kDataHostileGroup, kDataHostileKind},
                                   {kHostileShooterGroup, kShooterKind}};
    for (const auto& [group, attacker_kind] : targets) {
      c.Call<uint32_t>(sym::CollideSideAttack, group, side, box.address(), shape.address(),
                       entry.address(), flagged_only, target_kind, attacker_kind);
    }
  };
  ForEachEnabledShape(c, kSideTwinGroup + side, [&](gp<HitEntry> entry, gp<HitShape> shape) {
    FillBox(*shape, *box);
    CollideSidePointGroup(c, side, box, entry, CentreOf(*shape).y);
    attack(entry, shape, kTwinKind, 0);
  });
  ForEachEnabledShape(c, kSideShotGroup + side, [&](gp<HitEntry> entry, gp<HitShape> shape) {
    FillBox(*shape, *box);
    CollideSidePointGroup(c, side, box, entry, CentreOf(*shape).y);
    attack(entry, shape, kSideShotKind, kHitBySideShots);
    CollideSideShotGroup18(c, side, box, entry);
    c.Call<uint32_t>(sym::CollideSideShotGroup19, side, box.address(), entry.address());
  });
}

// One hostile shape against the bodies and slot groups of the present sides.
struct HostileAttacker {
  gp<HitEntry> entry;
  gp<HitShape> shape;
  gp<HitShapeBox> box;
  int32_t centre_y;
  uint32_t group, threshold, kind;
};

void CollideWithSlotGroups(GuestContext& c, const HostileAttacker& a, uint32_t side) {
  for (uint32_t slot = 0; slot < kDeferredSlots; ++slot) {
    c.Call<uint32_t>(sym::CollideWithSlotGroup, side, a.box.address(), a.shape.address(),
                     a.entry.address(), a.centre_y, kSlotGroups[side] + slot, a.threshold);
  }
}

void CollideWithSides(GuestContext& c, const HostileAttacker& a, const bool present[2]) {
  // The side-body test is the library's own.
  for (uint32_t side = 0; side < 2; ++side) {
    if (!present[side]) continue;
    c.Call<uint32_t>(sym::CollideWithSideBodies, side, a.box.address(), a.shape.address(),
                     a.entry.address(), a.centre_y, a.group, a.threshold, a.kind);
  }
  for (uint32_t side = 0; side < 2; ++side) {
    if (!present[side]) continue;
    CollideWithSlotGroups(c, a, side);
    if (Build().slot_groups_of_both_sides) CollideWithSlotGroups(c, a, 1 - side);
  }
}

void CollideHostileGroups(GuestContext& c) {
  const GameBlock block(Word(c, sym::HitGameBlockPointer));
  Word(c, sym::SideRecordPointers, 0) = block.player(0).address();
  Word(c, sym::SideRecordPointers, 1) = block.player(1).address();
  Word(c, sym::PassModeWord) = block.hit_mode().get();
  Word(c, sym::PassThresholdIndex) = static_cast<uint32_t>(block->stage.get());
  const bool present[2] = {
      c.Call<uint32_t>(sym::EventTableLookupB, SideRecord(c, 0)) != 0,
      c.Call<uint32_t>(sym::EventTableLookupB, SideRecord(c, 1)) != 0,
  };

  StackFrame frame(c.ctx, c.base, sizeof(HitShapeBox));
  const gp<HitShapeBox> box = frame.Alloc<HitShapeBox>();
  const auto attacker = [&](gp<HitEntry> entry, gp<HitShape> shape, uint32_t group,
                            uint32_t threshold, uint32_t kind) {
    FillBox(*shape, *box);
    return HostileAttacker{entry, shape, box, CentreOf(*shape).y, group, threshold, kind};
  };

  ForEachEnabledShape(c, kHostileGroup, [&](gp<HitEntry> entry, gp<HitShape> shape) {
    CollideWithSides(c, attacker(entry, shape, kHostileGroup, 1, kHostileKind), present);
  });
  ForEachEnabledShape(c, kDataHostileGroup, [&](gp<HitEntry> entry, gp<HitShape> shape) {
    if (shape->params.flags.get() & kNoSideTests) return;
    CollideWithSides(c, attacker(entry, shape, kDataHostileGroup, 0, kDataHostileKind), present);
  });
  ForEachEnabledShape(c, kHostileShooterGroup, [&](gp<HitEntry> entry, gp<HitShape> shape) {
    const HostileAttacker a = attacker(entry, shape, kHostileShooterGroup, 1, kShooterKind);
    if ((shape->params.flags.get() & kNoSideTests) == 0) CollideWithSides(c, a, present);
    // The flags are read again before each test: a handler may change them.
    if ((shape->params.flags.get() & kNotAgainstGroup0) == 0) {
      c.Call<uint32_t>(sym::CollideHostileShape, kHostileGroup, box.address(), shape.address(),
                       entry.address(), kHostileKind);
    }
    if ((shape->params.flags.get() & kNotAgainstGroup1) == 0) {
      c.Call<uint32_t>(sym::CollideHostileShape, kDataHostileGroup, box.address(), shape.address(),
                       entry.address(), kDataHostileKind);
    }
    if ((shape->params.flags.get() & kNotAgainstGroup21) == 0) {
      c.Call<uint32_t>(sym::CollideHostileShape, kHostileShooterGroup, box.address(), shape.address(),
                       entry.address(), kDataHostileKind);
    }
    if ((shape->params.flags.get() & kNotAgainstPoints) == 0) {
      const HitPoint centre = CentreOf(*shape);
      c.Call<uint32_t>(sym::CollideHostilePointGroup, box.address(), shape.address(), entry.address(),
                       centre.x, centre.y);
    }
  });
}

uint32_t CountEnabledShapesOf(GuestContext& c, std::span<const uint32_t> groups) {
  uint32_t sum = 0;
  for (const uint32_t group : groups) {
    sum += c.Call<uint32_t>(sym::CountEnabledHitShapes, HitGroupHeadOf(c, group).address());
  }
  return sum;
}

void DeliverDeferredSlots(GuestContext& c) {
  const bool two_players = GameBlock(Word(c, sym::HitGameBlockPointer)).hit_mode().get() == kTwoPlayers;
  StackFrame frame(c.ctx, c.base, sizeof(HitReport));
  const uint32_t report = frame.Alloc<HitReport>().address();
  for (uint32_t i = 0; i < kDeferredSlots; ++i) {
    for (uint32_t side = 0; side < 2; ++side) {
      const DeferredSlotWords slots = DeferredSlotsOf(side);
      const gp<HitEntry> entry(Word(c, slots.entries, i));
      const gp<HitShape> shape(Word(c, slots.shapes, i));
      if (!entry || !shape || shape->active.get() == 0) continue;
      shape->contact_flags |= kSlotTouch;
      std::memset(HostOf(report), 0, sizeof(HitReport));
      uint32_t value = Word(c, slots.values, i);
      if (two_players) value = ScaledBy(value, 70);
      R(report)->kind = kSlotTouch;
      R(report)->value = value;
      R(report)->side_record = SideRecord(c, side);
      R(report)->tag = Word(c, slots.tags, i).get();
      if (!TellHitHandler(c, entry, report, shape)) shape->active = 0;
    }
  }
}

void RunCollisionPass(GuestContext& c) {
  FreeQueuedHitEntries(c);

  Word(c, sym::FrameTallies, kShapeStatisticTally) = CountEnabledShapesOf(c, kShapeStatisticGroups);
  Word(c, sym::FrameTallies, kBodyStatisticTally) = CountEnabledShapesOf(c, kBodyStatisticGroups);

  CollideSideAttacks(c, Word(c, sym::StageFrameCounter).get() & 1);

  for (uint32_t side = 0; side < 2; ++side) {
    if (Build().contact_gates) {
      be<uint32_t>& gate = Word(c, ContactGate(side));
      if (static_cast<int32_t>(gate.get()) > 0) gate = gate.get() - 1;
      else gate = 0;
    }
    std::memset(HostOf(c.Address(DeferredSlotsOf(side).entries)), 0, 4 * kDeferredSlots);
  }

  CollideHostileGroups(c);

  DeliverDeferredSlots(c);
}

}  // namespace

XRT_GUEST_ROUTINE(sym::RunCollisionPass, RunCollisionPass);
XRT_GUEST_ROUTINE(sym::CollideSideAttacks, CollideSideAttacks);
XRT_GUEST_ROUTINE(sym::CollideHostileGroups, CollideHostileGroups);
XRT_GUEST_ROUTINE(sym::CollideSideShotGroup18, CollideSideShotGroup18);
XRT_GUEST_ROUTINE(sym::CollideSidePointGroup, CollideSidePointGroup);
ORVANE_ROUTINE_VERSIONS(sym::CollideWithSideBodies, &BuildDescriptor::side_body_test,
                        &CollideWithSideBodiesOf<kBaseSideBodies>, &CollideWithSideBodiesOf<kGaugeOnEveryTouch>,
                        &CollideWithSideBodiesOf<kLongReports>, &CollideWithSideBodiesOf<kNoGauge>);

}  // namespace orvane::module
