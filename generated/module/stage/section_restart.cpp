// The section restart: play starts again at a chosen section of the
// current stage behind the loading transition. Its event's start clears the
// transition, resets the game block for a quick start at the section (the
// stage-start state then takes its quick path), sets the transition's
// counters and the white screen fade, and hands the event to the emblem
// scene, which runs as the loading transition. The second, third and fourth
// characters' modules each reset their own block layout.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "generated/module/build/routine_versions.h"
#include "generated/module/entry/module_interface.h"
#include "generated/module/events/event_scheduler.h"
#include "generated/module/input/play_words.h"
#include "generated/module/objects/game_block.h"
#include "generated/module/screens/emblem_scene.h"
#include "generated/module/screens/screen_fade.h"
#include "generated/module/stage/demo_input.h"
#include "generated/module/stage/game_flow_block.h"

namespace orvane::module {
namespace {
namespace section_restart {

// What a layout's reset clears past the words every layout shares: the flag
// byte the continue countdown clears, its words, and its runs of bytes.
struct ByteRun {
  uint32_t from, count;
};
struct SectionResetLayout {
  uint32_t flag_byte;
  std::span<const uint32_t> words;
  std::span<const ByteRun> bytes;
};
// The second character's block: the play words, the five section counters
// and the eight bytes after the play-kind flags.
constexpr uint32_t kSecondWords[] = {1844, 1848, 1860, 1876, 1880, 1884, 1888};
constexpr ByteRun kSecondBytes[] = {{1852, 5}, {1900, 8}};
// The third and fourth characters' blocks have no section counters.
constexpr uint32_t kThirdWords[] = {2136, 2156, 2160, 2164, 2168};
constexpr ByteRun kThirdBytes[] = {{2180, 8}};
constexpr uint32_t kFourthWords[] = {1844, 1860, 1864, 1868, 1872};
constexpr ByteRun kFourthBytes[] = {{1884, 8}};

SectionResetLayout ResetLayout() {
  switch (Build().section_restart) {
    case SectionRestartVersion::kThirdCharacter:
      return {379, kThirdWords, kThirdBytes};
    case SectionRestartVersion::kFourthCharacter:
      return {367, kFourthWords, kFourthBytes};
    default:
      return {367, kSecondWords, kSecondBytes};
  }
}

constexpr uint32_t kSections = 16;
constexpr uint32_t kCountdown = 2;
constexpr uint32_t kFullFade = 255;
constexpr uint32_t kFadeWhite = 0x00FFFFFF;
constexpr uint32_t kFadeLayer = 248;
constexpr uint32_t kNoPosition = 0xFFFFFFFF;
constexpr uint32_t kStoredHeaderByte19 = 19;

void ResetModeStateForSection(GuestContext& c, uint32_t section) {
  const GameBlock block = game_flow_block::FlowBlock(c);
  block->current_player = 0;
  block->flow_mode = 0;
  block->mode = Word(c, sym::SelectedModeWord).get();
  block->stage_segment = static_cast<int32_t>(section);
  block->segment_word_104 = 0;
  block->flow_word_128 = 0;
  block->flow_word_136 = 0;
  block.join_mask() = 0;
  block.sound_hold() = 1;  // the quick-start word
  const SectionResetLayout layout = ResetLayout();
  *gp<uint8_t>(block.address() + layout.flag_byte) = 0;
  for (const uint32_t word : layout.words) *gp<be<uint32_t>>(block.address() + word) = 0u;
  for (const ByteRun& run : layout.bytes) std::memset(gp<uint8_t>(block.address() + run.from).get(), 0, run.count);

  FlowStatusBlock& status = StatusBytes(c);
  status.hold = 1;
  for (uint32_t k = 0; k < 2; ++k) {
    status.x[k] = kNoPosition;
    status.y[k] = kNoPosition;
  }
  status.transition_countdown = 0;
  status.bytes[2] = 0;                                        // byte 8
  status.bytes[3] = static_cast<uint8_t>(block->mode.get());  // byte 9: the play mode
  status.bytes[1] = static_cast<uint8_t>(section);            // byte 7: the section
  *gp<uint8_t>(c.Address(sym::StoredHeader) + kStoredHeaderByte19) = 0;

  // A recording marks the section's checkpoint, two a section; sections
  // past the checkpoints have none.
  if (section < kSections) NotePlayCheckpoint(c, 2 * section);
}

void StartSectionRestart(GuestContext& c, uint32_t id, uint32_t section) {
  const gp<EmblemSceneWords> transition = TransitionWords(c);
  c.Call(sym::memset, transition.address(), 0u, static_cast<uint32_t>(sizeof(EmblemSceneWords)));
  ClearDemoInput(c);

  ResetModeStateForSection(c, section);

  // The emblem scene fades in from white after a pre-delay of two frames,
  // running the mode state machine, which finds the quick start.
  transition->frame_countdown = kCountdown;
  transition->frame_reload = kCountdown;
  transition->countdown = kCountdown;
  transition->level = static_cast<int32_t>(kFullFade);
  const gp<ScreenFade> fade = c.Data<ScreenFade>(sym::ScreenFadeWords);
  fade->level = static_cast<int32_t>(kFullFade);
  fade->colour = kFadeWhite;
  fade->layer = kFadeLayer;

  if (const gp<EventNode> node(c.Call<uint32_t>(sym::FindEventNode, id)); node) {
    node->routine = c.Address(sym::UpdateEmblemScene);
  }
  if (const gp<EventNode> node(c.Call<uint32_t>(sym::FindEventNode, id)); node) {
    node->end_argument = 0;
    node->end_routine = c.Address(sym::EmptyRoutine);
  }
}

}  // namespace section_restart
}  // namespace

// The second, third and fourth characters' event starts are one routine:
// each resets its own block layout and finds the scene's and the fade's
// words where its module keeps them.
ORVANE_ROUTINE_VERSIONS(sym::StartSectionRestart, &BuildDescriptor::section_restart, kNotBuilt,
                        &section_restart::StartSectionRestart, &section_restart::StartSectionRestart,
                        &section_restart::StartSectionRestart);
ORVANE_ROUTINE_VERSIONS(sym::ResetModeStateForSection, &BuildDescriptor::section_restart, kNotBuilt,
                        &section_restart::ResetModeStateForSection, &section_restart::ResetModeStateForSection,
                        &section_restart::ResetModeStateForSection);

}  // namespace orvane::module
