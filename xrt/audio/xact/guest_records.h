#pragma once
// The sound engine's records in guest memory, laid out (packed, big-endian)
// as the engine's published interface has them.

#include <cstdint>

#include "xrt/kit/be.h"
#include "xrt/kit/layout.h"

namespace xrt::audio::xact {

using kit::be;

// Notification types and flags.
inline constexpr uint8_t kNotifyCueStop = 3;
inline constexpr uint8_t kNotifyWaveBankPrepared = 17;
inline constexpr uint8_t kNotifyFlagPersist = 0x01;

// Cue states (GetState).
inline constexpr uint32_t kCueStatePlaying = 0x08;
inline constexpr uint32_t kCueStateStopped = 0x20;
inline constexpr uint32_t kCueStatePaused = 0x40;

// An index the engine doesn't have (cues, categories).
inline constexpr uint16_t kNoIndex = 0xFFFF;

// What a notification registration names; 0 fields match anything.
struct NotificationDescription {
  be<uint8_t> type;
  be<uint8_t> flags;
  be<uint32_t> sound_bank;
  be<uint32_t> wave_bank;
  be<uint32_t> cue;
  be<uint32_t> wave;
  be<uint16_t> cue_index;
  be<uint16_t> wave_index;
  be<uint32_t> context;
};
XRT_CHECK_OFFSET(NotificationDescription, sound_bank, 2);
XRT_CHECK_OFFSET(NotificationDescription, cue, 10);
XRT_CHECK_OFFSET(NotificationDescription, cue_index, 18);
XRT_CHECK_OFFSET(NotificationDescription, context, 22);
XRT_CHECK_SIZE(NotificationDescription, 26);

// A notification as the callback receives it; what follows the common part
// depends on the type.
struct Notification {
  be<uint8_t> type;
  be<int32_t> time_stamp;  // milliseconds
  be<uint32_t> context;
  union {
    struct {
      be<uint16_t> cue_index;
      be<uint32_t> sound_bank;
      be<uint32_t> cue;
    } cue;
    struct {
      be<uint32_t> wave_bank;
    } wave_bank;
    uint8_t room[64];
  };
};
XRT_CHECK_OFFSET(Notification, time_stamp, 1);
XRT_CHECK_OFFSET(Notification, context, 5);
XRT_CHECK_OFFSET(Notification, cue, 9);
XRT_CHECK_SIZE(Notification, 73);

// The engine's initialisation.
struct RuntimeParameters {
  be<uint32_t> look_ahead_time;
  be<uint32_t> global_settings;
  be<uint32_t> global_settings_size;
  be<uint32_t> global_settings_flags;
  be<uint32_t> global_settings_attributes;
  be<uint32_t> file_io[2];
  be<uint32_t> notification_callback;
  be<uint32_t> reserved[3];
};
XRT_CHECK_OFFSET(RuntimeParameters, notification_callback, 28);
XRT_CHECK_SIZE(RuntimeParameters, 44);

// Where a streaming wave bank lies.
struct StreamingParameters {
  be<uint32_t> file;
  be<uint32_t> offset;
  be<uint32_t> flags;
  be<uint16_t> packet_size;
  uint8_t pad[2];
};
XRT_CHECK_OFFSET(StreamingParameters, packet_size, 12);
XRT_CHECK_SIZE(StreamingParameters, 16);

inline constexpr uint32_t kCueNameLength = 255;

struct CueProperties {
  char friendly_name[kCueNameLength];
  be<uint32_t> interactive;
  be<uint16_t> variable_index_min;
  be<uint16_t> variable_index_max;
  be<uint16_t> variations;
  be<uint8_t> max_instances;
  be<uint8_t> current_instances;
};
XRT_CHECK_OFFSET(CueProperties, interactive, 255);
XRT_CHECK_SIZE(CueProperties, 267);

// The final mix's format (an extensible wave format).
struct MixFormat {
  be<uint16_t> format_tag;
  be<uint16_t> channels;
  be<uint32_t> samples_per_second;
  be<uint32_t> bytes_per_second;
  be<uint16_t> block_align;
  be<uint16_t> bits_per_sample;
  be<uint16_t> extra_size;
  be<uint16_t> valid_bits_per_sample;
  be<uint32_t> channel_mask;
  be<uint32_t> sub_format_data1;
  be<uint16_t> sub_format_data2;
  be<uint16_t> sub_format_data3;
  uint8_t sub_format_data4[8];
};
XRT_CHECK_OFFSET(MixFormat, channels, 2);
XRT_CHECK_OFFSET(MixFormat, sub_format_data1, 24);
XRT_CHECK_SIZE(MixFormat, 40);

}  // namespace xrt::audio::xact
