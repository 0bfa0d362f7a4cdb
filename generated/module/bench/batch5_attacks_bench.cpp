// One frame of 128 enemies of the fifth and sixth batches in the first
// character's normal module, each running its attack routine (slot +72):
// the pulse gunner's, the formation dart's, the snap-aim, locked-burst,
// locked-volley and muzzle-burst enemies' three or two play-mode forms,
// against the same loop written as plain host code over host structures.
// Both sides start from the same set-up and must make the same shots.
//
// The enemies are spread over the sixteen routines; about half of them are
// due to fire in the frame, the others count down or wait between bursts.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "generated/module/enemies/enemy_unit.h"
#include "generated/module/module_image.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/object_table.h"
#include "xrt/testkit/bench_guest_space.h"
#include "xrt/testkit/bench_ratio.h"
#include "xrt/testkit/paired_runs.h"

namespace orvane::module {
namespace {

// Sixteen routines share 128 enemies, so each routine is run by eight and i / kRoutines goes from
// 0 to 7. Step makes at most one shot for an enemy, which caps a run at 128 shots.
constexpr uint32_t kEnemies = 128;
constexpr uint32_t kRoutines = 16;
constexpr uint32_t kWorkWords = 40;
// Twice the most shots one run can make, so a run doesn't hand out the same entry twice. Because
// 256 divides 2^32, the rotation stays in step even when its 32-bit counter wraps.
constexpr uint32_t kPoolEntries = 256;
constexpr uint32_t kRequestSize = 108;

// The routine each enemy runs: pulse gunner modes 2, 1, 0; formation dart
// modes 2, 1, 0; snap-aim modes 2, 1, 0; locked burst modes 1, 0; locked
// volley modes 2, 1; muzzle burst modes 2, 1, 0.
enum Routine : uint32_t {
  // The order carries meaning: each family is one unbroken stretch from its highest mode down.
  // GuestFrame tests families with <= and >=, Step subtracts kPulse2 to index its tables, and
  // kSymbols must list its entries in this same order.
  kPulse2, kPulse1, kPulse0, kDart2, kDart1, kDart0, kSnap2, kSnap1, kSnap0,
  kBurst1, kBurst0, kVolley2, kVolley1, kMuzzle2, kMuzzle1, kMuzzle0,
};
const CodeSymbol kSymbols[kRoutines] = {
    sym::Enemy42DMotionC,         sym::Enemy42DMotionB,         sym::Enemy42DMotionA,
    sym::EscortDroneFireMode2,    sym::EscortDroneFireMode1,    sym::EscortDroneFireMode0,
    sym::TurningCruiserFireMode2, sym::TurningCruiserFireMode1, sym::TurningCruiserFireMode0,
    sym::BurstGunnerFireMode1,    sym::BurstGunnerFireMode0,    sym::OpeningTurretFireMode2,
    sym::OpeningTurretFireMode1,  sym::TrailHopperFireMode2,    sym::TrailHopperFireMode1,
    sym::TrailHopperFireMode0,
};

// For x = 0x200000 and y = 0x640000 this gives 3 * 32 + 100 = 196. Both the guest hook and the
// host neighbour call it, so the two sides get the same angle for the same point.
int32_t Aim(int32_t x, int32_t y) { return (3 * (x >> 16) + (y >> 16)) & 511; }
constexpr int32_t kRandom = 3;
constexpr int32_t kLevel = 40;

// The work words of enemy i (word k at byte offset 4k), the same on both
// sides.
void StartWords(uint32_t i, int32_t* w) {
  const auto r = static_cast<Routine>(i % kRoutines);
  const auto x = static_cast<int32_t>(32 + 11 * (i % 16)) * kUnit;
  const auto y = static_cast<int32_t>(100 + 3 * (i / 16)) * kUnit;
  // For i / kRoutines from 0 to 7 the phases are 0, 1, 2, 0, 1, 2, 0, 1. Within a routine they
  // decide who fires, who starts a burst and who waits.
  const int32_t phase = static_cast<int32_t>(i / kRoutines) % 3;
  switch (r) {
    case kPulse2: case kPulse1: case kPulse0:
      w[1] = x, w[2] = y, w[4] = static_cast<int32_t>(i * 7) & 511;
      w[22] = 1;  // the hit-list entry is enabled (the host side keeps the flag here)
      break;
    case kDart2: case kDart1: case kDart0:
      // A countdown of 0 is due in the first run, one of 5 in the sixth. Only modes 2 and 1 read
      // it; mode 0 uses w[34] as the slot of its formation record instead.
      w[4] = x, w[5] = y, w[22] = phase == 0 ? 0 : 5, w[34] = phase;
      break;
    case kSnap2: case kSnap1: case kSnap0:
      w[1] = x, w[2] = y, w[4] = 40, w[8] = phase == 2 ? 3 : 0, w[9] = 20, w[10] = 0, w[11] = 0;
      // w[12] counts the shots left and w[13] is the length of a burst. Phase 0 has none left and
      // starts by loading a burst; the other phases are on their last shot.
      w[12] = phase == 0 ? 0 : 1, w[13] = 1, w[16] = -16, w[22] = 1;
      break;
    case kBurst1: case kBurst0:
      // Here w[18] is the shots left and w[19] the burst length. The added 64 units on y count
      // towards the position test in Step, 0x800000 in mode 0 and 0xA00000 in mode 1, below which
      // no shot is made.
      w[1] = x, w[2] = y + 64 * kUnit, w[14] = 0, w[15] = 32, w[16] = 0, w[17] = 4, w[18] = phase, w[19] = 4, w[21] = 4;
      break;
    case kVolley2: case kVolley1:
      w[1] = x, w[2] = y, w[5] = 1, w[14] = 0, w[15] = 16, w[16] = 0, w[17] = 2, w[18] = phase, w[19] = 3;
      break;
    default:
      w[3] = x, w[4] = y, w[6] = static_cast<int32_t>(i % 5) * kUnit, w[19] = 0, w[20] = 3;
      // Phase 0 has no shots left and stays idle, since the muzzle case in Step doesn't refill
      // w[21]. w[23] is the speed passed with the shot.
      w[21] = phase == 0 ? 0 : 3, w[23] = r == kMuzzle2 ? 6 : 0;
      break;
  }
}
// The formation records' fire flags: slots 0 and 2 fire.
uint32_t FireFlag(uint32_t slot) { return slot % 2 == 0 ? 1 : 0; }

struct ShotMade {
  uint32_t kind;
  // The comparison covers all five fields, and the vectors are compared element by element, so
  // shots made in a different order also count as a disagreement.
  int32_t x, y, speed;
  uint32_t angle;
  bool operator==(const ShotMade&) const = default;
};

// --- the guest frame -------------------------------------------------------

std::vector<ShotMade> g_guest_shots;
uint32_t g_pool = 0, g_pool_next = 0;

// The speed is cut to a signed 16-bit value and the angle to its low 16 bits, just as
// HostNeighbours does. Different narrowing on one side would make equal shots compare unequal.
void RecordAlloc(PPCContext& ctx, uint8_t*) {
  g_guest_shots.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5),
                           static_cast<int16_t>(ctx.r6), static_cast<uint32_t>(ctx.r7) & 0xFFFF});
  // r3 carries the shot's kind on entry and the entry's address on return, so the shot has to be
  // recorded before this write.
  ctx.r3 = g_pool + kRequestSize * (g_pool_next++ % kPoolEntries);
}
// The arguments sit one register later than in RecordAlloc, from r4 to r8. Both functions append
// to one list, which keeps the order between the two kinds of firing call.
void RecordParamsShot(PPCContext& ctx, uint8_t*) {
  g_guest_shots.push_back({static_cast<uint32_t>(ctx.r4), static_cast<int32_t>(ctx.r5), static_cast<int32_t>(ctx.r6),
                           static_cast<int16_t>(ctx.r7), static_cast<uint32_t>(ctx.r8) & 0xFFFF});
}
void AimDouble(PPCContext& ctx, uint8_t*) {
  ctx.r3 = static_cast<uint32_t>(Aim(static_cast<int32_t>(ctx.r4), static_cast<int32_t>(ctx.r5)));
}
void ReturnsOne(PPCContext& ctx, uint8_t*) { ctx.r3 = 1; }
void ReturnsZero(PPCContext& ctx, uint8_t*) { ctx.r3 = 0; }
void RandomDouble(PPCContext& ctx, uint8_t*) { ctx.r3 = kRandom; }

