// The third composite group's rings, twin fans and wings, which make most of
// their bullets as requests of their own, and the request they share.
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/attack3c.h"
#include "generated/module/composites/common_attack_tasks.h"
#include "generated/module/composites/unit3b_attacks.h"
#include "generated/module/math/random_angles.h"

namespace orvane::module {

namespace {
namespace attack3c_bullets {

// The rings fire from part slots 3 and 4, 16 pixels above them, while the
// slot's animation is in its last phase (frame / 16 mod 32 = 31).
constexpr uint32_t kFirstRingSlot = 3;
// The rise is a 16.16 pixel distance subtracted from the slot's y. The radius is in sine-table
// units and goes through Attack3COut, so the two can't be added to each other.
constexpr int32_t kRingRise = 16 * kAttack3CPixel, kRingRadius = 320;
// Sixteen frame values in a row give this phase: 496 / 16 = 31 and 511 / 16 = 31, while 512 / 16 =
// 32 wraps to 0. The test can therefore hold on more than one frame, which is why the worker keeps
// a latch for each slot.
constexpr int32_t kRingPhase = 31;
constexpr int32_t kRingKind = 37;

// The twin guns stand 40 pixels either side of the unit, 160 above it.
constexpr int32_t kTwinSide = 40 * kAttack3CPixel, kTwinRise = 160 * kAttack3CPixel;

// The wing gun stands 80 pixels to one side, 120 above the unit; its pairs
// spread 128 units apart outward.
constexpr int32_t kWingSide = 80 * kAttack3CPixel, kWingRise = 120 * kAttack3CPixel;
constexpr int32_t kWingStep = 128;

int32_t BulletSpeedWord(const GuestContext& c) { return static_cast<int32_t>(Word(c, sym::BulletSpeedWord).get()); }

// A request held back by the no-fire word alone, as the common build makes
// them.
void PlaceRequest(GuestContext& c, gp<ObjectRecord> owner, const Attack3CTemplate& shape, int32_t kind, int32_t x,
                  int32_t y, int32_t speed, int32_t angle) {
  // Tested before the allocation, so a held-back request takes no record from the bullet pool.
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  // The casts fit the values to the allocator's words: kind to 8 bits, speed to a signed 16 bits,
  // angle to its low 16 bits. Callers may pass angles below 0 or past a full turn of 512 units.
  // Since 65536 is a multiple of 512, the cut keeps the direction: -16 becomes 65520, which is 496
  // within the turn.
  const uint32_t entry =
      c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(kind) & 0xFF, x, y,
                       static_cast<int32_t>(static_cast<int16_t>(speed)), static_cast<uint32_t>(angle) & 0xFFFF);
  // Zero means that no bullet was made. The copy below needs the entry as its destination, so this
  // return has to stay ahead of it.
  if (entry == 0) return;
  // The template is built in a zeroed frame: only the member's words are
  // set, so no stale stack bytes reach the bullet.
  WithParameterBlock(
      c, sizeof(BulletTemplate),
      [&](gp<be<int32_t>> words) {
        BulletTemplate& t = *gp<BulletTemplate>(words.address());
        t.owner = owner.address();
        t.timed_motion = shape.timed_motion;
        t.speed_step = shape.speed_step;
        t.step_counter = shape.step_counter;
        t.step_reload = shape.step_reload;
        t.speed_limit = shape.speed_limit;
      },
      [&](gp<be<int32_t>> words) { return c.Call<uint32_t>(sym::CopyBulletTemplate, entry, words.address()); });
}

}  // namespace attack3c_bullets
}  // namespace

// Puts the height rule in front of PlaceRequest. The y tested is the bullet's own start point, not
// the gun's or the unit's, so a ring or fan whose points straddle the line loses just the bullets
// that start above it.
void FireAttack3CDirect(GuestContext& c, gp<ObjectRecord> owner, const Attack3CTemplate& shape, int32_t kind, int32_t x,
                        int32_t y, int32_t speed, int32_t angle) {
  if (!FiresAtHeight(PlayerStateSet(c), y)) return;
  attack3c_bullets::PlaceRequest(c, owner, shape, kind, x, y, speed, angle);
}

