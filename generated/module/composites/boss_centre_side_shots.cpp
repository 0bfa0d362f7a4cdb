// The boss's centre and side muzzle patterns: aimed shots from the muzzle
// above the reference point (re-aimed shot by shot, or once a volley and
// then turning), mirrored pairs that grow by one pair a volley, and the side
// muzzles' aimed shots that hand the boss's aim to the other player after
// every shot. The centre shots repeat until asked to stop; the mirrored
// pairs end after their volleys, the side shots after one volley.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "generated/module/build/routine_versions.h"
#include "generated/module/composites/group56_common_fans.h"
#include "generated/module/composites/boss_patterns.h"
#include "xrt/kit/numeric.h"
#include "generated/module/composites/unit5_gun_fans.h"  // the common libraries' bodies

namespace orvane::module {
namespace {
namespace boss_centre_side_shots {

// The offsets are 16.16 fixed point, so 0x480000 is 72 * 65536. Heights are subtracted from y
// wherever they are used, which means y grows down the screen and a larger constant puts the
// muzzle higher.
constexpr int32_t kCentreUp = 0x480000;   // 72.0 above the reference point
constexpr int32_t kLowCentreUp = 0x180000;  // 24.0: the rotating stream's muzzle
constexpr int32_t kMirrorOut = 0x80000;   // 8.0 either side of the centre muzzle
constexpr int32_t kSideOut = 0x180000;    // 24.0 beside the reference point
constexpr int32_t kSideUp = 0x500000;     // 80.0 above it
// Headings have 0 straight down and 256 straight up, so a full turn is 512 units and negating a
// heading mirrors it left to right.
constexpr int32_t kStraightUp = 256;
constexpr int32_t kSlowerWhileClear = 10;  // frames added to the shot period while the byte is clear

// ---- the records ------------------------------------------------------------------

struct CentreShotRecord {
  // The words are big-endian and sit at fixed offsets after a 28-byte head. The words marked as
  // not read still hold their places: dropping one would shift `kind` and `term`, and the offset
  // and size checks below would stop the build.
  BossPatternHead head;
  be<int32_t> word_28;  // 1, not read
  be<int32_t> word_32;  // 256, not read
  be<int32_t> kind;     // +36
  be<int32_t> term;     // +40
  be<int32_t> word_44;  // 0, not read
  be<int32_t> unset_48[3];
};
XRT_CHECK_OFFSET(CentreShotRecord, kind, 36);
XRT_CHECK_SIZE(CentreShotRecord, 60);

struct CentreShotRecordB {
  BossPatternHead head;
  // This is added to the frame's `steps` as a volley ends, so the growth lives in the record and
  // the worker has no step of its own for it. The starter sets it to 1.
  be<int32_t> shots_added;  // +28: the shots a volley gains over the last
  be<int32_t> word_32;      // 1, not read
  be<int32_t> word_36;      // 256, not read
  be<int32_t> unset_40[2];
  be<int32_t> kind;         // +48
  be<int32_t> term;         // +52: 2 more a shot, up to 12
  be<int32_t> word_56;      // 0, not read
  be<int32_t> unset_60[2];
  be<int32_t> word_68;      // 0, not read
};
XRT_CHECK_OFFSET(CentreShotRecordB, kind, 48);
XRT_CHECK_OFFSET(CentreShotRecordB, word_68, 68);
XRT_CHECK_SIZE(CentreShotRecordB, 72);

struct RotatingShotRecord {
  BossPatternHead head;
  be<int32_t> word_28;  // 0, not read
  be<int32_t> word_32;  // 1, not read
  // The heading has to live in the record because the worker is entered afresh each frame, while a
  // volley's later shots build on the direction its first shot took.
  be<int32_t> heading;  // +36: aimed at a volley's first shot, then 16 units on a shot
  be<int32_t> kind;     // +40
  be<int32_t> word_44;  // 26, not read
  be<int32_t> term;     // +48: 2 more a volley
  be<int32_t> word_52;  // 0, not read
  be<int32_t> unset_56;
};
XRT_CHECK_OFFSET(RotatingShotRecord, heading, 36);
XRT_CHECK_OFFSET(RotatingShotRecord, term, 48);
XRT_CHECK_SIZE(RotatingShotRecord, 60);

struct MirrorPairRecord {
  BossPatternHead head;
  be<int32_t> word_28;        // 0, not read
  be<int32_t> volleys_left;   // +32
  be<int32_t> word_36;        // the volleys, not read
  be<int32_t> heading;        // +40: aimed as each volley is armed
  be<int32_t> kind;           // +44
  // Both mirrored workers set this to their own constant as a volley is armed, so the value from
  // the starter is replaced before the first shot reads it.
  be<int32_t> term;           // +48: reset as a volley is armed, raised after every shot
  be<int32_t> word_52;        // cleared at each volley's end
  be<int32_t> ways;           // +56: one more each volley
  be<int32_t> spacing;        // +60
  be<int32_t> sign;           // +64: a random sign, not read
  be<int32_t> extra_switch;   // +68: non-zero lets the extra shots fire
  be<int32_t> extra_countdown;  // +72
  be<int32_t> extra_period;     // +76: its reload
  be<int32_t> extra_enable;     // +80
  be<int32_t> extra_side;       // +84: odd fires the extra shot from the right muzzle
};
XRT_CHECK_OFFSET(MirrorPairRecord, volleys_left, 32);
XRT_CHECK_OFFSET(MirrorPairRecord, ways, 56);
XRT_CHECK_OFFSET(MirrorPairRecord, extra_switch, 68);
XRT_CHECK_OFFSET(MirrorPairRecord, extra_side, 84);
XRT_CHECK_SIZE(MirrorPairRecord, 88);

struct SideShotRecord {
  BossPatternHead head;
  be<int32_t> word_28;      // 0, not read
  be<int32_t> word_32;      // 3, not read
  be<int32_t> word_36;      // 256, not read
  be<int32_t> kind;         // +40
  be<int32_t> term;         // +44
  be<int32_t> term_offset;  // +48
  // The meaning depends on which pattern owns the record. The first side pattern multiplies the
  // muzzle offset by it, while the second keeps its bullet count here and its side in the outer
  // record at +60.
  be<int32_t> side;         // +52: +1 right, -1 left (the second pattern's fan width)
};
XRT_CHECK_OFFSET(SideShotRecord, kind, 40);
XRT_CHECK_OFFSET(SideShotRecord, side, 52);
XRT_CHECK_SIZE(SideShotRecord, 56);

struct SideShotRecordB {
  SideShotRecord shot;      // +52 holds the fan width
  be<int32_t> word_56;      // 16, not read
  be<int32_t> side;         // +60
};
XRT_CHECK_OFFSET(SideShotRecordB, side, 60);
XRT_CHECK_SIZE(SideShotRecordB, 64);

// Only the returned period changes; the stored interval stays as it was. Because the byte is read
// at each call, a stored 8 gives 8 while it is set and 18 while it is clear, and the pace follows
// the byte within a running volley.
int32_t SlowerWhileClear(GuestContext& c, const G2CSchedule& f) {
  return BossPlayersSet(c) ? f.step_interval.get() : AddWrap(f.step_interval.get(), kSlowerWhileClear);
}

// ---- the aimed centre shots -----------------------------------------------------------

uint32_t CenterAimedShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  // The starter fills the record and names the worker by its symbol. Nothing set here depends on
  // the players' byte, since the worker reads that at every shot.
  return StartBossPattern<CentreShotRecord>(c, owner, manager, handle, sym::CenterAimedShotWorker,
                                            [&](CentreShotRecord& r) {
                                              StartBossFrame(r.head.frame, {.delay = 0, .pause = 32, .countdown = 0,
                                                                            .period = 8, .shots = 3});
                                              r.word_28 = 1;
                                              r.word_32 = 256;
                                              r.kind = 59;
                                              r.term = -12;
                                              r.word_44 = 0;
                                            });
}

uint32_t CenterAimedShotWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                               gp<be<int32_t>>) {
  // The worker's last parameter is unnamed and ignored, so whatever it needs must already be in
  // the record its starter filled.
  return RunBossPattern<CentreShotRecord>(c, owner, manager, handle,
                                          [&](const TaskRun& run, CentreShotRecord& r) -> uint32_t {
    G2CSchedule& f = r.head.frame;
    // The callback runs only when a shot is due. It reads the reference point and aims again each
    // time, so the three shots of a volley can leave from different places in different directions
    // if the boss or its target moves.
    const BossFrameStep step = BossCountdownFrame(f, f.step_interval, [&] {
      const G2COrigin a = BossReferencePoint(owner);
      const int32_t y = SubWrap(a.y, kCentreUp);
      // The aim is taken from the muzzle, not from the reference point 72 pixels below it. Aiming
      // from the lower point would send the fan off target whenever the target isn't straight
      // above or below.
      const int32_t d = BossAim(c, owner, a.x, y);
      FireBossBullet(c, owner, r.kind, a.x, y, r.term, d, BossPlayersSet(c) ? 7 : 2, 16, 0);
    });
    if (step != BossFrameStep::kVolleyOver) return 1;
    // Each worker must clear the shot count itself once a volley is over, so that the next volley
    // counts its shots from zero.
    f.steps_left = 0;
    // A request to stop is looked at only here, after the early return above. One that comes in
    // mid-volley therefore waits until that volley's last shot is out.
    return BossEndOnRequest(run);
  });
}

// The term starts at -16 and is raised after each shot, not each volley, so it takes 14 shots to
// reach 12. With volleys of 3, 4, 5 and 6 shots, the first shot fired at 12 is the third of the
// fourth volley.
constexpr int32_t kCentreTermStepB = 2, kFastestCentreTermB = 12;

uint32_t CenterAimedShotStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>>) {
  return StartBossPattern<CentreShotRecordB>(c, owner, manager, handle, sym::CenterAimedShotWorkerB,
                                             [&](CentreShotRecordB& r) {
                                               const bool set = BossPlayersSet(c);
                                               // The period and the first volley's size are fixed
                                               // by the byte as it stands now. If it changes later,
                                               // the worker alters the fan and the term from the
                                               // next shot, but the period stays at the 16 or 32
                                               // chosen here.
                                               StartBossFrame(r.head.frame,
                                                              {.delay = 64, .pause = 16, .countdown = 0,
                                                               .period = set ? 16 : 32, .shots = set ? 3 : 1});
                                               r.shots_added = 1;
                                               r.word_32 = 1;
                                               r.word_36 = kStraightUp;
                                               r.kind = 37;
                                               r.term = -16;
                                               r.word_56 = 0;
                                               r.word_68 = 0;
                                             });
}

