/*
 * Sets up the guest memory that child objects read and doubles for the routines they call, so that
 * a test can run one child alone. The constructor wires both; a test then shapes the parent, makes
 * a child and runs it. Results come back through the recorded calls and the lists the doubles
 * fill.
 */
#include "generated/module/tests/child_fixture.h"

#include "xrt/kit/args.h"

namespace orvane::module {

ChildTest::ChildTest(const BuildDescriptor& build) : ModuleTest(build) {
  // Room for the player records, which lie beyond 1,452 bytes in.
  game_block_ = Alloc(4096);
  SetWord(sym::GameBlockPointer, game_block_);

  parent_work_ = Alloc(kParentWorkSize);
  RestoreParent();

  RegisterRoutine(ThisImage(), sym::RegisterHitEntry, [this](PPCContext& ctx, uint8_t*) {
    // A count of 0 answers with a null entry and records nothing; a positive count falls by one
    // per entry, and -1 never runs out.
    if (entries_left == 0) {
      ctx.r3 = 0;
      return;
    }
    if (entries_left > 0) --entries_left;
    const uint32_t cells = static_cast<uint32_t>(ctx.r3);
    const uint32_t entry = Alloc(40);
    Poke<uint32_t>(entry + 16, static_cast<uint32_t>(ctx.r4));
    Poke<uint32_t>(entry + 20, cells);
    // The cells form a chain: with two cells, entry + 28 holds cell 0 and word 0 of cell 0 holds
    // cell 1. Cell() walks the same links.
    uint32_t previous = entry + 28;
    for (uint32_t i = 0; i < cells; ++i) {
      const uint32_t cell = Alloc(100);
      Poke<uint32_t>(cell + 8, 1);
      Poke<uint32_t>(cell + 16, 1);
      Poke<uint32_t>(cell + 48, 0x7FFF);
      Poke<uint32_t>(previous, cell);
      previous = cell;
    }
    entries.push_back(entry);
    ctx.r3 = entry;
  });
  RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
    const uint32_t command = Alloc(52);
    Poke<uint32_t>(command, 0x11000000);
    Poke<uint32_t>(command + 48, 0x00808080);
    sprites.push_back({command, static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                       static_cast<int32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6)});
    ctx.r3 = command;
  });
  RegisterRoutine(ThisImage(), sym::StartRingEntry, [](PPCContext& ctx, uint8_t*) { ctx.r3 = kRingEntry; });
  // Eight arguments travel in registers, so the ninth is slot 8, counted from zero, of the
  // caller's parameter area. The low 32 bits of its 64-bit slot are kept.
  const auto record_ninth = [this](PPCContext& ctx, uint8_t* base) {
    ninth_arguments.push_back(
        static_cast<uint32_t>(xrt::LoadBE<uint64_t>(base, xrt::kit::detail::StackSlot(ctx, 8))));
  };
  for (CodeSymbol routine : {sym::FireEnemyBulletVariant5, sym::FireEnemyBullet, sym::FireEnemyBulletKind2}) {
    RegisterRoutine(ThisImage(), routine, record_ninth);
  }
  for (CodeSymbol routine : {sym::SetObjectTarget, sym::SpawnEffect, sym::PushSoundCommandC,
                             sym::FireEnemyBulletChecked, sym::FireEnemyBulletBasic,
                             sym::AimAtTargetPlayer, sym::AllocBullet, sym::CopyBulletTemplate,
                             sym::RunCallbackSlotD}) {
    RegisterRoutine(ThisImage(), routine);
  }
}

// Sets the three words that LoseParent spoils one at a time, so it undoes each of its cases.
void ChildTest::RestoreParent() {
  Poke<uint32_t>(parent(), 1);
  Poke<uint32_t>(parent() + 2304, parent_work_);
  Poke<uint32_t>(parent() + 2312, 1);
}

