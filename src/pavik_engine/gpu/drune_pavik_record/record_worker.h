#pragma once
// The record worker: a second recording thread that this renderer does not
// run, since every command list is recorded on the render thread. It
// answers the draw path, the pipeline-cache saver and the statistics line
// accordingly.

namespace rhi {
class RenderCommandList;
}

namespace drune::pavik_gpu::record {

// Whether `list` is the recording proxy of the worker: never.
bool IsRecorder(const rhi::RenderCommandList* list);
// Nothing runs, so there is nothing to stop.
void Stop();
// Nothing ran, so there is nothing to report.
void Report();

}  // namespace drune::pavik_gpu::record