uint32_t CenterAimedShotWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  return RunBossPattern<CentreShotRecordB>(c, owner, manager, handle,
                                           [&](const TaskRun& run, CentreShotRecordB& r) -> uint32_t {
    G2CSchedule& f = r.head.frame;
    const BossFrameStep step = BossCountdownFrame(f, f.step_interval, [&] {
      const G2COrigin a = BossReferencePoint(owner);
      const int32_t y = SubWrap(a.y, kCentreUp);
      const int32_t d = BossAim(c, owner, a.x, y);
      const bool set = BossPlayersSet(c);
      // The lower term while the byte is clear is worked out for this shot alone, so the stored
      // term climbs the same way in both cases. The first shot goes out at -16 or -26, and once
      // the stored term is capped at 12 the clear case stays at 2.
      FireBossBullet(c, owner, r.kind, a.x, y, set ? r.term.get() : SubWrap(r.term.get(), 10), d, set ? 3 : 1,
                     set ? 8 : 4, -1);
      // The cap is applied to the stored value, and nothing resets it between volleys, so the
      // climb carries on from one volley to the next.
      r.term = std::min(AddWrap(r.term.get(), kCentreTermStepB), kFastestCentreTermB);
    });
    if (step != BossFrameStep::kVolleyOver) return 1;
    f.steps_left = 0;
    // The volley's size must change only after its last shot; raising `steps` inside the callback
    // would move the end of the volley being fired. Starting from 3, the volleys have 3, 4, 5
    // shots and so on, with no upper limit here.
    f.steps = AddWrap(f.steps.get(), r.shots_added.get());  // one shot more each volley
    return BossEndOnRequest(run);
  });
}

