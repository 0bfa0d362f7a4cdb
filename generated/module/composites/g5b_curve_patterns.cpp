// Composite enemy G5B's patterns from its four part points and from the two
// curves of its body: one volley from both curves, bursts that go round the
// part points, fans along curve 1, and a point that crawls along a curve
// firing aimed bursts.
#include <algorithm>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/bullets/bullet_template.h"
#include "generated/module/bullets/pool_shots.h"
#include "generated/module/composites/g5b_steps.h"
#include "xrt/kit/numeric.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::module {
namespace {
namespace g5b_curve_patterns {

using xrt::kit::AddWrap;
using xrt::kit::SubWrap;

struct VolleyBlock {
  G5BStepHead schedule;
  uint8_t unused_24[8];
  be<int32_t> first_aim;  // +32: the common build's, noted at a burst's first shot, never read
  uint8_t unused_36[12];
  be<int32_t> kind;                // +48
  be<int32_t> speed, start_speed;  // +52, +56
};
XRT_CHECK_OFFSET(VolleyBlock, first_aim, 32);
XRT_CHECK_OFFSET(VolleyBlock, kind, 48);
XRT_CHECK_SIZE(VolleyBlock, 60);

constexpr uint32_t kPartPoints = 4;

struct RotatingBlock {
  G5BStepHead schedule;
  uint8_t unused_24[8];
  be<int32_t> aims[kPartPoints];  // +32: each point's aim at the burst's first shot
  uint8_t unused_48[12];
  be<int32_t> point;               // +60: the point that fires
  be<int32_t> sense;               // +64: +1 or -1
  be<int32_t> kind;                // +68
  be<int32_t> speed, start_speed;  // +72, +76
};
XRT_CHECK_OFFSET(RotatingBlock, aims, 32);
XRT_CHECK_OFFSET(RotatingBlock, point, 60);
XRT_CHECK_SIZE(RotatingBlock, 80);

struct FanBlock {
  G5BStepHead schedule;
  uint8_t unused_24[60];
  be<int32_t> speed, start_speed;  // +84, +88
  uint8_t unused_92[8];
};
XRT_CHECK_OFFSET(FanBlock, speed, 84);
XRT_CHECK_SIZE(FanBlock, 100);

struct CrawlerBlock {
  G5BStepHead schedule;
  be<int32_t> t;        // +24: along the curve, 0 to 128
  be<int32_t> curve;    // +28: non-zero curve 1
  be<int32_t> reverse;  // +32: non-zero runs from the curve's end
  be<int32_t> t_step;   // +36: per shot
  uint8_t unused_40[4];
  be<int32_t> aim;  // +44: of the burst
  uint8_t unused_48[48];
  be<int32_t> speed, start_speed;  // +96, +100
  uint8_t unused_104[8];
};
XRT_CHECK_OFFSET(CrawlerBlock, t, 24);
XRT_CHECK_OFFSET(CrawlerBlock, aim, 44);
XRT_CHECK_OFFSET(CrawlerBlock, speed, 96);
XRT_CHECK_SIZE(CrawlerBlock, 112);

constexpr int32_t kCurveEnd = 128;
constexpr int32_t kFanKind = 20, kCrawlerKind = 18;
constexpr uint32_t kFirstPartPoint = 21;

// Part point k: the reach point of the body's segment 21 + k.
G2APoint PartPoint(const G2AWorkArea& w, uint32_t k) {
  const G2ASegment& part = w.part_records[kFirstPartPoint + k];
  return {part.anchor_x.get(), part.anchor_y.get()};
}

// One bullet straight from the pool, without the firing routine's checks,
// while the no-fire word is clear.
void MakeBullet(GuestContext& c, gp<BulletTemplate> bullet_template, int32_t kind, G2APoint at, int32_t speed,
                int32_t direction) {
  if (Word(c, sym::NoFireTimer).get() != 0) return;
  const uint32_t bullet =
      c.Call<uint32_t>(sym::AllocBullet, static_cast<uint32_t>(kind) & 0xFF, at.x, at.y,
                       static_cast<int32_t>(static_cast<int16_t>(speed)), static_cast<uint32_t>(direction) & 0xFFFF);
  c.Call(sym::CopyBulletTemplate, bullet, bullet_template.address());
}

uint32_t StartCurveVolleyG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  return StartG5BStep<VolleyBlock>(c, object, manager, handle, sym::CurveVolleyG5BWorker, [](VolleyBlock& b) {
    FillSubTaskCounters(b.schedule, 0, 0, 1);
    b.kind = 40;
    b.start_speed = 10;
  });
}

// One volley aimed from evenly spaced points of both curves, then the step
// ends. Without the mode byte the points are still found and aimed from,
// but no bullet is made.
uint32_t CurveVolleyG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<VolleyBlock>(
      c, object, manager, handle, [](VolleyBlock& b) { b.speed = b.start_speed.get(); },
      [&](const VolleyBlock& b) { return AddWrap(b.schedule.step_interval.get(), G5BByMode(PlayerStateSet(c), 0, 10)); },
      [&](const TaskRun& run, VolleyBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const bool hard = PlayerStateSet(c);
        const int32_t points = G5BByMode(hard, 8, 2), step = G5BByMode(hard, 16, 64);
        xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
        const gp<BulletTemplate> bullet_template = frame.Alloc<BulletTemplate>();
        bullet_template->owner = owner.address();
        int32_t t = 0;
        for (int32_t n = 0; n < points; ++n, t += step) {
          for (int32_t curve : {1, 0}) {
            const G2APoint at = G2ACurvePoint(c, curve, t, w);
            const int32_t d = G5BAim(c, owner, at);
            if (hard) MakeBullet(c, bullet_template, b.kind.get(), at, b.speed.get(), d);
          }
        }
        return CountStep(b.schedule) ? 1 : run.End();
      });
}

