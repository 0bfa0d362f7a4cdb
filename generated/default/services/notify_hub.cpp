// The console services' notification hub and its system-status part: the
// hub makes and owns the four parts (status, sign-in, pads, storage
// device), which its second list updates every frame on the main thread;
// the status part takes the system's notifications and runs the thread
// that probes whether the online service can be reached.
//
//   Chain    the hub and its parts through the services root
//   Hub      NotifyListener::NotifyListener, ::~NotifyListener
//   Status   SystemStatus::SystemStatus, ::~SystemStatus, ::Update,
//            ::GetLinkState, ::TakeContentInstalled, ::IsOnlineUnavailable
//   Probe    ServiceProbeThreadProc

#include "generated/default/crt_calls.h"
#include "generated/default/engine/deleting_destructor.h"
#include "generated/default/engine/task_group.h"
#include "generated/default/services/console_parts.h"
#include "xrt/kit/atomic_word.h"
#include "xrt/kit/stack_frame.h"

namespace orvane::main_image {
namespace {

// The listeners' areas.
constexpr uint32_t kAreaSystem = 1;
constexpr uint32_t kAreaLive = 2;
constexpr uint32_t kAreaMusicPlayer = 0x20;

// The online notifications.
constexpr uint32_t kNotifyConnectionChanged = 0x02000001;
constexpr uint32_t kNotifyLinkChanged = 0x02000003;
constexpr uint32_t kNotifyContentInstalled = 0x02000007;
constexpr uint32_t kNotifyPlaybackControl = 0x0A000003;

// The connection states that still count as online.
constexpr uint32_t kConnectionOnline = 0x1510F0;
constexpr uint32_t kConnectionOnlineAlternate = 0x1510F1;

constexpr uint32_t kPlaybackStateQuery = 2;
constexpr uint32_t kNoTimeOut = 0xFFFFFFFF;

// The probe: one QoS look-up of the service per pass while the active user
// is signed in online, its wait in slices of 8 seconds, and the pause
// between passes (long once the service was reached).
constexpr uint32_t kProbeWaitTime = 8000;
constexpr uint32_t kWaitTimedOut = 0x102;
constexpr uint32_t kProbePauseReached = 5000;
constexpr uint32_t kProbePauseUnreached = 17;
constexpr uint8_t kQosComplete = 0x01;
constexpr uint8_t kQosContacted = 0x02;

// The QoS look-up's result record, as far as the probe reads it: the flags
// byte of its first entry.
struct QosResult {
  be<uint32_t> count;
  be<uint32_t> pending;
  uint8_t first_flags;
};
XRT_CHECK_OFFSET(QosResult, first_flags, 8);

// A hub part made with its constructor, or 0 without room for it.
template <typename Part, typename... A>
gp<Part> NewPart(GuestContext& c, gp<Part> (*constructor)(GuestContext&, gp<Part>, A...), A... args) {
  const gp<Part> part = GuestNew<Part>(c, sizeof(Part));
  return part ? constructor(c, part, args...) : part;
}

gp<uint8_t> ReachableFlag(GuestContext& c) { return c.Data<uint8_t>(sym::ServiceReachable); }
gp<uint8_t> StopFlag(GuestContext& c) { return c.Data<uint8_t>(sym::ProbeStopFlag); }

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Chain
// ---------------------------------------------------------------------------

gp<ConsoleServices> TheNotifyHub(GuestContext& c) {
  const gp<ServiceHub> root = FrontEndServiceHub(c);
  return root ? root->console.get() : gp<ConsoleServices>();
}

gp<SystemStatus> TheSystemStatus(GuestContext& c) {
  const gp<ConsoleServices> hub = TheNotifyHub(c);
  return hub ? hub->status.get() : gp<SystemStatus>();
}

gp<UserState> TheSigninState(GuestContext& c) {
  const gp<ConsoleServices> hub = TheNotifyHub(c);
  return hub ? hub->user_state.get() : gp<UserState>();
}

bool TakeNotification(GuestContext& c, uint32_t listener, uint32_t id, uint32_t* parameter) {
  StackFrame frame(c.ctx, c.base, 8);
  const gp<be<uint32_t>> taken_id = frame.Alloc<be<uint32_t>>(1, 4);
  const gp<be<uint32_t>> taken_parameter = frame.Alloc<be<uint32_t>>(1, 4);
  if (c.Import<uint32_t>("XNotifyGetNext", listener, id, taken_id.address(), taken_parameter.address()) == 0) {
    return false;
  }
  if (parameter) *parameter = *taken_parameter;
  return true;
}

gp<Task> DeletePlainPart(GuestContext& c, gp<Task> part, uint32_t flags) {
  part->vtable = c.Address(sym::Task_vtable);
  if (flags & kDeleteObject) GuestDelete(c, part.address());
  return part;
}

// ---------------------------------------------------------------------------
// [SECTION] Hub
// ---------------------------------------------------------------------------

// The sign-in, pad and device parts share the status part's system
// listener; without a status part they get none.
gp<ConsoleServices> NotifyListenerConstructor(GuestContext& c, gp<ConsoleServices> hub) {
  ConstructTaskGroup(c, hub.at<TaskGroup>());
  hub->group.task.vtable = c.Address(sym::NotifyListener_vtable);

  hub->status = NewPart(c, &SystemStatusConstructor);
  const uint32_t listener = hub->status.address() ? hub->status->system_listener.get() : 0;
  hub->user_state = NewPart(c, &SigninStateConstructor, listener);
  hub->input_mapping = NewPart(c, &PadInputConstructor, listener);
  hub->storage_device = NewPart(c, &DeviceSelectConstructor, listener);

  for (const uint32_t part : {hub->status.address(), hub->user_state.address(), hub->input_mapping.address(),
                              hub->storage_device.address()}) {
    if (part) LinkAtTail(ParallelOf(hub.at<TaskGroup>()), gp<Task>(part));
  }
  return hub;
}

// The parts go with the second list, each through its deleting destructor.
void NotifyListenerDestructor(GuestContext& c, gp<ConsoleServices> hub) {
  hub->group.task.vtable = c.Address(sym::NotifyListener_vtable);
  DestroyGroupLists(c, hub.at<TaskGroup>());
  hub->group.task.vtable = c.Address(sym::Task_vtable);
}

// ---------------------------------------------------------------------------
// [SECTION] Status
// ---------------------------------------------------------------------------

gp<SystemStatus> SystemStatusConstructor(GuestContext& c, gp<SystemStatus> status) {
  StartPart(c, status.at<Task>(), sym::SystemStatus_vtable);
  status->reachable = 0;
  status->reachable_previous = 0;
  status->link_state = 0;

  status->system_listener = c.Import<uint32_t>("XNotifyCreateListener", uint64_t{kAreaSystem});
  status->live_listener = c.Import<uint32_t>("XNotifyCreateListener", uint64_t{kAreaLive});
  status->player_listener = c.Import<uint32_t>("XNotifyCreateListener", uint64_t{kAreaMusicPlayer});

  status->system_ui_shown = 0;
  status->connection_status = 0;
  status->content_installed = 0;

  // The game controls the music while the system's player has nothing to
  // play.
  {
    StackFrame frame(c.ctx, c.base, 8);
    const gp<be<uint32_t>> words = frame.Alloc<be<uint32_t>>(2);
    const uint32_t failed =
        c.Import<uint32_t>("XMPGetPlaybackController", kPlaybackStateQuery, words.address(), words.address() + 4);
    status->player_control = failed == 0 && words[0] == 0 && words[1] == 0 ? 1 : 0;
  }

  status->link_state = c.Import<uint32_t>("XNetGetEthernetLinkStatus") & 1;

  xrt::kit::StoreByte(StopFlag(c), 0);
  status->probe_thread = c.Import<uint32_t>("CreateThread", uint32_t{0}, uint32_t{0},
                                            c.Address(sym::ServiceProbeThreadProc), status.address(), uint32_t{0},
                                            uint32_t{0});
  return status;
}

// The thread is stopped and waited for before the handles close and the
// parts it reads go away.
void SystemStatusDestructor(GuestContext& c, gp<SystemStatus> status) {
  xrt::kit::StoreByte(StopFlag(c), 1);
  c.Import("WaitForSingleObject", status->probe_thread.get(), kNoTimeOut);
  for (const uint32_t handle : {status->probe_thread.get(), status->system_listener.get(),
                                status->live_listener.get(), status->player_listener.get()}) {
    c.Import("CloseHandle", handle);
  }
  status->task.vtable = c.Address(sym::Task_vtable);
}

// One queued notification of each id a frame.
void UpdateSystemStatus(GuestContext& c, gp<SystemStatus> status) {
  uint32_t parameter = 0;
  if (TakeNotification(c, status->system_listener, kNotifySystemUi, &parameter)) status->system_ui_shown = parameter;
  if (TakeNotification(c, status->live_listener, kNotifyConnectionChanged, &parameter)) {
    status->connection_status = parameter;
  }
  if (TakeNotification(c, status->live_listener, kNotifyLinkChanged, &parameter)) status->link_state = parameter;
  if (TakeNotification(c, status->live_listener, kNotifyContentInstalled)) status->content_installed = 1;
  if (TakeNotification(c, status->player_listener, kNotifyPlaybackControl, &parameter)) {
    status->player_control = parameter;
  }

  status->reachable_previous = status->reachable;
  status->reachable = xrt::kit::LoadByte(ReachableFlag(c));
}

uint32_t GetLinkState(GuestContext&, gp<SystemStatus> status) { return status->link_state; }

uint32_t TakeContentInstalled(GuestContext&, gp<SystemStatus> status) {
  const uint32_t installed = status->content_installed;
  status->content_installed = 0;
  return installed;
}

// A connection state other than the two online ones counts as lost, and
// so does an unreachable service whatever the connection says.
uint32_t IsOnlineUnavailable(GuestContext&, gp<SystemStatus> status) {
  const uint32_t connection = status->connection_status;
  uint32_t unavailable =
      connection != 0 && connection != kConnectionOnline && connection != kConnectionOnlineAlternate ? 1 : 0;
  if (status->reachable == 0) unavailable = 1;
  return unavailable;
}

// ---------------------------------------------------------------------------
// [SECTION] Probe
// ---------------------------------------------------------------------------

// Runs on its own thread. It reads the sign-in part without a lock (the
// part outlives the thread); the verdict and the stop flag are the only
// words it shares. A look-up that fails or times out keeps the last
// verdict.
uint32_t ServiceProbeThreadProc(GuestContext& c, gp<SystemStatus>) {
  StackFrame frame(c.ctx, c.base, 8);
  const gp<be<uint32_t>> event = frame.Alloc<be<uint32_t>>(1, 4);
  const gp<be<uint32_t>> result = frame.Alloc<be<uint32_t>>(1, 4);
  *event = c.Import<uint32_t>("WSACreateEvent");
  *result = 0;

  const gp<uint8_t> stop = StopFlag(c);
  const gp<uint8_t> reachable = ReachableFlag(c);
  while (xrt::kit::LoadByte(stop) == 0) {
    if (ActiveUserSignedIn(c)) {
      if (c.Import<uint32_t>("XNetQosServiceLookup", uint32_t{0}, event->get(), result.address()) == 0 &&
          *result != 0) {
        while (xrt::kit::LoadByte(stop) == 0) {
          const uint32_t waited = c.Import<uint32_t>("WSAWaitForMultipleEvents", uint32_t{1}, event.address(),
                                                     uint32_t{0}, kProbeWaitTime, uint32_t{0});
          c.Import("WSAResetEvent", event->get());
          if (waited == kWaitTimedOut) break;
          const uint8_t flags = gp<QosResult>(*result)->first_flags;
          if (flags & kQosComplete) {
            xrt::kit::StoreByte(reachable, (flags & kQosContacted) ? 1 : 0);
            break;
          }
        }
      }
      if (*result != 0) {
        c.Import("XNetQosRelease", result->get());
        *result = 0;
      }
    }
    c.Import("Sleep", xrt::kit::LoadByte(reachable) == 1 ? kProbePauseReached : kProbePauseUnreached);
  }

  if (*result != 0) c.Import("XNetQosRelease", result->get());
  c.Import("WSACloseEvent", event->get());
  return 0;
}

XRT_GUEST_ROUTINE(sym::NotifyListener_NotifyListener, NotifyListenerConstructor);
XRT_GUEST_ROUTINE(sym::NotifyListener_Destructor, NotifyListenerDestructor);
XRT_GUEST_ROUTINE(sym::NotifyListener_DeletingDestructor, DeleteWithBody<NotifyListenerDestructor>);
XRT_GUEST_ROUTINE(sym::SystemStatus_SystemStatus, SystemStatusConstructor);
XRT_GUEST_ROUTINE(sym::SystemStatus_Destructor, SystemStatusDestructor);
XRT_GUEST_ROUTINE(sym::SystemStatus_DeletingDestructor, DeleteWithBody<SystemStatusDestructor>);
XRT_GUEST_ROUTINE(sym::SystemStatus_Update, UpdateSystemStatus);
XRT_GUEST_ROUTINE(sym::SystemStatus_GetLinkState, GetLinkState);
XRT_GUEST_ROUTINE(sym::SystemStatus_TakeContentInstalled, TakeContentInstalled);
XRT_GUEST_ROUTINE(sym::SystemStatus_IsOnlineUnavailable, IsOnlineUnavailable);
XRT_GUEST_ROUTINE(sym::ServiceProbeThreadProc, ServiceProbeThreadProc);

}  // namespace orvane::main_image