// ---- the rotating centre stream -------------------------------------------------------

constexpr int32_t kStreamTurn = 16;
constexpr int32_t kRotatingTermStep = 2;

uint32_t RotatingCenterShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  return StartBossPattern<RotatingShotRecord>(c, owner, manager, handle, sym::RotatingCenterShotWorker,
                                              [&](RotatingShotRecord& r) {
                                                StartBossFrame(r.head.frame,
                                                               {.delay = 0, .pause = 32, .countdown = 0, .period = 8,
                                                                .shots = BossPlayersSet(c) ? 2 : 1});
                                                r.word_28 = 0;
                                                r.word_32 = 1;
                                                r.heading = kStraightUp;
                                                r.kind = 59;
                                                r.word_44 = 26;
                                                r.term = -12;
                                                r.word_52 = 0;
                                              });
}

uint32_t RotatingCenterShotWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>>) {
  return RunBossPattern<RotatingShotRecord>(c, owner, manager, handle,
                                            [&](const TaskRun& run, RotatingShotRecord& r) -> uint32_t {
    G2CSchedule& f = r.head.frame;
    // The period is worked out anew each frame and passed in beside the schedule, so the slower
    // pace doesn't build up in the record.
    const BossFrameStep step = BossCountdownFrame(f, SlowerWhileClear(c, f), [&] {
      const G2COrigin a = BossReferencePoint(owner);
      const int32_t y = SubWrap(a.y, kLowCentreUp);
      // This must come before the shot, which fires along the stored heading. The starter's
      // straight-up value is replaced here on the first shot.
      if (FirstOfG2CSeries(f)) r.heading = BossAim(c, owner, a.x, y);
      const bool set = BossPlayersSet(c);
      // The number of ways halves as the spacing doubles: 16 * 32 and 8 * 64 are both 512, a full
      // turn. Both cases thus cover the same span, one twice as densely as the other.
      FireBossBullet(c, owner, r.kind, a.x, y, set ? r.term.get() : SubWrap(r.term.get(), 10), r.heading,
                     set ? 16 : 8, set ? 32 : 64, 0);
      r.heading = AddWrap(r.heading.get(), kStreamTurn);
    });
    if (step != BossFrameStep::kVolleyOver) return 1;
    f.steps_left = 0;
    // The term rises between volleys, so all shots of one volley share it: -12 for the first, -10
    // for the second, and so on. Unlike the second centre pattern, this one has no cap.
    r.term = AddWrap(r.term.get(), kRotatingTermStep);
    return BossEndOnRequest(run);
  });
}