uint32_t StartRotatingPointBurstG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  // The common build starts with the set byte's bursts whatever it holds.
  const bool hard = StepPlayerStateSet(c);
  return StartG5BStep<RotatingBlock>(c, object, manager, handle, sym::RotatingPointBurstG5BWorker,
                                     [&](RotatingBlock& b) {
                                       FillSubTaskCounters(b.schedule, 16, 2, G5BByMode(hard, 3, 1));
                                       const int32_t first = static_cast<int32_t>(G5BRandomValue(c) & 1);
                                       b.point = first;
                                       b.sense = first == 1 ? -1 : 1;
                                       b.kind = 25;
                                       b.start_speed = -12;
                                       // The common build's starter also writes the speed its
                                       // reload gives at each volley start; the base library's
                                       // leaves it to the first reload.
                                       if (Build().step_worker_copies == StepWorkerCopyVersion::kCommon) {
                                         b.speed = b.start_speed.get();
                                       }
                                     });
}

// Bursts from one part point at a time, each shot along the aim its point
// had at the burst's first shot; after each burst the next point round.
// With the mode byte the pauses shrink and the bursts grow up to eight.
uint32_t RotatingPointBurstG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<RotatingBlock>(
      c, object, manager, handle,
      [&](RotatingBlock& b) {
        if (PlayerStateSet(c)) b.schedule.pause = std::max(SubWrap(b.schedule.pause.get(), 2), 0);
        b.speed = b.start_speed.get();
      },
      kG2AStepInterval,
      [&](const TaskRun& run, RotatingBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const bool hard = PlayerStateSet(c);
        G5BStepHead& s = b.schedule;
        if (G5BFirstShot(s)) {
          for (uint32_t k = 0; k < kPartPoints; ++k) b.aims[k] = G5BAim(c, owner, PartPoint(*w, k));
        }
        const uint32_t point = static_cast<uint32_t>(b.point.get()) % kPartPoints;
        G2AFireChecked(c, owner, b.kind.get(), PartPoint(*w, point), hard ? b.speed.get() : SubWrap(b.speed.get(), 15),
                       b.aims[point].get(), 0);
        if (CountStep(s)) return 1;
        b.point = AddWrap(b.point.get(), b.sense.get()) & 3;
        s.steps = hard ? std::min(AddWrap(s.steps.get(), 1), 8) : 1;
        return G2AEndOnStop(run);
      });
}

uint32_t StartCurveFanG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const bool hard = PlayerStateSet(c);
  return StartG5BStep<FanBlock>(c, object, manager, handle, sym::CurveFanG5BWorker, [&](FanBlock& b) {
    FillSubTaskCounters(b.schedule, 0, G5BByMode(hard, 24, 48), 1);
    b.start_speed = -18;
    G5BRandomValue(c);
  });
}

