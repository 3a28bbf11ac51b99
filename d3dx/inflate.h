// A raw deflate (RFC 1951) decoder with strict bounds checks, for the MSZIP
// blocks of compressed .X files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Inflates one raw deflate stream of `size` bytes and appends its output to
// *out. Back references may reach into what *out already holds from offset
// dictionaryStart on (the previous block's output serves as dictionary). Fails
// with a message in *error if the stream is malformed, ends early, or would
// grow *out beyond maxOut bytes. *out is sized to maxOut while it works, so
// maxOut should be the announced size, not a guess.
bool InflateRaw(const uint8_t* data, size_t size, std::vector<uint8_t>* out, size_t dictionaryStart,
                size_t maxOut, std::string* error);
