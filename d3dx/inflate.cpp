// Raw deflate decoder after RFC 1951: stored, fixed and dynamic Huffman blocks.
// Every read of input and every back reference is checked, so a corrupt
// stream ends in an error, never outside the buffers.
#include "d3dx/inflate.h"

#include <cstring>

namespace {

constexpr int kMaxBits = 15;

// Bit reader, least significant bit first.
struct BitInput {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint32_t bitBuffer = 0;
    int bitCount = 0;
    bool overrun = false;

    // Tops the bit buffer up to `need` bits; false when the input ends first.
    bool Fill(int need) {
        while (bitCount < need) {
            if (pos >= size)
                return false;
            bitBuffer |= uint32_t(data[pos++]) << bitCount;
            bitCount += 8;
        }
        return true;
    }

    int Bits(int need) {
        uint32_t value = bitBuffer;
        while (bitCount < need) {
            if (pos >= size) {
                overrun = true;
                return 0;
            }
            value |= uint32_t(data[pos++]) << bitCount;
            bitCount += 8;
        }
        bitBuffer = value >> need;
        bitCount -= need;
        return int(value & ((1u << need) - 1));
    }
};

constexpr int kFastBits = 9;

// Canonical Huffman code as counts per length and symbols in code order, with
// a table that decodes every code of up to kFastBits bits in one look: indexed
// by the next kFastBits input bits, each entry holds length << 9 | symbol, or
// 0 for a longer code (or none).
struct Huffman {
    short count[kMaxBits + 1];
    short symbol[320];
    uint16_t fast[1 << kFastBits];
};

// What an incomplete code (one that leaves bit patterns unused) may be.
enum class Incomplete {
    Refused,    // the code length code: the format requires it complete
    SingleCode, // literal/length and distance codes: one code of one bit, the
                // rest unused, which the format allows for a stream that needs
                // only one symbol (and encoders write)
};

// Builds the code from code lengths. Returns false for an over-subscribed set,
// and for an incomplete one other than what `incomplete` allows: a stream that
// uses such a code is malformed, and a decoder that accepted it would read
// bit patterns the code does not define.
bool Build(Huffman* h, const short* length, int n, Incomplete incomplete) {
    for (uint16_t& entry : h->fast)
        entry = 0;
    for (int len = 0; len <= kMaxBits; ++len)
        h->count[len] = 0;
    for (int s = 0; s < n; ++s)
        h->count[length[s]]++;
    if (h->count[0] == n)
        return true; // no codes: only fails if ever used
    int left = 1;
    for (int len = 1; len <= kMaxBits; ++len) {
        left <<= 1;
        left -= h->count[len];
        if (left < 0)
            return false;
    }
    if (left > 0) {
        bool singleCode = h->count[1] == 1 && h->count[0] == n - 1;
        if (incomplete == Incomplete::Refused || !singleCode)
            return false;
    }
    short offs[kMaxBits + 1];
    offs[1] = 0;
    for (int len = 1; len < kMaxBits; ++len)
        offs[len + 1] = short(offs[len] + h->count[len]);
    for (int s = 0; s < n; ++s)
        if (length[s] != 0)
            h->symbol[offs[length[s]]++] = short(s);

    // Codes are read first bit first, which is the code's highest bit: the
    // table index holds each code bit-reversed.
    int nextCode[kMaxBits + 1] = {};
    for (int len = 1, code = 0; len <= kMaxBits; ++len) {
        code = (code + (len > 1 ? h->count[len - 1] : 0)) << 1;
        nextCode[len] = code;
    }
    for (int s = 0; s < n; ++s) {
        int len = length[s];
        if (len == 0)
            continue;
        int code = nextCode[len]++;
        if (len > kFastBits)
            continue;
        int reversed = 0;
        for (int bit = 0; bit < len; ++bit)
            reversed |= ((code >> bit) & 1) << (len - 1 - bit);
        for (int index = reversed; index < (1 << kFastBits); index += 1 << len)
            h->fast[index] = uint16_t(len << 9 | s);
    }
    return true;
}

// Decodes one symbol a bit at a time; -1 on a code that is not in the table
// or on overrun.
int DecodeSlow(BitInput* in, const Huffman* h) {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len <= kMaxBits; ++len) {
        code |= in->Bits(1);
        if (in->overrun)
            return -1;
        int count = h->count[len];
        if (code - count < first)
            return h->symbol[index + (code - first)];
        index += count;
        first += count;
        first <<= 1;
        code <<= 1;
    }
    return -1;
}

