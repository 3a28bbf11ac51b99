// The Direct3D 9 device over one OpenGL context.
//
// The back buffer is our own framebuffer object of exactly the requested size
// (multisampled when asked); Present resolves it and copies it to the window.
// States are recorded as Direct3D values and turned into GL state at each
// draw; fixed-function draws use GLSL programs generated from the texture
// stages, shader draws use the translated programs.
#pragma once

#include <d3d9.h>

#include <map>
#include <set>
#include <string>

#include "platform/d3d9/adapter.h"
#include "platform/d3d9/com_object.h"
#include "platform/d3d9/fixed_function.h"
#include "platform/d3d9/parking_window.h"
#include "platform/d3d9/present_thread.h"
#include "platform/d3d9/resources.h"
#include "platform/d3d9/upload_thread.h"
#include "platform/d3d9/vertex_weld.h"

namespace d3d9gl {

class Direct3D;

// A linked program and the locations of its uniforms.
struct LinkedProgram {
    GLuint name = 0;
    GLint vertexConstants = -1, pixelConstants = -1, positionFixup = -1;
    GLint worldViewProjection = -1, textureFactor = -1, alphaReference = -1, viewport = -1,
          ambient = -1, anisotropy = -1;
};

class Device final : public ComObject<IDirect3DDevice9> {
public:
    // Creates the context and back buffer for `window`; a failure result says why.
    static HRESULT Create(Direct3D* parent, Adapter* adapter, HWND window,
                          D3DPRESENT_PARAMETERS* parameters, Device** device);
    ~Device() override;

    HRESULT TestCooperativeLevel() override;
    UINT GetAvailableTextureMem() override;
    HRESULT EvictManagedResources() override;
    HRESULT GetDirect3D(IDirect3D9** direct3D) override;
    HRESULT GetDeviceCaps(D3DCAPS9* caps) override;
    HRESULT GetDisplayMode(UINT swapChain, D3DDISPLAYMODE* mode) override;
    HRESULT Reset(D3DPRESENT_PARAMETERS* parameters) override;
    HRESULT Present(const RECT*, const RECT*, HWND, const RGNDATA*) override;
    HRESULT GetBackBuffer(UINT swapChain, UINT index, D3DBACKBUFFER_TYPE type,
                          IDirect3DSurface9** surface) override;