// ---- the mirrored pairs ---------------------------------------------------------------

struct MirrorStart {
  // These are the values in which the two mirrored patterns differ; what they share is set
  // directly in `FillMirrorPair`.
  int32_t shots, kind, term, spacing, extra_period, extra_enable;
};

// The caller's parameters are copied here because the workers don't look at theirs: p[0] is the
// number of volleys and p[1] the switch for the extra shots. Every volley starts from 3 ways and
// the given number of shots, and both counts then grow together in `MirrorVolleyOver`.
void FillMirrorPair(GuestContext& c, MirrorPairRecord& r, gp<be<int32_t>> p, const MirrorStart& s) {
  StartBossFrame(r.head.frame, {.delay = 24, .pause = 2, .countdown = 0, .period = 4, .shots = s.shots});
  r.word_28 = 0;
  r.volleys_left = p[0].get();
  r.word_36 = p[0].get();
  r.heading = kStraightUp;
  r.kind = s.kind;
  r.term = s.term;
  r.word_52 = 0;
  r.ways = 3;
  r.spacing = s.spacing;
  r.sign = BossRandomSign(c);
  r.extra_switch = p[1].get();
  r.extra_countdown = 0;
  r.extra_period = s.extra_period;
  r.extra_enable = s.extra_enable;
  // The extra shots' side isn't set by the game's starter; it starts on the
  // left muzzle here.
  r.extra_side = 0;
}

