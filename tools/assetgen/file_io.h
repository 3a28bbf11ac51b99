// Whole-file reads and writes for the asset tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes bytes to path; false (with a message in *error) when it cannot.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// Reads the whole file at path.
bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error);

// Little-endian appends for building containers.
void PutU16(std::vector<uint8_t>* out, uint32_t value);
void PutU32(std::vector<uint8_t>* out, uint32_t value);
