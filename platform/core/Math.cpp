/*
 * These are the longer rotation and 4x4 matrix routines behind the inline value types: conversions
 * between quaternions, Euler angles and directions, interpolation, and building, combining,
 * applying and inverting transforms. They keep no state between calls, so order matters only in
 * how products are written. A quaternion goes into TRS with a position and a scale, the result can
 * be multiplied with a projection, and points then pass through MultiplyPoint. A zero direction or
 * a singular matrix yields the identity.
 */
#include "platform/core/Math.h"

namespace eng {

// Reads the angles from rotation matrix terms written out in quaternion components, which hold
// only at unit length, hence the normalising first.
Vector3 Quaternion::EulerAngles() const {
  // Inverse of Euler(): R = Ry * Rx * Rz.
  Quaternion q = Normalized();
  float sinx = 2.0f * (q.w * q.x - q.y * q.z);
  // Rounding can push the sine slightly past 1, where asin returns NaN.
  sinx = Mathf::Clamp(sinx, -1.0f, 1.0f);
  float ex = std::asin(sinx);
  float ey, ez;
  // Near a pitch of 90 or -90 degrees the y and z turns share one axis and both atan2 calls would
  // get arguments close to zero. The other branch gives the whole turn to y and sets z to 0: the
  // rotation is kept, though the angles may differ from those passed to Euler().
  if (std::fabs(sinx) < 0.99999f) {
    ey = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    ez = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  } else {
    ey = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    ez = 0;
  }
  // fmod keeps the sign of its argument, so a negative angle needs one more turn: -90 becomes 270.
  auto wrap = [](float d) {
    d = std::fmod(d, 360.0f);
    return d < 0 ? d + 360.0f : d;
  };
  return {wrap(ex * Mathf::Rad2Deg), wrap(ey * Mathf::Rad2Deg), wrap(ez * Mathf::Rad2Deg)};
}

// Builds perpendicular right, up and forward axes and converts that matrix to a quaternion.
// Forward (1,0,0) with the default up gives r = (0,0,-1), u = (0,1,0), trace 1 and so (0, 0.707,
// 0, 0.707), a quarter turn about y.
Quaternion Quaternion::LookRotation(Vector3 forward, Vector3 up) {
  Vector3 f = forward.Normalized();
  if (f.SqrMagnitude() < 1e-12f) return {};
  Vector3 r = Vector3::Cross(up, f).Normalized();
  // An up parallel to forward makes the cross product vanish, so z stands in for it; if forward
  // lies along z as well, x is already perpendicular.
  if (r.SqrMagnitude() < 1e-12f) r = Vector3::Cross(Vector3{0, 0, 1}, f).Normalized();
  if (r.SqrMagnitude() < 1e-12f) r = {1, 0, 0};
  Vector3 u = Vector3::Cross(f, r);
  // Rotation matrix with columns r, u, f.
  float m00 = r.x, m01 = u.x, m02 = f.x;
  float m10 = r.y, m11 = u.y, m12 = f.y;
  float m20 = r.z, m21 = u.z, m22 = f.z;
  float tr = m00 + m11 + m22;
  Quaternion q;
  // In each branch s is four times the component set to 0.25f * s. Picking the branch by the trace
  // or the largest diagonal entry keeps s well away from zero as a divisor.
  if (tr > 0) {
    float s = std::sqrt(tr + 1.0f) * 2;
    q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
  } else if (m00 > m11 && m00 > m22) {
    float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
    q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
  } else if (m11 > m22) {
    float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
    q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
  } else {
    float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
    q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
  }
  return q.Normalized();
}

// Weights both ends by sines of their share of the angle th; t outside 0 to 1 extrapolates. With d
// = 0 and t = 0.5 both weights are sin(45°) / 1 = 0.707.
Quaternion Quaternion::SlerpUnclamped(Quaternion a, Quaternion b, float t) {
  float d = Dot(a, b);
  if (d > 0.9995f || d < -0.9995f) {
    Quaternion r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                 a.w + (b.w - a.w) * t};
    return r.Normalized();
  }
  float th = std::acos(Mathf::Clamp(d, -1.0f, 1.0f));
  float s = std::sin(th);
  float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
  return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb,
                    a.w * wa + b.w * wb}
      .Normalized();
}

// Cross product and 1 + cosine are the sine and cosine of the half angle, both scaled alike, so
// normalising finishes the job without trigonometry. From x to y gives (0,0,1,1), normalised to a
// 90 degree turn about z.
Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
  float lf = from.Magnitude(), lt = to.Magnitude();
  if (lf < 1e-9f || lt < 1e-9f) return {};
  Vector3 a = from / lf, b = to / lt;
  float d = Vector3::Dot(a, b);
  if (d < -0.999999f) {
    Vector3 axis = Vector3::Cross({1, 0, 0}, a);
    // When `from` lies along x the first cross product is zero, and y is then certain to be
    // perpendicular.
    if (axis.SqrMagnitude() < 1e-6f) axis = Vector3::Cross({0, 1, 0}, a);
    return AngleAxis(180, axis);
  }
  Vector3 c = Vector3::Cross(a, b);
  return Quaternion{c.x, c.y, c.z, 1 + d}.Normalized();
}

