// The shader translator against our bytecode interpreter: programs assembled
// from a table of instructions and modifiers are drawn over the whole screen
// with the layer and run by the interpreter, and the pixels must agree. The
// shipped planet programs get the same treatment, and what the translator
// does not know must be refused.
#include <cmath>
#include <fstream>
#include <sstream>

#include "d3dx/shader_assembler.h"
#include "d3dx/shader_compiler.h"
#include "d3dx/shader_interpreter.h"
#include "platform/d3d9/shader_translator.h"
#include "tests/d3d9/d3d9_fixture.h"

namespace {

// The shader constant calls take the address of x and read four floats for each register, running
// on into the next array element, so the members must stay four floats in this order with nothing
// between them.
struct Vec4 {
    float x, y, z, w;
};

// Shared base of the tests that compare a drawn pixel with an interpreter run. The pixel and
// vertex tables draw through DrawWith; the planet test needs more vertex elements and textures, so
// it sets up its own draw.
class ShaderTest : public D3D9Test {
protected:
    // Draws a full-screen quad with the two programs and returns the centre pixel.
    uint32_t DrawWith(const std::vector<uint32_t>& vs, const std::vector<uint32_t>& ps,
                      const Vec4* vertexConstants, int vertexCount, const Vec4* pixelConstants,
                      int pixelCount) {
        // Both pointers start as null so that a refused program can be told from a created one. If
        // either is missing, the failure is already recorded and 0 is returned without drawing.
        IDirect3DVertexShader9* vertexShader = nullptr;
        IDirect3DPixelShader9* pixelShader = nullptr;
        EXPECT_EQ(
            device->CreateVertexShader(reinterpret_cast<const DWORD*>(vs.data()), &vertexShader),
            D3D_OK);
        EXPECT_EQ(
            device->CreatePixelShader(reinterpret_cast<const DWORD*>(ps.data()), &pixelShader),
            D3D_OK);
        if (!vertexShader || !pixelShader)
            return 0;
        // Position is the only vertex input. It has three floats, and Direct3D fills the absent w
        // with 1, so the vertex programs can copy v0 straight to oPos as a clip space position.
        const D3DVERTEXELEMENT9 elements[] = {
            {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
            D3DDECL_END()};
        IDirect3DVertexDeclaration9* declaration = nullptr;
        device->CreateVertexDeclaration(elements, &declaration);
        device->SetVertexDeclaration(declaration);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
        device->SetVertexShader(vertexShader);
        device->SetPixelShader(pixelShader);
        // The count is in registers of four floats, not in floats: a vertexCount of 4 sends 16
        // floats to c0..c3.
        device->SetVertexShaderConstantF(0, &vertexConstants[0].x, UINT(vertexCount));
        // The vertex table passes a null pointer with a count of 0, so the array must not be
        // touched in that case.
        if (pixelCount)
            device->SetPixelShaderConstantF(0, &pixelConstants[0].x, UINT(pixelCount));
        device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        // The corners are in triangle strip order, top left, top right, bottom left, bottom right,
        // so two triangles cover the screen. The stride of 12 in the draw is three floats of 4
        // bytes.
        const float quad[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
        EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 12), D3D_OK);
        const uint32_t pixel = PixelAt(32, 32);
        // Back to the fixed pipeline, so that the device gives up its own references to the two
        // programs and the releases below are not the only thing that ends their use.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        vertexShader->Release();
        pixelShader->Release();
        declaration->Release();
        return pixel;
    }
};

// What the screen shows for an output colour: saturated and rounded to 8 bits.
uint32_t ToPixel(const ShaderVector& c) {
    // NaN becomes 0 first, because rounding it to an integer has no defined result; infinities
    // clamp to 0 or 1 like any value out of range. For example 0.5 gives 127.5, which rounds away
    // from zero to 128, or 0x80.
    auto byte = [](float f) {
        f = std::isnan(f) ? 0.0f : std::fmin(std::fmax(f, 0.0f), 1.0f);
        return uint32_t(std::lround(f * 255.0f));
    };
    // Alpha is fixed at 0xFF and c.w is dropped, so what a program leaves in w has no part in the
    // expected pixel. A case that must check a w result has to move it into x, y or z.
    return 0xFF000000u | byte(c.x) << 16 | byte(c.y) << 8 | byte(c.z);
}

// One row of the pixel table. Vectors or components left out of a row are zero, so a row lists
// only the constants its program reads.
struct PixelCase {
    const char* name;
    const char* body; // ps_2_0 lines; the result goes to oC0
    Vec4 c[3];        // pixel constants c0..c2
    Vec4 t0;          // texture coordinate set 0, from the vertex program
};

const PixelCase kPixelCases[] = {
    {"add and sub",
     "add r0, c0, c1\nsub r0, r0, c2\nmov oC0, r0",
     {{0.1f, 0.2f, 0.3f, 1}, {0.4f, 0.4f, 0.4f, 0}, {0.2f, 0.1f, 0, 0}},
     {}},
    {"mul and mad",
     "mul r0, c0, c1\nmad r0, r0, c2, c0\nmov oC0, r0",
     {{0.5f, 0.25f, 0.2f, 1}, {0.5f, 2, 3, 1}, {2, 0.5f, 0.25f, 0}},
     {}},
    {"dp3 and dp4",
     "dp3 r0.x, c0, c1\ndp4 r0.y, c0, c1\nmov r0.zw, c2\nmov oC0, r0",
     {{0.2f, 0.3f, 0.1f, 0.5f}, {0.5f, 0.5f, 1, 0.4f}, {0, 0, 0.5f, 1}},
     {}},
    {"rsq and rcp read the replicated component",
     "rsq r0.x, c0.y\nrcp r0.y, c0.z\nrsq r0.z, c0.w\nmov r0.w, c1.x\nmov oC0, r0",
     {{9, 4, 2.5f, -16}, {1, 0, 0, 0}, {}},
     {}},
    {"rsq of zero is infinite",
     "rsq r1.x, c0.x\nrcp r0.xyz, r1.x\nadd_sat r0.w, r1.x, c1.x\nmov oC0, r0",
     {{0, 0, 0, 0}, {-5, 0, 0, 0}, {}},
     {}},
    {"min and max",
     "min r0, c0, c1\nmax r1, c0, c1\nadd r0, r0, r1\nmul r0, r0, c2\nmov oC0, r0",
     {{0.1f, 0.9f, 0.4f, 1}, {0.3f, 0.2f, 0.4f, 0}, {0.5f, 0.5f, 0.5f, 1}},
     {}},
    {"exp and log of the absolute value",
     "log r0.x, c0.x\nexp r0.y, c0.y\nlog r0.z, c0.z\nmov r0.w, c1.x\nmov oC0, r0",
     {{-1.5f, -0.5f, 1.9f, 0}, {1, 0, 0, 0}, {}},
     {}},
    {"pow takes the absolute base",
     "pow r0.x, c0.x, c0.y\npow r0.y, c0.z, c0.w\npow r0.z, c1.x, c1.y\nmov r0.w, c1.x\nmov oC0, "
     "r0",
     {{-0.5f, 2, 0.25f, 0.5f}, {0.8f, 14, 0, 0}, {}},
     {}},
    {"pow with a literal exponent of one half is the root of the absolute base",
     "def c5, 2, 0.5, 0, 0\npow r0.x, c0.x, c5.y\npow r0.y, c0.y, c5.y\npow r0.z, c0.z, "
     "c5.y\nmov r0.w, c1.x\nmov oC0, r0",
     {{-0.25f, 0, 0.81f, 0}, {1, 0, 0, 0}, {}},
     {}},
    {"pow with a negated literal one half is not a root",
     "def c5, 0, 0.5, 0, 0\npow r0.x, c0.x, -c5.y\npow r0.y, c0.y, c5.x\nmov r0.zw, c1.x\nmov "
     "oC0, r0",
     {{4, 0.3f, 0, 0}, {1, 0, 0, 0}, {}},
     {}},
    {"nrm scales four components by the three-component length",
     "nrm r0, c0\nmul r0, r0, c1\nmov oC0, r0",
     {{0.3f, 0.4f, 0, 0.5f}, {1, 1, 1, 1}, {}},
     {}},
    {"lrp is not clamped",
     "mov r1, c1\nmov r2, c2\nlrp r0, c0, r1, r2\nmov oC0, r0",
     {{1.25f, -0.5f, 0.5f, 2}, {0.6f, 0.2f, 0.8f, 0.5f}, {0.2f, 0.6f, 0.4f, 0}},
     {}},
    {"cmp chooses by sign",
     "mov r1, c1\nmov r2, c2\ncmp r0, c0, r1, r2\nmov oC0, r0",
     {{-0.1f, 0, 0.5f, -3}, {0.9f, 0.8f, 0.7f, 0.6f}, {0.1f, 0.2f, 0.3f, 0.4f}},
     {}},
    {"abs, frc and dp2add",
     "abs r0.x, c0.x\nfrc r0.y, c0.y\ndp2add r0.z, c0, c1, c1.w\nmov r0.w, c1.x\nmov oC0, r0",
     {{-0.3f, 2.75f, 0.5f, 0}, {0.2f, 0.4f, 0, 0.1f}, {}},
     {}},
    {"crs",
     "crs r0.xyz, c0, c1\nmov r0.w, c2.x\nadd r0, r0, c2\nmov oC0, r0",
     {{0.5f, 0, 0, 0}, {0, 0.5f, 0, 0}, {0.25f, 0.25f, 0.25f, 1}},
     {}},
    {"negate and saturate",
     "mov r0, -c0\nmov_sat r1, c1\nadd r0, r0, r1\nmov oC0, r0",
     {{-0.2f, 0.1f, -0.5f, -1}, {1.5f, 0.4f, -2, 0}, {}},
     {}},
    {"source swizzles",
     "mov r0, c0.yzxw\nmov r1, c0.zxyw\nadd r0, r0, r1\nmov r1, c0.y\nmad r0, r1, c1, r0\nmov oC0, "
     "r0",
     {{0.1f, 0.2f, 0.3f, 0.4f}, {0.5f, 1, 1.5f, 0}, {}},
     {}},
    {"write masks keep the other components",
     "mov r0, c0\nmov r0.yw, c1\nmov oC0, r0",
     {{0.1f, 0.2f, 0.3f, 0.4f}, {0.9f, 0.8f, 0.7f, 0.6f}, {}},
     {}},
    {"texture coordinates and def constants",
     "def c5, 0.25, 0.5, 0.75, 1\ndcl t0\nmul r0, t0, c5\nmov oC0, r0",
     {{}, {}, {}},
     {0.8f, 0.6f, 0.4f, 1}},
    {"negated texture coordinates",
     "dcl t0\nadd r0, -t0, c0\nmov oC0, r0",
     {{1, 1, 1, 1}, {}, {}},
     {0.9f, 0.6f, 0.3f, 0.5f}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const PixelCase& c, std::ostream* os) {
    *os << c.name;
}

class PixelInstructionTest : public ShaderTest, public ::testing::WithParamInterface<PixelCase> {};

TEST_P(PixelInstructionTest, TranslationAgreesWithTheInterpreter) {
    const PixelCase& c = GetParam();
    const std::vector<uint32_t> vs =
        AssembleForTest("vs_2_0\ndcl_position v0\nmov oPos, v0\nmov oT0, c0\n");
    const std::vector<uint32_t> ps = AssembleForTest(std::string("ps_2_0\n") + c.body + "\n");
    ASSERT_FALSE(vs.empty());
    ASSERT_FALSE(ps.empty());
    const Vec4 vertexConstants[1] = {c.t0};
    const uint32_t drawn = DrawWith(vs, ps, vertexConstants, 1, c.c, 3);

    ShaderInterpreter interpreter;
    std::string error;
    ASSERT_TRUE(interpreter.Load(ps.data(), ps.size(), &error)) << error;
    for (int i = 0; i < 3; ++i)
        interpreter.constants[i] = ShaderVector{c.c[i].x, c.c[i].y, c.c[i].z, c.c[i].w};
    interpreter.textures[0] = ShaderVector{c.t0.x, c.t0.y, c.t0.z, c.t0.w};
    ASSERT_TRUE(interpreter.Run(&error)) << error;
    EXPECT_TRUE(ColourNear(drawn, ToPixel(interpreter.pixelColours[0]), 2)) << c.name;
}

// No name generator is given, so the tests are numbered by their place in the table. The row names
// contain spaces, which GoogleTest does not accept in test names; they show up through PrintTo
// instead.
INSTANTIATE_TEST_SUITE_P(Table, PixelInstructionTest, ::testing::ValuesIn(kPixelCases));

// The body must write all four components of r0, because the line added after it copies the whole
// register to oD0. The version is kept apart as it has to come before the declaration.
struct VertexCase {
    const char* name;
    const char* version;
    const char* body; // vertex program lines writing r0, which goes to oD0
    Vec4 c[4];
};

// By the vs_1_1 rules expp of -1.25 gives 2^-2 = 0.25 in x and the fraction 0.75 in y, and logp of
// 6 gives the mantissa 1.5 in y, halved by c1.y to 0.75. In the slt row the equal 0.5 components
// tell "less" from "less or equal": the pixel is (1, 0, 1). The matrix instructions read
// consecutive registers, so m3x3 with c1 takes its rows from c1, c2 and c3.
const VertexCase kVertexCases[] = {
    {"slt and sge",
     "vs_1_1",
     "mov r1, c1\nslt r0.xy, c0, r1\nsge r0.zw, c0, r1",
     {{0.1f, 0.5f, 0.5f, 0.9f}, {0.2f, 0.5f, 0.5f, 0.1f}}},
    {"expp and logp in four components",
     "vs_1_1",
     "expp r0, c0.x\nlogp r1, c0.y\nmul r1, r1, c1\nmov r0.z, r1.y",
     {{-1.25f, 6, 0, 0}, {0.25f, 0.5f, 0.1f, 1}}},
    {"exp and log",
     "vs_1_1",
     "exp r0.x, c0.x\nlog r0.y, c0.y\nlog r0.z, c0.z\nmov r0.w, c1.x",
     {{-0.5f, -1.5f, 1.9f, 0}, {1, 0, 0, 0}}},
    {"frc",
     "vs_1_1",
     "frc r0.xy, c0\nmov r0.zw, c1",
     {{3.25f, -0.25f, 0, 0}, {0.5f, 0.5f, 0.5f, 1}}},
    {"lit and dst",
     "vs_1_1",
     "lit r0, c0\nmov r2, c2\ndst r1, c1, r2\nmul r1, r1, c3\nmov r0.x, r1.y\nmov r0.w, r1.z",
     {{0.5f, 0.25f, 0, 2}, {1, 0.5f, 0.6f, 1}, {1, 0.8f, 1, 0.4f}, {1, 1, 1, 1}}},
    {"m4x4 and m3x3",
     "vs_1_1",
     "mov r3, c0\nm4x4 r1, r3, c0\nm3x3 r2.xyz, r3, c1\nmul r0, r1, c3\nadd r0.xyz, r0, r2",
     {{0.1f, 0.2f, 0.3f, 0.4f}, {0.2f, 0, 0, 0}, {0, 0.3f, 0, 0}, {0.5f, 0.5f, 0.5f, 0.5f}}},
    {"rcp of one and of zero",
     "vs_2_0",
     "rcp r0.x, c0.x\nrcp r1.x, c0.y\nrcp r0.y, r1.x\nmul r0.z, c0.z, c0.z\nmov r0.w, c0.x",
     {{1, 0, 0.5f, 0}}},
    {"nrm and mov with negation in vs_2_0",
     "vs_2_0",
     "nrm r0, c0\nmov r1, -c1\nadd r0, r0, r1",
     {{0, 3, 4, 2.5f}, {0, -0.1f, -0.1f, 0}}},
};

void PrintTo(const VertexCase& c, std::ostream* os) {
    *os << c.name;
}

class VertexInstructionTest : public ShaderTest,
                              public ::testing::WithParamInterface<VertexCase> {};

TEST_P(VertexInstructionTest, TranslationAgreesWithTheInterpreter) {
    const VertexCase& c = GetParam();
    const std::vector<uint32_t> vs = AssembleForTest(
        std::string(c.version) + "\ndcl_position v0\n" + c.body + "\nmov oPos, v0\nmov oD0, r0\n");
    const std::vector<uint32_t> ps = AssembleForTest("ps_2_0\ndcl v0\nmov oC0, v0\n");
    ASSERT_FALSE(vs.empty());
    ASSERT_FALSE(ps.empty());
    const uint32_t drawn = DrawWith(vs, ps, c.c, 4, nullptr, 0);

    ShaderInterpreter interpreter;
    std::string error;
    ASSERT_TRUE(interpreter.Load(vs.data(), vs.size(), &error)) << error;
    for (int i = 0; i < 4; ++i)
        interpreter.constants[i] = ShaderVector{c.c[i].x, c.c[i].y, c.c[i].z, c.c[i].w};
    interpreter.inputs[0] = ShaderVector{0, 0, 0.5f, 1};
    ASSERT_TRUE(interpreter.Run(&error)) << error;
    EXPECT_TRUE(ColourNear(drawn, ToPixel(interpreter.colours[0]), 2)) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Table, VertexInstructionTest, ::testing::ValuesIn(kVertexCases));

// The planet's own programs, with constant vertex inputs so that every pixel
// sees the interpreter's values.
std::string PlanetSource() {
    // HALVANE_SOURCE_DIR has to be a string literal set by the build, as it is joined to the path
    // at compile time. If the file cannot be opened the result is an empty string, which the test
    // turns into a failure.
    std::ifstream file(HALVANE_SOURCE_DIR "/scene/shaders/planet.fx");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Compiles one entry point of the effect source for one profile. As with Assemble, an error is
// recorded and the possibly empty tokens are returned for the caller to check.
std::vector<uint32_t> Entry(const std::string& source, const char* entry, const char* profile) {
    std::vector<uint32_t> tokens;
    std::string errors;
    EXPECT_TRUE(CompileShaderEntry(source.data(), source.size(), "planet.fx", nullptr, entry,
                                   profile, &tokens, &errors))
        << errors;
    return tokens;
}

// The angle is in radians. Only x, y and z of the normal and tangent are used; their w is ignored,
// since the vertex format has three floats for each and the interpreter is given 1.
struct PlanetCase {
    const char* vertexEntry;
    const char* pixelEntry;
    Vec4 normal, tangent;
    float sunAngle, shellScale;
    Vec4 eye;
};

void PrintTo(const PlanetCase& c, std::ostream* os) {
    *os << c.vertexEntry << " at sun angle " << c.sunAngle;
}

class PlanetProgramTest : public ShaderTest, public ::testing::WithParamInterface<PlanetCase> {};

// Unlike the table tests, this runs both stages in the interpreter and carries the vertex outputs
// over to the pixel inputs by hand, doing what the rasterizer does between them.
TEST_P(PlanetProgramTest, DrawnPixelsMatchTheInterpreter) {
    const PlanetCase& c = GetParam();
    const std::string source = PlanetSource();
    ASSERT_FALSE(source.empty());
    const std::vector<uint32_t> vs = Entry(source, c.vertexEntry, "vs.1.1");
    const std::vector<uint32_t> ps = Entry(source, c.pixelEntry, "ps.2.0");
    ASSERT_FALSE(vs.empty());
    ASSERT_FALSE(ps.empty());

    // The vertex position comes from the quad; the rest from constant attributes
    // through a declaration with four elements of stream 0.
    struct Vertex {
        // Packed floats: the offsets are 0, 12, 24 and 32 and the stride is 44 bytes. The
        // declaration below repeats these offsets as numbers, so a change here must be made there
        // too.
        float position[3], normal[3], uv[2], tangent[3];
    };
    // The interpreter's inputs[0] to inputs[3] are filled further down in this same order:
    // position, normal, texture coordinates, tangent.
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
        {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
        {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
        {0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
        D3DDECL_END()};
    // The view-projection squeezes the positions so that the shell point stays the
    // same at every corner: positions are (x, y) on screen but P = N for the programs
    // would need per-pixel values; instead the quad corners differ only in x and y of
    // clip space, taken from c4..c7 as the identity.
    Vertex quad[4];
    // Strip order again. Only these two numbers differ between the vertices; all other attributes
    // are equal and so survive interpolation unchanged.
    const float corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (int i = 0; i < 4; ++i) {
        quad[i] = {{corners[i][0], corners[i][1], 0.5f},
                   {c.normal.x, c.normal.y, c.normal.z},
                   {0.25f, 0.5f},
                   {c.tangent.x, c.tangent.y, c.tangent.z}};
    }
    // Registers c0 to c7: the eye, then cosine and sine of the sun angle with the shell scale, two
    // more vectors, and the identity matrix in c4..c7. A sun angle of 0.3 makes c1 about (0.955,
    // 0.296, shellScale, 0). The device and the interpreter are both loaded from this array.
    Vec4 constants[8] = {
        c.eye,         {std::cos(c.sunAngle), std::sin(c.sunAngle), c.shellScale, 0},
        {0, 0, 0, 30}, {0, 0, 0, 0},
        {1, 0, 0, 0},  {0, 1, 0, 0},
        {0, 0, 1, 0},  {0, 0, 0, 1}};
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(vs.data()), &vertexShader),
              D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(ps.data()), &pixelShader),
              D3D_OK);
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    // One-texel maps: colour and a flat normal (0.5, 0.5, 1).
    IDirect3DTexture9* colour =
        MakeTexture(1, 1, 1, D3DPOOL_MANAGED, [](UINT, UINT, UINT) { return 0xFFC08040u; });
    // The byte 0x80 is 128 / 255, about 0.502 and not exactly 0.5, so the interpreter's sampler
    // uses the same fraction instead of the ideal flat normal.
    IDirect3DTexture9* normal =
        MakeTexture(1, 1, 1, D3DPOOL_MANAGED, [](UINT, UINT, UINT) { return 0xFF8080FFu; });
    // Stage 0 is the colour map and stage 1 the normal map; the sampler function given to the
    // interpreter makes the same choice by number.
    device->SetTexture(0, colour);
    device->SetTexture(1, normal);
    device->SetVertexDeclaration(declaration);
    device->SetVertexShader(vertexShader);
    device->SetPixelShader(pixelShader);
    device->SetVertexShaderConstantF(0, &constants[0].x, 8);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)), D3D_OK);
    // The programs' interpolated inputs vary with the position only through P in the
    // atmosphere pair; read the pixel of the quad's centre, where P = (0, 0, 0.5).
    const uint32_t drawn = PixelAt(32, 32);

    ShaderInterpreter vertex, pixel;
    std::string error;
    ASSERT_TRUE(vertex.Load(vs.data(), vs.size(), &error)) << error;
    ASSERT_TRUE(pixel.Load(ps.data(), ps.size(), &error)) << error;
    for (int i = 0; i < 8; ++i)
        vertex.constants[i] =
            ShaderVector{constants[i].x, constants[i].y, constants[i].z, constants[i].w};
    // The components that the vertex format lacks are filled in as Direct3D does it: w is 1 for
    // three floats, and two floats get z = 0 and w = 1.
    vertex.inputs[0] = ShaderVector{0, 0, 0.5f, 1};
    vertex.inputs[1] = ShaderVector{c.normal.x, c.normal.y, c.normal.z, 1};
    vertex.inputs[2] = ShaderVector{0.25f, 0.5f, 0, 1};
    vertex.inputs[3] = ShaderVector{c.tangent.x, c.tangent.y, c.tangent.z, 1};
    ASSERT_TRUE(vertex.Run(&error)) << error;
    // The two vertex colours become pixel inputs v0 and v1. They are copied first, so the clamp
    // leaves the vertex results as they were.
    for (int i = 0; i < 2; ++i) {
        ShaderVector d = vertex.colours[i];
        for (int k = 0; k < 4; ++k)
            d[k] = std::fmin(std::fmax(d[k], 0.0f), 1.0f); // colour interpolators saturate
        pixel.inputs[i] = d;
    }
    // Texture coordinates, unlike colours, are handed over without a clamp, so negative values and
    // values above 1 reach the pixel program.
    for (int i = 0; i < 8; ++i)
        pixel.textures[i] = vertex.texCoords[i];
    // The coordinates are ignored because a map of one texel has the same colour everywhere.
    pixel.sampler = [](uint32_t sampler, const ShaderVector&) {
        return sampler == 0 ? ShaderVector{0xC0 / 255.0f, 0x80 / 255.0f, 0x40 / 255.0f, 1}
                            : ShaderVector{0x80 / 255.0f, 0x80 / 255.0f, 1, 1};
    };
    ASSERT_TRUE(pixel.Run(&error)) << error;
    EXPECT_TRUE(ColourNear(drawn, ToPixel(pixel.pixelColours[0]), 3)) << c.vertexEntry;

    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    colour->Release();
    normal->Release();
    declaration->Release();
    vertexShader->Release();
    pixelShader->Release();
}

