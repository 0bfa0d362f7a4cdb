#pragma once
// Fences, the dummy command ring and scratch memory. Nothing executes the
// guest's command ring, so it points into a dummy area that is rewound
// again and again; fences are numbered by the device record and completed
// by the render thread; scratch memory comes from a ring in guest memory.

#include <cstdint>

#include "src/pavik_engine/gpu/d3d/hooks/device/guest_device_state.h"

namespace pavik::gpu {

inline constexpr uint32_t kDummyRingSize = 0x400000;
inline constexpr uint32_t kScratchBlockSize = 0x100000;
inline constexpr uint32_t kScratchMaxRequest = 0x80000;

// The dummy ring and the scratch block, made once for the process (the
// device creation asks for them); false when guest memory refused them.
bool EnsureRingAndScratch();
uint32_t DummyRing();
uint32_t ScratchBlock();

// Points the device's three ring words at the dummy ring again.
void RewindRing(uint32_t device);

// Inserts a fence (after the callbacks and a kick); the rewound ring
// write pointer, 0 for device 0.
uint32_t D3DDevice_InsertFenceInternal(uint32_t device);
// The same without running the callbacks and without a result.
void D3DDevice_FlushRingInternal(uint32_t device);
// A kick and the device's next fence queued to the render thread (what
// every fence insertion and the swap share); the device must not be null.
void QueueKickAndFence(GuestDeviceRef device);
// Waits until the render thread has reached `fence`, or has nothing left
// to do; always 0.
uint32_t D3DDevice_BlockOnFenceInternal(uint32_t device, uint32_t fence);
// 1 while `fence` of the device is pending, else 0 (inserting the fence
// first when the game asks about the one not inserted yet).
uint32_t DeviceIsFencePending(uint32_t device, uint32_t fence);
uint32_t D3DDevice_ReserveRingSpace(uint32_t device, uint32_t dword_count);
// A scratch area of `bytes` bytes, 0 when the request is above 512 KiB.
uint32_t AllocScratchBytes(uint32_t bytes, uint32_t alignment);

// The value of the most recently inserted fence of any device.
uint32_t LastInsertedFence();

}  // namespace pavik::gpu
