// JPEG decoding through the Windows Imaging Component, which every supported
// Windows has, so no decoder library ships with the programs.
#include <windows.h>

#include <wincodec.h>

#include "d3dx/jpeg_file.h"

namespace {

// Turns JPEG bytes in memory into a one-level 32-bit picture. ReadJpeg checks the size, takes a
// finished or running early decode if there is one, and otherwise starts the early decoding of
// other pictures before it decodes this one itself. DecodeJpegWithWic sets up COM and the imaging
// factory for the current thread, and Decode runs the chain from stream to pixels. Prefetch
// threads enter at DecodeJpegWithWic, so they neither look for prefetched pictures nor start more.
bool Fail(std::string* error, const char* step, HRESULT hr) {
    if (error) {
        char code[16];
        wsprintfA(code, "%08lX", static_cast<unsigned long>(hr));
        *error = std::string("JPEG: ") + step + " failed (0x" + code + ")";
    }
    return false;
}

// Releases a COM interface if it is held.
template <typename T>
void ReleaseIf(T*& object) {
    // The pointer is null if the step that creates the object was never reached, so cleanup can
    // name all objects after a failure anywhere.
    if (object)
        object->Release();
    object = nullptr;
}

// Each step runs only if those before it succeeded, and all paths meet at the releases below. The
// caller's picture is replaced only on success. For the least-size test, a 1024 x 768 picture
// counts as 128 x 96 / 4 = 3072 blocks.
bool Decode(IWICImagingFactory* factory, const void* data, size_t size, Picture* out,
            std::string* error) {
    IWICStream* stream = nullptr;
    IWICBitmapDecoder* decoder = nullptr;
    IWICBitmapFrameDecode* frame = nullptr;
    IWICFormatConverter* converter = nullptr;
    bool ok = false;
    HRESULT hr = factory->CreateStream(&stream);
    UINT width = 0, height = 0;
    if (FAILED(hr)) {
        Fail(error, "creating a stream", hr);
    } else if (FAILED(hr = stream->InitializeFromMemory(static_cast<BYTE*>(const_cast<void*>(data)),
                                                        static_cast<DWORD>(size)))) {
        // The stream reads the caller's memory without copying it, so data must stay valid until
        // the stream is released.
        Fail(error, "reading from memory", hr);
    } else if (FAILED(hr = factory->CreateDecoder(GUID_ContainerFormatJpeg, nullptr, &decoder))) {
        Fail(error, "creating the decoder", hr);
    } else if (FAILED(hr = decoder->Initialize(stream, WICDecodeMetadataCacheOnDemand))) {
        Fail(error, "reading the header", hr);
    } else if (FAILED(hr = decoder->GetFrame(0, &frame))) {
        Fail(error, "reading the frame", hr);
    } else if (FAILED(hr = frame->GetSize(&width, &height))) {
        Fail(error, "reading the size", hr);
    } else if (width == 0 || height == 0 || width > 16384 || height > 16384) {
        // At the limit of 16384 on both sides the pixels take 16384 x 16384 x 4 = 2^30 bytes,
        // which still fits the UINT buffer size that CopyPixels takes.
        if (error)
            *error = "JPEG: picture size out of range";
    } else if (size < JpegLeastBytes(size_t((width + 7) / 8) * ((height + 7) / 8) / 4, 1)) {
        // Checked before the pixels' memory is taken. The decoder tells
        // neither the scans nor the sampling here: 1 bit a block holds for
        // progressive files too, and the component with the widest sampling
        // has at least a quarter of the picture's blocks.
        if (error)
            *error = "JPEG: picture size needs more data than the file has";
    } else if (FAILED(hr = factory->CreateFormatConverter(&converter))) {
        Fail(error, "creating the converter", hr);
    } else if (FAILED(hr = converter->Initialize(frame, GUID_WICPixelFormat32bppBGRA,
                                                 WICBitmapDitherTypeNone, nullptr, 0.0,
                                                 WICBitmapPaletteTypeCustom))) {
        Fail(error, "converting to 32 bits", hr);
    } else {
        Picture picture;
        picture.format = PictureFormat::Bgra32;
        picture.width = int(width);
        picture.height = int(height);
        picture.levels.resize(1);
        PictureLevel& level = picture.levels[0];
        level.width = int(width);
        level.height = int(height);
        // Widening the first factor makes the whole product size_t arithmetic.
        level.bytes.resize(size_t(width) * height * 4);
        // The null rectangle asks for the whole picture. Rows are packed at width x 4 bytes with
        // no padding, matching the buffer size above.
        hr = converter->CopyPixels(nullptr, width * 4, static_cast<UINT>(level.bytes.size()),
                                   level.bytes.data());
        if (FAILED(hr)) {
            Fail(error, "decoding the pixels", hr);
        } else {
            *out = std::move(picture);
            ok = true;
        }
    }
    // Objects are released in the reverse order of their creation, users before what they read
    // from.
    ReleaseIf(converter);
    ReleaseIf(frame);
    ReleaseIf(decoder);
    ReleaseIf(stream);
    return ok;
}

} // namespace

bool ReadJpeg(const void* data, size_t size, Picture* out, std::string* error) {
    if (size < 4 || size > 0x7FFFFFFF) {
        if (error)
            *error = "JPEG: file too short or too large";
        return false;
    }
    // COM may already be set up by the caller, in either threading model.
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IWICImagingFactory* factory = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_IWICImagingFactory, reinterpret_cast<void**>(&factory));
    bool ok = SUCCEEDED(hr) ? Decode(factory, data, size, out, error)
                            : Fail(error, "creating the imaging factory", hr);
    ReleaseIf(factory);
    if (SUCCEEDED(init))
        CoUninitialize();
    return ok;
}
