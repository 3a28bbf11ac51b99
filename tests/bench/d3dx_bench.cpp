// Our D3DX work at the programs' real sizes: texture loads of the planet maps
// (DXT5 blocks reused, DXT5 re-encoded for a 2048-wide device, the JPEG
// normal map as A8R8G8B8 and as DXT5, all with full chains), the planet mesh's
// load, clone, tangents and clone, and assembling the four shader entries.
#include <windows.h>

#include <benchmark/benchmark.h>

#include "d3dx/d3dx.h"
#include "tests/support/fake_direct3d.h"

namespace {

// Times D3DX texture loads, mesh preparation and shader assembly on resources built into the
// program, against a FakeDevice instead of a real one. The four texture benchmarks differ just in
// the resource, size, format and filter they pass to LoadTexture, so their times can be compared
// directly. Each pass frees what it made and clears the device's log, so that one pass does not
// add to the next. A failed load or compile marks the benchmark as skipped with an error and
// leaves the loop.
void LoadTexture(benchmark::State& state, int id, UINT width, UINT height, D3DFORMAT format,
                 DWORD filter) {
    FakeDevice device;
    for (auto _ : state) {
        LPDIRECT3DTEXTURE9 texture = nullptr;
        // The null module means the resources of the running program, and zero mip levels ask for
        // the full chain.
        HRESULT hr = D3DXCreateTextureFromResourceExA(&device, nullptr, MAKEINTRESOURCEA(id), width,
                                                      height, 0, 0, format, D3DPOOL_MANAGED, filter,
                                                      filter, 0, nullptr, nullptr, &texture);
        if (FAILED(hr)) {
            state.SkipWithError("texture load failed");
            return;
        }
        texture->Release();
        device.log.Clear();
    }
}

void ColourMapBlocksReused(benchmark::State& state) {
    LoadTexture(state, 410, 4096, 2048, D3DFMT_DXT5, D3DX_FILTER_TRIANGLE);
}
void ColourMapReencodedAt2048(benchmark::State& state) {
    // Only the width differs from ColourMapBlocksReused, 2048 instead of 4096, so the gap between
    // the two times is the price of scaling and encoding again.
    LoadTexture(state, 410, 2048, 2048, D3DFMT_DXT5, D3DX_FILTER_TRIANGLE);
}
void NormalMapJpeg(benchmark::State& state) {
    // D3DX_DEFAULT leaves the choice of both filters to the library, while the other texture
    // benchmarks name the triangle filter.
    LoadTexture(state, 412, 4096, 2048, D3DFMT_A8R8G8B8, D3DX_DEFAULT);
}
void NormalMapJpegAsDxt5(benchmark::State& state) {
    LoadTexture(state, 412, 4096, 2048, D3DFMT_DXT5, D3DX_FILTER_TRIANGLE);
}

// The offsets are packed: 12 bytes each for position and normal, 8 for the texture coordinates at
// 24, then the tangent at 32, so a vertex takes 44 bytes.
const D3DVERTEXELEMENT9 kTangentVertex[] = {
    {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
    {0, 12, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_NORMAL, 0},
    {0, 24, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
    {0, 32, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TANGENT, 0},
    D3DDECL_END(),
};

void PlanetMeshWithTangents(benchmark::State& state) {
    FakeDevice device;
    for (auto _ : state) {
        LPD3DXMESH loaded = nullptr, clone = nullptr, mesh = nullptr;
        LPD3DXBUFFER adjacency = nullptr, materials = nullptr;
        DWORD count = 0;
        if (FAILED(D3DXLoadMeshFromXResource(nullptr, MAKEINTRESOURCEA(501), RT_RCDATA,
                                             D3DXMESH_SYSTEMMEM, &device, &adjacency, &materials,
                                             nullptr, &count, &loaded))) {
            state.SkipWithError("mesh load failed");
            return;
        }
        loaded->CloneMesh(D3DXMESH_MANAGED, kTangentVertex, &device, &clone);
        // Must follow the first clone, whose declaration guarantees a tangent element to write
        // into. The second clone uses the same declaration and so carries the computed tangents
        // along.
        D3DXComputeTangent(clone, 0, 0, 0, TRUE, nullptr);
        clone->CloneMesh(D3DXMESH_MANAGED, kTangentVertex, &device, &mesh);
        // The meshes are separate objects, so the sources can go before the last clone. The two
        // buffers from the load are the caller's to release as well.
        loaded->Release();
        clone->Release();
        adjacency->Release();
        materials->Release();
        mesh->Release();
        device.log.Clear();
    }
}

// One pass compiles the four entries in turn from the same resource, so the reported time is their
// sum and not the cost of one shader.
void PlanetShaders(benchmark::State& state) {
    const char* entries[][2] = {{"VS_Main_Ultra", "vs.1.1"},
                                {"PS2_Main_Ultra", "ps.2.0"},
                                {"VS_Atmosphere", "vs.1.1"},
                                {"PS2_Atmosphere", "ps.2.0"}};
    for (auto _ : state) {
        for (auto& e : entries) {
            LPD3DXBUFFER code = nullptr, errors = nullptr;
            if (FAILED(D3DXCompileShaderFromResourceA(nullptr, MAKEINTRESOURCEA(420), nullptr,
                                                      nullptr, e[0], e[1], 0, &code, &errors,
                                                      nullptr))) {
                state.SkipWithError("shader entry failed");
                return;
            }
            code->Release();
        }
    }
}

} // namespace

BENCHMARK(ColourMapBlocksReused)->Unit(benchmark::kMillisecond);
BENCHMARK(ColourMapReencodedAt2048)->Unit(benchmark::kMillisecond);
BENCHMARK(NormalMapJpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(NormalMapJpegAsDxt5)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanetMeshWithTangents)->Unit(benchmark::kMillisecond);
BENCHMARK(PlanetShaders)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
