// Planet shader programs: the lit surface and the atmosphere shell.
//
// Direct3D 9 shader assembly, built at load time by our assembler
// (d3dx/shader_compiler.h). Each program is a section that begins with a
// marker line "#entry <name>" and runs to the next marker; "//" and ";" start
// comments.
//
// All four programs work in world space: the planet is the unit sphere at the
// origin and there is no world matrix.
//
// Vertex constants (set by the planet object):
//   c0      eye position (x, y, z, 1)
//   c1      x = cos, y = sin of the sun angle; z = shell scale (1.01 for the
//           atmosphere pass); w not read
//   c2      w = glare exponent
//   c4..c7  rows of the view x projection matrix; a clip position is
//           x*c4 + y*c5 + z*c6 + 1*c7, the row vector (x, y, z, 1) times the matrix
// Vertex inputs: v0 position (w = 1), v1 unit normal, v2 texture coordinates,
// v3 tangent.
// Interpolators: oD0 colour, oT0 texture coordinates, oT1 glare (atmosphere)
// or depth ratio (surface), oT2 light vector or shell point, oT3 eye position.
//
// Normalisations below are four-component where the arithmetic calls for it
// (dp4), and powers are taken of absolute values (log and exp in vs_1_1, pow in
// ps_2_0 both work on |x|), so no power is ever undefined.

#entry VS_Main_Ultra
vs_1_1
dcl_position v0
dcl_normal v1
dcl_texcoord v2
dcl_tangent v3
def c8, 0, 1, 0.35, 1.4
def c9, 0.9, 0.999, 0, 0

// L = normalize(cos, 0, sin, 1) over all four components: L.xyz has length
// 1/sqrt(2) and points toward the sun.
mov r0, c8.xxxy
mov r0.x, c1.x
mov r0.z, c1.y
dp4 r1.x, r0, r0
rsq r1.x, r1.x
mul r0, r0, r1.x

// Bent normal N' = normalize(N + 0.35 L.xyz).
mad r1.xyz, r0, c8.z, v1
dp3 r1.w, r1, r1
rsq r1.w, r1.w
mul r1.xyz, r1, r1.w

// Binormal B = cross(T, N); the normal goes through r2 because one
// instruction may read only one input register.
mov r2.xyz, v1
mul r3.xyz, v3.yzxw, r2.zxyw
mad r3.xyz, -r2.yzxw, v3.zxyw, r3

// Light vector in tangent space, not renormalised.
dp3 oT2.x, v3, r0
dp3 oT2.y, r3, r0
dp3 oT2.z, r2, r0

// k = saturate(1.4 max(0, N' . L.xyz)); s = k^0.9 into the red channel.
dp3 r4.x, r1, r0
max r4.x, r4.x, c8.x
mul r4.x, r4.x, c8.w
min r4.x, r4.x, c8.y
log r4.y, r4.x
mul r4.y, r4.y, c9.x
mov oD0.yzw, c8.xxxy
exp oD0.x, r4.y

// Clip position of (x, y, z, 1).
mul r5, v0.x, c4
mad r5, v0.y, c5, r5
mad r5, v0.z, c6, r5
add r5, r5, c7
mov oPos, r5

// Depth offset rho = 0.999 (w - w0), w0 = c7.w the clip w of the centre: w
// is the depth along the view direction, so no point of the unit sphere (nor
// of its chords, the mesh's triangles) lies more than 1 from the centre's
// depth, and every pixel the surface covers has |rho| < 1 (0.999 leaves room
// for rounding). A helper pixel of a 2 x 2 block that hangs past the edge of
// a triangle seen almost edge-on extrapolates w (and the texture
// coordinates) far beyond that; the pixel program keys on it.
add r6.x, r5.w, -c7.w
mul oT1.x, r6.x, c9.y

mov oT0.xy, v2

