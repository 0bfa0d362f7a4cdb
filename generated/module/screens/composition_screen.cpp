// The composition screen's event routines: the two set-ups (variant A, which
// the module's data starts, fades its white away, builds its picture in
// timed steps, holds it and whitens again before it ends itself; variant B,
// which the mode state machine starts, fades its picture in and runs until
// its owner ends it), their frame steps and their removal routines, and the
// scene's set-up that both share. In the fourth character's modules variant
// B marks the finish only once a button sequence has been entered.
#include "generated/module/screens/composition_screen.h"

#include <algorithm>
#include <cstring>

#include "generated/module/build/routine_versions.h"
#include "generated/module/input/pad_state.h"
#include "generated/module/math/random_angles.h"
#include "generated/module/players/ambrel_mode_block.h"
#include "generated/module/records/record_head.h"
#include "generated/module/screens/page_nodes.h"
#include "generated/module/screens/screen_fade.h"
#include "generated/module/sprites/sprite_drawing.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {

void MoveCompositionPoint(const GuestContext& c, be<int32_t>& x, be<int32_t>& y, int32_t speed, uint32_t angle) {
  x = AddWrap(x.get(), MulWrap(Sine(c, angle), speed));
  y = AddWrap(y.get(), MulWrap(Sine(c, angle + 128), speed));
}

void FlagComposition(GuestContext& c, gp<SpriteCommand> sprite, uint32_t pattern, int32_t alpha) {
  FlagSprite(c, sprite, pattern | (static_cast<uint32_t>(alpha) & 0xFF) << kFadeShift);
}

