#version 450
// Guest vertex streams converted on the GPU, element by element, exactly as
// the CPU stream converter does: one invocation per vertex and element.
// g_Buffers[source] holds the guest words, g_Buffers[2] receives the host
// vertices. Each element is two words (A, B) of the push block:
//   A bits 0-7 guest offset in words, 8-15 host offset in words, 16-17 endian
//     mode, 18 decode into four floats, 19-21 words to copy;
//   B bits 0-5 guest vertex format, 8 signed, 9 integer, 10-21 the selectors
//     of output x, y, z, w (0-3 X-W, 4 zero, 5 one, 6 and 7 zero).

layout(local_size_x = 64, local_size_y = 1, local_size_z = 1) in;

layout(set = 0, binding = 0, std430) buffer Words {
  uint words[];
} g_Buffers[3];

layout(push_constant, std430) uniform StreamConvertPush {
  uint source;
  uint sourceOffset;
  uint destOffset;
  uint vertices;
  uint guestStrideWords;
  uint hostStrideWords;
  uint elementCount;
  uint pad;
  uvec4 elements[4];
} push;

uint ReadSource(uint index) {
  if (push.source == 0u) return g_Buffers[0].words[index];
  if (push.source == 1u) return g_Buffers[1].words[index];
  return g_Buffers[2].words[index];
}

uint Swap(uint v, uint mode) {
  if (mode == 1u) return ((v & 0x00FF00FFu) << 8) | ((v >> 8) & 0x00FF00FFu);
  if (mode == 2u) return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
  if (mode == 3u) return (v >> 16) | (v << 16);
  return v;
}

// One field of `bits` bits at `offset`: unsigned values times `unsignedScale`,
// signed ones (sign-extended) times `signedScale` and at least -1; integers
// as they are.
float Field(uint w, int offset, int bits, bool isSigned, bool isInteger, float unsignedScale, float signedScale) {
  if (isSigned) {
    float v = float(bitfieldExtract(int(w), offset, bits));
    return isInteger ? v : max(v * signedScale, -1.0);
  }
  float v = float(bitfieldExtract(w, offset, bits));
  return isInteger ? v : v * unsignedScale;
}

// IEEE 754 half precision to single precision, exactly.
float HalfToFloat(uint bits) {
  uint sign = (bits & 0x8000u) << 16;
  uint exponent = (bits >> 10) & 31u;
  uint mantissa = bits & 1023u;
  if (exponent == 31u) return uintBitsToFloat(sign | 0x7F800000u | (mantissa << 13));
  if (exponent != 0u) return uintBitsToFloat(sign | ((exponent + 112u) << 23) | (mantissa << 13));
  float value = float(mantissa) * (1.0 / 16777216.0);
  return sign != 0u ? -value : value;
}

uint WordCount(uint format) {
  if (format == 26u || format == 32u || format == 34u || format == 37u) return 2u;
  if (format == 57u) return 3u;
  if (format == 35u || format == 38u) return 4u;
  return 1u;
}

void main() {
  uint count = push.elementCount;
  uint invocation = gl_GlobalInvocationID.x;
  if (count == 0u || invocation >= push.vertices * count) return;
  uint vertex = invocation / count;
  uint element = invocation % count;
  uvec4 block = push.elements[element / 2u];
  uint a = (element & 1u) == 0u ? block.x : block.z;
  uint b = (element & 1u) == 0u ? block.y : block.w;

  uint mode = (a >> 16) & 3u;
  uint source = push.sourceOffset / 4u + vertex * push.guestStrideWords + (a & 0xFFu);
  uint dest = push.destOffset / 4u + vertex * push.hostStrideWords + ((a >> 8) & 0xFFu);

  if (((a >> 18) & 1u) == 0u) {
    uint words = (a >> 19) & 7u;
    for (uint k = 0u; k < words; ++k) g_Buffers[2].words[dest + k] = Swap(ReadSource(source + k), mode);
    return;
  }

  uint format = b & 63u;
  bool s = ((b >> 8) & 1u) != 0u;
  bool n = ((b >> 9) & 1u) != 0u;
  uint w[4] = uint[4](0u, 0u, 0u, 0u);
  uint wordCount = WordCount(format);
  for (uint k = 0u; k < wordCount; ++k) w[k] = Swap(ReadSource(source + k), mode);

  // X, Y, Z, W, then the constants 0 and 1.
  float c[6] = float[6](0.0, 0.0, 0.0, 1.0, 0.0, 1.0);
  if (format == 6u) {
    for (int i = 0; i < 4; ++i) c[i] = Field(w[0], 8 * i, 8, s, n, 1.0 / 255.0, 1.0 / 127.0);
  } else if (format == 7u) {
    for (int i = 0; i < 3; ++i) c[i] = Field(w[0], 10 * i, 10, s, n, 1.0 / 1023.0, 1.0 / 511.0);
    if (s) {
      float v = float(bitfieldExtract(int(w[0]), 30, 2));
      c[3] = n ? v : max(v, -1.0);
    } else {
      c[3] = Field(w[0], 30, 2, false, n, 1.0 / 3.0, 0.0);
    }
  } else if (format == 16u) {
    c[0] = Field(w[0], 0, 11, s, n, 1.0 / 2047.0, 1.0 / 1023.0);
    c[1] = Field(w[0], 11, 11, s, n, 1.0 / 2047.0, 1.0 / 1023.0);
    c[2] = Field(w[0], 22, 10, s, n, 1.0 / 1023.0, 1.0 / 511.0);
  } else if (format == 17u) {
    c[0] = Field(w[0], 0, 10, s, n, 1.0 / 1023.0, 1.0 / 511.0);
    c[1] = Field(w[0], 10, 11, s, n, 1.0 / 2047.0, 1.0 / 1023.0);
    c[2] = Field(w[0], 21, 11, s, n, 1.0 / 2047.0, 1.0 / 1023.0);
  } else if (format == 25u || format == 26u) {
    int fields = format == 25u ? 2 : 4;
    for (int i = 0; i < fields; ++i) c[i] = Field(w[i / 2], 16 * (i % 2), 16, s, n, 1.0 / 65535.0, 1.0 / 32767.0);
  } else if (format == 33u || format == 34u || format == 35u) {
    for (uint i = 0u; i < wordCount; ++i) {
      if (s) {
        float v = float(int(w[i]));
        c[i] = n ? v : max(v * (1.0 / 2147483648.0), -1.0);
      } else {
        c[i] = n ? float(w[i]) : float(w[i]) * (1.0 / 4294967296.0);
      }
    }
  } else if (format == 31u || format == 32u) {
    uint fields = format == 31u ? 2u : 4u;
    for (uint i = 0u; i < fields; ++i) c[i] = HalfToFloat((w[i / 2u] >> (16u * (i % 2u))) & 0xFFFFu);
  } else if (format == 36u || format == 37u || format == 38u || format == 57u) {
    for (uint i = 0u; i < wordCount; ++i) c[i] = uintBitsToFloat(w[i]);
  }

  for (uint i = 0u; i < 4u; ++i) {
    uint selector = (b >> (10u + 3u * i)) & 7u;
    g_Buffers[2].words[dest + i] = floatBitsToUint(selector < 6u ? c[selector] : 0.0);
  }
}