#entry PS2_Main_Ultra
ps_2_0
dcl v0.x
dcl t0.xy
dcl t1.x
dcl t2.xyz
dcl_2d s0
dcl_2d s1
def c0, 2, -1, 0.025, 0.05
def c1, 1, 0, 0, 0
def c2, 1000000000000000000000000000000.0, 1000000000000000000000000000000.0, 0, 0

// The normal map is read at the pixel's coordinates where |rho| <= 1, and
// elsewhere (rho extrapolated past the planet, Inf or NaN) at a point far
// outside the map. Such a pixel is never shown, but it sets its block's
// footprint: from extrapolated coordinates that footprint can be huge yet
// finite, which some anisotropic samplers walk texel by texel for seconds;
// from the far point it is beyond any sampler's range, which they give up on
// at once (the block's shown pixels then read the map's smallest level, as a
// huge footprint asks anyway). The point is 1e30 out: at 1e20, a block of
// both kinds of pixel still took a minute under Wine (seed 7 frame 681 at
// 1920 x 1080). The colour map keeps its coordinates.
mad r4.x, -t1.x, t1.x, c1.x
mov r3, c2
cmp r3.xy, r4.x, t0, c2

texld r0, t0, s0
texld r1, r3, s1

// m = normalize(2 m - 1) over four components: the map's alpha of 1 takes
// part, so a unit normal comes out divided by sqrt(2).
mad r1, r1, c0.x, c0.y
dp4 r2.x, r1, r1
rsq r2.x, r2.x
mul r1, r1, r2.x

// nl = saturate(m.xyz . light); diffuse = lerp(max(nl, 0.025), max(nl, 0.05), s).
dp3_sat r2.x, r1, t2
max r2.y, r2.x, c0.z
max r2.z, r2.x, c0.w
lrp r2.w, v0.x, r2.z, r2.y

// Opaque output: the colour map times diffuse.
mul r0.xyz, r0, r2.w
mov r0.w, c1.x
mov oC0, r0

#entry VS_Atmosphere
vs_1_1
dcl_position v0
dcl_normal v1
def c8, 0, 1, 25, 0.25
def c9, 1.4, 0.9, 0.5, 1.5
def c10, 0.4, 1, 0.05, 0

// Sun point S4 = (25 cos, 0, 25 sin, 1); c1 goes through r7 because one
// instruction may read only one constant register.
mov r7, c1
mov r0, c8.xxxy
mul r0.xz, r7.xxyy, c8.z

// L = normalize(S4) over four components.
dp4 r1.x, r0, r0
rsq r1.x, r1.x
mul r1, r0, r1.x

// Shell point P = position x shell scale; P4 = (P, 1).
mul r2.xyz, v0, r7.z
mov r2.w, c8.y

// Bent normal N' = normalize(N + 0.25 L.xyz).
mad r3.xyz, r1, c8.w, v1
dp3 r3.w, r3, r3
rsq r3.w, r3.w
mul r3.xyz, r3, r3.w

// The pixel program traces the view ray from the eye through P.
mov oT2.xyz, r2
mov oT3.xyz, c0

// k = saturate(1.4 max(0, N' . L.xyz)); r = k^0.9.
dp3 r4.x, r3, r1
max r4.x, r4.x, c8.x
mul r4.x, r4.x, c9.x
min r4.x, r4.x, c8.y
log r4.y, r4.x
mul r4.y, r4.y, c9.y
exp r4.z, r4.y

// beta = lerp(0.4, 1.0, r) into blue, alpha = max(r, 0.05).
mov r5, c10
add r5.y, r5.y, -r5.x
mov oD0.xy, c8.x
mad oD0.z, r4.z, r5.y, r5.x
max oD0.w, r4.z, r5.z

// V = normalize(P - E), from the eye to the shell point.
add r6.xyz, r2, -c0
dp3 r6.w, r6, r6
rsq r6.w, r6.w
mul r6.xyz, r6, r6.w

// D = normalize(S - P), toward the sun.
add r8.xyz, r0, -r2
dp3 r8.w, r8, r8
rsq r8.w, r8.w
mul r8.xyz, r8, r8.w

