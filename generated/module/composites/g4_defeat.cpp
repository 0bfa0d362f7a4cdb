// Composite enemy G4's defeat sequence: four part blasts while the parts
// burst, then the shared run of bursts, whitening, explosion and flash, all
// around gun point 4 at the body's centre; the debris follows the attacker.
#include <cstddef>

#include "generated/module/composites/defeat_sequence.h"
#include "generated/module/composites/composite_debris.h"
#include "generated/module/composites/g4.h"
#include "generated/module/effects/kill_entry_link.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/tasks/task_run.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace g4_defeat {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

constexpr uint32_t kCentrePoint = 4;  // the gun point at the body's centre
constexpr int32_t kGunDebrisRows = 7;

// Adapter between G4's work area and the shared defeat sequence, which reads the fields set in the
// constructor and calls the overrides. The worker builds a new one on each run, so a member
// changed here is lost by the next run; lasting state belongs in the DefeatSequenceBlock or the
// work area.
class G4Defeat final : public DefeatUnit {
 public:
  G4Defeat(uint32_t object, uint32_t manager)
      : object_(object),
        manager_(manager),
        work_(CompositeEnemyG4Of(gp<ObjectRecord>(object))),
        layer_(DefeatLayer(gp<ObjectRecord>(object))) {
    mover = sym::StartDefeatLayoutG4;
    opening_debris[0] = sym::G4OpeningDebrisA;
    opening_debris[1] = sym::G4OpeningDebrisB;
    final_debris = sym::G4FinalDebris;
    // Four countdowns go with the four entries of kBlasts in PartBlown, so a change to one needs
    // the other changed too. The bases 4, 10, 16 and 22 are spaced six apart.
    countdowns = 4;
    countdown_base[0] = 4;
    countdown_base[1] = 10;
    countdown_base[2] = 16;
    countdown_base[3] = 22;
    burst_period = 2;
    bursts = 32;
    burst_rows = sym::G4BurstDebris;
    burst_offsets = sym::G4BurstOffsets;
    explosion_rows = sym::G4ExplosionRows;
    explosion_sound[0] = 6;
    explosion_sound[1] = 123;
    explosion_sound[2] = 90;
    explosion_sound[3] = 50;
    burst_fragment_value = false;
    // These pointers reach live work-area data, so writes through them change the enemy itself.
    // Offsets taken from CompositeEnemyG4Head are applied straight to the work area, which holds
    // only while the head is its first member.
    position = work_.at<BurstPosition>(offsetof(CompositeEnemyG4Head, x));
    brightness = work_.at<be<int32_t>>(offsetof(CompositeEnemyG4WorkArea, brightness));
    sound_countdown = work_.at<be<int32_t>>(offsetof(CompositeEnemyG4Head, sound_countdown));
    sound_period = work_.at<be<int32_t>>(offsetof(CompositeEnemyG4Head, sound_period));
    flash_level = work_.at<be<int32_t>>(offsetof(CompositeEnemyG4Head, flash_level));
    // Points at the colour of the first part; the stride is the size of a whole part, so part n's
    // colour lies n strides further on.
    colours = work_.at<be<uint32_t>>(offsetof(CompositeEnemyG4WorkArea, parts) + offsetof(CompositeEnemyG4Part, colour));
    colour_count = CompositeEnemyG4WorkArea::kParts;
    colour_stride = sizeof(CompositeEnemyG4Part);
  }

