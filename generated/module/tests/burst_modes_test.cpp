/*
 * Drives bursts frame by frame, or calls a mode routine directly on record 0, and compares the
 * record, particle blocks, sprites and sounds with worked values. The first tests start mode 2,
 * the later ones mode 0, and a parameterized suite repeats a few checks with the numbers of each
 * build. Run notes when each sub-state first appears, and other tests use those frame numbers to
 * stop just before or at a change. Recorded calls and sprites are shared state, so they are
 * cleared or counted from a mark before the step that matters.
 */
#include <map>

#include "generated/module/effects/effect_pattern.h"
#include "generated/module/tests/burst_unit_fixture.h"

namespace orvane::module {
namespace {


class BurstModeTest : public BurstUnitTest {
 protected:
  explicit BurstModeTest(const BuildDescriptor& build = kSelaRuzareraBuild) : BurstUnitTest(build) {
    Player(0).x() = 120 * kPixel;
    Player(0).y() = 200 * kPixel;
    SetWord(sym::StageFrameCounter, 6);
  }
  // Runs frames until the burst ends (at most `limit`); the frame after which
  // each sub-state was first seen, and the frame it ended in.
  struct Timeline {
    std::map<int32_t, uint32_t> first_seen;
    uint32_t end = 0;
  };
  // A run that reaches the limit leaves end at 0. emplace keeps the frame already stored for a
  // sub-state, so later frames in it change nothing, and the sub-state is noted before the end
  // check so that the last frame counts too.
  Timeline Run(uint32_t limit = 400) {
    Timeline t;
    for (uint32_t n = 1; n <= limit; ++n) {
      Frame();
      t.first_seen.emplace(Record(0)->sub_state.get(), n);
      if (Record(0)->active.get() == 0) {
        t.end = n;
        break;
      }
    }
    return t;
  }
  void Frames(uint32_t n) {
    for (uint32_t k = 0; k < n; ++k) Frame();
  }
  std::vector<Drawn> DrawnWithId(uint32_t id) {
    std::vector<Drawn> found;
    for (const Drawn& d : sprites) {
      if (d.id == id) found.push_back(d);
    }
    return found;
  }
  void ExpectFlash() {
    const EffectPatternRequestBlock& flash = *gp<EffectPatternRequestBlock>(Addr(sym::CameraTableState));
    EXPECT_EQ(flash.kind.get(), 4u);
    EXPECT_EQ(flash.step.get(), 0u);
    EXPECT_EQ(flash.pattern.get(), WordAt(sym::CameraTableList, 4));
  }
  std::vector<uint32_t> Sounds() {
    std::vector<uint32_t> ids;
    for (const auto& call : CallsOf(sym::PushSoundCommandB)) ids.push_back(static_cast<uint32_t>(call.r[1]));
    return ids;
  }
};

// ---------------------------------------------------------------------------
// Mode B

TEST_F(BurstModeTest, ModeBRunsItsSubStatesInTime) {
  struct Case {
    int32_t flag;
    std::map<int32_t, uint32_t> first_seen;
    uint32_t end;
  } cases[] = {
      // Four cycles at a step every second frame, then a step every third.
      {0, {{0, 1}, {1, 11}, {2, 21}, {3, 23}, {4, 32}, {5, 97}}, 120},
      // Two cycles and the fade at a step every frame.
      {1, {{0, 1}, {1, 11}, {2, 21}, {3, 23}, {4, 32}, {5, 49}}, 57},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.flag);
    Record(0)->active = 0;
    SetWord(sym::BurstActiveCount, 0);
    // Recorded calls pile up over both cases, so the number before the start is taken off: 120
    // calls remain for the first case, 57 for the second.
    const size_t cancels = CallsOf(sym::ApplyRequestWord).size();
    ASSERT_NE(Start(2, 0, 0, k.flag), 0u);
    const Timeline t = Run();
    EXPECT_EQ(t.first_seen, k.first_seen);
    EXPECT_EQ(t.end, k.end);
    // The bullets are cancelled in every frame, whatever the sub-state.
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).size() - cancels, k.end);
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).back().r[0], 0xFFFFFFFFu);
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).back().r[1], 0u);
    EXPECT_EQ(Manager()->cancel_countdown.get(), 4);
    EXPECT_EQ(Manager()->cancel_value.get(), -1);
  }
}