PPCImageInfo NormalBuildImage() {
  // The build has to be chosen before the image information is taken. This runs while space_ is
  // being initialised, before the constructor body resolves its first symbol.
  SetBuild(kSelaNormalBuild);
  return ImageInfo();
}

class GuestFrame {
 public:
  GuestFrame() {
    GuestContext c = Context();
    g_pool = space_.Alloc(kRequestSize * kPoolEntries);
    const auto hook = [&](CodeSymbol s, void (*f)(PPCContext&, uint8_t*)) {
      space_.code().RegisterFunction(c.Address(s), f);
    };
    hook(sym::AllocBullet, &RecordAlloc);
    hook(sym::FireEnemyBullet, &RecordParamsShot);
    hook(sym::CopyBulletTemplate, &ReturnsZero);
    hook(sym::AimAtTargetPlayer, &AimDouble);
    hook(sym::IsInActiveArea, &ReturnsOne);
    hook(sym::IsAwayFromPlayers, &ReturnsOne);
    hook(sym::RandomInt, &RandomDouble);
    const GameBlock game(space_.Alloc(4096));
    *c.Data<be<uint32_t>>(sym::GameBlockPointer) = game.address();
    *c.Data<be<uint32_t>>(sym::DifficultyLevel) = kLevel;
    for (uint32_t s = 0; s < 4; ++s) {
      *gp<be<uint32_t>>(c.Address(sym::SideRecordTable) + 20 * s + 16) = FireFlag(s);
    }
    const uint32_t entries = space_.Alloc(16 * kEnemies);
    for (uint32_t i = 0; i < kEnemies; ++i) {
      const gp<ObjectRecord> o(space_.Alloc(sizeof(ObjectRecord)));
      const uint32_t work = space_.Alloc(4 * kWorkWords);
      o->work_address = work;
      int32_t w[kWorkWords] = {};
      StartWords(i, w);
      const auto r = static_cast<Routine>(i % kRoutines);
      if (r <= kPulse0) {
        // The gunner's hit-list entry, enabled.
        *gp<be<uint32_t>>(entries + 16 * i + 8) = static_cast<uint32_t>(w[22]);
        // The guest word must hold the entry's address, not the flag. The flag is copied into the
        // entry first, because this line overwrites it.
        w[22] = static_cast<int32_t>(entries + 16 * i);
      }
      // A guest dart finds its own object record through word 3. The host side leaves the word
      // alone, as its dart cases don't read it.
      if (r >= kDart2 && r <= kDart0) w[3] = static_cast<int32_t>(o.address());
      for (uint32_t k = 0; k < kWorkWords; ++k) *gp<be<int32_t>>(work + 4 * k) = w[k];
      objects_[i] = o.address();
      // Resolving the address here keeps the symbol lookup out of Run.
      routines_[i] = c.Address(kSymbols[i % kRoutines]);
    }
  }

