/*
 * Drives the emitters that an object record carries through adding, removing, changing and
 * updating them, with a double in place of the effect pool. Add builds the parameter block and
 * returns a handle, which the other routines look for in the slots below the object's counter. An
 * update walks those slots, animates and draws the ones in use and spawns an effect when a slot's
 * timer runs out. Random results are checked by calling NextHalf in the order the routines draw,
 * so an extra or moved draw breaks the expectations.
 */
#include "generated/module/effects/object_emitters.h"

#include "generated/module/effects/sprite_effect_pool.h"
#include "generated/module/objects/creation_words.h"
#include "generated/module/tests/burst_unit_fixture.h"

namespace orvane::module {
namespace {

// The tables hold values that tell their own index: type 1 has base sprite 2000, extra sprite 2500
// and particle kinds 11 and 21, and frame 7 has offset 700.
class ObjectEmitterTest : public BurstUnitTest {
 protected:
  ObjectEmitterTest() {
    object_ = gp<ObjectRecord>(Alloc(sizeof(ObjectRecord)));
    for (uint32_t k = 0; k < 16; ++k) SetWord(sym::EmitterFrameOffsets, 100 * k, k);
    for (uint32_t t = 0; t < 6; ++t) {
      SetWord(sym::EmitterSpriteTable, 1000 * (t + 1), 2 * t);
      SetWord(sym::EmitterSpriteTable, 1000 * (t + 1) + 500, 2 * t + 1);
      SetWord(sym::EmitterParticleKindsA, 10 + t, t);
      SetWord(sym::EmitterParticleKindsB, 20 + t, t);
    }
    // Notes the arguments and the creation words as they stand at the moment of the call. The
    // attempt is listed even when the double returns 0.
    RegisterRoutine(ThisImage(), sym::SpawnSpriteEffect, [this](PPCContext& ctx, uint8_t*) {
      const uint32_t record = effects_refused ? 0 : Alloc(sizeof(SpriteEffectRecord));
      const CreationWords& spawn = *gp<CreationWords>(Addr(sym::CreationWords));
      spawns.push_back({static_cast<uint32_t>(ctx.r3), static_cast<uint32_t>(ctx.r4), static_cast<uint32_t>(ctx.r5),
                        spawn.x.get(), spawn.y.get(), spawn.number.get(), spawn.kind.get(), spawn.extra.get(), record});
      ctx.r3 = record;
    });
  }

  struct Spawned {
    uint32_t kind, priority, frame_offset;
    int32_t x, y;
    uint32_t number, kind_word, extra;
    uint32_t record;
  };

  // The words follow the order of the emitter's parameters, with fixed offsets 0x30000 and
  // 0x50000. A particle priority of 0 leaves the draw priority in force, and a lane of 0 sets no
  // lane.
  uint32_t Add(int32_t type, uint32_t follow = 0, int32_t priority = 40, int32_t particle_priority = 0,
               uint32_t angle_word = 0, int32_t base_angle = 0, int32_t lane = 0) {
    const uint32_t block = Words({static_cast<uint32_t>(type), follow, 0x30000u, 0x50000u,
                                  static_cast<uint32_t>(priority), static_cast<uint32_t>(particle_priority), angle_word,
                                  static_cast<uint32_t>(base_angle), static_cast<uint32_t>(lane)});
    return Call<uint32_t>(sym::AddObjectEmitter, object_.address(), block);
  }
  void Update() { Call(sym::UpdateObjectEmitters, object_.address()); }
  gp<ObjectEmitter> Slot(uint32_t i) { return EmitterOf(object_, i); }