// A full turn is 512 units, so reading the sine 128 units further on gives the cosine. Angle 0
// leaves x as it is and puts the whole distance on y, which grows downward; angle 128 puts it on
// x. The sums wrap on overflow.
Attack3CPoint Attack3COut(const GuestContext& c, int32_t x, int32_t y, int32_t distance, int32_t angle) {
  const uint32_t a = static_cast<uint32_t>(angle);
  return {AddWrap(x, MulWrap(distance, Sine(c, a))), AddWrap(y, MulWrap(distance, Sine(c, a + 128)))};
}

namespace {
namespace attack3c_bullets {

// Takes no parameters. Cleared latches let both slots fire on the first frame that finds them in
// the firing phase.
uint32_t AttackTask3CRingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return StartSubTask<Attack3CRingBlock>(c, owner, manager, handle, sym::AttackTask3CRingWorker,
                                         [](gp<Attack3CRingBlock> b) {
                                           b->latch[0] = 0;
                                           b->latch[1] = 0;
                                         });
}

// One ring around a slot from a random start angle: eight direct requests
// with the byte clear, 64 double fans with it set.
void FireRing(GuestContext& c, gp<ObjectRecord> owner, const AnimRecord& slot) {
  // One draw from the shared random seed turns the whole ring. The angle comes from the seed's
  // upper half, masked to one turn.
  const int32_t start = static_cast<int32_t>((AdvanceRandomSeed(c) >> 16) & kAngleMask);
  const int32_t x = slot.x, y = SubWrap(slot.y.get(), kRingRise);
  if (!PlayerStateSet(c)) {
    for (int32_t k = 0; k < 4; ++k) {
      // Each quarter turn gets two bullets an eighth of a turn apart with different speeds. For k
      // = 1 they leave at start + 128 with speed -35 and at start + 192 with -38. The turn is part
      // of the angle given to Attack3COut, so each bullet starts on its own point of the circle.
      for (const auto& [turn, speed] : {std::pair<int32_t, int32_t>{0, -35}, {64, -38}}) {
        const int32_t angle = start + 128 * k + turn;
        const Attack3CPoint at = Attack3COut(c, x, y, kRingRadius, angle);
        FireAttack3CDirect(c, owner, {}, kRingKind, at.x, at.y, speed, angle);
      }
    }
    return;
  }
  for (int32_t k = 0; k < 32; ++k) {
    const int32_t angle = start + 16 * k;
    const Attack3CPoint at = Attack3COut(c, x, y, kRingRadius, angle);
    // Unlike the branch above, both requests of a spoke start from the same point, because the
    // position is worked out without the turn. The second is aimed 8 units further round, halfway
    // to the next spoke 16 units on.
    for (const auto& [turn, speed] : {std::pair<int32_t, int32_t>{0, -30}, {8, -35}}) {
      c.Call(sym::FireEnemyBulletVariant5, owner.address(), static_cast<uint32_t>(kRingKind), at.x, at.y,
             static_cast<uint32_t>(speed), static_cast<uint32_t>(angle + turn), 2u, static_cast<uint32_t>(-1), 0u);
    }
  }
}

// Nothing in this step ends the task, so the rings go on for as long as the task is left running.
uint32_t AttackTask3CRingWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return AttackTask3AWorkerFrame<Attack3CRingBlock>(c, owner, manager, handle,
                                                    [&](const TaskRun&, Attack3CRingBlock& b) {
                                                      const gp<Attack3CArea> area = Attack3CAreaOf(owner);
                                                      for (uint32_t i = 0; i < 2; ++i) {
                                                        be<int32_t>& latch = b.latch[i];
                                                        // The latch is cleared without looking at the
                                                        // animation, and the slot is passed over for that
                                                        // frame. A slot that stays in the phase thus fires
                                                        // on every second frame: fire, clear, fire. The two
                                                        // slots do not affect each other.
                                                        if (latch.get() != 0) {
                                                          latch = 0;
                                                          continue;
                                                        }
                                                        const AnimRecord& slot = area->slots[kFirstRingSlot + i];
                                                        if ((slot.frame.get() / 16) % 32 != kRingPhase) continue;
                                                        FireRing(c, owner, slot);
                                                        latch = 1;
                                                      }
                                                      return 1u;
                                                    });
}