void ChildTest::LoseParent(ParentGone how) {
  switch (how) {
    case ParentGone::kFreed:
      Poke<uint32_t>(parent(), 0);
      break;
    case ParentGone::kOtherWorkArea:
      // The record still looks live; only its work area differs from the one the child remembers.
      Poke<uint32_t>(parent() + 2304, Alloc(64));
      break;
    case ParentGone::kNoBlocks:
      Poke<uint32_t>(parent() + 2312, 0);
      break;
  }
}

uint32_t ChildTest::MakeChild(int32_t x, int32_t y, uint32_t p4, uint32_t p5, uint32_t p6) {
  const uint32_t o = child();
  GuestContext c = Guest();
  // The reset comes before the writes below, which it could otherwise wipe.
  c.Call(sym::ResetObjectRecord, o);
  Poke<int32_t>(o + 32, x);
  Poke<int32_t>(o + 36, y);
  Poke<uint32_t>(o + 132, parent());
  Poke<uint32_t>(o + 136, p4);
  Poke<uint32_t>(o + 140, p5);
  Poke<uint32_t>(o + 144, p6);
  return o;
}

// The walk has no end check, so i must be below the entry's cell count.
uint32_t ChildTest::Cell(uint32_t entry, uint32_t i) {
  uint32_t cell = Peek<uint32_t>(entry + 28);
  for (uint32_t k = 0; k < i; ++k) cell = Peek<uint32_t>(cell);
  return cell;
}

std::vector<xrt::testkit::RecordedCall> ChildTest::CallsOf(CodeSymbol routine) {
  std::vector<xrt::testkit::RecordedCall> out;
  for (const auto& call : calls()) {
    if (call.address == Addr(routine)) out.push_back(call);
  }
  return out;
}

// Expects exactly one ring entry, so clear the calls before each release. The size asserts guard
// the indexing, and a failed one leaves only this function.
void ChildTest::ExpectBurst(const Burst& b, int32_t x, int32_t y) {
  const auto ring = CallsOf(sym::StartRingEntry);
  ASSERT_EQ(ring.size(), 1u);
  EXPECT_EQ(ring[0].r[0], 1u);
  EXPECT_EQ(ring[0].r[1], b.number);
  const auto target = CallsOf(sym::SetObjectTarget);
  ASSERT_EQ(target.size(), b.target ? 1u : 0u);
  if (b.target) {
    EXPECT_EQ(target[0].r[0], kRingEntry);
    EXPECT_EQ(target[0].r[1], b.object_word);
    EXPECT_EQ(target[0].r[2], b.word_c);
    EXPECT_EQ(target[0].r[3], 0x5000u);
    EXPECT_EQ(target[0].r[4], 0xAu);
    EXPECT_EQ(target[0].r[5], 0xBu);
  }
  const auto effect = CallsOf(sym::SpawnEffect);
  ASSERT_EQ(effect.size(), b.effect ? 1u : 0u);
  if (b.effect) {
    EXPECT_EQ(effect[0].r[0], 0u);
    EXPECT_EQ(effect[0].r[1], 140u);
    EXPECT_EQ(effect[0].r[2], 0u);
  }
  EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 0)), x);
  EXPECT_EQ(static_cast<int32_t>(WordAt(sym::CreationWords, 2)), y);
  // Ring entry and effect share these words, and the effect, made last, overwrites the ring's
  // number and 1 with 140 and 0.
  EXPECT_EQ(WordAt(sym::CreationWords, 3), b.effect ? 140u : b.number);
  EXPECT_EQ(WordAt(sym::CreationWords, 4), b.effect ? 0u : 1u);
}

uint32_t ChildTest::SeedAfter(uint32_t seed, int n) {
  // Unsigned arithmetic wraps at 32 bits. One step from seed 1 gives 1103527590, and n = 0 returns
  // the seed.
  for (int i = 0; i < n; ++i) seed = seed * 1103515245u + 12345u;
  return seed;
}

}  // namespace orvane::module