TEST_F(BurstModeTest, ModeBBreaksOutInARingOfSparks) {
  ASSERT_NE(Start(2, 0, 0), 0u);
  // Frame 20 is the last of sub-state 1, so the spark block must still be empty; the next frame is
  // the break-out.
  Frames(20);
  EXPECT_EQ(Particles(0)->live.get(), 0);
  EXPECT_EQ(Record(0)->aura.get(), 1);
  Frame();
  const gp<BurstRecord> r = Record(0);
  EXPECT_EQ(r->sub_state.get(), 2);
  EXPECT_EQ(r->cloud.get(), 1);
  EXPECT_EQ(r->step.get(), 9);
  EXPECT_EQ(r->size.get(), 70);
  // This is 64 for each stage level plus 320; level 3 would give 512.
  EXPECT_EQ(r->strength.get(), (kStage + 5) << 6);
  EXPECT_EQ(r->x.get(), 120 * kPixel);
  // The player stands at y 200.0, so the burst is placed 104 pixels below.
  EXPECT_EQ(r->y.get(), 304 * kPixel);
  EXPECT_EQ(Sounds(), (std::vector<uint32_t>{106}));
  ExpectFlash();
  ASSERT_EQ(Particles(0)->live.get(), 32);
  for (uint32_t k = 0; k < 32; ++k) {
    // 32 sparks at 16 units apart close the turn of 512, from 0 to 496. The first one lands in
    // slot 1, the slot after the cursor.
    EXPECT_EQ(Particles(0)->particles[k + 1].direction.get(), static_cast<int32_t>(16 * k));
  }
  // The hit box follows with the size and the strength.
  const gp<HitShape> box = BoxOf(hit_entries[0]);
  EXPECT_EQ(box->params.extent_up.get(), 70);
  EXPECT_EQ(box->params.value.get(), static_cast<uint32_t>((kStage + 5) << 6));
  // From the next frame on the burst sits below the player and is drawn.
  Player(0).x() = 130 * kPixel;
  Frame();
  EXPECT_EQ(r->x.get(), 130 * kPixel);
  EXPECT_EQ(r->hit_x.get(), 130 * kPixel);
  EXPECT_EQ(r->hit_y.get(), 304 * kPixel);
}

TEST_F(BurstModeTest, ModeBPullsThePlayerUp) {
  struct Case {
    int32_t y;
    std::vector<int32_t> pulls;  // the pull after each frame
    std::vector<int32_t> ys;     // the player's y after each frame (1/2 pixels)
  } cases[] = {
      // Below 216.0: 4.5 off in every frame after the first.
      {400 * kPixel, {72, 72, 72}, {800, 791, 782}},
      // At 216.0 or above nothing is pulled.
      {216 * kPixel, {0, 0, 0}, {432, 432, 432}},
  };
  // The pull counts sixteenths of a pixel: 72 is 4.5 pixels, or 9 of the half pixels listed, so
  // 800 becomes 791. It is set in the first frame and moves the player from the second on.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.y);
    Record(0)->active = 0;
    SetWord(sym::BurstActiveCount, 0);
    ASSERT_NE(Start(2, 0, 0), 0u);
    Player(0).y() = k.y;
    std::vector<int32_t> pulls, ys;
    for (uint32_t n = 0; n < 3; ++n) {
      Frame();
      pulls.push_back(Record(0)->pull.get());
      ys.push_back(Player(0).y().get() / (kPixel / 2));
    }
    EXPECT_EQ(pulls, k.pulls);
    EXPECT_EQ(ys, k.ys);
  }
  // Once the player is up, the pull shrinks by 0.5 a frame down to 0.
  Record(0)->pull = 20;
  std::vector<int32_t> pulls;
  for (uint32_t n = 0; n < 3; ++n) {
    Frame();
    pulls.push_back(Record(0)->pull.get());
  }
  // A frame takes off 8 sixteenths: 20 becomes 12, then 4, and then 0 because 4 - 8 would fall
  // below it. The burst of the second case is still running here, with the player at 216.0.
  EXPECT_EQ(pulls, (std::vector<int32_t>{12, 4, 0}));
}

TEST_F(BurstModeTest, ModeBDriftsWithTheStageAndDropsCloudsOnlyWhileThePlayerMoves) {
  struct Case {
    int32_t move_x, move_y;
    bool clouds;
  } cases[] = {{0, 0, false}, {1, 0, true}, {0, -3, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.move_x << " " << k.move_y);
    Record(0)->active = 0;
    SetWord(sym::BurstActiveCount, 0);
    // Clouds left by the case before would otherwise count as live in this one.
    Call(sym::ClearParticleBlocks);
    ASSERT_NE(Start(2, 0, 0), 0u);
    Player(0).own_move_x() = k.move_x;
    Player(0).own_move_y() = k.move_y;
    Block().layer_step(1) = 3;
    Frame();
    // The burst started at x 0, so one frame has added the layer step of 3 in raw units, 1/65536
    // of a pixel each.
    EXPECT_EQ(Record(0)->x.get(), 3);
    Block().layer_step(1) = 0;
    Run();
    EXPECT_EQ(Particles(1)->live.get() > 0, k.clouds);
  }
}