uint32_t MirrorPairVolleyStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>> p) {
  return StartBossPattern<MirrorPairRecord>(c, owner, manager, handle, sym::MirrorPairVolleyWorker,
                                            [&](MirrorPairRecord& r) {
                                              FillMirrorPair(c, r, p,
                                                             {.shots = 3, .kind = 18, .term = -4, .spacing = 40,
                                                              .extra_period = 2, .extra_enable = 2});
                                            });
}

uint32_t MirrorPairVolleyStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                  gp<be<int32_t>> p) {
  return StartBossPattern<MirrorPairRecord>(c, owner, manager, handle, sym::MirrorPairVolleyWorkerB,
                                            [&](MirrorPairRecord& r) {
                                              FillMirrorPair(c, r, p,
                                                             {.shots = BossPlayersSet(c) ? 3 : 1, .kind = 19,
                                                              .term = -16, .spacing = 24, .extra_period = 1,
                                                              .extra_enable = 1});
                                            });
}

// The end of a mirrored pairs' volley; true once its volleys are done.
bool MirrorVolleyOver(MirrorPairRecord& r) {
  // The counters move together, so the second volley has one shot and one way more than the first.
  // The volley count is lowered before it is tested: p[0] = 3 gives 2, 1, 0 and ends after the
  // third volley, while p[0] = 0 gives -1 and still fires one volley.
  r.head.frame.steps_left = 0;
  r.word_52 = 0;
  r.head.frame.steps = AddWrap(r.head.frame.steps.get(), 1);
  r.ways = AddWrap(r.ways.get(), 1);
  r.volleys_left = SubWrap(r.volleys_left.get(), 1);
  return r.volleys_left.get() < 1;
}

constexpr int32_t kMirrorTerm = -4, kMirrorTermStep = 4;
constexpr int32_t kExtraTerm = -10;

// The first callback runs as a volley is armed and the second at each shot. Aim and term are
// therefore set once a volley, while the muzzles are placed anew for each shot and follow the
// boss.
uint32_t MirrorPairVolleyWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                gp<be<int32_t>>) {
  return RunBossPattern<MirrorPairRecord>(c, owner, manager, handle,
                                          [&](const TaskRun& run, MirrorPairRecord& r) -> uint32_t {
    G2CSchedule& f = r.head.frame;
    const BossFrameStep step = BossCountdownFrame(
        f, f.step_interval,
        [&] {
          const G2COrigin a = BossReferencePoint(owner);
          // The aim is taken from the middle, between the two muzzles, and serves both. The left
          // shot uses it as it is; a heading of 40 sends the right one along -40, and a heading of
          // 0 makes both fly straight down side by side.
          r.heading = BossAim(c, owner, a.x, SubWrap(a.y, kCentreUp));
          r.term = kMirrorTerm;
        },
        [&] {
          const G2COrigin a = BossReferencePoint(owner);
          const int32_t y = SubWrap(a.y, kCentreUp);
          // The right shot flies along the heading mirrored about straight down.
          FireBossBullet(c, owner, r.kind, AddWrap(a.x, kMirrorOut), y, r.term, SubWrap(0, r.heading.get()), r.ways,
                         r.spacing, 0);
          FireBossBullet(c, owner, r.kind, SubWrap(a.x, kMirrorOut), y, r.term, r.heading, r.ways, r.spacing, 0);
          // `CountDown` comes last so that the countdown isn't touched while either switch is
          // zero. The extra shot is tied to the pairs: it can come only on a frame in which a pair
          // is fired.
          if (r.extra_switch.get() != 0 && r.extra_enable.get() != 0 && CountDown(r.extra_countdown)) {
            // The reload has to follow each extra shot; together with the countdown it spaces
            // these shots by pairs fired, not by frames.
            r.extra_countdown = r.extra_period.get();
            const int32_t x =
                (r.extra_side.get() & 1) != 0 ? AddWrap(a.x, kMirrorOut) : SubWrap(a.x, kMirrorOut);
            // The extra shot takes the next kind up and a fixed term, and flies along the
            // unmirrored heading from whichever muzzle it leaves.
            FireBossBullet(c, owner, AddWrap(r.kind.get(), 1), x, y, kExtraTerm, r.heading, BossPlayersSet(c) ? 9 : 6,
                           24, 1);
            // Only the lowest bit of this counter matters, so the extra shots go left, right, left
            // from a start of 0, and the swap survives a wrap. It isn't reset between volleys, so
            // the alternation runs on through them.
            r.extra_side = AddWrap(r.extra_side.get(), 1);
          }
          // The pairs of a volley get a rising term: -4, 0 and 4 for the first volley's three,
          // with 8 added as a fourth in the next, which starts again from -4.
          r.term = AddWrap(r.term.get(), kMirrorTermStep);
        });
    if (step != BossFrameStep::kVolleyOver) return 1;
    if (MirrorVolleyOver(r)) run.End();
    return 1;
  });
}

