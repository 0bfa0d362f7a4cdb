// Composite enemy G5A's defeat sequence and its part debris: the shared run
// of bursts, whitening, explosion and flash around the unit's position,
// with the debris starting at a point of the part layout.
#include <cstddef>

#include "generated/module/composites/composite_debris.h"
#include "generated/module/composites/defeat_sequence.h"
#include "generated/module/composites/g4.h"
#include "generated/module/composites/g5a.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

// Fits this unit to the shared defeat sequence: G5ADefeat supplies the numbers, tables, work area
// pointers and hooks, and RunDefeatSequence decides when each is used. The starter prepares the
// work area and switches the task to the worker. The worker builds a fresh G5ADefeat on each call,
// so progress has to live in the DefeatSequenceBlock or the work area, never in the object. Debris
// goes from the Debris hook through the function declared here, which adds the unit's attacker
// data, to ThrowPartDebris.
void SpawnPartDebrisG5A(GuestContext& c, gp<CompositeEnemyG5AWorkArea> work, gp<DebrisEntry> rows, int32_t count,
                        gp<BurstPosition> at, int32_t layer, int32_t variant);

namespace {
namespace g5a_defeat {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr int32_t kOffsetStep = 0x20000;  // the vertical offset falls by 2 units a frame
constexpr uint32_t kUnmarkedEffect = 0, kPointEffect = 3;
constexpr int32_t kUnmarkedEffectLayer = 140;
constexpr uint32_t kPointEffects = 8;
constexpr uint32_t kEffectOwnerWord = 16;  // an effect's word at +16

class G5ADefeat final : public DefeatUnit {
 public:
  // work_ has to be initialised before the body runs, as the pointers set below are all derived
  // from it. They point into the unit's own work area, so what the shared sequence writes through
  // them outlives this object.
  explicit G5ADefeat(uint32_t object)
      : work_(CompositeEnemyG5AOf(gp<ObjectRecord>(object))),
        layer_(DefeatLayer(gp<ObjectRecord>(object))) {
    mover = sym::InstallMoverB;
    opening_debris[0] = sym::G5AOpeningDebrisA;
    opening_debris[1] = sym::G5AOpeningDebrisB;
    final_debris = sym::G5AFinalDebris;
    countdowns = 3;
    countdown_base[0] = 34;
    countdown_base[1] = 10;
    countdown_base[2] = 16;
    countdown_base[3] = 0;
    burst_period = 4;
    bursts = 20;
    burst_rows = sym::G5ABurstRows;
    burst_offsets = sym::G5ABurstOffsets;
    explosion_rows = sym::G5AExplosionRows;
    explosion_sound[0] = 6;
    explosion_sound[1] = 133;
    explosion_sound[2] = 100;
    explosion_sound[3] = 50;
    burst_fragment_value = true;
    // Lays a BurstPosition over the work area from x on, so the unit's y must keep its place right
    // beside x there.
    position = work_.at<BurstPosition>(offsetof(CompositeEnemyG5AWorkArea, x));
    brightness = work_.at<be<int32_t>>(offsetof(CompositeEnemyG5AWorkArea, brightness));
    sound_countdown = work_.at<be<int32_t>>(offsetof(CompositeEnemyG5AWorkArea, sound_countdown));
    sound_period = work_.at<be<int32_t>>(offsetof(CompositeEnemyG5AWorkArea, sound_period));
    flash_level = work_.at<be<int32_t>>(offsetof(CompositeEnemyG5AWorkArea, flash_level));
    // Colour k is found at this address plus k times colour_stride. The first one is the same word
    // whose address the controller's SetUp gave to the drawing task.
    colours = work_.at<be<uint32_t>>(offsetof(CompositeEnemyG5AWorkArea, bodies) +
                                     offsetof(CompositeEnemyG5ABody, colour));
    colour_count = CompositeEnemyG5AWorkArea::kBodies;
    colour_stride = sizeof(CompositeEnemyG5ABody);
  }

