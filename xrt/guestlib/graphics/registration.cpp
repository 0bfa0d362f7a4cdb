/*
 * Supplies the graphics table of map names and entry points and leaves lookup and counting to the
 * C runtime's RegisterNamedRoutines, so both libraries register by the same rules.
 */
#include "xrt/guestlib/graphics/registration.h"

#include "xrt/guestlib/crt/common.h"
#include "xrt/guestlib/graphics/matrices.h"
#include "xrt/guestlib/graphics/rectangles.h"
#include "xrt/guestlib/graphics/tile_surface.h"

namespace xrt::graphics {
namespace {

using crt::EntryOf;

// Both functions below use this table, so a row here is enough to list and register a routine.
const crt::CrtRoutine kRoutines[] = {
    {"D3DXMatrixScaling", EntryOf<&MatrixScaling>()},
    {"D3DXMatrixMultiply", EntryOf<&MatrixMultiply>()},
    {"D3DXMatrixTranspose", EntryOf<&MatrixTranspose>()},
    {"XGTileSurface", EntryOf<&TileSurface>()},
    {"SetRect", EntryOf<&SetRect>()},
};

}  // namespace

std::span<const crt::CrtRoutine> GraphicsRoutines() { return kRoutines; }

size_t RegisterGraphicsRoutines(kit::GuestImage& image) { return crt::RegisterNamedRoutines(image, kRoutines); }

}  // namespace xrt::graphics