// The surface programs get a shell scale of 0 and the atmosphere programs 1.01. The last normal,
// (0.7, 0, -0.7), has a length of about 0.99; it need not be exact, since the drawn and the
// interpreted run get the same one.
INSTANTIATE_TEST_SUITE_P(
    Planet, PlanetProgramTest,
    ::testing::Values(
        PlanetCase{"VS_Main_Ultra",
                   "PS2_Main_Ultra",
                   {0.8f, 0, 0.6f, 0},
                   {0, 0, 1, 0},
                   0.3f,
                   0,
                   {0, 0, -3, 1}},
        PlanetCase{
            "VS_Main_Ultra", "PS2_Main_Ultra", {-1, 0, 0, 0}, {0, 0, -1, 0}, 0, 0, {0, 0, -3, 1}},
        PlanetCase{"VS_Atmosphere",
                   "PS2_Atmosphere",
                   {0, 0, -1, 0},
                   {1, 0, 0, 0},
                   1.2f,
                   1.01f,
                   {0.2f, 0.1f, -2.5f, 1}},
        PlanetCase{"VS_Atmosphere",
                   "PS2_Atmosphere",
                   {0.7f, 0, -0.7f, 0},
                   {0, 1, 0, 0},
                   -2.0f,
                   1.01f,
                   {1.5f, 0.3f, -2, 1}}));

