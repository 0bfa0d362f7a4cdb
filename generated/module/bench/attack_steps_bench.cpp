// One frame of the module's ten task managers with 30 running attack steps
// each, against the same walk written as plain host code over host
// structures. Every manager runs the same mix in its 30-record pool: four
// snipe-then-streams already streaming, two of each centred-fan member, ten
// orbit pairs, ten spin entries and two of G4's main-gun streams. The firing
// services and the aim are host doubles on the guest side and plain calls
// on the host side; both sides must make the same shots in the same order.
//
// The steps are started and run into their long phases once; every
// kWindow frames both sides go back to that set-up, so that no step ends
// while it is timed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <vector>

#include "generated/module/bench/first_build.h"
#include "generated/module/bench/game_sine.h"
#include "generated/module/bench/recorded_sprites.h"
#include "generated/module/composites/g4.h"
#include "generated/module/enemies/type_1a10.h"
#include "generated/module/enemies/type_1a3.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "generated/module/objects/task_manager.h"
#include "xrt/guest/memory.h"
#include "xrt/kit/args.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

constexpr uint32_t kManagers = kTaskManagerCount;
constexpr uint32_t kStepsPerManager = 30;
constexpr int kWindow = 400;         // frames before both sides go back to the set-up
constexpr int kStreamWarmUp = 1115;  // frames until the snipes stream

enum class Step : uint8_t { kSnipe, kFansA, kFansB, kOrbit, kSpin, kG4Stream };
// The pool's mix after the four snipes, in start order.
constexpr Step kLaterSteps[] = {
    Step::kFansA, Step::kFansB, Step::kFansA, Step::kFansB, Step::kG4Stream, Step::kG4Stream, Step::kOrbit,
    Step::kSpin,  Step::kOrbit, Step::kSpin,  Step::kOrbit, Step::kSpin,     Step::kOrbit,    Step::kSpin,
    Step::kOrbit, Step::kSpin,  Step::kOrbit, Step::kSpin,  Step::kOrbit,    Step::kSpin,     Step::kOrbit,
    Step::kSpin,  Step::kOrbit, Step::kSpin,  Step::kOrbit, Step::kSpin};
// The four snipes and these 26 steps fill the 30-record pool exactly. HostFrame later pairs entry
// i of the start order with record i, so a change to the mix has to keep this sum.
static_assert(4 + std::size(kLaterSteps) == kStepsPerManager);

// The owner's points, different per manager: gun point k at
// (60 + 8 k + m, 180 + 3 k + 2 m) pixels.
int32_t PointX(uint32_t m, uint32_t k) { return static_cast<int32_t>(60 + 8 * k + m) << 16; }
// Coordinates are 16.16 fixed point. Manager 1, gun point 2 lies at x = 60 + 16 + 1 = 77 and y =
// 180 + 6 + 2 = 188, both shifted left by 16.
int32_t PointY(uint32_t m, uint32_t k) { return static_cast<int32_t>(180 + 3 * k + 2 * m) << 16; }

// The aim both sides' firing services give.
uint32_t HostAim(int32_t x, int32_t y) { return static_cast<uint32_t>(3 * (x >> 16) + (y >> 16)) & 511; }

// A call of a firing service: which, and the words that set the bullet.
struct ShotMade {
  // The defaulted comparison covers every word, so a recorder and its host counterpart must put
  // the same value, usually 0, in the words their service does not use.
  uint32_t service;
  int32_t kind, x, y, speed, direction, a, b, w1, w2;
  bool operator==(const ShotMade&) const = default;
};
enum Service : uint32_t { kBullet, kBulletAlt, kBulletKind2, kBulletChecked, kOrbitEmitter };

// --- the guest frame -------------------------------------------------------

std::vector<ShotMade> g_guest_shots;