constexpr int32_t kMirrorTermB = -16;

uint32_t MirrorPairVolleyWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                 gp<be<int32_t>>) {
  return RunBossPattern<MirrorPairRecord>(c, owner, manager, handle,
                                          [&](const TaskRun& run, MirrorPairRecord& r) -> uint32_t {
    G2CSchedule& f = r.head.frame;
    const BossFrameStep step = BossCountdownFrame(
        f, f.step_interval,
        [&] {
          const G2COrigin a = BossReferencePoint(owner);
          r.heading = BossAim(c, owner, a.x, SubWrap(a.y, kCentreUp));
          r.term = kMirrorTermB;
        },
        [&] {
          const G2COrigin a = BossReferencePoint(owner);
          // The byte is read once and kept for the whole shot, so the fan that is fired and the
          // step added to the term afterwards come from the same case.
          const bool set = BossPlayersSet(c);
          if (set) {
            FireBossBullet(c, owner, r.kind, a.x, SubWrap(a.y, kCentreUp), r.term, r.heading, r.ways, r.spacing, 0);
          } else {
            // While the byte is clear one bullet replaces the fan, so the growth in `ways` isn't
            // seen and only the longer volleys show. The term is 15 lower for this shot alone, -31
            // for a volley's first, and the spacing triples from 24 to 72.
            FireBossBullet(c, owner, r.kind, a.x, SubWrap(a.y, kCentreUp), SubWrap(r.term.get(), 15), r.heading, 1,
                           MulWrap(3, r.spacing.get()), 0);
          }
          // Set, a three-shot volley uses -16, -4 and 8. Clear, the stored term rises by half as
          // much, giving -16, -10, -4 before the 15 is taken off.
          r.term = AddWrap(r.term.get(), set ? 12 : 6);
        });
    if (step != BossFrameStep::kVolleyOver) return 1;
    r.extra_enable = 1;
    if (MirrorVolleyOver(r)) run.End();
    return 1;
  });
}

// ---- the side muzzles -----------------------------------------------------------------

G2COrigin SideMuzzle(gp<ObjectRecord> owner, int32_t side) {
  // A side of 1 puts the muzzle 24 pixels to the right and -1 the same distance to the left, both
  // 80 above the reference point. The value is a multiplier, so a side of 2 would double the
  // distance.
  const G2COrigin a = BossReferencePoint(owner);
  return {AddWrap(a.x, MulWrap(kSideOut, side)), SubWrap(a.y, kSideUp)};
}