  gp<ObjectRecord> object_;
  std::vector<Spawned> spawns;
  bool effects_refused = false;
};

TEST_F(ObjectEmitterTest, AnAdditionFillsAFreeSlotByTheType) {
  struct Case {
    int32_t type;
    // Types from 3 up wait longer before their first emission, 7 against 5, but reload with 5 like
    // the rest.
    int32_t first_emit;
    uint32_t intensity, colour;
  } cases[] = {
      {0, 5, 192, 0x801010}, {2, 5, 192, 0x801010}, {-1, 5, 192, 0x801010},  // compared as a signed value
      {3, 7, 80, 0x7080},    {5, 7, 80, 0x7080},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    // Nothing is removed in this loop, so the counter before the call is also the index of the
    // slot about to be filled.
    const uint32_t slot = object_->sprite_count_a.get();
    const uint32_t handle = Add(k.type, 0x1234, 40, 41, 0x5678, 77, 3);
    ASSERT_NE(handle, 0u);
    const gp<ObjectEmitter> e = Slot(slot);
    EXPECT_EQ(e->in_use.get(), 1u);
    EXPECT_EQ(e->type.get(), k.type);
    EXPECT_EQ(e->frame_countdown.get(), 1);
    EXPECT_EQ(e->frame_reload.get(), 1);
    EXPECT_EQ(e->frame.get(), NextHalf() & 15);
    EXPECT_EQ(e->emit_countdown.get(), k.first_emit);
    EXPECT_EQ(e->emit_reload.get(), 5);
    EXPECT_EQ(e->intensity.get(), k.intensity);
    EXPECT_EQ(e->extra_colour.get(), k.colour);
    EXPECT_EQ(e->handle.get(), handle);
    EXPECT_EQ(handle, object_->emitter_serial.get());
    EXPECT_EQ(e->p.sprite_set.get(), k.type);
    EXPECT_EQ(e->p.follow.get(), 0x1234u);
    EXPECT_EQ(e->p.offset_y.get(), 0x50000);
    EXPECT_EQ(e->p.particle_priority.get(), 41);
    EXPECT_EQ(e->p.angle_word.get(), 0x5678u);
    EXPECT_EQ(e->p.effect_lane.get(), 3);
  }
}

TEST_F(ObjectEmitterTest, TheCounterOnlyGrowsAndRefusesTheTwentiethAddition) {
  const uint32_t first = Add(0);
  const uint32_t second = Add(0);
  Add(0);
  Call(sym::RemoveObjectEmitter, object_.address(), second);
  EXPECT_EQ(Slot(1)->in_use.get(), 0u);
  // The new emitter takes the freed slot; the counter still rises.
  const uint32_t fourth = Add(1);
  EXPECT_EQ(Slot(1)->handle.get(), fourth);
  EXPECT_EQ(object_->sprite_count_a.get(), 4u);
  EXPECT_EQ(first, 1u);
  EXPECT_EQ(fourth, 4u);

  // Four additions so far and fifteen here make nineteen. The next one fails although slot 0 has
  // just been freed, and neither the counter nor the serial moves.
  for (uint32_t k = 4; k < 19; ++k) EXPECT_NE(Add(0), 0u);
  Call(sym::RemoveObjectEmitter, object_.address(), first);
  EXPECT_EQ(Add(0), 0u);
  EXPECT_EQ(object_->sprite_count_a.get(), 19u);
  EXPECT_EQ(object_->emitter_serial.get(), 19u);
  EXPECT_EQ(Slot(0)->in_use.get(), 0u);
}

TEST_F(ObjectEmitterTest, WithEverySlotTakenTheAdditionFailsAfterCountingIt) {
  // The slots are marked by hand while the counter stays 0, so the addition passes the limit and
  // fails only in the search, before it draws a random number.
  for (uint32_t i = 0; i < kObjectEmitters; ++i) Slot(i)->in_use = 1;
  object_->emitter_serial = 0xFFFFFFFF;
  EXPECT_EQ(Add(0), 0u);
  // The serial skips 0 as it wraps; both keep their new values.
  EXPECT_EQ(object_->sprite_count_a.get(), 1u);
  EXPECT_EQ(object_->emitter_serial.get(), 1u);
  EXPECT_EQ(WordAt(sym::RandomSeed), kSeed);
}

TEST_F(ObjectEmitterTest, HandleRoutinesFindOnlyCountedEmittersInUse) {
  const uint32_t a = Add(0);
  const uint32_t b = Add(0);
  Call(sym::RemoveObjectEmitter, object_.address(), a);
  struct Case {
    const char* what;
    uint32_t handle;
    uint32_t found;
  } cases[] = {{"in use", b, 1}, {"removed", a, 0}, {"never given", 0, 0}, {"not yet given", 3, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(Call<uint32_t>(sym::SetObjectEmitterPosition, object_.address(), k.handle, 7u, 9u), k.found);
    EXPECT_EQ(Call<uint32_t>(sym::SetObjectEmitterPriority, object_.address(), k.handle), k.found);
  }
  EXPECT_EQ(Slot(1)->p.offset_x.get(), 7);
  EXPECT_EQ(Slot(1)->p.offset_y.get(), 9);
  // The call passes no priority: the routine itself puts 129 in place of 40.
  EXPECT_EQ(Slot(1)->p.priority.get(), 129);
  EXPECT_EQ(Slot(0)->p.offset_x.get(), 0x30000);

  // A slot past the counter is never searched.
  object_->sprite_count_a = 1;
  EXPECT_EQ(Call<uint32_t>(sym::SetObjectEmitterPriority, object_.address(), b), 0u);
  object_->sprite_count_a = 0;
  Call(sym::RemoveObjectEmitter, object_.address(), b);
  EXPECT_EQ(Slot(1)->in_use.get(), 1u);
}

TEST_F(ObjectEmitterTest, EmitsOnItsOwnTimerWhateverThePoolGives) {
  struct Case {
    int32_t type;
    // The timer counts through zero, so a value of 5 takes six updates: type 0 emits at 6, 12 and
    // 18. Type 3 starts from 7 and emits at 8, then after the reload of 5 at 14.
    std::vector<uint32_t> emitting_updates;
  } cases[] = {{0, {6, 12, 18}}, {3, {8, 14}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    object_ = gp<ObjectRecord>(Alloc(sizeof(ObjectRecord)));
    spawns.clear();
    Add(k.type);
    std::vector<uint32_t> emitting;
    for (uint32_t n = 1; n <= 18; ++n) {
      // A full pool gives nothing; the timer runs on all the same.
      effects_refused = n % 2 == 0;
      // The expected updates are all even, so each of these spawns is refused and is seen only
      // because the double lists attempts.
      const size_t before = spawns.size();
      Update();
      if (spawns.size() != before) emitting.push_back(n);
    }
    EXPECT_EQ(emitting, k.emitting_updates);
  }
}

TEST_F(ObjectEmitterTest, ThrowsEachEffectAtTheFollowedPositionWithinTheSpread) {
  const uint32_t pair = Words({0x100000u, 0x200000u});
  const uint32_t turn = Words({static_cast<uint32_t>(-20)});
  Add(1, pair, 40, 0, turn, 340, 4);
  NextHalf();  // the addition's frame
  for (uint32_t n = 0; n < 5; ++n) Update();
  // The sixth update emits and also advances the animation. The effect uses the frame from before
  // that advance, so it has to be read first.
  const uint32_t frame = Slot(0)->frame.get();
  Update();
  ASSERT_EQ(spawns.size(), 1u);
  const Spawned& s = spawns[0];
  // The first draw picks the particle kind, the second the angle.
  const uint32_t r1 = NextHalf();
  const uint32_t r2 = NextHalf();
  EXPECT_EQ(s.x, 0x130000);
  EXPECT_EQ(s.y, 0x250000);
  EXPECT_EQ(s.kind, (r1 & 1) != 0 ? 11u : 21u);
  EXPECT_EQ(s.kind_word, s.kind);
  EXPECT_EQ(s.priority, 40u);
  EXPECT_EQ(s.number, 40u);
  EXPECT_EQ(s.frame_offset, 100 * frame);
  EXPECT_EQ(s.extra, s.frame_offset);

  // The base angle 340 and the word at turn, -20, make 320. The spread takes off 0 to 95 and adds
  // 48, so the result lies between 273 and 368. With 512 steps to the circle, the 128 below is a
  // quarter turn.
  const uint32_t angle = (320 - r2 % 96 + 48) & 511;
  const gp<SpriteEffectRecord> q(s.record);
  EXPECT_EQ(q->angle.get(), angle);
  EXPECT_GE(q->angle.get(), 273u);
  EXPECT_LE(q->angle.get(), 368u);
  EXPECT_EQ(q->speed.get(), 12);
  EXPECT_EQ(q->vy.get(), 12 * SineOf(angle + 128));
  EXPECT_EQ(q->vx.get(), 12 * SineOf(angle));
  // The lane stored is one less than the parameter, here 4, which leaves 0 free to mean none.
  EXPECT_EQ(q->lane.get(), 3);
}

TEST_F(ObjectEmitterTest, TheParticlePriorityStandsInForTheDrawPriority) {
  Add(0, 0, 40, 90);
  for (uint32_t n = 0; n < 6; ++n) Update();
  ASSERT_EQ(spawns.size(), 1u);
  EXPECT_EQ(spawns[0].priority, 90u);
  EXPECT_EQ(spawns[0].number, 90u);
  // Without a lane word the effect keeps its own.
  EXPECT_EQ(gp<SpriteEffectRecord>(spawns[0].record)->lane.get(), 0);
}

TEST_F(ObjectEmitterTest, DrawsTheExtraSpriteOnlyBelowTypeThree) {
  struct Case {
    int32_t type;
    bool extra;
    // The emitter's intensity sits in bits 8 to 15 of the header: 192 gives 0x0221C000, 80 gives
    // 0x02135000.
    uint32_t base_pattern;
  } cases[] = {{2, true, 0x02210000 | 192 << 8}, {3, false, 0x02130000 | 80 << 8}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    object_ = gp<ObjectRecord>(Alloc(sizeof(ObjectRecord)));
    sprites.clear();
    Add(k.type, 0, 60);
    const uint32_t flagged = Flagged();
    Update();
    const uint32_t frame = Slot(0)->frame.get();
    ASSERT_EQ(sprites.size(), k.extra ? 2u : 1u);
    const uint32_t sprite_set = 1000 * (static_cast<uint32_t>(k.type) + 1);
    if (k.extra) {
      EXPECT_EQ(sprites[0].id, sprite_set + 500);
      EXPECT_EQ(Command(sprites[0])->header.get(), 0x02218000u);
      EXPECT_EQ(Command(sprites[0])->colour.get(), 0x801010u);
    }
    // The extra sprite is drawn first, so the base sprite is the last one in either case.
    const Drawn& base = sprites.back();
    EXPECT_EQ(base.id, sprite_set + 100 * frame);
    EXPECT_EQ(base.x, 0x30000);
    EXPECT_EQ(base.y, 0x50000);
    EXPECT_EQ(base.layer, 60u);
    EXPECT_EQ(Command(base)->header.get(), k.base_pattern);
    EXPECT_EQ(Command(base)->colour.get(), 0x505050u);
    EXPECT_EQ(Flagged(), flagged + sprites.size());
  }
}

TEST_F(ObjectEmitterTest, AnimatesEverySecondUpdateAndWrapsAfterFrame15) {
  Add(0);
  Slot(0)->frame = 14;
  std::vector<uint32_t> frames;
  for (uint32_t n = 0; n < 6; ++n) {
    Update();
    frames.push_back(Slot(0)->frame.get());
  }
  EXPECT_EQ(frames, (std::vector<uint32_t>{14, 15, 15, 0, 0, 1}));
}

TEST_F(ObjectEmitterTest, UpdateSkipsFreeSlotsUpToTheCounter) {
  Add(0);
  Add(0);
  Add(0);
  Call(sym::RemoveObjectEmitter, object_.address(), 2u);
  Update();
  // Two emitters of type 0 are left and draw two sprites each. The next addition refills the freed
  // slot, and three emitters draw six.
  EXPECT_EQ(sprites.size(), 4u);
  sprites.clear();
  Add(0);
  Update();
  EXPECT_EQ(sprites.size(), 6u);
}

}  // namespace
}  // namespace orvane::module
