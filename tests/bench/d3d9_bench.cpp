// Texture uploads through the Direct3D layer: a 4096 x 2048 chain filled level
// by level and drawn once, so the time covers the CPU copy, the GL upload and
// the GL's own processing (read back of the frame waits for it).
#include <d3d9.h>

#include <X11/Xlib.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace {

// Times how long a fresh 4096 x 2048 texture takes to create, fill, draw and release through
// Direct3D 9, once as DXT5 and once as A8R8G8B8. Both benchmark functions pass their format to
// UploadChain, which keeps one Setup, with its X window and device, alive outside the timed loop.
// Each pass copies noise into the levels, then calls DrawAndWait so that the pass cannot end
// before the GL has done its work. Setup signals a failure at any step by leaving device null, and
// UploadChain checks that before using it.
struct Quad {
    float x, y, z;
    DWORD colour;
    float u, v;
};

class Setup {
public:
    Setup() {
        // A busy virtual server now and then refuses a connection; try again.
        for (int attempt = 0; attempt < 50 && !display; ++attempt) {
            display = XOpenDisplay(nullptr);
            if (!display)
                usleep(20000);
        }
        if (!display)
            return;
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 64, 64, 0, 0, 0);
        XMapWindow(display, window);
        // Waits until the server has handled the requests, so the window exists before a device is
        // made for it.
        XSync(display, False);
        d3d = Direct3DCreate9(D3D_SDK_VERSION);
        if (!d3d)
            return;
        D3DPRESENT_PARAMETERS p = {};
        p.BackBufferWidth = 64;
        p.BackBufferHeight = 64;
        p.BackBufferFormat = D3DFMT_X8R8G8B8;
        p.SwapEffect = D3DSWAPEFFECT_DISCARD;
        p.hDeviceWindow = reinterpret_cast<HWND>(uintptr_t(window));
        p.Windowed = TRUE;
        d3d->CreateDevice(0, D3DDEVTYPE_HAL, p.hDeviceWindow, D3DCREATE_HARDWARE_VERTEXPROCESSING,
                          &p, &device);
    }
    // Releases in the reverse order of creation, the display last. Closing the connection also
    // destroys the window made through it.
    ~Setup() {
        if (device)
            device->Release();
        if (d3d)
            d3d->Release();
        if (display)
            XCloseDisplay(display);
    }
    // Draws a small textured quad and reads a pixel back, which waits for the GL.
    void DrawAndWait(IDirect3DTexture9* texture) {
        const Quad quad[4] = {{-1, 1, 0.5f, 0xFFFFFFFF, 0, 0},
                              {1, 1, 0.5f, 0xFFFFFFFF, 1, 0},
                              {-1, -1, 0.5f, 0xFFFFFFFF, 0, 1},
                              {1, -1, 0.5f, 0xFFFFFFFF, 1, 1}};
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        // The format code must match Quad's layout: 12 bytes of position, 4 of colour and 8 of
        // texture coordinates, 24 in all, which is the stride given to the draw.
        device->SetFVF(D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1);
        device->SetTexture(0, texture);
        device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Quad));
        // Unbinds the texture so that the device keeps no reference and the caller's Release can
        // free it.
        device->SetTexture(0, nullptr);
        IDirect3DSurface9* target = nullptr;
        IDirect3DSurface9* copy = nullptr;
        device->GetRenderTarget(0, &target);
        device->CreateOffscreenPlainSurface(64, 64, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &copy,
                                            nullptr);
        device->GetRenderTargetData(target, copy);
        copy->Release();
        target->Release();
    }
    Display* display = nullptr;
    Window window = 0;
    IDirect3D9* d3d = nullptr;
    IDirect3DDevice9* device = nullptr;
};

void UploadChain(benchmark::State& state, D3DFORMAT format) {
    Setup setup;
    if (!setup.device) {
        state.SkipWithError("no X display or no device");
        return;
    }
    // Pseudo-random contents, made once: compression and uploads must not see constant data.
    std::vector<uint8_t> noise(4096 * 2048 * 4);
    uint32_t s = 12345;
    // Takes the top byte because the low bits of such a generator repeat after short periods.
    for (uint8_t& b : noise)
        b = uint8_t((s = s * 1664525u + 1013904223u) >> 24);
    for (auto _ : state) {
        IDirect3DTexture9* texture = nullptr;
        // Zero levels asks for the full chain: 4096 halves to 1 in 12 steps, which makes 13
        // levels.
        setup.device->CreateTexture(4096, 2048, 0, 0, format, D3DPOOL_MANAGED, &texture, nullptr);
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            D3DSURFACE_DESC desc;
            texture->GetLevelDesc(level, &desc);
            D3DLOCKED_RECT locked;
            texture->LockRect(level, &locked, nullptr, 0);
            // A DXT5 row holds blocks four texels high, so Pitch covers four texel rows: height
            // 2048 gives 512 rows, and heights 2 and 1 round up to one.
            const UINT rows = format == D3DFMT_DXT5 ? (desc.Height + 3) / 4 : desc.Height;
            for (UINT y = 0; y < rows; ++y)
                std::memcpy(static_cast<uint8_t*>(locked.pBits) + size_t(y) * locked.Pitch,
                            noise.data() + size_t(y) * locked.Pitch, size_t(locked.Pitch));
            texture->UnlockRect(level);
        }
        setup.DrawAndWait(texture);
        texture->Release();
    }
}

void BM_UploadDxt5Chain4096x2048(benchmark::State& state) {
    UploadChain(state, D3DFMT_DXT5);
}
void BM_UploadArgbChain4096x2048(benchmark::State& state) {
    UploadChain(state, D3DFMT_A8R8G8B8);
}

BENCHMARK(BM_UploadDxt5Chain4096x2048)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_UploadArgbChain4096x2048)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
