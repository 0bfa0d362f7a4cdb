#include "xrt/audio/xact/xma_decoder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "xrt/audio/xact/sound_log.h"
#include "xrt/base/logging.h"

namespace xrt::audio::xact {
namespace {

// The decoder takes the stream count from the wave format's extension: the
// number of streams (16-bit, little-endian) first, then the channel mask.
constexpr int kFormatExtensionSize = 34;
constexpr uint32_t kMaxFrameOffsetBits = (kXmaPacketSize - kXmaPacketHeaderSize) * 8;
constexpr uint32_t kMaxXmaChannels = 8;
// A packet header counts at most 63 frames starting in the packet, so a
// wave holds at most this many sample frames a packet.
constexpr uint64_t kMostFramesPerPacket = 63 * kXmaFrameSamples;

struct CodecContextFree {
  void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFree {
  void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFree {
  void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};

// The decoder's own messages would go to the program's standard error; a
// wave that doesn't decode is logged by the engine instead.
void QuietLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

// A header whose first frame would start past the packet's end is damaged.
// (An offset of the whole payload says that no frame starts here.)
bool PacketHeaderFits(std::span<const uint8_t> packet) {
  const uint32_t header = uint32_t{packet[0]} << 24 | uint32_t{packet[1]} << 16 | uint32_t{packet[2]} << 8 | packet[3];
  const uint32_t frame_offset_bits = (header >> 11) & 0x7FFF;
  return frame_offset_bits <= kMaxFrameOffsetBits;
}

int16_t ToSample(float value) {
  return static_cast<int16_t>(std::lrint(std::clamp(value * 32768.0f, -32768.0f, 32767.0f)));
}

std::unique_ptr<AVCodecContext, CodecContextFree> OpenDecoder(const WaveEntry& entry) {
  const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_XMA2);
  if (!codec) return nullptr;
  std::unique_ptr<AVCodecContext, CodecContextFree> context(avcodec_alloc_context3(codec));
  if (!context) return nullptr;
  av_channel_layout_default(&context->ch_layout, static_cast<int>(entry.channels));
  context->sample_rate = static_cast<int>(entry.sample_rate);
  context->block_align = kXmaPacketSize;
  context->extradata = static_cast<uint8_t*>(av_mallocz(kFormatExtensionSize + AV_INPUT_BUFFER_PADDING_SIZE));
  if (!context->extradata) return nullptr;
  context->extradata_size = kFormatExtensionSize;
  context->extradata[0] = static_cast<uint8_t>((entry.channels + 1) / 2);  // streams
  if (avcodec_open2(context.get(), codec, nullptr) < 0) return nullptr;
  return context;
}

// Appends what the decoder has ready; false when it reports an error.
bool ReceiveFrames(AVCodecContext* context, AVFrame* frame, uint32_t channels, std::vector<int16_t>& samples) {
  for (;;) {
    const int result = avcodec_receive_frame(context, frame);
    if (result == AVERROR(EAGAIN) || result == AVERROR_EOF) return true;
    if (result < 0) return false;
    if (frame->format != AV_SAMPLE_FMT_FLTP || frame->ch_layout.nb_channels != static_cast<int>(channels)) {
      return false;
    }
    const size_t first = samples.size();
    samples.resize(first + size_t{static_cast<uint32_t>(frame->nb_samples)} * channels);
    for (uint32_t c = 0; c < channels; ++c) {
      const auto* plane = reinterpret_cast<const float*>(frame->extended_data[c]);
      for (int i = 0; i < frame->nb_samples; ++i) {
        samples[first + size_t{static_cast<uint32_t>(i)} * channels + c] = ToSample(plane[i]);
      }
    }
    av_frame_unref(frame);
  }
}

}  // namespace

std::optional<std::vector<int16_t>> DecodeXma(const WaveEntry& entry, std::span<const uint8_t> data) {
  const uint32_t channels = entry.channels;
  const size_t packets = data.size() / kXmaPacketSize;
  if (channels == 0 || channels > kMaxXmaChannels || entry.sample_rate == 0 || packets == 0) {
    return std::nullopt;
  }
  // The wave is padded to its duration: one longer than its packets can
  // hold is damaged, and would size the samples by the entry alone.
  if (entry.duration > packets * kMostFramesPerPacket) {
    XRT_LOG_WARN(SoundLog(), "XMA wave refused: it claims {} sample frames, its {} packets hold at most {}",
                 entry.duration, packets, packets * kMostFramesPerPacket);
    return std::nullopt;
  }
  QuietLibrary();
  std::unique_ptr<AVCodecContext, CodecContextFree> context = OpenDecoder(entry);
  std::unique_ptr<AVPacket, PacketFree> packet(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFree> frame(av_frame_alloc());
  if (!context || !packet || !frame) return std::nullopt;

  std::vector<int16_t> samples;
  for (size_t p = 0; p < packets; ++p) {
    const std::span<const uint8_t> bytes = data.subspan(p * kXmaPacketSize, kXmaPacketSize);
    if (!PacketHeaderFits(bytes)) return std::nullopt;
    // The decoder reads ahead of the data: each packet gets its padding.
    if (av_new_packet(packet.get(), kXmaPacketSize) < 0) return std::nullopt;
    std::memcpy(packet->data, bytes.data(), kXmaPacketSize);
    const int sent = avcodec_send_packet(context.get(), packet.get());
    av_packet_unref(packet.get());
    if (sent < 0 || !ReceiveFrames(context.get(), frame.get(), channels, samples)) return std::nullopt;
  }
  if (avcodec_send_packet(context.get(), nullptr) < 0 ||
      !ReceiveFrames(context.get(), frame.get(), channels, samples)) {
    return std::nullopt;
  }
  if (entry.duration != 0) samples.resize(size_t{entry.duration} * channels);
  return samples;
}

}  // namespace xrt::audio::xact