// The base is needed as well as the registers because PowerPC passes integer arguments beyond the
// eighth in memory.
int32_t R(PPCContext& ctx, uint8_t* base, unsigned i) {
  return static_cast<int32_t>(xrt::kit::detail::ReadPosition(ctx, base, i));
}
void RecordBullet(PPCContext& ctx, uint8_t* b) {
  g_guest_shots.push_back({kBullet, R(ctx, b, 1), R(ctx, b, 2), R(ctx, b, 3), R(ctx, b, 4), R(ctx, b, 5), R(ctx, b, 6),
                           R(ctx, b, 7), R(ctx, b, 8), 0});
}
void RecordBulletAlt(PPCContext& ctx, uint8_t* b) {
  g_guest_shots.push_back({kBulletAlt, R(ctx, b, 1), R(ctx, b, 2), R(ctx, b, 3), R(ctx, b, 4), R(ctx, b, 5),
                           R(ctx, b, 6), R(ctx, b, 7), R(ctx, b, 8), R(ctx, b, 9)});
}
void RecordBulletKind2(PPCContext& ctx, uint8_t* b) {
  // This argument is the address of a guest record, not a value. The words at 28 and 68 are read
  // during the call, while the caller's record still holds them; the host side supplies its marker
  // flag and phase in their place.
  const uint32_t record = static_cast<uint32_t>(R(ctx, b, 8));
  g_guest_shots.push_back({kBulletKind2, R(ctx, b, 1), R(ctx, b, 2), R(ctx, b, 3), R(ctx, b, 4), R(ctx, b, 5),
                           R(ctx, b, 6), R(ctx, b, 7), xrt::LoadBE<int32_t>(b, record + 28),
                           xrt::LoadBE<int32_t>(b, record + 68)});
}
void RecordBulletChecked(PPCContext& ctx, uint8_t* b) {
  g_guest_shots.push_back(
      {kBulletChecked, R(ctx, b, 1), R(ctx, b, 2), R(ctx, b, 3), R(ctx, b, 4), R(ctx, b, 5), R(ctx, b, 6), 0, 0, 0});
}
void RecordOrbitEmitter(PPCContext& ctx, uint8_t* b) {
  g_guest_shots.push_back({kOrbitEmitter, R(ctx, b, 1), R(ctx, b, 2), R(ctx, b, 3), R(ctx, b, 4), R(ctx, b, 5),
                           R(ctx, b, 6), R(ctx, b, 7), 0, 0});
}
// The pixel parts give the angle, wrapped to 512 steps: x 309 and y 288 give 3 * 309 + 288 = 1215,
// and 1215 & 511 = 193. Using HostAim itself keeps both sides' aims equal.
void Aim(PPCContext& ctx, uint8_t*) { ctx.r3 = HostAim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)); }

// The default branch stands for the G4 stream, so a new Step value without its own case would
// start that stream.
CodeSymbol StarterOf(Step s) {
  switch (s) {
    case Step::kSnipe:
      return sym::StartSnipeThenStream;
    case Step::kFansA:
      return sym::StartCenteredFansA;
    case Step::kFansB:
      return sym::StartCenteredFansB;
    case Step::kOrbit:
      return sym::StartOrbitPairs;
    case Step::kSpin:
      return sym::StartSpinEntries;
    default:
      return sym::StartMainGunStreamG4;
  }
}

