// The scene's message box.
#include "scene/scene_message.h"

SceneMessageBoxFunction sceneMessageBox = &MessageBoxA;
