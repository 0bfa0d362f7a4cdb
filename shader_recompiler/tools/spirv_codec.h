#pragma once
// The compact form the shader cache stores SPIR-V in. A module is kept as
// variable-length numbers instead of 32-bit words: each instruction as its
// opcode, its word count and its operands, each at least one byte and at most
// five. Decoding gives back the encoded module word for word; the encoder can
// leave out the instructions that only carry debug information.
//
// The codec stands in for the smol-v library, which this build does not
// have, with the same three uses: the batch driver encodes each shader with
// the strip-debug flag (1), and the renderer and the package writer ask a
// stream for its decoded size and then decode it, with no flags. The byte
// format is this codec's own, so data encoded by smol-v does not decode here
// (its size query gives 0).

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace deridivevov {

// Encoder flag: drop OpSource, OpSourceContinued, OpSourceExtension, OpName,
// OpMemberName, OpLine, OpNoLine and OpModuleProcessed. OpString stays: a
// non-semantic instruction that is kept (a debug-printf format) may name it,
// and an unreferenced string is still a valid module.
constexpr uint32_t kEncodeStripDebugInfo = 1;

// Appends the encoded module to `out`. False, with `out` unchanged, when
// `spirv` is no SPIR-V module: not whole words, no 5-word header, the wrong
// magic number, or an instruction that claims 0 words or runs past the end.
bool EncodeSpirv(std::span<const uint8_t> spirv, std::vector<uint8_t>& out, uint32_t flags);

// The size in bytes of the module that `encoded` decodes to; 0 when it is
// not data of this form.
size_t DecodedSpirvSize(std::span<const uint8_t> encoded);

// Decodes into `out`, which must hold exactly DecodedSpirvSize bytes. False
// when the data is damaged (truncated, trailing bytes, numbers that do not
// fit, instructions that do not add up to the recorded size).
bool DecodeSpirv(std::span<const uint8_t> encoded, std::span<uint8_t> out);

}  // namespace deridivevov
