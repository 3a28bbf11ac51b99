// Compressed .X meshes: ReadXFile (unpacking, tokens, mesh checks) on any bytes.
#include <cstddef>
#include <cstdint>

#include "d3dx/xfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XMesh mesh;
    std::string error;
    ReadXFile(data, size, &mesh, &error);
    return 0;
}
