#pragma once
// The guest memory a vertex shader fetches by address, as one block of
// "fetch data" that the shader indexes through the vertex fetch slot table
// of the shared constants: guest bytes copied into the frame's upload ring
// just before the submit, or, when a fetch reads memory-export results
// still on the GPU, the block assembled on the GPU. Also the bound-fetch
// entries of the fetches that go through the vertex declaration.

#include <cstdint>

#include "src/pavik_engine/gpu/render/draw/draw_call.h"
#include "src/pavik_engine/gpu/render/draw/shared_constants.h"
#include "src/pavik_engine/gpu/render/upload_ring/upload_ring.h"

struct ShaderCacheEntry;

namespace pavik::gpu {

class Video;
struct ShaderRecord;
struct VertexDeclarationRecord;

// Fetch sizes are cut to 32 MB.
constexpr uint32_t kMaxFetchBytes = 0x2000000;

// Fills the bound-fetch entries of `shared` for the vertex shader's inputs
// marked as bound fetches and returns the streams they read (bit 31 - s
// for stream s). `declaration`: the draw's vertex declaration (never null).
// `fetchStrides`: the shader's own per-stream strides in bytes when the
// declaration came from the shader, else null.
uint32_t GatherBoundFetches(const uint8_t* device, const DrawCall& call, const ShaderRecord* vertexShader,
                            const uint32_t* fetchStrides, const VertexDeclarationRecord* declaration,
                            SharedConstants& shared);

// Uploads the data of the vertex fetch constants that `mask` names (bit j
// below 31: fetch constant 64 + j; bit 31: fetch constant 95) and fills the
// slot table, fetch data address and size of `shared`. `binding` is the
// buffer and offset the draw binds as its fetch data (root view 3 on
// Direct3D 12); its cpu is null when no memory could be had.
void UploadVertexFetchData(UploadAllocation& binding, Video& video, const uint8_t* device, const DrawCall& call,
                           uint32_t mask, SharedConstants& shared, bool dump);

// Guest copies queued by the fetch upload, made just before the recorded
// work is submitted.
struct PendingCopy {
  const uint8_t* source = nullptr;
  uint8_t* destination = nullptr;
  uint64_t length = 0;
};
// Makes every pending copy, empties the list and advances the fetch upload
// serial; before every kick and frame submit.
void MakePendingCopies();
uint32_t PendingCopyCount();
// Advanced after the pending copies were made: uploads placed before then
// are not shared any more.
uint64_t FetchUploadSerial();

// The vertex shader that drune_pavik_diag_stream_dump_vs names (its text as
// a hex hash, 0 for none), read once.
uint64_t StreamDumpShaderHash();

}  // namespace pavik::gpu