class GuestFrame {
 public:
  // The doubles, the game block and the sine table are in place before the first Frame. The snipes
  // start first and are run into streaming, then the other 26 steps are added and given one frame
  // to start, and that state is saved.
  GuestFrame() {
    GuestContext c = Context();
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBullet), &RecordBullet);
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBulletAlt), &RecordBulletAlt);
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBulletKind2), &RecordBulletKind2);
    space_.code().RegisterFunction(c.Address(sym::FireEnemyBulletChecked), &RecordBulletChecked);
    space_.code().RegisterFunction(c.Address(sym::AddWorkArrayARecord), &RecordOrbitEmitter);
    space_.code().RegisterFunction(c.Address(sym::AimAtTargetPlayer), &Aim);
    // The part animations and the fade the steps start are not timed here.
    space_.code().RegisterFunction(c.Address(sym::StartTask20), &bench::ReturnsZero);
    const GameBlock game(space_.Alloc(4096));
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = game.address();
    // With this set, the steps may fire without a further condition on the players; the host's
    // fire_anywhere_ holds the same 1.
    game->fire_anywhere = 1;
    bench::FillGameSineTable(c);
    for (uint32_t m = 0; m < kManagers; ++m) {
      const gp<ObjectRecord> o(c.Address(sym::ObjectTable) + m * kObjectRecordSize);
      o->active = 1;
      o->preferred_player = m & 1;
      const uint32_t work = space_.Alloc(sizeof(Type1a3Work));
      o->work_address = work;
      works_[m] = work;
      // The work area and the object refer to each other, so both addresses are written before a
      // step runs.
      gp<Type1a3Work>(work)->object = o.address();
      // The anchors are filled as one array starting at part17, which relies on part17 being the
      // first point and on the structure holding nothing but points.
      Type1a10Point* points = &Type1a10WorkOf(o)->Tail().anchors.part17;
      for (uint32_t k = 0; k < sizeof(Type1a11Anchors) / sizeof(Type1a10Point); ++k) {
        points[k].x = PointX(m, k);
        points[k].y = PointY(m, k);
      }
      objects_[m] = o.address();
      managers_[m] = c.Call<uint32_t>(sym::InitTaskManager, o.address(), 0u);
      for (int i = 0; i < 4; ++i) StartStep(m, Step::kSnipe);
    }
    for (int f = 0; f < kStreamWarmUp; ++f) Frame();
    for (uint32_t m = 0; m < kManagers; ++m) {
      // Started only now, these steps are near their beginning when the state is saved, while the
      // snipes already have the warm-up behind them.
      for (Step s : kLaterSteps) StartStep(m, s);
      // G4's main gun fires from the first point of its trail.
      LayoutTrailSegment& p0 = CompositeEnemyG4Of(gp<ObjectRecord>(objects_[m]))->layout.segments[0];
      p0.x = PointX(m, 30);
      p0.y = PointY(m, 30);
      p0.direction = 200 + m;
    }
    Frame();  // the starters
    for (uint32_t m = 0; m < kManagers; ++m) {
      const gp<TaskManager> manager(managers_[m]);
      // All 30 records must be live and own a memory block, because HostFrame reads the block of
      // every one of them. A step that failed to start would otherwise be loaded from address 0.
      for (const TaskRecord& r : manager->pool30) {
        if (r.state.get() == 0 || r.memory.address.get() == 0) throw std::runtime_error("a step did not start");
      }
    }
    Save();
  }

  void Run() {
    // The check comes before the frame, so frames 0 to 399 run from one set-up and the next call
    // first copies it back. HostFrame::Run resets at the same point, which keeps the two in step.
    if (frame_ == kWindow) Restore();
    // Clearing keeps the vector's capacity, so once it has grown to the busiest frame, recording
    // needs no more allocation.
    g_guest_shots.clear();
    Frame();
    ++frame_;
  }
  const std::vector<ShotMade>& Shots() const { return g_guest_shots; }

  uint32_t Object(uint32_t m) const { return objects_[m]; }
  uint32_t Manager(uint32_t m) const { return managers_[m]; }

 private:
  GuestContext Context() { return space_.Context(); }
  void StartStep(uint32_t m, Step s) {
    GuestContext c = Context();
    // The start order is the only note of which kind of step a record holds; HostFrame reads it to
    // pick the block layout.
    order_[m].push_back(s);
    c.Call<uint32_t>(sym::StartTask30, managers_[m], c.Address(StarterOf(s)), 0u);
  }
  void Frame() {
    GuestContext c = Context();
    // Managers run in index order, and the shots are compared as a sequence, so the host has to
    // walk them in the same order.
    for (uint32_t m = 0; m < kManagers; ++m) c.Call(sym::RunTasks, objects_[m], managers_[m]);
  }
  // What the steps change: the managers, the task memory, the owners and
  // their work areas.
  struct Region {
    uint32_t address, size;
    std::vector<uint8_t> bytes;
  };
  // The region list is built first and filled afterwards. State that a step changes outside these
  // regions would survive Restore, and the guest's shots would then drift from the host's in the
  // next window.
  void Save() {
    GuestContext c = Context();
    regions_.push_back({c.Address(sym::TaskManagerArray), 88480, {}});
    regions_.push_back({c.Address(sym::TaskMemoryHeap), 25600, {}});
    for (uint32_t m = 0; m < kManagers; ++m) {
      regions_.push_back({objects_[m], kObjectRecordSize, {}});
      regions_.push_back({works_[m], sizeof(Type1a3Work), {}});
    }
    for (Region& r : regions_) {
      r.bytes.resize(r.size);
      std::memcpy(r.bytes.data(), space_.base() + r.address, r.size);
    }
  }
  void Restore() {
    // Raw guest bytes go back to the addresses they came from, so neither byte order nor the guest
    // pointers inside them need any treatment.
    for (const Region& r : regions_) std::memcpy(space_.base() + r.address, r.bytes.data(), r.size);
    frame_ = 0;
  }

  // Declared ahead of the other members, the guest space exists before the constructor body
  // allocates from it.
  xrt::testkit::BenchGuestSpace space_{ThisImage(), bench::FirstBuildImage()};
  uint32_t objects_[kManagers] = {}, managers_[kManagers] = {}, works_[kManagers] = {};
  std::vector<Step> order_[kManagers];
  std::vector<Region> regions_;
  int frame_ = 0;

 public:
  const std::vector<Step>& Order(uint32_t m) const { return order_[m]; }
};

// --- the host frame --------------------------------------------------------

