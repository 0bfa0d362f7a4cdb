/*
 * Defines the two settings that the header declares; the variant log is off by default, and the
 * list's default path is the header's kDefaultPipelineListName, so the file name is kept in one
 * place.
 */
#include "src/pavik_engine/gpu/render/pipeline/pipeline_settings.h"

namespace pavik::gpu {

XRT_DEFINE_SETTING(bool, drune_deko3d_variant_log, false, "Drune/Pavik",
                   "Write deko3d_variants.txt next to the executable: each graphics pipeline's vertex and pixel "
                   "shader and specialization constants (tools/deko3d_variant_cache.py builds the deko3d DKSH "
                   "cache from it)")
XRT_DEFINE_SETTING(std::string, pavik_pipeline_list, kDefaultPipelineListName, "Cogwork/Graphics",
                   "The pipelines the renderer has built, which it builds ahead of use at the next start (delete "
                   "it to start over)")

}  // namespace pavik::gpu