// Parameter word 0 is the number of bursts. The player-state byte is read here for the opening
// counts, and read again by the worker as it runs.
uint32_t AttackTask3CTwinFanStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> p) {
  return StartSubTask<Attack3CTwinFanBlock>(c, owner, manager, handle, sym::AttackTask3CTwinFanWorker,
                                            [&](gp<Attack3CTwinFanBlock> block) {
                                              Attack3CTwinFanBlock& b = *block;
                                              const bool players = PlayerStateSet(c);
                                              FillSubTaskCounters(b.schedule, 2, 1, players ? 4 : 2);
                                              b.bursts_left = p[0].get();
                                              b.kind = 40;
                                              b.word_48 = 0;
                                              b.word_52 = 0;
                                              // A random first direction; the worker adds 1 after
                                              // each burst, so the bursts then turn alternate
                                              // ways.
                                              b.direction = static_cast<int32_t>(SubTaskRandomBit(c));
                                              b.word_64 = 2;
                                              b.aimed = 0;
                                              // The fan starts n / 2 spacings before the aim, so
                                              // an even count leans to the minus side. Twelve
                                              // bullets at 24 run from -144 to +120 around the
                                              // aim, and eight at 40 from -160 to +120.
                                              b.bullets = players ? 12 : 8;
                                              b.spacing = players ? 24 : 40;
                                            });
}

// The base build's worker, and the common build's (the unit burst, composite
// unit 3B's twin fan), which keeps the set byte's values and makes its
// requests at any height. The common build's speed word is its own module's
// bullet speed word, as the base build's is. The slowing countdown's reload
// (template word +16) with the byte set is the library's: the third
// character's twin fan reloads it with 2.
template <bool kCommon>
uint32_t AttackTask3CTwinFanWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   uint32_t) {
  // Each volley fires one fan from each of the twin guns, both turned by the same sweep. The block
  // carries the fan's growth from burst to burst, while the gun positions are read afresh from the
  // owner, so the guns follow the unit.
  return AttackTask3AWorkerFrame<Attack3CTwinFanBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, Attack3CTwinFanBlock& b) {
        const gp<Attack3CArea> area = Attack3CAreaOf(owner);
        return AttackTask3ABurstFrame(
            b.schedule,
            [&] {
              // A burst's sweep starts from 0.
              if (AttackTask3AFirstVolley(b.schedule)) b.sweep = 0;
              const int32_t left = SubWrap(area->x.get(), kTwinSide), right = AddWrap(area->x.get(), kTwinSide);
              const int32_t y = SubWrap(AddWrap(area->y.get(), area->y_shift.get()), kTwinRise);
              const int32_t left_aim = static_cast<int32_t>(SubTaskAim(c, owner, left, y));
              const int32_t right_aim = static_cast<int32_t>(SubTaskAim(c, owner, right, y));
              // The aims are kept for the whole task, not for one burst. Later bursts still fan
              // around the directions found on the first volley, even when the unit or its target
              // has moved since.
              if (b.aimed.get() == 0) {
                b.left_aim = left_aim;
                b.right_aim = right_aim;
                b.aimed = 1;
              }
              const int32_t n = b.bullets, s = b.spacing;
              const int32_t half = MulWrap(s, n / 2);
              const bool turned = (b.direction.get() & 1) != 0;
              const bool players = kCommon || PlayerStateSet(c);
              // Speeds are negative here, so the speed word is subtracted. With a word of 30 the
              // speed is -30, or -26 in a burst that turns the other way while the byte is clear.
              const int32_t speed = SubWrap(!players && turned ? 4 : 0, BulletSpeedWord(c));
              const int32_t sweep = turned ? SubWrap(0, b.sweep.get()) : b.sweep.get();
              // The values go by position: timed motion 1, speed step 1, step counter 16, the
              // reload, speed limit -1. The step is positive against a negative speed, in line
              // with a limit just short of zero.
              const Attack3CTemplate shape{1, 1, 16, players ? Build().composite_task_rules.twin_fan_step_reload : 3, -1};
              for (const auto& [x, aim] : {std::pair<int32_t, int32_t>{left, b.left_aim}, {right, b.right_aim}}) {
                for (int32_t j = 0; j < n; ++j) {
                  // With an aim of 100, eight bullets at 40 and a sweep of 0, half is 160 and the
                  // angles run from -60 to 220. Results below 0 are fine, as PlaceRequest cuts
                  // them to 16 bits.
                  const int32_t angle = AddWrap(AddWrap(SubWrap(aim, half), MulWrap(j, s)), sweep);
                  if (kCommon) {
                    PlaceRequest(c, owner, shape, b.kind, x, y, speed, angle);
                  } else {
                    FireAttack3CDirect(c, owner, shape, b.kind, x, y, speed, angle);
                  }
                }
              }
              // Raised after firing, so the first volley of a burst goes out unturned and the
              // third is turned by 2 units, or by -2 when the direction bit is set.
              b.sweep = AddWrap(b.sweep.get(), 1);
            },
            [&] {
              // A burst's end makes the next one denser. Twelve bullets at 24 become thirteen at
              // 23, which run evenly from -138 to +138, and the steps go from 4 to 6 with the byte
              // set.
              b.spacing = SubWrap(b.spacing.get(), 1);
              b.schedule.steps = AddWrap(b.schedule.steps.get(), kCommon || PlayerStateSet(c) ? 2 : 1);
              b.bullets = AddWrap(b.bullets.get(), 1);
              b.bursts_left = SubWrap(b.bursts_left.get(), 1);
              b.direction = AddWrap(b.direction.get(), 1);
              // The count is lowered before the test, so a parameter of 0 or less still gives one
              // burst, the same as 1.
              if (b.bursts_left.get() < 1) run.End();
            });
      });
}

