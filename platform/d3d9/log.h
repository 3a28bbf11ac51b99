// Error reports of the layer: which call failed and why, on standard error.
#pragma once

namespace d3d9gl {

// Prints "d3d9: <call>: <reason>" and returns `result`, so failures read
// `return Fail(D3DERR_INVALIDCALL, "CreateTexture", "format %u is not supported", f);`.
long Fail(long result, const char* call, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

} // namespace d3d9gl
