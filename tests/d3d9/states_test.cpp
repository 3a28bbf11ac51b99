// Render and texture-stage states, checked by the pixels they draw.
#include "tests/d3d9/d3d9_fixture.h"

namespace {

struct BlendCase {
    const char* name;
    DWORD source, destination;
    uint32_t background, colour, expected;
};

// Background 0x204080, quad colour red with alpha 0x80 (0.502).
const BlendCase kBlendCases[] = {
    {"source alpha over", D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x204080, 0x80FF0000, 0x902040},
    {"additive glow", D3DBLEND_SRCALPHA, D3DBLEND_ONE, 0x204080, 0x80FF0000, 0x9F4080},
    {"one one", D3DBLEND_ONE, D3DBLEND_ONE, 0x204080, 0x80FF0000, 0xFF4080},
    {"modulate", D3DBLEND_ZERO, D3DBLEND_SRCCOLOR, 0x204080, 0x80FF8000, 0x202000},
    {"inverse source colour", D3DBLEND_ZERO, D3DBLEND_INVSRCCOLOR, 0x204080, 0x80FF8000, 0x002080},
    // The X8R8G8B8 back buffer has no alpha: destination alpha reads as 1.
    {"destination alpha of X8R8G8B8", D3DBLEND_DESTALPHA, D3DBLEND_ZERO, 0x204080, 0x80FF8000,
     0xFF8000},
    {"both source alpha", D3DBLEND_BOTHSRCALPHA, D3DBLEND_ZERO, 0x204080, 0x80FF0000, 0x902040},
};

class BlendTest : public D3D9Test, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendTest, MixesSourceAndDestination) {
    const BlendCase& c = GetParam();
    PlainStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, c.background, 1.0f, 0);
    device->BeginScene();
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, c.source);
    device->SetRenderState(D3DRS_DESTBLEND, c.destination);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    DrawQuad(-1, -1, 1, 1, 0.5f, c.colour);
    device->EndScene();
    EXPECT_TRUE(ColourNear(PixelAt(32, 32), c.expected, 2)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Factors, BlendTest, ::testing::ValuesIn(kBlendCases));

TEST_F(D3D9Test, BlendingOffWritesTheSourceColour) {
    PlainStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x204080, 1.0f, 0);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
    DrawQuad(-1, -1, 1, 1, 0.5f, 0x10FF0000);
    EXPECT_TRUE(ColourNear(PixelAt(32, 32), 0xFF0000, 0));
}

// Depth: Direct3D's clip depth runs from 0 (near) to 1 (far).
TEST_F(D3D9Test, DepthTestAndWritesFollowTheStates) {
    PlainStates();
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    // Left half: red at 0.5 writes depth; a green quad behind it fails.
    DrawQuad(-1, -1, 0, 1, 0.5f, 0xFFFF0000);
    DrawQuad(-1, -1, 0, 1, 0.7f, 0xFF00FF00);
    EXPECT_TRUE(ColourNear(PixelAt(16, 32), 0xFF0000, 0));
    // ... and one in front passes.
    DrawQuad(-1, -1, -0.5f, 1, 0.3f, 0xFF0000FF);
    EXPECT_TRUE(ColourNear(PixelAt(8, 32), 0x0000FF, 0));
    // Right half: without depth writes the far quad still passes afterwards.
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    DrawQuad(0, -1, 1, 1, 0.5f, 0xFFFF0000);
    DrawQuad(0, -1, 1, 1, 0.7f, 0xFF00FF00);
    EXPECT_TRUE(ColourNear(PixelAt(48, 32), 0x00FF00, 0));
    // GREATER draws only where something nearer was drawn (the sun's limb glow).
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_GREATER);
    DrawQuad(-1, -1, 1, 1, 0.9f, 0xFFFFFFFF);
    EXPECT_TRUE(ColourNear(PixelAt(16, 32), 0xFFFFFF, 0));
    EXPECT_TRUE(ColourNear(PixelAt(48, 32), 0x00FF00, 0));
    // With the depth test off everything passes.
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    DrawQuad(-1, -1, 1, 1, 0.95f, 0xFF808080);
    EXPECT_TRUE(ColourNear(PixelAt(48, 32), 0x808080, 0));
}

TEST_F(D3D9Test, ClipDepthCoversZeroToOne) {
    PlainStates();
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
    DrawQuad(-1, -1, -0.5f, 1, 0.0f, 0xFFFF0000);  // on the near plane: drawn
    DrawQuad(-0.5f, -1, 0, 1, -0.05f, 0xFFFF0000); // in front of it: clipped
    DrawQuad(0, -1, 0.5f, 1, 1.0f,
             0xFFFF0000); // on the far plane, equal to the cleared depth: drawn
    DrawQuad(0.5f, -1, 1, 1, 1.05f, 0xFFFF0000); // beyond it: clipped
    EXPECT_TRUE(ColourNear(PixelAt(8, 32), 0xFF0000, 0));
    EXPECT_TRUE(ColourNear(PixelAt(24, 32), 0x000000, 0));
    EXPECT_TRUE(ColourNear(PixelAt(40, 32), 0xFF0000, 0));
    EXPECT_TRUE(ColourNear(PixelAt(56, 32), 0x000000, 0));
}

struct CullCase {
    DWORD mode;
    bool clockwiseShown, counterClockwiseShown;
};

class CullTest : public D3D9Test, public ::testing::WithParamInterface<CullCase> {};

