#pragma once
// The data load task, which loads a stored play data block of the expected
// character and style and hands its play data to a receiver, and the
// deferred call task, which calls two operations of a target once. Both
// run their state routine while their queue is empty.

#include "generated/default/engine/task_group.h"

namespace orvane::main_image {

struct DataLoadTask {
  TaskGroup group;
  be<uint32_t> state_routine;
  be<uint32_t> transfer_argument;  // handed to the transfer task as it is
  be<uint32_t> expected_key;       // what the block's key word must hold
  be<uint32_t> result_out;         // the creator's word, 0 for none
  be<uint32_t> receiver;           // takes the play data through its slot 10
  be<uint32_t> block;              // owned, 0 until Start
  be<uint32_t> transfer_result;    // 1 when the block was read
};
XRT_CHECK_OFFSET(DataLoadTask, state_routine, 72);
XRT_CHECK_OFFSET(DataLoadTask, transfer_argument, 76);
XRT_CHECK_OFFSET(DataLoadTask, expected_key, 80);
XRT_CHECK_OFFSET(DataLoadTask, result_out, 84);
XRT_CHECK_OFFSET(DataLoadTask, receiver, 88);
XRT_CHECK_OFFSET(DataLoadTask, block, 92);
XRT_CHECK_OFFSET(DataLoadTask, transfer_result, 96);
XRT_CHECK_SIZE(DataLoadTask, 100);

// The receiver's operation that takes the play data; 0 rejects it.
inline constexpr uint32_t kReceiverSlotTakePlayData = 10;
// The outcomes a load leaves in its creator's word besides a failed
// transfer's own result: the play data handed over (the stage then steps
// the play), a block of another character or style that was not handed
// over, and play data the receiver rejected.
inline constexpr int32_t kPlayDataLoaded = 1;
inline constexpr int32_t kPlayDataNotLoaded = 0;
inline constexpr int32_t kPlayDataRejected = 3;

struct DeferredCallTask {
  TaskGroup group;
  be<uint32_t> state_routine;
  be<uint32_t> target;
  be<uint32_t> argument;
};
XRT_CHECK_OFFSET(DeferredCallTask, target, 76);
XRT_CHECK_OFFSET(DeferredCallTask, argument, 80);
XRT_CHECK_SIZE(DeferredCallTask, 84);

// The target's operations the deferred call runs, in this order.
inline constexpr uint32_t kDeferredSlotFirst = 11;
inline constexpr uint32_t kDeferredSlotSecond = 6;

}  // namespace orvane::main_image