struct HostPoint {
  int32_t x, y;
};
struct HostOwner {
  uint32_t target;
  HostPoint gun_c, gun_d, gun_p, orbit;  // main gun, sub-gun base, stream gun, orbit centre
  HostPoint g4_point;
  int32_t g4_direction;
  int32_t fire_hold;
  uint32_t glow_switch, glow_selector;
};
// The main-gun block shared by both fan members. Countdowns are tested after the decrement, so an
// interval of n gives a shot every n + 1 frames, and shots_left running from wave_length down to 0
// gives wave_length + 1 shots.
struct HostFanMain {
  int32_t countdown, interval, wave_pause, shots_left, wave_length, waves_left, series_waves, series_left;
  int32_t fan_base, kind, speed, next_speed, word_a, word_b, fan_step;
};
// Member A has no growth word and member B no sub_a or sub_b; Load sets the ones a member lacks to
// 0.
struct HostFans {
  HostFanMain m;
  int32_t growth;
  int32_t sub_countdown, sub_left, sub_direction, sub_step, sub_a, sub_b;
};
struct HostSnipe {
  int32_t countdown, series_pause, interval, shots_left, wave_length, waves_left, series_waves, direction;
  int32_t speed, word_a2, streaming, stream_countdown, stream_interval, marker, marker_reload, stream_speed;
  int32_t word_b, phase_countdown, phase;
};
struct HostOrbit {
  int32_t countdown, interval, volleys_left, speed_steps, opening, speed, angle, angle_step, word_a, word_b, aiming;
};
struct HostSpin {
  int32_t countdown, direction, turn, fade;
};
struct HostStream {
  int32_t step_countdown, step_interval, steps_left, steps, direction, speed, speed_reload;
  uint16_t request;
};
// kind tells which union member is valid, and RunStep selects by it. The members are plain
// integers, so whole arrays of steps can be saved and restored with memcpy.
struct HostStep {
  Step kind;
  union {
    HostFans fans;
    HostSnipe snipe;
    HostOrbit orbit;
    HostSpin spin;
    HostStream stream;
  };
};

// The host side's task records: the walk goes over every pool as the
// guest's does, and a step finds its block by its handle.
struct HostRecord {
  // State 0 marks a free or ended record. The block pointer leads into HostFrame's steps_ array
  // and does not own it.
  uint16_t handle, state;
  HostStep* block;
};
struct HostManager {
  HostRecord pool5[5], pool30[kStepsPerManager], pool20[20];
};

using HostShotRoutine = void (*)(std::vector<ShotMade>&, const ShotMade&);
using HostAimRoutine = uint32_t (*)(int32_t, int32_t);
using HostPartRoutine = void (*)(uint32_t);
void HostShot(std::vector<ShotMade>& shots, const ShotMade& shot) { shots.push_back(shot); }
// The counterpart of the guest's StartTask20 double: the call is made, but no work follows.
void HostPartTask(uint32_t) {}

class HostFrame {
 public:
  // Both sides start from the guest side's set-up.
  explicit HostFrame(const GuestFrame& guest = xrt::testkit::TheSide<GuestFrame>()) {
    // This reads live guest memory, so it has to happen while the guest still stands at its saved
    // set-up, before its first Run. Later, the two sides would start from different frames.
    for (uint32_t m = 0; m < kManagers; ++m) {
      const gp<ObjectRecord> o(guest.Object(m));
      const Type1a10Work& w = *Type1a10WorkOf(o);
      HostOwner& h = owners_[m];
      h.target = o->preferred_player;
      h.gun_c = {w.Tail().anchors.part5_tip.x, w.Tail().anchors.part5_tip.y};
      h.gun_d = {w.Tail().anchors.part6.x, w.Tail().anchors.part6.y};
      h.gun_p = {w.Tail().anchors.part20.x, w.Tail().anchors.part20.y};
      h.orbit = {w.Tail().anchors.head.x, w.Tail().anchors.head.y};
      const LayoutTrailSegment& p0 = CompositeEnemyG4Of(o)->layout.segments[0];
      h.g4_point = {p0.x, p0.y};
      h.g4_direction = static_cast<int32_t>(p0.direction.get());
      h.fire_hold = Type1a3WorkOf(o.address())->fire_hold;
      h.glow_switch = w.Tail().glow_switch;
      h.glow_selector = w.Tail().glow_selector;
      const gp<TaskManager> manager(guest.Manager(m));
      for (uint32_t i = 0; i < kStepsPerManager; ++i) {
        // Entry i of the start order is matched with record i of the pool. If a step sat in
        // another slot, its block would be read with the wrong layout.
        steps_[m][i] = Load(guest.Order(m)[i], manager->pool30[i].memory.address.get());
        managers_[m].pool30[i] = {manager->pool30[i].handle, 1, &steps_[m][i]};
      }
    }
    // The table is held as host integers, taken from the same function that gives the game's sine
    // values.
    for (uint32_t a = 0; a < 512; ++a) sine_[a] = bench::GameSineValue(a);
    // Copies are taken once everything is loaded. The saved records still point into steps_, so a
    // restore must refill steps_ in place and not switch to the saved array.
    saved_owners_ = owners_;
    saved_managers_ = managers_;
    std::memcpy(saved_steps_, steps_, sizeof(steps_));
  }

