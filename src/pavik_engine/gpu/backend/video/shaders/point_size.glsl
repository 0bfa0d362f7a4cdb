// The clip-space half extent of a point sprite from the draw's shared
// constants: the default point width and height, the minimum and maximum
// point size at byte 1312 and the pixel-to-clip divisor at byte 1328.

layout(set = 7, binding = 0, std140) uniform PavikSharedConstants {
  uvec4 g_SharedWords[85];
};

float SharedFloat(uint offset) { return uintBitsToFloat(g_SharedWords[offset >> 4][(offset >> 2) & 3u]); }

vec2 PointHalfExtent(float pointSize, float w) {
  vec2 size = pointSize > 0.0 ? vec2(pointSize) : vec2(SharedFloat(1312u), SharedFloat(1316u));
  const float minimum = SharedFloat(1320u);
  const float maximum = SharedFloat(1324u);
  if (maximum > 0.0) size = min(size, vec2(maximum));
  size = max(size, vec2(minimum));
  return size / vec2(SharedFloat(1328u), SharedFloat(1332u)) * w;
}
