#pragma once
// Fixture of the play scene's tests: recording doubles at the neighbours'
// routines that the scene managers and scene groups call, display entries
// with one cell each, and drawn sprites recorded with their entries.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "generated/module/stage/scene_groups.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

// A sprite the draw double handed out.
struct DrawnSprite {
  uint32_t id;
  int32_t x, y;
  uint32_t layer;
  uint32_t entry;  // the 52-byte sprite entry, 0 when refused
};

class SceneTest : public ModuleTest {
 protected:
  explicit SceneTest(const BuildDescriptor& build = kSelaRuzareraBuild);

  // A display entry with one cell, as the display list hands them out.
  uint32_t NewEntry();
  gp<HitEntry> EntryAt(uint32_t entry) { return gp<HitEntry>(entry); }
  gp<HitShape> CellOf(uint32_t entry) {
    return gp<HitShape>(EntryAt(entry)->first_shape);
  }

  // The neighbours called, in order, with the doubles of the drawing and
  // the display list left out.
  std::vector<uint32_t> Neighbours(std::initializer_list<CodeSymbol> among);

  // Entries the display-list double handed out, in order; when
  // `entries_left` reaches 0 it hands out none.
  std::vector<uint32_t> added_entries_;
  std::vector<uint32_t> added_layers_;
  int entries_left_ = 1 << 20;
  // Sprites the draw double was asked for; it refuses ids in `refused_`.
  std::vector<DrawnSprite> drawn_;
  std::vector<uint32_t> refused_;
  // The direction double's answer.
  uint32_t direction_ = 0;

  uint32_t game_block_ = 0;
};

}  // namespace orvane::module