// Decodes one symbol, through the table when enough input is left.
int Decode(BitInput* in, const Huffman* h) {
    if (in->Fill(kFastBits)) {
        uint16_t entry = h->fast[in->bitBuffer & ((1u << kFastBits) - 1)];
        if (entry != 0) {
            int len = entry >> 9;
            in->bitBuffer >>= len;
            in->bitCount -= len;
            return entry & 0x1FF;
        }
    }
    return DecodeSlow(in, h);
}

const short kLengthBase[29] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                               31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
const short kLengthExtra[29] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
const short kDistBase[30] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                             33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                             1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
const short kDistExtra[30] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                              6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

class Inflater {
public:
    Inflater(const uint8_t* data, size_t size, uint8_t* buffer, size_t used, size_t dictionaryStart,
             size_t maxOut)
        : in{data, size}, buffer(buffer), dictionaryStart(dictionaryStart), maxOut(maxOut),
          used(used) {}

    bool Run(std::string* error) {
        int last = 0;
        do {
            last = in.Bits(1);
            int type = in.Bits(2);
            if (in.overrun)
                return Fail(error, "stream ends inside a block header");
            bool ok = false;
            switch (type) {
            case 0:
                ok = Stored(error);
                break;
            case 1:
                ok = Fixed(error);
                break;
            case 2:
                ok = Dynamic(error);
                break;
            default:
                return Fail(error, "invalid block type 3");
            }
            if (!ok)
                return false;
        } while (!last);
        return true;
    }

private:
    static bool Fail(std::string* error, const char* message) {
        if (error)
            *error = std::string("deflate: ") + message;
        return false;
    }

    bool Stored(std::string* error) {
        in.bitBuffer = 0;
        in.bitCount = 0;
        if (in.size - in.pos < 4)
            return Fail(error, "stream ends inside a stored block header");
        unsigned len = in.data[in.pos] | (in.data[in.pos + 1] << 8);
        unsigned nlen = in.data[in.pos + 2] | (in.data[in.pos + 3] << 8);
        in.pos += 4;
        if (len != (~nlen & 0xFFFFu))
            return Fail(error, "stored block length check fails");
        if (in.size - in.pos < len)
            return Fail(error, "stream ends inside a stored block");
        if (maxOut - used < len)
            return Fail(error, "output larger than announced");
        std::memcpy(buffer + used, in.data + in.pos, len);
        used += len;
        in.pos += len;
        return true;
    }

    struct FixedCodes {
        Huffman lengthCode, distCode;
        FixedCodes() {
            short lengths[288];
            int s = 0;
            for (; s < 144; ++s)
                lengths[s] = 8;
            for (; s < 256; ++s)
                lengths[s] = 9;
            for (; s < 280; ++s)
                lengths[s] = 7;
            for (; s < 288; ++s)
                lengths[s] = 8;
            Build(&lengthCode, lengths, 288, Incomplete::Refused);
            // All 32 five-bit patterns: a complete code whose last two
            // symbols are invalid distances.
            for (s = 0; s < 32; ++s)
                lengths[s] = 5;
            Build(&distCode, lengths, 32, Incomplete::Refused);
        }
    };

    bool Fixed(std::string* error) {
        static const FixedCodes codes;
        return Codes(&codes.lengthCode, &codes.distCode, error);
    }