// Parameter words: 0 the first wait, 1 the number of bursts, 2 the base speed, 3 the first value
// for the schedule's counters.
uint32_t AttackTask3CWingStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p) {
  return StartSubTask<Attack3CWingBlock>(c, owner, manager, handle, sym::AttackTask3CWingWorker,
                                         [&](gp<Attack3CWingBlock> block) {
                                           Attack3CWingBlock& b = *block;
                                           const bool players = PlayerStateSet(c);
                                           FillSubTaskCounters(b.schedule, p[3], 2, players ? 5 : 3);
                                           // Written after the shared fill so that the opening
                                           // wait comes from its own parameter word.
                                           b.schedule.wait = p[0].get();
                                           b.bursts_left = p[1].get();
                                           b.kind = 18;
                                           // A parameter of -30 gives -22 with the byte set and
                                           // -34 with it clear.
                                           b.speed = AddWrap(p[2].get(), players ? 8 : -4);
                                           b.start_speed = b.speed.get();
                                           b.side = static_cast<int32_t>(SubTaskRandomBit(c));
                                           // The first two bursts fire the main bullet alone,
                                           // since the pairs start at 0 and grow after every
                                           // second burst.
                                           b.growth_bursts = 2;
                                           b.pairs = 0;
                                         });
}

