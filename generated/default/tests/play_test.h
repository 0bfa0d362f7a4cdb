#pragma once
// Fixture of the play tests: the game objects a play reads (user services
// with their pad events, save data, draw context, front-end root and stage
// overlay, sound system), the loader classes' tables and path texts, doubles
// of the neighbours' routines, fake image exports and a fake module entry
// that logs the commands it gets.

#include <cstdint>
#include <string>
#include <vector>

#include "generated/default/frontend/front_end_root.h"
#include "generated/default/play/module_loader.h"
#include "generated/default/tests/main_image_test.h"

namespace orvane::main_image {

inline constexpr uint32_t kModuleImageHandle = 0x5A000001;
// The frame surface's words that the loader hands to the module.
inline constexpr uint32_t kFrameTexture = 0x7E000008;
inline constexpr uint32_t kFrameSurface = 0x7E00000C;
inline constexpr uint32_t kDevice = 0x00D3D000;
inline constexpr uint32_t kLoaderSlots = 30;

class PlayTest : public MainImageTest {
 protected:
  PlayTest();

  template <typename R = void, typename... A>
  R CallSlot(uint32_t object, uint32_t slot, const A&... args) {
    GuestContext c = Guest();
    return c.CallVirtual<R>(gp<void>(object), slot, args...);
  }

  // A loader of the index's class, built through the class constructor.
  uint32_t NewLoader(int32_t index);
  void Delete(uint32_t task) { CallSlot(task, kTaskSlotDeletingDestructor, kDeleteObject); }
  // A loader record in scratch memory whose table is a probe's: every slot
  // records its call; the restart poll (slot 14) answers `poll_answer_`.
  uint32_t ProbeLoader();
  // The calls the probe loader's slots got: slot numbers, and the words
  // after the loader of each.
  std::vector<int> Slots(uint32_t probe) const { return SlotsCalledOn(probe); }
  std::vector<std::vector<uint32_t>> SlotArguments(uint32_t probe, int slot) const;

  // The path class n (1 to 8) asks for.
  std::string ExpectedPath(int cls) const;
  uint32_t ClassTable(int cls) const;
  // How many times a double routine was called.
  size_t CallCount(uint32_t address) const;
  size_t CallCount(CodeSymbol symbol) { return CallCount(Addr(symbol)); }

  uint32_t hub_ = 0;
  uint32_t pads_ = 0;
  uint32_t user_state_ = 0;
  uint32_t save_data_ = 0;
  uint32_t save_block_ = 0;
  uint32_t key_config_[2] = {};
  uint32_t game_state_ = 0;
  uint32_t graphics_ = 0;
  uint32_t overlay_ = 0;
  uint32_t sound_ = 0;
  uint32_t status_ = 0;        // the fake module's status bytes
  uint32_t module_words_ = 0;  // its two words for commands 6 and 7
  uint32_t entry_ = 0;         // the fake module's command entry
  uint32_t run_state_ = 0;     // a task update that runs the state routine at +72
  // The recording routines of the loader tables' slots that another routine
  // of the game answers.
  uint32_t recorder_[kLoaderSlots] = {};

  // What the doubles, the fake exports and the entry saw, in order.
  std::vector<std::string> log_;
  std::vector<std::string> paths_;
  std::vector<std::string> draw_states_;  // the device state setters' calls
  std::vector<uint32_t> presence_;
  std::vector<uint32_t> quad_flags_;
  uint32_t callbacks_[8] = {};
  uint32_t start_block_[8] = {};
  uint32_t argument_words_[5] = {};  // the first words of the last argument block
  uint32_t capabilities_seen_ = 0;
  bool image_present_ = true;
  bool entry_present_ = true;
  int32_t select_answer_ = 0;
  uint32_t poll_answer_ = 0;
  uint32_t panel_changed_ = 0;
  uint32_t buttons_[4] = {};
  int32_t pad_found_ = -1;
};

}  // namespace orvane::main_image
