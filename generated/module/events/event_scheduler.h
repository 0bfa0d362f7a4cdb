#pragma once
// The event scheduler: per-frame routines known by serial numbers. Starts and
// stops are queued as requests and applied by the runner at its next pass;
// active events run every pass in descending order of priority.

#include <cstdint>

#include "generated/module/module_image.h"

namespace orvane::module {

// Pending starts wait in a table of 40; at most 20 events run at once, and
// at most 20 stops wait for the next pass. The game's callers queue no more
// than 20 starts between two passes either; the start table's 40 entries are
// its size in the module's data (its count word follows them), and they
// bound every walk and append of the table.
inline constexpr uint32_t kPendingEventCount = 40;
inline constexpr uint32_t kEventRequestCount = 20;
inline constexpr uint32_t kEventNodeCount = 20;

// A pending start or a queued stop.
struct EventRequest {
  be<uint32_t> flag;  // 1 while pending
  be<uint32_t> serial;
  be<uint32_t> priority;  // start requests only (the entry's kind)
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

// The scheduler's module globals, each a word or table of its own.
struct EventTables {
  be<uint32_t>& serial;        // EventIdSerial: the next event's serial
  EventRequest* starts;        // PendingEvents
  be<uint32_t>& start_count;   // PendingEventCount: entries in use, from the first
  be<uint32_t>& active_count;  // EventNodeCount: nodes taken from the pool
  be<uint32_t>& cursor;        // EventNodeCursor: free-running
  be<uint32_t>& head;          // EventListHead
  EventNode* nodes;            // EventNodePool
  be<uint32_t>& tail;          // EventListTail
  be<uint32_t>& stop_count;    // EventRequestCount
  EventRequest* stops;         // EventRequestList
};

inline EventTables Scheduler(const GuestContext& c) {
  return {Word(c, sym::EventIdSerial),     c.Data<EventRequest>(sym::PendingEvents).get(),
          Word(c, sym::PendingEventCount), Word(c, sym::EventNodeCount),
          Word(c, sym::EventNodeCursor),   Word(c, sym::EventListHead),
          c.Data<EventNode>(sym::EventNodePool).get(), Word(c, sym::EventListTail),
          Word(c, sym::EventRequestCount), c.Data<EventRequest>(sym::EventRequestList).get()};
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
// The routine word of the first pending entry with the serial (0 for none
// and for serial 0); its address goes to `entry` unless that is 0.
uint32_t FindPendingEvent(GuestContext& c, uint32_t serial, uint32_t entry);
// Empties every table: no pending, running or stopping event; serials from 1.
void ResetEventTables(GuestContext& c);

}  // namespace orvane::module
