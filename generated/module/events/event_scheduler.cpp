/*
 * Keeps a priority-ordered list of events in guest memory and calls each one's routine once per
 * pass. Callers get a serial at once, but a start or stop only fills a request table;
 * CallTableRoutines later takes the stops, then the starts, then walks the list. Taking the stops
 * first frees nodes that starts of the same pass can use. The tables, list links and counters are
 * shared guest words reached through Scheduler, and ResetEventTables empties them together, with
 * serials from 1 because 0 stands for no event.
 */
#include "generated/module/events/event_scheduler.h"

#include <cstddef>

#include "xrt/base/logging.h"

namespace orvane::module {
namespace {

// Serials wrap to 1 before they reach this value.
constexpr uint32_t kSerialLimit = 0x7FFFFFFE;

// With all 20 nodes taken the start is dropped, not put off: CallTableRoutines has already cleared
// the request's flag, and the serial then finds no node.
void StartEvent(GuestContext& c, const EventRequest& request) {
  const EventTables s = Scheduler(c);
  if (s.active_count.get() >= kEventNodeCount) return;
  uint32_t cursor = s.cursor;
  EventNode* node;
  // The probe ends because active_count is below 20 and is not less than the number of nodes in
  // use: FinishEvent clears in_use first and lowers the count last. The cursor is raised before
  // use, so after a reset the first event gets node 1, and a cursor of 19 becomes 20 and gives
  // node 0.
  do {
    ++cursor;
    node = &s.nodes[cursor % kEventNodeCount];
  } while (node->in_use.get() != 0);
  s.cursor = cursor;
  node->in_use = 1;
  node->serial = request.serial.get();
  node->routine = request.routine.get();
  node->argument = request.argument.get();
  const uint32_t priority = request.priority;
  node->priority = priority;
  node->end_routine = 0;
  node->end_argument = 0;
  node->state = kEventStarted;

  // Descending priority; a new event goes before the others of its priority.
  // This is the runner's own order, and it holds even where a caller's
  // account has ascending keys with the newest after its equals.
  const uint32_t address =
      c.Address(sym::EventNodePool) + cursor % kEventNodeCount * static_cast<uint32_t>(sizeof(EventNode));
  const uint32_t tail = s.tail;
  if (s.head.get() == 0) {
    node->next = 0;
    node->previous = 0;
    s.head = address;
    s.tail = address;
  } else if (gp<EventNode>(tail)->priority.get() > priority) {
    node->next = 0;
    node->previous = tail;
    gp<EventNode>(tail)->next = address;
    s.tail = address;
  } else {
    // Walks from the tail past events of equal or lower priority. With 30, 20, 10 in the list, a
    // new 20 passes the 10 and the old 20 and goes in right behind the 30.
    uint32_t current = tail;
    for (;;) {
      const uint32_t previous = gp<EventNode>(current)->previous;
      if (previous == 0) {
        node->previous = 0;
        node->next = current;
        gp<EventNode>(current)->previous = address;
        s.head = address;
        break;
      }
      if (gp<EventNode>(previous)->priority.get() > priority) {
        node->previous = previous;
        node->next = current;
        gp<EventNode>(current)->previous = address;
        gp<EventNode>(previous)->next = address;
        break;
      }
      current = previous;
    }
  }
  s.active_count = s.active_count.get() + 1;
}

void FinishEvent(GuestContext& c, const EventRequest& request) {
  const EventTables s = Scheduler(c);
  const uint32_t serial = request.serial;
  const gp<EventNode> node(FindEventNode(c, serial));
  // A second stop of the same event ends here, so active_count falls once per event.
  if (!node) return;
  // Both links are kept in locals because the node's own are zeroed below, while the unlinking
  // waits until after the routine call.
  const uint32_t next = node->next;
  const uint32_t previous = node->previous;
  node->in_use = 0;
  node->next = 0;
  node->previous = 0;
  // The finishing routine runs while the neighbours still point here.
  if (const uint32_t end = node->end_routine) {
    // An end routine set by SetEventEndRoutine wins; the routine in the stop request is then not
    // called. A search by serial made during the call still reaches this node, but goes no
    // further, since its next is already 0.
    node->routine = end;
    node->state = kEventStopping;
    c.Call(end, serial, node->end_argument.get());
  } else if (const uint32_t routine = request.routine) {
    const uint32_t argument = request.argument;
    node->routine = routine;
    node->argument = argument;
    node->state = kEventStopping;
    c.Call(routine, serial, argument);
  }
  if (previous) {
    gp<EventNode>(previous)->next = next;
  } else {
    s.head = next;
  }
  if (next) {
    gp<EventNode>(next)->previous = previous;
  } else {
    s.tail = previous;
  }
  s.active_count = s.active_count.get() - 1;
}

void CallTableRoutines(GuestContext& c) {
  const EventTables s = Scheduler(c);
  // The stops are taken as they stand: those queued while they are applied
  // wait for the next pass.
  uint32_t stops = s.stop_count;
  if (stops > kEventRequestCount) stops = kEventRequestCount;
  EventRequest taken[kEventRequestCount];
  for (uint32_t i = 0; i < stops; ++i) taken[i] = s.stops[i];
  // Cleared before a finishing routine can run: a stop queued by one is written from entry 0 and
  // is still counted at the next pass.
  s.stop_count = 0;
  for (uint32_t i = 0; i < stops; ++i) {
    EventRequest& request = taken[i];
    if (request.flag.get() == 0) continue;
    request.flag = 0;
    FinishEvent(c, request);
  }
  // The count is read again each time, after the finishing routines have run, so an event they
  // queue starts in this same pass.
  for (uint32_t i = 0; i < s.start_count.get() && i < kPendingEventCount; ++i) {
    EventRequest& request = s.starts[i];
    if (request.flag.get() == 0) continue;
    request.flag = 0;
    StartEvent(c, request);
  }
  uint32_t at = s.head;
  // Cleared before the walk, so starts queued by the running routines wait for the next pass.
  s.start_count = 0;
  while (at != 0) {
    const gp<EventNode> node(at);
    c.Call(node->routine.get(), node->serial.get(), node->argument.get());
    if (node->state.get() == kEventStarted) node->state = kEventRunning;
    // Read after the call: if the routine reset the tables, the zeroed link ends the walk.
    at = node->next;
  }
}

// A result of 0 means either an argument of 0 or no active node with this serial.
uint32_t GetEventArgument(GuestContext& c, uint32_t serial) {
  const gp<EventNode> node(FindEventNode(c, serial));
  return node ? node->argument.get() : 0;
}

// Like the two setters below, it reaches active nodes only: until a pass has started the event,
// the call changes nothing.
void SetEventArgument(GuestContext& c, uint32_t serial, uint32_t value) {
  if (const gp<EventNode> node(FindEventNode(c, serial)); node) node->argument = value;
}

void SetEventEndRoutine(GuestContext& c, uint32_t serial, uint32_t routine, uint32_t argument) {
  if (const gp<EventNode> node(FindEventNode(c, serial)); node) {
    node->end_routine = routine;
    node->end_argument = argument;
  }
}

void SetEventRoutine(GuestContext& c, uint32_t serial, uint32_t routine) {
  if (const gp<EventNode> node(FindEventNode(c, serial)); node) node->routine = routine;
}

}  // namespace

EventRequest* QueueStop(GuestContext& c, uint32_t serial, uint32_t routine) {
  const EventTables s = Scheduler(c);
  const uint32_t n = s.stop_count;
  if (n >= kEventRequestCount) {
    XRT_LOG_ERROR(GameLog(), "Event stop table full; stop of event {} dropped", serial);
    return nullptr;
  }
  EventRequest& request = s.stops[n];
  request.flag = 1;
  request.serial = serial;
  request.routine = routine;
  s.stop_count = n + 1;
  return &request;
}

uint32_t QueueEventStopWithRoutine(GuestContext& c, uint32_t serial, uint32_t routine) {
  EventRequest* request = QueueStop(c, serial, routine);
  if (!request) return 0;
  // QueueStop leaves the argument of an earlier request in the entry, and FinishEvent would pass
  // it on.
  request->argument = 0;
  // The host pointer becomes an index, then a guest address: the third entry, index 2, gives 2 *
  // 20 + 12 = 52 bytes past the list's start.
  const uint32_t index = static_cast<uint32_t>(request - Scheduler(c).stops);
  return c.Address(sym::EventRequestList) + index * static_cast<uint32_t>(sizeof(EventRequest)) +
         static_cast<uint32_t>(offsetof(EventRequest, routine));
}

uint32_t SetEventEntry(GuestContext& c, uint32_t routine, uint32_t priority, uint32_t argument) {
  const EventTables s = Scheduler(c);
  const uint32_t serial = s.serial;
  const uint32_t n = s.start_count;
  if (n < kPendingEventCount) {
    EventRequest& request = s.starts[n];
    request.flag = 1;
    request.serial = serial;
    request.priority = priority & 0xFFFF;
    request.routine = routine;
    request.argument = argument;
    s.start_count = n + 1;
  } else {
    // Never written past the table: the serial then names no event.
    XRT_LOG_ERROR(GameLog(), "Event start table full; event {} dropped", serial);
  }
  // The last serial given out is 0x7FFFFFFD; the next is 1. A serial is used up even when the
  // table was full.
  s.serial = serial + 1 >= kSerialLimit ? 1 : serial + 1;
  return serial;
}

uint32_t EventTableLookup(GuestContext& c, uint32_t serial) {
  if (serial == 0) return 0;
  const EventTables s = Scheduler(c);
  const uint32_t starts = s.start_count;
  for (uint32_t i = 0; i < starts && i < kPendingEventCount; ++i) {
    if (s.starts[i].serial.get() != serial) continue;
    if (s.starts[i].routine.get() != 0) return 1;
    break;
  }
  return FindEventNode(c, serial) != 0 ? 1 : 0;
}

// Stops an event, whether still pending or already active; no event routine is called here.
void CallTableEntryRoutine(GuestContext& c, uint32_t serial) {
  if (serial == 0) return;
  StackFrame frame(c.ctx, c.base, sizeof(be<uint32_t>));
  const gp<be<uint32_t>> found = frame.Alloc<be<uint32_t>>();
  if (c.Call<uint32_t>(sym::FindPendingEvent, serial, found) != 0) {
    // A pending start is withdrawn: its flag is cleared and the event never
    // starts. Its routine word stays, so a lookup still reports the event
    // until the next pass has taken the start requests.
    gp<EventRequest>(found->get())->flag = 0;
    return;
  }
  // With routine 0, FinishEvent calls at most the event's own end routine, so the argument left in
  // the entry is not read.
  QueueStop(c, serial, 0);
}

uint32_t FindEventNode(GuestContext& c, uint32_t serial) {
  for (uint32_t at = Scheduler(c).head; at != 0; at = gp<EventNode>(at)->next) {
    if (gp<EventNode>(at)->serial.get() == serial) return at;
  }
  return 0;
}

uint32_t FindPendingEvent(GuestContext& c, uint32_t serial, uint32_t entry) {
  if (serial == 0) return 0;
  const EventTables s = Scheduler(c);
  // The count is the table's own word: it never takes the search past the
  // table's 40 entries. Withdrawn entries are found too.
  uint32_t count = s.start_count;
  if (count > kPendingEventCount) count = kPendingEventCount;
  for (uint32_t i = 0; i < count; ++i) {
    if (s.starts[i].serial.get() != serial) continue;
    if (entry != 0) {
      *gp<be<uint32_t>>(entry) =
          c.Address(sym::PendingEvents) + i * static_cast<uint32_t>(sizeof(EventRequest));
    }
    // This can be 0 for a matching entry too; its address has then been written all the same.
    return s.starts[i].routine;
  }
  return 0;
}

// Active events vanish without their end routines being called.
void ResetEventTables(GuestContext& c) {
  const EventTables s = Scheduler(c);
  c.Call(sym::memset, c.Address(sym::EventNodePool), 0u, kEventNodeCount * static_cast<uint32_t>(sizeof(EventNode)));
  for (uint32_t i = 0; i < kEventNodeCount; ++i) {
    s.nodes[i].serial = 0;
    s.nodes[i].routine = 0;
  }
  // The pending and stop entries stay as they are: with their counts at 0
  // no search reaches them.
  s.cursor = 0;
  s.active_count = 0;
  s.serial = 1;
  s.start_count = 0;
  s.stop_count = 0;
  s.head = 0;
  s.tail = 0;
}

// Routines in the unnamed namespace, CallTableRoutines among them, cannot be named from other
// source files; these lines tie them to their symbols.
XRT_GUEST_ROUTINE(sym::SetEventEntry, SetEventEntry);
XRT_GUEST_ROUTINE(sym::EventTableLookup, EventTableLookup);
XRT_GUEST_ROUTINE(sym::CallTableEntryRoutine, CallTableEntryRoutine);
XRT_GUEST_ROUTINE(sym::QueueEventStopWithRoutine, QueueEventStopWithRoutine);
XRT_GUEST_ROUTINE(sym::CallTableRoutines, CallTableRoutines);
XRT_GUEST_ROUTINE(sym::FindEventNode, FindEventNode);
XRT_GUEST_ROUTINE(sym::GetEventArgument, GetEventArgument);
XRT_GUEST_ROUTINE(sym::SetEventArgument, SetEventArgument);
XRT_GUEST_ROUTINE(sym::SetEventEndRoutine, SetEventEndRoutine);
XRT_GUEST_ROUTINE(sym::SetEventRoutine, SetEventRoutine);
XRT_GUEST_ROUTINE(sym::FindPendingEvent, FindPendingEvent);
XRT_GUEST_ROUTINE(sym::ResetEventTables, ResetEventTables);

}  // namespace orvane::module
