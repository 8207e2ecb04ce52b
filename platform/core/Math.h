/*
 * Supplies the vector, quaternion, colour and matrix values that geometry code passes around, with
 * the short operations inline. All are plain copyable values whose operators return new results,
 * apart from the compound assignments. Quaternions are built from axis and angle or from Euler
 * angles, combined by multiplication and applied to vectors with the same operator. Products read
 * from right to left: in a * b the turn b happens first. Results are not renormalised by
 * multiplication, so call Normalized() after long chains.
 */
#pragma once
// Small value types for positions, rotations and colours. Angles in degrees at the API, like the
// scene data; quaternions are (x, y, z, w) with w the scalar part.
#include <cmath>
#include <algorithm>

namespace eng {

// Division does not check for zero, and equality compares the floats exactly; use
// Mathf::Approximately per component where rounding matters.
struct Vector2 {
  float x = 0, y = 0;
  constexpr Vector2() = default;
  constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}
  Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
  Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
  Vector2 operator*(float s) const { return {x * s, y * s}; }
  Vector2 operator/(float s) const { return {x / s, y / s}; }
  Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
  Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
  bool operator==(const Vector2&) const = default;
  float Magnitude() const { return std::sqrt(x * x + y * y); }
  static float Distance(Vector2 a, Vector2 b) { return (a - b).Magnitude(); }
  // t is not clamped, unlike Mathf::Lerp: t = 2 lands as far beyond b as b is from a.
  static Vector2 Lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * t; }
};

struct Vector3 {
  float x = 0, y = 0, z = 0;
  constexpr Vector3() = default;
  constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
  Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  Vector3 operator-() const { return {-x, -y, -z}; }
  Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
  Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
  Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
  bool operator==(const Vector3&) const = default;
  // An index other than 0 or 1 reads z; there is no range check.
  float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
  // Saves the square root where lengths are merely compared or tested against a threshold, which
  // must then be squared too.
  float SqrMagnitude() const { return x * x + y * y + z * z; }
  float Magnitude() const { return std::sqrt(SqrMagnitude()); }
  // Lengths up to 1e-6 give the zero vector instead of a division by almost nothing, so callers
  // that need a direction must test the result, as LookRotation does.
  Vector3 Normalized() const {
    float m = Magnitude();
    return m > 1e-6f ? *this / m : Vector3{};
  }
  static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
  // The order of arguments sets the sign: x cross y is z, y cross x is -z.
  static Vector3 Cross(Vector3 a, Vector3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
  }
  static Vector3 Scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  static float Distance(Vector3 a, Vector3 b) { return (a - b).Magnitude(); }
  static Vector3 Lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
  // Never overshoots for a non-negative maxDelta: from 0 towards 10 on x, a step of 3 gives 3 and
  // a step of 12 gives exactly 10. The second test avoids dividing by a tiny distance.
  static Vector3 MoveTowards(Vector3 cur, Vector3 target, float maxDelta) {
    Vector3 d = target - cur;
    float m = d.Magnitude();
    if (m <= maxDelta || m < 1e-9f) return target;
    return cur + d / m * maxDelta;
  }
  static constexpr Vector3 zero() { return {0, 0, 0}; }
  static constexpr Vector3 one() { return {1, 1, 1}; }
  static constexpr Vector3 up() { return {0, 1, 0}; }
  static constexpr Vector3 forward() { return {0, 0, 1}; }
  static constexpr Vector3 right() { return {1, 0, 0}; }
};
inline Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Quaternion {
  // The default is the identity, no rotation, not four zeros.
  float x = 0, y = 0, z = 0, w = 1;
  constexpr Quaternion() = default;
  constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
  static constexpr Quaternion identity() { return {}; }
  bool operator==(const Quaternion&) const = default;

  // Not commutative: the right-hand rotation is applied first, which Euler() below depends on.
  Quaternion operator*(const Quaternion& q) const {
    return {w * q.x + x * q.w + y * q.z - z * q.y, w * q.y + y * q.w + z * q.x - x * q.z,
            w * q.z + z * q.w + x * q.y - y * q.x, w * q.w - x * q.x - y * q.y - z * q.z};
  }
  // Expands q * v * inverse(q) into two cross products, cheaper than two quaternion products. It
  // holds for unit quaternions only; other lengths distort the vector.
  Vector3 operator*(Vector3 v) const {
    Vector3 u{x, y, z};
    Vector3 t = Vector3::Cross(u, v) * 2.0f;
    return v + t * w + Vector3::Cross(u, t);
  }
  // Dividing by the squared length makes this a true inverse at any length, not just for unit
  // quaternions. Near zero length it returns the identity.
  Quaternion Inverse() const {
    float n = x * x + y * y + z * z + w * w;
    if (n < 1e-12f) return {};
    return {-x / n, -y / n, -z / n, w / n};
  }
  Quaternion Normalized() const {
    float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f) return {};
    return {x / n, y / n, z / n, w / n};
  }
  static float Dot(const Quaternion& a, const Quaternion& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
  }
  // The absolute value treats q and -q as the same rotation, and min keeps rounding from handing
  // acos more than 1. Angles under about 0.16 degrees come back as 0.
  static float Angle(const Quaternion& a, const Quaternion& b) {
    float d = std::min(std::fabs(Dot(a.Normalized(), b.Normalized())), 1.0f);
    return d > 0.999999f ? 0.0f : std::acos(d) * 2.0f * 57.29578f;
  }
  // The factor turns degrees into half the angle in radians, as quaternions need: 90 gives h =
  // 0.785 and sine and cosine 0.707. The axis may have any length above 1e-6.
  static Quaternion AngleAxis(float degrees, Vector3 axis) {
    Vector3 a = axis.Normalized();
    float h = degrees * 0.0087266463f;
    float s = std::sin(h);
    return {a.x * s, a.y * s, a.z * s, std::cos(h)};
  }
  // Rotation about z, then x, then y (the editor's Euler order).
  static Quaternion Euler(float ex, float ey, float ez) {
    // The rightmost factor acts first. EulerAngles() undoes exactly this order, so the two must
    // change together.
    return AngleAxis(ey, {0, 1, 0}) * AngleAxis(ex, {1, 0, 0}) * AngleAxis(ez, {0, 0, 1});
  }
  static Quaternion Euler(Vector3 e) { return Euler(e.x, e.y, e.z); }
  Vector3 EulerAngles() const;
  static Quaternion LookRotation(Vector3 forward, Vector3 up = {0, 1, 0});
  // The shortest rotation that turns direction `from` onto direction `to` (identity for a zero
  // vector; half a turn about some perpendicular for opposite directions).
  static Quaternion FromToRotation(Vector3 from, Vector3 to);
  // Spherical interpolation along the shorter arc.
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  // Interpolation along the arc as given (no sign flip), for "full" rotations.
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
};