  void Run() {
    GuestContext c = Context();
    // Only the shot list is cleared. The work words keep their values, so repeated runs are
    // successive frames and the countdowns go on.
    g_guest_shots.clear();
    for (uint32_t i = 0; i < kEnemies; ++i) c.Call(routines_[i], objects_[i]);
  }
  const std::vector<ShotMade>& Shots() const { return g_guest_shots; }

 private:
  GuestContext Context() { return space_.Context(); }

  xrt::testkit::BenchGuestSpace space_{ThisImage(), NormalBuildImage()};
  uint32_t objects_[kEnemies] = {};
  uint32_t routines_[kEnemies] = {};
};

// --- the host frame --------------------------------------------------------

// The host forms of the records the attack routines hand the bullet pool.
struct HostTemplate {
  uint32_t owner;
  uint8_t rest[68];
};
struct HostRequest {
  uint8_t state, kind;
  int16_t speed;
  int32_t x, y;
  uint16_t direction, fan_count, fan_spacing, speed_steps;
  int16_t layer_offset, speed_increment;
  uint32_t has_template;
  HostTemplate bullet_template;
};

// The routines of other units that the attack routines call: the pool's
// request and template copy, the aim, the area tests, the random draw and
// the firing routine. As in the guest frame, where they are stand-ins
// reached through the dispatcher, they are calls the compiler can't see
// into; they make the same shots and answers as the guest stand-ins.
class HostNeighbours {
 public:
  std::vector<ShotMade> shots;

