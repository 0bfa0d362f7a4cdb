// The common build's frame routines of four batch-2 family members. All four
// fly by speed and heading, keep an aim angle turned toward the player and
// fire aimed shots at intervals; they differ in how speed and heading change:
// E bursts and re-aims its heading a few times, H slows to a stop and comes
// back, J slows while firing and turns home in steps of 32, K is steered at
// the player while it fires single shots from ahead of itself.

#include "generated/module/build/routine_versions.h"
#include "generated/module/enemies/batch2_family.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/work_block_heap.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace {
namespace batch2_family_updates {

using xrt::kit::AddWrap;
using xrt::kit::MulWrap;
using xrt::kit::SubWrap;

constexpr uint32_t kShotOffsetEntries = 32;
constexpr int32_t kBurstGap = 4;
constexpr int32_t kAimTurn = 8, kSteerTurn = 4;
constexpr int32_t kKShotKind = 15, kKShotSpeed = 8, kKShotReach = 120;

struct Frame {
  GuestContext& c;
  gp<ObjectRecord> object;
  gp<Batch2FamilyWorkArea> w;

  int32_t Aim() const { return c.Call<int32_t>(sym::StartObjectMotion, object.address(), w->x.get(), w->y.get()); }
  int32_t Turn(int32_t target, int32_t current, int32_t step) const {
    return static_cast<int32_t>(c.Call<uint32_t>(sym::TurnAngleToward, target, current, step));
  }
  void TrackAim() const { w->aim = Turn(Aim(), w->aim.get(), kAimTurn); }
  bool Paused() const { return Word(c, sym::ModulePauseWord).get() != 0; }
  bool NoFire() const { return Word(c, sym::NoFireTimer).get() != 0; }
  uint32_t Rank() const { return Word(c, sym::Batch2FamilyShotRank).get(); }
  int32_t Interval() const { return SubWrap(38, static_cast<int32_t>((Rank() >> 3) & 0x0FFFFFFF)); }
  int32_t Sine(int32_t a) const { return static_cast<int32_t>(Word(c, sym::SineTable512, a & 511).get()); }

  // Moves by speed along the heading, drifting with the scroll of the
  // unit's layer (unless `scroll` is false).
  void Move(bool scroll = true) const {
    const int32_t heading = w->heading.get(), speed = w->speed.get();
    int32_t dx = MulWrap(Sine(heading), speed);
    if (scroll) dx = AddWrap(dx, GameBlock::Current(c).layer_step(w->scroll_layer.get()).get());
    w->x = AddWrap(w->x.get(), dx);
    w->y = AddWrap(w->y.get(), MulWrap(Sine(heading + 128), speed));
  }

  // An ordinary shot along `angle` from the gun point the angle picks,
  // only once the unit is below its stage's firing line.
  void FamilyShot(int32_t speed, int32_t angle) const {
    const GameBlock block = GameBlock::Current(c);
    const int32_t limit = static_cast<int32_t>(Word(c, sym::Batch2FamilyShotYLimits, block->stage.get()).get());
    if (w->y.get() <= limit) return;
    // An angle outside the circle would read past the gun points: it picks
    // the point of its place on the circle.
    const uint32_t index = static_cast<uint32_t>(angle / 16) & (kShotOffsetEntries - 1);
    const int32_t dx = static_cast<int32_t>(Word(c, sym::Batch2FamilyShotOffsets, 2 * index).get());
    const int32_t dy = static_cast<int32_t>(Word(c, sym::Batch2FamilyShotOffsets, 2 * index + 1).get());
    c.Call(sym::Batch2FamilyFireShot, w.address(), object.address(), AddWrap(w->x.get(), dx),
           AddWrap(w->y.get(), dy), speed, angle);
  }
};

gp<Batch2FamilyWorkArea> WorkOf(gp<ObjectRecord> object) {
  return gp<Batch2FamilyWorkArea>(WorkBlocksOf(object.address())->address.get());
}

bool Lives(const Frame& f) {
  return f.c.Call<uint32_t>(sym::Batch2FamilyFrameCheck, f.object.address(), f.w.address()) != 0;
}

}  // namespace batch2_family_updates
}  // namespace

