/*
 * Builds the main image's description for the runtime, with the title-screen routine replaced by
 * the program's own hook. The mapping table is made once and kept, since the description only
 * points into it.
 */
#include "src/main/main_image.h"

#include <algorithm>

#include "generated/default/image.h"
#include "src/main/module_table.h"
#include "src/main/pavik_entries.h"
#include "src/main/title_exit.h"
#include "xrt/audio/xact/registration.h"

namespace orvane {

std::vector<GuestFunctionMapping> ReplaceMapping(const GuestFunctionMapping* mappings,
                                                 uint32_t address, RecompiledFunction replacement,
                                                 RecompiledFunction& replaced) {
  std::vector<GuestFunctionMapping> table;
  replaced = nullptr;
  // Only a pair with both halves zero ends the table; a zero address with a routine is still
  // copied. A null table gives just the replacement and the end pair.
  for (const GuestFunctionMapping* m = mappings; m && (m->guest != 0 || m->host); ++m) {
    if (m->guest == address) {
      replaced = m->host;
    } else {
      table.push_back(*m);
    }
  }
  // The table must stay ascending: 0x20 goes between 0x10 and 0x30. The end pair is added
  // afterwards, as its zero address would break the order searched here.
  const auto at = std::lower_bound(
      table.begin(), table.end(), uint64_t{address},
      [](const GuestFunctionMapping& m, uint64_t guest) { return m.guest < guest; });
  table.insert(at, GuestFunctionMapping{address, replacement});
  table.push_back(GuestFunctionMapping{0, nullptr});
  return table;
}

PPCImageInfo MainImageInfo() {
  // Being static, this runs on the first call only, so the registrations aren't repeated and
  // table.data() stays valid until the program ends.
  static const std::vector<GuestFunctionMapping> table = [] {
    RegisterPavikEntries();
    // The system libraries' routines that the game reaches by name and the
    // runtime provides: the sound engine's factory.
    xrt::audio::xact::RegisterXactRoutines(main_image::ThisImage());
    RecompiledFunction title_screen_state = nullptr;
    std::vector<GuestFunctionMapping> mappings =
        ReplaceMapping(main_image::ThisImage().mappings(), kTitleScreenStateAddress,
                       &TitleScreenExitHook, title_screen_state);
    SetTitleScreenStateRoutine(title_screen_state);
    return mappings;
  }();
  PPCImageInfo info = main_image::ImageInfo();
  info.functions = table.data();
  info.crt_heap = false;
  info.register_modules = &RegisterModuleImages;
  return info;
}

}  // namespace orvane
