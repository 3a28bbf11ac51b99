// Anisotropic filtering of translated pixel programs: the layer's own filter
// (anisotropic_filter.h) and the GL's keep detail across the long axis of a
// stretched footprint that isotropic filtering blurs away, and which samplers
// a program may filter itself.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "platform/d3d9/anisotropic_filter.h"
#include "platform/d3d9/shader_translator.h"
#include "tests/d3d9/d3d9_fixture.h"

namespace {

// Horizontal stripes 4 texels high at level 0, each level their box average:
// grey from level 3, where a stripe pair fits in one texel.
uint32_t Stripes(UINT level, UINT, UINT y) {
    if (level >= 3)
        return 0xFF808080u;
    return ((y << level) / 4) % 2 == 0 ? 0xFFFFFFFFu : 0xFF000000u;
}

struct FilterCase {
    const char* name;
    const char* filterSwitch; // HALVANE_D3D9_ANISOTROPY
    DWORD minFilter, maxAnisotropy;
    bool keepsStripes;
};

void PrintTo(const FilterCase& c, std::ostream* os) {
    *os << c.name;
}

class AnisotropyTest : public D3D9Test, public ::testing::WithParamInterface<FilterCase> {
protected:
    void SetUp() override {
        setenv("HALVANE_D3D9_ANISOTROPY", GetParam().filterSwitch, 1);
        D3D9Test::SetUp();
    }
    void TearDown() override {
        D3D9Test::TearDown();
        unsetenv("HALVANE_D3D9_ANISOTROPY");
    }
};

// The 64 x 64 texture drawn over the 64 x 64 screen 8 times across and once
// down: 8 texels a pixel across, 1 down, a footprint of 8:1.
TEST_P(AnisotropyTest, StretchedFootprintKeepsDetailAlongItsShortAxis) {
    const FilterCase& c = GetParam();
    const std::vector<uint32_t> vs =
        AssembleForTest("vs_2_0\ndcl_position v0\nmov oPos, v0\nmov r0, c1\nmad oT0, v0, c0, r0\n");
    const std::vector<uint32_t> ps =
        AssembleForTest("ps_2_0\ndcl t0.xy\ndcl_2d s0\ntexld r0, t0, s0\nmov oC0, r0\n");
    IDirect3DVertexShader9* vertexShader = nullptr;
    IDirect3DPixelShader9* pixelShader = nullptr;
    ASSERT_EQ(device->CreateVertexShader(reinterpret_cast<const DWORD*>(vs.data()), &vertexShader),
              D3D_OK);
    ASSERT_EQ(device->CreatePixelShader(reinterpret_cast<const DWORD*>(ps.data()), &pixelShader),
              D3D_OK);
    const D3DVERTEXELEMENT9 elements[] = {
        {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0}, D3DDECL_END()};
    IDirect3DVertexDeclaration9* declaration = nullptr;
    ASSERT_EQ(device->CreateVertexDeclaration(elements, &declaration), D3D_OK);
    IDirect3DTexture9* texture = MakeTexture(64, 64, 0, D3DPOOL_MANAGED, Stripes);
    ASSERT_NE(texture, nullptr);

    // u = 4x + 4 runs 0..8 across, v = 0.5 - 0.5y runs 0..1 down.
    const float constants[2][4] = {{4, -0.5f, 0, 0}, {4, 0.5f, 0, 0}};
    device->SetVertexShaderConstantF(0, &constants[0][0], 2);
    device->SetVertexDeclaration(declaration);
    device->SetVertexShader(vertexShader);
    device->SetPixelShader(pixelShader);
    device->SetTexture(0, texture);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, c.minFilter);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAXANISOTROPY, c.maxAnisotropy);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0);
    const float quad[4][3] = {{-1, 1, 0.5f}, {1, 1, 0.5f}, {-1, -1, 0.5f}, {1, -1, 0.5f}};
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 12), D3D_OK);

    // Down one column: the stripes' light and dark rows, and their mean,
    // which any filter keeps at the texture's grey.
    const std::vector<uint32_t> pixels = ReadBack();
    int lightest = 0, darkest = 255, sum = 0;
    for (int y = 0; y < kHeight; ++y) {
        const int red = Channel(pixels[size_t(y) * kWidth + 32], 1);
        lightest = std::max(lightest, red);
        darkest = std::min(darkest, red);
        sum += red;
    }
    const int mean = sum / kHeight;
    EXPECT_NEAR(mean, 128, 10) << "the filter changes the texture's average";
    if (c.keepsStripes)
        EXPECT_GE(lightest - darkest, 128) << "stripes from " << darkest << " to " << lightest;
    else
        EXPECT_LE(lightest - darkest, 16) << "stripes from " << darkest << " to " << lightest;
    if (HasFailure())
        SavePng(std::string("anisotropy-") + c.filterSwitch + ".png");

    device->SetTexture(0, nullptr);
    device->SetVertexShader(nullptr);
    device->SetPixelShader(nullptr);
    texture->Release();
    declaration->Release();
    vertexShader->Release();
    pixelShader->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Filters, AnisotropyTest,
    ::testing::Values(
        FilterCase{"the layer's own filter at 16", "own", D3DTEXF_ANISOTROPIC, 16, true},
        FilterCase{"the GL's own filter at 16", "gl", D3DTEXF_ANISOTROPIC, 16, true},
        FilterCase{"the layer's filter at a limit of 1 is isotropic", "own", D3DTEXF_ANISOTROPIC, 1,
                   false},
        FilterCase{"linear filtering blurs the stripes", "own", D3DTEXF_LINEAR, 16, false}));