TEST_F(BurstModeTest, ModeBFadesItsBurstSpriteAndSoundsItsSteps) {
  ASSERT_NE(Start(2, 0, 0), 0u);
  Frames(96);
  EXPECT_EQ(Record(0)->sub_state.get(), 4);
  EXPECT_EQ(Sounds().back(), 107u);
  Frame();
  EXPECT_EQ(Record(0)->sub_state.get(), 5);
  EXPECT_EQ(Record(0)->aura_frame.get(), 7);
  EXPECT_EQ(Sounds().back(), 108u);

  const uint32_t burst_sprite = Build().burst_unit.burst_sprite_base - 2;  // the counter is 6
  std::vector<uint32_t> levels;
  while (Record(0)->active.get() != 0) {
    sprites.clear();
    Frame();
    const std::vector<Drawn> drawn = DrawnWithId(burst_sprite);
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(Command(drawn[0])->colour.get(), 0x707080u);
    // The header carries the fade level from bit 8 up; the fixed bits 0x2210000 are masked off
    // before the shift.
    levels.push_back((Command(drawn[0])->header.get() & ~0x2210000u) >> 8);
  }
  // 400 - 16 x step from step 18: 112 down to 0 at step 25 (whose frame ends
  // the burst and draws step 25 once more).
  const std::vector<uint32_t> expected_steps = {112, 112, 96, 96, 96, 80, 80, 80, 64, 64, 64, 48,
                                                48,  48,  32, 32, 32, 16, 16, 16, 0,  0,  0};
  // Step 18 shows twice and the later ones three times, because the frame that entered sub-state 5
  // ran before the loop.
  EXPECT_EQ(levels, expected_steps);
}

TEST_F(BurstModeTest, ModeBThrowsTwoOppositeSparksEveryFrameOfItsGrowth) {
  ASSERT_NE(Start(2, 0, 0), 0u);
  Frames(32);
  ASSERT_EQ(Record(0)->sub_state.get(), 4);
  struct Case {
    uint32_t counter;
    uint32_t first, second;
  } cases[] = {
      {7, (7 * 4) & 511, (7 * 4 - 256) & 511},                                // odd: c x (8 - t), t = 4
      {10, static_cast<uint32_t>(-(10 * 2)) & 511, (-(10 * 2) - 256) & 511},  // even: -(c x (6 - t))
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.counter);
    SetWord(sym::StageFrameCounter, k.counter);
    // The cursor is read before the frame because the two new sparks go into the slots after it.
    // For counter 7 the directions are 28 and 284, for counter 10 they are 492 and 236: half a
    // turn of 256 apart in both cases.
    const int32_t cursor = Particles(0)->cursor.get();
    Frame();
    EXPECT_EQ(Particles(0)->particles[cursor + 1].direction.get(), static_cast<int32_t>(k.first));
    EXPECT_EQ(Particles(0)->particles[cursor + 2].direction.get(), static_cast<int32_t>(k.second));
  }
}

// ---------------------------------------------------------------------------
// Mode A

TEST_F(BurstModeTest, ModeARunsItsSubStatesInTime) {
  struct Case {
    int32_t flag;
    uint32_t held;
    std::map<int32_t, uint32_t> first_seen;
    uint32_t end;
  } cases[] = {
      // The flight's end does not depend on the flight: the 36th frame.
      {0, 0, {{0, 1}, {1, 11}, {3, 47}, {4, 54}, {5, 117}}, 140},
      {0, 1 | 8, {{0, 1}, {1, 11}, {3, 47}, {4, 54}, {5, 117}}, 140},
      {1, 2 | 4, {{0, 1}, {1, 11}, {3, 47}, {4, 54}, {5, 70}}, 78},
  };
  // Sub-state 2 is not entered in these runs. The flag leaves everything up to frame 54 alone and
  // shortens what follows: sub-state 5 comes at 70 instead of 117 and the end at 78 instead of
  // 140.
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.flag << " " << k.held);
    held_buttons = k.held;
    Record(0)->active = 0;
    SetWord(sym::BurstActiveCount, 0);
    ASSERT_NE(Start(0, 0, 0, k.flag), 0u);
    const Timeline t = Run();
    EXPECT_EQ(t.first_seen, k.first_seen);
    EXPECT_EQ(t.end, k.end);
  }
}