Quaternion Quaternion::Slerp(Quaternion a, Quaternion b, float t) {
  t = Mathf::Clamp01(t);
  // A quaternion and its negation are the same rotation; a negative dot means the pair as given
  // would take the longer way round.
  if (Dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
  return SlerpUnclamped(a, b, t);
}

// Each of the first three columns is a scaled axis after rotation and the fourth is the
// translation, so a point is scaled, then rotated, then moved.
Matrix4x4 Matrix4x4::TRS(Vector3 t, Quaternion r, Vector3 s) {
  Matrix4x4 M;
  Vector3 cx = r * Vector3{s.x, 0, 0}, cy = r * Vector3{0, s.y, 0}, cz = r * Vector3{0, 0, s.z};
  M.m[0] = cx.x; M.m[1] = cx.y; M.m[2] = cx.z; M.m[3] = 0;
  M.m[4] = cy.x; M.m[5] = cy.y; M.m[6] = cy.z; M.m[7] = 0;
  M.m[8] = cz.x; M.m[9] = cz.y; M.m[10] = cz.z; M.m[11] = 0;
  M.m[12] = t.x; M.m[13] = t.y; M.m[14] = t.z; M.m[15] = 1;
  return M;
}

// Looks down negative z: after the divide z = -n lands on -1 and z = -f on 1. The planes must
// differ and aspect must not be zero.
Matrix4x4 Matrix4x4::Perspective(float fovYDeg, float aspect, float n, float f) {
  Matrix4x4 M;
  float t = 1.0f / std::tan(fovYDeg * Mathf::Deg2Rad * 0.5f);
  // A new matrix is the identity, and its 1 in m[15] would spoil w = -z.
  for (float& v : M.m) v = 0;
  M.m[0] = t / aspect;
  M.m[5] = t;
  M.m[10] = (f + n) / (n - f);
  M.m[11] = -1;
  M.m[14] = 2 * f * n / (n - f);
  return M;
}

// Relies on the identity defaults for the remaining entries. With l = 0 and r = 800, x = 0 maps to
// -1 and x = 800 to 1.
Matrix4x4 Matrix4x4::Ortho(float l, float r, float b, float t, float n, float f) {
  Matrix4x4 M;
  M.m[0] = 2 / (r - l);
  M.m[5] = 2 / (t - b);
  M.m[10] = -2 / (f - n);
  M.m[12] = -(r + l) / (r - l);
  M.m[13] = -(t + b) / (t - b);
  M.m[14] = -(f + n) / (f - n);
  return M;
}

// Column vectors are assumed, so A * B applies B first.
Matrix4x4 Matrix4x4::operator*(const Matrix4x4& o) const {
  Matrix4x4 R;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float s = 0;
      for (int k = 0; k < 4; ++k) s += m[k * 4 + r] * o.m[c * 4 + k];
      R.m[c * 4 + r] = s;
    }
  return R;
}

Vector3 Matrix4x4::MultiplyPoint(Vector3 p) const {
  float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
  float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
  float z = m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14];
  float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
  // Keeps a point on the plane w = 0 from dividing by zero.
  if (std::fabs(w) < 1e-12f) w = 1e-12f;
  return {x / w, y / w, z / w};
}

Vector3 Matrix4x4::MultiplyPoint3x4(Vector3 p) const {
  return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
          m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// Leaves out the translation column, so directions and offsets turn and scale but do not move.
Vector3 Matrix4x4::MultiplyVector(Vector3 v) const {
  return {m[0] * v.x + m[4] * v.y + m[8] * v.z, m[1] * v.x + m[5] * v.y + m[9] * v.z,
          m[2] * v.x + m[6] * v.y + m[10] * v.z};
}

// Divides the matrix of cofactors by the determinant. For a uniform scale of 2, inv[0] is 4 and
// det is 8, giving 0.5.
Matrix4x4 Matrix4x4::Inverse() const {
  const float* a = m;
  float inv[16];
  inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] + a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
  inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] - a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
  inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] + a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
  inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] - a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
  inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] - a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
  inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] + a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
  inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] - a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
  inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] + a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
  inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] + a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
  inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] - a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
  inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] + a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
  inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] - a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
  inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] - a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
  inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] + a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
  inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] - a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
  inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] + a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
  float det = a[0] * inv[0] + a[1] * inv[4] + a[2] * inv[8] + a[3] * inv[12];
  Matrix4x4 R;
  // R is still the identity here, so callers get no separate sign that the matrix had no usable
  // inverse. A uniform scale of 1e-7 already ends here, its determinant being 1e-21.
  if (std::fabs(det) < 1e-20f) return R;
  det = 1.0f / det;
  for (int i = 0; i < 16; ++i) R.m[i] = inv[i] * det;
  return R;
}

}  // namespace eng
