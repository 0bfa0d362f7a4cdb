#pragma once
// The compression tasks: a stream of LZX blocks made from the save body, or
// plain data made from such a stream, a step per frame. A stream is a
// 48-byte header and then blocks, each its compressed size and the codec's
// output. The creator's first task list holds the task, so the creator's
// state machine waits until the task has reported and ended.

#include "generated/default/frontend/online_screens.h"

namespace orvane::main_image {

inline constexpr uint32_t kStreamMagic = 0x0FF512EE;
inline constexpr uint32_t kStreamHeaderSize = 48;

struct XMemStreamHeader {
  be<uint32_t> magic;
  uint8_t major_version;
  uint8_t minor_version;
  be<uint16_t> reserved;
  be<uint32_t> context_flags;
  be<uint32_t> codec_flags;  // with the window and partition sizes: the codec's parameters
  be<uint32_t> window_size;
  be<uint32_t> partition_size;
  be<uint32_t> uncompressed_size_high;
  be<uint32_t> uncompressed_size;
  be<uint32_t> compressed_size_high;
  be<uint32_t> compressed_size;  // every block with its size word
  be<uint32_t> block_size;       // uncompressed bytes per block
  be<uint32_t> largest_block;    // the largest compressed size of a block
};
XRT_CHECK_OFFSET(XMemStreamHeader, context_flags, 8);
XRT_CHECK_OFFSET(XMemStreamHeader, codec_flags, 12);
XRT_CHECK_OFFSET(XMemStreamHeader, uncompressed_size, 28);
XRT_CHECK_OFFSET(XMemStreamHeader, compressed_size, 36);
XRT_CHECK_OFFSET(XMemStreamHeader, largest_block, 44);
XRT_CHECK_SIZE(XMemStreamHeader, kStreamHeaderSize);

// A task's status while it runs, and its codes when it ends.
inline constexpr int32_t kCompressing = 6;
inline constexpr int32_t kDecompressing = 7;
inline constexpr int32_t kCodecSucceeded = 0;

struct CompressionTask {
  StateMachineTask machine;
  be<uint32_t> input;
  be<uint32_t> input_size;
  be<uint32_t> out_data;    // receives the output buffer; 0 = none
  be<uint32_t> out_size;    // receives the output size; 0 = none
  be<uint32_t> out_result;  // receives the final status; 0 = none
  be<uint32_t> output;      // new[]; the task's until it is handed over
  be<uint32_t> output_size;
  be<uint32_t> in_offset;
  be<uint32_t> out_offset;
  be<int32_t> status;
  be<uint32_t> block_size;
  be<uint32_t> block_limit;  // decompression: output bytes a frame; compression: the largest block
  be<uint32_t> start_tick;
  uint8_t context_created;
  uint8_t unused_129[3];
  be<uint32_t> context;
};
XRT_CHECK_OFFSET(CompressionTask, input, 76);
XRT_CHECK_OFFSET(CompressionTask, output, 96);
XRT_CHECK_OFFSET(CompressionTask, status, 112);
XRT_CHECK_OFFSET(CompressionTask, start_tick, 124);
XRT_CHECK_OFFSET(CompressionTask, context_created, 128);
XRT_CHECK_OFFSET(CompressionTask, context, 132);
XRT_CHECK_SIZE(CompressionTask, 136);

// The save body that the compression task always compresses.
inline constexpr uint32_t kSaveBodySize = 864336;

gp<CompressionTask> DecompressTaskConstructor(GuestContext& c, gp<CompressionTask> task, uint32_t input,
                                              uint32_t input_size, uint32_t out_data, uint32_t out_size,
                                              uint32_t out_result, uint32_t budget);

}  // namespace orvane::main_image
