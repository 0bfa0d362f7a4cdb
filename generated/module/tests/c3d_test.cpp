// Composite unit D: the part bursts through their entries, and the entry,
// break and defeat sequences state by state on the module's task tick.
#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/c3d_fixture.h"

namespace orvane::module {
namespace {

// ---- part bursts -----------------------------------------------------------

struct BurstRow {
  const char* name;
  CodeSymbol routine;
  uint32_t link_flag;
  bool pools_full;
  int32_t count, effects;
  bool links, slows;
};

class C3DBurstTest : public C3DTest, public ::testing::WithParamInterface<BurstRow> {};

TEST_P(C3DBurstTest, ThrowsAPieceASparkAndTheEffectsPerDescriptor) {
  const BurstRow& row = GetParam();
  FillDescriptors(sym::Composite3DPartBurstTable, 3, row.effects);
  const uint32_t link = Words({row.link_flag, 0xA1, 0xA2, 0xA3, 0xA4});
  const uint32_t base = Words({static_cast<uint32_t>(kX), static_cast<uint32_t>(kY)});
  CreationWords& spawn = *Guest().Data<CreationWords>(sym::CreationWords);
  spawn.x = 0x5A5A;
  pools_full_ = row.pools_full;
  const uint32_t table = Addr(sym::Composite3DPartBurstTable);
  if (Addr(row.routine) == Addr(sym::Composite3DBurst)) {
    Call(sym::Composite3DBurst, table, row.count, base, kOrder, kTag);
  } else {
    Call(row.routine, work_, link, table, row.count, base, kOrder, kTag);
  }

  const uint32_t n = static_cast<uint32_t>(row.count);
  // Four draws per descriptor, whether or not the pools had room.
  EXPECT_EQ(Seed(), SeedAfter(kSeed, 4 * n));
  if (n == 0) EXPECT_EQ(spawn.x.get(), 0x5A5A);
  ASSERT_EQ(pieces_.size(), 2 * n);
  ASSERT_EQ(particles_.size(), n * static_cast<uint32_t>(std::max(row.effects, 0)));
  uint32_t seed = kSeed;
  auto draw = [&] { return (seed = SeedAfter(seed, 1)) >> 16; };
  for (uint32_t i = 0; i < n; ++i) {
    SCOPED_TRACE(i);
    const DebrisEntry& d = Guest().Data<DebrisEntry>(sym::Composite3DPartBurstTable)[i];
    const int32_t px = kX + d.offset_x.get(), py = kY + d.offset_y.get();
    const Spawned& p = pieces_[2 * i];
    EXPECT_EQ(p.kind, d.kind.get());
    EXPECT_EQ(p.order, static_cast<uint32_t>(kOrder));
    EXPECT_EQ(p.x, px);
    EXPECT_EQ(p.y, py);
    const uint32_t angle = static_cast<uint32_t>(d.direction.get() * 8 - 8) + draw() % 17;
    const int32_t sx = kX + (static_cast<int32_t>(draw() % 9) - 4) * kPx;
    const int32_t sy = kY + (static_cast<int32_t>(draw() % 9) - 4) * kPx;
    const uint32_t spark_angle = draw() & 511;
    const Spawned& s = pieces_[2 * i + 1];
    EXPECT_EQ(s.kind, 11u);
    EXPECT_EQ(s.order, static_cast<uint32_t>(kOrder + 1));
    EXPECT_EQ(s.x, sx);
    EXPECT_EQ(s.y, sy);
    EXPECT_EQ(s.number, static_cast<uint32_t>(kOrder + 1));
    EXPECT_EQ(s.spawn_kind, 11u);
    if (!row.pools_full) {
      const DebrisRecord& piece = *gp<DebrisRecord>(p.record);
      EXPECT_EQ(piece.angle.get(), angle);
      EXPECT_EQ(piece.speed.get(), d.speed.get());
      EXPECT_EQ(piece.velocity_x.get(), d.speed.get() * static_cast<int32_t>((angle & 511) * 0x10 + 1));
      EXPECT_EQ(piece.velocity_y.get(), d.speed.get() * static_cast<int32_t>(((angle + 128) & 511) * 0x10 + 1));
      EXPECT_EQ(piece.value.get(), d.value.get());  // the whole word
      EXPECT_EQ(piece.link.get(), kTag);
      EXPECT_EQ(piece.alpha.get(), 112);
      EXPECT_EQ(piece.look.get(), d.look.get());
      const DebrisRecord& spark = *gp<DebrisRecord>(s.record);
      EXPECT_EQ(spark.value.get(), 4u);
      EXPECT_EQ(spark.link.get(), kTag);
      EXPECT_EQ(spark.speed.get(), 32);
      EXPECT_EQ(spark.angle.get(), spark_angle);
      EXPECT_EQ(spark.alpha.get(), 80);
      EXPECT_EQ(spark.word_164.get(), row.slows ? 1 : 0);
      EXPECT_EQ(spark.word_172.get(), row.slows ? 1 : 0);
    }
    for (int32_t e = 0; e < row.effects; ++e) {
      const Spawned& fx = particles_[i * static_cast<uint32_t>(row.effects) + static_cast<uint32_t>(e)];
      EXPECT_EQ(fx.kind, d.particle_kind.get());
      EXPECT_EQ(fx.order, static_cast<uint32_t>(kOrder));
      EXPECT_EQ(fx.x, px);
      EXPECT_EQ(fx.y, py);
      EXPECT_EQ(fx.spawn_kind, d.particle_kind.get());
    }
  }
  // Linked: the piece and the spark each get the owner's word and the
  // link's four words, a missing record as 0.
  const auto targets = ArgumentsOf(sym::SetObjectTarget, 6);
  ASSERT_EQ(targets.size(), row.links ? 2 * n : 0u);
  for (uint32_t i = 0; i < targets.size(); ++i) {
    const uint32_t record = pieces_[i].record;
    EXPECT_EQ(targets[i], (std::vector<uint32_t>{record, kClassWord, 0xA1, 0xA2, 0xA3, 0xA4}));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, C3DBurstTest,
    ::testing::Values(BurstRow{"Linked", sym::Composite3DLinkedBurst, 1, false, 3, 2, true, false},
                      BurstRow{"LinkedB", sym::Composite3DLinkedBurstB, 1, false, 3, 2, true, true},
                      BurstRow{"Unlinked", sym::Composite3DBurst, 1, false, 3, 2, false, false},
                      BurstRow{"LinkFlagTwo", sym::Composite3DLinkedBurst, 2, false, 3, 2, false, false},
                      BurstRow{"PoolsFull", sym::Composite3DLinkedBurst, 1, true, 3, 2, true, false},
                      BurstRow{"NoEffects", sym::Composite3DLinkedBurstB, 0, false, 2, 0, false, true},
                      BurstRow{"NegativeEffects", sym::Composite3DBurst, 0, false, 2, -1, false, false},
                      BurstRow{"CountZero", sym::Composite3DLinkedBurst, 1, false, 0, 2, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the sequences' starters ------------------------------------------------

// A starter without task memory ends its task and writes nothing.
TEST_F(C3DTest, WithoutTaskMemoryEveryStarterEndsAndWritesNothing) {
  for (CodeSymbol starter :
       {sym::Composite3DEntryStarter, sym::Composite3DBreakStarter, sym::Composite3DDefeatStarter}) {
    SCOPED_TRACE(Addr(starter));
    ClearLogs();
    W()->word_32 = 7;
    SetWord(sym::SequenceEndFlag, 0);
    SetWord(sym::PhaseBFlag, 0);
    // Every unit of the task heap in use.
    for (uint32_t u = 0; u < 400; ++u) Poke<uint8_t>(Addr(sym::TaskMemoryMap) + u, 1);
    StartCycle(starter);
    Frame();
    EXPECT_EQ(W()->word_32.get(), 7u);
    EXPECT_EQ(WordAt(sym::SequenceEndFlag), 0u);
    EXPECT_EQ(WordAt(sym::PhaseBFlag), 0u);
    EXPECT_TRUE(moves_.empty());
    EXPECT_TRUE(CallsOf(sym::UnitHelperB).empty());
    EXPECT_TRUE(CallsOf(sym::PhaseChangeBroadcast).empty());
    EXPECT_TRUE(Pool5Routines().empty());
    for (uint32_t u = 0; u < 400; ++u) Poke<uint8_t>(Addr(sym::TaskMemoryMap) + u, 0);
  }
}

}  // namespace
}  // namespace orvane::module
