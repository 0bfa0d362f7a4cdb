/*
 * Sets up one guest work block and filled page and picture tables for both sequences, so that a
 * test can set block fields, run single frames and then read back the block and the recorded
 * calls. The constructor does all of the setup: it clears the block, links each page to its own
 * label, fills the tables, then registers the doubles and seeds the random word. The doubles do
 * not step any label or letter timers, so these stay where they are until a test or the sequence
 * itself writes them.
 */
#pragma once
// The full-screen sequences' tests: a cleared work block, page tables whose
// pages each have one one-cell label (finished once that cell's delay is
// negative), picture tables with distinct rows, and recording doubles at the
// drawing helpers, the particle spawner and the services the screen calls.
#include <cstring>
#include <vector>

#include "generated/module/math/random_angles.h"
#include "generated/module/screens/screen_sequence.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

// Variant 1 (sequence B) and variant 0 (sequence A) as the tests name them.
struct SequenceCase {
  const char* name;
  CodeSymbol routine;
  DataSymbol page_table, picture_table;
  uint32_t panels, pages;
  // The tests run page k in state k + 2 (state 8 is page 6), but the last page has a later state
  // of its own: page 16 runs in state 20 for B, and page 18 in state 22 for A.
  int16_t last_page_state, hold_state, fade_state;
  uint32_t fading_panel;
};
inline const SequenceCase kSequenceB = {
    "B", sym::RunScreenSequenceB, sym::PageSourceTableB, sym::PanelPictureTableB, 11, 17, 20, 21, 22, 6};
inline const SequenceCase kSequenceA = {
    "A", sym::RunScreenSequenceA, sym::PageSourceTableA, sym::PanelPictureTableA, 10, 19, 22, 23, 24, 8};

using screen_sequence::Pixels;

class ScreenSequenceTest : public ModuleTest {
 protected:
  static constexpr uint32_t kPictures = 7;
  static constexpr uint32_t kSeed = 0x13572468;

  explicit ScreenSequenceTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    block_ = Alloc(sizeof(ScreenWorkBlock));
    std::memset(HostOf(block_), 0, sizeof(ScreenWorkBlock));
    for (const SequenceCase* s : {&kSequenceB, &kSequenceA}) {
      const uint32_t labels = Alloc(s->pages * sizeof(RevealLabel));
      std::memset(HostOf(labels), 0, s->pages * sizeof(RevealLabel));
      for (uint32_t k = 0; k < s->pages; ++k) {
        PageSourceEntry& e = Page(*s, k);
        // The labels of a sequence are adjacent records, and count 1 limits each page to its own.
        // The cleared delay of 0 is not negative, so a page starts unfinished.
        e.labels = labels + k * static_cast<uint32_t>(sizeof(RevealLabel));
        e.count = 1;
        e.x = Pixels(static_cast<int32_t>(k) + 1);
        e.y = Pixels(2 * static_cast<int32_t>(k));
        Label(*s, k).cells = 1;
      }
      for (uint32_t i = 0; i < kPictures; ++i) {
        // The values depend on the index, so reading a wrong row shows in the arguments: picture 5
        // has sprite 105, offsets 0x1005, count 6 and the place (8, -5) in pixels.
        PanelPictureEntry& p = Picture(*s, i);
        p.first_sprite = 100 + i;
        p.offsets = 0x1000 + i;
        p.count = static_cast<int32_t>(i) + 1;
        p.x = Pixels(static_cast<int32_t>(i) + 3);
        p.y = Pixels(-static_cast<int32_t>(i));
      }
    }
    for (const CodeSymbol s : kDoubles) RegisterRoutine(ThisImage(), s);
    SetWord(sym::RandomSeed, kSeed);
  }

  ScreenWorkBlock& W() { return *reinterpret_cast<ScreenWorkBlock*>(HostOf(block_)); }
  PageSourceEntry& Page(const SequenceCase& s, uint32_t k) {
    return reinterpret_cast<PageSourceEntry*>(HostOf(Addr(s.page_table)))[k];
  }
  PanelPictureEntry& Picture(const SequenceCase& s, uint32_t i) {
    return reinterpret_cast<PanelPictureEntry*>(HostOf(Addr(s.picture_table)))[i];
  }
  RevealLabel& Label(const SequenceCase& s, uint32_t k) {
    return *reinterpret_cast<RevealLabel*>(HostOf(Page(s, k).labels.get()));
  }
  // The page's labels have all been revealed.
  void FinishPage(const SequenceCase& s, uint32_t k) { Label(s, k).delay[0] = -1; }
  void FinishAllPages(const SequenceCase& s) {
    for (uint32_t k = 0; k < s.pages; ++k) FinishPage(s, k);
  }

  void Frame(const SequenceCase& s) { Call(s.routine, block_); }
  int16_t State() { return W().sequence_state.get(); }

  uint32_t block_ = 0;

  static constexpr CodeSymbol kDoubles[] = {
      sym::DrawSpriteRun,     sym::DrawSpriteRunB,    sym::DrawShadeTiles,    sym::DrawTileRun,    sym::DrawTileRunB,
      sym::DrawSpriteCluster, sym::DrawBandsAndPanel, sym::DrawRevealLabels,  sym::DrawFadeInWord, sym::SpawnParticleA,
      sym::SetChannelLevels,  sym::ReleaseStageTable, sym::FreePhysicalBlock,
  };
};

}  // namespace orvane::module