  [[gnu::noipa]] HostRequest* AllocBullet(int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle) {
    shots.push_back({static_cast<uint32_t>(kind), x, y, static_cast<int16_t>(speed), static_cast<uint32_t>(angle) & 0xFFFF});
    // The entry is returned as it was last left, and never null, so the callers' null checks are
    // executed but pass.
    return &pool_[next_++ % kPoolEntries];
  }
  [[gnu::noipa]] uint32_t CopyBulletTemplate(HostRequest*, const HostTemplate*) { return 0; }
  [[gnu::noipa]] void FireEnemyBullet(int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle) {
    shots.push_back({static_cast<uint32_t>(kind), x, y, static_cast<int16_t>(speed), static_cast<uint32_t>(angle) & 0xFFFF});
  }
  [[gnu::noipa]] int32_t AimAtTargetPlayer(int32_t x, int32_t y) { return Aim(x, y); }
  [[gnu::noipa]] bool IsInActiveArea(int32_t, int32_t) { return true; }
  [[gnu::noipa]] bool IsAwayFromPlayers(int32_t, int32_t) { return true; }
  [[gnu::noipa]] int32_t RandomInt(uint32_t) { return kRandom; }

 private:
  HostRequest pool_[kPoolEntries] = {};
  uint32_t next_ = 0;
};

struct HostEnemy {
  Routine routine;
  int32_t w[kWorkWords];
};

class HostFrame {
 public:
  HostFrame() {
    for (uint32_t i = 0; i < kEnemies; ++i) {
      enemies_[i].routine = static_cast<Routine>(i % kRoutines);
      StartWords(i, enemies_[i].w);
    }
    // One shot per enemy is the most a run can make, so the list doesn't grow during Run.
    n_.shots.reserve(kEnemies);
  }

  void Run() {
    n_.shots.clear();
    for (HostEnemy& e : enemies_) Step(e);
  }
  const std::vector<ShotMade>& Shots() const { return n_.shots; }

 private:
  // A shot with the owner's template, the request marked when one came.
  template <typename Mark>
  void OwnedShot(int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle, Mark&& mark) {
    HostTemplate t{};
    t.owner = owner_;
    // The order is request, mark, template copy. The template's address goes to a call the
    // compiler can't see into, so clearing and filling it remain part of the measured work.
    HostRequest* r = n_.AllocBullet(kind, x, y, speed, angle);
    if (r != nullptr) mark(*r);
    n_.CopyBulletTemplate(r, &t);
  }
  void OwnedShot(int32_t kind, int32_t x, int32_t y, int32_t speed, int32_t angle) {
    OwnedShot(kind, x, y, speed, angle, [](HostRequest&) {});
  }
  static auto CarryWords(uint16_t word_18, uint16_t word_20) {
    // The words are captured by value because the parameters are gone by the time OwnedShot calls
    // the returned function.
    return [=](HostRequest& r) {
      r.state = 2;
      r.fan_count = word_18;
      r.fan_spacing = word_20;
    };
  }
  static bool Due(int32_t& countdown, int32_t reload) {
    // A reload of n gives one due call in n + 1: after a reload of 4 the countdown passes through
    // 3, 2, 1 and 0, and the fifth call is due. A reload of 0 makes every call due.
    if (--countdown >= 0) return false;
    countdown = reload;
    return true;
  }

