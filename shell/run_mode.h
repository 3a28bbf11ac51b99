// Run mode and run error code of a saver process.
#pragma once

// What the command line asked for.
enum class RunMode : int {
    Config = 0,   // "/c": the settings dialog
    Preview = 1,  // "/p": a still picture in the host's preview window
    Saver = 2,    // no switch, "/s" or any other letter: the full-screen scene
    Test = 3,     // "/t": a captioned test window, then the process ends
    Password = 4, // "/a": nothing at all
};

// Why device or scene creation failed; read by the run loop.
enum SaverError : int {
    SaverErrorNone = 0,
    DeviceFailed = 1, // CreateDevice failed with both kinds of vertex processing
    SceneFailed = 2,  // the scene build failed and has shown its own message
    NoDirect3D = 4,   // no Direct3D object, or no pixel shader 2.0
};

extern SaverError saverError;