// Glare x = saturate(D . V)^exponent.
dp3 r9.x, r8, r6
max r9.x, r9.x, c8.x
min r9.x, r9.x, c8.y
log r9.x, r9.x
mul r9.x, r9.x, c2.w
exp r9.x, r9.x

// gamma = 1.5 x saturate(1 - |N . -L.xyz|^0.5): strongest where the normal
// is perpendicular to the sun direction; log takes the absolute value, so the
// sunlit side (negative dot product) stays defined.
dp3 r10.x, v1, -r1
log r10.x, r10.x
mul r10.x, r10.x, c9.z
exp r10.x, r10.x
add r10.x, c8.y, -r10.x
max r10.x, r10.x, c8.x
min r10.x, r10.x, c8.y
mul r9.y, r9.x, c9.w
mul oT1.x, r9.y, r10.x
mov oT1.y, c8.x

// Clip position of P4.
mul r11, r2.x, c4
mad r11, r2.y, c5, r11
mad r11, r2.z, c6, r11
add oPos, r11, c7

#entry PS2_Atmosphere
ps_2_0
dcl v0
dcl t1.x
dcl t2.xyz
dcl t3.xyz
def c0, 0.5058823529, 0.2862745098, 0.1725490196, 0
def c1, 1, 0.6784313725, 0.5058823529, 0
def c2, 0, 1, 0.5, 100
def c3, 5.7, 0.9, 0.45, 1.2

// c0 = K0 = (129, 73, 44) / 255, the dust colour; c1 = K1 = (255, 173, 129) / 255,
// the glare colour. t2 = shell point P, t3 = eye E, t1.x = glare gamma,
// v0.z = beta, v0.w = alpha.

// V = normalize(P - E), a = |P - E|; Q = normalize(-E), b = |E|.
mov r1.xyz, t3
add r0.xyz, t2, -r1
dp3 r0.w, r0, r0
rsq r2.x, r0.w
mul r3.xyz, r0, r2.x
dp3 r1.w, r1, r1
rsq r2.y, r1.w
mul r4.xyz, -r1, r2.y
rcp r2.z, r2.x
rcp r2.w, r2.y

// cos phi = saturate(Q . V); sin phi = saturate((1 - cos^2)^0.5).
dp3_sat r5.x, r4, r3
mad r5.y, -r5.x, r5.x, c2.y
pow_sat r5.y, r5.y, c2.z

// f = saturate(b cos phi - a), the distance from P to the ray's point nearest
// the centre; rho = b sin phi, how close the ray passes to the centre.
mad_sat r6.x, r2.w, r5.x, -r2.z
mul r6.y, r5.y, r2.w

// h = sign(saturate(1 - rho)): 1 when the ray hits the planet.
add_sat r6.z, c2.y, -r6.y
cmp r6.z, -r6.z, c2.x, c2.y

// Path length t = f - h (1 - rho^2)^0.5: the planet's half-chord is taken off
// when the ray hits the ground.
mad r6.w, -r6.y, r6.y, c2.y
pow r6.w, r6.w, c2.z
mad r7.x, -r6.z, r6.w, r6.x

// Density index delta = saturate(rho - 1) / 0.01.
add_sat r7.y, r6.y, -c2.y
mul r7.y, r7.y, c2.w

// Thickness o = saturate(5.7 t lerp(0.9, 0.45, delta))^1.2; the lerp is not
// clamped, so beyond rho = 1.02 it turns negative and saturate gives 0.
lrp r7.z, r7.y, c3.z, c3.y
mul r7.w, r7.x, c3.x
mul_sat r7.w, r7.w, r7.z
pow r7.w, r7.w, c3.w

// Colour = lerp(K0 alpha, K1, gamma), gamma unclamped.
mul r8.xyz, c0, v0.w
lrp r9.xyz, t1.x, c1, r8

// Opacity = o saturate(gamma + beta).
add_sat r9.w, t1.x, v0.z
mul r9.w, r7.w, r9.w
mov oC0, r9
