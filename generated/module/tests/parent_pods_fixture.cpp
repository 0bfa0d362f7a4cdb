/*
 * Builds a small guest world in which a pod can run alone, and answers the routines it calls with
 * doubles that log their arguments. The constructor fills the game block and sine table, registers
 * the doubles, and last of all allocates the parent. A test then makes a child record, drives it
 * with Step or calls a routine directly, and reads the logs. The doubles read the refusal flags at
 * each call, so a test may change them at any time after construction.
 */
#include "generated/module/tests/parent_pods_fixture.h"

#include <cmath>
#include <cstring>
#include <numbers>

#include "generated/module/objects/work_block_heap.h"

namespace orvane::module {
namespace {

constexpr uint32_t kPodGameBlockSize = 4096;
constexpr uint32_t kPodSpriteEntrySize = 52;
constexpr uint32_t kPodParticleASize = 188;
constexpr uint32_t kPodBulletSize = 108;
constexpr uint32_t kPodNodeSize = 100;

// The neighbours that only need their calls recorded.
const CodeSymbol kPodRecorded[] = {
    sym::AllocParticleB,         sym::SetObjectTarget,       sym::SetObjectTargetTwoWords,
    sym::SpawnEffect,            sym::PushSoundCommandC,     sym::FireEnemyBullet,
    sym::FireEnemyBulletChecked, sym::FireEnemyBulletVariant8, sym::StartListedObject,
};

}  // namespace

PodTest::PodTest(const BuildDescriptor& build) : ModuleTest(build) {
  for (CodeSymbol symbol : kPodRecorded) RegisterRoutine(ThisImage(), symbol);
  game_block_ = Alloc(kPodGameBlockSize);
  SetWord(sym::GameBlockPointer, game_block_);
  SetMode(1);
  // One full turn takes 512 entries scaled to 4096: entry 128 holds 4096, entry 256 holds 0 and
  // entry 384 holds -4096, stored as 0xFFFFF000. The signed cast keeps that bit pattern for
  // negative values.
  for (uint32_t i = 0; i < 512; ++i) {
    const double s = std::sin(2 * std::numbers::pi * i / 512) * 4096;
    SetWord(sym::SineTable512, static_cast<uint32_t>(static_cast<int32_t>(std::lround(s))), i);
  }

  // Forwards to the real block heap unless a test wants the allocation to fail. NewParent calls
  // the heap function directly, so the flag does not touch it.
  RegisterRoutine(ThisImage(), sym::AllocWorkBlocks, [this](PPCContext& ctx, uint8_t*) {
    GuestContext c = Guest();
    ctx.r3 = fails_work_blocks_ ? 0
                                : AllocWorkBlocks(c, static_cast<uint32_t>(ctx.r3),
                                                  static_cast<uint32_t>(ctx.r4),
                                                  static_cast<uint32_t>(ctx.r5));
  });
  RegisterRoutine(ThisImage(), sym::AddHitArea, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t nodes = static_cast<uint32_t>(ctx.r3);
    // The request is logged before any refusal, so asked_nodes_ can be longer than entries_.
    // Asking for 3 nodes gives the entry's first_shape, then two next links.
    asked_nodes_.push_back(nodes);
    ctx.r3 = 0;
    if (entries_left_ <= 0) return;
    --entries_left_;
    const uint32_t entry = Alloc(sizeof(HitEntry));
    uint32_t previous = 0;
    for (uint32_t k = 0; k < nodes; ++k) {
      const uint32_t node = Alloc(kPodNodeSize);
      Poke<uint32_t>(node + 48, 0x7FFF);
      if (previous == 0) {
        gp<HitEntry>(entry)->first_shape = node;
      } else {
        gp<HitShape>(previous)->next = node;
      }
      previous = node;
    }
    entries_.push_back(entry);
    ctx.r3 = entry;
  });
  RegisterRoutine(ThisImage(), sym::AllocParticleA, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t particle = particles_a_full_ ? 0 : Alloc(kPodParticleASize);
    // Starting at -1 makes a later write of layer 0 visible. A refused particle is logged as 0,
    // which keeps the log in step with the calls.
    if (particle) Poke<int32_t>(particle + 144, -1);
    particles_a_.push_back(particle);
    ctx.r3 = particle;
  });
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
    PodSprite s{static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                static_cast<int32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6), 0};
    s.entry = Alloc(kPodSpriteEntrySize);
    Poke<uint32_t>(s.entry, 0x11000000);
    Poke<uint32_t>(s.entry + 48, 0x808080);
    sprites_.push_back(s);
    ctx.r3 = s.entry;
  });
  RegisterRoutine(ThisImage(), sym::AllocBullet, [this](PPCContext& ctx, uint8_t*) {
    PodBullet b{static_cast<uint32_t>(ctx.r3),     static_cast<int32_t>(ctx.r4),
                static_cast<int32_t>(ctx.r5),      static_cast<int32_t>(ctx.r6),
                static_cast<uint32_t>(ctx.r7), 0, 0};
    if (!bullets_full_) {
      b.entry = Alloc(kPodBulletSize);
      // The pod has to change this 1 to 2 itself; ExpectOneShot checks for the 2.
      Poke<uint8_t>(b.entry, 1);
    }
    bullets_.push_back(b);
    ctx.r3 = b.entry;
  });
  RegisterRoutine(ThisImage(), sym::CopyBulletTemplate, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t bullet = static_cast<uint32_t>(ctx.r3);
    const uint32_t bullet_template = static_cast<uint32_t>(ctx.r4);
    if (bullet == 0 || bullet_template == 0) return;
    // Only word 0 is set; the rest of the 72 bytes must be zero.
    for (uint32_t i = 4; i < 72; ++i) EXPECT_EQ(Peek<uint8_t>(bullet_template + i), 0) << i;
    // Nothing is copied into the bullet; only the template's first word is noted on its log entry.
    // Refused bullets have entry 0 and cannot match, since a null bullet returned above.
    for (PodBullet& b : bullets_) {
      if (b.entry == bullet) b.template_object = Peek<uint32_t>(bullet_template);
    }
  });
  RegisterRoutine(ThisImage(), sym::AimAtPlayer,
                  [this](PPCContext& ctx, uint8_t*) { ctx.r3 = aim_; });

  parent_ = NewParent();
  parent_work_ = WorkOf(parent_);
}

