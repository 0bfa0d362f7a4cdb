#pragma once
// How the renderer's parts are joined around its device's creation: the
// render thread starts and runs every swap's frame work, the Direct3D hooks reach
// the Video, the surface and texture caches, the program's shader library
// and the draw path, the render thread runs the captures, and the present
// finds the game's textures and draws the overlays.

namespace pavik::gpu {

// Installs the draw path, the render thread's capture work and the hooks'
// link. Runs before the device is created: the creation builds the draw
// pipeline layout through the draw path and reads the pipeline list, whose
// records find their shaders through the hooks' link.
void ConnectDeviceCreationLinks();
// The links that need the device: the present's texture lookup and
// overlays, and the render thread with the swap's frame work.
void ConnectRendererLinks();
// Removes what the render thread's stop doesn't: the hooks' link.
void DisconnectRendererLinks();

}  // namespace pavik::gpu
