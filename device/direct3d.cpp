// Run-time binding of the Direct3D 9 library. On Windows this is the system's
// d3d9.dll; on Linux the same name loads our Direct3D layer over OpenGL, so a
// machine without that layer or without OpenGL gets the same prompt.
#include "device/direct3d.h"

HMODULE direct3DLibrary = nullptr;
Direct3DCreate9Entry direct3DCreate9 = nullptr;
IDirect3D9* theDirect3D = nullptr;
IDirect3DDevice9* theDevice = nullptr;
ID3DXMatrixStack* theMatrixStack = nullptr;
int monitorType = 0;

bool LoadDirect3D() {
    direct3DLibrary = LoadLibraryA("d3d9.dll");
    if (!direct3DLibrary)
        return false;
    // GetProcAddress returns a generic function pointer; the entry's real type
    // is fixed by the library's interface.
    direct3DCreate9 = reinterpret_cast<Direct3DCreate9Entry>(
        reinterpret_cast<void*>(GetProcAddress(direct3DLibrary, "Direct3DCreate9")));
    return direct3DCreate9 != nullptr;
}
