#pragma once
// GLSL sources of the renderer, written for GL 3.3 core and GLES 3.0 alike (GlShader adds the
// version line). Attribute slots: 0 position, 1 normal, 2 uv, 3 smoothed normal, 4 colour (UI),
// 5 tangent (xyz, w handedness), 6 vertex colour of a mesh (baked ambient occlusion).

namespace eng::gl::shaders {

// [SECTION] lit and unlit surfaces

inline constexpr const char* kSurfaceVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 5) in vec4 aTangent;
layout(location = 6) in vec4 aVertexColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec4 uUvST;
uniform mat4 uShadowMat;
uniform float uTanSign;  // -1 for mirrored objects: the bitangent turns round
out vec3 vWorld;
out vec3 vNormal;
out vec4 vTangent;
out float vAo;
out vec2 vUv;
out vec2 vUv0;
out vec4 vShadow;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormalMat * aNormal;
  // Unit length here (a scaled object's tangent is not), so the pixels need not normalize it;
  // a mesh without tangents keeps zero.
  vec3 tw = mat3(uModel) * aTangent.xyz;
  float tl = dot(tw, tw);
  vTangent = vec4(tw * (tl > 1e-16 ? inversesqrt(tl) : 0.0), aTangent.w * uTanSign);
  vAo = dot(aVertexColor.rgb, vec3(0.3333));
  vUv = aUv * uUvST.xy + uUvST.zw;
  vUv0 = aUv;
  vShadow = uShadowMat * w;
  gl_Position = uViewProj * w;
}
)";

// Built once per combination of the features a draw needs (GlSurfaceShaders): a software
// rasteriser runs both sides of a branch and every texture fetch in it, and a shader that may
// discard loses the early depth test, so what a surface does not use is left out, not skipped.
// SIMPLE_SHADING: no highlights, bumps or baked occlusion (the lightest level). SHADOW_MODE:
// 0 none, 1 one tap, 2 four filtered taps. NORMAL_MAP, OVERLAY (a painted mask over the base),
// CUTOUT (alpha test), LIT, TEXTURED (a main texture; without one the colour alone), GRADE
// (the volumes' colour grade): 0 or 1. POINT_LIGHTS: how many point lights reach the object, 0..4.
// FOG: 0 none, 1 linear, 2 exponential, 3 exponential squared. LOD_PER_DRAW: 0 or 1, the
// main texture and normal map from their full-size level, for a draw that shows them no smaller
// than their texels: a software rasteriser then skips the per-pixel choice of level.
inline constexpr const char* kSurfaceFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec4 vTangent;
in float vAo;
in vec2 vUv;
in vec2 vUv0;
in vec4 vShadow;
uniform sampler2D uTex;
uniform sampler2D uOverlay;
uniform sampler2D uNormalMap;
uniform float uNormalScale;
uniform float uAoStrength;  // how much of the baked occlusion shows (0 at the lowest level)
uniform vec4 uColor;
uniform vec3 uEmission;
uniform float uCutoff;
uniform float uSmooth;
uniform vec3 uSunDir;     // towards the light
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform float uShadowStrength;
uniform sampler2DShadow uShadowMap;
uniform vec2 uShadowTexel;
uniform float uShadowBias;   // depth units
#if POINT_LIGHTS > 0
uniform vec4 uPointPos[POINT_LIGHTS];   // xyz, range
uniform vec3 uPointColor[POINT_LIGHTS];
#endif
uniform vec3 uCamPos;
uniform vec4 uFog;           // mode (1 linear, 2 exp, 3 exp2), density, start, end
uniform vec3 uFogColor;
uniform mat3 uGrade;         // the volumes' colour grade: uGrade * c + uGradeOffset
uniform vec3 uGradeOffset;
out vec4 oColor;

#if SHADOW_MODE > 0
float Shadow(vec3 n) {
  vec3 p = vShadow.xyz / vShadow.w;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float slope = 1.0 - max(dot(n, uSunDir), 0.0);
  p.z -= uShadowBias * (0.5 + slope);
  // Mode 2 differs only in the map's filter: a linear compare gives four texels' share in one fetch.
  float lit = texture(uShadowMap, p);
  return mix(1.0, lit, uShadowStrength);
}
#endif

