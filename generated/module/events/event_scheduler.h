#pragma once
// The event scheduler: per-frame routines known by serial numbers. Starts and
// stops are queued as requests and applied by the runner at its next pass;
// active events run every pass in descending order of priority.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

inline constexpr uint32_t kEventRequestCount = 20;
inline constexpr uint32_t kEventNodeCount = 20;

struct EventRequest {
  be<uint32_t> flag;  // 1 while pending
  be<uint32_t> serial;
  be<uint32_t> priority;  // start requests only
  be<uint32_t> routine;   // the event's routine, or the stop's routine (0 = none)
  be<uint32_t> argument;
};
XRT_CHECK_SIZE(EventRequest, 20);

enum EventState : uint32_t {
  kEventRunning = 0,
  kEventStarted = 1,  // started in this pass
  kEventStopping = 2,
};

struct EventNode {
  be<uint32_t> next;
  be<uint32_t> previous;
  be<uint32_t> serial;
  be<uint32_t> routine;
  be<uint32_t> end_routine;
  be<uint32_t> end_argument;
  be<uint32_t> priority;
  be<uint32_t> argument;
  be<uint32_t> state;
  be<uint32_t> in_use;
};
XRT_CHECK_OFFSET(EventNode, priority, 24);
XRT_CHECK_OFFSET(EventNode, argument, 28);
XRT_CHECK_SIZE(EventNode, 40);

// The scheduler's module globals, in their order.
struct EventScheduler {
  be<uint32_t> serial;
  EventRequest starts[kEventRequestCount];
  be<uint32_t> start_count;
  EventRequest stops[kEventRequestCount];
  be<uint32_t> stop_count;
  EventRequest scratch[kEventRequestCount];
  EventNode nodes[kEventNodeCount];
  be<uint32_t> active_count;
  be<uint32_t> cursor;  // free-running
  be<uint32_t> head;
  be<uint32_t> tail;
};
XRT_CHECK_OFFSET(EventScheduler, starts, 4);
XRT_CHECK_OFFSET(EventScheduler, nodes, 1212);
XRT_CHECK_SIZE(EventScheduler, 2028);

inline gp<EventScheduler> Scheduler(const GuestContext& c) {
  return c.Data<EventScheduler>(sym::EventScheduler);
}

// Appends a stop request for the event (`routine` 0 = none; the argument is
// left as it stands); null when the table is full: the request is lost, never
// written past the table. Every inline append to the stop queue goes here.
EventRequest* QueueStop(GuestContext& c, uint32_t serial, uint32_t routine);

uint32_t SetEventEntry(GuestContext& c, uint32_t routine, uint32_t priority, uint32_t argument);
uint32_t EventTableLookup(GuestContext& c, uint32_t serial);
void CallTableEntryRoutine(GuestContext& c, uint32_t serial);
// Queues a stop of the event that calls `routine` (argument 0) when it is
// applied; the address of the request's routine word, or 0 when the stop
// table is full.
uint32_t QueueEventStopWithRoutine(GuestContext& c, uint32_t serial, uint32_t routine);
// The active node with the serial, or 0.
uint32_t FindEventNode(GuestContext& c, uint32_t serial);

}  // namespace orvane::module
