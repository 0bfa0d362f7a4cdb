#pragma once
// Puts the graphics library's routines at the names an image's symbol map
// gives them, so that guest calls through the dispatcher reach them.
//
// Map names: D3DXMatrixScaling, D3DXMatrixMultiply, D3DXMatrixTranspose,
// XGTileSurface and the system library's SetRect.

#include <cstddef>
#include <span>

#include "xrt/guestlib/crt/registration.h"

namespace xrt::graphics {

// Every routine with its map name.
std::span<const crt::CrtRoutine> GraphicsRoutines();

// Registers the routines whose names the image's map has as code symbols,
// placed or not, and skips the others. Works before and after the image is
// bound. Returns how many were registered.
size_t RegisterGraphicsRoutines(kit::GuestImage& image);

}  // namespace xrt::graphics
