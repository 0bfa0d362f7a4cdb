// The draw's vertex record that the expansion shaders pass through: the
// position, then texcoord, color, normal, tangent and binormal (locations 0
// to 4), the point coordinate (5) and the point size (6).
#define VERTEX_RECORD_MEMBERS \
  vec4 texcoord;              \
  vec4 color;                 \
  vec4 normal;                \
  vec4 tangent;               \
  vec4 binormal;              \
  vec2 pointCoord;            \
  float pointSize;

struct Vertex {
  vec4 position;
  VERTEX_RECORD_MEMBERS
};

// a + u (b - a) + v (c - a), attribute by attribute: with (u, v) = (1, 1)
// the corner b + c - a opposite a.
Vertex Span(Vertex a, Vertex b, Vertex c, float u, float v) {
  Vertex r;
  r.position = a.position + u * (b.position - a.position) + v * (c.position - a.position);
  r.texcoord = a.texcoord + u * (b.texcoord - a.texcoord) + v * (c.texcoord - a.texcoord);
  r.color = a.color + u * (b.color - a.color) + v * (c.color - a.color);
  r.normal = a.normal + u * (b.normal - a.normal) + v * (c.normal - a.normal);
  r.tangent = a.tangent + u * (b.tangent - a.tangent) + v * (c.tangent - a.tangent);
  r.binormal = a.binormal + u * (b.binormal - a.binormal) + v * (c.binormal - a.binormal);
  r.pointCoord = a.pointCoord + u * (b.pointCoord - a.pointCoord) + v * (c.pointCoord - a.pointCoord);
  r.pointSize = a.pointSize + u * (b.pointSize - a.pointSize) + v * (c.pointSize - a.pointSize);
  return r;
}

// The corner of a rectangle's three vertices that holds the right angle:
// the one whose two edges have the smallest absolute dot product in screen
// space.
int RightAngleCorner(vec4 p0, vec4 p1, vec4 p2) {
  const vec2 s[3] = vec2[3](p0.xy / p0.w, p1.xy / p1.w, p2.xy / p2.w);
  float d[3];
  for (int i = 0; i < 3; ++i) d[i] = abs(dot(s[(i + 1) % 3] - s[i], s[(i + 2) % 3] - s[i]));
  if (d[1] < d[0] && d[1] <= d[2]) return 1;
  if (d[2] < d[0] && d[2] < d[1]) return 2;
  return 0;
}

#define READ_VERTEX(V, BLOCK, POSITION) \
  V.position = POSITION;                \
  V.texcoord = BLOCK.texcoord;          \
  V.color = BLOCK.color;                \
  V.normal = BLOCK.normal;              \
  V.tangent = BLOCK.tangent;            \
  V.binormal = BLOCK.binormal;          \
  V.pointCoord = BLOCK.pointCoord;      \
  V.pointSize = BLOCK.pointSize;

#define WRITE_VERTEX(BLOCK, V)     \
  BLOCK.texcoord = V.texcoord;     \
  BLOCK.color = V.color;           \
  BLOCK.normal = V.normal;         \
  BLOCK.tangent = V.tangent;       \
  BLOCK.binormal = V.binormal;     \
  BLOCK.pointCoord = V.pointCoord; \
  BLOCK.pointSize = V.pointSize;