void main() {
#if TEXTURED && LOD_PER_DRAW
  vec4 albedo = textureLod(uTex, vUv, 0.0) * uColor;
#elif TEXTURED
  vec4 albedo = texture(uTex, vUv) * uColor;
#else
  vec4 albedo = uColor;
#endif
#if CUTOUT
  if (albedo.a < uCutoff) discard;
#endif
#if OVERLAY
  vec4 o = texture(uOverlay, vUv0);
  albedo.rgb = mix(albedo.rgb, o.rgb, o.a);
#endif
  vec3 c = albedo.rgb;
  vec3 toCam = uCamPos - vWorld;
  float camDist = length(toCam);  // for the highlight and the fog; dropped by the compiler when unused
#if LIT
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 geo = n;
#ifdef SIMPLE_SHADING
  float ao = 1.0;
#else
  float ao = mix(1.0, vAo, uAoStrength);
#if NORMAL_MAP
  // The interpolated tangent is close to unit length and square with the normal (the final
  // normalize takes up the rest); a zero tangent leaves the surface normal.
  vec3 t = vTangent.xyz;
  vec3 b = cross(n, t) * (vTangent.w < 0.0 ? -1.0 : 1.0);
#if LOD_PER_DRAW
  vec3 tn = textureLod(uNormalMap, vUv, 0.0).xyz * 2.0 - 1.0;
#else
  vec3 tn = texture(uNormalMap, vUv).xyz * 2.0 - 1.0;
#endif
  tn.xy *= uNormalScale;
  n = normalize(t * tn.x + b * tn.y + n * max(tn.z, 0.05));
#endif
#endif
  float ndl = max(dot(n, uSunDir), 0.0);
#if SHADOW_MODE > 0
  // Shadows follow the surface, not the bumps of its map (no acne from the map's tilt).
  float sh = dot(geo, uSunDir) > 0.0 ? Shadow(geo) : 1.0;
#else
  float sh = 1.0;
#endif
  // Ambient from above is a little brighter than from below; baked occlusion darkens the
  // creases and contacts, fully in ambient light and partly in direct light.
  vec3 light = uAmbient * (0.85 + 0.15 * n.y) * ao + uSunColor * (ndl * sh * mix(1.0, ao, 0.4));
#ifdef SIMPLE_SHADING
  vec3 specular = vec3(0.0);
#else
  vec3 v = toCam / max(camDist, 1e-6);
  vec3 h = normalize(uSunDir + v);
  float spec = ndl > 0.0 ? pow(max(dot(n, h), 0.0), mix(8.0, 96.0, uSmooth)) * uSmooth * 0.5 : 0.0;
  vec3 specular = uSunColor * (spec * sh);
#endif
#if POINT_LIGHTS > 0
  // A constant count: the loop unrolls with fixed indices. A uniform bound cost a whole pass
  // of the body even with no light (a software rasteriser masks a break, it does not jump).
  for (int i = 0; i < POINT_LIGHTS; ++i) {
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    float att = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
    att *= att;
    vec3 l = d / max(dist, 1e-4);
    light += uPointColor[i] * (max(dot(n, l), 0.0) * att * mix(1.0, ao, 0.4));
  }
#endif
  c = albedo.rgb * light + specular;
#endif
  c += uEmission;
#if FOG == 1
  float f = clamp((uFog.w - camDist) / max(uFog.w - uFog.z, 1e-4), 0.0, 1.0);
#elif FOG == 2
  float f = exp(-uFog.y * camDist);
#elif FOG == 3
  float f = exp(-(uFog.y * camDist) * (uFog.y * camDist));
#endif
#if FOG
  c = mix(uFogColor, c, f);
#endif
#if GRADE
  c = uGrade * c + uGradeOffset;
#endif
  oColor = vec4(c, albedo.a);
}
)";

// [SECTION] depth only (shadow map, outline stencil mask)

inline constexpr const char* kDepthVs = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uMvp;
void main() { gl_Position = uMvp * vec4(aPos, 1.0); }
)";

inline constexpr const char* kDepthFs = R"(
out vec4 oColor;
void main() { oColor = vec4(1.0); }
)";

// [SECTION] outline hull: the mesh pushed out along smoothed normals by a width in pixels