TEST_F(BurstModeTest, ModeAHoldsTheOrbAtThePlayerAndBlowsItUp) {
  ASSERT_NE(Start(0, 0, 0), 0u);
  Frames(11);
  const gp<BurstRecord> r = Record(0);
  EXPECT_EQ(r->x.get(), 128 * kPixel);
  EXPECT_EQ(r->y.get(), 136 * kPixel);
  EXPECT_EQ(r->sub_state.get(), 1);
  Frames(36);
  EXPECT_EQ(r->sub_state.get(), 3);
  EXPECT_EQ(r->contraction.get(), 0);
  EXPECT_LE(r->distance.get(), 0);
  EXPECT_EQ(r->strength.get(), kStage * 64 + 312);
  EXPECT_EQ(Sounds(), (std::vector<uint32_t>{104, 105}));
  ExpectFlash();
  // Seven steps of one frame, each 4 larger; then 2 larger a step, and 6
  // stronger per stage level.
  Frames(7);
  EXPECT_EQ(r->sub_state.get(), 4);
  EXPECT_EQ(r->size.get(), 12 + 7 * 4);
  Frames(2);
  EXPECT_EQ(r->size.get(), 12 + 7 * 4 + 2);
  EXPECT_EQ(r->strength.get(), kStage * 64 + 312 + 6 * kStage);
}

TEST_F(BurstModeTest, ModeADrawsTheOrbBySizeAndTheBlastByStep) {
  ASSERT_NE(Start(0, 0, 0), 0u);
  const gp<BurstRecord> r = Record(0);
  r->sub_state = 1;
  // Sub-state, speed and distance are set by hand so that the orb's flight has no part in the
  // result.
  r->speed = 0;
  struct Case {
    int32_t distance;
    uint32_t size;
  } cases[] = {{0x500000, 0}, {0x280000, 8}, {0x600000, 0}, {0x48000, 15}, {0x10000, 15}};
  const uint32_t orb = Build().burst_unit.orb_sprite_base;
  // The sizes fit one step for every 5 pixels closer than 80: 40 pixels gives 8, 4.5 gives 15, and
  // 96 is held at 0.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.distance);
    r->x = 100 * kPixel;
    r->y = 50 * kPixel;
    r->distance = k.distance;
    r->contraction = 0;
    sprites.clear();
    Call(sym::RunBurstModeA, r.address());
    ASSERT_EQ(sprites.size(), 2u);
    EXPECT_EQ(sprites[0].id, orb + k.size);
    // The distance used is the one from before the call; sprite 0 goes half of it to the right,
    // sprite 1 the whole of it down, and the hit box follows sprite 1.
    EXPECT_EQ(sprites[0].x, 100 * kPixel + k.distance / 2);
    EXPECT_EQ(sprites[0].y, 50 * kPixel);
    EXPECT_EQ(sprites[0].layer, 149u);
    EXPECT_EQ(Command(sprites[0])->header.get(), 0x2238000u);
    EXPECT_EQ(sprites[1].id, orb + k.size);
    EXPECT_EQ(sprites[1].y, 50 * kPixel + k.distance);
    EXPECT_EQ(sprites[1].layer, 161u);
    EXPECT_EQ(Command(sprites[1])->header.get(), 0u);
    EXPECT_EQ(r->hit_y.get(), 50 * kPixel + k.distance);
  }

  // The blow-up draws the blast of its step and the one seven further on.
  for (uint32_t s = 0; s < 20; ++s) {
    // A blast frame gets an id that names its step, 3000 + s, so the drawn id tells which entry
    // was read. Step 2 must give 3002 and, seven further on, 3009.
    const uint32_t g = Group(3000 + s, {{0, 0}});
    for (uint32_t b = 0; b < 8; ++b) Poke<uint8_t>(Addr(sym::BurstBlastFrames) + 8 * s + b, Peek<uint8_t>(g + b));
  }
  r->sub_state = 3;
  r->step = 2;
  // A countdown of 5 keeps the step at 2 through both calls below.
  r->step_countdown = 5;
  sprites.clear();
  Call(sym::RunBurstModeA, r.address());
  ASSERT_EQ(sprites.size(), 2u);
  EXPECT_EQ(sprites[0].id, 3009u);
  EXPECT_EQ(sprites[1].id, 3002u);
  EXPECT_EQ(Command(sprites[1])->colour.get(), 0x8070A0u);
  EXPECT_EQ(sprites[1].layer, 150u);
  r->sub_state = 4;
  sprites.clear();
  Call(sym::RunBurstModeA, r.address());
  ASSERT_EQ(sprites.size(), 1u);
  EXPECT_EQ(sprites[0].id, 3002u);
  EXPECT_EQ(r->hit_x.get(), r->x.get());
  EXPECT_EQ(r->hit_y.get(), r->y.get());
}

