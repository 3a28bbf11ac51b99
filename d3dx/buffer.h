// ID3DXBuffer: a block of bytes handed out by the D3DX calls (compiled shader
// code, error text, mesh adjacency and materials), reference counted and freed
// by its last Release.
#pragma once

#include <windows.h>

#include <cstddef>

class ID3DXBuffer {
public:
    // The first byte of the buffer (null for an empty buffer).
    LPVOID GetBufferPointer();
    // The size of the buffer in bytes.
    DWORD GetBufferSize();
    // Adds a reference; returns the new count.
    ULONG AddRef();
    // Drops a reference and frees the buffer with the last one; returns the new count.
    ULONG Release();

    // Makes a buffer of `size` bytes, zeroed, with one reference (null when out
    // of memory). Copies `data` into it when data is not null.
    static ID3DXBuffer* Create(size_t size, const void* data = nullptr);

private:
    ID3DXBuffer() = default;
    ~ID3DXBuffer();
    ID3DXBuffer(const ID3DXBuffer&) = delete;
    ID3DXBuffer& operator=(const ID3DXBuffer&) = delete;

    unsigned char* bytes = nullptr;
    DWORD size = 0;
    ULONG references = 1;
};
typedef ID3DXBuffer* LPD3DXBUFFER;

// Creates a zeroed buffer of numBytes bytes into *buffer.
HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer);

// A buffer holding `text` and a terminating zero, as error messages come back.
LPD3DXBUFFER CreateTextBuffer(const char* text, size_t length);