uint32_t SideMuzzleAimedShotStarter(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>> p) {
  return StartBossPattern<SideShotRecord>(c, owner, manager, handle, sym::SideMuzzleAimedShotWorker,
                                          [&](SideShotRecord& r) {
                                            // The parameters are p[0] for the head's first word,
                                            // p[1] for the side and p[2] for an offset added to
                                            // the term at each shot.
                                            r.head.word_0 = p[0].get();
                                            StartBossFrame(r.head.frame, {.delay = 0, .pause = 32, .countdown = 4,
                                                                          .period = 8, .shots = 1});
                                            r.word_28 = 0;
                                            r.word_32 = 3;
                                            r.word_36 = kStraightUp;
                                            r.kind = 40;
                                            r.term = -16;
                                            r.term_offset = p[2].get();
                                            r.side = BossSideOf(p[1]);
                                          });
}

uint32_t SideMuzzleAimedShotStarterB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                     gp<be<int32_t>> p) {
  return StartBossPattern<SideShotRecordB>(c, owner, manager, handle, sym::SideMuzzleAimedShotWorkerB,
                                           [&](SideShotRecordB& r) {
                                             SideShotRecord& s = r.shot;
                                             s.head.word_0 = p[0].get();
                                             // The number of shots comes from p[4] here, where the
                                             // first side pattern fires just one.
                                             StartBossFrame(s.head.frame, {.delay = 0, .pause = 32, .countdown = 4,
                                                                           .period = 8, .shots = p[4]});
                                             s.word_28 = 0;
                                             s.word_32 = 3;
                                             s.word_36 = kStraightUp;
                                             s.kind = 40;
                                             s.term = -12;
                                             s.term_offset = p[2].get();
                                             // In this pattern p[3], the fan's width, goes into
                                             // the word named `side`. The muzzle's side goes into
                                             // the outer record below, and swapping the two would
                                             // turn the width into a muzzle offset.
                                             s.side = p[3].get();
                                             r.word_56 = 16;
                                             r.side = BossSideOf(p[1]);
                                           });
}

// The side muzzles' frame: one volley, `fire` shooting from the muzzle with
// the aim; the task ends after the volley's last shot, and every shot hands
// the boss's aim to the other player.
template <typename Fire>
uint32_t SideShotFrame(GuestContext& c, gp<ObjectRecord> owner, const TaskRun& run, SideShotRecord& r, int32_t side,
                       Fire&& fire) {
  // The side is passed in separately because the two patterns keep it at different offsets. Either
  // way the schedule is the one inside the shared `SideShotRecord`.
  G2CSchedule& f = r.head.frame;
  const BossFrameStep step = BossCountdownFrame(f, f.step_interval, [&] {
    const G2COrigin m = SideMuzzle(owner, side);
    fire(m, BossAim(c, owner, m.x, m.y));
  });
  // Frames without a shot must leave before the toggle at the end, or the aim would switch players
  // while the pattern is merely counting down.
  if (step == BossFrameStep::kCounted) return 1;
  if (step == BossFrameStep::kVolleyOver) {
    f.steps_left = 0;
    run.End();
  }
  // The toggle comes after the shot has been aimed, so it affects the next one. It also runs when
  // the volley ends, so a one-shot pattern leaves the boss aimed at the other player for whatever
  // fires next.
  ToggleTargetPlayer(owner);
  return 1;
}

uint32_t SideMuzzleAimedShotWorker(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                   gp<be<int32_t>>) {
  return RunBossPattern<SideShotRecord>(c, owner, manager, handle,
                                        [&](const TaskRun& run, SideShotRecord& r) -> uint32_t {
    return SideShotFrame(c, owner, run, r, r.side, [&](const G2COrigin& m, int32_t d) {
      // The fan is 13 ways at a spacing of 16 whatever the byte says. With p[2] = 4 the term is
      // -16 + 4 = -12.
      FireBossBullet(c, owner, r.kind, m.x, m.y, AddWrap(r.term.get(), r.term_offset.get()), d, 13, 16, 0);
    });
  });
}

