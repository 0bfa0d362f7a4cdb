#pragma once
// The game's Direct3D device record: 29,312 bytes of guest physical memory,
// big-endian, laid out as the guest library lays it out, because the game's
// own code keeps reading and writing it at these offsets. The renderer reads
// each draw's state from a copy of its first 12,888 bytes (the head).
//
// Named fields are the ones the host works with as a whole; the register
// shadows between 10,392 and 10,880 (and the few words elsewhere that the
// setters write by number) are reached through Word(offset), so the setters
// read like the register table they follow.

#include <cstdint>
#include <cstring>

#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "xrt/kit/be.h"
#include "xrt/kit/layout.h"

namespace pavik::gpu {

using xrt::kit::be;

inline constexpr uint32_t kDeviceRecordSize = 29312;
// The part of the record that a draw capture copies.
inline constexpr uint32_t kDeviceImageSize = 12888;
inline constexpr uint32_t kConstantAreaSize = 4096;
inline constexpr uint32_t kConstantArea0 = 1920;
inline constexpr uint32_t kConstantArea1 = 6016;
inline constexpr uint32_t kRenderStateCount = 101;
inline constexpr uint32_t kSamplerStateCount = 20;
inline constexpr uint32_t kSamplerCount = 26;
inline constexpr uint32_t kStreamCount = 16;
inline constexpr uint32_t kRenderTargetCount = 4;
inline constexpr uint32_t kConstantSlotCount = 52;

struct GuestDeviceState {
  be<uint64_t> dirty[5];  // 0, 1: constant groups; 2, 3, 4: register blocks
  be<uint64_t> flag_word;
  be<uint32_t> ring_write;
  be<uint32_t> ring_end;
  be<uint32_t> ring_threshold;
  be<uint32_t> reference_count;
  be<uint32_t> render_state_calls[kRenderStateCount];
  be<uint32_t> sampler_state_calls[kSamplerStateCount];
  be<uint32_t> render_state_calls_second[kRenderStateCount];
  be<uint32_t> sampler_state_calls_second[kSamplerStateCount];
  uint8_t unused_1032[120];
  be<uint32_t> fetch_constants[32][6];
  be<uint32_t> constants0[256][4];  // float bits
  be<uint32_t> constants1[256][4];
  // The 256 boolean constants, constant n in bit n % 32 of word n / 32. The
  // record's layout gives no place for them, although the draw path reads
  // them from the captured head; they are taken to follow the second
  // float-constant area directly.
  be<uint32_t> bool_constants[8];
  uint8_t unused_10144[224];
  be<uint32_t> surface_info;
  be<uint32_t> color_info0;
  be<uint32_t> depth_info;
  be<uint32_t> color_info123[3];
  be<uint32_t> register_words[122];  // 10392 to 10879; begins with the 52 slot words
  be<uint32_t> library_words[2];
  be<uint32_t> owner_thread;
  be<uint32_t> word_10892;
  be<uint32_t> fence_word_address;
  uint8_t unused_10900[8];
  be<uint32_t> next_fence;
  uint8_t unused_10912[4];
  be<uint32_t> mode_word;
  be<uint32_t> shader_register_split;
  uint8_t unused_10924[4];
  be<uint32_t> fence_at_swap;
  be<uint32_t> predication_words[2];
  uint8_t target_flags;
  uint8_t device_flags;
  uint8_t shader_flags;
  uint8_t target_format_flags;
  uint8_t unused_10944[1048];
  be<uint32_t> vertex_declaration;
  uint8_t unused_11996[4];
  be<uint32_t> words_12000[2];
  uint8_t declared_strides[kStreamCount];
  be<uint32_t> saved_blend_control;
  be<uint32_t> blend_flags;
  be<uint32_t> saved_render_states[12];  // 12032 to 12079
  uint8_t unused_12080[20];
  uint8_t saved_anisotropy[kSamplerCount];  // sampler state 9
  uint8_t saved_min_mip[kSamplerCount];     // sampler state 8
  uint8_t saved_max_mip[kSamplerCount];     // sampler state 13
  uint8_t sampler_flags[kSamplerCount];     // sampler states 10 to 12
  be<uint32_t> saved_target_formats[kRenderTargetCount];
  uint8_t unused_12220[143];
  uint8_t default_target_block;
  uint8_t unused_12364[4];
  uint8_t builtin_declaration[244];
  be<uint32_t> index_buffer;
  be<uint32_t> render_targets[kRenderTargetCount];
  be<uint32_t> depth_surface;
  be<uint32_t> vertex_buffers[kStreamCount];
  uint8_t unused_12700[4];
  uint8_t stream_strides[kStreamCount];
  be<uint32_t> textures[kSamplerCount];
  be<float> viewport[4];
  be<float> viewport_z[2];
  be<uint32_t> viewport_word;
  be<int32_t> scissor[4];
  be<uint32_t> pixel_shader;
  be<uint32_t> vertex_shader;
  uint8_t unused_12876[8];
  be<uint32_t> predication_state;
  be<uint32_t> predication_word;  // first word past the captured head
  be<uint32_t> predication_on;
  uint8_t unused_12896[8];
  be<uint32_t> default_targets[5];  // colour targets 0 to 3, depth surface
  be<uint32_t> tile_rect_count;
  be<int32_t> tile_rects[26][4];
  uint8_t unused_13344[4];
  be<uint32_t> default_surface_pitch;
  uint8_t unused_13352[4];
  be<uint32_t> default_width;
  be<uint32_t> default_height;
  uint8_t unused_13364[44];
  be<uint32_t> fence_hold;
  uint8_t unused_13412[240];
  be<uint32_t> saved_ring_pointer;
  uint8_t unused_13656[56];
  be<uint32_t> slot_counter;
  be<uint32_t> slot_release_flag;
  uint8_t unused_13720[4];
  be<uint32_t> recording;
  uint8_t unused_13728[24];
  be<uint32_t> presentation[31];
  uint8_t unused_13876[1156];
  be<uint32_t> default_depth_surface;
  be<uint32_t> front_buffer;
  be<uint32_t> default_render_target;
  uint8_t unused_15044[104];
  be<uint32_t> fence_at_swap_second;
  uint8_t critical_sections[2][28];
  uint8_t unused_15208[4];
  uint8_t gamma_ramp[1536];
  uint8_t unused_16748[4];
  // The routine the vertical-blank handler calls at every vertical blank,
  // 0 for none (D3DDevice_SetVerticalBlankCallback).
  be<uint32_t> vertical_blank_callback;
  uint8_t unused_16756[12];
  be<uint32_t> swap_counter;
  uint8_t unused_16772[7420];
  be<uint32_t> creation_flags;
  uint8_t unused_24196[4988];
  be<uint32_t> gpu_fence;
  uint8_t unused_29188[124];

