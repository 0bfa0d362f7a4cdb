/*
 * Runs a ring of eight orbs, carried by a parent enemy, through its init, motion, update and draw.
 * Tests write requests into the parent's work area; the motion opens or closes the ring, projects
 * each orb to the screen, and turns requests into orb states and shots. The update drifts the
 * centre and ends the ring with a burst, and the draw uses the positions the motion stored.
 * Doubles for direction, aim and bullet allocation make headings predictable and record what was
 * asked.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>

#include "generated/module/bullets/bullet_template.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/work_block_heap.h"
#include "generated/module/tests/tinted_unit_b_fixture.h"

namespace orvane::module {
namespace {

// The ring's work area as its init lays it out.
struct Shots {
  // One firing channel. The period sets the gap between shots: 2 gives a shot every third frame
  // and 1 every second. A stream's or burst's remaining shots are counted down in left, with
  // length holding the full number.
  be<int32_t> countdown, period, left, length;
  be<uint32_t> heading;
  be<int32_t> speed;
};
// An orb has its unturned offset, its projected position, a state of 0 idle, 1 burst or 2 stream,
// and four channels.
struct Orb {
  be<int32_t> offset[3];
  be<int32_t> screen_x, screen_y, state;
  Shots burst, stream, shot_a, shot_b;
};
// These words describe the first 20 + 8 * 120 + 48 = 1028 bytes of the work area. The init takes
// 1532, so its size can't be derived from this struct.
struct RingWords {
  be<uint32_t> parent_work, self;
  be<int32_t> centre_x, centre_y, ring_state;
  Orb orbs[8];
  be<uint32_t> tilt, spin;
  be<int32_t> radius;
  be<uint32_t> phase;
  be<int32_t> phase_countdown, phase_hold, drift_speed;
  be<uint32_t> drift_heading;
  be<int32_t> frame_countdown, frame_hold, frame, layer;
};
// Six words and four channels of 24 bytes make 24 + 96 = 120. Any other size would shift every orb
// after the first and all words behind the array.
static_assert(sizeof(Orb) == 120);
struct Point3Words {
  be<int32_t> v[3];  // 16.16
};

constexpr uint32_t kAway = 77;        // what the direction double gives
constexpr double kFocal = 0x1F40000;  // 500.0 in 16.16: with K1 = 1 an unturned z = 0 is drawn 1:1

class OrbRingTest : public TintedUnitBTest {
 protected:
  // The doubles, scales and parent origin are in place before the init runs. The ring is carried
  // at 0,0, but its motion takes the centre from the parent's origin, 120 and 100, while it opens.
  explicit OrbRingTest(const BuildDescriptor& build = kSelaRuzareraBuild) : TintedUnitBTest(build) {
    UseChildDoubles();
    RegisterRoutine(ThisImage(), sym::DirectionBetween, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kAway; });
    // Toward the player: the whole x of the point asked from, as an angle.
    RegisterRoutine(ThisImage(), sym::AimAtPlayer,
                    [](PPCContext& ctx, uint8_t*) { ctx.r3 = (static_cast<uint32_t>(ctx.r4) >> 16) & 511; });
    // Every call is logged with the address it returned, so bullets_[n] is the request handed out
    // by the nth call since the last clear.
    RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
      ctx.r3 = bullets_full_ ? 0 : Alloc(sizeof(BulletRequest));
      bullets_.push_back(static_cast<uint32_t>(ctx.r3));
    });
    SetScales(1.0, kFocal);
    W()->origin_x = 120 * kPx;
    W()->origin_y = 100 * kPx;
    ring_ = Carried(2, 0, 0);
    Call(sym::OrbRingInit, ring_.address());
  }

  // The doubles are copied bit for bit, which lets a NaN reach the guest unchanged.
  void SetScales(double k1, double k2) {
    for (auto [symbol, value] : {std::pair{sym::OrbRingScaleK1, k1}, std::pair{sym::OrbRingScaleK2, k2}}) {
      uint64_t bits;
      std::memcpy(&bits, &value, sizeof(bits));
      Poke<uint64_t>(Addr(symbol), bits);
    }
  }
  // The work area is looked up on each call, so this follows ring_ when a test replaces it with
  // another ring.
  gp<RingWords> R() { return gp<RingWords>(WorkBlocksOf(ring_.address())->address.get()); }
  void Motion() { Call(sym::OrbRingMotion, ring_.address()); }
  // The calls of FireEnemyBullet with template `kind`.
  std::vector<xrt::testkit::RecordedCall> Shots(uint32_t kind) {
    // A recorded call carries its template number in its second argument. Calls pile up over a
    // test, so callers compare with an earlier count or clear the list first. Inside the fixture
    // this name hides the struct Shots.
    std::vector<xrt::testkit::RecordedCall> out;
    for (const auto& call : CallsOf(sym::FireEnemyBullet)) {
      if (call.r[1] == kind) out.push_back(call);
    }
    return out;
  }

  gp<ObjectRecord> ring_;
  bool bullets_full_ = false;
  std::vector<uint32_t> bullets_;
};

TEST_F(OrbRingTest, TheInitArmsEveryOrb) {
  SetSeed(321);
  HostSeed host{321};
  ring_ = Carried(3, 5 * kPx, 6 * kPx, 4);
  Call(sym::OrbRingInit, ring_.address());
  const gp<RingWords> w = R();
  // The init draws twice. Only the second draw sets the starting frame, from its low three bits,
  // so 0 to 7. The equal seeds afterwards prove that there was no third draw.
  host.Next();
  EXPECT_EQ(w->frame.get(), static_cast<int32_t>(host.Next() & 7));
  EXPECT_EQ(Seed(), host.seed);
  EXPECT_EQ(w->centre_x.get(), 5 * kPx);
  EXPECT_EQ(w->centre_y.get(), 6 * kPx);
  EXPECT_EQ(w->layer.get(), 3);
  EXPECT_EQ(w->radius.get(), 0);
  EXPECT_EQ(WorkBlocksOf(ring_.address())->size.get(), 1532u);
  EXPECT_EQ(w->parent_work.get(), work_);
  EXPECT_EQ(w->self.get(), ring_.address());
  EXPECT_EQ(w->frame_hold.get(), 1);
  EXPECT_EQ(ring_->draw_order.get(), 216);
  EXPECT_EQ(ring_->update.get(), Addr(sym::OrbRingUpdate));
  EXPECT_EQ(ring_->second_update.get(), Addr(sym::OrbRingMotion));
  EXPECT_EQ(ring_->draw.get(), Addr(sym::OrbRingDraw));
  EXPECT_EQ(ring_->release.get(), Addr(sym::EmptyModuleRoutine));
  // Each orb gets the same values. The single-shot channels have a length of 1, so one frame uses
  // up what they hold.
  for (const Orb& orb : w->orbs) {
    EXPECT_EQ(orb.burst.period.get(), 2);
    EXPECT_EQ(orb.burst.length.get(), 128);
    EXPECT_EQ(orb.stream.period.get(), 1);
    EXPECT_EQ(orb.shot_a.period.get(), 1);
    EXPECT_EQ(orb.shot_a.length.get(), 1);
    EXPECT_EQ(orb.shot_a.speed.get(), -36);
    EXPECT_EQ(orb.shot_b.period.get(), 0);
    EXPECT_EQ(orb.shot_b.length.get(), 1);
    EXPECT_EQ(orb.shot_b.speed.get(), -46);
  }
}

TEST_F(OrbRingTest, WithoutWorkBlocksTheRingGoesAndInstallsNothing) {
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [](PPCContext& ctx, uint8_t*) { ctx.r3 = 0; });
  // A second ring is needed because the fixture's own already has its work area and slots.
  const gp<ObjectRecord> ring = Carried(3, 0, 0);
  Call(sym::OrbRingInit, ring.address());
  EXPECT_NE(ring->removal.get(), 0u);
  EXPECT_EQ(ring->update.get(), 0u);
  EXPECT_EQ(ring->second_update.get(), 0u);
}

TEST_F(OrbRingTest, TheRingOpensInSeventyTwoRunsAndClosesInAHundredFortyFour) {
  GuestContext c = Guest();
  uint32_t spin = 0;
  for (int run = 1; run <= 72; ++run) {
    Motion();
    // The turn per run follows the sine of the run number. Up to 72, short of the quarter turn at
    // 128, that still rises, so the ring spins faster as it opens.
    spin += static_cast<uint32_t>((Sine(c, run) * 16) >> 14);
    ASSERT_EQ(R()->spin.get(), spin) << run;
  }
  // The radius grows by 4 a run, 72 * 4 = 288, and a further run leaves it there.
  EXPECT_EQ(R()->radius.get(), 288);
  EXPECT_EQ(R()->centre_x.get(), 120 * kPx);
  EXPECT_EQ(R()->centre_y.get(), 100 * kPx);
  Motion();
  EXPECT_EQ(R()->radius.get(), 288);

  W()->Late().ring_collapse_request = 1;
  Motion();
  EXPECT_EQ(R()->ring_state.get(), 1);
  // There have been 74 runs by now, and the phase has counted each one, including the run that
  // took the collapse request.
  EXPECT_EQ(R()->phase.get(), 74u);
  int runs = 0;
  while (ring_->removal.get() == 0 && runs < 200) {
    Motion();
    ++runs;
  }
  // Closing loses 288 over 144 runs, 2 a run, half the opening speed. The ring is removed when
  // that is done.
  EXPECT_EQ(runs, 144);
  EXPECT_EQ(R()->phase.get(), 74u);  // the phase no longer steps while closing
}

// The projection: with K1 = 1 and K2 = 500.0 (in 16.16) an orb appears at the centre
// plus its turned offset; a NaN scale gives the most negative offset, and a
// huge one saturates by the offset's sign. The spin turns the offsets about
// the axis of view, so that they stay at the focal depth.
TEST_F(OrbRingTest, TheProjectionTruncatesAndSaturates) {
  struct Row {
    const char* name;
    double k1;
    uint32_t spin;
  } rows[] = {{"plain", 1.0, 0},
              {"spun", 1.0, 100},
              {"nan", std::numeric_limits<double>::quiet_NaN(), 0},
              {"huge", 1e12, 0}};
  const uint32_t turned = Alloc(2 * sizeof(Point3Words));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SetScales(row.k1, kFocal);
    R()->ring_state = 5;  // neither open nor closing: the ring holds still
    R()->centre_x = 100 * kPx;
    R()->centre_y = 50 * kPx;
    R()->radius = 20;
    R()->spin = row.spin;
    // Earlier rows' calls are dropped so that the eight direction requests counted are this run's,
    // one for each orb in order.
    ClearCalls();
    Motion();
    GuestContext c = Guest();
    const auto directions = CallsOf(sym::DirectionBetween);
    ASSERT_EQ(directions.size(), 8u);
    for (uint32_t j = 0; j < 8; ++j) {
      SCOPED_TRACE(j);
      // The orbs stand 64 apart on a 512-step circle, and 128 more is the quarter turn that gives
      // the other axis. The factor 60 is three times the radius of 20.
      const int32_t ox = 60 * Sine(c, 64 * j), oy = 60 * Sine(c, 64 * j + 128);
      const Orb& orb = R()->orbs[j];
      EXPECT_EQ(orb.offset[0].get(), ox);
      EXPECT_EQ(orb.offset[1].get(), oy);
      // The offset as the rotation about the axis of view turns it.
      const gp<Point3Words> from(turned), to(turned + sizeof(Point3Words));
      from->v[0] = ox;
      from->v[1] = oy;
      from->v[2] = 0;
      Call(sym::RotatePointFma, to.address(), from.address(), row.spin);
      // A depth of 0 after the turn is what makes the plain scale draw 1:1. With any other depth
      // the expected position below would not hold.
      ASSERT_EQ(to->v[2].get(), 0);
      auto expect = [&](int32_t centre, int32_t v) -> int32_t {
        // The sum is made unsigned because it may wrap, which is undefined for signed integers. A
        // centre of 100.0, 0x640000, plus 0x80000000 gives 0x80640000.
        if (std::isnan(row.k1)) return static_cast<int32_t>(static_cast<uint32_t>(centre) + 0x80000000u);
        if (row.k1 > 1.0) {
          // A saturated offset takes the sign of the turned one, and an offset of exactly 0 stays
          // 0 however large the scale.
          const uint32_t s = v > 0 ? 0x7FFFFFFFu : v < 0 ? 0x80000000u : 0u;
          return static_cast<int32_t>(static_cast<uint32_t>(centre) + s);
        }
        return centre + v;
      };
      EXPECT_EQ(orb.screen_x.get(), expect(100 * kPx, to->v[0].get()));
      EXPECT_EQ(orb.screen_y.get(), expect(50 * kPx, to->v[1].get()));
      // The direction asked is the one from the centre to the orb.
      EXPECT_EQ(static_cast<int32_t>(directions[j].r[0]), orb.screen_x.get());
      EXPECT_EQ(static_cast<int32_t>(directions[j].r[1]), orb.screen_y.get());
      EXPECT_EQ(static_cast<int32_t>(directions[j].r[2]), 100 * kPx);
      EXPECT_EQ(static_cast<int32_t>(directions[j].r[3]), 50 * kPx);
      EXPECT_EQ(orb.burst.heading.get(), kAway);
      EXPECT_EQ(orb.shot_a.heading.get(), kAway);
      EXPECT_EQ(orb.shot_b.heading.get(), kAway);
    }
  }
}

TEST_F(OrbRingTest, RequestsAreTakenBurstFirstThenStreamThenSingleShots) {
  struct Row {
    bool burst, stream, shot_a, shot_b;
    int32_t state;
    size_t shots_a, shots_b;
  } rows[] = {
      {true, true, true, true, 1, 0, 0},
      {false, true, true, true, 2, 0, 0},
      {false, false, true, false, 0, 1, 0},
      {false, false, false, true, 0, 0, 1},
  };
  for (const Row& row : rows) {
    // Each row gets a fresh ring, since an orb already in a burst or stream would not take a new
    // request.
    const gp<ObjectRecord> ring = Carried(3, 0, 0);
    Call(sym::OrbRingInit, ring.address());
    const gp<RingWords> w(WorkBlocksOf(ring.address())->address.get());
    W()->Late().orb_burst_request[4] = row.burst;
    W()->Late().orb_stream_request[4] = row.stream;
    W()->Late().orb_stream_shots[4] = 9;
    W()->Late().orb_shot_a_request[4] = row.shot_a;
    W()->Late().orb_shot_b_request[4] = row.shot_b;
    const size_t a_before = Shots(27).size(), b_before = Shots(17).size();
    Call(sym::OrbRingMotion, ring.address());
    const Orb& orb = w->orbs[4];
    // A burst or stream changes the state and fires later. A single shot leaves the orb idle and
    // fires within this same run.
    EXPECT_EQ(orb.state.get(), row.state);
    // An idle orb loads its burst count even when nobody asks for a burst.
    EXPECT_EQ(orb.burst.left.get(), 128);
    EXPECT_EQ(orb.burst.speed.get(), -32);
    // The stream's words are loaded whenever no burst is taken, even without a stream request, as
    // the last two rows show. A burst is taken first and leaves them at 0.
    EXPECT_EQ(orb.stream.speed.get(), row.burst ? 0 : -24);
    EXPECT_EQ(orb.stream.left.get(), row.burst ? 0 : 9);
    EXPECT_EQ(orb.stream.length.get(), row.burst ? 0 : 9);
    EXPECT_EQ(Shots(27).size(), a_before + row.shots_a);
    EXPECT_EQ(Shots(17).size(), b_before + row.shots_b);
    // Only orb 4 was asked, so its neighbour must stay idle.
    EXPECT_EQ(w->orbs[3].state.get(), 0);
  }
}

TEST_F(OrbRingTest, ABurstFiresEveryThirdFrameUntilItsShotsRunOut) {
  W()->Late().orb_burst_request[0] = 1;
  Motion();
  W()->Late().orb_burst_request[0] = 0;
  int frames = 0;
  while (R()->orbs[0].state.get() == 1 && frames < 500) {
    Motion();
    ++frames;
  }
  const auto shots = Shots(27);
  ASSERT_EQ(shots.size(), 128u);
  // The first shot comes on the first run after the request and the other 127 follow three frames
  // apart: 1 + 3 * 127 = 382. The burst ends on the frame of its last shot.
  EXPECT_EQ(frames, 1 + 3 * 127);
  EXPECT_EQ(shots[0].r[0], ring_.address());
  EXPECT_EQ(static_cast<int32_t>(shots[0].r[4]), -32);
  // The heading is half a turn from the direction double's answer, 77 + 256 = 333, and it goes
  // with a negative speed.
  EXPECT_EQ(shots[0].r[5], kAway + 256);
  EXPECT_EQ(shots[0].r[6], 3u);
  EXPECT_EQ(shots[0].r[7], 48u);
}

TEST_F(OrbRingTest, AStreamTurnsFromTheCentresHeadingTowardThePlayer) {
  GuestContext c = Guest();
  // With this byte set the orbs fire wherever they are; otherwise a height check can hold the shot
  // back.
  GameBlock::Current(c)->fire_anywhere = 1;
  W()->Late().orb_stream_request[0] = 1;
  W()->Late().orb_stream_shots[0] = 3;
  Motion();
  ASSERT_EQ(R()->orbs[0].state.get(), 2);
  // The aim double answers with the whole x of the point it is asked from. The centre and the orb
  // therefore give different headings, and the test can tell which was used.
  const uint32_t from_centre = 120;                                   // whole x of the centre
  const uint32_t toward = (R()->orbs[0].screen_x.get() >> 16) & 511;  // the orb's own aim
  std::vector<uint32_t> headings;
  for (int frame = 0; frame < 6 && R()->orbs[0].state.get() == 2; ++frame) {
    const size_t before = bullets_.size();
    Motion();
    // The heading is sampled only on runs that asked for a bullet, since a stream pauses between
    // shots.
    if (bullets_.size() > before) headings.push_back(R()->orbs[0].stream.heading.get());
  }
  ASSERT_EQ(headings.size(), 3u);
  // The stream starts from the centre's aim and has already turned one step toward the orb's own
  // aim at the first shot. Later shots go on from the last heading, not from the centre's again.
  EXPECT_EQ(headings[0], TurnAngle(toward, from_centre, 1));
  EXPECT_EQ(headings[1], TurnAngle(toward, headings[0], 1));
  const auto requests = CallsOf(sym::AllocBullet);
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[0].r[0], 72u);
  EXPECT_EQ(static_cast<int16_t>(requests[0].r[3]), -24);
  const gp<BulletRequest> b(bullets_[0]);
  EXPECT_EQ(b->has_template.get(), 0u);  // the template copy is the bullet system's double
  const auto copies = CallsOf(sym::CopyBulletTemplate);
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0].r[0], bullets_[0]);
  EXPECT_EQ(R()->orbs[0].state.get(), 0);
}

TEST_F(OrbRingTest, AStreamOfNoShotsFiresOnceAndAHeldStreamStillCounts) {
  struct Row {
    int32_t shots;
    uint8_t state_byte;
    uint32_t no_fire;
    size_t fired;
    int32_t left;
  } rows[] = {
      {0, 1, 0, 1, -1},  // the count goes below 0
      {2, 1, 1, 0, 0},   // the no-fire word holds it
      {2, 0, 0, 0, 0},   // too high up without the player-state byte
  };
  GuestContext c = Guest();
  for (const Row& row : rows) {
    // The trace packs the row into one number: 211 is two shots, state byte 1 and the no-fire word
    // set.
    SCOPED_TRACE(row.shots * 100 + row.state_byte * 10 + row.no_fire);
    GameBlock::Current(c)->fire_anywhere = row.state_byte;
    SetWord(sym::NoFireTimer, row.no_fire);
    const gp<ObjectRecord> ring = Carried(3, 0, 0);
    Call(sym::OrbRingInit, ring.address());
    const gp<RingWords> w(WorkBlocksOf(ring.address())->address.get());
    W()->Late().orb_stream_request[1] = 1;
    W()->Late().orb_stream_shots[1] = row.shots;
    W()->origin_y = 0;  // the orbs stay above 160
    bullets_.clear();
    Call(sym::OrbRingMotion, ring.address());
    W()->Late().orb_stream_request[1] = 0;
    // The count falls whether or not a bullet is made, so two held shots are used up within these
    // four runs. A count of 0 is tested only after firing, which gives one shot and leaves -1.
    for (int frame = 0; frame < 4 && w->orbs[1].state.get() == 2; ++frame) Call(sym::OrbRingMotion, ring.address());
    EXPECT_EQ(bullets_.size(), row.fired);
    EXPECT_EQ(w->orbs[1].stream.left.get(), row.left);
    EXPECT_EQ(w->orbs[1].state.get(), 0);
  }
}

TEST_F(OrbRingTest, SingleShotsFireOnceAFrameWhileRequested) {
  GuestContext c = Guest();
  // The requests stay set for all rows, so the same orb fires again on each run.
  W()->Late().orb_shot_a_request[2] = 1;
  W()->Late().orb_shot_b_request[2] = 1;
  struct Row {
    uint8_t state_byte;
    uint32_t tick;
    size_t bullets, shots_a;
    uint32_t b_power;
  } rows[] = {
      {1, 1, 1, 0, 17},  // a made bullet
      {0, 3, 0, 1, 5},   // fired, on a tick that is a multiple of 3
      {0, 4, 0, 0, 5},   // not on this tick
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.tick);
    GameBlock::Current(c)->fire_anywhere = row.state_byte;
    SetWord(sym::StageTickWord, row.tick);
    const size_t a_before = Shots(27).size(), b_before = Shots(17).size();
    bullets_.clear();
    Motion();
    const Orb& orb = R()->orbs[2];
    // Both channels are spent on every row, including the one where shot A makes nothing because
    // of its tick.
    EXPECT_EQ(orb.shot_a.left.get(), 0);
    EXPECT_EQ(orb.shot_b.left.get(), 0);
    // With the state byte set, shot A fills a bullet request itself. Without it, the shot goes
    // through FireEnemyBullet, and only on ticks divisible by 3.
    EXPECT_EQ(bullets_.size(), row.bullets);
    if (row.bullets == 1) {
      const gp<BulletRequest> b(bullets_[0]);
      EXPECT_EQ(b->state, 2u);
      EXPECT_EQ(b->fan_count.get(), 3u);
      EXPECT_EQ(b->fan_spacing.get(), 12u);
      EXPECT_EQ(CallsOf(sym::AllocBullet).back().r[0], 27u);
      EXPECT_EQ(CallsOf(sym::AllocBullet).back().r[4], kAway);
    }
    const auto a = Shots(27);
    ASSERT_EQ(a.size(), a_before + row.shots_a);
    if (row.shots_a == 1) {
      EXPECT_EQ(a.back().r[5], kAway + 3);
      EXPECT_EQ(a.back().r[6], 2u);
      EXPECT_EQ(a.back().r[7], 12u);
    }
    const auto b = Shots(17);
    // Shot B fires on each run whatever the tick. Only its sixth argument changes with the state
    // byte, 17 or 5.
    ASSERT_EQ(b.size(), b_before + 1);
    EXPECT_EQ(static_cast<int32_t>(b.back().r[4]), -46);
    EXPECT_EQ(b.back().r[5], kAway);
    EXPECT_EQ(b.back().r[6], row.b_power);
    EXPECT_EQ(b.back().r[7], 4u);
  }
}

TEST_F(OrbRingTest, TheUpdateDriftsTheCentreAndEndsOnTheFirstLink) {
  GuestContext c = Guest();
  GameBlock::Current(c).layer_step(0) = 2 * kPx;
  R()->centre_x = 10 * kPx;
  R()->centre_y = 20 * kPx;
  R()->drift_speed = 3;
  R()->drift_heading = 128;
  Call(sym::OrbRingUpdate, ring_.address());
  // For heading 128, x uses the sine 128 further on, at 256, and y the sine at the heading itself.
  // The layer step of 2 units is added to x alone.
  EXPECT_EQ(R()->centre_x.get(), 10 * kPx + 3 * Sine(c, 256) + 2 * kPx);
  EXPECT_EQ(R()->centre_y.get(), 20 * kPx + 3 * Sine(c, 128));
  EXPECT_EQ(ring_->removal.get(), 0u);

  // A value of 2 ends the ring with its burst but sets no target. The library cases below use 1,
  // which links the burst as well.
  TintedUnitBLink(W(), 0)->link.enabled = 2;
  Call(sym::OrbRingUpdate, ring_.address());
  EXPECT_NE(ring_->removal.get(), 0u);
  const auto bursts = SpawnsOf(sym::NewSpawnedObject);
  ASSERT_EQ(bursts.size(), 1u);
  EXPECT_EQ(bursts[0].a2, 218u);
  EXPECT_EQ(bursts[0].args.x.get(), R()->centre_x.get());
  EXPECT_TRUE(CallsOf(sym::SetObjectTarget).empty());
}

// The update ends the ring in the library's end burst, which runs at the
// burst's symbol, on the enemy's first link record where the library's
// enemy writes it: its enabled word at +1592, and +1596 in the first
// character's normal module, where the record lies a word further and its
// hit-and-link step reads the request +1596, the link word +1600 and the
// link mode +1604, links through the three-word link and has its own
// effect.
class OrbRingLibraryTest : public OrbRingTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  OrbRingLibraryTest() : OrbRingTest(*GetParam()) {}
};

TEST_P(OrbRingLibraryTest, TheUpdateEndsTheRingInTheLibrarysEndBurst) {
  // This one build reads its words 4 bytes further on and links through a different routine, so
  // each case carries two sets of expectations.
  const bool own = GetParam() == &kSelaNormalBuild;
  struct Case {
    const char* name;
    uint32_t words[5];  // the enemy's words +1588 to +1604
    // The others: whether the ring ends, the link's value and its A word,
    // or no link; and its effect (0: none).
    bool ends, links;
    uint32_t value, a, effect;
    // The first character's normal module: whether the ring ends, the
    // link's word and mode, or no link; and its effect.
    bool own_ends, own_links;
    uint32_t own_word, own_mode, own_effect;
  } const cases[] = {
      {"+1592 and +1596 set: the others link without an effect, the own link has no word",
       {0, 1, 1, 0, 3},
       true,
       true,
       1,
       0,
       0,
       true,
       true,
       0,
       3,
       125},
      {"+1592 alone: the others' effect, the own ring goes on", {0, 1, 0, 9, 3}, true, true, 0, 9, 140, false, false, 0,
       0, 0},
      {"+1596 alone: the others' ring goes on, the own links with a word",
       {0, 0, 1, 5, 3},
       false,
       false,
       0,
       0,
       0,
       true,
       true,
       5,
       3,
       0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    ClearCalls();
    spawns_.clear();
    // The five words go to +1588 up to +1604, so the second is the enabled word of most builds and
    // the third that of the normal module singled out above.
    for (uint32_t i = 0; i < 5; ++i) Poke<uint32_t>(work_ + 1588 + 4 * i, k.words[i]);
    Call(sym::OrbRingUpdate, ring_.address());
    const bool ends = own ? k.own_ends : k.ends;
    EXPECT_EQ(ring_->removal.get() != 0, ends);
    const auto bursts = SpawnsOf(sym::NewSpawnedObject);
    ASSERT_EQ(bursts.size(), ends ? 1u : 0u);
    if (ends) {
      EXPECT_EQ(bursts[0].a2, 218u);
    }

    const auto links = CallsOf(sym::SetObjectTarget), own_links = CallsOf(sym::SetObjectTargetTwoWords);
    // Both link routines are checked in every build, so a link made through the wrong one fails
    // too.
    ASSERT_EQ(links.size(), !own && k.links ? 1u : 0u);
    ASSERT_EQ(own_links.size(), own && k.own_links ? 1u : 0u);
    if (!links.empty()) {
      // The link is given to the newly spawned burst, not to the ring that is going away.
      EXPECT_EQ(links[0].r[0], bursts[0].record);
      EXPECT_EQ(links[0].r[2], k.value);
      EXPECT_EQ(links[0].r[3], k.a);
    }
    if (!own_links.empty()) {
      EXPECT_EQ(own_links[0].r[0], bursts[0].record);
      EXPECT_EQ(own_links[0].r[1], k.own_word);
      EXPECT_EQ(own_links[0].r[2], k.own_mode);
    }
    const uint32_t effect = own ? k.own_effect : k.effect;
    const auto effects = CallsOf(sym::SpawnEffect);
    ASSERT_EQ(effects.size(), effect != 0 ? 1u : 0u);
    if (effect != 0) {
      EXPECT_EQ(effects[0].r[1], effect);
    }
    // Clearing the removal word lets the next case start with a ring that hasn't ended.
    ring_->removal = 0;
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, OrbRingLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

TEST_F(OrbRingTest, TheRingDrawsItsEightOrbs) {
  // The draw takes the positions the motion projected, so one motion has to run first.
  Motion();
  // The tally is read before the draw so that only this draw's eight sprites are counted.
  const uint32_t flagged = FlaggedSprites();
  Call(sym::OrbRingDraw, ring_.address());
  ASSERT_EQ(drawn_.size(), 8u);
  for (uint32_t j = 0; j < 8; ++j) {
    EXPECT_EQ(drawn_[j].id, 45196u);
    EXPECT_EQ(drawn_[j].depth, 210u);
    EXPECT_EQ(drawn_[j].x, R()->orbs[j].screen_x.get());
    EXPECT_EQ(drawn_[j].y, R()->orbs[j].screen_y.get());
    // The mask checks that these bits are set and leaves the rest of the command word open.
    EXPECT_EQ(Peek<uint32_t>(drawn_[j].command) & 0x0221FF00u, 0x0221FF00u);
    EXPECT_EQ(Peek<uint32_t>(drawn_[j].command + 48), 0x00802080u);
  }
  EXPECT_EQ(FlaggedSprites(), flagged + 8);
}

}  // namespace
}  // namespace orvane::module
