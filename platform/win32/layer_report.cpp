/*
 * Formats the reason into a 512-byte buffer, cutting longer text, and prints one line to stderr.
 */
#include "platform/win32/layer_report.h"

#include <cstdarg>
#include <cstdio>

void LayerReport(const char* call, const char* format, ...) {
    char reason[512];
    va_list arguments;
    va_start(arguments, format);
    vsnprintf(reason, sizeof reason, format, arguments);
    va_end(arguments);
    fprintf(stderr, "halvane: %s: %s\n", call, reason);
}
