/*
 * Looks the factory's symbol up first, so an image without it is left unchanged and reports 0.
 */
#include "xrt/audio/xact/registration.h"

#include "xrt/audio/xact/interfaces.h"

namespace xrt::audio::xact {

size_t RegisterXactRoutines(kit::GuestImage& image) {
  std::optional<kit::CodeSymbol> symbol = image.FindCode(kCreateEngineSymbol);
  if (!symbol) return 0;
  image.AddRoutine(*symbol, CreateEngineEntry());
  return 1;
}

}  // namespace xrt::audio::xact