// Bursts of shots four frames apart along the tracked aim; between bursts
// it tracks the player and re-aims its heading a few times.
void Batch2EnemyEUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace batch2_family_updates;
  const Frame f{c, object, WorkOf(object)};
  Batch2FamilyWorkArea& w = *f.w;
  if (!Lives(f) || f.Paused()) return;
  f.Move();
  if (w.heading.get() >= 512) w.aiming = 1;
  if (w.aim_turns.get() != 0 && w.aiming.get() != 0) {
    w.turn_countdown = SubWrap(w.turn_countdown.get(), 1);
    if (w.turn_countdown.get() < 0) {
      w.aim_turns = SubWrap(w.aim_turns.get(), 1);
      w.turn_countdown = w.turn_reload.get();
      w.heading = f.Turn(f.Aim(), w.heading.get(), kAimTurn);
    }
  }
  if (w.aiming.get() != 0) f.TrackAim();
  if (w.no_shot.get() != 0) return;
  w.shot_countdown = SubWrap(w.shot_countdown.get(), 1);
  if (w.shot_countdown.get() > 0) return;
  w.aiming = 0;
  w.shot_countdown = kBurstGap;
  f.FamilyShot(12, w.aim.get());
  w.burst_shots = SubWrap(w.burst_shots.get(), 1);
  if (w.burst_shots.get() > 0) return;
  w.burst_shots = w.play_mode.get() != 0 ? 2 : 1;
  w.aiming = 1;
  w.shot_countdown = f.Interval();
}

// Fires at intervals in both phases; slows to a stop, turns to its return
// heading, waits and speeds up again to 64.
void Batch2EnemyHUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace batch2_family_updates;
  const Frame f{c, object, WorkOf(object)};
  Batch2FamilyWorkArea& w = *f.w;
  if (!Lives(f) || f.Paused()) return;
  f.Move();
  if (w.no_shot.get() == 0) {
    w.shot_countdown = SubWrap(w.shot_countdown.get(), 1);
    if (w.shot_countdown.get() <= 0) {
      w.shot_countdown = f.Interval();
      const int32_t a = f.Aim();
      if (a >= 0 && !f.NoFire()) f.FamilyShot(6, a);
    }
  }
  if (w.phase.get() == 0) {
    w.speed_countdown = SubWrap(w.speed_countdown.get(), 1);
    if (w.speed_countdown.get() < 0) {
      w.speed = SubWrap(w.speed.get(), 2);
      w.speed_countdown = w.speed_reload.get();
      if (w.speed.get() <= 0) {
        w.speed = 0;
        w.heading = w.return_heading.get();
        w.member_word_40 = 48;
        w.turn_countdown = 48;
        w.speed_countdown = 0;
        w.speed_reload = 2;
        w.shot_countdown = 8;
        w.phase = 1;
      }
    }
  } else if (w.turn_countdown.get() != 0) {
    w.turn_countdown = SubWrap(w.turn_countdown.get(), 1);
  } else if (w.speed.get() != 64) {
    w.speed_countdown = SubWrap(w.speed_countdown.get(), 1);
    if (w.speed_countdown.get() < 0) {
      w.speed_countdown = w.speed_reload.get();
      w.speed = AddWrap(w.speed.get(), 4);
    }
  }
  f.TrackAim();
}

