/*
 * Drives the burst unit from single particles up to whole frames and compares the memory it leaves
 * with worked values. The particle tests call the add, update and draw routines directly; the
 * burst tests go through Start and Frame, often placing a record by hand just before its end. A
 * start needs a zero active count and a free record, so loops that start several bursts reset both
 * first. The last sections repeat the start, drain and end checks per library and for the library
 * that drains a gauge and a tally instead of the item words.
 */
#include <string>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/tests/burst_unit_fixture.h"

namespace orvane::module {
namespace {

// ---------------------------------------------------------------------------
// Particles and sprite groups

class BurstParticleTest : public BurstUnitTest {
 protected:
  // Fills the 64-entry direction table with values that reveal the entry used: entry k gives
  // sprite k + 1 and is flipped when k is odd.
  BurstParticleTest() {
    for (uint32_t k = 0; k < 64; ++k) {
      Poke<uint16_t>(Addr(sym::DirectionFrames) + 4 * k, static_cast<uint16_t>(k + 1));
      Poke<uint16_t>(Addr(sym::DirectionFrames) + 4 * k + 2, static_cast<uint16_t>(k % 2));
    }
  }
  // The block's cursor moves on before a record is taken, so the first particle of a fresh block
  // lands in record 1, not 0.
  void Add(uint32_t block, int32_t kind, int32_t x, int32_t y, uint32_t direction = 0) {
    Call(sym::AddParticle, Particles(block).address(), kind, x, y, direction);
  }
  void Update(uint32_t block) { Call(sym::UpdateParticleBlock, Particles(block).address()); }
  BurstParticle& At(uint32_t block, uint32_t i) { return Particles(block)->particles[i]; }
};

TEST_F(BurstParticleTest, ASparkFliesOutwardAtARandomSpeed) {
  // 0x2000 is sixteen full turns, so the direction must come out as 100.
  Add(0, kSpark, 100 * kPixel, 50 * kPixel, 0x2000 + 100);
  const BurstParticle& p = At(0, 1);
  // The spark takes three draws. The first is passed over here; without this call the speed and
  // fade below would be worked out from the wrong draws.
  NextHalf();
  // Gives speeds from 48 to 127; the fade below starts between 239 and 255.
  const int32_t speed = static_cast<int32_t>(48 + NextHalf() % 80);
  const int32_t fade = static_cast<int32_t>(255 - NextHalf() % 17);
  EXPECT_EQ(p.state.get(), kSpark);
  EXPECT_EQ(p.direction.get(), 100);
  EXPECT_EQ(p.speed.get(), speed);
  EXPECT_EQ(p.vx.get(), SineOf(100) * speed);
  EXPECT_EQ(p.vy.get(), SineOf(228) * speed);
  // The spark starts away from the given point, along its direction. 256 times the sine amplitude
  // of 4096 is 0x100000, or 16 pixels.
  EXPECT_EQ(p.x.get(), 100 * kPixel + SineOf(100) * 256);
  EXPECT_EQ(p.y.get(), 50 * kPixel + SineOf(228) * 256);
  EXPECT_EQ(p.fade.get(), fade);
  EXPECT_EQ(p.sprite.get(), 14);  // entry 13 serves the directions 100 to 107
  EXPECT_EQ(p.flip.get(), 1);
  EXPECT_EQ(Particles(0)->live.get(), 1);
  EXPECT_EQ(Particles(0)->cursor.get(), 1);
}

TEST_F(BurstParticleTest, TheDirectionTableWrapsAroundTheTurn) {
  // Entries are eight steps wide and centred on their direction, as ((direction + 4) / 8) modulo
  // 64. So 507 gives 511 / 8 = 63, while 509 gives 513 / 8 = 64, which wraps to 0.
  struct Case {
    uint32_t direction;
    int32_t entry;
  } cases[] = {{509, 0}, {3, 0}, {4, 1}, {11, 1}, {12, 2}, {507, 63}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.direction);
    Add(0, kSpark, 0, 0, k.direction);
    // The cursor is left on the record just taken, which is how the new particle is found.
    const int32_t cursor = Particles(0)->cursor.get();
    EXPECT_EQ(At(0, static_cast<uint32_t>(cursor)).sprite.get(), k.entry + 1);
    EXPECT_EQ(At(0, static_cast<uint32_t>(cursor)).flip.get(), k.entry % 2);
  }
}

TEST_F(BurstParticleTest, CloudsAndOtherKindsTakeRecordsInTurn) {
  Add(1, kCloud, 5, 6);
  Add(1, 7, 8, 9);
  const BurstParticle& cloud = At(1, 1);
  EXPECT_EQ(cloud.state.get(), kCloud);
  EXPECT_EQ(cloud.x.get(), 5);
  EXPECT_EQ(cloud.y.get(), 6);
  EXPECT_EQ(cloud.word_24.get(), 4);
  EXPECT_EQ(cloud.frame.get(), 10);
  EXPECT_EQ(cloud.frame_countdown.get(), 1);
  EXPECT_EQ(cloud.frame_reload.get(), 1);
  EXPECT_EQ(cloud.fade.get(), 255);
  // A kind that is neither is only marked and counted.
  EXPECT_EQ(At(1, 2).state.get(), 7);
  // The record was zero before, and a kind without a set-up leaves its position so.
  EXPECT_EQ(At(1, 2).x.get(), 0);
  EXPECT_EQ(Particles(1)->live.get(), 2);
  // Neither a cloud nor an unknown kind takes a random draw.
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

TEST_F(BurstParticleTest, AFullBlockChangesNothingButComesBackToItsCursor) {
  // The states are set directly, so the live count has to be set by hand to match the 256 records.
  for (BurstParticle& p : Particles(0)->particles) p.state = kCloud;
  Particles(0)->cursor = 40;
  Particles(0)->live = 256;
  Add(0, kSpark, 1, 2, 3);
  // The search goes once around the block and ends where it began. It takes no draw, so a refused
  // spark does not shift the random sequence.
  EXPECT_EQ(Particles(0)->cursor.get(), 40);
  EXPECT_EQ(Particles(0)->live.get(), 256);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
  // One free record is found past the end of the block.
  At(0, 3).state = kParticleFree;
  Add(0, kCloud, 1, 2);
  // From 40 the search has to run past record 255 and start again at 0 to reach record 3.
  EXPECT_EQ(Particles(0)->cursor.get(), 3);
  EXPECT_EQ(At(0, 3).state.get(), kCloud);
}

TEST_F(BurstParticleTest, ASparkIsDrawnTwiceUntilItFadesOrLeavesTheBand) {
  struct Case {
    const char* what;
    int32_t x, vx;
    uint32_t updates;  // until it is retired
  } cases[] = {
      {"fades", 100 * kPixel, 0, 40},
      {"leaves on the right", 270 * kPixel, 2 * kPixel, 5},
      {"leaves on the left", -30 * kPixel, -5 * kPixel, 2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // An update skips a block whose live count is 0, so a record placed by hand needs this as well
    // as its state.
    Particles(0)->live = 1;
    BurstParticle& p = At(0, 0);
    p.state = kSpark;
    p.x = k.x;
    p.y = 100 * kPixel;
    p.vx = k.vx;
    p.vy = 0;
    p.fade = 239;
    p.sprite = 5;
    p.flip = 1;
    uint32_t updates = 0;
    // The limit of 100 ends the loop with a failed check if the spark is never retired.
    while (p.state.get() == kSpark && updates < 100) {
      sprites.clear();
      Update(0);
      ++updates;
      if (p.state.get() != kSpark) break;
      ASSERT_EQ(sprites.size(), 2u);
      // The fade as it stands after the update goes into bits 8 to 15. After the first update it
      // is 233, which gives 0x621E900.
      const uint32_t mode = 1u << 26 | 0x2210000 | (static_cast<uint32_t>(p.fade.get()) & 255) << 8;
      for (const Drawn& d : sprites) {
        EXPECT_EQ(d.id, 5 + Build().burst_unit.spark_sprite_base);
        EXPECT_EQ(d.layer, 152u);
        EXPECT_EQ(Command(d)->header.get(), mode);
      }
      // The two copies share their place in the list of checks above and differ in colour: 255 for
      // the first, 0 for the second.
      EXPECT_EQ(Command(sprites[0])->colour.get(), 255u);
      EXPECT_EQ(Command(sprites[1])->colour.get(), 0u);
    }
    EXPECT_EQ(updates, k.updates);
    // The update that retires the spark draws nothing, and it also takes the spark off the live
    // count.
    EXPECT_TRUE(sprites.empty());
    EXPECT_EQ(Particles(0)->live.get(), 0);
  }
}

TEST_F(BurstParticleTest, ACloudLoopsItsFramesWhileItFades) {
  // Each frame's group is one sprite whose id is 2000 + frame.
  for (uint32_t f = 0; f < 18; ++f) {
    // The frame table holds the eight-byte group records themselves rather than their addresses,
    // so the bytes are copied in.
    const uint32_t g = Group(2000 + f, {{0, 0}});
    for (uint32_t b = 0; b < 8; ++b) Poke<uint8_t>(Addr(sym::BurstCloudFrames) + 8 * f + b, Peek<uint8_t>(g + b));
    // Each frame has a signed x, y byte pair. Making x equal to the frame number ties the drawn
    // position to the frame shown: frame 12 is drawn at 10 + 12 = 22 pixels.
    Poke<int8_t>(Addr(sym::BurstCloudOffsets) + 2 * f, static_cast<int8_t>(f));
    Poke<int8_t>(Addr(sym::BurstCloudOffsets) + 2 * f + 1, -1);
  }
  Add(1, kCloud, 10 * kPixel, 20 * kPixel);
  std::vector<uint32_t> frames;
  for (uint32_t n = 0; n < 20; ++n) {
    sprites.clear();
    Update(1);
    ASSERT_EQ(sprites.size(), 1u);
    frames.push_back(sprites[0].id - 2000);
    const uint32_t fade = static_cast<uint32_t>(At(1, 1).fade.get());
    EXPECT_EQ(sprites[0].x, (10 + static_cast<int32_t>(frames.back())) * kPixel);
    EXPECT_EQ(sprites[0].y, 19 * kPixel);
    EXPECT_EQ(sprites[0].layer, 149u);
    EXPECT_EQ(Command(sprites[0])->header.get(), 0x2130000 | ((fade << 8) & 0xFFFF));
    // The fade serves as all three colour bytes, so 249 gives 0xF9F9F9 and the cloud darkens as it
    // fades.
    EXPECT_EQ(Command(sprites[0])->colour.get(), fade << 16 | fade << 8 | fade);
  }
  // The first frame shows once because its countdown starts at 1; the later ones show twice. After
  // 17 the loop goes back to 10, not to 0.
  EXPECT_EQ(frames,
            (std::vector<uint32_t>{10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15, 16, 16, 17, 17, 10, 10, 11, 11, 12}));
}

TEST_F(BurstParticleTest, AnEmptyBlockIsNotWalked) {
  At(0, 0).state = kSpark;
  At(0, 0).fade = 100;
  // The live count is still 0, so the marked record is neither faded nor drawn.
  Update(0);
  EXPECT_EQ(At(0, 0).fade.get(), 100);
  EXPECT_TRUE(sprites.empty());
}

TEST_F(BurstParticleTest, SpriteGroupsDrawAtTheirOffsetsWithTheirPatterns) {
  // The offsets are signed 16-bit values: 0xFFFF is -1 and 0xFFFE is -2. The first sprite lands at
  // 50 + 2 and 60 - 1, the second at 50 - 2 and 60 + 3.
  const uint32_t group = Group(300, {{2, 0xFFFF}, {0xFFFE, 3}});
  const uint32_t flagged = Flagged();
  Call(sym::DrawBurstSpriteGroup, group, 50 * kPixel, 60 * kPixel, 77u, 0x123456u);
  Call(sym::DrawBurstSpriteGroup, group, 50 * kPixel, 60 * kPixel, 78u, 0u);
  Call(sym::DrawSpriteGroupGrey, group, 0, 0, 79u, 0x1C0u);
  ASSERT_EQ(sprites.size(), 6u);
  EXPECT_EQ(sprites[0].id, 300u);
  EXPECT_EQ(sprites[0].x, 52 * kPixel);
  EXPECT_EQ(sprites[0].y, 59 * kPixel);
  EXPECT_EQ(sprites[1].id, 301u);
  EXPECT_EQ(sprites[1].x, 48 * kPixel);
  EXPECT_EQ(sprites[1].y, 63 * kPixel);
  EXPECT_EQ(sprites[0].layer, 77u);
  EXPECT_EQ(Command(sprites[0])->header.get(), 0x213A000u);
  EXPECT_EQ(Command(sprites[0])->colour.get(), 0x123456u);
  EXPECT_EQ(Command(sprites[2])->colour.get(), 0u);  // colour 0 leaves it
  // A grey value above 255 is cut to 16 bits after the shift in the header, leaving 0xC000. The
  // colour word is not cut, so its parts run beyond their bytes and give 0x1C1C1C0.
  EXPECT_EQ(Command(sprites[4])->header.get(), 0x2130000u | (0x1C000 & 0xFFFF));
  EXPECT_EQ(Command(sprites[4])->colour.get(), 0x1C0u << 16 | 0x1C0u << 8 | 0x1C0u);
  EXPECT_EQ(Flagged(), flagged + 6);

  // An undrawn sprite is not counted.
  refuse_sprites = true;
  Call(sym::DrawBurstSpriteGroup, group, 0, 0, 77u, 0u);
  EXPECT_EQ(Flagged(), flagged + 6);
}

TEST_F(BurstParticleTest, AnEmptySpriteGroupDrawsNothing) {
  // A first id of 0 means no group even with a count of one, just as a count of 0 does with a
  // valid id.
  const uint32_t no_first = Group(0, {{0, 0}});
  const uint32_t no_count = Group(300, {});
  for (const uint32_t group : {no_first, no_count}) {
    Call(sym::DrawBurstSpriteGroup, group, 0, 0, 1u, 0u);
    Call(sym::DrawSpriteGroupGrey, group, 0, 0, 1u, 9u);
  }
  EXPECT_TRUE(sprites.empty());
  EXPECT_EQ(Flagged(), 0u);
}

// ---------------------------------------------------------------------------
// Start

TEST_F(BurstUnitTest, AModeBStartHoldsAHitEntryAtThePoint) {
  // Set before the start, because the double gives the word to the entry at registration and the
  // start then copies it into the box.
  entry_copy_word = 0x5150;
  const uint32_t r = Start(2, 100 * kPixel, 200 * kPixel, 0, 1);
  ASSERT_EQ(r, Record(0).address());
  const gp<BurstRecord> b = Record(0);
  EXPECT_EQ(b->mode.get(), 2);
  EXPECT_EQ(b->active.get(), 1);
  EXPECT_EQ(b->player.get(), 1);
  EXPECT_EQ(b->player_record.get(), Player(1).address());
  EXPECT_EQ(b->x.get(), 100 * kPixel);
  EXPECT_EQ(b->y.get(), 200 * kPixel);
  EXPECT_EQ(b->hit_x.get(), 100 * kPixel);
  EXPECT_EQ(b->hit_y.get(), 200 * kPixel);
  EXPECT_EQ(b->countdown.get(), 10);
  EXPECT_EQ(b->cycles.get(), 1);
  EXPECT_EQ(b->strength.get(), 5);
  EXPECT_EQ(b->size.get(), 12);
  EXPECT_EQ(WordAt(sym::BurstActiveCount), 1u);
  EXPECT_TRUE(CallsOf(sym::PushSoundCommandB).empty());

  ASSERT_EQ(hit_entries.size(), 1u);
  const gp<HitEntry> entry(hit_entries[0]);
  EXPECT_EQ(b->hit_entry.get(), entry.address());
  EXPECT_EQ(CallsOf(sym::RegisterHitEntry)[0].r[0], 1u);
  EXPECT_EQ(entry->group.get(), 17u);
  EXPECT_EQ(entry->enabled.get(), 1u);
  const gp<HitShape> box = BoxOf(entry.address());
  EXPECT_EQ(box->params.copy_word.get(), 0x5150u);
  EXPECT_EQ(box->params.extent_right.get(), 12);
  EXPECT_EQ(box->params.extent_left.get(), 12);
  EXPECT_EQ(box->params.extent_down.get(), 12);
  EXPECT_EQ(box->params.extent_up.get(), 12);
  EXPECT_EQ(box->params.value.get(), 5u);
  // The box holds an address inside the burst record, 84 bytes in, rather than coordinates of its
  // own.
  EXPECT_EQ(box->params.position.get(), r + 84);
}

TEST_F(BurstUnitTest, AModeAStartRaisesTheOrbAndTakesItsSpeedFromTheButtons) {
  struct Case {
    uint32_t held;
    int32_t flag;
    int32_t speed, cycles;
  } cases[] = {{0, 0, 80, 2}, {1, 0, 88, 2}, {2, 1, 72, 1}, {3, 5, 80, 1}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.held);
    held_buttons = k.held;
    // Frees the record and the unit so that the next row can start in record 0 again.
    Record(0)->active = 0;
    SetWord(sym::BurstActiveCount, 0);
    const uint32_t r = Start(0, 100 * kPixel, 200 * kPixel, k.flag);
    ASSERT_EQ(r, Record(0).address());
    const gp<BurstRecord> b = Record(0);
    // The orb begins 80 pixels above the given point: 200 - 80 = 120. The hit position starts
    // there too.
    EXPECT_EQ(b->y.get(), 120 * kPixel);
    EXPECT_EQ(b->distance.get(), 80 * kPixel);
    EXPECT_EQ(b->speed.get(), k.speed);
    EXPECT_EQ(b->cycles.get(), k.cycles);
    EXPECT_EQ(b->starter_flag.get(), k.flag);
    EXPECT_EQ(b->strength.get(), 8);
    EXPECT_EQ(b->hit_y.get(), 120 * kPixel);
    EXPECT_EQ(CallsOf(sym::ReadPlayerControls).back().r[0], Player(0).address());
    const auto sound = CallsOf(sym::PushSoundCommandB).back();
    EXPECT_EQ(sound.r[1], 104u);
    EXPECT_EQ(sound.r[2], 30u);
    EXPECT_EQ(BoxOf(b->hit_entry.get())->params.copy_word.get(), 0u);
  }
}

TEST_F(BurstUnitTest, OnlyOneBurstRunsAtATime) {
  ASSERT_NE(Start(2, 0, 0), 0u);
  // Record 1 is free, so it is the active count that refuses this start. Nothing is registered for
  // it.
  EXPECT_EQ(Start(0, 5, 5), 0u);
  EXPECT_EQ(Record(1)->active.get(), 0);
  EXPECT_EQ(hit_entries.size(), 1u);
  // Nor does a start find a record while both are busy.
  SetWord(sym::BurstActiveCount, 0);
  Record(1)->active = 1;
  EXPECT_EQ(Start(0, 5, 5), 0u);
  EXPECT_EQ(Record(0)->mode.get(), 2);
}

TEST_F(BurstUnitTest, ALargerModeIsStartedWithoutItsSetUp) {
  // The record is claimed and counted, but the position stays 0 instead of becoming 5 and no hit
  // entry is asked for. As the burst does not end by itself, it holds the unit until the unit is
  // cleared.
  const uint32_t r = Start(7, 5, 6, 1);
  ASSERT_EQ(r, Record(0).address());
  EXPECT_EQ(Record(0)->mode.get(), 7);
  EXPECT_EQ(Record(0)->x.get(), 0);
  EXPECT_EQ(Record(0)->hit_entry.get(), 0u);
  EXPECT_TRUE(hit_entries.empty());
  EXPECT_EQ(WordAt(sym::BurstActiveCount), 1u);
  // Its frames run no mode and it never ends; without a player record
  // nothing is drained through address 0.
  Frame();
  EXPECT_EQ(Record(0)->active.get(), 1);
  EXPECT_TRUE(CallsOf(sym::ApplyRequestWord).empty());
}

// A burst started while the hit registry is full runs without a hit entry:
// nothing is written through its entry word, and its end queues nothing.
TEST_F(BurstUnitTest, ABurstWithoutAHitEntryRunsToItsEnd) {
  for (const uint32_t mode : {0u, 2u}) {
    SCOPED_TRACE(mode);
    // Has to be set before the start, where the registration happens.
    registry_full = true;
    SetWord(sym::HitRemovalCount, 0);
    ASSERT_NE(Start(mode, 100 * kPixel, 200 * kPixel), 0u);
    EXPECT_EQ(Record(0)->hit_entry.get(), 0u);
    uint32_t frames = 0;
    // The limit of 400 frames turns a burst that does not end into a failed check instead of a
    // hang.
    while (Record(0)->active.get() != 0 && frames < 400) {
      Frame();
      ++frames;
    }
    EXPECT_LT(frames, 400u);
    EXPECT_EQ(WordAt(sym::BurstActiveCount), 0u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), 0u);
  }
}

// ---------------------------------------------------------------------------
// Frame

TEST_F(BurstUnitTest, TheFrameDrainsThePlayersItemWords) {
  // The drain takes 5 from both words. In mode 1 the first word stops at 1 while the second may go
  // negative, so 4 and 3 become 1 and -2. In modes 0 and 2 both stop at 0.
  struct Case {
    uint32_t mode_word;
    int32_t first, second;
    int32_t first_after, second_after;
  } cases[] = {
      {1, 100, 100, 95, 95}, {1, 4, 3, 1, -2}, {1, 1, -7, 1, -12},
      {2, 100, 100, 95, 95}, {2, 4, 3, 0, 0},  {0, 5, 5, 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.mode_word << " " << k.first << " " << k.second);
    Record(0)->active = 0;
    SetWord(sym::BurstActiveCount, 0);
    ASSERT_NE(Start(2, 0, 0), 0u);
    // This is the game block's mode word, which picks the floor of the drain; the burst's own mode
    // stays 2 in all rows.
    Block()->mode = k.mode_word;
    Player(0).item_value() = k.first;
    Player(0).item_total() = k.second;
    Frame();
    EXPECT_EQ(Player(0).item_value().get(), k.first_after);
    EXPECT_EQ(Player(0).item_total().get(), k.second_after);
  }
}

TEST_F(BurstUnitTest, TheEndQueuesTheHitEntryAndFreesTheUnitInTheSameFrame) {
  ASSERT_NE(Start(2, 0, 0), 0u);
  Player(0)->end_signal = 1;
  // A queue that already holds five shows that the entry is appended at index 5 and does not
  // overwrite what waits there.
  SetWord(sym::HitRemovalCount, 5);
  // Places the burst at its last step, so that one frame ends it without running the whole course.
  Record(0)->sub_state = 5;
  Record(0)->step = 25;
  Frame();
  const uint32_t entry = hit_entries[0];
  EXPECT_EQ(Record(0)->active.get(), 0);
  EXPECT_EQ(WordAt(sym::HitRemovalCount), 6u);
  EXPECT_EQ(WordAt(sym::HitRemovalQueue, 5), entry);
  // The entry is switched off at once, although it still waits in the queue to be removed.
  EXPECT_EQ(gp<HitEntry>(entry)->enabled.get(), 0u);
  EXPECT_EQ(Player(0)->end_signal.get(), 0u);
  EXPECT_EQ(Block()->body_leave_word.get(), 64u);
  EXPECT_EQ(WordAt(sym::BurstActiveCount), 0u);
  // A new burst can start in the next frame.
  EXPECT_EQ(Start(0, 0, 0), Record(0).address());
}

// With the release queue full the entry is switched off at once all the
// same, so that the finished burst takes no more contacts.
TEST_F(BurstUnitTest, AFullReleaseQueueLeavesTheEntrySwitchedOff) {
  ASSERT_NE(Start(2, 0, 0), 0u);
  // The queue's capacity depends on the library, so the limit is read from the build.
  const uint32_t full = Build().sprite_list_entries;
  SetWord(sym::HitRemovalCount, full);
  Record(0)->sub_state = 5;
  Record(0)->step = 25;
  Frame();
  // The count must not go past the capacity, as that would mean a write behind the end of the
  // queue.
  EXPECT_EQ(WordAt(sym::HitRemovalCount), full);
  EXPECT_EQ(gp<HitEntry>(hit_entries[0])->enabled.get(), 0u);
  EXPECT_EQ(WordAt(sym::BurstActiveCount), 0u);
}

TEST_F(BurstUnitTest, TheFrameMovesBothParticleBlocks) {
  Particles(0)->live = 1;
  Particles(0)->particles[0].state = kSpark;
  Particles(0)->particles[0].fade = 100;
  Particles(1)->live = 1;
  // With one live particle in record 9, the walk has to pass the free records before it and cannot
  // stop after the first.
  Particles(1)->particles[9].state = kCloud;
  Particles(1)->particles[9].fade = 100;
  Frame();
  EXPECT_EQ(Particles(0)->particles[0].fade.get(), 94);
  EXPECT_EQ(Particles(1)->particles[9].fade.get(), 94);
}

// ---------------------------------------------------------------------------
// Set-up

TEST_F(BurstUnitTest, SetUpClearsTheUnitAndTurnsItsProcessIntoTheFrame) {
  Start(2, 5, 5);
  Particles(1)->live = 3;
  Particles(1)->cursor = 200;
  // Lists two event nodes, with keys 44 and 45. The set-up is given 44 and must change that node's
  // routine alone.
  const ListedNodes nodes = ListEventNodes(44, 45);
  // Read before the set-up, so that the comparison below shows the other node was left as it was.
  const uint32_t other_routine = gp<EventNode>(nodes.other)->routine.get();
  const uint32_t block = Alloc(64);
  Call(sym::InitBurstUnit, 44u, block);
  EXPECT_EQ(WordAt(sym::BurstPlayerBlock), block);
  EXPECT_EQ(WordAt(sym::BurstActiveCount), 0u);
  EXPECT_EQ(Record(0)->active.get(), 0);
  EXPECT_EQ(Record(0)->mode.get(), 0);
  EXPECT_EQ(Particles(1)->live.get(), 0);
  EXPECT_EQ(Particles(1)->cursor.get(), 0);
  EXPECT_EQ(gp<EventNode>(nodes.node)->routine.get(), Addr(sym::UpdateBursts));
  EXPECT_EQ(gp<EventNode>(nodes.other)->routine.get(), other_routine);

  // A key without a node clears the unit and changes no routine.
  gp<EventNode>(nodes.node)->routine = 0x1234;
  Particles(0)->live = 2;
  Call(sym::InitBurstUnit, 99u, block);
  EXPECT_EQ(Particles(0)->live.get(), 0);
  EXPECT_EQ(gp<EventNode>(nodes.node)->routine.get(), 0x1234u);
}

TEST_F(BurstUnitTest, ClearingTheParticleAreaLeavesTheRecords) {
  Start(2, 5, 5);
  Particles(0)->live = 3;
  // The last record of the second block shows that the clearing reaches the end of the area.
  Particles(1)->particles[255].fade = 7;
  Call(sym::ClearParticleBlocks);
  EXPECT_EQ(Particles(0)->live.get(), 0);
  EXPECT_EQ(Particles(1)->particles[255].fade.get(), 0);
  EXPECT_EQ(Record(0)->active.get(), 1);
}

// ---------------------------------------------------------------------------
// Per library

TEST_P(BurstUnitByLibraryTest, TheLibrariesRecordsAndItemDrain) {
  const BurstUnitValues& unit = GetParam()->burst_unit;
  // Every library runs a frame, one of them its own gauge form; the
  // stock-special step is the same routine.
  const bool gauge_form = GetParam()->burst_update == BurstUpdateVersion::kGaugeAndTally;
  EXPECT_NE(ThisImage().RoutineOf(sym::UpdateBursts), nullptr);
  EXPECT_EQ(ThisImage().RoutineOf(sym::StepStockSpecials), ThisImage().RoutineOf(sym::UpdateBursts));
  EXPECT_EQ(gauge_form, GetParam() == &kSelaNormalBuild);

  // The second record follows the first by the library's record size; the
  // shorter record keeps no starter's flag.
  SetWord(sym::BurstActiveCount, 0);
  // Marking record 0 active by hand, with the count at 0, pushes the start on to record 1 and
  // exposes the library's record stride.
  Record(0)->active = 1;
  ASSERT_EQ(Start(0, 0, 0, 1), Addr(sym::BurstRecords) + unit.record_size);
  // A flag of 1 cuts the cycles to one where records are 120 bytes long. The other length ignores
  // the flag and keeps two.
  EXPECT_EQ(Record(1)->cycles.get(), unit.record_size == 120 ? 1 : 2);
  Record(0)->active = 0;

  // The hit box names the player where the library's start does.
  const gp<HitShape> box = BoxOf(hit_entries.back());
  EXPECT_EQ(Peek<uint32_t>(box.address() + 100), 0u);
  // Frees the unit again, so this mode 2 burst of player 1 goes into record 0, which the end check
  // below relies on.
  SetWord(sym::BurstActiveCount, 0);
  Record(1)->active = 0;
  Start(2, 0, 0, 0, 1);
  EXPECT_EQ(Peek<uint32_t>(BoxOf(hit_entries.back()).address() + 100), unit.box_player_word ? 1u : 0u);

  // Every library's frame steps these records, the fourth character's as its
  // player units.
  if (!gauge_form) {
    Block()->mode = 1;
    Player(1).item_value() = 9;
    Player(1).item_total() = 9;
    Frame();
    // In mode 1 the first word starts at 9, loses the library's step and does not go below 1. The
    // second loses the same step unless the library drains the first word alone.
    EXPECT_EQ(Player(1).item_value().get(), std::max(9 - unit.drain_step, 1));
    EXPECT_EQ(Player(1).item_total().get(), unit.drain_first_word_only ? 9 : 9 - unit.drain_step);
    // Where only the first word is drained it stops at 1 in any mode.
    Block()->mode = 2;
    Player(1).item_value() = 3;
    Player(1).item_total() = 3;
    Frame();
    // Starting at 3, a library that drains both words reaches 0 in mode 2, while one that drains
    // the first alone stops at 1.
    EXPECT_EQ(Player(1).item_value().get(), unit.drain_first_word_only ? 1 : 0);
    EXPECT_EQ(Player(1).item_total().get(), unit.drain_first_word_only ? 3 : 0);
  }

  Record(0)->sub_state = 5;
  Record(0)->step = 25;
  Player(1)->end_signal = 1;
  Frame();
  EXPECT_EQ(Record(0)->active.get(), 0);
  EXPECT_EQ(Player(1)->end_signal.get(), 0u);
  // The word that receives 64 lies at a different offset from library to library.
  EXPECT_EQ(Peek<uint32_t>(Block().address() + unit.end_word), 64u);
}

// Makes one instance of the test for each build, named after it.
INSTANTIATE_TEST_SUITE_P(Libraries, BurstUnitByLibraryTest, ::testing::ValuesIn(AllBuilds()), BuildName);

// ---------------------------------------------------------------------------
// The first character's normal module's frame: the gauge and the tally

class GaugeFormBurstTest : public BurstUnitTest {
 protected:
  GaugeFormBurstTest() : BurstUnitTest(kSelaNormalBuild) {}
  // A mode B burst whose next frame ends it.
  void EndOnNextFrame(uint32_t k) {
    // Works for a mode 2 burst that has already started, since a start sets the record up afresh.
    Record(k)->sub_state = 5;
    Record(k)->step = 25;
  }
};

// One row of the drain table: the mode word, the gauge and tally before the frame, and both after
// it. Below mode 2 the gauge loses 3 and the tally gains 1, is held at 999999, and then loses 3:
// 10 becomes 11, then 8. From mode 2 on the gauge stays and the tally just loses 3, so 10 becomes
// 7. Neither falls below 0. The mode is compared as a signed number, so -1 counts as below 2.
struct GaugeDrainCase {
  const char* name;
  int32_t mode_b, gauge, tally;
  int32_t gauge_after, tally_after;
};

class GaugeFormDrainTest : public GaugeFormBurstTest, public ::testing::WithParamInterface<GaugeDrainCase> {};

TEST_P(GaugeFormDrainTest, ARunningBurstDrainsItsPlayersGaugeAndTally) {
  const GaugeDrainCase& row = GetParam();
  SetWord(sym::ModeWordB, static_cast<uint32_t>(row.mode_b));
  ASSERT_NE(Start(2, 0, 0, 0, 1), 0u);
  Player(1).common_gauge() = row.gauge;
  Player(1).common_tally() = row.tally;
  // The burst belongs to player 1, so this gauge must come through the frame untouched.
  Player(0).common_gauge() = 50;
  Frame();
  EXPECT_EQ(Player(1).common_gauge(), row.gauge_after);
  EXPECT_EQ(Player(1).common_tally(), row.tally_after);
  EXPECT_EQ(Player(0).common_gauge(), 50);
}

INSTANTIATE_TEST_SUITE_P(Drains, GaugeFormDrainTest,
                         ::testing::Values(GaugeDrainCase{"RaisedThenLoweredToZero", 0, 2, 0, 0, 0},
                                           GaugeDrainCase{"Ordinary", 0, 100, 10, 97, 8},
                                           GaugeDrainCase{"BelowTwoSigned", -1, 100, 10, 97, 8},
                                           GaugeDrainCase{"TheTallyStopsAtItsCeiling", 1, 5, 999999, 2, 999996},
                                           GaugeDrainCase{"ModeTwoLeavesTheGauge", 2, 100, 10, 100, 7},
                                           GaugeDrainCase{"ModeThreeTallyHeldAtZero", 3, 5, 2, 5, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The end clears the word +12 of the burst's own player record, whatever
// player its number names, and queues the hit entry unless the library's
// larger queue is full, in which case the entry is switched off where it
// stands.
TEST_F(GaugeFormBurstTest, TheEndClearsTheBurstsOwnPlayerAndFreesTheUnit) {
  struct Case {
    uint32_t queued;
    uint32_t queued_after;
  };
  const uint32_t full = Build().sprite_list_entries;
  ASSERT_EQ(full, 10000u);
  // Covers room in the queue, its last free place (9999 becomes 10000), and a full queue whose
  // count stays at 10000.
  for (const Case& k : {Case{4, 5}, Case{full - 1, full}, Case{full, full}}) {
    SCOPED_TRACE(k.queued);
    Record(0)->active = 0;
    SetWord(sym::BurstActiveCount, 0);
    ASSERT_NE(Start(2, 0, 0, 0, 1), 0u);
    // The list keeps the entries of earlier rows, so the newest is the last one.
    const uint32_t entry = hit_entries.back();
    // The number now names player 0, while the record address kept from the start still leads to
    // player 1. The signals below show which of the two the end follows.
    Record(0)->player = 0;
    Player(0)->end_signal = 1;
    Player(1)->end_signal = 1;
    SetWord(sym::HitRemovalCount, k.queued);
    EndOnNextFrame(0);
    Frame();
    EXPECT_EQ(Record(0)->active.get(), 0);
    EXPECT_EQ(Player(0)->end_signal.get(), 1u);
    EXPECT_EQ(Player(1)->end_signal.get(), 0u);
    EXPECT_EQ(WordAt(sym::BurstActiveCount), 0u);
    EXPECT_EQ(Block().burst_end_word(), 64u);
    EXPECT_EQ(WordAt(sym::HitRemovalCount), k.queued_after);
    if (k.queued_after != k.queued) {
      EXPECT_EQ(WordAt(sym::HitRemovalQueue, k.queued), entry);
    }
    EXPECT_EQ(gp<HitEntry>(entry)->enabled.get(), 0u);
    EXPECT_EQ(Record(0)->hit_entry.get(), entry);  // the record keeps the address
  }
  // Ended, the record is passed over from now on.
  ClearCalls();
  Frame();
  EXPECT_TRUE(CallsOf(sym::ApplyRequestWord).empty());
}

// Modes 0 to 3 run their routines (each cancels the enemy bullets); a
// larger mode has no player record and stays running, unstepped and
// undrained.
TEST_F(GaugeFormBurstTest, ModesRunTheirRoutinesAndALargerModeStaysUnstepped) {
  for (const uint32_t mode : {0u, 1u, 2u, 3u, 4u, 7u}) {
    SCOPED_TRACE(mode);
    Record(0)->active = 0;
    SetWord(sym::BurstActiveCount, 0);
    ASSERT_NE(Start(mode, 0, 0), 0u);
    // Drops the calls made by the start, so that the check counts those of the frame alone.
    ClearCalls();
    Frame();
    EXPECT_EQ(CallsOf(sym::ApplyRequestWord).empty(), mode > 3);
    EXPECT_EQ(Record(0)->active.get(), 1);
  }
}

TEST_F(GaugeFormBurstTest, WithoutARunningBurstOnlyTheParticlesMove) {
  Player(0).common_gauge() = 50;
  // The particles are stepped even though no burst is active: the fade goes from 100 to 94 while
  // the gauge keeps its 50.
  Particles(1)->live = 1;
  Particles(1)->particles[3].state = kCloud;
  Particles(1)->particles[3].fade = 100;
  Frame();
  EXPECT_EQ(Player(0).common_gauge(), 50);
  EXPECT_EQ(Particles(1)->particles[3].fade.get(), 94);
  EXPECT_TRUE(CallsOf(sym::ApplyRequestWord).empty());
}

}  // namespace
}  // namespace orvane::module