void PodTest::SetMode(uint32_t mode, uint8_t fire_anywhere) {
  gp<GameBlockFixed>(game_block_)->mode = mode;
  gp<GameBlockFixed>(game_block_)->fire_anywhere = fire_anywhere;
}

uint32_t PodTest::NewParent() {
  const uint32_t record = Alloc(kObjectRecordSize);
  Record(record)->active = 1;
  GuestContext c = Guest();
  // EXPECT, not ASSERT, because an ASSERT cannot be used in a function that returns a value.
  EXPECT_EQ(AllocWorkBlocks(c, record, kParentWorkSize, 0x12345678), 1u);
  return record;
}

uint32_t PodTest::NewChild(CodeSymbol init,
                           std::initializer_list<std::pair<uint32_t, uint32_t>> parameters) {
  const uint32_t record = Alloc(kObjectRecordSize);
  const gp<ObjectRecord> o = Record(record);
  o->active = 1;
  o->class_word = 1;
  o->draw_order = 130;
  // With -1 in each override the depth falls back to draw_order.
  for (auto& order : o->draw_order_overrides) order = -1;
  o->handle = record;
  o->update = Addr(init);
  // Parameter number 2, for example, lands at byte 128 of the record.
  for (const auto& [k, value] : parameters) Poke<uint32_t>(record + 120 + 4 * k, value);
  return record;
}

void PodTest::FreeParent() {
  GuestContext c = Guest();
  // parent_ and parent_work_ keep their old values, so a test that goes on needing a live parent
  // must set both again.
  Record(parent_)->active = 0;
  FreeWorkBlocks(c, parent_);
}

void PodTest::Step(uint32_t object) {
  const gp<ObjectRecord> o = Record(object);
  GuestContext c = Guest();
  if (o->started.get() == 0) {
    o->started = 1;
    c.Call(o->update.get(), object);
    return;
  }
  if (WordAt(sym::ModulePauseWord) == 0) {
    c.Call(o->update.get(), object);
    // The removal word is read again before each later call, because the one before may have set
    // it: an object removed in its update gets neither motion nor draw.
    if (o->second_update.get() != 0 && o->removal.get() == 0) {
      c.Call(o->second_update.get(), object);
    }
  }
  if (o->draw.get() != 0 && o->removal.get() == 0) c.Call(o->draw.get(), object);
}

void PodTest::ExpectOneShot(uint32_t object, ShotRoute route, const PodShot& shot) {
  if (route == ShotRoute::kDirect) {
    ASSERT_EQ(bullets_.size(), 1u);
    const PodBullet& b = bullets_[0];
    EXPECT_EQ(b.kind, shot.kind);
    EXPECT_EQ(b.speed, shot.speed);
    EXPECT_EQ(b.angle, shot.angle);
    EXPECT_EQ(Peek<uint8_t>(b.entry), 2u) << "marked as an enemy bullet";
    // The direct route stores the spread words in 16 bits, so the expected values must fit in 16
    // bits too.
    EXPECT_EQ(Peek<uint16_t>(b.entry + 18), shot.spread_a);
    EXPECT_EQ(Peek<uint16_t>(b.entry + 20), shot.spread_b);
    EXPECT_EQ(b.template_object, object);
    return;
  }
  EXPECT_TRUE(bullets_.empty());
  const auto fired =
      CallsOf(route == ShotRoute::kVariant8 ? sym::FireEnemyBulletVariant8 : sym::FireEnemyBullet);
  ASSERT_EQ(fired.size(), 1u);
  EXPECT_EQ(fired[0].r[0], object);
  EXPECT_EQ(fired[0].r[1], shot.kind);
  EXPECT_EQ(static_cast<int32_t>(fired[0].r[4]), shot.speed);
  EXPECT_EQ(fired[0].r[5], shot.angle);
  EXPECT_EQ(fired[0].r[6], shot.spread_a);
  EXPECT_EQ(fired[0].r[7], shot.spread_b);
}

gp<HitShape> PodTest::NodeOf(uint32_t entry, uint32_t k) {
  gp<HitShape> node(gp<HitEntry>(entry)->first_shape);
  // Stops at a null link, so asking past the end of the chain gives null instead of a read through
  // it.
  for (uint32_t i = 0; i < k && node; ++i) node = gp<HitShape>(node->next);
  return node;
}

}  // namespace orvane::module
