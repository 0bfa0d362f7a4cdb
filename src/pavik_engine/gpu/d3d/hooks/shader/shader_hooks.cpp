/*
 * Takes guest calls through the registers: r3 to r6 carry the arguments, and the creating hooks
 * put the new record's address back in r3, or 0 on failure. The two register hooks first rebuild
 * the guest object in place, then share one routine that joins header and microcode into a
 * container, hashes it and queues the registration. Changes to the records the draw path looks up
 * are queued, so what a queued lambda needs from guest memory is read or computed beforehand.
 */
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_hooks.h"

// The shader hooks: the records' creation, and those that hand work to the
// render thread: binding a vertex shader with its declaration and stream
// words, and the register routines with which the game announces shader
// code it built itself.

#include <cstring>
#include <vector>

#include "src/pavik_engine/gpu/d3d/hooks/hook_arguments.h"
#include "src/pavik_engine/gpu/d3d/hooks/shader/shader_records.h"
#include "src/pavik_engine/gpu/guest/guest_memory.h"
#include "src/pavik_engine/gpu/guest/guest_records.h"
#include "src/pavik_engine/gpu/guest/pavik_log.h"
#include "src/pavik_engine/gpu/guest/render_link.h"
#include "src/pavik_engine/gpu/render/shader_library/shader_library.h"

namespace pavik::gpu {

namespace {

// Where the container header starts inside the game's object. The vertex offset is also where two
// binding passes end: 40 + 2 * 416 = 872.
constexpr uint32_t kVertexHeaderOffset = 872;
constexpr uint32_t kPixelHeaderOffset = 40;
constexpr uint32_t kBindingPassBytes = 416;

// Microcode addresses below the virtual ranges are GPU physical addresses.
uint8_t* MicrocodeToHost(uint32_t address) {
  return address < 0x20000000u ? PhysicalToHost(address) : GuestToHost(address);
}

uint32_t Word(uint32_t address) { return ReadGuestWord(address); }

}  // namespace

void D3DDevice_CreateVertexShader_hook(PPCContext& ctx, uint8_t*) {
  ctx.r3 = CreateShaderRecord(Arg(ctx.r3), 0);
}

void D3DDevice_CreatePixelShader_hook(PPCContext& ctx, uint8_t*) {
  ctx.r3 = CreateShaderRecord(Arg(ctx.r3), 1);
}

void D3DDevice_CreateVertexDeclaration_hook(PPCContext& ctx, uint8_t*) {
  ctx.r3 = CreateVertexDeclaration(Arg(ctx.r3));
}

void D3DVertexShader_Bind_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t shader = Arg(ctx.r3);
  const VertexDeclarationRecord* declaration = FindVertexDeclarationRecord(Arg(ctx.r5));
  if (declaration == nullptr) return;
  const uint32_t words = Arg(ctx.r6);
  // The lambda runs later, when the game may have destroyed the declaration or reused the stream
  // words, so both are copied now. Without a word list each used stream gets 0.
  auto copy = std::make_shared<const VertexDeclarationRecord>(*declaration);
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  for (const GuestVertexElement& element : declaration->elements) {
    const uint32_t stream = element.stream;
    if (stream < kVertexStreamCount) {
      pairs.emplace_back(stream, words != 0 ? Word(words + 4 * stream) : 0);
    }
  }
  render_thread::QueueLocked([shader, copy, pairs = std::move(pairs)] {
    ShaderRecord* record = LookupShaderRecord(shader, 0);
    if (record == nullptr) return;
    record->bound_declaration = std::make_unique<VertexDeclarationRecord>(*copy);
    for (const auto& [stream, word] : pairs) record->stream_words[stream] = word;
  });
}

