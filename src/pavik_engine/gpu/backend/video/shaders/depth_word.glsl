// The guest's depth-stencil word of a depth and a stencil value: depth as
// 24-bit unsigned normalised, or with param0 as the guest's 24-bit float
// (4-bit exponent biased by 15, 20-bit mantissa), above the 8 stencil bits.
// Target 0 receives the depth, target 1 the word's bytes from the lowest.

layout(location = 0) out float outDepth;
layout(location = 1) out vec4 outWord;

uint DepthBits(float d) {
  if (g_Push.param0 != 0.0) {
    const float c = clamp(d, 0.0, uintBitsToFloat(0x3FFFFFFFu));
    if (c < uintBitsToFloat(0x38800000u)) return uint(c * uintBitsToFloat(0x50800000u));
    const uint bits = floatBitsToUint(c);
    return (((bits >> 23) - 112u) << 20) | ((bits >> 3) & 0xFFFFFu);
  }
  // 1.0 x 16777215 + 0.5 rounds up to 2^24 in single precision.
  return min(uint(floor(clamp(d, 0.0, 1.0) * 16777215.0 + 0.5)), 0xFFFFFFu);
}

void WriteDepthWord(float d, uint stencil) {
  const uint word = (DepthBits(d) << 8) | (stencil & 0xFFu);
  outDepth = d;
  outWord = vec4(uvec4(word, word >> 8, word >> 16, word >> 24) & 0xFFu) / 255.0;
}
