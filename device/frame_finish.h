// Waiting for the device to finish the work given to it so far. Present only
// queues a frame (on a hardware device, under Wine, and on our layer's
// presenting thread), so a frame timed to the return of Present is timed
// without its drawing, and a slow frame shows up in a later frame's Present.
#pragma once

#include <windows.h>

#include <d3d9.h>

// Returns once the device's work so far is finished: true when it is, false
// when the device cannot tell (no event queries, or the device was lost).
// Polls every millisecond rather than spinning, so that the waiting thread
// leaves the cores to a rasteriser that runs on the CPU.
inline bool WaitForDeviceWork(IDirect3DDevice9* device) {
    IDirect3DQuery9* query = nullptr;
    if (FAILED(device->CreateQuery(D3DQUERYTYPE_EVENT, &query)) || !query)
        return false;
    HRESULT state = query->Issue(D3DISSUE_END);
    if (SUCCEEDED(state)) {
        while ((state = query->GetData(nullptr, 0, D3DGETDATA_FLUSH)) == S_FALSE)
            Sleep(1);
    }
    query->Release();
    return state == S_OK;
}
