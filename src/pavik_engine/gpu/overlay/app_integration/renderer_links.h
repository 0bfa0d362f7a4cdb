#pragma once
// How the renderer's parts are joined once its device exists: the render
// thread starts and runs every swap's frame work, the Direct3D hooks reach
// the Video, the surface and texture caches, the program's shader library
// and the draw path, and the present finds the game's textures.

namespace pavik::gpu {

void ConnectRendererLinks();
// Removes what the render thread's stop doesn't: the hooks' link.
void DisconnectRendererLinks();

}  // namespace pavik::gpu