// Four floats: a mesh tangent (xyz, w = handedness of the bitangent) and the like.
struct Vector4 {
  float x = 0, y = 0, z = 0, w = 0;
  bool operator==(const Vector4&) const = default;
};

// Opaque white by default, so a colour never set leaves what it multiplies unchanged.
struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  bool operator==(const Color&) const = default;
  // Blends alpha like the other channels and does not clamp t.
  static Color Lerp(Color x, Color y, float t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
  }
  static constexpr Color white() { return {1, 1, 1, 1}; }
  static constexpr Color black() { return {0, 0, 0, 1}; }
  static constexpr Color clear() { return {0, 0, 0, 0}; }
  static constexpr Color red() { return {1, 0, 0, 1}; }
  static constexpr Color green() { return {0, 1, 0, 1}; }
};

// Column-major 4x4 matrix (m[col*4+row]), as OpenGL takes it.
struct Matrix4x4 {
  // Starts as the identity, which Ortho and Inverse rely on. The translation sits in m[12] to
  // m[14].
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
  static Matrix4x4 Perspective(float fovYDeg, float aspect, float zNear, float zFar);
  static Matrix4x4 Ortho(float l, float r, float b, float t, float n, float f);
  Matrix4x4 operator*(const Matrix4x4& o) const;
  Vector3 MultiplyPoint(Vector3 p) const;   // with perspective divide
  // Skips the divide, so it suits matrices whose last row is 0, 0, 0, 1, as TRS makes; use
  // MultiplyPoint for projections.
  Vector3 MultiplyPoint3x4(Vector3 p) const;
  Vector3 MultiplyVector(Vector3 v) const;
  Matrix4x4 Inverse() const;
};

namespace Mathf {
constexpr float PI = 3.14159265358979f;
constexpr float Deg2Rad = PI / 180.0f;
constexpr float Rad2Deg = 180.0f / PI;
// Expects lo <= hi; with the bounds swapped the result is hi.
inline float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
inline int Clamp(int v, int lo, int hi) { return std::min(std::max(v, lo), hi); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Rounds down for negative values too: -0.5 gives -1, where a bare cast would give 0.
inline int FloorToInt(float v) { return static_cast<int>(std::floor(v)); }
// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
inline int RoundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }
// The tolerance is 1e-6 for values up to 1 and grows with size above that: at 1000 it is 0.001, so
// 1000 and 1000.0005 count as equal.
inline bool Approximately(float a, float b) {
  return std::fabs(a - b) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), 1e-6f);
}
}  // namespace Mathf

}  // namespace eng