  void Run() {
    if (frame_ == kWindow) {
      owners_ = saved_owners_;
      managers_ = saved_managers_;
      std::memcpy(steps_, saved_steps_, sizeof(steps_));
      frame_ = 0;
    }
    shots_.clear();
    for (uint32_t m = 0; m < kManagers; ++m) {
      HostManager& manager = managers_[m];
      // The 5- and 20-record pools hold no running step here; they are walked because the guest's
      // task runner goes over them too.
      for (const HostRecord& r : manager.pool5) {
        if (r.state != 0) RunStep(owners_[m], manager, r.handle);
      }
      for (const HostRecord& r : manager.pool30) {
        if (r.state != 0) RunStep(owners_[m], manager, r.handle);
      }
      for (const HostRecord& r : manager.pool20) {
        if (r.state != 0) RunStep(owners_[m], manager, r.handle);
      }
    }
    ++frame_;
  }
  const std::vector<ShotMade>& Shots() const { return shots_; }

 private:
  // Reads one big-endian word of a step's guest block and gives it in host order.
  static int32_t W(uint32_t block, uint32_t offset) { return gp<be<int32_t>>(block + offset)->get(); }
  // The offsets follow the field order of each host structure, not an unbroken run: words the host
  // code does not use are left out. A field moved in a structure needs its offset moved here as
  // well.
  static HostStep Load(Step kind, uint32_t b) {
    HostStep s{};
    s.kind = kind;
    switch (kind) {
      case Step::kSnipe:
        s.snipe = {W(b, 0),  W(b, 4),  W(b, 8),  W(b, 12), W(b, 16), W(b, 20), W(b, 24), W(b, 28), W(b, 36), W(b, 40),
                   W(b, 44), W(b, 48), W(b, 56), W(b, 64), W(b, 68), W(b, 72), W(b, 80), W(b, 84), W(b, 88)};
        break;
      case Step::kFansA:
      case Step::kFansB: {
        HostFanMain m{W(b, 0),  W(b, 4),  W(b, 8),  W(b, 16), W(b, 20), W(b, 24), W(b, 28), W(b, 32),
                      W(b, 36), W(b, 40), W(b, 44), W(b, 48), W(b, 52), W(b, 56), W(b, 60)};
        // The members differ after the shared block: A's sub-gun countdown is at 68 and its shot
        // count at 76, while B has its growth word at 64 and those two at 72 and 80.
        if (kind == Step::kFansA) {
          s.fans = {m, 0, W(b, 68), W(b, 76), W(b, 80), W(b, 84), W(b, 88), W(b, 92)};
        } else {
          s.fans = {m, W(b, 64), W(b, 72), W(b, 80), W(b, 84), W(b, 88), 0, 0};
        }
        break;
      }
      case Step::kOrbit:
        s.orbit = {W(b, 0),  W(b, 4),  W(b, 8),  W(b, 12), W(b, 16), W(b, 20),
                   W(b, 24), W(b, 28), W(b, 32), W(b, 36), W(b, 40)};
        break;
      case Step::kSpin:
        s.spin = {W(b, 0), W(b, 4), W(b, 8), W(b, 12)};
        break;
      case Step::kG4Stream:
        s.stream = {W(b, 8), W(b, 12), W(b, 16), W(b, 20), W(b, 36), W(b, 80), W(b, 84), 0};
        break;
    }
    return s;
  }

  // A linear search that passes over ended records, so handles need to be unique only among the
  // running ones. The record in slot 29 costs up to 30 comparisons.
  static HostRecord* Find(HostManager& manager, uint16_t handle) {
    for (HostRecord& r : manager.pool30) {
      if (r.state != 0 && r.handle == handle) return &r;
    }
    return nullptr;
  }
  void RunStep(HostOwner& o, HostManager& manager, uint16_t handle) {
    HostRecord* r = Find(manager, handle);
    if (r == nullptr) return;
    HostStep& s = *r->block;
    bool running = true;
    switch (s.kind) {
      case Step::kSnipe:
        Snipe(o, s.snipe);
        break;
      case Step::kFansA:
        running = FansA(o, s.fans);
        break;
      case Step::kFansB:
        running = FansB(o, s.fans);
        break;
      case Step::kOrbit:
        running = Orbit(o, s.orbit);
        break;
      case Step::kSpin:
        Spin(o, s.spin);
        break;
      case Step::kG4Stream:
        running = Stream(o, s.stream);
        break;
    }
    // An ended step keeps its block but is skipped from the next frame on, until the window's
    // restore brings its state back.
    if (!running) r->state = 0;
  }