namespace {
namespace composition_screen {

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kOpeningFadeLayer = 0xF0, kFadeLayer = 0xF8;
constexpr uint32_t kVariantBWord = 128;
constexpr uint32_t kClearedWords = 10;
constexpr int32_t kHoldCount = 128;
constexpr int32_t kFirstCometFlash = 256;

enum VariantAState : uint32_t { kWhiteScreen, kReveal, kEmblem, kHold, kEnding };

// The fourth character's finishing sequence: ten presses on the first pad,
// each while the second pad holds one of three buttons, and the sound of
// the press that completes it.
constexpr uint32_t kFinishingSequenceLength = 10;
constexpr uint32_t kFinishingSequenceHoldPad = 1;
constexpr uint32_t kFinishingSequenceHold = kPadStart | kPadBack | kPadLeftThumb;
constexpr uint32_t kFinishingSequenceSound[4] = {5, 240, 95, 254};

// The drift layers' start: speed, heading, alpha factor and further word.
struct DriftStart {
  int32_t speed;
  uint32_t heading;
  int32_t alpha_factor;
  int32_t further;
};
constexpr DriftStart kDriftStarts[2] = {{0, 128, 112, 0}, {8, 128, 144, 256}};

// The block, cleared; 0 when there is none, and then the entry asks for its
// own end and gets none of the screen's routines.
uint32_t NewBlock(GuestContext& c, uint32_t id) {
  const uint32_t size = Build().composition.block_size;
  const uint32_t block = AllocPageBlock(c, id, size, 0);
  if (block != 0) std::memset(gp<uint8_t>(block).get(), 0, size);
  return block;
}

void Install(GuestContext& c, uint32_t id, uint32_t block, CodeSymbol removal, CodeSymbol step) {
  SetPageNodeBlock(c, id, block);
  InstallPageNode(c, id, block, c.Address(removal), c.Address(step));
}

// The comet's first flash; a block without the comet has none.
void StartCometFlash(Composition b) {
  if (!Composition::HasCometFields()) return;
  b.scene().comet.flash = kCompositionFull;
  b.scene().comet.flash_countdown = kFirstCometFlash;
}

void DrawScene(GuestContext& c, uint32_t block) {
  CompositionBackdrop(c, block);
  CompositionDraw(c, block);
}

void CompositionInitA(GuestContext& c, uint32_t id) {
  const uint32_t block = NewBlock(c, id);
  if (block == 0) return;
  Composition(block).state().white_level = kCompositionFull;
  SetScreenFade(c, kCompositionFull, kWhite, kOpeningFadeLayer);
  CompositionSetUp(c, block);
  Install(c, id, block, sym::FreeBlockIfSet, sym::CompositionStepA);
}

void CompositionInitB(GuestContext& c, uint32_t id) {
  const uint32_t block = NewBlock(c, id);
  if (block == 0) return;
  CompositionState& s = Composition(block).state();
  s.variant_b_word = kVariantBWord;
  s.pieces_mode = 1;
  CompositionSetUp(c, block);

  // Callback channel 0, then every channel not asking for 64, goes to the
  // main image.
  c.Call(sym::SendChannelTripleNoWait, 0u);
  c.Call(sym::HostChannelRequest64);

  for (uint32_t i = 0; i < kClearedWords; ++i) Word(c, sym::CompositionClearedWords, i) = 0;
  SetScreenFade(c, 0, 0, 0);
  Install(c, id, block, sym::CompositionCleanupB, sym::CompositionStepB);
}

void StepVariantA(GuestContext& c, uint32_t id, Composition b) {
  CompositionState& s = b.state();
  switch (s.state.get()) {
    case kWhiteScreen:
      s.white_level = static_cast<int16_t>(s.white_level.get() - 4);
      if (s.white_level.get() <= 48) s.state = kReveal;
      break;
    case kReveal:
      s.white_level = static_cast<int16_t>(std::max(s.white_level.get() - 4, 0));
      s.backdrop_level = static_cast<int16_t>(s.backdrop_level.get() + 4);
      if (s.particles_on.get() == 0 && s.backdrop_level.get() >= 96) s.particles_on = 1;
      if (s.backdrop_level.get() >= kCompositionFull) {
        s.backdrop_level = kCompositionFull;
        s.countdown = 32;
        s.state = kEmblem;
      }
      break;
    case kEmblem:
      if (s.countdown.get() == 0) {
        s.emblem_level = static_cast<int16_t>(s.emblem_level.get() + 4);
        if (s.emblem_level.get() >= kCompositionFull) {
          s.emblem_level = kCompositionFull;
          StartCometFlash(b);
          s.countdown = 1376;
          s.state = kHold;
        }
      } else {
        s.countdown = s.countdown.get() - 1;
        if (s.countdown.get() == 0) s.pieces_running = 1;
      }
      break;
    case kHold:
      if (Build().composition.hold_counter && b.hold_counter().get() < kHoldCount) {
        b.hold_counter() = b.hold_counter().get() + 1;
      }
      if (s.countdown.get() == 0) {
        s.white_level = static_cast<int16_t>(s.white_level.get() + 2);
        if (s.white_level.get() >= kCompositionFull) {
          s.white_level = kCompositionFull;
          s.state = kEnding;
          // The node's removal routine frees the block; this one is not
          // called while the node has it.
          EndPageNode(c, id, c.Address(sym::FreeBlockIfSet));
        }
      } else {
        s.countdown = s.countdown.get() - 1;
      }
      break;
    default:  // waiting for the removal
      break;
  }
}

// A step without its node's block has nothing to draw or step.
void CompositionStepA(GuestContext& c, uint32_t id) {
  const uint32_t block = PageNodeBlock(c, id);
  if (block == 0) return;
  Composition b(block);
  DrawScene(c, block);
  if (b.state().particles_on.get() != 0) CompositionParticles(c, block);
  StepVariantA(c, id, b);
  SetScreenFade(c, b.state().white_level.get(), kWhite, kFadeLayer);
}

// Variant B's fade: the backdrop and the emblem come up together; the frame
// the emblem is full the letters and the comet flash and the state moves on.
void FadeInVariantB(Composition b) {
  CompositionState& s = b.state();
  s.pieces_running = 1;
  s.backdrop_level = static_cast<int16_t>(std::min(s.backdrop_level.get() + 8, kCompositionFull));
  s.emblem_level = static_cast<int16_t>(s.emblem_level.get() + 8);
  if (s.emblem_level.get() >= kCompositionFull) {
    s.letter_flash = kCompositionFull;
    StartCometFlash(b);
    s.emblem_level = kCompositionFull;
    s.backdrop_level = kCompositionFull;
    s.state = 1;
  }
}

// Variant B draws its particles on every frame, unlike variant A.
void DrawVariantB(GuestContext& c, uint32_t block) {
  DrawScene(c, block);
  CompositionParticles(c, block);
}

void CompositionStepB(GuestContext& c, uint32_t id) {
  const uint32_t block = PageNodeBlock(c, id);
  if (block == 0) return;
  Composition b(block);
  if (b.state().state.get() == 0) FadeInVariantB(b);
  if (Progress(c).finishing == 0) b.state().finishing_mark = 1;
  DrawVariantB(c, block);
}

void FreeBlockIfSet(GuestContext& c, uint32_t, uint32_t block) {
  if (block != 0) c.Call(sym::FreePhysicalBlock, block);
}

// A screen that saw the finishing flag clear finishes the game's progress
// itself when it goes: the flag is the record head's mark, set once and
// copied to the exchange buffer, and its value becomes the ranking's third
// category word.
void CompositionCleanupB(GuestContext& c, uint32_t, uint32_t block) {
  if (Composition(block).state().finishing_mark.get() != 0) {
    c.Call(sym::MarkRecordHeadOnce);
    RankingThirdCategoryWord(c) = c.Call<uint32_t>(sym::GetRecordHeadMark);
  }
  c.Call(sym::FreePhysicalBlock, block);
}

}  // namespace composition_screen
}  // namespace

