// The pose record's routines: its per-frame step and frame choice, and the
// small accessors the ship's routines and the module's routine tables use.
#include <cstring>

#include "generated/module/players/player_pose.h"
#include "generated/module/players/player_ship.h"
#include "xrt/kit/numeric.h"

namespace orvane::module {
namespace player_pose {

constexpr int32_t kDestructionFrames = 16;
constexpr int32_t kReleaseFrames = 4;
constexpr int32_t kPoseTypes = 4;

// The table is a plain array of PosePart in guest memory, indexed by the part. There is no test
// for a zero table, so SetPoseType must have stored one before a step or frame lookup that reads
// through it.
const PosePart& Part(uint32_t table, PosePartIndex part) { return *gp<PosePart>(table + sizeof(PosePart) * part); }

// The release frame at which a release from lean frame `lean` starts.
int32_t ReleaseStart(const GuestContext& c, int32_t lean) {
  return *gp<uint8_t>(c.Address(sym::PoseReleaseStarts) + static_cast<uint32_t>(lean));
}

// Runs a frame timer: true when it expired (and was reloaded).
bool Expired(be<int32_t>& timer, const be<int32_t>& reload) {
  // The timer expires on going below 0, so a reload of n gives one expiry in n + 1 calls. With
  // timer 0 and reload 1 the first call expires, then every second one.
  timer = SubWrap(timer, 1);
  if (timer.get() >= 0) return false;
  timer = reload.get();
  return true;
}

// The table of pose types 0 and 1, or of 2 and 3; 0 for a type outside 0..3.
uint32_t TableFor(const GuestContext& c, int32_t type) {
  if (type < 0 || type >= kPoseTypes) return 0;
  return c.Address(type < 2 ? sym::PoseTableA : sym::PoseTableB);
}

// What the end of the destruction and of the special pose clear: the
// request, the frames, the release and the allow word, with the idle timer
// restarted.
void ClearAnimation(gp<PlayerPose> pose) {
  // A timer of 0 makes the next idle step expire at once. The reload goes back to 1 because the
  // destruction runs on this same timer with a reload of 2.
  pose->idle_timer = 0;
  pose->idle_reload = 1;
  // Written directly, since RequestPoseState refuses any change while the request is
  // kPoseDestruction. A request made during the special pose is dropped here too.
  pose->requested = kPoseIdle;
  pose->idle_frame = 0;
  pose->lean_frame = 0;
  pose->release_frame = 0;
  pose->releasing = 0;
  pose->allow_external = 0;
}

// Returns true when the destruction sequence ran this frame.
bool StepDestruction(GuestContext& c, uint32_t record) {
  const gp<PlayerPose> pose(record);
  if (pose->destruction.get() == 0) return false;
  // State and request are set again on every step, so a request accepted between
  // StartPoseDestruction and the first step has no effect.
  pose->state = kPoseDestruction;
  pose->requested = kPoseDestruction;
  if (Expired(pose->idle_timer, pose->idle_reload)) pose->destruction_frame = AddWrap(pose->destruction_frame, 1);
  if (pose->destruction_frame.get() < kDestructionFrames) return true;

  // The end routine runs before the fields are cleared, so it still finds the destruction flag
  // set. Its result is not used.
  if (const uint32_t routine = pose->end_routine; routine != 0) c.Call(routine, record, pose->end_argument.get());
  pose->destruction = 0;
  // The state is still kPoseDestruction after this step, so GetPoseFrame goes on using this index.
  // It has to stay on the last frame, 15, and not on 16.
  pose->destruction_frame = kDestructionFrames - 1;
  ClearAnimation(pose);
  return true;
}

// Returns true while the special-attack pose still runs.
bool StepSpecial(gp<PlayerPose> pose, uint32_t table) {
  if (pose->special.get() == 0) return false;
  pose->state = kPoseSpecial;
  if (Expired(pose->special_timer, pose->special_reload)) pose->special_frame = AddWrap(pose->special_frame, 1);
  if (pose->special_frame.get() < Part(table, kPosePartSpecial).count) return true;

  pose->special = 0;
  pose->special_frame = 0;
  // Returning false lets PoseStep carry on with the idle step and the transition in this same
  // step, which is why the state must already be idle.
  pose->state = kPoseIdle;
  ClearAnimation(pose);
  return false;
}

// Frames before loop_start play once. With a count of 6 and a loop_start of 2, the index runs 0 to
// 5 and then repeats 2 to 5.
void StepIdle(gp<PlayerPose> pose, uint32_t table) {
  if (!Expired(pose->idle_timer, pose->idle_reload)) return;
  pose->idle_frame = AddWrap(pose->idle_frame, 1);
  const PosePart& idle = Part(table, kPosePartIdle);
  if (pose->idle_frame.get() >= idle.count) pose->idle_frame = idle.loop_start;
}

// A tilt either leans or releases, and the release goes first. A release that starts at frame 2
// passes through 2 and 3; on reaching 4 the pose becomes idle, and if a tilt is still requested,
// Transition starts it anew from lean frame 0 in the same step.
void StepTilt(gp<PlayerPose> pose, uint32_t table) {
  if (pose->releasing.get() != 0) {
    if (!Expired(pose->release_timer, pose->release_reload)) return;
    pose->release_frame = AddWrap(pose->release_frame, 1);
    if (pose->release_frame.get() < kReleaseFrames) return;
    pose->release_frame = 0;
    pose->releasing = 0;
    pose->lean_frame = 0;
    pose->state = kPoseIdle;
    return;
  }
  if (!Expired(pose->lean_timer, pose->lean_reload)) return;
  pose->lean_frame = AddWrap(pose->lean_frame, 1);
  const PosePart& lean = Part(table, pose->state.get() == kPoseTiltRight ? kPosePartLeanRight : kPosePartLeanLeft);
  if (pose->lean_frame.get() >= lean.count) pose->lean_frame = lean.loop_start;
}

// Moves the pose toward its requested state.
void Transition(const GuestContext& c, gp<PlayerPose> pose) {
  // The request is not used up: one that no branch can serve yet stays in place and is tested
  // again at the next transition.
  const int32_t r = pose->requested;
  const int32_t current = pose->state;
  if (r == current) return;
  const bool tilt_now = current == kPoseTiltRight || current == kPoseTiltLeft;

  if (r >= kPoseIdle && r <= kPoseTiltLeft && current == kPoseDestroyed) {
    pose->releasing = 1;
  } else if (r >= kPoseIdle && r <= kPoseTiltLeft && current > kPoseDestroyed) {
    pose->release_frame = 0;
    pose->releasing = 1;
    pose->state = kPoseDestroyed;
  } else if (r == kPoseIdle && tilt_now) {
    // The state stays a tilt while the release plays; StepTilt makes it idle at the end. With
    // lean_frame still 0 nothing starts yet: the lean goes on, and this branch is tried again on
    // the next step.
    pose->idle_timer = 0;
    pose->idle_reload = 1;
    // A release starts only once a lean frame has been shown.
    if (pose->releasing.get() == 0 && pose->lean_frame.get() != 0) {
      pose->releasing = 1;
      pose->release_frame = ReleaseStart(c, pose->lean_frame);
    }
  } else if ((r == kPoseTiltRight || r == kPoseTiltLeft) && current < kPoseDestroyed) {
    // Going from one tilt straight to the other skips the release frames and drops a release
    // already running.
    pose->state = r;
    pose->idle_frame = 0;
    pose->lean_frame = 0;
    pose->releasing = 0;
  } else if (r < 0) {
    pose->state = r;
    pose->idle_frame = 0;
    pose->lean_frame = 0;
    pose->releasing = 0;
  } else if (r == kPoseDestroyed && current > kPoseDestroyed) {
    if (pose->releasing.get() == 0) pose->release_frame = ReleaseStart(c, pose->lean_frame);
    pose->releasing = 1;
  } else if (r == kPoseDestroyed) {
    if (pose->allow_external.get() == 0) pose->idle_frame = 0;
    pose->state = kPoseDestroyed;
    pose->lean_frame = 0;
    pose->releasing = 0;
  } else if (r > kPoseDestroyed && pose->allow_external.get() != 0) {
    // Without allow_external, a request above kPoseDestroyed changes nothing and stays pending.
    pose->state = r;
    pose->lean_frame = 0;
    pose->releasing = 0;
  }
}

// Picks the part and frame index from the state, then fills `out` with the sprite word, the part's
// attribute and the position. A state without a case, such as kPoseDestroyed, leaves `out`
// untouched and still returns 1.
uint32_t GetPoseFrame(GuestContext&, uint32_t record, uint32_t out) {
  const gp<PlayerPose> pose(record);
  const uint32_t table = pose->table;
  PosePartIndex part;
  int32_t index;
  switch (pose->state.get()) {
    case kPoseIdle:
      part = kPosePartIdle, index = pose->idle_frame;
      break;
    case kPoseTiltRight:
    case kPoseTiltLeft: {
      const bool right = pose->state.get() == kPoseTiltRight;
      if (pose->releasing.get() != 0) {
        part = right ? kPosePartReleaseRight : kPosePartReleaseLeft, index = pose->release_frame;
      } else {
        part = right ? kPosePartLeanRight : kPosePartLeanLeft, index = pose->lean_frame;
      }
      break;
    }
    case kPoseDestruction:
      part = kPosePartDestruction, index = pose->destruction_frame;
      break;
    case kPoseSpecial:
      part = kPosePartSpecial, index = pose->special_frame;
      break;
    default:
      return 1;
  }
  const PosePart& p = Part(table, part);
  const uint32_t i = static_cast<uint32_t>(index);
  const gp<PoseFrame> frame(out);
  frame->sprite = *gp<be<uint32_t>>(p.frames + 4 * i);
  frame->attribute = p.attribute.get();
  // Each frame has two signed bytes of offset, x then y, added to the part's own position.
  const int8_t dx = *gp<int8_t>(p.offsets + 2 * i);
  const int8_t dy = *gp<int8_t>(p.offsets + 2 * i + 1);
  // The position is 16.16 fixed point, and the shift is done unsigned so that negative sums keep
  // their bits: -16 + 3 = -13 becomes 0xFFF30000.
  frame->x = static_cast<int32_t>(static_cast<uint32_t>(p.x + dx) << 16);
  frame->y = static_cast<int32_t>(static_cast<uint32_t>(p.y + dy) << 16);
  return 1;
}

uint32_t RequestPoseStateRoutine(GuestContext&, uint32_t record, int32_t state) {
  return RequestPoseState(gp<PlayerPose>(record), state) ? 1 : 0;
}

// Worked out from the type and not read from the record, so after InitPose alone it gives the
// table of type 0 while the stored table is still 0.
uint32_t GetPoseTable(GuestContext& c, uint32_t record) { return TableFor(c, gp<PlayerPose>(record)->type); }

// The caller chooses only the argument; the routine is fixed. StartPoseDestruction overwrites both
// fields, so an argument set before it is lost.
uint32_t SetPoseCallback(GuestContext& c, uint32_t record, uint32_t argument) {
  const gp<PlayerPose> pose(record);
  pose->end_argument = argument;
  pose->end_routine = c.Address(sym::PoseEndReturnOne);
  return 1;
}

uint32_t StartPoseSpecialRoutine(GuestContext&, uint32_t record) {
  return StartPoseSpecial(gp<PlayerPose>(record)) ? 1 : 0;
}

uint32_t GetPoseRecord(GuestContext& c, uint32_t player) { return PoseRecordOf(c, player); }

// Clears the whole record, its table included, so SetPoseType has to follow before the pose is
// stepped in the idle state.
void InitPose(GuestContext& c, uint32_t player, uint32_t owner) {
  const gp<PlayerPose> pose(PoseRecordOf(c, player));
  std::memset(pose.get(), 0, sizeof(PlayerPose));
  pose->owner = owner;
  pose->player = static_cast<int32_t>(player);
  pose->idle_timer = 0;
  pose->idle_reload = 1;
  pose->lean_timer = 0;
  pose->lean_reload = 1;
  pose->release_timer = 0;
  pose->release_reload = 1;
}

// A type from outside 0..3 has no table: the record keeps what it had.
uint32_t SetPoseType(GuestContext& c, uint32_t record, int32_t type) {
  const uint32_t table = TableFor(c, type);
  if (table == 0) return 1;
  const gp<PlayerPose> pose(record);
  // Type and table change together, while the running state and frame indexes are kept. The result
  // is 1 whether or not the type was accepted.
  pose->type = type;
  pose->table = table;
  return 1;
}

uint32_t PoseEndReturnOne(GuestContext&) { return 1; }

}  // namespace player_pose

// Advances the pose by one frame. Destruction comes before the special pose, and either one holds
// back the normal states and the transition while it runs. Transition comes last, so a newly
// entered state shows its first frame before its timer moves.
void PoseStep(GuestContext& c, uint32_t record) {
  using namespace player_pose;
  if (StepDestruction(c, record)) return;
  const gp<PlayerPose> pose(record);
  const uint32_t table = pose->table;
  if (StepSpecial(pose, table)) return;
  // Read only after StepSpecial, which may just have set it to idle.
  const int32_t state = pose->state;
  if (state == kPoseIdle) {
    StepIdle(pose, table);
  } else if (state == kPoseTiltRight || state == kPoseTiltLeft) {
    StepTilt(pose, table);
  }
  Transition(c, pose);
}

// Only arms the sequence; the state changes at the next PoseStep. With timer and reload at 2 each
// frame lasts three steps, so the 16 frames end on step 48.
void StartPoseDestruction(GuestContext& c, gp<PlayerPose> pose, uint32_t ship) {
  pose->destruction_frame = 0;
  pose->destruction = 1;
  pose->idle_reload = 2;
  pose->idle_timer = 2;
  pose->end_argument = ship;
  pose->end_routine = c.Address(sym::PoseEndReturnOne);
}

// Refused while a special pose or a destruction is running, so a repeated call cannot restart the
// frames. With timer and reload at 1, each frame lasts two steps.
bool StartPoseSpecial(gp<PlayerPose> pose) {
  if (pose->special.get() != 0 || pose->destruction.get() != 0) return false;
  pose->special = 1;
  pose->special_frame = 0;
  pose->special_timer = 1;
  pose->special_reload = 1;
  return true;
}

// Stores the request for Transition to act on. The state is tested as well as the request because,
// once the sequence ends, the request is already idle while the state is still kPoseDestruction
// until the next transition.
bool RequestPoseState(gp<PlayerPose> pose, int32_t state) {
  if (pose->state.get() == kPoseDestruction || pose->requested.get() == kPoseDestruction) return false;
  pose->requested = state;
  return true;
}

XRT_GUEST_ROUTINE(sym::PoseStep, PoseStep);
XRT_GUEST_ROUTINE(sym::GetPoseFrame, player_pose::GetPoseFrame);
// This routine and StartPoseSpecial are registered through wrappers that take a record address and
// turn the bool into 1 or 0.
XRT_GUEST_ROUTINE(sym::RequestPoseState, player_pose::RequestPoseStateRoutine);
XRT_GUEST_ROUTINE(sym::GetPoseTable, player_pose::GetPoseTable);
XRT_GUEST_ROUTINE(sym::SetPoseCallback, player_pose::SetPoseCallback);
XRT_GUEST_ROUTINE(sym::StartPoseSpecial, player_pose::StartPoseSpecialRoutine);
XRT_GUEST_ROUTINE(sym::GetPoseRecord, player_pose::GetPoseRecord);
XRT_GUEST_ROUTINE(sym::InitPose, player_pose::InitPose);
XRT_GUEST_ROUTINE(sym::SetPoseType, player_pose::SetPoseType);
XRT_GUEST_ROUTINE(sym::PoseEndReturnOne, player_pose::PoseEndReturnOne);

}  // namespace orvane::module
