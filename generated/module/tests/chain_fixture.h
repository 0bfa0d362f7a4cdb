#pragma once
// Fixture of the chain groups' tests: owners and spawn records, the game
// data of a chain kind, and a sine table whose angle 0 points straight down
// one pixel per 32 units.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/tests/scene_fixture.h"

namespace orvane::module {

// What the per-kind tables of a chain group give one kind.
struct ChainKind {
  int16_t growth;
  uint16_t limit;
  uint32_t value;
  int32_t offset_x, offset_y;
  uint32_t angle;
  uint32_t sprite_set;
  int32_t half_width, height;
};

// A chain group's per-kind tables.
struct ChainTables {
  DataSymbol kinds, values, positions, sprites, boxes;
};

// The chains' tests run on the base build, where their symbols are placed,
// and on a build where none is.
inline const std::vector<const BuildDescriptor*> kPlacedAndUnplaced = {&kSelaRuzareraBuild,
                                                                       &kSelaNormalBuild};

class ChainTest : public SceneTest, public ::testing::WithParamInterface<const BuildDescriptor*> {
 protected:
  ChainTest() : SceneTest(*GetParam()) {
    // sin(0) = 0, cos(0) = 2048: d = 32 i units straight down are i pixels.
    SetWord(sym::SineTable512, 0, 0);
    SetWord(sym::SineTable512, 2048, 128);
  }

  // An owner object on `side` whose position words (+64, +68) are (x, y).
  uint32_t Owner(uint8_t side, int32_t x = 0, int32_t y = 0) {
    const uint32_t owner = Alloc(128);
    Poke<uint8_t>(owner + 1, side);
    Poke<int32_t>(owner + 64, x);
    Poke<int32_t>(owner + 68, y);
    return owner;
  }
  // A spawn record as the callers fill it.
  uint32_t SpawnRecord(uint32_t owner, uint16_t kind, uint16_t slot = 0, int32_t x = 0,
                       int32_t y = 0, uint16_t selector = 0, uint16_t flags = 0) {
    const uint32_t r = Alloc(sizeof(SceneSpawnRecord));
    const gp<SceneSpawnRecord> record(r);
    record->owner = owner;
    record->kind = kind;
    record->slot = slot;
    record->table_selector = selector;
    record->steering_flags = flags;
    record->x = x;
    record->y = y;
    return r;
  }
  // Stores the address of a new record of `words` words at `kind` of `table`.
  uint32_t KindWords(DataSymbol table, uint32_t kind, std::initializer_list<uint32_t> words) {
    const uint32_t record = Words(words);
    SetWord(table, record, kind);
    return record;
  }
  // Gives `kind` its records in the group's tables (one box record).
  void SeedKind(const ChainTables& tables, uint32_t kind, const ChainKind& k) {
    KindWords(tables.kinds, kind,
              {static_cast<uint32_t>(static_cast<uint16_t>(k.growth)) << 16 | k.limit});
    KindWords(tables.values, kind, {k.value});
    KindWords(tables.positions, kind,
              {static_cast<uint32_t>(k.offset_x), static_cast<uint32_t>(k.offset_y), k.angle});
    KindWords(tables.sprites, kind, {k.sprite_set});
    KindWords(tables.boxes, kind,
              {static_cast<uint32_t>(k.half_width), static_cast<uint32_t>(k.height)});
  }
  void SetHalf(DataSymbol table, uint32_t index, uint16_t value) {
    Poke<uint16_t>(Addr(table) + 2 * index, value);
  }
  uint32_t FlaggedSprites() { return WordAt(sym::FrameTallies, kFlaggedSpriteTally); }
  // The sprites drawn on `layer`, in order.
  std::vector<DrawnSprite> DrawnOn(uint32_t layer) {
    std::vector<DrawnSprite> out;
    for (const DrawnSprite& s : drawn_) {
      if (s.layer == layer) out.push_back(s);
    }
    return out;
  }
  void SetPlayMode(uint32_t mode) { Poke<uint32_t>(game_block_ + Build().hit_mode_word, mode); }
};

}  // namespace orvane::module