// The fourth character's frame: while the progress is unfinished and the
// sequence not yet entered, each new press of the first pad is matched
// against the sequence; the press that completes it marks the finish.
void LargeSpriteFrameStep(GuestContext& c, uint32_t id) {
  using namespace composition_screen;
  const uint32_t block = PageNodeBlock(c, id);
  if (block == 0) return;
  Composition b(block);
  CompositionState& s = b.state();
  if (s.state.get() == 0) FadeInVariantB(b);
  if (s.finishing_mark.get() == 0 && Progress(c).finishing == 0) {
    uint32_t step = static_cast<uint32_t>(s.sequence_step.get());
    const bool entered = StepButtonSequence(c, sym::LargeSpriteSequence, kFinishingSequenceLength,
                                            kFinishingSequenceHoldPad, kFinishingSequenceHold, step);
    s.sequence_step = static_cast<int16_t>(step);
    if (entered) {
      s.finishing_mark = 1;
      c.Call(sym::PushSoundCommand, kFinishingSequenceSound[0], kFinishingSequenceSound[1],
             kFinishingSequenceSound[2], kFinishingSequenceSound[3]);
    }
  }
  DrawVariantB(c, block);
}

void CompositionSetUp(GuestContext& c, uint32_t block) {
  Composition b(block);
  CompositionPiecesInit(c, block);
  CompositionScene& s = b.scene();
  s.spawn_countdown = 0;
  s.spawn_interval = 1;
  b.particle_ring(c).Reset(b.particle_address(0), sizeof(CompositionParticle));
  b.trail_ring(c).Reset(b.trail_address(0), sizeof(CompositionTrail));

  s.drift_factor = 16;
  s.drift_push = 48;
  for (uint32_t k = 0; k < 2; ++k) {
    const composition_screen::DriftStart& d = composition_screen::kDriftStarts[k];
    s.drift[k].speed = d.speed;
    s.drift[k].heading = d.heading;
    s.drift[k].x = 0;
    s.drift[k].y = 0;
    s.drift[k].alpha_factor = d.alpha_factor;
    s.drift[k].further = d.further;
  }

  // The comet's orbit: a random start angle and a step of 3 to 6.
  if (!Composition::HasCometFields()) return;
  const uint32_t angle = AdvanceRandomSeed(c) >> 16;
  const uint32_t step = AdvanceRandomSeed(c) >> 16;
  s.comet.mover.orbit_angle = static_cast<uint16_t>(angle & kAngleMask);
  s.comet.mover.orbit_step = static_cast<int16_t>((step & 3) + 3);
}

XRT_GUEST_ROUTINE(sym::CompositionInitA, composition_screen::CompositionInitA);
XRT_GUEST_ROUTINE(sym::CompositionInitB, composition_screen::CompositionInitB);
XRT_GUEST_ROUTINE(sym::CompositionStepA, composition_screen::CompositionStepA);
// The third character's variant B is its start display, which watches for
// its button sequence and commits the latches it asked for; the fourth
// character's waits for its own sequence before it marks the finish.
ORVANE_ROUTINE_VERSIONS(sym::CompositionStepB, &BuildDescriptor::composition_step_b,
                        &composition_screen::CompositionStepB, &AmbrelStartDisplayStep,
                        &LargeSpriteFrameStep);
XRT_GUEST_ROUTINE(sym::FreeBlockIfSet, composition_screen::FreeBlockIfSet);
ORVANE_ROUTINE_VERSIONS(sym::CompositionCleanupB, &BuildDescriptor::ambrel_mode_routines,
                        &composition_screen::CompositionCleanupB, &AmbrelCommitStartLatches);
XRT_GUEST_ROUTINE(sym::CompositionSetUp, CompositionSetUp);

}  // namespace orvane::module