  // The big-endian word at a byte offset of the record.
  uint32_t Word(uint32_t offset) const {
    uint32_t value;
    std::memcpy(&value, Bytes() + offset, 4);
    return xrt::ByteSwap(value);
  }
  void SetWord(uint32_t offset, uint32_t value) {
    value = xrt::ByteSwap(value);
    std::memcpy(Bytes() + offset, &value, 4);
  }
  // Sets one bit of a dirty mask with a store to the one byte that holds
  // it (the masks are big-endian, so bit b of a mask is in its byte 7 - b/8).
  void MarkDirtyBit(unsigned mask, unsigned bit) {
    Bytes()[8 * mask + 7 - bit / 8] |= static_cast<uint8_t>(1u << (bit % 8));
  }
  float Float(uint32_t offset) const;
  void SetFloat(uint32_t offset, float value);
  uint8_t* Bytes() { return reinterpret_cast<uint8_t*>(this); }
  const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
};

XRT_CHECK_OFFSET(GuestDeviceState, flag_word, 40);
XRT_CHECK_OFFSET(GuestDeviceState, ring_write, 48);
XRT_CHECK_OFFSET(GuestDeviceState, reference_count, 60);
XRT_CHECK_OFFSET(GuestDeviceState, render_state_calls, 64);
XRT_CHECK_OFFSET(GuestDeviceState, sampler_state_calls, 468);
XRT_CHECK_OFFSET(GuestDeviceState, render_state_calls_second, 548);
XRT_CHECK_OFFSET(GuestDeviceState, sampler_state_calls_second, 952);
XRT_CHECK_OFFSET(GuestDeviceState, fetch_constants, 1152);
XRT_CHECK_OFFSET(GuestDeviceState, constants0, kConstantArea0);
XRT_CHECK_OFFSET(GuestDeviceState, constants1, kConstantArea1);
XRT_CHECK_OFFSET(GuestDeviceState, bool_constants, 10112);
XRT_CHECK_OFFSET(GuestDeviceState, surface_info, 10368);
XRT_CHECK_OFFSET(GuestDeviceState, color_info0, 10372);
XRT_CHECK_OFFSET(GuestDeviceState, depth_info, 10376);
XRT_CHECK_OFFSET(GuestDeviceState, color_info123, 10380);
XRT_CHECK_OFFSET(GuestDeviceState, register_words, 10392);
XRT_CHECK_OFFSET(GuestDeviceState, library_words, 10880);
XRT_CHECK_OFFSET(GuestDeviceState, owner_thread, 10888);
XRT_CHECK_OFFSET(GuestDeviceState, fence_word_address, 10896);
XRT_CHECK_OFFSET(GuestDeviceState, next_fence, 10908);
XRT_CHECK_OFFSET(GuestDeviceState, mode_word, 10916);
XRT_CHECK_OFFSET(GuestDeviceState, shader_register_split, 10920);
XRT_CHECK_OFFSET(GuestDeviceState, fence_at_swap, 10928);
XRT_CHECK_OFFSET(GuestDeviceState, predication_words, 10932);
XRT_CHECK_OFFSET(GuestDeviceState, target_flags, 10940);
XRT_CHECK_OFFSET(GuestDeviceState, device_flags, 10941);
XRT_CHECK_OFFSET(GuestDeviceState, shader_flags, 10942);
XRT_CHECK_OFFSET(GuestDeviceState, target_format_flags, 10943);
XRT_CHECK_OFFSET(GuestDeviceState, vertex_declaration, 11992);
XRT_CHECK_OFFSET(GuestDeviceState, words_12000, 12000);
XRT_CHECK_OFFSET(GuestDeviceState, declared_strides, 12008);
XRT_CHECK_OFFSET(GuestDeviceState, saved_blend_control, 12024);
XRT_CHECK_OFFSET(GuestDeviceState, blend_flags, 12028);
XRT_CHECK_OFFSET(GuestDeviceState, saved_render_states, 12032);
XRT_CHECK_OFFSET(GuestDeviceState, saved_anisotropy, 12100);
XRT_CHECK_OFFSET(GuestDeviceState, saved_min_mip, 12126);
XRT_CHECK_OFFSET(GuestDeviceState, saved_max_mip, 12152);
XRT_CHECK_OFFSET(GuestDeviceState, sampler_flags, 12178);
XRT_CHECK_OFFSET(GuestDeviceState, saved_target_formats, 12204);
XRT_CHECK_OFFSET(GuestDeviceState, default_target_block, 12363);
XRT_CHECK_OFFSET(GuestDeviceState, builtin_declaration, 12368);
XRT_CHECK_OFFSET(GuestDeviceState, index_buffer, 12612);
XRT_CHECK_OFFSET(GuestDeviceState, render_targets, 12616);
XRT_CHECK_OFFSET(GuestDeviceState, depth_surface, 12632);
XRT_CHECK_OFFSET(GuestDeviceState, vertex_buffers, 12636);
XRT_CHECK_OFFSET(GuestDeviceState, stream_strides, 12704);
XRT_CHECK_OFFSET(GuestDeviceState, textures, 12720);
XRT_CHECK_OFFSET(GuestDeviceState, viewport, 12824);
XRT_CHECK_OFFSET(GuestDeviceState, viewport_z, 12840);
XRT_CHECK_OFFSET(GuestDeviceState, viewport_word, 12848);
XRT_CHECK_OFFSET(GuestDeviceState, scissor, 12852);
XRT_CHECK_OFFSET(GuestDeviceState, pixel_shader, 12868);
XRT_CHECK_OFFSET(GuestDeviceState, vertex_shader, 12872);
XRT_CHECK_OFFSET(GuestDeviceState, predication_state, 12884);
XRT_CHECK_OFFSET(GuestDeviceState, predication_word, kDeviceImageSize);
XRT_CHECK_OFFSET(GuestDeviceState, predication_on, 12892);
XRT_CHECK_OFFSET(GuestDeviceState, default_targets, 12904);
XRT_CHECK_OFFSET(GuestDeviceState, tile_rect_count, 12924);
XRT_CHECK_OFFSET(GuestDeviceState, tile_rects, 12928);
XRT_CHECK_OFFSET(GuestDeviceState, default_surface_pitch, 13348);
XRT_CHECK_OFFSET(GuestDeviceState, default_width, 13356);
XRT_CHECK_OFFSET(GuestDeviceState, default_height, 13360);
XRT_CHECK_OFFSET(GuestDeviceState, fence_hold, 13408);
XRT_CHECK_OFFSET(GuestDeviceState, saved_ring_pointer, 13652);
XRT_CHECK_OFFSET(GuestDeviceState, slot_counter, 13712);
XRT_CHECK_OFFSET(GuestDeviceState, slot_release_flag, 13716);
XRT_CHECK_OFFSET(GuestDeviceState, recording, 13724);
XRT_CHECK_OFFSET(GuestDeviceState, presentation, 13752);
XRT_CHECK_OFFSET(GuestDeviceState, default_depth_surface, 15032);
XRT_CHECK_OFFSET(GuestDeviceState, front_buffer, 15036);
XRT_CHECK_OFFSET(GuestDeviceState, default_render_target, 15040);
XRT_CHECK_OFFSET(GuestDeviceState, fence_at_swap_second, 15148);
XRT_CHECK_OFFSET(GuestDeviceState, critical_sections, 15152);
XRT_CHECK_OFFSET(GuestDeviceState, gamma_ramp, 15212);
XRT_CHECK_OFFSET(GuestDeviceState, vertical_blank_callback, 16752);
XRT_CHECK_OFFSET(GuestDeviceState, swap_counter, 16768);
XRT_CHECK_OFFSET(GuestDeviceState, creation_flags, 24192);
XRT_CHECK_OFFSET(GuestDeviceState, gpu_fence, 29184);
XRT_CHECK_SIZE(GuestDeviceState, kDeviceRecordSize);

// How every setter reaches the record: its guest address and its host
// location, null when the address is 0 (a setter then does nothing).
struct GuestDeviceRef {
  uint32_t address = 0;
  GuestDeviceState* host = nullptr;

  static GuestDeviceRef FromGuest(uint32_t address) {
    return {address, reinterpret_cast<GuestDeviceState*>(GuestToHost(address))};
  }
  // The same through the guest memory base a hook is called with, which
  // spares the hot setters the look-up of the active memory.
  static GuestDeviceRef FromGuest(uint32_t address, uint8_t* base) {
    return {address, address != 0 ? reinterpret_cast<GuestDeviceState*>(
                                         xrt::memory::TranslateVirtual(base, address))
                                   : nullptr};
  }
  explicit operator bool() const { return host != nullptr; }
  GuestDeviceState* operator->() const { return host; }
};

}  // namespace pavik::gpu
