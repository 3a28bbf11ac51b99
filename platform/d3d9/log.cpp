// Error reports of the layer.
#include "platform/d3d9/log.h"

#include <cstdarg>
#include <cstdio>

namespace d3d9gl {

// Formats one error line to standard error from the call name and a printf-style reason and hands
// back result.
long Fail(long result, const char* call, const char* format, ...) {
    std::fprintf(stderr, "d3d9: %s: ", call);
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    return result;
}

} // namespace d3d9gl
