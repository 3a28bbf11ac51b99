// Dialog templates, as the layer's DialogBoxParamA reads them from resources.
#include <cstddef>
#include <cstdint>

#include "platform/win32/dialog_template.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    win32::DialogTemplate dialog;
    std::string error;
    win32::ParseDialogTemplate(data, size, &dialog, &error);
    return 0;
}