uint32_t AttackTask3CWingWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle, uint32_t) {
  return AttackTask3AWorkerFrame<Attack3CWingBlock>(
      c, owner, manager, handle, [&](const TaskRun& run, Attack3CWingBlock& b) {
        const gp<Attack3CArea> area = Attack3CAreaOf(owner);
        return AttackTask3ABurstFrame(
            b.schedule,
            [&] {
              const bool left = (b.side.get() & 1) != 0;
              const int32_t x = left ? SubWrap(area->x.get(), kWingSide) : AddWrap(area->x.get(), kWingSide);
              const int32_t y = SubWrap(area->y.get(), kWingRise);
              const int32_t aim = static_cast<int32_t>(SubTaskAim(c, owner, x, y));
              // Each gun has its own aim word, but the side changes only between bursts and the
              // first volley stores afresh. All volleys of a burst therefore keep one direction,
              // while x and y still follow the unit.
              be<int32_t>& stored = left ? b.left_aim : b.right_aim;
              if (AttackTask3AFirstVolley(b.schedule)) stored = aim;
              const int32_t a = stored;
              c.Call(sym::FireEnemyBulletChecked, owner.address(), static_cast<uint32_t>(b.kind.get()), x, y,
                     static_cast<uint32_t>(b.speed.get()), static_cast<uint32_t>(a), 0u);
              const bool players = PlayerStateSet(c);
              // The set byte doubles the pairs and halves their angle step. With one pair stored
              // and the byte clear, the single pair is turned by 32 units with 5 taken off the
              // speed. With it set there are two, turned by 16 and 32 with 4 and 8 taken off.
              const int32_t pairs = players ? MulWrap(2, b.pairs) : b.pairs.get();
              for (int32_t k = 1; k <= pairs; ++k) {
                const int32_t offset = (players ? 16 : 32) * k;
                const int32_t speed = SubWrap(b.speed.get(), (players ? 4 : 5) * k);
                const int32_t distance = kWingStep * k;
                // Adding 384 is a quarter turn back and adding 128 a quarter turn on, so the two
                // points lie on opposite sides of the line of fire. Each side's offset has the
                // matching sign, which makes the pair spread apart; swapping the signs would make
                // the paths cross.
                const Attack3CPoint first = Attack3COut(c, x, y, distance, a + 384);
                FireAttack3CDirect(c, owner, {}, b.kind, first.x, first.y, speed, a - offset);
                const Attack3CPoint second = Attack3COut(c, x, y, distance, a + 128);
                FireAttack3CDirect(c, owner, {}, b.kind, second.x, second.y, speed, a + offset);
              }
            },
            [&] {
              b.side = AddWrap(b.side.get(), 1);
              b.growth_bursts = SubWrap(b.growth_bursts.get(), 1);
              // Bursts 1 and 2 have no pairs, 3 and 4 have one, 5 and 6 have two. The steps rise
              // along with them, from 3 to 4 to 5 when the task started with the byte clear.
              if (b.growth_bursts.get() < 1) {
                b.growth_bursts = 2;
                b.schedule.steps = AddWrap(b.schedule.steps.get(), 1);
                b.pairs = AddWrap(b.pairs.get(), 1);
              }
              b.bursts_left = SubWrap(b.bursts_left.get(), 1);
              b.speed = b.start_speed.get();
              if (b.bursts_left.get() >= 1) return;
              // The last burst hands parts 1 and 2 back to their own routines.
              c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::PartSlot1Starter), 0u);
              c.Call<uint32_t>(sym::StartTask20, manager, c.Address(sym::PartSlot2Starter), 0u);
              run.End();
            });
      });
}

}  // namespace attack3c_bullets
}  // namespace

// The starter has a single version, so whichever worker is bound below begins with this block and
// its two cleared latches.
XRT_GUEST_ROUTINE(sym::AttackTask3CRingStarter, attack3c_bullets::AttackTask3CRingStarter);
// The common build's part ring burst stands in for the ring pair's worker.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3CRingWorker, &BuildDescriptor::common_attack_tasks,
                        &attack3c_bullets::AttackTask3CRingWorker, &PartRingBurstTask);
// The common build's unit burst and its starter take the twin fan's place.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3CTwinFanStarter, &BuildDescriptor::common_attack_tasks,
                        &attack3c_bullets::AttackTask3CTwinFanStarter, &StartUnitBurstTask);
// Starter and worker hang on the same build member and have to switch together, because the worker
// reads the block that the starter filled. Both of these workers read it as Attack3CTwinFanBlock,
// so the unit burst's starter must keep to that layout.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3CTwinFanWorker, &BuildDescriptor::common_attack_tasks,
                        &attack3c_bullets::AttackTask3CTwinFanWorker<false>,
                        &attack3c_bullets::AttackTask3CTwinFanWorker<true>);
// The common build's wing pair is composite unit 3B's split fan (the third
// character's without its side pairs).
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3CWingStarter, &BuildDescriptor::unit3b_tasks,
                        &attack3c_bullets::AttackTask3CWingStarter, &CompositeUnit3BSplitFanStarter);
// Chosen by the same member as the wing starter, so that a worker is not handed a block filled by
// the other pair's starter.
ORVANE_ROUTINE_VERSIONS(sym::AttackTask3CWingWorker, &BuildDescriptor::unit3b_tasks,
                        &attack3c_bullets::AttackTask3CWingWorker, &CompositeUnit3BSplitFanWorker);

}  // namespace orvane::module
