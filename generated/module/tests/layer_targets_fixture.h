#pragma once
// Fixture of the layer-bound types' tests: the enemy fixture's object and
// game block, the game's sine table (trunc(4096 sin)), and recording doubles
// at the spawners, the collision list's entry routine, the score, the sound
// pushes and the removal list.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/sprites/sprite_pool.h"
#include "generated/module/tests/enemy_fixture.h"

namespace orvane::module {

// Where the kill tests' object starts.
inline constexpr int32_t kKillX = 0x400000, kKillY = 0x500000;

class LayerTargetsTest : public EnemyTest {
 protected:
  explicit LayerTargetsTest(const BuildDescriptor& build = kSelaRuzareraBuild) : EnemyTest(build) {
    Poke<uint32_t>(object_ + 2300, game_block_);
    UseGameSineTable();
    for (CodeSymbol s : {sym::EnlistObject, sym::SetObjectTarget, sym::PushSoundCommandB, sym::PushSoundCommandC,
                         sym::AwardKillScore}) {
      RegisterRoutine(ThisImage(), s);
    }
    // The pools hand out fresh records until they are told to be full.
    RegisterRoutine(ThisImage(), sym::SpawnDelayedEffect,
                    [this](PPCContext& c, uint8_t*) { c.r3 = Take(pieces_, pieces_left_, 188); });
    RegisterRoutine(ThisImage(), sym::SpawnPooledEffect,
                    [this](PPCContext& c, uint8_t*) { c.r3 = Take(puffs_, puffs_left_, 56); });
    RegisterRoutine(ThisImage(), sym::SpawnExplosion,
                    [this](PPCContext& c, uint8_t*) { c.r3 = Take(explosions_, explosions_left_, 40); });
    RegisterRoutine(ThisImage(), sym::SpawnEffect,
                    [this](PPCContext& c, uint8_t*) { c.r3 = Take(effects_, effects_left_, 180); });
    RegisterRoutine(ThisImage(), sym::AddCollisionEntry, [this](PPCContext& c, uint8_t*) {
      c.r3 = entries_left_-- > 0 ? NewHitArea(static_cast<uint32_t>(c.r3)) : 0;
      if (c.r3 != 0) entries_.push_back(static_cast<uint32_t>(c.r3));
    });
    SetWord(sym::RandomSeed, 0x2468ACE1);
  }

  // Where the library's player record keeps the two words a kill keeps:
  // +184 and +196 in the third character's modules, +168 and +184 in the
  // first character's normal module, +164 and +176 elsewhere.
  struct KillerPlaces {
    uint32_t a, b;
  };
  KillerPlaces KillerWordPlaces() const {
    if (&Build() == &kAmbrelRuzareraBuild || &Build() == &kAmbrelNormalBuild) return {184, 196};
    if (&Build() == &kSelaNormalBuild) return {168, 184};
    return {164, 176};
  }

  // The spawn point and layer words of the kill tests' object, and an
  // attacker with the owner word 7 and the killer words 0x164 and 0x176.
  void PrepareKill() {
    Poke<int32_t>(object_ + 32, kKillX);
    Poke<int32_t>(object_ + 36, kKillY);
    Poke<int32_t>(object_ + 100, 2);
    Poke<uint32_t>(object_ + 12, 1);
    Poke<int32_t>(object_ + 172, -1);
    Poke<int32_t>(object_ + 176, 50);
    Poke<int32_t>(object_ + 184, 3);
    Poke<int32_t>(object_ + 192, 4);
    attacker_ = Alloc(512);
    Poke<uint32_t>(attacker_ + 20, 7);
    const KillerPlaces at = KillerWordPlaces();
    Poke<uint32_t>(attacker_ + at.a, 0x164);
    Poke<uint32_t>(attacker_ + at.b, 0x176);
  }

  // The seed after n steps of the module's generator.
  static uint32_t SeedAfter(uint32_t seed, uint32_t n) {
    while (n-- > 0) seed = seed * 1103515245u + 12345u;
    return seed;
  }
  // The layer words the frame step copies: layer k's drift and its shifts.
  void SetLayer(uint32_t k, int32_t drift, int32_t shift_x, int32_t shift_y) {
    SetWord(sym::LayerStepCopy, static_cast<uint32_t>(drift), k);
    SetWord(sym::LayerPositionCopy, static_cast<uint32_t>(shift_x), 2 * k);
    SetWord(sym::LayerPositionCopy, static_cast<uint32_t>(shift_y), 2 * k + 1);
  }
  void SetClock(int32_t clock) { SetGameWord(180 - Build().late_words_shift, static_cast<uint32_t>(clock)); }
  size_t Enlisted() const { return CallsOf(sym::EnlistObject).size(); }
  // The work area the object's init took.
  uint32_t TakenWork() { return Peek<uint32_t>(object_ + 2304); }
  // Fills the work-block heap, so that the next init gets no work area.
  void FillHeap() {
    for (uint32_t b = 0; b < 1500; ++b) Poke<uint8_t>(Addr(sym::WorkBlockMap) + b, 1);
  }

  std::vector<uint32_t> pieces_, puffs_, explosions_, effects_, entries_;
  int pieces_left_ = 1 << 20, puffs_left_ = 1 << 20, explosions_left_ = 1 << 20, effects_left_ = 1 << 20;
  int entries_left_ = 1 << 20;
  uint32_t attacker_ = 0;

 private:
  uint32_t Take(std::vector<uint32_t>& taken, int& left, uint32_t size) {
    if (left <= 0) return 0;
    --left;
    taken.push_back(Alloc(size));
    return taken.back();
  }
};

}  // namespace orvane::module
