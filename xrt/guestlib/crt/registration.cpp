/*
 * Ties map names to entry points and adds them to a guest image. RegisterNamedRoutines looks each
 * table name up in the image's symbol map and adds the entry where it is found;
 * RegisterCrtRoutines runs it over the table here, then handles the start-up apart, because that
 * must also record which image it belongs to.
 */
#include "xrt/guestlib/crt/registration.h"

#include "xrt/guestlib/crt/allocation.h"
#include "xrt/guestlib/crt/common.h"
#include "xrt/guestlib/crt/current_thread.h"
#include "xrt/guestlib/crt/maths.h"
#include "xrt/guestlib/crt/memory_routines.h"
#include "xrt/guestlib/crt/print.h"
#include "xrt/guestlib/crt/process.h"
#include "xrt/guestlib/crt/startup.h"
#include "xrt/guestlib/crt/strings.h"
#include "xrt/guestlib/crt/xmem_allocation.h"

namespace xrt::crt {
namespace {

// The variadic sprintf and printf have entries of their own, which read the arguments after the
// format themselves. Plain and array new share one function, as do the two deletes, so the array
// forms behave like the plain ones.
const CrtRoutine kRoutines[] = {
    {"operator_new", EntryOf<&New>()},
    {"operator_new[]", EntryOf<&New>()},
    {"operator_delete", EntryOf<&Delete>()},
    {"operator_delete[]", EntryOf<&Delete>()},
    {"malloc", EntryOf<&Malloc>()},
    {"free", EntryOf<&Free>()},
    {"memcpy", EntryOf<&Memcpy>()},
    {"memset", EntryOf<&Memset>()},
    {"memmove", EntryOf<&Memmove>()},
    {"memmove_s", EntryOf<&MemmoveS>()},
    {"strlen", EntryOf<&Strlen>()},
    {"wcslen", EntryOf<&Wcslen>()},
    {"wcscmp", EntryOf<&Wcscmp>()},
    {"sprintf", &SprintfEntry},
    {"_vsnprintf", EntryOf<&Vsnprintf>()},
    {"printf", &PrintfEntry},
    {"abort", &AbortEntry},
    {"atexit", EntryOf<&Atexit>()},
    {"sin", EntryOf<&Sin>()},
    {"cos", EntryOf<&Cos>()},
    {"atan2", EntryOf<&Atan2>()},
    {"fmod", EntryOf<&Fmod>()},
    {"pow", EntryOf<&Pow>()},
    {"exp", EntryOf<&Exp>()},
    {"floor", EntryOf<&Floor>()},
    {"ceil", EntryOf<&Ceil>()},
    {"XMemAlloc", EntryOf<&XMemAlloc>()},
    {"XMemFree", EntryOf<&XMemFree>()},
    {"GetCurrentThreadId", EntryOf<&GetCurrentThreadId>()},
};

}  // namespace

std::span<const CrtRoutine> CrtRoutines() { return kRoutines; }

size_t RegisterNamedRoutines(kit::GuestImage& image, std::span<const CrtRoutine> routines) {
  size_t registered = 0;
  for (const CrtRoutine& routine : routines) {
    if (std::optional<kit::CodeSymbol> symbol = image.FindCode(routine.name)) {
      image.AddRoutine(*symbol, routine.entry);
      // Counts table rows: a map with just operator_new and malloc gives 2.
      ++registered;
    }
  }
  return registered;
}

size_t RegisterCrtRoutines(kit::GuestImage& image) {
  size_t registered = RegisterNamedRoutines(image, kRoutines);
  if (std::optional<kit::CodeSymbol> startup = image.FindCode(kStartupSymbol)) {
    image.AddRoutine(*startup, &StartupEntry);
    // StartupEntry receives no image and finds it through this pointer, so the image must outlive
    // the start-up call. A later image with the symbol replaces an earlier one.
    SetStartupImage(&image);
    ++registered;
  }
  return registered;
}

}  // namespace xrt::crt
