// The test aid's environment: six values separated by zero bytes (a missing
// one is unset), as ParsePreviewAid reads them, and the captures they name.
#include <cstddef>
#include <cstdint>
#include <string>

#include "device/preview_aid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string all(reinterpret_cast<const char*>(data), size);
    std::string values[6];
    bool present[6] = {};
    size_t start = 0;
    for (int i = 0; i < 6 && start <= all.size(); ++i) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos)
            end = all.size();
        values[i] = all.substr(start, end - start);
        present[i] = true;
        start = end + 1;
    }
    auto value = [&](int i) { return present[i] ? values[i].c_str() : nullptr; };
    PreviewAid aid = ParsePreviewAid(value(0), value(1), value(2), value(3), value(4), value(5));
    for (unsigned frame = 0; frame < 4; ++frame)
        aid.CapturesFrame(frame);
    aid.CapturePath("frame");
    return 0;
}
