// The engine's matrix and vector routines. Every operation rounds to single
// precision; a product added to a value is one fused multiply-add, and a
// three-term dot product is one rounded product followed by two of them.

#include "generated/default/math/matrix.h"

#include <cmath>

#include "xrt/kit/numeric.h"

namespace orvane::main_image {
namespace {

struct HostVec3 {
  float x, y, z;
};

HostVec3 Load(gp<Vec3> v) { return {v->x, v->y, v->z}; }
void Store(gp<Vec3> v, const HostVec3& value) {
  v->x = value.x;
  v->y = value.y;
  v->z = value.z;
}

float Dot(float a0, float b0, float a1, float b1, float a2, float b2) {
  return FusedMulAdd(a2, b2, FusedMulAdd(a1, b1, a0 * b0));
}
float Dot(const HostVec3& a, const HostVec3& b) { return Dot(a.x, b.x, a.y, b.y, a.z, b.z); }

// Each component is the first product less the rounded second, fused.
HostVec3 Cross(const HostVec3& a, const HostVec3& b) {
  return {FusedMulAdd(a.y, b.z, -(a.z * b.y)), FusedMulAdd(a.z, b.x, -(a.x * b.z)),
          FusedMulAdd(a.x, b.y, -(a.y * b.x))};
}

// Multiplies by the rounded reciprocal of the length; a zero vector gives
// non-finite components, as it does in the game.
HostVec3 Normalized(GuestContext& c, const HostVec3& v) {
  const float r = ImageFloat(c, sym::OneFloat) / std::sqrt(Dot(v, v));
  return {v.x * r, v.y * r, v.z * r};
}

void MatrixIdentity(GuestContext& c, gp<Matrix3x4> out) { WriteIdentity(c, *out); }

void MatrixCopy(GuestContext&, gp<Matrix3x4> src, gp<Matrix3x4> dst) { *dst = *src; }

void MatrixRotationSinCos(GuestContext& c, gp<Matrix3x4> out, float s, float co) {
  const float zero = ImageFloat(c, sym::ZeroFloat);
  const float one = ImageFloat(c, sym::OneFloat);
  const float rows[3][4] = {{co, -s, zero, zero}, {s, co, zero, zero}, {zero, zero, one, zero}};
  for (uint32_t i = 0; i < 3; ++i) {
    for (uint32_t k = 0; k < 4; ++k) out->m[i][k] = rows[i][k];
  }
}

void MatrixRotation(GuestContext& c, gp<Matrix3x4> out, float angle) {
  const float s = Single(c.Call<double>(sym::sin, static_cast<double>(angle)));
  const float co = Single(c.Call<double>(sym::cos, static_cast<double>(angle)));
  MatrixRotationSinCos(c, out, s, co);
}

void MatrixResetRotation(GuestContext& c, gp<Matrix3x4> out) {
  MatrixRotation(c, out, ImageFloat(c, sym::ZeroFloat));
}

// The translation column is scaled with the rest of the first two rows.
void MatrixScale2D(GuestContext&, gp<Matrix3x4> src, gp<Matrix3x4> dst, float sx, float sy) {
  for (uint32_t k = 0; k < 4; ++k) {
    dst->m[0][k] = src->m[0][k] * sx;
    dst->m[1][k] = src->m[1][k] * sy;
    dst->m[2][k] = src->m[2][k].get();
  }
}

void MatrixTranslate2D(GuestContext&, gp<Matrix3x4> src, gp<Matrix3x4> dst, float tx, float ty) {
  if (src != dst) {
    for (uint32_t i = 0; i < 3; ++i) {
      for (uint32_t k = 0; k < 3; ++k) dst->m[i][k] = src->m[i][k].get();
    }
  }
  dst->m[0][3] = src->m[0][3] + tx;
  dst->m[1][3] = src->m[1][3] + ty;
  dst->m[2][3] = src->m[2][3].get();
}

// Built in a temporary, so that out may be a or b; a's translation is added
// last with a plain sum.
void MatrixMultiply3x4(GuestContext&, gp<Matrix3x4> a, gp<Matrix3x4> b, gp<Matrix3x4> out) {
  Matrix3x4 product;
  for (uint32_t i = 0; i < 3; ++i) {
    for (uint32_t j = 0; j < 4; ++j) {
      product.m[i][j] = Dot(a->m[i][0], b->m[0][j], a->m[i][1], b->m[1][j], a->m[i][2], b->m[2][j]);
    }
    product.m[i][3] = product.m[i][3] + a->m[i][3];
  }
  *out = product;
}

// The view of a camera at eye looking at `at`: z points from the target to
// the eye, x is up x z, y is z x x (not normalised).
void MatrixLookAt(GuestContext& c, gp<Matrix3x4> out, gp<Vec3> eye, gp<Vec3> up, gp<Vec3> at) {
  const HostVec3 e = Load(eye);
  const HostVec3 target = Load(at);
  const HostVec3 z = Normalized(c, {e.x - target.x, e.y - target.y, e.z - target.z});
  const HostVec3 x = Normalized(c, Cross(Load(up), z));
  const HostVec3 y = Cross(z, x);

  const HostVec3 rows[3] = {x, y, z};
  for (uint32_t i = 0; i < 3; ++i) {
    out->m[i][0] = rows[i].x;
    out->m[i][1] = rows[i].y;
    out->m[i][2] = rows[i].z;
    out->m[i][3] = -Dot(rows[i], e);
  }
}

// Both inputs are read before the first store, so out may be a or b.
void Vec3Cross(GuestContext&, gp<Vec3> a, gp<Vec3> b, gp<Vec3> out) { Store(out, Cross(Load(a), Load(b))); }

void Vec3Normalize(GuestContext& c, gp<Vec3> src, gp<Vec3> dst) { Store(dst, Normalized(c, Load(src))); }

}  // namespace

XRT_GUEST_ROUTINE(sym::MatrixIdentity, MatrixIdentity);
XRT_GUEST_ROUTINE(sym::MatrixCopy, MatrixCopy);
XRT_GUEST_ROUTINE(sym::MatrixRotationSinCos, MatrixRotationSinCos);
XRT_GUEST_ROUTINE(sym::MatrixRotation, MatrixRotation);
XRT_GUEST_ROUTINE(sym::MatrixResetRotation, MatrixResetRotation);
XRT_GUEST_ROUTINE(sym::MatrixScale2D, MatrixScale2D);
XRT_GUEST_ROUTINE(sym::MatrixTranslate2D, MatrixTranslate2D);
XRT_GUEST_ROUTINE(sym::MatrixMultiply3x4, MatrixMultiply3x4);
XRT_GUEST_ROUTINE(sym::MatrixLookAt, MatrixLookAt);
XRT_GUEST_ROUTINE(sym::Vec3Cross, Vec3Cross);
XRT_GUEST_ROUTINE(sym::Vec3Normalize, Vec3Normalize);

}  // namespace orvane::main_image
