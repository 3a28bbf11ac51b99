// The message box the scene build shows its failures and the shader
// compiler's messages with, and device creation its pixel shader warning. It
// is MessageBoxA; tests put a recorder in its place, since a real box would
// wait for a click.
#pragma once

#include <windows.h>

using SceneMessageBoxFunction = decltype(&MessageBoxA);

// Shows a scene message; MessageBoxA unless a test replaced it.
extern SceneMessageBoxFunction sceneMessageBox;
