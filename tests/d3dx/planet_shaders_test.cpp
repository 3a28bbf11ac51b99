// The shipped planet programs run through the interpreter: the edge cases of
// the surface lighting and of the atmosphere shell.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/d3dx/shader_test_support.h"

namespace {

ShaderVector Vec(float x, float y, float z, float w = 1.0f) {
    return ShaderVector{x, y, z, w};
}

// Constants of the vertex programs for sun angle `angle`, an identity
// view-projection and the eye at `eye`.
void SetVertexConstants(ShaderInterpreter* vs, float angle, ShaderVector eye, float shellScale,
                        float glare) {
    vs->constants[0] = eye;
    vs->constants[1] = Vec(std::cos(angle), std::sin(angle), shellScale, 0.0f);
    vs->constants[2] = Vec(0, 0, 0, glare);
    for (int i = 0; i < 4; ++i) {
        vs->constants[4 + i] = ShaderVector();
        vs->constants[4 + i][i] = 1.0f;
    }
}

// Runs the surface vertex program for one vertex on the unit sphere.
ShaderInterpreter SurfaceVertex(ShaderVector normal, ShaderVector tangent, float angle) {
    ShaderInterpreter vs;
    LoadEntry("VS_Main_Ultra", "vs.1.1", &vs);
    SetVertexConstants(&vs, angle, Vec(0, 0, -3), 0.0f, 10.0f);
    vs.inputs[0] = normal;
    vs.inputs[1] = normal;
    vs.inputs[2] = Vec(0.25f, 0.5f, 0.0f);
    vs.inputs[3] = tangent;
    std::string error;
    EXPECT_TRUE(vs.Run(&error)) << error;
    return vs;
}

TEST(PlanetSurfaceVertex, LightingBlendFollowsTheSunWithTheFourComponentLight) {
    // Sun angle 0: L.xyz = (0.7071, 0, 0). A normal toward the sun keeps its
    // direction, k = 1.4 x 0.7071 = 0.990 and s = k^0.9 = 0.991.
    ShaderInterpreter lit = SurfaceVertex(Vec(1, 0, 0), Vec(0, 0, 1), 0.0f);
    EXPECT_NEAR(lit.colours[0].x, std::pow(1.4f * std::sqrt(0.5f), 0.9f), 1e-4f);
    EXPECT_NEAR(lit.colours[0].x, 0.991f, 1e-3f);
    // The light vector in tangent space: (T.L, B.L, N.L) with B = T x N.
    EXPECT_NEAR(lit.texCoords[2].x, 0.0f, 1e-6f);
    EXPECT_NEAR(lit.texCoords[2].y, 0.0f, 1e-6f);
    EXPECT_NEAR(lit.texCoords[2].z, std::sqrt(0.5f), 1e-6f);
    // Texture coordinates pass through; the clip position is the position
    // through the (identity) matrix with w = 1.
    EXPECT_FLOAT_EQ(lit.texCoords[0].x, 0.25f);
    EXPECT_FLOAT_EQ(lit.texCoords[0].y, 0.5f);
    EXPECT_FLOAT_EQ(lit.position.x, 1.0f);
    EXPECT_FLOAT_EQ(lit.position.w, 1.0f);

    // The far side gets k = 0 and s = 0 (0^0.9 is 0, not undefined).
    ShaderInterpreter dark = SurfaceVertex(Vec(-1, 0, 0), Vec(0, 0, -1), 0.0f);
    EXPECT_EQ(dark.colours[0].x, 0.0f);

    // A quarter turn of the sun: the light moves to +z.
    ShaderInterpreter turned = SurfaceVertex(Vec(0, 0, 1), Vec(-1, 0, 0), 1.5707964f);
    EXPECT_NEAR(turned.colours[0].x, 0.991f, 1e-3f);
    // Tangent x light: the binormal is tangent x normal = (-1,0,0) x (0,0,1) = (0,1,0).
    EXPECT_NEAR(turned.texCoords[2].z, std::sqrt(0.5f), 1e-6f);
}

TEST(PlanetSurfaceVertex, ClipPositionIsTheRowVectorTimesTheMatrix) {
    ShaderInterpreter vs;
    LoadEntry("VS_Main_Ultra", "vs_1_1", &vs);
    SetVertexConstants(&vs, 0.3f, Vec(0, 0, -3), 0.0f, 10.0f);
    float m[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    for (int r = 0; r < 4; ++r)
        vs.constants[4 + r] = Vec(m[r][0], m[r][1], m[r][2], m[r][3]);
    vs.inputs[0] = Vec(0.5f, -1.0f, 2.0f, 7.0f); // w is ignored: the program uses 1
    vs.inputs[1] = Vec(0, 1, 0);
    vs.inputs[3] = Vec(1, 0, 0);
    std::string error;
    ASSERT_TRUE(vs.Run(&error)) << error;
    for (int c = 0; c < 4; ++c) {
        float expected = 0.5f * m[0][c] - 1.0f * m[1][c] + 2.0f * m[2][c] + m[3][c];
        EXPECT_FLOAT_EQ(vs.position[c], expected) << c;
    }
}

// Runs the surface pixel program with constant colour and normal-map texels.
ShaderVector SurfacePixel(ShaderVector colourTexel, ShaderVector normalTexel, ShaderVector light,
                          float s) {
    ShaderInterpreter ps;
    LoadEntry("PS2_Main_Ultra", "ps.2.0", &ps);
    ps.sampler = [&](uint32_t sampler, const ShaderVector&) {
        return sampler == 0 ? colourTexel : normalTexel;
    };
    ps.inputs[0] = Vec(s, 0, 0, 1);
    ps.textures[0] = Vec(0.5f, 0.5f, 0, 0);
    ps.textures[2] = light;
    std::string error;
    EXPECT_TRUE(ps.Run(&error)) << error;
    return ps.pixelColours[0];
}

TEST(PlanetSurfacePixel, FlatNormalLitAlongItGivesOneHalf) {
    // The vertex program's light vector for a vertex facing the sun, and a
    // flat texel (0.5, 0.5, 1.0): both carry 1/sqrt(2), so nl = 0.5, not 1.
    ShaderInterpreter vs = SurfaceVertex(Vec(1, 0, 0), Vec(0, 0, 1), 0.0f);
    ShaderVector out = SurfacePixel(Vec(1, 1, 1, 1), Vec(0.5f, 0.5f, 1.0f, 1.0f), vs.texCoords[2],
                                    vs.colours[0].x);
    EXPECT_NEAR(out.x, 0.5f, 1e-5f);
    EXPECT_NEAR(out.y, 0.5f, 1e-5f);
    EXPECT_EQ(out.w, 1.0f);
}

TEST(PlanetSurfacePixel, NightSideKeepsAFloorThatRisesWithTheBlend) {
    struct Case {
        float s;
        float expected;
    } cases[] = {{0.0f, 0.025f}, {1.0f, 0.05f}, {0.5f, 0.0375f}};
    for (const Case& c : cases) {
        // Light from behind the surface: nl saturates to 0.
        ShaderVector out = SurfacePixel(Vec(0.8f, 0.4f, 0.2f, 0.0f), Vec(0.5f, 0.5f, 1.0f, 1.0f),
                                        Vec(0, 0, -0.7f), c.s);
        EXPECT_NEAR(out.x, 0.8f * c.expected, 1e-6f) << c.s;
        EXPECT_NEAR(out.z, 0.2f * c.expected, 1e-6f) << c.s;
        EXPECT_EQ(out.w, 1.0f) << "the colour map's alpha is not used";
    }
}

TEST(PlanetSurfaceVertex, DepthOffsetIsClipWLessTheCentresScaledBelowOne) {
    // Eye at (0, 0, -d) looking along +z: clip w is z + d and the centre's is
    // d, so rho = 0.999 z whatever the distance.
    struct Case {
        float d;
        ShaderVector point;
    } cases[] = {
        {3.0f, Vec(0, 0, -1)},         // the nearest point
        {3.0f, Vec(0, 0, 1)},          // the farthest
        {3.0f, Vec(1, 0, 0)},          // beside the centre
        {1.05f, Vec(0, 0, -1)},        // skimming the ground
        {30.0f, Vec(0, 0.6f, -0.8f)},  // far out
        {35.0f, Vec(0, -0.6f, -0.8f)}, // the farthest orbit
    };
    for (const Case& c : cases) {
        ShaderInterpreter vs;
        LoadEntry("VS_Main_Ultra", "vs_1_1", &vs);
        SetVertexConstants(&vs, 0.0f, Vec(0, 0, -c.d), 0.0f, 10.0f);
        vs.constants[6] = Vec(0, 0, 1, 1);   // w picks up z ...
        vs.constants[7] = Vec(0, 0, 0, c.d); // ... plus d
        vs.inputs[0] = c.point;
        vs.inputs[1] = c.point;
        vs.inputs[3] = Vec(1, 0, 0);
        std::string error;
        ASSERT_TRUE(vs.Run(&error)) << error;
        EXPECT_NEAR(vs.position.w, c.d + c.point.z, 1e-5f) << c.d;
        EXPECT_NEAR(vs.texCoords[1].x, 0.999f * c.point.z, 1e-5f) << c.d << " " << c.point.z;
        EXPECT_LT(std::fabs(vs.texCoords[1].x), 1.0f) << c.d << " " << c.point.z;
    }
}

// Runs the surface pixel program with depth ratio `rho` and records the
// coordinates each sampler is read at.
void SurfacePixelCoordinates(float rho, ShaderVector texCoord, ShaderVector* colourAt,
                             ShaderVector* normalAt) {
    ShaderInterpreter ps;
    LoadEntry("PS2_Main_Ultra", "ps.2.0", &ps);
    ps.sampler = [&](uint32_t sampler, const ShaderVector& coord) {
        *(sampler == 0 ? colourAt : normalAt) = coord;
        return Vec(0.5f, 0.5f, 1.0f, 1.0f);
    };
    ps.inputs[0] = Vec(0.5f, 0, 0, 1);
    ps.textures[0] = texCoord;
    ps.textures[1] = Vec(rho, 0, 0, 0);
    ps.textures[2] = Vec(0, 0, 0.7f);
    std::string error;
    EXPECT_TRUE(ps.Run(&error)) << error;
}

TEST(PlanetSurfacePixel, NormalMapIsReadFarOutsideWhereTheDepthRatioRunsAway) {
    const float inf = std::numeric_limits<float>::infinity();
    const float farOut = 1e30f;
    struct Case {
        float rho;
        bool kept; // the pixel's own coordinates, or the far point
    } cases[] = {
        {0.0f, true},   {0.3f, true}, {1.0f, true},  {-1.0f, true},          {1.0001f, false},
        {-7.0f, false}, {inf, false}, {-inf, false}, {std::nanf(""), false},
    };
    // Coordinates near a pole and at the map's edge, as extrapolation gives them.
    for (ShaderVector t : {Vec(0.25f, 0.75f, 0, 0), Vec(-1163.0f, 438.0f, 0, 0)}) {
        for (const Case& c : cases) {
            ShaderVector colourAt = Vec(-1, -1, -1, -1), normalAt = Vec(-1, -1, -1, -1);
            SurfacePixelCoordinates(c.rho, t, &colourAt, &normalAt);
            EXPECT_EQ(colourAt.x, t.x) << c.rho << ": the colour map keeps its coordinates";
            EXPECT_EQ(colourAt.y, t.y) << c.rho;
            EXPECT_EQ(normalAt.x, c.kept ? t.x : farOut) << c.rho << " at " << t.x;
            EXPECT_EQ(normalAt.y, c.kept ? t.y : farOut) << c.rho << " at " << t.x;
        }
    }
}

// The atmosphere pixel program for shell point P seen from eye E, with
// beta = alpha = 1 and no glare, so that the output alpha is the thickness o.
ShaderVector AtmospherePixel(ShaderVector p, ShaderVector e, float gamma = 0.0f, float beta = 1.0f,
                             float alpha = 1.0f) {
    ShaderInterpreter ps;
    LoadEntry("PS2_Atmosphere", "ps.2.0", &ps);
    ps.inputs[0] = Vec(0, 0, beta, alpha);
    ps.textures[1] = Vec(gamma, 0, 0, 0);
    ps.textures[2] = p;
    ps.textures[3] = e;
    std::string error;
    EXPECT_TRUE(ps.Run(&error)) << error;
    return ps.pixelColours[0];
}

// Where the ray from eye (0, 0, -3) that passes the centre at distance rho
// enters the shell of radius 1.01.
ShaderVector ShellEntry(double rho) {
    const double d = 3.0, shell = 1.01;
    // Ray direction: the unit vector at angle phi off the line to the centre.
    double sinPhi = rho / d, cosPhi = std::sqrt(1.0 - sinPhi * sinPhi);
    double along = d * cosPhi - std::sqrt(std::max(0.0, shell * shell - rho * rho));
    return Vec(float(along * sinPhi), 0.0f, float(-d + along * cosPhi), 1.0f);
}

TEST(PlanetAtmospherePixel, OpacityFollowsThePathThroughTheLayer) {
    const ShaderVector eye = Vec(0, 0, -3, 1);
    // Centre of the disc: f clamps to 1 and t = 1 - 1 = 0, transparent.
    EXPECT_NEAR(AtmospherePixel(Vec(0, 0, -1.01f), eye).w, 0.0f, 1e-6f);
    // The outer rim, where P is itself the ray's nearest point: f = 0.
    ShaderVector rim = ShellEntry(1.01);
    EXPECT_NEAR(AtmospherePixel(rim, eye).w, 0.0f, 2e-3f);

    // Just outside the silhouette the path is longest (t about 0.14) and the
    // shell most opaque: o = saturate(5.7 t lerp(0.9, 0.45, delta))^1.2.
    double rho = 1.0005;
    double t = std::sqrt(1.01 * 1.01 - rho * rho);
    double delta = (rho - 1.0) / 0.01;
    double o = std::pow(std::min(1.0, 5.7 * t * (0.9 + delta * (0.45 - 0.9))), 1.2);
    float outside = AtmospherePixel(ShellEntry(rho), eye).w;
    EXPECT_NEAR(outside, o, 2e-3);
    for (double other : {0.0, 0.3, 0.6, 0.9, 0.99, 1.003, 1.006, 1.009}) {
        EXPECT_LT(AtmospherePixel(ShellEntry(other), eye).w, outside) << other;
    }
    // Opacity grows from the centre toward the limb.
    float previous = -1.0f;
    for (double r : {0.0, 0.5, 0.8, 0.95, 0.99}) {
        float a = AtmospherePixel(ShellEntry(r), eye).w;
        EXPECT_GT(a, previous) << r;
        previous = a;
    }
}

TEST(PlanetAtmospherePixel, ColourBlendsDustTowardGlareWithoutClamping) {
    const ShaderVector eye = Vec(0, 0, -3, 1);
    ShaderVector p = ShellEntry(0.9);
    ShaderVector dust = AtmospherePixel(p, eye, 0.0f, 1.0f, 0.5f);
    EXPECT_NEAR(dust.x, 129.0f / 255.0f * 0.5f, 1e-6f);
    EXPECT_NEAR(dust.y, 73.0f / 255.0f * 0.5f, 1e-6f);
    EXPECT_NEAR(dust.z, 44.0f / 255.0f * 0.5f, 1e-6f);
    ShaderVector glare = AtmospherePixel(p, eye, 1.0f, 1.0f, 0.5f);
    EXPECT_NEAR(glare.y, 173.0f / 255.0f, 1e-6f);
    // gamma 2 pushes past K1 (the target format clamps later).
    ShaderVector strong = AtmospherePixel(p, eye, 2.0f, 1.0f, 0.5f);
    EXPECT_GT(strong.x, 1.0f);
    // Opacity = o x saturate(gamma + beta).
    ShaderVector faint = AtmospherePixel(p, eye, 0.0f, 0.25f, 0.5f);
    EXPECT_NEAR(faint.w, dust.w * 0.25f, 1e-6f);
}

// The atmosphere vertex program for a vertex of the unit sphere.
ShaderInterpreter AtmosphereVertex(ShaderVector normal, float angle, ShaderVector eye,
                                   float glare) {
    ShaderInterpreter vs;
    LoadEntry("VS_Atmosphere", "vs.1.1", &vs);
    SetVertexConstants(&vs, angle, eye, 1.01f, glare);
    vs.inputs[0] = normal;
    vs.inputs[1] = normal;
    std::string error;
    EXPECT_TRUE(vs.Run(&error)) << error;
    return vs;
}

TEST(PlanetAtmosphereVertex, ShellPointColoursAndGlare) {
    // Sunlit side: r = 1, so beta = 1 and alpha = 1; the shell point is the
    // position scaled to 1.01 and the eye passes through.
    ShaderInterpreter day = AtmosphereVertex(Vec(1, 0, 0), 0.0f, Vec(3, 0, 0), 10.0f);
    EXPECT_NEAR(day.colours[0].z, 1.0f, 1e-5f);
    EXPECT_NEAR(day.colours[0].w, 1.0f, 1e-5f);
    EXPECT_NEAR(day.texCoords[2].x, 1.01f, 1e-6f);
    EXPECT_FLOAT_EQ(day.texCoords[3].x, 3.0f);
    EXPECT_NEAR(day.position.x, 1.01f, 1e-6f);
    EXPECT_EQ(day.position.w, 1.0f);
    // N . -L is negative here: its absolute value keeps the glare defined.
    EXPECT_TRUE(std::isfinite(day.texCoords[1].x));
    EXPECT_GE(day.texCoords[1].x, 0.0f);
    EXPECT_LT(day.texCoords[1].x, 0.05f);
    EXPECT_EQ(day.texCoords[1].y, 0.0f);

    // Night side: r = 0, beta = lerp(0.4, 1, 0) = 0.4, alpha = max(0, 0.05).
    ShaderInterpreter night = AtmosphereVertex(Vec(-1, 0, 0), 0.0f, Vec(3, 0, 0), 10.0f);
    EXPECT_NEAR(night.colours[0].z, 0.4f, 1e-6f);
    EXPECT_NEAR(night.colours[0].w, 0.05f, 1e-6f);

    // The limb seen with the sun straight behind it: normal perpendicular to
    // the sun, view ray pointing at the sun, so the glare is 1.5 x 1 x 1.
    ShaderInterpreter limb = AtmosphereVertex(Vec(0, 0, 1), 0.0f, Vec(-30, 0, 1.01f), 10.0f);
    EXPECT_GT(limb.texCoords[1].x, 1.2f);
    EXPECT_LE(limb.texCoords[1].x, 1.5f);
    // A sharper exponent narrows the glare off the sun line.
    ShaderInterpreter soft = AtmosphereVertex(Vec(0, 0, 1), 0.0f, Vec(-30, 0, 8), 10.0f);
    ShaderInterpreter sharp = AtmosphereVertex(Vec(0, 0, 1), 0.0f, Vec(-30, 0, 8), 98.0f);
    EXPECT_GT(soft.texCoords[1].x, sharp.texCoords[1].x);
}

} // namespace
