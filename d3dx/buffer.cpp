// ID3DXBuffer and D3DXCreateBuffer.
#include "d3dx/buffer.h"

#include <cstring>
#include <new>

#include "d3dx/results.h"

// A buffer starts with one reference, and the Release that brings the count to zero deletes the
// object, whose destructor frees the bytes. D3DXCreateBuffer and CreateTextBuffer both allocate
// through Create and hand that first reference to their caller.
LPVOID ID3DXBuffer::GetBufferPointer() {
    return bytes;
}

DWORD ID3DXBuffer::GetBufferSize() {
    return size;
}

ULONG ID3DXBuffer::AddRef() {
    return ++references;
}

ULONG ID3DXBuffer::Release() {
    // Kept in a local because the member is gone once the object has been deleted.
    ULONG left = --references;
    if (left == 0)
        delete this;
    return left;
}

ID3DXBuffer::~ID3DXBuffer() {
    delete[] bytes;
}

ID3DXBuffer* ID3DXBuffer::Create(size_t size, const void* data) {
    // The size is stored as a 32-bit DWORD, so a larger one would be cut short.
    if (size > 0xFFFFFFFFu)
        return nullptr;
    ID3DXBuffer* buffer = new (std::nothrow) ID3DXBuffer;
    if (!buffer)
        return nullptr;
    if (size > 0) {
        buffer->bytes = new (std::nothrow) unsigned char[size]();
        if (!buffer->bytes) {
            delete buffer;
            return nullptr;
        }
        if (data)
            std::memcpy(buffer->bytes, data, size);
    }
    buffer->size = DWORD(size);
    return buffer;
}

HRESULT D3DXCreateBuffer(DWORD numBytes, LPD3DXBUFFER* buffer) {
    if (!buffer)
        return D3DERR_INVALIDCALL;
    *buffer = ID3DXBuffer::Create(numBytes);
    return *buffer ? D3D_OK : E_OUTOFMEMORY;
}

LPD3DXBUFFER CreateTextBuffer(const char* text, size_t length) {
    // The extra byte stays zero from Create and ends the text.
    ID3DXBuffer* buffer = ID3DXBuffer::Create(length + 1, nullptr);
    if (buffer && length)
        std::memcpy(buffer->GetBufferPointer(), text, length);
    return buffer;
}
