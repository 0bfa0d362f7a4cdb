/*
 * Sets up guest memory and doubles for the neck unit's tests and gives them ways to start, hit and
 * check the body. The constructor fills the data tables with values that name their own table and
 * row, then registers doubles that answer from the fixture's fields or keep what was asked. Init
 * has to run before Hit, since it fetches the work area that Hit passes on. The doubles read the
 * fields at each call, so a test can change an answer midway.
 */
#include "generated/module/tests/neck_unit_fixture.h"

namespace orvane::module {

NeckUnitTest::NeckUnitTest(const BuildDescriptor& build) : EnemyTest(build) {
  UseGameSineTable();
  SetWord(sym::RandomSeed, kSeed);

  // The tables of the game data: segment k draws sprite 20000 + 100 k, sits
  // at t = 20 k with an x offset of k pixels, sways with record k, and the
  // later ones animate by the head angle.
  struct Table {
    DataSymbol rows_at;
    uint32_t rows;
  };
  // The short table has 6 segments and the long one 7, in rows of 40 bytes.
  for (const Table& t : {Table{sym::NeckSegmentsShort, 6}, Table{sym::NeckSegmentsLong, 7}}) {
    const DataSymbol table = t.rows_at;
    const uint32_t rows = t.rows;
    for (uint32_t k = 0; k < rows; ++k) {
      const uint32_t s = Addr(table) + 40 * k;
      Poke<uint16_t>(s, static_cast<uint16_t>(20000 + 100 * k));
      Poke<int32_t>(s + 8, static_cast<int32_t>(k) * 0x10000);
      Poke<int32_t>(s + 12, 0x20000);
      Poke<int32_t>(s + 16, k >= 2 ? 16 : 0);
      Poke<int32_t>(s + 20, static_cast<int32_t>(20 * k));
      Poke<int32_t>(s + 24, static_cast<int32_t>(k));
      Poke<uint32_t>(s + 36, 0x100000 + k);
    }
  }
  // Four bytes a segment: 24 for the short body and 28 for the long one. They count from 1 and
  // from 101, so a byte read from the wrong table is recognised.
  for (uint32_t i = 0; i < 24; ++i) Poke<uint8_t>(Addr(sym::NeckBoxBytesShort) + i, static_cast<uint8_t>(i + 1));
  for (uint32_t i = 0; i < 28; ++i) Poke<uint8_t>(Addr(sym::NeckBoxBytesLong) + i, static_cast<uint8_t>(i + 101));
  for (uint32_t k = 0; k < 8; ++k) {
    Poke<uint32_t>(Addr(sym::NeckDebrisKindsA) + 8 * k, 300 + k);
    Poke<uint32_t>(Addr(sym::NeckDebrisKindsA) + 8 * k + 4, 0xABCD0000 + k);
    Poke<uint32_t>(Addr(sym::NeckDebrisKindsB) + 8 * k, 400 + k);
    Poke<uint32_t>(Addr(sym::NeckDebrisKindsB) + 8 * k + 4, 0xABCD0010 + k);
  }
  // Signed byte pairs on both sides of zero: k = 0 gives (-8, 3) and k = 15 gives (7, -12).
  for (uint32_t k = 0; k < 16; ++k) {
    Poke<int8_t>(Addr(sym::NeckDebrisOffsets) + 2 * k, static_cast<int8_t>(k - 8));
    Poke<int8_t>(Addr(sym::NeckDebrisOffsets) + 2 * k + 1, static_cast<int8_t>(3 - k));
  }
  Poke<uint32_t>(Addr(sym::BodyEffectKindWords) + 16, 0x4444);
  Poke<uint32_t>(Addr(sym::BodyEffectKindWords) + 24, 0x6666);

  entry_ = NewHitArea(1);
  RegisterRoutine(ThisImage(), sym::AddCollisionEntry, [this](PPCContext& c, uint8_t*) { c.r3 = entry_; });
  RegisterRoutine(ThisImage(), sym::AnimScriptInterpreter, [](PPCContext& c, uint8_t*) { c.r3 = 1; });
  RegisterRoutine(ThisImage(), sym::AimAngleToPlayer, [this](PPCContext& c, uint8_t*) { c.r3 = aim_; });
  RegisterRoutine(ThisImage(), sym::AngleBetweenPoints, [this](PPCContext& c, uint8_t*) { c.r3 = chase_angle_; });
  // Registered without an answer of their own; the tests look at the recorded calls.
  for (CodeSymbol s : {sym::ApplyLayerScroll, sym::EnlistObject, sym::AwardKillScore, sym::SetRequestWord,
                       sym::ApplyRequestWord, sym::FireEnemyBullet, sym::FireEnemyBulletChecked,
                       sym::SetObjectTarget, sym::PushSoundCommandC, sym::SpawnTablePiecesA,
                       sym::SpawnTablePiecesB, sym::SpawnPooledEffect}) {
    RegisterRoutine(ThisImage(), s);
  }
  RegisterRoutine(ThisImage(), sym::SpawnListObject, [this](PPCContext& c, uint8_t*) {
    // An empty pool answers 0, and nothing is added to pieces_, so the vector holds real records
    // in the order they were handed out.
    c.r3 = pools_empty_ ? 0 : Alloc(188);
    if (c.r3) pieces_.push_back(static_cast<uint32_t>(c.r3));
  });
  RegisterRoutine(ThisImage(), sym::SpawnEffect, [this](PPCContext& c, uint8_t*) {
    c.r3 = pools_empty_ ? 0 : Alloc(184);
    if (c.r3) effects_.push_back(static_cast<uint32_t>(c.r3));
  });
  RegisterRoutine(ThisImage(), sym::SpawnExplosion, [this](PPCContext& c, uint8_t*) {
    c.r3 = pools_empty_ ? 0 : Alloc(40);
    if (c.r3) blasts_.push_back(static_cast<uint32_t>(c.r3));
  });
  RegisterRoutine(ThisImage(), sym::StartListedObject, [this](PPCContext& c, uint8_t*) {
    // The 11 words are copied during the call and appended, so a second launch starts at index 11.
    for (uint32_t k = 0; k < 11; ++k) launch_blocks_.push_back(Peek<uint32_t>(static_cast<uint32_t>(c.r6) + 4 * k));
    c.r3 = 0;
  });
}

void NeckUnitTest::Init(uint32_t mode, uint32_t kind, int32_t x, int32_t y) {
  Poke<uint32_t>(game_block_ + 84, mode);
  Poke<uint32_t>(object_ + 4, kind);
  Poke<int32_t>(object_ + 32, x);
  Poke<int32_t>(object_ + 36, y);
  Poke<int32_t>(object_ + 100, 3);
  Poke<uint32_t>(object_ + 2300, game_block_);
  // Cleared first, so that an init that sets no work area leaves work_ at 0 and not at the one
  // from an earlier Init.
  Poke<uint32_t>(object_ + 2304, 0);
  Call(sym::Unit28_201_Init, object_);
  work_ = Peek<uint32_t>(object_ + 2304);
}

uint32_t NeckUnitTest::Hit(int32_t damage, uint32_t attacker) {
  const uint32_t hit = Alloc(32);
  Poke<int32_t>(hit + 4, damage);
  Poke<uint32_t>(hit + 8, attacker);
  // The routine's own answer is passed back; a defeating hit gives 0.
  return Call<uint32_t>(sym::Unit28_201_OnHit, hit, 0u, work_);
}

uint32_t NeckUnitTest::NewAttacker(uint32_t chain, uint32_t word_a, uint32_t word_b) {
  const uint32_t player = Alloc(1024);
  Poke<uint32_t>(player + 20, chain);
  // Where the library's player record keeps the two words: +184 and +196
  // in the third character's modules, +168 and +184 in the first
  // character's normal module, +164 and +176 elsewhere.
  const bool ambrel = &Build() == &kAmbrelRuzareraBuild || &Build() == &kAmbrelNormalBuild;
  const bool sela_normal = &Build() == &kSelaNormalBuild;
  Poke<uint32_t>(player + (ambrel ? 184 : sela_normal ? 168 : 164), word_a);
  Poke<uint32_t>(player + (ambrel ? 196 : sela_normal ? 184 : 176), word_b);
  return player;
}

// A cubic curve through p0 at t = 0 and p3 at t = 128, with larger t held at 128.
NeckPoint NeckUnitTest::Curve(uint32_t t, NeckPoint p0, NeckPoint p1, NeckPoint p2, NeckPoint p3) {
  if (t > 128) t = 128;
  const uint32_t u = 128 - t;
  const auto axis = [&](int32_t a, int32_t b, int32_t c, int32_t d) {
    // The four weights add up to 128 cubed, which is 2 to the 21st, so the shift brings the sum
    // back to scale: four equal values of 100 give 100. The sum is unsigned and wraps at 32 bits,
    // which leaves 11 bits of result; a value of -1 throughout comes out as 2047.
    const uint32_t sum = u * u * u * static_cast<uint32_t>(a) + 3 * u * u * t * static_cast<uint32_t>(b) +
                         3 * u * t * t * static_cast<uint32_t>(c) + t * t * t * static_cast<uint32_t>(d);
    return static_cast<int32_t>(sum >> 21);
  };
  return {axis(p0.x, p1.x, p2.x, p3.x), axis(p0.y, p1.y, p2.y, p3.y)};
}

}  // namespace orvane::module