// A sampler the program also reads with a bias or a projection stays with the
// GL's filter for every read, since the GL's sampler serves them all.
TEST(ShaderTranslator, OwnFilterOnlyForSamplersReadByPlainTexld) {
    // The two reads' kinds: texld, texldp or texldb (control 0, 1, 2 of the
    // instruction token), and the second read's sampler.
    struct Case {
        uint32_t firstControl, secondControl, secondSampler, ownFilter;
    } cases[] = {
        {0, 0, 1, 0x3},
        {0, 2, 1, 0x1},
        {1, 0, 1, 0x2},
        {0, 2, 0, 0x0},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> tokens = AssembleForTest(
            std::string("ps_2_0\ndcl t0\ndcl_2d s0\ndcl_2d s1\ntexld r0, t0, s0\n") +
            "texld r1, t0, s" + std::to_string(c.secondSampler) + "\nmov oC0, r0\n");
        ASSERT_FALSE(tokens.empty());
        int read = 0;
        for (size_t i = 1; i < tokens.size(); ++i) {
            if ((tokens[i] & 0xFFFF) != D3DSIO_TEX)
                continue;
            tokens[i] |= (read++ == 0 ? c.firstControl : c.secondControl) << 16;
            i += 3; // its destination and two sources
        }
        ASSERT_EQ(read, 2);
        d3d9gl::TranslatedShader out;
        std::string error;
        ASSERT_TRUE(d3d9gl::TranslateShader(tokens.data(), tokens.size(), &out, &error)) << error;
        EXPECT_EQ(out.ownFilterMask, c.ownFilter) << "reads " << c.firstControl << " and "
                                                  << c.secondControl << " of s" << c.secondSampler;
    }
}

// The programs filter by themselves only where the software GL's own filter
// is the slow kind, unless a test chooses.
TEST(AnisotropicFilterChoice, ByRendererVersionUnlessChosen) {
    struct Case {
        const char* choice; // HALVANE_D3D9_ANISOTROPY, or nullptr
        int rendererMajor;
        bool own;
    } cases[] = {
        {nullptr, 22, true}, {nullptr, 25, false}, {nullptr, 0, false},
        {"gl", 22, false},   {"own", 25, true},    {"own", 0, true},
    };
    for (const Case& c : cases) {
        if (c.choice)
            setenv("HALVANE_D3D9_ANISOTROPY", c.choice, 1);
        else
            unsetenv("HALVANE_D3D9_ANISOTROPY");
        EXPECT_EQ(d3d9gl::UseOwnAnisotropicFilter(c.rendererMajor), c.own)
            << (c.choice ? c.choice : "no choice") << ", version " << c.rendererMajor;
    }
    unsetenv("HALVANE_D3D9_ANISOTROPY");
}

} // namespace