// The tokens are written by hand and not assembled, so that a row can hold a stream the assembler
// might not produce.
struct RefusedCase {
    const char* name;
    std::vector<uint32_t> tokens;
};

// Parameter tokens have bit 31 set, the low part of the register type in bits 28 to 30 and the
// register number in the lowest bits. Bits 16 to 19 of a destination are the write mask, so 0xF
// there writes x, y, z and w.
const uint32_t kDst = 0x800F0000u;   // r0 with a full write mask
// A source has a swizzle in bits 16 to 23, two bits for each component from x up: 0xE4 is 11 10 01
// 00, which reads w, z, y, x from the top and so leaves the order unchanged.
const uint32_t kSrc = 0x80E40000u;   // r0.xyzw
// The leading 0xA is bit 31 plus register type 2, a constant; a temporary has type 0 and so starts
// with 0x8.
const uint32_t kConst = 0xA0E40000u; // c0.xyzw

void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedShaderTest : public D3D9Test, public ::testing::WithParamInterface<RefusedCase> {};

// The create calls get no length, so the layer has to find the end of the stream from the tokens
// alone. Only the result code and the untouched null pointers are checked, not the reason for the
// refusal.
TEST_P(RefusedShaderTest, IsRefusedWithInvalidCall) {
    const std::vector<uint32_t>& t = GetParam().tokens;
    IDirect3DPixelShader9* pixel = nullptr;
    IDirect3DVertexShader9* vertex = nullptr;
    // A version token has 0xFFFF in its upper half for pixel shaders and 0xFFFE for vertex
    // shaders. Anything else, such as the row without a version, goes to CreateVertexShader.
    const bool isPixel = (t[0] & 0xFFFF0000u) == 0xFFFF0000u;
    const HRESULT result =
        isPixel ? device->CreatePixelShader(reinterpret_cast<const DWORD*>(t.data()), &pixel)
                : device->CreateVertexShader(reinterpret_cast<const DWORD*>(t.data()), &vertex);
    EXPECT_EQ(result, D3DERR_INVALIDCALL) << GetParam().name;
    EXPECT_EQ(pixel, nullptr);
    EXPECT_EQ(vertex, nullptr);
}

