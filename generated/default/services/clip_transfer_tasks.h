/*
 * Lays out the guest memory of the two clip transfers as big-endian records with checked sizes and
 * offsets. Both begin with a StateMachineTask and hold the Overlapped inside the record, so a
 * record must outlive the system call that uses it. The download's buffer belongs to its creator,
 * while the upload owns its clip buffer.
 */
#pragma once
// The game clip transfer tasks' records, which their creators allocate.

#include "generated/default/services/overlapped_task.h"

namespace orvane::main_image {

// 1024 bytes, which makes 512 two-byte units in server_path.
inline constexpr uint32_t kServerPathBytes = 0x400;

// The 8-byte fields sit at offsets 4 and 12 without padding, hence the size of 20.
struct DownloadResults {
  be<uint32_t> bytes;
  be<uint64_t> owner;
  be<uint64_t> created;
};
XRT_CHECK_SIZE(DownloadResults, 20);

struct ClipDownloadTask {
  StateMachineTask machine;
  be_gp<Task> wait_widget;
  be<uint32_t> wait_result;
  Overlapped overlapped;
  DownloadResults results;
  be<uint16_t> server_path[kServerPathBytes / 2];
  be<uint32_t> server_path_length;
  be<uint32_t> leaderboard_id;
  uint8_t unused_1164[4];
  be<uint64_t> owner_xuid;
  be<uint32_t> buffer;  // the creator's
  be<uint32_t> buffer_size;
  be_gp<be<uint32_t>> result_out;  // the creator's byte count, or 0
  be<uint32_t> user_index;
};
XRT_CHECK_OFFSET(ClipDownloadTask, overlapped, 84);
XRT_CHECK_OFFSET(ClipDownloadTask, results, 112);
XRT_CHECK_OFFSET(ClipDownloadTask, server_path, 132);
XRT_CHECK_OFFSET(ClipDownloadTask, server_path_length, 1156);
XRT_CHECK_OFFSET(ClipDownloadTask, owner_xuid, 1168);
XRT_CHECK_OFFSET(ClipDownloadTask, user_index, 1188);
XRT_CHECK_SIZE(ClipDownloadTask, 1192);

struct ClipUploadTask {
  StateMachineTask machine;
  be_gp<Task> wait_widget;
  be<uint32_t> wait_result;
  be<uint32_t> status;
  be_gp<be<uint32_t>> result_out;  // the creator's word for the status, or 0
  Overlapped overlapped;
  be<uint16_t> server_path[kServerPathBytes / 2];
  be<uint32_t> server_path_length;
  be<uint32_t> leaderboard_id;
  be<uint32_t> clip_buffer;  // owned
  be<uint32_t> clip_size;
  be<uint32_t> user_index;
};
XRT_CHECK_OFFSET(ClipUploadTask, overlapped, 92);
XRT_CHECK_OFFSET(ClipUploadTask, server_path, 120);
XRT_CHECK_OFFSET(ClipUploadTask, clip_buffer, 1152);
XRT_CHECK_SIZE(ClipUploadTask, 1164);

}  // namespace orvane::main_image
