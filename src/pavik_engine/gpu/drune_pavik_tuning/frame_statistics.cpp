#include "src/pavik_engine/gpu/drune_pavik_tuning/frame_statistics.h"

#include "src/pavik_engine/gpu/drune_pavik_tuning/drune_pavik_tuning.h"
#include "src/pavik_engine/gpu/drune_pavik_tuning/renderer_statistics.h"

namespace drune::pavik_gpu {

void EndGameFrame() { StatsGameFrame(); }
void NoteGpuFrameTime(double milliseconds) { StatsGpuFrame(milliseconds); }
void NoteRenderThreadFrameTime(double milliseconds) { StatsRenderThreadFrame(milliseconds); }
void NoteGameFrameTime(double) {}

}  // namespace drune::pavik_gpu