// Left: a triangle clockwise on screen (Direct3D's front face); right: counter-clockwise.
TEST_P(CullTest, CullsByWindingOnScreen) {
    PlainStates();
    device->SetRenderState(D3DRS_CULLMODE, GetParam().mode);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    QuadVertex clockwise[3] = {{-1, -1, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0},
                               {-1, 1, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0},
                               {0, -1, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0}};
    QuadVertex counter[3] = {{0, -1, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0},
                             {1, -1, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0},
                             {0, 1, 0.5f, 0xFFFFFFFF, 0, 0, 0, 0}};
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, clockwise, sizeof(QuadVertex));
    device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, counter, sizeof(QuadVertex));
    EXPECT_EQ(PixelAt(8, 48) == 0xFFFFFFFF, GetParam().clockwiseShown);
    EXPECT_EQ(PixelAt(40, 48) == 0xFFFFFFFF, GetParam().counterClockwiseShown);
}

INSTANTIATE_TEST_SUITE_P(Modes, CullTest,
                         ::testing::Values(CullCase{D3DCULL_NONE, true, true},
                                           CullCase{D3DCULL_CW, false, true},
                                           CullCase{D3DCULL_CCW, true, false}));

// Row-vector matrices: a point is multiplied from the left, translations sit in the fourth row.
TEST_F(D3D9Test, TransformsUseRowVectors) {
    PlainStates();
    D3DMATRIX world = {};
    world._11 = world._22 = world._33 = world._44 = 1;
    world._41 = 0.5f; // move right by a quarter of the screen
    device->SetTransform(D3DTS_WORLD, &world);
    // Left-handed perspective, fov 90 degrees, aspect 1, near 1, far 10 (z maps to 0..1).
    D3DMATRIX projection = {};
    const float zf = 10, zn = 1;
    projection._11 = projection._22 = 1;
    projection._33 = zf / (zf - zn);
    projection._34 = 1;
    projection._43 = -zn * zf / (zf - zn);
    device->SetTransform(D3DTS_PROJECTION, &projection);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    // A small quad at x in -0.5..0 and y in 0..0.5 at distance 2: after the world move it lies at
    // x 0..0.5, which at distance 2 projects to 0..0.25 of the half width, and above the centre.
    DrawQuad(-0.5f, 0, 0, 0.5f, 2.0f, 0xFFFFFFFF);
    EXPECT_EQ(PixelAt(36, 28), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(28, 28), 0xFF000000u);
    EXPECT_EQ(PixelAt(36, 36), 0xFF000000u);
}

struct StageCase {
    const char* name;
    DWORD colourOp, arg1, arg2;
    bool texture;
    uint32_t expected;
};

// Texel 0x80FF8040 (a texture of one colour), diffuse 0xFF80C0FF.
const StageCase kStageCases[] = {
    {"modulate with texture", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, true, 0x806040},
    {"modulate without texture is the diffuse colour", D3DTOP_MODULATE, D3DTA_TEXTURE,
     D3DTA_DIFFUSE, false, 0x80C0FF},
    {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, true, 0xFF8040},
    {"select diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, true, 0x80C0FF},
    {"add", D3DTOP_ADD, D3DTA_TEXTURE, D3DTA_DIFFUSE, true, 0xFFFFFF},
    {"complemented texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE,
     true, 0x007FBF},
    {"texture alpha replicated", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE,
     D3DTA_DIFFUSE, true, 0x808080},
};

class StageTest : public D3D9Test, public ::testing::WithParamInterface<StageCase> {};

TEST_P(StageTest, CombinesArguments) {
    const StageCase& c = GetParam();
    PlainStates();
    IDirect3DTexture9* texture =
        MakeTexture(4, 4, 1, D3DPOOL_MANAGED, [](UINT, UINT, UINT) { return 0x80FF8040u; });
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    device->SetTexture(0, c.texture ? texture : nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.colourOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.arg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, c.arg2);
    // Stage 1 modulates its (missing) texture with the current colour: it passes stage 0 on.
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
    DrawQuad(-1, -1, 1, 1, 0.5f, 0xFF80C0FF);
    EXPECT_TRUE(ColourNear(PixelAt(32, 32), c.expected, 1)) << c.name;
    texture->Release();
}

INSTANTIATE_TEST_SUITE_P(Operations, StageTest, ::testing::ValuesIn(kStageCases));

// The fade-in overlay: no texture, alpha modulated from the vertex, blended over the picture.
TEST_F(D3D9Test, UntexturedStageModulatesVertexAlpha) {
    PlainStates();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFFFF, 1.0f, 0);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawQuad(-1, -1, 1, 1, 0.5f, 0xC0000000); // black at alpha 192
    EXPECT_TRUE(ColourNear(PixelAt(32, 32), 0x3F3F3F, 1));
}

TEST_F(D3D9Test, ClearFillsColourAndDepth) {
    device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00123456, 1.0f, 0);
    EXPECT_EQ(PixelAt(0, 0), 0xFF123456u);
    EXPECT_EQ(PixelAt(63, 63), 0xFF123456u);
    D3DRECT rect = {0, 0, 10, 5};
    device->Clear(1, &rect, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0);
    EXPECT_EQ(PixelAt(9, 4), 0xFFFF0000u); // top-left corner, rows counted from the top
    EXPECT_EQ(PixelAt(10, 4), 0xFF123456u);
    EXPECT_EQ(PixelAt(9, 5), 0xFF123456u);
}

} // namespace