TEST_F(BurstModeTest, ModeABouncesOffTheWallsAndTheBottomLine) {
  ASSERT_NE(Start(0, 0, 0), 0u);
  const gp<BurstRecord> r = Record(0);
  struct Case {
    const char* what;
    int32_t x, y, side, speed, direction;
    uint32_t held;
    int32_t x_after, side_after, speed_after, direction_after;
  } cases[] = {
      {"left wall", 2 * kPixel, 0, 0x1000, 0, 300, 0, 4 * kPixel, -0x1000, 0, 212},
      {"right wall", 237 * kPixel, 0, 0x1000, 0, 40, 0, 236 * kPixel, -0x1000, 0, 472},
      {"steered left", 100 * kPixel, 0, 0, 0, 0, 4, 100 * kPixel, -0x4000, 0, 0},
      {"steered right", 100 * kPixel, 0, 0x4000, 0, 0, 8, 100 * kPixel + 0x4000, 0x8000, 0, 0},
      {"bottom line", 100 * kPixel, 236 * kPixel, 0, 1, 0, 0, 100 * kPixel, 0, 0, 256},
      {"above the line", 100 * kPixel, 230 * kPixel, 0, 1, 0, 0, 100 * kPixel, 0, 1, 0},
  };
  // The side walls mirror the direction as 512 - d: 300 becomes 212 and 40 becomes 472. In the
  // steered right case x moves by the old side velocity of 0x4000, although the held button raises
  // it to 0x8000 in the same call.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    r->sub_state = 1;
    r->x = k.x;
    r->y = k.y;
    r->distance = 80 * kPixel;
    r->contraction = 0;
    r->side_velocity = k.side;
    r->speed = k.speed;
    r->direction = k.direction;
    held_buttons = k.held;
    Call(sym::RunBurstModeA, r.address());
    EXPECT_EQ(r->x.get(), k.x_after);
    EXPECT_EQ(r->side_velocity.get(), k.side_after);
    EXPECT_EQ(r->speed.get(), k.speed_after);
    EXPECT_EQ(r->direction.get(), k.direction_after);
    // Contraction is set back to 0 for each case, so one call takes 0x2000, an eighth of a pixel,
    // off the distance whatever the walls do.
    EXPECT_EQ(r->distance.get(), 80 * kPixel - 0x2000);
  }
}

// ---------------------------------------------------------------------------
// Per library

class BurstModeByLibraryTest : public BurstModeTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  BurstModeByLibraryTest() : BurstModeTest(*GetParam()) {}
};

TEST_P(BurstModeByLibraryTest, TheLibrariesSpritesAndStrengths) {
  const BurstUnitValues& unit = GetParam()->burst_unit;
  ASSERT_NE(Start(2, 0, 0), 0u);
  const gp<BurstRecord> r = Record(0);
  // The mode routine is called directly 21 times, which matches the frame where sub-state 2 begins
  // in the timeline.
  for (uint32_t n = 0; n < 21; ++n) Call(sym::RunBurstModeB, r.address());
  EXPECT_EQ(r->strength.get(), kStage * unit.break_out_strength.per_level + unit.break_out_strength.base);
  sprites.clear();
  Call(sym::UpdateParticleBlock, Particles(0).address());
  ASSERT_FALSE(sprites.empty());
  EXPECT_GE(sprites[0].id, unit.spark_sprite_base);
  sprites.clear();
  Call(sym::RunBurstModeB, r.address());
  EXPECT_EQ(DrawnWithId(unit.burst_sprite_base - 2).size(), 1u);

  r->mode = 0;
  r->sub_state = 1;
  // 0x2000 is what one call takes off at contraction 0, so the distance reaches 0 in this call:
  // the orb is still drawn, at size 15, and the blast strength is already set.
  r->distance = 0x2000;
  r->contraction = 0;
  sprites.clear();
  Call(sym::RunBurstModeA, r.address());
  EXPECT_EQ(sprites[0].id, unit.orb_sprite_base + 15);
  EXPECT_EQ(r->strength.get(), kStage * unit.blast_strength.per_level + unit.blast_strength.base);
}

INSTANTIATE_TEST_SUITE_P(Libraries, BurstModeByLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

}  // namespace
}  // namespace orvane::module