  // Returns a copy of the point as it is now, while OpeningPoint hands out a pointer that follows
  // the layout as it moves.
  BurstPosition Focus() const override { return *Point(kCentrePoint); }
  BurstPosition SparkBase() const override { return Focus(); }
  gp<BurstPosition> OpeningPoint() const override { return Point(kCentrePoint); }
  void Debris(GuestContext& c, gp<DebrisEntry> rows, int32_t count, gp<BurstPosition> at, int32_t layer) override {
    BurstDebrisG4(c, work_, Link(), rows, count, at, layer, work_->head().player.get());
  }
  // Every fragment follows the attacker; the target routine ignores a refused
  // one.
  void Follow(GuestContext& c, uint32_t entity) override {
    // The same five words that BurstDebrisG4 puts in its target, so single fragments and thrown
    // debris get the same link.
    const CompositeEnemyG4Link& link = *Link();
    LinkKill(c, entity, gp<ObjectRecord>(object_)->class_word.get(), link.words[0].get(),
           link.words[1].get(), link.words[2].get(), link.words[3].get());
  }
  void PartBlown(GuestContext& c, uint32_t k) override {
    static constexpr CodeSymbol kBlasts[] = {sym::StartPartBlastG4A, sym::StartPartBlastG4B, sym::StartPartBlastG4C,
                                             sym::StartPartBlastG4D};
    // The first blast alone also throws the gun's seven debris rows, from gun point 0 and two
    // layers above the defeat layer. All four blasts then start their own task.
    if (k == 0)
      BurstDebrisG4(c, work_, Link(), gp<DebrisEntry>(c.Address(sym::G4GunDebris)), kGunDebrisRows, Point(0),
                    AddWrap(layer_, 2), work_->head().player.get());
    // `k` indexes kBlasts unchecked, so it must stay below 4.
    c.Call(sym::StartTask20, manager_, c.Address(kBlasts[k]), 0u);
  }
  // A spare countdown of the bursts: it only draws a number when it runs
  // out.
  void BurstRan(GuestContext& c, DefeatSequenceBlock& b) override {
    // Takes over slot 1 of the countdowns. A value of 1 drops to 0 and lasts another call; 0 drops
    // to -1 and is replaced by 40 plus a new draw.
    be<int32_t>& spare = b.countdowns[1];
    spare = SubWrap(spare.get(), 1);
    if (spare.get() < 0) spare = AddWrap(static_cast<int32_t>(c.Call<uint32_t>(sym::RandomInt, 5u)), 40);
  }
  void ExplosionWords(GuestContext& c) override {
    constexpr uint32_t kSceneWord = 4;
    Word(c, sym::CameraTableState, 1) = 0;
    Word(c, sym::CameraTableState, 0) = 4;
    SetEndScene(c, 1, 1, 0);
    // Copied when the explosion starts, so a later change of the source word does not reach the
    // camera table from here.
    Word(c, sym::CameraTableState, kSceneWord) = Word(c, sym::G2CFlashSceneValue).get();
  }
  void FlashHeld(GuestContext& c, uint32_t manager) override {
    SetEndScene(c, 1, 1, 0);
    c.Call(sym::SetOwnTaskStateA, manager, 0u);
    // Undoes the 2 that the entry task stored in this word when the fight opened.
    Word(c, sym::SpawnVetoWord) = 0;
  }
  void Faded(GuestContext& c) override { EndSceneGate(c) = 0; }

 private:
  // Gun point `k` of the layout.
  gp<BurstPosition> Point(uint32_t k) const {
    // The segment's address is handed out as a BurstPosition, so a segment must begin with x and y
    // in that type's form.
    return work_.at<BurstPosition>(static_cast<int32_t>(offsetof(CompositeEnemyG4WorkArea, layout) +
                                                        offsetof(PartLayoutArea, segments) +
                                                        k * sizeof(LayoutTrailSegment)));
  }
  gp<CompositeEnemyG4Link> Link() const {
    return work_.at<CompositeEnemyG4Link>(offsetof(CompositeEnemyG4WorkArea, link));
  }

  uint32_t object_, manager_;
  gp<CompositeEnemyG4WorkArea> work_;
  int32_t layer_;
};

}  // namespace g4_defeat
}  // namespace

uint32_t StartDefeatSequenceG4(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  // A refused start returns before the spread and the hold flag are touched, leaving the enemy as
  // it was.
  if (!StartDefeatSequence(run)) return 0;
  CompositeEnemyG4Head& head = CompositeEnemyG4Of(gp<ObjectRecord>(object))->head();
  // Cuts any positive spread down to 1, for example the 16 set at entry; zero and negative values
  // stay.
  if (head.spread.get() > 0) head.spread = 1;
  // Releases the flag that the entry task raised once the enemy had arrived.
  HoldEndFlag(c) = 0;
  return run.SwitchTo(sym::DefeatSequenceG4Worker);
}

uint32_t DefeatSequenceG4Worker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  using namespace g4_defeat;
  const TaskRun run(c, object, manager, handle, TaskPool::k5);
  return RunWorker<DefeatSequenceBlock>(run, [&](gp<DefeatSequenceBlock> b) {
    G4Defeat unit(object, manager);
    return RunDefeatSequence(run, *b, unit);
  });
}

XRT_GUEST_ROUTINE(sym::StartDefeatSequenceG4, StartDefeatSequenceG4);
XRT_GUEST_ROUTINE(sym::DefeatSequenceG4Worker, DefeatSequenceG4Worker);

}  // namespace orvane::module
