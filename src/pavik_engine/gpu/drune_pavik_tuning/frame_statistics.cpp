#include "src/pavik_engine/gpu/drune_pavik_tuning/frame_statistics.h"

#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"

namespace drune::pavik_gpu {

// The Direct3D interception's account of these hooks has EndGameFrame keep
// a 180-frame history of game-frame intervals under the statistics mutex and
// publish, once a second, frames per second, the average and the longest
// frame time and the average less the game's fence waits, which
// NoteGameFrameTime would add up. The statistics' own account has
// EndGameFrame run the per-frame statistics step and nothing else, and
// NoteGameFrameTime have no effect. The statistics' account, which is the
// one that specifies these hooks, holds.
void EndGameFrame() { StatsGameFrame(); }
void NoteGpuFrameTime(double milliseconds) { StatsGpuFrame(milliseconds); }
void NoteRenderThreadFrameTime(double milliseconds) { StatsRenderThreadFrame(milliseconds); }
void NoteGameFrameTime(double) {}

}  // namespace drune::pavik_gpu