    HRESULT CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                          D3DPOOL pool, IDirect3DTexture9** texture, HANDLE* shared) override;
    HRESULT CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, D3DPOOL pool,
                               IDirect3DVertexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                              IDirect3DIndexBuffer9** buffer, HANDLE* shared) override;
    HRESULT CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, D3DPOOL pool,
                                        IDirect3DSurface9** surface, HANDLE* shared) override;
    HRESULT UpdateTexture(IDirect3DBaseTexture9* source,
                          IDirect3DBaseTexture9* destination) override;
    HRESULT GetRenderTargetData(IDirect3DSurface9* renderTarget,
                                IDirect3DSurface9* destination) override;
    HRESULT GetRenderTarget(DWORD index, IDirect3DSurface9** surface) override;

    HRESULT BeginScene() override;
    HRESULT EndScene() override;
    HRESULT Clear(DWORD count, const D3DRECT* rects, DWORD flags, D3DCOLOR color, float z,
                  DWORD stencil) override;
    HRESULT SetViewport(const D3DVIEWPORT9* viewport) override;
    HRESULT GetViewport(D3DVIEWPORT9* viewport) override;
    HRESULT SetTransform(D3DTRANSFORMSTATETYPE state, const D3DMATRIX* matrix) override;
    HRESULT GetTransform(D3DTRANSFORMSTATETYPE state, D3DMATRIX* matrix) override;

    HRESULT SetRenderState(D3DRENDERSTATETYPE state, DWORD value) override;
    HRESULT GetRenderState(D3DRENDERSTATETYPE state, DWORD* value) override;
    HRESULT SetTexture(DWORD stage, IDirect3DBaseTexture9* texture) override;
    HRESULT GetTexture(DWORD stage, IDirect3DBaseTexture9** texture) override;
    HRESULT SetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD value) override;
    HRESULT GetTextureStageState(DWORD stage, D3DTEXTURESTAGESTATETYPE type, DWORD* value) override;
    HRESULT SetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD value) override;
    HRESULT GetSamplerState(DWORD sampler, D3DSAMPLERSTATETYPE type, DWORD* value) override;

    HRESULT CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                    IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetVertexDeclaration(IDirect3DVertexDeclaration9* declaration) override;
    HRESULT GetVertexDeclaration(IDirect3DVertexDeclaration9** declaration) override;
    HRESULT SetFVF(DWORD fvf) override;
    HRESULT GetFVF(DWORD* fvf) override;
    HRESULT SetStreamSource(UINT stream, IDirect3DVertexBuffer9* buffer, UINT offset,
                            UINT stride) override;
    HRESULT GetStreamSource(UINT stream, IDirect3DVertexBuffer9** buffer, UINT* offset,
                            UINT* stride) override;
    HRESULT SetIndices(IDirect3DIndexBuffer9* indices) override;
    HRESULT GetIndices(IDirect3DIndexBuffer9** indices) override;

    HRESULT DrawPrimitive(D3DPRIMITIVETYPE type, UINT startVertex, UINT count) override;
    HRESULT DrawIndexedPrimitive(D3DPRIMITIVETYPE type, INT baseVertex, UINT minIndex,
                                 UINT vertexCount, UINT startIndex, UINT count) override;
    HRESULT DrawPrimitiveUP(D3DPRIMITIVETYPE type, UINT count, const void* vertices,
                            UINT stride) override;
    HRESULT DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE type, UINT minIndex, UINT vertexCount,
                                   UINT count, const void* indices, D3DFORMAT indexFormat,
                                   const void* vertices, UINT stride) override;

    HRESULT CreateVertexShader(const DWORD* function, IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShader(IDirect3DVertexShader9* shader) override;
    HRESULT GetVertexShader(IDirect3DVertexShader9** shader) override;
    HRESULT SetVertexShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetVertexShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT CreatePixelShader(const DWORD* function, IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShader(IDirect3DPixelShader9* shader) override;
    HRESULT GetPixelShader(IDirect3DPixelShader9** shader) override;
    HRESULT SetPixelShaderConstantF(UINT start, const float* data, UINT count) override;
    HRESULT GetPixelShaderConstantF(UINT start, float* data, UINT count) override;
    HRESULT CreateQuery(D3DQUERYTYPE type, IDirect3DQuery9** query) override;

    // For the resources.
    const GlLimits& limits() const { return adapter->limits(); }
    void MakeCurrent();
    void CountDefaultPool(int delta) { defaultPoolObjects += delta; }
    void CountTextureBytes(int64_t delta) { textureBytes += delta; }
    // Textures were made: the next Present hands freed memory back (texture_memory.h).
    void NoteTexturesMade() { returnFreeMemory = true; }
    UploadThread& Uploader() { return uploader; }
    // Clears every binding of an object that is going away.
    void Forget(const void* object);
    uint64_t NextShaderId() { return ++shaderIds; }
    // Live textures, for EvictManagedResources.
    void TrackTexture(Texture* texture, bool alive);

private:
    Device(Direct3D* parent, Adapter* adapter);
    HRESULT SetUp(HWND window, const D3DPRESENT_PARAMETERS& parameters);
    HRESULT CreateBackBuffer();
    void DestroyBackBuffer();
    void SetDefaultStates();
    void UpdateLostState();
    // Copies the (resolved) back buffer into memory, top row first, as BGRA.
    void ReadBackBuffer(uint8_t* out, UINT pitch);
    void ResolveBackBuffer();
    // Present's copy to the window: done here, or handed to the presenting thread.
    void CopyToWindow();
    void HandToPresenter();

    // Drawing.
    void ApplyRenderStates();
    // `ownFiltered`: units the pixel program filters anisotropically itself
    // (see anisotropic_filter.h); their GL samplers filter isotropically.
    void ApplySamplers(uint32_t units, uint32_t ownFiltered);
    // The anisotropy the sampler states of `unit` ask for: 1 unless a filter is anisotropic.
    float SamplerAnisotropy(GLuint unit) const;
    // `welded`: stream 0 comes from that buffer from offset 0 instead (see vertex_weld.h).
    bool BindVertexInput(const char* call, bool userVertices, UINT userStride, GLuint welded = 0);
    // `ownFiltered`: as for ApplySamplers; the pixel program's variant that does so.
    LinkedProgram* CurrentProgram(const char* call, uint32_t ownFiltered, uint32_t* units);
    FixedVertexState FixedVertex() const;
    FixedPixelState FixedPixel() const;
    HRESULT Draw(const char* call, D3DPRIMITIVETYPE type, UINT count, const void* userVertices,
                 UINT userStride, UINT userVertexCount, bool indexed, INT baseVertex,
                 UINT startIndex, const void* userIndices, D3DFORMAT userIndexFormat);
    GLuint CompileShader(GLenum type, const std::string& source, const char* call);
    // The welded vertices and list to draw instead of the bound ones (see vertex_weld.h).
    WeldCache::List WeldedList(D3DPRIMITIVETYPE type, UINT count, UINT startIndex, INT baseVertex);

    Direct3D* parent;
    Adapter* adapter;
    Display* display = nullptr;
    Window window = 0;   // the program's window
    Window drawable = 0; // the window GL presents into (the program's, or our child of it)
    bool ownDrawable = false;
    // The drawable the device's context is made current on: `drawable`, or
    // the parking window while no frame is copied into `drawable` through the
    // GL (parking_window.h).
    GLXDrawable current = 0;
    ParkingWindow parking;
    Colormap colormap = 0;
    GLXContext context = nullptr;
    D3DPRESENT_PARAMETERS presentation = {};

    GLuint framebuffer = 0, colourBuffer = 0, depthBuffer = 0;
    GLuint resolveFramebuffer = 0, resolveColour = 0; // multisampled back buffers only
    // The second colour buffer while the presenting thread runs (see
    // present_thread.h): Present hands the drawn (or resolved) one over and
    // draws (or resolves) on in this one.
    GLuint spareColour = 0;
    PresentThread presenter;
    UploadThread uploader;
    GLuint vertexArray = 0, streamBuffer = 0, streamIndexBuffer = 0;
    GLuint samplers[16] = {};

    bool lost = false, needsReset = false, obscured = false;
    int seenForcedLosses = 0;
    int drawableWidth = 0, drawableHeight = 0;
    int defaultPoolObjects = 0;
    int64_t textureBytes = 0;
    bool returnFreeMemory = false;
    uint64_t shaderIds = 0;

    // Direct3D state.
    DWORD renderStates[256];
    DWORD samplerStates[16][14];
    DWORD stageStates[8][33];
    D3DMATRIX world, view, projection;
    D3DVIEWPORT9 viewport;
    Texture* textures[16] = {};
    struct Stream {
        VertexBuffer* buffer = nullptr;
        UINT offset = 0, stride = 0;
    } streams[16];
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    std::map<DWORD, VertexDeclaration*> fvfDeclarations;
    VertexShader* vertexShader = nullptr;
    PixelShader* pixelShader = nullptr;
    float vertexConstants[256][4] = {};
    float pixelConstants[32][4] = {};
    bool inScene = false;

    WeldCache welds;
    bool weldVertices = false;  // software GL and not turned off
    bool ownAnisotropy = false; // software GL and not turned off (anisotropic_filter.h)

    std::set<Texture*> liveTextures;
    std::map<std::string, LinkedProgram> programs;
    std::map<std::string, GLuint> fixedShaders;
};

} // namespace d3d9gl
