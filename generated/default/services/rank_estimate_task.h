#pragma once
// The rank estimate task's record, which its creators allocate.

#include "generated/default/services/overlapped_task.h"

namespace orvane::main_image {

// The results record (a rank count and the ranks' address) and room for
// the one rank asked for.
struct RankResults {
  be<uint32_t> count;
  be_gp<be<uint32_t>> ranks;
  be<uint32_t> first_rank;
};
XRT_CHECK_SIZE(RankResults, 12);

struct RankEstimateTask {
  StateMachineTask machine;
  be_gp<Task> wait_widget;
  be<uint32_t> wait_result;
  be<uint32_t> view_id;
  be<uint64_t> rating;
  be_gp<be<uint32_t>> in_top_out;  // the creator's, never 0
  be_gp<be<uint32_t>> rank_out;    // the creator's, or 0
  be<uint32_t> rank_limit;
  be_gp<be<uint32_t>> done_flag;  // set when the player cancels, or 0
  be<uint32_t> request_view;      // the one request: the view, then the rating
  be<uint64_t> request_rating;
  be_gp<RankResults> results;
  be_gp<RankResults> results_buffer;  // owned
  Overlapped overlapped;
};
XRT_CHECK_OFFSET(RankEstimateTask, wait_widget, 76);
XRT_CHECK_OFFSET(RankEstimateTask, rating, 88);
XRT_CHECK_OFFSET(RankEstimateTask, done_flag, 108);
XRT_CHECK_OFFSET(RankEstimateTask, request_view, 112);
XRT_CHECK_OFFSET(RankEstimateTask, request_rating, 116);
XRT_CHECK_OFFSET(RankEstimateTask, results, 124);
XRT_CHECK_OFFSET(RankEstimateTask, overlapped, 132);
XRT_CHECK_SIZE(RankEstimateTask, 160);

}  // namespace orvane::main_image