// Slows to a stop while aiming and firing, then speeds up to 56 turning
// home in steps of 32 without firing.
void Batch2EnemyJUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace batch2_family_updates;
  const Frame f{c, object, WorkOf(object)};
  Batch2FamilyWorkArea& w = *f.w;
  if (!Lives(f) || f.Paused()) return;
  const int32_t h0 = w.heading.get();
  f.Move();
  if (w.phase.get() == 0) {
    if (w.speed.get() != 0) {
      w.speed_countdown = SubWrap(w.speed_countdown.get(), 1);
      if (w.speed_countdown.get() < 0) {
        w.speed = SubWrap(w.speed.get(), 2);
        w.speed_countdown = w.speed_reload.get();
        if (w.speed.get() <= 0) {
          w.speed = 0;
          w.speed_reload = 3;
          w.shot_countdown = 16;
          w.heading = w.aim.get();
          w.turn_countdown = 48;
          if (w.return_heading.get() != w.aim.get()) {
            w.turn_step = w.return_heading.get() > w.aim.get() ? 32 : -32;
          }
        }
      }
    }
    f.TrackAim();
    if (w.speed.get() == 0) {
      w.phase = 1;
      return;
    }
    if (w.no_shot.get() != 0) return;
    w.shot_countdown = SubWrap(w.shot_countdown.get(), 1);
    if (w.shot_countdown.get() >= 0) return;
    w.shot_countdown = f.Interval();
    const int32_t a = f.Aim();
    if (a < 0 || f.NoFire()) return;
    f.FamilyShot(12, a);
    return;
  }
  if (w.speed.get() < 56) {
    w.speed_countdown = SubWrap(w.speed_countdown.get(), 1);
    if (w.speed_countdown.get() < 0) {
      w.speed = AddWrap(w.speed.get(), 2);
      w.speed_countdown = w.speed_reload.get();
    }
  }
  if (w.aiming.get() != 0) return;
  w.turn_countdown = SubWrap(w.turn_countdown.get(), 1);
  if (w.turn_countdown.get() >= 0) return;
  w.heading = AddWrap(h0, w.turn_step.get()) & 0x1E0;
  w.aim = w.heading.get();
  w.turn_countdown = w.turn_reload.get();
  if (w.return_heading.get() == w.heading.get()) w.aiming = 1;
}

// Steered toward the player a few units at a time while it has turns left,
// firing single aimed shots from 120 units ahead of itself.
void Batch2EnemyKUpdate(GuestContext& c, gp<ObjectRecord> object) {
  using namespace batch2_family_updates;
  const Frame f{c, object, WorkOf(object)};
  Batch2FamilyWorkArea& w = *f.w;
  if (!Lives(f)) return;
  f.Move(!f.Paused());
  w.aim = w.heading.get();
  if (w.aiming.get() == 0 || w.aim_turns.get() == 0) return;
  w.turn_countdown = SubWrap(w.turn_countdown.get(), 1);
  if (w.turn_countdown.get() < 0) {
    w.turn_countdown = w.turn_reload.get();
    w.heading = f.Turn(f.Aim(), w.heading.get(), kSteerTurn);
    if (w.aim_turns.get() > 0) w.aim_turns = w.aim_turns.get() - 1;
  }
  if (w.no_shot.get() != 0) return;
  w.shot_countdown = SubWrap(w.shot_countdown.get(), 1);
  if (w.shot_countdown.get() >= 0) return;
  w.shot_countdown =
      SubWrap(132, static_cast<int32_t>((static_cast<uint32_t>(MulWrap(3, static_cast<int32_t>(f.Rank()))) >> 3) &
                                        0x0FFFFFFF));
  const int32_t a = f.Aim();
  if (a < 0 || f.NoFire()) return;
  const GameBlock block = GameBlock::Current(c);
  if (w.y.get() <= static_cast<int32_t>(Word(c, sym::Batch2FamilyShotYLimits, block->stage.get()).get())) return;
  const bool marked = w.play_mode.get() != 0;
  const PoolShot shot{kKShotKind, AddWrap(w.x.get(), MulWrap(f.Sine(a), kKShotReach)),
                      AddWrap(w.y.get(), MulWrap(f.Sine(a + 128), kKShotReach)),
                      marked ? Build().batch2_k_marked_shot_speed : kKShotSpeed, a};
  if (marked) {
    TakeOwnedPoolShot(c, object.address(), shot, CarryWords(3, 24));
  } else {
    TakeOwnedPoolShot(c, object.address(), shot);
  }
}

}  // namespace orvane::module