inline constexpr const char* kOutlineVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 3) in vec3 aSmooth;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform vec2 uViewport;
uniform float uWidth;
void main() {
  vec4 clip = uViewProj * (uModel * vec4(aPos, 1.0));
  vec3 n = normalize(uNormalMat * aSmooth);
  vec2 dir = (uViewProj * vec4(n, 0.0)).xy;
  float len = length(dir);
  if (len > 1e-6) clip.xy += dir / len * (uWidth * 2.0 / uViewport) * clip.w;
  gl_Position = clip;
}
)";

inline constexpr const char* kOutlineFs = R"(
uniform vec4 uColor;
out vec4 oColor;
void main() { oColor = uColor; }
)";

// [SECTION] sky gradient, drawn behind everything at the far plane

inline constexpr const char* kSkyVs = R"(
uniform mat4 uInvViewProj;
uniform vec3 uCamPos;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  // The view ray through a far-plane point varies linearly across the screen, so it can be
  // worked out per vertex; only the gradient is per pixel.
  vec4 w = uInvViewProj * vec4(p, 1.0, 1.0);
  vDir = w.xyz / w.w - uCamPos;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

inline constexpr const char* kSkyFs = R"(
in vec3 vDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform mat3 uGrade;
uniform vec3 uGradeOffset;
out vec4 oColor;
void main() {
  float y = normalize(vDir).y;
  vec3 c = y >= 0.0 ? mix(uHorizon, uZenith, sqrt(y)) : mix(uHorizon, uGround, min(-y * 4.0, 1.0));
#if GRADE
  c = uGrade * c + uGradeOffset;
#endif
  oColor = vec4(c, 1.0);
}
)";

// [SECTION] edge smoothing in place of multisampling on CPU rasterisers

inline constexpr const char* kFullScreenVs = R"(
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  gl_Position = vec4(p, 0.0, 1.0);
}
)";

// Where the four neighbours' luma spreads like an edge, the pixel is blended with the two
// neighbours across it (a 1-2-1 filter along the steeper direction), by how strong the edge is:
// stair steps soften, flat and softly shaded areas are copied unchanged. Five unfiltered fetches.
inline constexpr const char* kEdgeSmoothFs = R"(
uniform sampler2D uScene;
out vec4 oColor;
float Luma(vec3 c) { return dot(c, vec3(0.299, 0.587, 0.114)); }
void main() {
  ivec2 p = ivec2(gl_FragCoord.xy);
  ivec2 top = textureSize(uScene, 0) - 1;
  vec3 c = texelFetch(uScene, p, 0).rgb;
  vec3 n = texelFetch(uScene, min(p + ivec2(0, 1), top), 0).rgb;
  vec3 s = texelFetch(uScene, max(p - ivec2(0, 1), ivec2(0)), 0).rgb;
  vec3 e = texelFetch(uScene, min(p + ivec2(1, 0), top), 0).rgb;
  vec3 w = texelFetch(uScene, max(p - ivec2(1, 0), ivec2(0)), 0).rgb;
  float lc = Luma(c), ln = Luma(n), ls = Luma(s), le = Luma(e), lw = Luma(w);
  float lo = min(lc, min(min(ln, ls), min(le, lw))), hi = max(lc, max(max(ln, ls), max(le, lw)));
  float edge = smoothstep(0.05, 0.2, hi - lo);
  float dy = abs(ln + ls - 2.0 * lc), dx = abs(le + lw - 2.0 * lc);
  vec3 across = dy >= dx ? (n + s) * 0.5 : (e + w) * 0.5;
  oColor = vec4(mix(c, across, 0.5 * edge), 1.0);
}
)";

// [SECTION] UI and world text: coloured, textured triangles

inline constexpr const char* kUiVs = R"(
layout(location = 0) in vec3 aPos;
layout(location = 2) in vec2 aUv;
layout(location = 4) in vec4 aColor;
uniform mat4 uMvp;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = uMvp * vec4(aPos, 1.0);
}
)";

inline constexpr const char* kUiFs = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 oColor;
void main() {
  vec4 c = texture(uTex, vUv) * vColor;
  if (c.a <= 0.002) discard;
  oColor = c;
}
)";

}  // namespace eng::gl::shaders
