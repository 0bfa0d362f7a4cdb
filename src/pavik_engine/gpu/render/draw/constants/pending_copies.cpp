/*
 * Holds back memory copies in one process-wide list until MakePendingCopies runs them in queue
 * order, so every queued source and destination must stay valid until then.
 */
#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/render/draw/constants/fetch_upload.h"
#include "src/pavik_engine/gpu/render/draw/constants/fetch_upload_internal.h"

namespace pavik::gpu {

namespace {

std::vector<PendingCopy>& Copies() {
  static std::vector<PendingCopy> copies;
  return copies;
}

uint64_t g_fetchUploadSerial = 1;

}  // namespace

void QueuePendingCopy(const uint8_t* source, uint8_t* destination, uint64_t length) {
  Copies().push_back({source, destination, length});
}

void MakePendingCopies() {
  std::vector<PendingCopy>& copies = Copies();
  for (const PendingCopy& copy : copies) std::memcpy(copy.destination, copy.source, copy.length);
  copies.clear();
  // Moves on even when nothing was queued, so a serial read before this call never matches
  // afterwards.
  ++g_fetchUploadSerial;
}

uint32_t PendingCopyCount() { return static_cast<uint32_t>(Copies().size()); }

uint64_t FetchUploadSerial() { return g_fetchUploadSerial; }

}  // namespace pavik::gpu
