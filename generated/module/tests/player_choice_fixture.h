/*
 * Builds the state the player choice screen runs in and gives tests short ways to drive and
 * inspect it. The constructor lays out the game record, callback list, sine table and sprite pool,
 * and a double answers sprite requests with pool entries. A test sets players and pads, calls Init
 * and then Frame, which runs the screen's routine once. A sprite's id, place and layer are kept at
 * the request, but its flags and colour are read from the entry later, so they show what the
 * screen wrote there.
 */
#pragma once
// The player choice screen's test set-up: a game record with the library's
// player blocks, the screen's own entry alone on the callback list, a
// synthetic sine table, the two pads, and a drawing double whose fresh
// entries hold the values a new sprite entry starts with.

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "generated/module/events/event_scheduler.h"
#include "generated/module/tests/module_fixture.h"

namespace orvane::module {

// Entry a of a sine table of 65,536 to the unit, 512 entries to the turn.
inline uint32_t SyntheticSine(uint32_t a) {
  // The rounded value passes through int32_t so that a negative one keeps its two's complement
  // bits: entry 128 is 65536 and entry 384 is 0xFFFF0000.
  return static_cast<uint32_t>(static_cast<int32_t>(std::lround(65536.0 * std::sin(a * std::numbers::pi / 256.0))));
}

class PlayerChoiceTest : public ModuleTest {
 protected:
  static constexpr uint32_t kKey = 77;
  static constexpr int32_t kPixel = 0x10000;
  static constexpr uint32_t kEntryFlags = 0x11000000, kEntryColour = 0x808080;

  // Work area offsets.
  static constexpr uint32_t kState = 0x004, kTimer = 0x008, kCountdownFrames = 0x00C, kCountdown = 0x014;
  // The five slides of 36 bytes from 0xB20 end at 0xBD4, exactly where kOffsets begins.
  static constexpr uint32_t kPlayerMode = 0x01C, kTrails = 0x028, kPlayers = 0xA70, kSlides = 0xB20;
  static constexpr uint32_t kOffsets = 0xBD4, kFlashes = 0xBEC, kHighlights = 0xBFC;
  // Player record offsets.
  static constexpr uint32_t kPlayerState = 0x00, kConfirmed = 0x08, kSelection = 0x0C, kListOffset = 0x20;
  static constexpr uint32_t kCursorX = 0x24, kCursorY = 0x28, kMoving = 0x40, kSlidePosition = 0x48;

  explicit PlayerChoiceTest(const BuildDescriptor& build = kSelaRuzareraBuild) : ModuleTest(build) {
    game_ = Alloc(4096);
    node_ = Alloc(40);
    // Init looks for its key in this node, the head of the list, so a test can unhook the screen
    // by changing the word.
    Poke<uint32_t>(node_ + 8, kKey);
    Scheduler(Guest()).head = node_;
    for (uint32_t a = 0; a < 512; ++a) {
      SetWord(sym::SineTable512, SyntheticSine(a), a);
    }
    pool_ = Alloc(52 * kPoolEntries);
    RegisterRoutine(ThisImage(), sym::DrawSpriteById, [this](PPCContext& ctx, uint8_t*) {
      if (refuse_drawing_) {
        ctx.r3 = 0;
        return;
      }
      // Frame() empties drawn_, so each frame reuses the pool from its start and overwrites the
      // last frame's entries. Past 1200 sprites in a frame the index wraps, and an early sprite's
      // flags would then read as a later one's.
      const uint32_t entry = pool_ + 52 * static_cast<uint32_t>(drawn_.size() % kPoolEntries);
      Poke<uint32_t>(entry, kEntryFlags);
      Poke<uint32_t>(entry + 48, kEntryColour);
      drawn_.push_back({static_cast<uint32_t>(ctx.r3), static_cast<int32_t>(ctx.r4),
                        static_cast<int32_t>(ctx.r5), static_cast<uint32_t>(ctx.r6), entry});
      ctx.r3 = entry;
    });
    RegisterRoutine(ThisImage(), sym::PushSoundCommandB);
    UseModuleRoutine(sym::InitMotionTrack);
    UseModuleRoutine(sym::UpdateMotionTracks);
  }

  uint32_t W() { return Addr(sym::ChoiceScreenWork); }
  uint32_t P(uint32_t player, uint32_t offset) { return W() + kPlayers + 80 * player + offset; }
  int32_t Field(uint32_t offset) { return Peek<int32_t>(W() + offset); }
  int32_t PlayerField(uint32_t player, uint32_t offset) { return Peek<int32_t>(P(player, offset)); }
  uint32_t Block(uint32_t player) {
    // Player 0 gives block A and player 1 block B, at the spacing of the library under test.
    return game_ + Build().player_block_a + player * (Build().player_block_b - Build().player_block_a);
  }
  void SetActive(uint32_t player, bool active) { Poke<uint8_t>(Block(player), active ? 1 : 0); }
  uint8_t Pick(uint32_t player) { return Peek<uint8_t>(Block(player) + 10); }
  uint32_t PickFlag() { return Peek<uint32_t>(game_ + 308 - Build().late_words_shift); }
  // A pad takes 22 words, so pad 1 has its held word at 23 and its pressed word at 24. The values
  // stay until they are set again, so a test releases buttons itself.
  void SetPad(uint32_t pad, uint32_t held, uint32_t pressed) {
    SetWord(sym::PadStates, held, 22 * pad + 1);
    SetWord(sym::PadStates, pressed, 22 * pad + 2);
  }

  void Init(int32_t player_mode) {
    // Written before the call, since the screen's Init takes the mode from the game record into
    // its work area.
    Poke<int32_t>(game_ + 72, player_mode);
    Call(sym::ChoiceScreenInit, kKey, game_);
  }
  void Frame() {
    drawn_.clear();
    Call(sym::ChoiceScreenFrame, kKey, game_);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  std::vector<uint32_t> SoundsPushed() {
    std::vector<uint32_t> sounds;
    for (const auto& call : CallsOf(sym::PushSoundCommandB)) sounds.push_back(static_cast<uint32_t>(call.r[1]));
    return sounds;
  }

  struct Drawn {
    uint32_t id;
    int32_t x, y;
    uint32_t layer, entry;
  };
  uint32_t Flags(const Drawn& d) { return Peek<uint32_t>(d.entry); }
  uint32_t Colour(const Drawn& d) { return Peek<uint32_t>(d.entry + 48); }
  std::vector<Drawn> DrawnWithId(uint32_t id) {
    std::vector<Drawn> out;
    for (const Drawn& d : drawn_) {
      if (d.id == id) out.push_back(d);
    }
    return out;
  }
  uint32_t BlendedCount() { return WordAt(sym::FrameTallies, 9); }

  static constexpr uint32_t kPoolEntries = 1200;
  uint32_t game_ = 0, node_ = 0, pool_ = 0;
  bool refuse_drawing_ = false;
  std::vector<Drawn> drawn_;
};

}  // namespace orvane::module