// Fans along curve 1, each bullet from a point further along and turned a
// little further, until the owner asks the step to stop.
uint32_t CurveFanG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<FanBlock>(
      c, object, manager, handle, [](FanBlock& b) { b.speed = b.start_speed.get(); }, kG2AStepInterval,
      [&](const TaskRun& run, FanBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const bool hard = PlayerStateSet(c);
        const int32_t d = G5BAim(c, owner, {w->origin_x.get(), SubWrap(w->origin_y.get(), 0x100000)});
        const int32_t bullets = G5BByMode(hard, 11, 5), dt = G5BByMode(hard, 11, 25);
        const int32_t speed = hard ? b.speed.get() : SubWrap(b.speed.get(), 15);
        int32_t t = 0, direction = AddWrap(d, 64);
        for (int32_t n = 0; n < bullets; ++n, t += dt, direction = SubWrap(direction, dt)) {
          G2AFireChecked(c, owner, kFanKind, G2ACurvePoint(c, 1, t, w), speed, direction, 1);
        }
        if (hard) b.speed = AddWrap(b.speed.get(), 2);
        return G2AEndOnStop(run);
      });
}

uint32_t StartCurveCrawlerG5B(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle,
                              uint32_t parameters) {
  const bool hard = PlayerStateSet(c);
  const gp<be<int32_t>> p(parameters);
  return StartG5BStep<CrawlerBlock>(c, object, manager, handle, sym::CurveCrawlerG5BWorker, [&](CrawlerBlock& b) {
    FillSubTaskCounters(b.schedule, G5BByMode(hard, 24, 48), 1, G5BByMode(hard, 3, 1));
    b.t = 0;
    b.curve = p[1].get();
    b.reverse = p[0].get();
    b.t_step = p[2].get();
    b.speed = -10;
    b.start_speed = -10;
    G5BRandomValue(c);
  });
}

// A firing point that moves along its curve by the step with every shot,
// each burst along one aim, until it passes the curve's end or the body
// tells the crawlers to stop. `fire` shoots from `at` along `aim`.
template <typename Fire>
uint32_t CrawlerFrame(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle, Fire&& fire) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<CrawlerBlock>(
      c, object, manager, handle, [](CrawlerBlock& b) { b.speed = b.start_speed.get(); }, kG2AStepInterval,
      [&](const TaskRun& run, CrawlerBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const int32_t t = b.t.get();
        const G2APoint at = G2ACurvePoint(c, b.curve.get(), b.reverse.get() != 0 ? SubWrap(kCurveEnd, t) : t, w);
        if (G5BFirstShot(b.schedule)) b.aim = G5BAim(c, owner, at);
        fire(b, at, b.aim.get());
        CountStep(b.schedule);
        if (w->Tail().walk_stop.get() != 0) return run.End();
        b.t = AddWrap(t, b.t_step.get());
        return b.t.get() > kCurveEnd ? run.End() : 1;
      });
}

uint32_t CurveCrawlerG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return CrawlerFrame(c, object, manager, handle, [&](const CrawlerBlock& b, G2APoint at, int32_t aim) {
    const bool hard = PlayerStateSet(c);
    G2AFireChecked(c, owner, kCrawlerKind, at, hard ? b.speed.get() : SubWrap(b.speed.get(), 10), aim, 0);
  });
}

// ---- the common build's copies ---------------------------------------------------
// They never read the player-state byte (they fire as the base build does
// while it is set) and take their bullets from the pool themselves, held
// back only by the no-fire word.

// The one volley from both curves; the aim from below the body is still
// taken every burst and noted at its first shot.
uint32_t CommonCurveVolleyG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return RunG5BStep<VolleyBlock>(
      c, object, manager, handle, [](VolleyBlock& b) { b.speed = b.start_speed.get(); }, kG2AStepInterval,
      [&](const TaskRun& run, VolleyBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const int32_t first = G5BAim(c, owner, G5BBelowBody(*w));
        if (G5BFirstShot(b.schedule)) b.first_aim = first;
        xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
        const gp<BulletTemplate> bullet_template = OwnerTemplate(frame, owner.address());
        for (int32_t t = 0; t < kCurveEnd; t += 16) {
          for (int32_t curve : {1, 0}) {
            const G2APoint at = G2ACurvePoint(c, curve, t, w);
            const int32_t d = G5BAim(c, owner, at);
            MakeBullet(c, bullet_template, b.kind.get(), at, b.speed.get(), d);
          }
        }
        return CountStep(b.schedule) ? 1 : run.End();
      });
}

