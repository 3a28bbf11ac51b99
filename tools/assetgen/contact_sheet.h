// One picture of every asset, read back from the files the build wrote (so
// it shows what is stored, after compression), each labelled with its
// identifier, for a person to look over.
#pragma once

#include <string>

// Reads the assets in assetDir and writes the sheet to pngPath.
bool WriteContactSheet(const std::string& assetDir, const std::string& pngPath, std::string* error);