  // The offset the entry left under the body runs out first.
  void Prepare(GuestContext&) override {
    CompositeEnemyG5AWorkArea& w = *work_;
    // An offset of zero or less returns without touching offset_in_use, which is why the starter
    // clears that flag itself when the offset is already 0.
    if (w.vertical_offset.get() <= 0) return;
    // The last step is cut short so the offset lands on exactly 0 and never goes negative: 0x50000
    // (5 units) becomes 0x30000, then 0x10000, then 0, and only that third call clears
    // offset_in_use.
    if (w.vertical_offset.get() <= kOffsetStep) {
      w.vertical_offset = 0;
      w.offset_in_use = 0;
    } else {
      w.vertical_offset = w.vertical_offset.get() - kOffsetStep;
    }
  }
  // Returns a copy with the remaining vertical offset added, so the point drifts to the unit's
  // plain position as Prepare runs the offset down. The position pointer set in the constructor
  // leaves the offset out.
  BurstPosition Focus() const override {
    BurstPosition at;
    at.x = work_->x.get();
    at.y = AddWrap(work_->y.get(), work_->vertical_offset.get());
    return at;
  }
  // A copy of the same point that OpeningPoint hands out as a guest address.
  BurstPosition SparkBase() const override { return work_->debris_point; }
  gp<BurstPosition> OpeningPoint() const override {
    return work_.at<BurstPosition>(offsetof(CompositeEnemyG5AWorkArea, debris_point));
  }
  void Debris(GuestContext& c, gp<DebrisEntry> rows, int32_t count, gp<BurstPosition> at, int32_t layer) override {
    SpawnPartDebrisG5A(c, work_, rows, count, at, layer, work_->variant.get());
  }
  // Takes back the 2 that the controller's SetUp put in this word.
  void Whitened(GuestContext& c) override { Word(c, sym::SpawnVetoWord) = 0; }
  // Without a recorded attacker one more effect marks the unit's place.
  void Exploded(GuestContext& c) override {
    if (work_->target_words[0].get() != 0) return;
    CreationWords& spawn = Creation(c);
    // The creation words are filled before the call because the place is not among SpawnEffect's
    // arguments. Kind and layer are given both ways and have to agree.
    spawn.kind = kUnmarkedEffect;
    spawn.number = static_cast<uint32_t>(kUnmarkedEffectLayer);
    spawn.x = work_->x.get();
    spawn.y = work_->y.get();
    c.Call(sym::SpawnEffect, kUnmarkedEffect, kUnmarkedEffectLayer, 0u);
  }
  void ExplosionWords(GuestContext& c) override {
    constexpr uint32_t kSceneWord = 4;
    Word(c, sym::CameraTableState, 0) = 4;
    Word(c, sym::CameraTableState, 1) = 0;
    // Words 2 and 3 of the table state are left as they were.
    Word(c, sym::CameraTableState, kSceneWord) = Word(c, sym::G2CFlashSceneValue).get();
  }
  void FlashHeld(GuestContext& c, uint32_t manager) override {
    // Undoes the 1 set by the controller's SetUp.
    c.Call(sym::SetOwnTaskStateC, manager, 0u);
    const CompositeEnemyG5AWorkArea& w = *work_;
    const bool halving_mode = gp<GameBlockFixed>(w.player_block.get())->mode.get() == 1;
    // The point effects are left out only when both hold: the player block's mode is 1 and an
    // attacker is recorded. In another mode they appear with or without an attacker.
    if (halving_mode && w.target_words[0].get() != 0) return;
    CreationWords& spawn = Creation(c);
    spawn.kind = kPointEffect;
    spawn.number = static_cast<uint32_t>(layer_);
    const gp<BurstPosition> points(c.Address(sym::G5APointEffects));
    for (uint32_t k = 0; k < kPointEffects; ++k) {
      const BurstPosition& p = points[k];
      // This is 15 raw steps short of 4 units (0x40000), so a dx of 4 moves x by 262,144 - 262,129
      // = 15 raw steps, and a dx of 0 moves it almost 4 units down the axis.
      constexpr int32_t kXShift = 0x3FFF1;
      // The y words come out about 16,388 units above the table's points
      // (the sum wraps); the effects are placed there as the game does.
      constexpr int32_t kYShift = 16388;
      // Two draws are made per effect, x first; swapping them would give each axis the other's
      // numbers.
      const int32_t dx = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u));
      spawn.x = SubWrap(AddWrap(p.x.get(), MulWrap(dx, 65536)), kXShift);
      const int32_t dy = static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 8u));
      spawn.y = AddWrap(p.y.get(), MulWrap(dy - kYShift, 65536));
      const uint32_t effect = c.Call<uint32_t>(sym::SpawnEffect, kPointEffect, layer_, 0u);
      // A result of 0 means there is no effect to write to, and the store would land at guest
      // address 16. Otherwise the unit's variant goes into the effect's word.
      if (effect != 0) gp<be<int32_t>>(effect + kEffectOwnerWord)[0] = w.variant.get();
    }
  }

 private:
  gp<CompositeEnemyG5AWorkArea> work_;
  int32_t layer_;
};

}  // namespace g5a_defeat
}  // namespace

