// DLGTEMPLATEEX reading and dialog-unit conversion.
#include "platform/win32/dialog_template.h"

#include <cstring>

namespace win32 {

namespace {

// A cursor over the template bytes: each successful read copies its bytes out and moves the offset
// on, while a read past the end returns false and leaves the offset where it was. The fields have
// no fixed positions, so they must be read strictly in layout order. The reader only borrows the
// data, which has to outlive it.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data(data), size(size) {}

    bool Word(WORD* out) { return Bytes(out, 2); }
    bool Dword(DWORD* out) { return Bytes(out, 4); }
    bool Short(short* out) { return Bytes(out, 2); }
    bool Byte(BYTE* out) { return Bytes(out, 1); }

    // A zero-terminated UTF-16 text, as UTF-8.
    bool Text(std::string* out) {
        out->clear();
        for (;;) {
            WORD unit = 0;
            if (!Word(&unit))
                return false;
            if (unit == 0)
                return true;
            unsigned code = unit;
            // A high surrogate takes a second unit to form one character: 0xD83D then 0xDE00 gives
            // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            if (unit >= 0xD800 && unit < 0xDC00) {
                WORD low = 0;
                if (!Word(&low))
                    return false;
                code = 0x10000 + ((unit - 0xD800u) << 10) + (low - 0xDC00u);
            }
            Append(out, code);
        }
    }

    // A class, title or menu field.
    bool Name(TemplateName* out) {
        WORD first = 0;
        if (!Word(&first))
            return false;
        *out = {};
        // A single zero word is the whole field, so the name stays absent and only two bytes are
        // consumed.
        if (first == 0)
            return true;
        out->present = true;
        // 0xFFFF announces that the next word is an ordinal instead of text.
        if (first == 0xFFFF) {
            out->isOrdinal = true;
            return Word(&out->ordinal);
        }
        // The word just read is already the first character of the text, so step back and let Text
        // read it again.
        offset -= 2;
        return Text(&out->text);
    }

    // Alignment counts from the start of the template, not from the memory address: offset 30
    // becomes 32, and 32 stays 32. False when the padding runs past the end.
    bool AlignTo4() {
        offset = (offset + 3) & ~static_cast<size_t>(3);
        return offset <= size;
    }

    // Copies the bytes it passes over. A count of 0 succeeds and leaves the copy empty.
    bool Skip(size_t count, std::vector<uint8_t>* copy) {
        if (offset + count > size)
            return false;
        copy->assign(data + offset, data + offset + count);
        offset += count;
        return true;
    }

private:
    bool Bytes(void* out, size_t count) {
        if (offset + count > size)
            return false;
        std::memcpy(out, data + offset, count);
        offset += count;
        return true;
    }

    // Appends one code point as one to four UTF-8 bytes, the lead byte carrying the top bits and
    // each later byte six more: 0xE9 becomes 0xC3 0xA9.
    static void Append(std::string* out, unsigned code) {
        if (code < 0x80) {
            out->push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (code >> 6)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (code >> 12)));
            out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (code >> 18)));
            out->push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }

    const uint8_t* data;
    size_t size;
    size_t offset = 0;
};

// The system's MulDiv: rounded half away from zero.
int MulDivRounded(int value, int numerator, int denominator) {
    // Division truncates toward zero, so half the denominator is added in the direction of the
    // sign: -3 * 6 / 4 becomes (-18 - 2) / 4 = -5. The product is 64-bit, so two ints cannot
    // overflow it.
    long long product = static_cast<long long>(value) * numerator;
    long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator
                                         : (product - half) / denominator);
}

} // namespace

// Reads the header, the names, the optional font and then the items in one pass. On failure *out
// keeps whatever was read before the failing field, so use it only when the result is true; *error
// is written only on failure.
bool ParseDialogTemplate(const uint8_t* data, size_t size, DialogTemplate* out,
                         std::string* error) {
    *out = {};
    Reader r(data, size);
    WORD version = 0, signature = 0, count = 0;
    auto fail = [error](const char* reason) {
        *error = reason;
        return false;
    };
    if (!r.Word(&version) || !r.Word(&signature))
        return fail("the template ends before its header");
    if (version != 1 || signature != 0xFFFF)
        return fail("not an extended dialog template (DLGTEMPLATEEX)");
    if (!r.Dword(&out->helpId) || !r.Dword(&out->exStyle) || !r.Dword(&out->style) ||
        !r.Word(&count) || !r.Short(&out->x) || !r.Short(&out->y) || !r.Short(&out->cx) ||
        !r.Short(&out->cy))
        return fail("the template ends inside its header");
    if (!r.Name(&out->menu) || !r.Name(&out->windowClass) || !r.Text(&out->title))
        return fail("the template ends inside its menu, class or title");
    // The font fields exist in the bytes only with this style bit. Reading them without it would
    // swallow the start of the first item.
    if (out->style & DS_SETFONT) {
        BYTE italic = 0;
        if (!r.Word(&out->pointSize) || !r.Word(&out->weight) || !r.Byte(&italic) ||
            !r.Byte(&out->charset) || !r.Text(&out->typeface))
            return fail("the template ends inside its font");
        out->italic = italic != 0;
    }
    for (WORD i = 0; i < count; ++i) {
        DialogItem item;
        DWORD id = 0;
        WORD extra = 0;
        // Each item starts on a 4-byte boundary, whatever length the texts or creation data before
        // it had. The || chain keeps the reads in layout order and stops at the first that fails;
        // the last word read is the byte count of the creation data.
        if (!r.AlignTo4() || !r.Dword(&item.helpId) || !r.Dword(&item.exStyle) ||
            !r.Dword(&item.style) || !r.Short(&item.x) || !r.Short(&item.y) || !r.Short(&item.cx) ||
            !r.Short(&item.cy) || !r.Dword(&id) || !r.Name(&item.windowClass) ||
            !r.Name(&item.title) || !r.Word(&extra) || !r.Skip(extra, &item.creationData))
            return fail("the template ends inside a control");
        // An identifier of 0xFFFFFFFF becomes -1 here.
        item.id = static_cast<int>(id);
        out->items.push_back(item);
    }
    return true;
}

BaseUnits BaseUnitsFromMetrics(int advanceOf52Letters, int cellHeight) {
    BaseUnits units;
    // Dividing by 26 gives twice the average width, and the + 1 before halving rounds it: an
    // advance of 312 gives (12 + 1) / 2 = 6, and 338 gives (13 + 1) / 2 = 7.
    units.x = (advanceOf52Letters / 26 + 1) / 2;
    units.y = cellHeight;
    return units;
}

RECT DialogUnitsToPixels(const BaseUnits& base, int x, int y, int cx, int cy) {
    RECT rect;
    rect.left = MulDivRounded(x, base.x, 4);
    rect.top = MulDivRounded(y, base.y, 8);
    // The size is converted by itself and then added, so equal controls get equal pixel sizes
    // wherever they stand. With base.x 6, x 7 and cx 50, left is 10.5 rounded to 11, the width is
    // 75 and right is 86.
    rect.right = rect.left + MulDivRounded(cx, base.x, 4);
    rect.bottom = rect.top + MulDivRounded(cy, base.y, 8);
    return rect;
}

} // namespace win32
