#pragma once
// The frame hooks through which the Direct3D interception and the render
// thread hand frame events and frame times to the renderer's statistics.

namespace drune::pavik_gpu {

// Once per game frame, from the guest's Swap.
void EndGameFrame();
// A retired frame's GPU time.
void NoteGpuFrameTime(double milliseconds);
// A frame the render thread built, with its busy time.
void NoteRenderThreadFrameTime(double milliseconds);
// The game thread's waits for the render thread and for fences: not used by
// these statistics.
void NoteGameFrameTime(double milliseconds);

}  // namespace drune::pavik_gpu
