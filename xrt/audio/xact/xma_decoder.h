#pragma once
// The console's XMA wave data, decoded through libavcodec's XMA2 decoder.
// The data is a run of 2048-byte packets, each a 4-byte header (frames
// starting in the packet: 6 bits; bit offset of the first frame start after
// the header: 15 bits; 3 reserved bits; packets of other streams to skip
// before this stream's next one: 8 bits) and the frames' bits, which run on
// from packet to packet. Each frame holds 512 samples of one stream (one or
// two channels); a wave of more channels interleaves several streams'
// packets.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "xrt/audio/xact/wave_bank_file.h"

namespace xrt::audio::xact {

inline constexpr uint32_t kXmaPacketSize = 2048;
inline constexpr uint32_t kXmaPacketHeaderSize = 4;
inline constexpr uint32_t kXmaFrameSamples = 512;

// The wave's samples, interleaved by channel: `entry.duration` frames (all
// the decoder gives when the duration is 0), silence where the decoder gives
// fewer. nullopt when a packet header or a frame doesn't decode, or when the
// duration is longer than the packets can hold (63 frames a packet); a
// trailing part of a packet is left out.
std::optional<std::vector<int16_t>> DecodeXma(const WaveEntry& entry, std::span<const uint8_t> data);

}  // namespace xrt::audio::xact