  bool Players() const { return fire_anywhere_ != 0; }
  // Switches between targets 0 and 1: from 0 the unsigned subtraction wraps and the mask leaves 1,
  // and from 1 it gives 0.
  void Flip(HostOwner& o) { o.target = (o.target - 1) & 1; }
  void Fire(int32_t kind, HostPoint p, int32_t speed, int32_t direction, int32_t a, int32_t b, int32_t extra) {
    shot_(shots_, {kBullet, kind, p.x, p.y, speed, direction, a, b, extra, 0});
  }

  void MainGun(HostOwner& o, HostFans& f, bool member_a) {
    HostFanMain& m = f.m;
    if (m.series_left < 0 || --m.countdown >= 0) return;
    m.countdown = m.interval;
    // Only the first shot of a wave aims, and the base is set back by half the fan so that the aim
    // lies in its middle. With aim 100, step 8 and length 4 the base is 100 - 16 = 84, and the
    // shots go out at 116, 108, 100, 92 and 84.
    if (m.shots_left == m.wave_length) {
      m.fan_base = static_cast<int32_t>(aim_(o.gun_c.x, o.gun_c.y)) - m.fan_step * m.wave_length / 2;
    }
    const int32_t direction = m.fan_base + m.fan_step * m.shots_left;
    if (Players()) Fire(m.kind, o.gun_c, m.speed, direction, m.word_a, m.word_b, 0);
    if (--m.shots_left >= 0) return;
    Flip(o);
    --m.waves_left;
    m.shots_left = m.wave_length;
    m.countdown = m.wave_pause;
    // The reversed step makes the next wave sweep the other way.
    m.fan_step = -m.fan_step;
    if (member_a) {
      m.speed = m.next_speed;
    } else {
      // Member B gets one faster with each wave, where A takes next_speed as it stands. Its growth
      // changes sign together with fan_step, so the two keep the sign relation they started with
      // when growth is added at the end of a series.
      m.speed = ++m.next_speed;
      f.growth = -f.growth;
    }
    if (m.waves_left >= 0) return;
    if (member_a) {
      // Each series is harder up to a limit: lengths starting at 4 go 9, 14, 19, 24, 29 and stay
      // there.
      m.wave_length = std::min(m.wave_length + 5, 29);
      m.word_a = std::min(m.word_a + 1, 19);
      m.word_b = std::max(m.word_b - 2, 4);
    } else {
      m.wave_length = std::min(m.wave_length + 2, 9);
      m.fan_step += f.growth;
      m.word_a = std::min(m.word_a + 4, 19);
      m.word_b = std::max(m.word_b - 2, 5);
    }
    // Reloaded a second time because wave_length has just changed. With the old count the first
    // shot would not equal wave_length, and the wave would go out without a new aim.
    m.shots_left = m.wave_length;
    m.waves_left = m.series_waves;
    m.countdown = 16;
    --m.wave_pause;
    --m.series_left;
  }
  bool FansA(HostOwner& o, HostFans& f) {
    // The sub-gun runs on its own countdown beside the main gun: twelve shots five frames apart,
    // then 49 frames to the next volley. The step ends only at the close of a volley, once the
    // main gun has used up its series.
    if (--f.sub_countdown < 0) {
      f.sub_countdown = 4;
      // 0x180000 is 24 pixels in 16.16, added to the sub-gun's y before both the aim and the shot.
      const HostPoint d{o.gun_d.x, o.gun_d.y + 0x180000};
      const int32_t left = f.sub_left;
      if (left == 11) {
        f.sub_direction = static_cast<int32_t>(aim_(d.x, d.y));
      } else {
        // Four shots swing one way and the remaining seven swing back past the aim. With aim 100
        // and step 8 the directions rise to 132 at count 7 and then fall to 76 at count 0.
        f.sub_direction += left < 7 ? -f.sub_step : f.sub_step;
      }
      // The speed word goes from 2 * (-8 - 11) = -38 on the first shot to -16 on the last. The
      // direction has moved on already, even when the shot is withheld.
      if (Players()) Fire(15, d, 2 * (-8 - left), f.sub_direction, f.sub_a, f.sub_b, 1);
      if (--f.sub_left < 0) {
        f.sub_a = std::min(f.sub_a + 1, 21);
        f.sub_b = std::max(f.sub_b - 1, 8);
        if (f.m.series_left < 0) return false;
        f.sub_left = 11;
        f.sub_countdown = 48;
        f.sub_step = -f.sub_step;
      }
    }
    MainGun(o, f, true);
    return true;
  }
  bool FansB(HostOwner& o, HostFans& f) {
    if (--f.sub_countdown < 0) {
      f.sub_countdown = 3;
      const HostPoint d{o.gun_d.x, o.gun_d.y + 0x180000};
      if (f.sub_left == 5) {
        f.sub_direction = static_cast<int32_t>(aim_(d.x, d.y));
      } else {
        f.sub_direction += f.sub_step;
      }
      // Unlike the other fan shots this one is made with or without players, which only choose
      // between 9 and 10. Over the six shots the speed word goes from -21 to -16.
      Fire(34, d, -f.sub_left - 16, f.sub_direction, Players() ? 9 : 10, 16, 1);
      if (--f.sub_left < 0) {
        if (f.m.series_left < 0) return false;
        f.sub_left = 5;
        f.sub_countdown = 48;
        f.sub_step = -f.sub_step;
      }
    }
    MainGun(o, f, false);
    return true;
  }
  // Two phases in one block: aimed waves first, then, once the last wave of the series is out, a
  // steady stream. Nothing in this function sets streaming back to 0, so the change holds until a
  // restore.
  void Snipe(HostOwner& o, HostSnipe& s) {
    if (s.streaming == 0) {
      if (--s.countdown >= 0) {
        // The part animation is asked for once per series, 32 counts ahead of the first wave, when
        // no wave has been used yet.
        if (s.countdown == 32 && s.waves_left == s.series_waves) part_(20);
        return;
      }
      // One aim serves the whole wave, so its later shots keep the first one's direction.
      if (s.shots_left == s.wave_length) s.direction = static_cast<int32_t>(aim_(o.gun_p.x, o.gun_p.y));
      s.countdown = s.interval;
      shot_(shots_,
            {kBulletAlt, 139, o.gun_p.x, o.gun_p.y, s.speed, s.direction, s.word_a2, Players() ? 8 : 2, 4, 128});
      if (--s.shots_left >= 0) return;
      Flip(o);
      s.countdown = 168;
      s.shots_left = s.wave_length;
      s.word_a2 = std::min(s.word_a2 + 2, 11);
      if (--s.waves_left >= 0) return;
      s.countdown = s.series_pause;
      s.waves_left = s.series_waves;
      o.glow_switch = 1;
      o.glow_selector = 11;
      s.streaming = 1;
      s.direction = 256;
      return;
    }
    if (--s.stream_countdown >= 0) return;
    s.stream_countdown = s.stream_interval;
    // The ninth word is 1 only for the shot that finds the marker at 0, just before the marker is
    // reloaded.
    shot_(shots_, {kBulletKind2, 137, o.gun_p.x, o.gun_p.y, s.stream_speed, s.direction, 8, s.word_b,
                   s.marker == 0 ? 1 : 0, s.phase});
    // The phase moves on after every third shot and runs from 0 to 6, so a full cycle takes 21
    // shots.
    if (--s.phase_countdown < 0) {
      s.phase_countdown = 2;
      if (++s.phase > 6) s.phase = 0;
    }
    s.word_b = std::max(s.word_b - 1, 64);
    s.stream_speed = std::min(s.stream_speed + 1, 0);
    if (--s.marker < 0) {
      // Marked shots come closer together as the reload shrinks by 8 down to 95. Since the marker
      // counts through 0, the closest spacing is one in 96 shots.
      s.marker_reload = std::max(s.marker_reload - 8, 95);
      s.marker = s.marker_reload;
    }
  }
  bool Orbit(HostOwner& o, HostOrbit& b) {
    if (--b.countdown >= 0) return true;
    b.countdown = b.interval;
    if (b.aiming != 0) return false;  // the aimed shot: not reached inside the window
    const uint32_t a = static_cast<uint32_t>(b.angle);
    // The shot's origin travels on an ellipse around the orbit centre, with the x swing half the y
    // swing. Adding 128, a quarter of the 512-step circle, turns the sine into a cosine.
    const HostPoint f{o.orbit.x + (static_cast<int32_t>(static_cast<uint32_t>(sine_[a & 511]) << 8) >> 1),
                      o.orbit.y + sine_[(a + 128) & 511] * 256};
    // The mask keeps the angle in 0 to 511: 500 plus a step of 20 becomes 8.
    b.angle = static_cast<int32_t>((a + static_cast<uint32_t>(b.angle_step)) & 511);
    // The count passes through 0 once and then goes negative, so this single shot at direction 256
    // is made for one volley, and mirrored pairs follow again after it.
    if (b.volleys_left == 0) {
      shot_(shots_, {kBulletChecked, 35, f.x, f.y, b.speed, 256, 0, 0, 0, 0});
    } else if (Players()) {
      Fire(35, f, b.speed, b.opening, 16, 32, 0);
      Fire(35, f, b.speed, -b.opening, 16, 32, 0);
    }
    // The speed rises by one every 14 volleys and stops at 45.
    if (--b.speed_steps < 0) {
      b.speed_steps = 13;
      b.speed = std::min(b.speed + 1, 45);
    }
    --b.volleys_left;
    b.opening += 5;
    return true;
  }
  void Spin(HostOwner& o, HostSpin& s) {
    if (--s.countdown < 0) {
      s.countdown = 2;
      // One emitter every three frames from a fixed point, 300 by 400 pixels in 16.16, whichever
      // owner runs the step.
      shot_(shots_, {kOrbitEmitter, 1, 0x12C0000, 0x1900000, 130, s.direction, 1024, s.turn, 0, 0});
      // The mask also handles a negative turn: 10 - 20 gives -10, which wraps to 502.
      s.direction = (s.direction + s.turn) & 511;
    }
    // The hold belongs to the owner, so all ten spin entries of a manager count it down in the
    // same frame: 25 becomes 15, then 5, then 0. The test for 0 keeps it from going negative.
    if (o.fire_hold != 0) --o.fire_hold;
    // A fade of 0 means none is pending, so the part task is started once, on the frame the count
    // reaches 0.
    if (s.fade != 0 && --s.fade == 0) part_(20);
  }
  bool Stream(HostOwner& o, HostStream& s) {
    // An empty count costs a whole frame: the count and speed are reloaded and no shot is made
    // until a later call.
    if (s.steps_left == 0) {
      s.steps_left = s.steps;
      s.speed = s.speed_reload;
      return true;
    }
    if (--s.step_countdown >= 0) return true;
    s.step_countdown = s.step_interval;
    aim_(o.g4_point.x, o.g4_point.y);
    // The aim's result is not used; the shot takes the trail point's own direction, 200 + m from
    // the set-up.
    s.direction = o.g4_direction;
    Fire(19, o.g4_point, s.speed, s.direction, 3, 18, 0);
    // A nonzero request ends the step, but only after the shot of this frame has been made.
    return s.request == 0;
  }

