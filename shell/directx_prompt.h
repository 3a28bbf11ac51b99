// The prompt shown when the Direct3D 9 library is missing.
#pragma once

// Asks whether to download DirectX (opening the download page on Yes), then
// ends the process with exit code 0. Does not return.
void ShowDirectXPrompt();