  void Step(HostEnemy& e) {
    int32_t* w = e.w;
    switch (e.routine) {
      case kPulse2: case kPulse1: case kPulse0: {
        static constexpr uint32_t kMask[] = {6, 7, 7};
        static constexpr int32_t kLowest[] = {0x500000, 0x500000, 0x300000}, kSpeed[] = {-12, -12, -15};
        const uint32_t m = e.routine - kPulse2;
        // Mask 6 lets two successive frames in eight through, mask 7 only one. The index m is 0
        // for mode 2, so the three tables are ordered from mode 2 down to mode 0.
        if (w[22] == 0 || (frame_counter_ & kMask[m]) != 0 || w[2] < kLowest[m] || no_fire_ != 0) return;
        if (e.routine == kPulse2) {
          OwnedShot(48, w[1], w[2], kSpeed[m], w[4], CarryWords(3, 48));
        } else {
          OwnedShot(48, w[1], w[2], kSpeed[m], w[4]);
        }
        return;
      }
      case kDart2: case kDart1: {
        // Due comes first so that the countdown advances whatever the area test says. With level
        // 40 the reload is 68 - 10 = 58.
        if (!Due(w[22], 68 - (kLevel >> 2)) || !n_.IsInActiveArea(w[4], w[5])) return;
        const int32_t a = n_.AimAtTargetPlayer(w[4], w[5]);
        if (e.routine == kDart1) {
          HostTemplate t{};
          t.owner = owner_;
          // Mode 1 puts the template straight into the request instead of calling
          // CopyBulletTemplate, and doesn't look at no_fire_.
          if (HostRequest* r = n_.AllocBullet(17, w[4], w[5], -8, a)) {
            r->has_template = 1;
            std::memcpy(&r->bullet_template, &t, sizeof t);
            r->state = 2;
            r->speed_steps = 2;
            r->speed_increment = -4;
          }
        } else if (no_fire_ == 0) {
          OwnedShot(17, w[4], w[5], -8, a);
        }
        return;
      }
      case kDart0: {
        if (FireFlag(static_cast<uint32_t>(w[34])) == 0 || !n_.IsInActiveArea(w[4], w[5])) return;
        const int32_t a = n_.AimAtTargetPlayer(w[4], w[5]);
        // The draw is made before no_fire_ is tested, so a muted dart still uses one. With the
        // fixed draw of 3 the speed is -17.
        const int32_t speed = n_.RandomInt(4) - 20;
        if (no_fire_ == 0) OwnedShot(17, w[4], w[5], speed, a);
        return;
      }
      case kSnap2: case kSnap1: case kSnap0: {
        const bool zero = e.routine == kSnap0;
        if (w[12] == 0) {
          if (w[22] == 0) return;
          if (zero) {
            if ((frame_counter_ & 15) != 0) return;
          } else if (--w[8] >= 0) {
            return;
          }
          // Loading a burst takes the whole frame; the first shot can come in the next one. Mode 0
          // leaves w[16] out because its shots don't change it.
          w[8] = w[9], w[15] = 0, w[12] = w[13];
          if (!zero) w[16] = -16;
          return;
        }
        if (!Due(w[10], w[11])) return;
        if (w[12] == w[13]) w[14] = w[4];
        if (zero) {
          if (n_.IsInActiveArea(w[1], w[2]) && n_.IsAwayFromPlayers(w[1], w[2])) {
            const int32_t a = n_.AimAtTargetPlayer(w[1], w[2]);
            if (no_fire_ == 0) OwnedShot(53, w[1], w[2], w[16], a);
          }
        } else if (w[2] >= 0x700000 && n_.IsAwayFromPlayers(w[1], w[2])) {
          // Rounds the aim to the nearest of 16 directions, 32 apart: 196 becomes 192, and 500
          // becomes 516 and wraps to 0.
          const int32_t snapped = (n_.AimAtTargetPlayer(w[1], w[2]) + 16) & 480;
          if (e.routine == kSnap2) {
            n_.FireEnemyBullet(48, w[1], w[2], w[16], snapped);
          } else if (no_fire_ == 0) {
            OwnedShot(48, w[1], w[2], w[16], snapped, [](HostRequest& r) { r.layer_offset = 2; });
          }
          w[15] += 32, w[16] += 4;
        }
        // The shot is spent even when the position tests failed, while w[15] and w[16] step only
        // when they passed.
        --w[12];
        return;
      }
      case kBurst1: case kBurst0: {
        const bool zero = e.routine == kBurst0;
        if (w[18] == 0) {
          // While hold_fire_ is set the short circuit also freezes the pause countdown.
          if (hold_fire_ != 0 || --w[14] >= 0) return;
          w[14] = w[15], w[18] = w[19];
          if (zero) w[21] = 4;
          return;
        }
        if (!Due(w[16], w[17])) return;
        // This return comes after Due has reloaded w[16] but before w[18] drops, so the shot is
        // kept and tried again w[17] + 1 frames later.
        if (w[2] < (zero ? 0x800000 : 0xA00000)) return;
        const int32_t a = n_.AimAtTargetPlayer(w[1], w[2]);
        // The aim is taken for each shot, but only the first one's is stored, so the whole burst
        // goes in one direction.
        if (w[18] == w[19]) w[20] = a;
        if (no_fire_ == 0) {
          // In mode 0 the count grows with each shot, 4, 5, 6, 7 over a burst of four. In mode 1
          // it alternates 3, 4, 3, 4 as w[18] falls from 4 to 1.
          const auto word_18 = static_cast<uint16_t>(zero ? w[21] : 3 + (w[18] & 1));
          OwnedShot(61, w[1], w[2], zero ? -3 : -4, w[20], [=](HostRequest& r) {
            r.state = 2;
            r.fan_count = word_18;
            r.fan_spacing = zero ? 24 : 28;
            r.speed_steps = zero ? 3 : 2;
            r.speed_increment = static_cast<int16_t>(zero ? -4 : -3);
          });
        }
        --w[18];
        if (zero) ++w[21];
        return;
      }
      case kVolley2: case kVolley1: {
        // Any other value of w[5] freezes both countdowns as well as the firing.
        if (w[5] != 1) return;
        if (w[18] == 0) {
          if (Due(w[14], w[15])) w[18] = w[19];
          return;
        }
        if (!Due(w[16], w[17])) return;
        const int32_t a = n_.AimAtTargetPlayer(w[1], w[2]);
        if (w[18] == w[19]) w[20] = a;
        if (no_fire_ == 0) {
          OwnedShot(17, w[1], w[2], e.routine == kVolley2 ? -20 : -15, w[20], CarryWords(e.routine == kVolley2 ? 4 : 1, 2));
        }
        --w[18];
        return;
      }
      default: {
        if (w[21] == 0) return;
        const int32_t x = w[3], y = w[4] + w[6];
        if (!Due(w[19], w[20])) return;
        // The aim is stored before the area tests, and the shot is used up below whether or not
        // they pass.
        w[15] = n_.AimAtTargetPlayer(x, y);
        if (n_.IsInActiveArea(x, y) && n_.IsAwayFromPlayers(x, y) && no_fire_ == 0) {
          OwnedShot(e.routine == kMuzzle2 ? 34 : 44, x, y, w[23], w[15]);
        }
        --w[21];
        return;
      }
    }
  }

