// Composite enemy G4 going down, start to removal, on the module's task
// manager with its own debris burst: the phases' timeline, the debris
// bursts, the four part blasts, the whitening, the explosion, the flash and
// the removal.
#include <algorithm>
#include <map>
#include <vector>

#include "generated/module/composites/composite_debris.h"
#include "generated/module/composites/defeat_sequence.h"
#include "generated/module/composites/g4.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/objects/game_pools.h"
#include "generated/module/tests/defeat_fixture.h"

namespace orvane::module {
namespace {

constexpr int32_t kBodyX = 0x1000000, kBodyY = 0x1200000;
constexpr int32_t kCentreX = 0x1100000, kCentreY = 0x1300000;  // gun point 4
constexpr int32_t kGunX = 0x900000, kGunY = 0xA00000;          // gun point 0
constexpr int kDefeatLayer = 30 + 5;

class G4DefeatChainTest : public DefeatTest {
 protected:
  G4DefeatChainTest() {
    CompositeEnemyG4WorkArea& w = *W();
    w.head().owner = owner_;
    w.head().manager = manager_;
    w.head().player = 1;
    w.head().x = kBodyX;
    w.head().y = kBodyY;
    w.head().spread = 12;
    w.layout.segments[4].x = kCentreX;
    w.layout.segments[4].y = kCentreY;
    w.layout.segments[0].x = kGunX;
    w.layout.segments[0].y = kGunY;
    for (uint32_t k = 0; k < 4; ++k) w.link.words[k] = 0xB0 + k;
    Poke<int32_t>(owner_ + 168, 30);
    Poke<uint32_t>(owner_ + 96, 1);
    HoldEndFlag(Guest()) = 1;
    SetWord(sym::SpawnVetoWord, 2);
    SetWord(sym::G2CFlashSceneValue, 0x1357);
    Rows(sym::G4OpeningDebrisA, 6, 100);
    Rows(sym::G4OpeningDebrisB, 6, 200);
    Rows(sym::G4GunDebris, 7, 300);
    Rows(sym::G4BurstDebris, 8, 400);
    Rows(sym::G4FinalDebris, 12, 500);
    for (uint32_t k = 0; k < 16; ++k) SetWord(sym::G4BurstOffsets, 0x10000 * k, k);
    for (uint32_t i = 0; i < 41; ++i) {
      const gp<FinalDebrisRecord> e(Addr(sym::G4ExplosionRows) + 40 * i);
      e->kind = 600 + i;
      e->effect_kind = 70;
      e->effect_count = 1;
    }
    RegisterRoutine(ThisImage(), sym::StartDefeatLayoutG4);
  }
  gp<CompositeEnemyG4WorkArea> W() { return gp<CompositeEnemyG4WorkArea>(work_); }
  void Rows(DataSymbol table, uint32_t n, uint32_t kind) {
    for (uint32_t i = 0; i < n; ++i) {
      DebrisEntry& e = gp<DebrisEntry>(Addr(table))[i];
      e.kind = kind + i;
      e.offset_x = 0x10000 * static_cast<int32_t>(i);
      e.particle_kind = 50;
      e.particle_count = 1;
    }
  }
  // The fragments of kinds `first` to `first + n - 1`, in spawn order.
  std::vector<Spawned> Kinds(uint32_t first, uint32_t n) const {
    std::vector<Spawned> out;
    for (const Spawned& s : fragments_)
      if (s.kind >= first && s.kind < first + n) out.push_back(s);
    return out;
  }
};

TEST_F(G4DefeatChainTest, GoesDownFromTheDefeatToTheRemoval) {
  StartCycle(sym::StartDefeatSequenceG4);
  Frame();  // the starter
  EXPECT_EQ(W()->head().spread.get(), 1);
  EXPECT_EQ(HoldEndFlag(Guest()).get(), 0u);
  EXPECT_EQ(Peek<uint32_t>(owner_ + 96), 0u);

  // The phase each frame starts in, and the brightness as phase 10 ends.
  std::map<int32_t, int> frames_in;
  std::vector<int32_t> order;
  int32_t phase = kDefeatOpen;
  int32_t brightness_leaving_bursts = -1;
  int exploded = 0, blown = 0, remove_frame = 0, bursting = 0;
  for (int i = 0; i < 480 && Peek<uint32_t>(owner_ + 112) == 0; ++i) {
    ++frames_in[phase];
    if (order.empty() || order.back() != phase) order.push_back(phase);
    Step();
    const int32_t now = BlockOf<DefeatSequenceBlock>(sym::DefeatSequenceG4Worker)->phase.get();
    if (phase == kDefeatArmBursts && now == kDefeatBursts) bursting = frame_;
    if (phase == kDefeatBursts && now == kDefeatWhiten) brightness_leaving_bursts = W()->brightness.get();
    if (phase == kDefeatExplode && now == kDefeatFlash) exploded = frame_;
    if (phase == kDefeatFlash && now == kDefeatFade) blown = frame_;
    phase = now;
    remove_frame = frame_;
  }
  EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 10, 20, 25, 30, 34, 35, 40}));
  EXPECT_EQ(frames_in[0], 1);
  EXPECT_GE(frames_in[0] + frames_in[1], 22);
  EXPECT_LE(frames_in[0] + frames_in[1], 26);
  EXPECT_EQ(frames_in[2], 1);
  EXPECT_EQ(frames_in[10], 94);
  EXPECT_EQ(frames_in[20], 32 + 20);
  EXPECT_EQ(frames_in[25], 2);
  EXPECT_EQ(frames_in[30], 1);
  EXPECT_EQ(frames_in[34], 5);
  EXPECT_EQ(frames_in[35], 73);
  EXPECT_EQ(frames_in[40], 121);
  EXPECT_EQ(brightness_leaving_bursts, 96);
  for (const CompositeEnemyG4Part& part : W()->parts) EXPECT_EQ(part.colour.get(), 0xFFFFFFu);

  // The four debris bursts, each table's parts once: the opening two around
  // the centre, the gun point's with the first part blast, the last with
  // the explosion.
  struct Burst {
    uint32_t first, rows;
    int frame;
    int32_t x;
    int layer;
  };
  const int opened = 2;
  const int first_blast = TasksOf(sym::StartPartBlastG4A).empty() ? -1 : TasksOf(sym::StartPartBlastG4A)[0].frame;
  for (const Burst& b : {Burst{100, 6, opened, kCentreX, kDefeatLayer}, Burst{200, 6, opened, kCentreX, kDefeatLayer},
                         Burst{300, 7, first_blast, kGunX, kDefeatLayer + 2}, Burst{500, 12, exploded, kCentreX, kDefeatLayer + 5}}) {
    SCOPED_TRACE(b.first);
    const auto parts = Kinds(b.first, b.rows);
    ASSERT_EQ(parts.size(), b.rows);
    EXPECT_EQ(parts[0].frame, b.frame);
    EXPECT_EQ(parts.back().frame, b.frame);
    EXPECT_EQ(parts[0].x, b.x);
    EXPECT_EQ(parts[0].layer, static_cast<uint32_t>(b.layer));
  }
  // The bursts of phase 10 take their fragments from the fifth table: 32 of
  // them, a row each in turn.
  const auto bursts = Kinds(400, 8);
  ASSERT_EQ(bursts.size(), 32u);
  EXPECT_EQ(bursts[0].layer, static_cast<uint32_t>(kDefeatLayer));
  EXPECT_EQ(bursts[9].kind, 401u);
  // Each burst fragment starts from the centre with half the offset pair's
  // dx and its dy 40 units lower (pair i holds 2i and 2i + 1 units).
  for (const Spawned& f : bursts) {
    const int32_t i = (f.x - kCentreX) / 0x10000;
    EXPECT_EQ(f.x, kCentreX + 0x10000 * i);
    EXPECT_EQ(f.y, kCentreY + 0x10000 * (2 * i + 1) + 0x280000) << i;
  }
  // The sparks of the bursts scatter 16 units or less around the centre, those
  // of the explosion start at the body's x on the centre's line; the bursts'
  // small entries stand at the body's position plus the row's offset.
  int burst_sparks = 0, explosion_sparks = 0;
  for (const Spawned& f : fragments_) {
    if (f.kind != 1) continue;
    if (f.frame == exploded) {
      ++explosion_sparks;
      EXPECT_EQ(f.x, kBodyX);
      EXPECT_EQ(f.y, kCentreY);
      EXPECT_EQ(f.layer, static_cast<uint32_t>(kDefeatLayer + 4));
    } else if (f.frame > bursting && f.frame < exploded) {
      ++burst_sparks;
      EXPECT_GE(f.x, kCentreX - 0x100000);
      EXPECT_LE(f.x, kCentreX + 0x100000);
      EXPECT_GE(f.y, kCentreY - 0x100000);
      EXPECT_LE(f.y, kCentreY + 0x100000);
    }
  }
  EXPECT_EQ(burst_sparks, 32);
  EXPECT_EQ(explosion_sparks, 14);
  std::vector<Spawned> trails;
  for (const Spawned& s : smalls_)
    if (s.frame > bursting && s.frame < exploded && s.layer == static_cast<uint32_t>(kDefeatLayer + 1)) trails.push_back(s);
  ASSERT_EQ(trails.size(), 32u);
  EXPECT_EQ(trails[0].x, kBodyX);
  EXPECT_EQ(trails[1].x, kBodyX + 0x10000);
  EXPECT_EQ(trails[1].y, kBodyY);

  // Each part blast once, in their order, while the parts burst.
  int last = 0;
  for (CodeSymbol blast : {sym::StartPartBlastG4A, sym::StartPartBlastG4B, sym::StartPartBlastG4C,
                           sym::StartPartBlastG4D}) {
    ASSERT_EQ(TasksOf(blast).size(), 1u);
    EXPECT_GT(TasksOf(blast)[0].frame, last);
    last = TasksOf(blast)[0].frame;
  }
  EXPECT_LE(last, opened + 25);

  // Every fragment and spark follows the attacker: the four bursts' (31 parts,
  // two each), the 32 burst fragments and the explosion's 41 fragments and 14
  // sparks.
  const auto targets = ArgumentsOf(sym::SetObjectTarget, 6);
  EXPECT_EQ(targets.size(), 62u + 32u + 55u);
  for (const auto& t : targets) EXPECT_EQ(t[1], kClassWord);
  EXPECT_EQ(targets.back()[5], 0xB3u);

  // The explosion's sounds and words, then the body stops being drawn.
  const auto sounds = Sounds();
  EXPECT_EQ(sounds.front(), (std::vector<uint32_t>{5, 95, 50, 35}));
  const auto blast_sound = std::find(sounds.begin(), sounds.end(), std::vector<uint32_t>{6, 123, 90, 50});
  ASSERT_NE(blast_sound, sounds.end());
  EXPECT_EQ(*(blast_sound - 1), (std::vector<uint32_t>{5, 97, 70, 37}));
  EXPECT_EQ(WordAt(sym::CameraTableState, 0), 4u);
  EXPECT_EQ(WordAt(sym::CameraTableState, 4), 0x1357u);
  EXPECT_EQ(GameBlock::Fixed(Guest()).segment_entry_present().get(), 0u);  // cleared as the flash fades
  EXPECT_EQ(GameBlock::Fixed(Guest()).segment_entry_word().get(), 1u);
  EXPECT_EQ(WordAt(sym::SpawnVetoWord), 0u);
  ASSERT_EQ(ArgumentsOf(sym::SetOwnTaskStateA, 2), (std::vector<std::vector<uint32_t>>{{manager_, 0}}));
  EXPECT_EQ(blown - exploded, 5);
  // The explosion's small entries, one a row, each heading 480 to 543.
  size_t seeded = 0;
  for (const Spawned& s : smalls_)
    if (s.frame == exploded && s.layer == static_cast<uint32_t>(kDefeatLayer + 5) && s.kind == 70) ++seeded;
  EXPECT_EQ(seeded, 41u);

  // The flash: 80 tiles a frame for 64 frames from the explosion, all
  // counted.
  ASSERT_EQ(tiles_.size(), 64u * 80u);
  EXPECT_EQ(tiles_.front().frame, exploded);
  EXPECT_EQ(tiles_.back().frame, exploded + 63);
  EXPECT_EQ(Peek<uint32_t>(tiles_.front().entry) & 0xFFFF00u, 0x23C000u);
  EXPECT_EQ(Peek<uint32_t>(tiles_.back().entry) & 0xFFFF00u, 0x230300u);
  EXPECT_EQ(FlaggedTally(), 64u * 80u);

  // Removed once.
  ASSERT_EQ(CallsOf(sym::EnlistObject).size(), 1u);
  EXPECT_EQ(CallsOf(sym::EnlistObject)[0].r[0], owner_);
  EXPECT_LT(remove_frame, 480);
}

}  // namespace
}  // namespace orvane::module
