// The Direct3D 9 binding of the main program: the library loaded at run time,
// its creation entry, and the process-wide Direct3D objects that every drawing
// file uses.
#pragma once

#include <windows.h>

#include <d3d9.h>

struct ID3DXMatrixStack;

// Signature of the "Direct3DCreate9" entry of the Direct3D 9 library.
typedef IDirect3D9*(WINAPI* Direct3DCreate9Entry)(UINT sdkVersion);

// The loaded "d3d9.dll"; null when not loaded.
extern HMODULE direct3DLibrary;
// "Direct3DCreate9" looked up in direct3DLibrary; null when not loaded.
extern Direct3DCreate9Entry direct3DCreate9;
// The Direct3D object of the full-screen run.
extern IDirect3D9* theDirect3D;
// The one device; every drawing file uses it.
extern IDirect3DDevice9* theDevice;
// World-transform stack of the scene; its top stays the identity between uses.
extern ID3DXMatrixStack* theMatrixStack;
// The "MonitorType" setting, read at device creation (sky projection aspect).
extern int monitorType;

// Loads "d3d9.dll" and looks up its "Direct3DCreate9" entry. False when the
// library cannot be loaded or lacks the entry (the caller prompts the user).
bool LoadDirect3D();