// The fans along curve 1: 11 points, each bullet turned 11 units further
// from one aim above the body; the bullets get their template and the
// word +16 by hand.
uint32_t CommonCurveFanG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  constexpr int32_t kFanPoints = 11, kFanStep = 11;
  return RunG5BStep<FanBlock>(
      c, object, manager, handle, [](FanBlock& b) { b.speed = b.start_speed.get(); }, kG2AStepInterval,
      [&](const TaskRun& run, FanBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        const int32_t d = G5BAim(c, owner, {w->origin_x.get(), SubWrap(w->origin_y.get(), 0x100000)});
        const bool held = PoolNoFire(c);
        xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
        const gp<BulletTemplate> bullet_template = OwnerTemplate(frame, owner.address());
        for (int32_t k = 0; k < kFanPoints; ++k) {
          const int32_t t = kFanStep * k;
          const G2APoint at = G2ACurvePoint(c, 1, t, w);
          if (held) continue;
          const gp<BulletRequest> r = AttachedPoolShot(
              c, PoolShot{kFanKind, at.x, at.y, b.speed.get(), SubWrap(AddWrap(d, 64), t)}, bullet_template);
          if (r) r->layer_offset = 1;
        }
        b.speed = AddWrap(b.speed.get(), 2);
        return G2AEndOnStop(run);
      });
}

// The bursts round the four part points: every burst takes all four aims,
// the first burst of a volley keeps them, and the selected point fires.
uint32_t CommonRotatingPointBurstG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  constexpr int32_t kMostShots = 8;
  return RunG5BStep<RotatingBlock>(
      c, object, manager, handle,
      [](RotatingBlock& b) {
        b.schedule.pause = std::max(SubWrap(b.schedule.pause.get(), 2), 0);
        b.speed = b.start_speed.get();
      },
      kG2AStepInterval,
      [&](const TaskRun& run, RotatingBlock& b, gp<G2AWorkArea> w) -> uint32_t {
        G5BStepHead& s = b.schedule;
        const bool first = G5BFirstShot(s);
        xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
        const gp<BulletTemplate> bullet_template = OwnerTemplate(frame, owner.address());
        for (uint32_t k = 0; k < kPartPoints; ++k) {
          const int32_t aim = G5BAim(c, owner, PartPoint(*w, k));
          if (first) b.aims[k] = aim;
          if (b.point.get() == static_cast<int32_t>(k)) {
            MakeBullet(c, bullet_template, b.kind.get(), PartPoint(*w, k), b.speed.get(), b.aims[k].get());
          }
        }
        if (CountStep(s)) return 1;
        s.steps = std::min(AddWrap(s.steps.get(), 1), kMostShots);
        b.point = AddWrap(b.point.get(), b.sense.get()) & 3;
        return G2AEndOnStop(run);
      });
}

// The crawler: each shot is a bullet of its own from the pool with the
// owner's template, at the speed the base library's crawler fires with the
// byte set; the values settled for this copy.
uint32_t CommonCurveCrawlerG5BWorker(GuestContext& c, uint32_t object, uint32_t manager, uint32_t handle) {
  const gp<ObjectRecord> owner(object);
  return CrawlerFrame(c, object, manager, handle, [&](const CrawlerBlock& b, G2APoint at, int32_t aim) {
    xrt::kit::StackFrame frame(c.ctx, c.base, sizeof(BulletTemplate));
    MakeBullet(c, OwnerTemplate(frame, owner.address()), kCrawlerKind, at, b.speed.get(), aim);
  });
}

}  // namespace g5b_curve_patterns
}  // namespace

using namespace g5b_curve_patterns;

XRT_GUEST_ROUTINE(sym::StartCurveVolleyG5B, StartCurveVolleyG5B);
ORVANE_ROUTINE_VERSIONS(sym::CurveVolleyG5BWorker, &BuildDescriptor::step_worker_copies, &CurveVolleyG5BWorker,
                        &CommonCurveVolleyG5BWorker);
XRT_GUEST_ROUTINE(sym::StartRotatingPointBurstG5B, StartRotatingPointBurstG5B);
ORVANE_ROUTINE_VERSIONS(sym::RotatingPointBurstG5BWorker, &BuildDescriptor::step_worker_copies,
                        &RotatingPointBurstG5BWorker, &CommonRotatingPointBurstG5BWorker);
XRT_GUEST_ROUTINE(sym::StartCurveFanG5B, StartCurveFanG5B);
ORVANE_ROUTINE_VERSIONS(sym::CurveFanG5BWorker, &BuildDescriptor::step_worker_copies, &CurveFanG5BWorker,
                        &CommonCurveFanG5BWorker);
XRT_GUEST_ROUTINE(sym::StartCurveCrawlerG5B, StartCurveCrawlerG5B);
ORVANE_ROUTINE_VERSIONS(sym::CurveCrawlerG5BWorker, &BuildDescriptor::step_worker_copies, &CurveCrawlerG5BWorker,
                        &CommonCurveCrawlerG5BWorker);

}  // namespace orvane::module
