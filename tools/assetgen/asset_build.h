// The catalogue of every asset the two programs carry, and the build that
// paints and encodes them into one directory, one file an asset.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/assetgen/dds_writer.h"

struct AssetOptions {
    uint32_t seed = 0x4D617273; // any value; the same seed gives the same files
    std::string outDir = ".";
    std::string shaderSource; // text of resource 420, the shader source (any line ends)
    std::string colourMap;    // optional user imagery (PNG or JPEG) ...
    std::string heightMap;    // ... used together instead of the painted planet
    // The best fit libsquish has: the whole build still takes well under a
    // minute on two cores.
    Dxt5Quality quality = Dxt5Quality::Iterative;
    bool verbose = false; // print each step with its time
};

// File names the build writes into outDir, in catalogue order.
std::vector<std::string> AssetFileNames();

// Paints and writes every asset. False with a message in *error on failure.
bool BuildAssets(const AssetOptions& options, std::string* error);

// Turns line ends of text into CRLF (bare LF and bare CR alike).
std::vector<uint8_t> ToCrlf(const std::vector<uint8_t>& text);