void XGRegisterVertexShader_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t object = Arg(ctx.r3);
  const uint32_t microcode = Arg(ctx.r4);
  if (object == 0) return;
  // Clears from byte 8 up to the header at 872. The header itself must survive, since the binding
  // tables and the container sizes are read from it below.
  std::memset(GuestToHost(object + 8), 0, kVertexHeaderOffset - 8);
  WriteGuestWord(object + 32, microcode);
  WriteGuestWord(object, 0x00000006);
  WriteGuestWord(object + 4, 1);
  WriteGuestWord(object + 20, 0xFFFF0000u);
  // The binding tables: one pass, two when the header's bit 5 says so.
  const uint32_t passes = (Word(object + kVertexHeaderOffset) & 0x20) ? 2 : 1;
  for (uint32_t p = 0; p < passes; ++p) {
    // The offsets in x count from the header, so 896 is header + 24. With x = 64, n comes from
    // object + 964, and a word of 4 at object + 960 puts the list at object + 988.
    const uint32_t x = Word(object + 896 + 8 * p);
    const uint32_t n = Word(object + 900 + x);
    if (n != 0) {
      const uint32_t table = Word(object + kVertexHeaderOffset + x) + microcode;
      const uint32_t list = object + 908 + x + 4 * Word(object + 896 + x);
      uint8_t* destination = GuestToHost(object + 68 + kBindingPassBytes * p);
      for (uint32_t i = 0; i < n; ++i, destination += 12) {
        // The low 12 bits pick a 12-byte entry: index 5 lies 60 bytes into the table. The bytes
        // are moved unswapped, and a null source leaves its slot zeroed while later entries keep
        // their places.
        const uint8_t* source = MicrocodeToHost(table + 12 * (Word(list + 4 * i) & 0xFFF));
        if (source != nullptr && source != destination) std::memmove(destination, source, 12);
      }
    }
    WriteGuestWord(object + 40 + kBindingPassBytes * p, 0xFFFFFFFFu);
  }
  RegisterGuestShader(object, microcode, 0);
}

void XGRegisterPixelShader_hook(PPCContext& ctx, uint8_t*) {
  const uint32_t object = Arg(ctx.r3);
  const uint32_t microcode = Arg(ctx.r4);
  if (object == 0) return;
  std::memset(GuestToHost(object + 8), 0, kPixelHeaderOffset - 8);
  WriteGuestWord(object, 0x00000007);
  WriteGuestWord(object + 4, 1);
  WriteGuestWord(object + 20, 0xFFFF0000u);
  WriteGuestWord(object + 24, microcode);
  RegisterGuestShader(object, microcode, 1);
}

void RegisterGuestShader(uint32_t object, uint32_t microcode, uint32_t kind) {
  const uint32_t header_address = object + (kind == 1 ? kPixelHeaderOffset : kVertexHeaderOffset);
  const uint8_t* header = GuestToHost(header_address);
  const uint8_t* code = MicrocodeToHost(microcode);
  if (header == nullptr || code == nullptr) return;
  uint32_t header_size = 0;
  uint32_t microcode_size = 0;
  const uint32_t flags = Word(header_address);
  // Bit 0 of the flags must be 1 for a vertex shader and 0 for a pixel shader.
  if (!ShaderContainerSizes(header, header_size, microcode_size) ||
      (flags & 1) != (kind == 0 ? 1u : 0u)) {
    PAVIK_LOG_ERROR("XGRegister{}Shader {:08X}: no shader container at {:08X} (flags {:08X})",
                    ShaderKindName(kind), object, header_address, flags);
    return;
  }
  // Header and microcode lie apart in guest memory, but the hash takes one contiguous container,
  // as CreateShaderRecord gets it from the game.
  std::vector<uint8_t> container(header_size + microcode_size);
  std::memcpy(container.data(), header, header_size);
  std::memcpy(container.data() + header_size, code, microcode_size);
  const uint64_t hash = HashShaderContainer(container.data());
  // Called only for its capture of unknown shaders; the entry is looked up again by hash when the
  // queued registration runs.
  FindBuiltInShader(container.data(), kind, hash);
  render_thread::QueueLocked(
      [object, kind, hash] { RegisterShaderRecordLocked(object, kind, hash); });
}

}  // namespace pavik::gpu