uint32_t SideMuzzleAimedShotWorkerB(GuestContext& c, gp<ObjectRecord> owner, uint32_t manager, uint32_t handle,
                                    gp<be<int32_t>>) {
  return RunBossPattern<SideShotRecordB>(c, owner, manager, handle,
                                         [&](const TaskRun& run, SideShotRecordB& r) -> uint32_t {
    SideShotRecord& s = r.shot;
    return SideShotFrame(c, owner, run, s, r.side, [&](const G2COrigin& m, int32_t d) {
      // The sum is kept local, so the offset is added once per shot and doesn't pile up in the
      // stored term. With p[2] = 4 the shots go out at -8, or at -23 while the byte is clear.
      const int32_t term = AddWrap(s.term.get(), s.term_offset.get());
      if (BossPlayersSet(c)) {
        // The fan is one bullet wider on the volley's odd shots.
        FireBossBullet(c, owner, s.kind, m.x, m.y, term, d, AddWrap(s.side.get(), s.head.frame.steps_left.get() & 1),
                       24, 0);
      } else {
        // The width stays at p[3] here without the extra bullet, and the spacing is three times
        // the 24 used above.
        FireBossBullet(c, owner, s.kind, m.x, m.y, SubWrap(term, 15), d, s.side, 72, 0);
      }
    });
  });
}

}  // namespace boss_centre_side_shots
}  // namespace

using namespace boss_centre_side_shots;

XRT_GUEST_ROUTINE(sym::CenterAimedShotStarter, CenterAimedShotStarter);
// The build's descriptor decides which of the listed bodies runs for this symbol, while the
// starter is the same for all. A change to the record's layout or starting values therefore
// reaches the common library's worker too.
ORVANE_ROUTINE_VERSIONS(sym::CenterAimedShotWorker, &BuildDescriptor::unit5_fan_tasks, &CenterAimedShotWorker,
                        &CommonAimedSevenWayFanWorker);
XRT_GUEST_ROUTINE(sym::CenterAimedShotStarterB, CenterAimedShotStarterB);
XRT_GUEST_ROUTINE(sym::CenterAimedShotWorkerB, CenterAimedShotWorkerB);
XRT_GUEST_ROUTINE(sym::RotatingCenterShotStarter, RotatingCenterShotStarter);
XRT_GUEST_ROUTINE(sym::RotatingCenterShotWorker, RotatingCenterShotWorker);
XRT_GUEST_ROUTINE(sym::MirrorPairVolleyStarter, MirrorPairVolleyStarter);
// Three entries are listed here against two for the other versioned workers, and the last two
// share one body.
ORVANE_ROUTINE_VERSIONS(sym::MirrorPairVolleyWorker, &BuildDescriptor::group56_fan_forms,
                        &boss_centre_side_shots::MirrorPairVolleyWorker, &CommonMirroredFanPairWorker,
                        &CommonMirroredFanPairWorker);
XRT_GUEST_ROUTINE(sym::MirrorPairVolleyStarterB, MirrorPairVolleyStarterB);
XRT_GUEST_ROUTINE(sym::MirrorPairVolleyWorkerB, MirrorPairVolleyWorkerB);
XRT_GUEST_ROUTINE(sym::SideMuzzleAimedShotStarter, SideMuzzleAimedShotStarter);
ORVANE_ROUTINE_VERSIONS(sym::SideMuzzleAimedShotWorker, &BuildDescriptor::unit5_fan_tasks, &SideMuzzleAimedShotWorker,
                        &CommonSideThirteenWayFanWorker);
XRT_GUEST_ROUTINE(sym::SideMuzzleAimedShotStarterB, SideMuzzleAimedShotStarterB);
XRT_GUEST_ROUTINE(sym::SideMuzzleAimedShotWorkerB, SideMuzzleAimedShotWorkerB);

}  // namespace orvane::module
