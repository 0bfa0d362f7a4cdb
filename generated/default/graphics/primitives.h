#pragma once
// The 2-D primitives of the draw target: textured quads, coloured quads and
// triangles and filled ellipses, each drawn as one triangle fan from
// vertices built in guest memory.

#include "generated/default/engine/task_group.h"
#include "generated/default/graphics/draw_target.h"

namespace orvane::main_image {

struct Vertex2D {
  be<float> x;
  be<float> y;
  be<float> z;
  be<uint32_t> colour;  // 0xAARRGGBB
  be<float> u;
  be<float> v;
};
XRT_CHECK_OFFSET(Vertex2D, colour, 0x0C);
XRT_CHECK_OFFSET(Vertex2D, u, 0x10);
XRT_CHECK_SIZE(Vertex2D, 24);

struct Corner2D {
  be<float> x;
  be<float> y;
  be<uint32_t> colour;  // 0xAARRGGBB
};
XRT_CHECK_SIZE(Corner2D, 12);

// Corners top-left, top-right, bottom-right, bottom-left.
struct TexturedQuad {
  be_gp<TextureRecord> texture;
  be<uint32_t> mode;  // low three bits: blend mode; 2 draws subtractively
  be<float> width;
  be<float> height;
  be<float> left;
  be<float> top;
  Corner2D corners[4];
};
XRT_CHECK_OFFSET(TexturedQuad, width, 0x08);
XRT_CHECK_OFFSET(TexturedQuad, left, 0x10);
XRT_CHECK_OFFSET(TexturedQuad, corners, 0x18);
XRT_CHECK_SIZE(TexturedQuad, 72);

struct ColorQuad {
  be<uint32_t> mode;
  Corner2D corners[4];  // in fan order
};
XRT_CHECK_SIZE(ColorQuad, 52);

struct ColorTriangle {
  be<uint32_t> mode;
  Corner2D corners[3];
};
XRT_CHECK_SIZE(ColorTriangle, 40);

struct EllipseShape {
  be<uint32_t> mode;
  be<float> left;
  be<float> top;
  be<float> right;
  be<float> bottom;
  be<uint32_t> colour;  // 0xAARRGGBB
  be<uint32_t> segments;
};
XRT_CHECK_OFFSET(EllipseShape, colour, 0x14);
XRT_CHECK_OFFSET(EllipseShape, segments, 0x18);
XRT_CHECK_SIZE(EllipseShape, 28);

// The engine's colour word 0xRRGGBBAA as a vertex colour 0xAARRGGBB.
inline uint32_t VertexColour(uint32_t rgba) { return rgba >> 8 | rgba << 24; }

void DrawColorTriangle(GuestContext& c, gp<DrawTarget> dt, gp<ColorTriangle> tri);
void DrawTexturedQuad(GuestContext& c, gp<DrawTarget> dt, gp<TexturedQuad> q);

// Rectangles and ellipses from corner p0 to corner p1, in the engine's
// colour word 0xRRGGBBAA, drawn with the draw context's draw target.
void FillRect(GuestContext& c, ByValue<Vec2> p0, ByValue<Vec2> p1, uint32_t rgba);
void FillEllipse(GuestContext& c, ByValue<Vec2> p0, ByValue<Vec2> p1, uint32_t rgba);

}  // namespace orvane::main_image