// Per part a fragment thrown roughly the part's way, a spark from the point and
// the part's small trailing entries; with the debris linked, fragment and spark
// follow the attacker the defeat routine recorded.
void SpawnPartDebrisG5A(GuestContext& c, gp<CompositeEnemyG5AWorkArea> work, gp<DebrisEntry> rows, int32_t count,
                        gp<BurstPosition> at, int32_t layer, int32_t variant) {
  const CompositeEnemyG5AWorkArea& w = *work;
  // Needs a valid owner in the work area, since the record's class word and free words are read
  // below even when the debris is not linked.
  const ObjectRecord& object = *gp<ObjectRecord>(w.owner.get());
  // The first member says whether the debris is linked; the five identity words are filled in
  // either way, copied as they stand at this call.
  const PartDebrisTarget target{w.debris_target.get() == kG5ADebrisLinked,
                                {object.class_word.get(), static_cast<uint32_t>(w.target_words[0].get()),
                                 static_cast<uint32_t>(w.target_words[1].get()), object.free_words[0].get(),
                                 object.free_words[1].get()}};
  ThrowPartDebris(c, rows, count, at, layer, variant, target);
}

uint32_t StartCompositeEnemyG5ADefeatSequence(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  // Must come first: when the shared start declines, the unit's speed, flags and signal are left
  // untouched and the task is not switched.
  if (!StartDefeatSequence(run)) return 0;
  CompositeEnemyG5AWorkArea& w = *CompositeEnemyG5AOf(gp<ObjectRecord>(object));
  // A moving unit is slowed to 1, for example from 16; a speed of zero or below stays as it is.
  if (w.speed.get() > 0) w.speed = 1;
  // 1 marks a defeat, where the time-out task writes 2.
  Word(c, sym::BreakUpSignal) = 1;
  // A nonzero offset keeps its flag here, and Prepare clears it when a positive offset has run
  // out.
  if (w.vertical_offset.get() == 0) w.offset_in_use = 0;
  // Lowers the flag that the controller raised once the unit had come in.
  HoldEndFlag(c) = 0;
  return run.SwitchTo(sym::CompositeEnemyG5ADefeatSequence);
}

uint32_t CompositeEnemyG5ADefeatSequence(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g5a_defeat;
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  // The block carries the sequence's progress from call to call, while the unit object below lasts
  // for this call only.
  return RunWorker<DefeatSequenceBlock>(run, [&](gp<DefeatSequenceBlock> b) {
    G5ADefeat unit(object);
    return RunDefeatSequence(run, *b, unit);
  });
}

XRT_GUEST_ROUTINE(sym::SpawnPartDebrisG5A, SpawnPartDebrisG5A);
XRT_GUEST_ROUTINE(sym::StartCompositeEnemyG5ADefeatSequence, StartCompositeEnemyG5ADefeatSequence);
XRT_GUEST_ROUTINE(sym::CompositeEnemyG5ADefeatSequence, CompositeEnemyG5ADefeatSequence);

}  // namespace orvane::module