// From shader model 2 on, bits 24 to 27 of an instruction token count the parameter tokens after
// it. The row with the wrong length claims 3 for a mov that has 2, so the count would take in the
// end token. In a destination the same bits are the result shift, in a source the modifier. The
// sampler token 0xA0E40800 splits its register type: 2 in the upper bits and 8 from bit 11 make
// 10.
INSTANTIATE_TEST_SUITE_P(
    Tokens, RefusedShaderTest,
    ::testing::Values(
        RefusedCase{"unknown opcode", {0xFFFF0200u, 0x02000000u | 200, kDst, kSrc, 0x0000FFFFu}},
        RefusedCase{"flow control",
                    {0xFFFE0200u, 0x01000000u | D3DSIO_REP, 0xF0E40000u, 0x0000FFFFu}},
        RefusedCase{"shader model 3", {0xFFFF0300u, 0x0000FFFFu}},
        RefusedCase{"pixel shader 1.4", {0xFFFF0104u, 0x0000FFFFu}},
        RefusedCase{
            "relative constant address",
            {0xFFFE0101u, D3DSIO_MOV, 0x900F0000u, kConst | D3DVS_ADDRMODE_RELATIVE, 0x0000FFFFu}},
        RefusedCase{"length that disagrees",
                    {0xFFFF0200u, 0x03000000u | D3DSIO_MOV, kDst, kSrc, 0x0000FFFFu}},
        RefusedCase{"texld in a vertex shader",
                    {0xFFFE0200u, 0x03000000u | D3DSIO_TEX, kDst, kSrc, kSrc, 0x0000FFFFu}},
        RefusedCase{
            "result shift",
            {0xFFFF0200u, 0x02000000u | D3DSIO_MOV, kDst | (1u << 24), kConst, 0x0000FFFFu}},
        RefusedCase{
            "unknown source modifier",
            {0xFFFF0200u, 0x02000000u | D3DSIO_MOV, kDst, kConst | (13u << 24), 0x0000FFFFu}},
        RefusedCase{"undeclared sampler",
                    {0xFFFF0200u, 0x03000000u | D3DSIO_TEX, kDst, 0xB0E40000u | 0, 0xA0E40800u,
                     0x0000FFFFu}},
        RefusedCase{"no version", {0x00000001u, 0x0000FFFFu}}));