  // Nothing in the class changes these after construction, so the frame-counter masks pass in each
  // run and neither fire gate closes.
  uint32_t frame_counter_ = 0, no_fire_ = 0, hold_fire_ = 0, owner_ = 0x10000;
  HostEnemy enemies_[kEnemies];
  HostNeighbours n_;
};

bool SidesAgree() {
  // The check runs once and its answer is kept. It advances both sides by one frame, so they leave
  // it at the same point.
  static const bool agree = [] {
    GuestFrame& guest = xrt::testkit::TheSide<GuestFrame>();
    HostFrame& host = xrt::testkit::TheSide<HostFrame>();
    guest.Run();
    host.Run();
    // Two empty lists would compare equal, so at least one shot is required for the comparison to
    // mean anything.
    return !guest.Shots().empty() && guest.Shots() == host.Shots();
  }();
  return agree;
}
constexpr const char* kDisagree = "the guest and host frames made different shots";

void BM_GuestBatch5Attacks(benchmark::State& state) {
  xrt::testkit::TimeGuestRuns<GuestFrame>(state, &SidesAgree, kDisagree, kEnemies);
}
BENCHMARK(BM_GuestBatch5Attacks);

void BM_HostBatch5Attacks(benchmark::State& state) {
  xrt::testkit::TimeHostRuns<HostFrame>(state, &SidesAgree, kDisagree, kEnemies);
}
BENCHMARK(BM_HostBatch5Attacks);
ORVANE_BENCH_RATIO("one frame of 128 batch-5 and batch-6 attackers, guest code against host code",
                   "BM_GuestBatch5Attacks", "BM_HostBatch5Attacks", 3.0);

}  // namespace
}  // namespace orvane::module
