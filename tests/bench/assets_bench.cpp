// Reading the stored assets as the programs do at start-up: the 4096 x 2048
// DDS maps (one level and thirteen), the 4096 x 2048 JPEG normal map, the
// compressed sphere meshes, and a palettised bitmap.
#include <windows.h>

#include <benchmark/benchmark.h>

#include <string>

#include "d3dx/bmp_file.h"
#include "d3dx/dds_file.h"
#include "d3dx/jpeg_file.h"
#include "d3dx/xfile.h"

namespace {

// Times the run-time readers on data held in the program's own Windows resources. Each benchmark
// function passes a resource number, a resource type and a reader to Run, which finds the bytes
// once, outside the timed loop, and then parses them again in each iteration. A resource that is
// not found, or a reader that fails, is reported as an error on that benchmark.
struct Blob {
    const void* data;
    size_t size;
};

Blob Resource(int id, LPCSTR type) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (!found)
        return {nullptr, 0};
    return {LockResource(LoadResource(nullptr, found)), SizeofResource(nullptr, found)};
}

template <typename Out, typename Read>
void Run(benchmark::State& state, int id, LPCSTR type, Read read) {
    Blob blob = Resource(id, type);
    if (!blob.data) {
        state.SkipWithError("resource missing");
        return;
    }
    for (auto _ : state) {
        // A fresh result per iteration, so the timing includes allocating and freeing it.
        Out out;
        std::string error;
        if (!read(blob.data, blob.size, &out, &error))
            state.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(out);
    }
    // Throughput counts the stored bytes, not the decoded size.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(blob.size));
}

// Run calls its reader with four arguments; this wrapper gives ReadDds that shape.
bool Dds(const void* d, size_t s, Picture* p, std::string* e) {
    return ReadDds(d, s, p, e);
}

void BM_Dds410ColourMap13Levels(benchmark::State& state) {
    Run<Picture>(state, 410, RT_RCDATA, Dds);
}
void BM_Dds400StarSky(benchmark::State& state) {
    Run<Picture>(state, 400, RT_RCDATA, Dds);
}
void BM_Jpeg412NormalMap(benchmark::State& state) {
    Run<Picture>(state, 412, RT_RCDATA, ReadJpeg);
}
void BM_X500SkySphere(benchmark::State& state) {
    Run<XMesh>(state, 500, RT_RCDATA, ReadXFile);
}
void BM_X501PlanetSphere(benchmark::State& state) {
    Run<XMesh>(state, 501, RT_RCDATA, ReadXFile);
}
// An RT_BITMAP resource has no 14-byte file header, hence ReadDib and not ReadBmpFile.
void BM_Dib110DialogPicture(benchmark::State& state) {
    Run<Picture>(state, 110, RT_BITMAP, ReadDib);
}

BENCHMARK(BM_Dds410ColourMap13Levels)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dds400StarSky)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Jpeg412NormalMap)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_X500SkySphere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_X501PlanetSphere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Dib110DialogPicture)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