// Calls the translator directly, without a device, because the create calls have no way to pass a
// limit on the number of tokens.
TEST(ShaderTranslator, ReadsNoFurtherThanItIsAllowed) {
    // A stream without its end token is refused within the bound, not read past it.
    const uint32_t tokens[] = {0xFFFF0200u, 0x02000000u | D3DSIO_MOV, kDst, kConst};
    // Both calls share this result, so the second also shows that a refused stream does not
    // disturb the next translation.
    d3d9gl::TranslatedShader out;
    std::string error;
    EXPECT_FALSE(d3d9gl::TranslateShader(tokens, 4, &out, &error));
    // This ties the test to the wording of the message: it must go on containing "end".
    EXPECT_NE(error.find("end"), std::string::npos) << error;
    // Comments are skipped whole.
    const uint32_t commented[] = {0xFFFF0200u, D3DSHADER_COMMENT(2), 0x12345678u, 0x9ABCDEF0u,
                                  0x0000FFFFu};
    EXPECT_TRUE(d3d9gl::TranslateShader(commented, 5, &out, &error)) << error;
    // The count covers the whole stream: version, comment token, its two words and the end token,
    // 1 + 1 + 2 + 1 = 5. The argument of D3DSHADER_COMMENT is the number of words that follow it.
    EXPECT_EQ(out.tokenCount, 5u);
}

} // namespace