  // The steps reach the shot, aim and part routines through these pointers, and all three must be
  // set before Run.
  HostShotRoutine shot_ = &HostShot;
  HostAimRoutine aim_ = &HostAim;
  HostPartRoutine part_ = &HostPartTask;
  uint32_t fire_anywhere_ = 1;
  int32_t sine_[512] = {};
  std::array<HostOwner, kManagers> owners_{}, saved_owners_{};
  std::array<HostManager, kManagers> managers_{}, saved_managers_{};
  HostStep steps_[kManagers][kStepsPerManager]{}, saved_steps_[kManagers][kStepsPerManager]{};
  std::vector<ShotMade> shots_;
  int frame_ = 0;
};

// The comparison runs once, and the static keeps its answer for both benchmarks. Its 440 frames
// cross the restore at frame 400, so on success both sides are left 40 frames into a window.
bool SidesAgree() {
  static const bool agree = [] {
    GuestFrame& guest = xrt::testkit::TheSide<GuestFrame>();
    HostFrame& host = xrt::testkit::TheSide<HostFrame>();
    // Over a whole window and into the next, so that every kind of shot and
    // the return to the set-up are compared.
    for (int f = 0; f < kWindow + 40; ++f) {
      guest.Run();
      host.Run();
      // Shots are compared after every frame, including their order, so the first difference stops
      // the check before later frames can hide it.
      if (guest.Shots() != host.Shots()) return false;
    }
    return true;
  }();
  return agree;
}
constexpr const char* kDisagree = "the guest and host frames made different shots";

void BM_GuestAttackSteps(benchmark::State& state) {
  // The count passed is one frame's work, 30 steps in each of the managers; the host benchmark
  // passes the same figure, so the two rates can be compared.
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kManagers * kStepsPerManager);
}
BENCHMARK(BM_GuestAttackSteps);

void BM_HostAttackSteps(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kManagers * kStepsPerManager);
}
BENCHMARK(BM_HostAttackSteps);
ORVANE_BENCH_RATIO("one frame of 30 attack steps in each of ten task managers, guest code against host code",
                   "BM_GuestAttackSteps", "BM_HostAttackSteps", 3.0);

}  // namespace
}  // namespace orvane::module