    bool Dynamic(std::string* error) {
        static const short order[19] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                        11, 4,  12, 3, 13, 2, 14, 1, 15};
        int nlen = in.Bits(5) + 257;
        int ndist = in.Bits(5) + 1;
        int ncode = in.Bits(4) + 4;
        if (in.overrun)
            return Fail(error, "stream ends inside a code header");
        if (nlen > 286 || ndist > 30)
            return Fail(error, "too many length or distance codes");
        short lengths[320] = {};
        for (int i = 0; i < ncode; ++i)
            lengths[order[i]] = short(in.Bits(3));
        if (in.overrun)
            return Fail(error, "stream ends inside a code header");
        Huffman lencode, distcode;
        if (!Build(&lencode, lengths, 19, Incomplete::Refused))
            return Fail(error, "malformed code length code");
        int index = 0;
        while (index < nlen + ndist) {
            int symbol = Decode(&in, &lencode);
            if (symbol < 0)
                return Fail(error, "malformed code lengths");
            if (symbol < 16) {
                lengths[index++] = short(symbol);
                continue;
            }
            short len = 0;
            int repeat;
            if (symbol == 16) {
                if (index == 0)
                    return Fail(error, "repeat of no previous length");
                len = lengths[index - 1];
                repeat = 3 + in.Bits(2);
            } else if (symbol == 17) {
                repeat = 3 + in.Bits(3);
            } else {
                repeat = 11 + in.Bits(7);
            }
            if (in.overrun)
                return Fail(error, "stream ends inside the code lengths");
            if (index + repeat > nlen + ndist)
                return Fail(error, "code lengths run past their count");
            while (repeat--)
                lengths[index++] = len;
        }
        if (lengths[256] == 0)
            return Fail(error, "no end-of-block code");
        if (!Build(&lencode, lengths, nlen, Incomplete::SingleCode))
            return Fail(error, "malformed literal/length code");
        if (!Build(&distcode, lengths + nlen, ndist, Incomplete::SingleCode))
            return Fail(error, "malformed distance code");
        return Codes(&lencode, &distcode, error);
    }

    bool Codes(const Huffman* lencode, const Huffman* distcode, std::string* error) {
        for (;;) {
            int symbol = Decode(&in, lencode);
            if (symbol < 0)
                return Fail(error, "invalid literal/length code or stream ends early");
            if (symbol < 256) {
                if (used >= maxOut)
                    return Fail(error, "output larger than announced");
                buffer[used++] = uint8_t(symbol);
            } else if (symbol == 256) {
                return true;
            } else {
                symbol -= 257;
                if (symbol >= 29)
                    return Fail(error, "invalid length code");
                size_t len = size_t(kLengthBase[symbol] + in.Bits(kLengthExtra[symbol]));
                int dsym = Decode(&in, distcode);
                if (dsym < 0 || dsym >= 30)
                    return Fail(error, "invalid distance code or stream ends early");
                size_t dist = size_t(kDistBase[dsym] + in.Bits(kDistExtra[dsym]));
                if (in.overrun)
                    return Fail(error, "stream ends inside a match");
                if (dist > used - dictionaryStart)
                    return Fail(error, "distance reaches before the start of the output");
                if (maxOut - used < len)
                    return Fail(error, "output larger than announced");
                // Byte by byte: a match may overlap the bytes it produces.
                const uint8_t* from = buffer + used - dist;
                uint8_t* to = buffer + used;
                for (size_t i = 0; i < len; ++i)
                    to[i] = from[i];
                used += len;
            }
        }
    }

    BitInput in;
    uint8_t* buffer; // maxOut bytes
    size_t dictionaryStart;
    size_t maxOut;

public:
    size_t used; // bytes of buffer written, the dictionary included
};

} // namespace

bool InflateRaw(const uint8_t* data, size_t size, std::vector<uint8_t>* out, size_t dictionaryStart,
                size_t maxOut, std::string* error) {
    if (out->size() > maxOut || dictionaryStart > out->size()) {
        if (error)
            *error = "deflate: output larger than announced";
        return false;
    }
    // Output goes straight into the buffer, grown once to its limit.
    size_t start = out->size();
    out->resize(maxOut);
    Inflater inflater(data, size, out->data(), start, dictionaryStart, maxOut);
    bool ok = inflater.Run(error);
    out->resize(inflater.used);
    return ok;
}
