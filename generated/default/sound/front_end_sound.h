#pragma once
// The front end's sound calls over the sound system, and the image's table
// that names the sounds it plays by id.

#include "generated/default/frontend/front_end_services.h"
#include "generated/default/sound/sound_system.h"

namespace orvane::main_image {

// A sound the front end plays by id: the cue of that name in a bank.
struct SoundIdEntry {
  be<int32_t> bank;
  be<uint32_t> id;
  be<uint32_t> cue_name;  // zero-terminated text
};
XRT_CHECK_SIZE(SoundIdEntry, 12);
inline constexpr uint32_t kSoundIdEntries = 10;
// The saved sound volumes, one per variable group.
inline constexpr uint32_t kSoundVolumeGroups = 3;

int32_t PlaySoundById(GuestContext& c, int32_t slot, uint32_t id);
int32_t PlaySoundEffect(GuestContext& c, uint32_t id);
void StopSound(GuestContext& c);
void SetSoundVariableGroup(GuestContext& c, int32_t group, int32_t level);
void ApplySoundVolumes(GuestContext& c, gp<SoundLevels> volumes, gp<SoundLevels> source);
// The sound data loading task at its start.
gp<SoundLoadTask> SoundLoadTaskConstructor(GuestContext& c, gp<SoundLoadTask> task);

}  // namespace orvane::main_image
