// Whole-file reads and writes through stdio.
#include "tools/assetgen/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

// An existing file is emptied as soon as it is opened, so a failed write can leave a partial file
// behind.
bool WriteFileBytes(const std::string& path, const std::vector<uint8_t>& bytes,
                    std::string* error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        *error = "cannot create " + path + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that it runs even after a short write; it also flushes, so a full
    // disk may show up only here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok)
        *error = "cannot write " + path;
    return ok;
}

bool ReadFileBytes(const std::string& path, std::vector<uint8_t>* bytes, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes->clear();
    uint8_t buffer[65536];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->insert(bytes->end(), buffer, buffer + got);
    // fread returns 0 both at the end and on an error; ferror tells them apart and must be asked
    // before fclose.
    bool ok = !std::ferror(file);
    std::fclose(file);
    if (!ok)
        *error = "cannot read " + path;
    return ok;
}

// Writes the low 16 bits and drops the rest.
void PutU16(std::vector<uint8_t>* out, uint32_t value) {
    out->push_back(uint8_t(value));
    out->push_back(uint8_t(value >> 8));
}

// Low half first: 0x11223344 becomes 44 33 22 11.
void PutU32(std::vector<uint8_t>* out, uint32_t value) {
    PutU16(out, value & 0xFFFF);
    PutU16(out, value >> 16);
}
