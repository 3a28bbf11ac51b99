// Flexible vertex formats, vertex declarations and vertex conversion.
#include "d3dx/vertex_format.h"

#include <cstring>

namespace {

// Translates between flexible vertex format codes and element declarations, and uses declarations
// to copy vertices from one layout to another. Both translations walk the elements in the same
// fixed order with a running byte offset, so a declaration made from a code leads back to that
// code. Size and lookup queries scan a declaration up to its end marker through DeclarationLength.
// ConvertVertices pairs elements by usage and usage index through FindElement, and works on stream
// 0 only.
D3DVERTEXELEMENT9 Element(WORD offset, BYTE type, BYTE usage, BYTE usageIndex) {
    D3DVERTEXELEMENT9 e = {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, usageIndex};
    return e;
}

const D3DVERTEXELEMENT9 kEnd = D3DDECL_END();

bool IsEnd(const D3DVERTEXELEMENT9& e) {
    return e.Stream == 0xFF;
}

// A result of 0 marks a type that is not a plain float vector. Callers use it both to refuse such
// types as texture coordinates and to decide whether two types can be converted.
int FloatCount(BYTE type) {
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
        return 1;
    case D3DDECLTYPE_FLOAT2:
        return 2;
    case D3DDECLTYPE_FLOAT3:
        return 3;
    case D3DDECLTYPE_FLOAT4:
        return 4;
    default:
        return 0;
    }
}

// The texture-coordinate size code of an FVF set (0: two floats, 1: three,
// 2: four, 3: one) as a declaration type.
BYTE TexCoordType(DWORD code) {
    static const BYTE kTypes[] = {D3DDECLTYPE_FLOAT2, D3DDECLTYPE_FLOAT3, D3DDECLTYPE_FLOAT4,
                                  D3DDECLTYPE_FLOAT1};
    // The mask lets a caller pass the whole format shifted down to its set, with the codes of
    // higher sets still above the two low bits.
    return kTypes[code & 3];
}

} // namespace

UINT DeclTypeSize(BYTE type) {
    switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_D3DCOLOR:
    case D3DDECLTYPE_UBYTE4:
    case D3DDECLTYPE_SHORT2:
    case D3DDECLTYPE_UBYTE4N:
    case D3DDECLTYPE_SHORT2N:
    case D3DDECLTYPE_USHORT2N:
    case D3DDECLTYPE_UDEC3:
    case D3DDECLTYPE_DEC3N:
    case D3DDECLTYPE_FLOAT16_2:
        return 4;
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_SHORT4:
    case D3DDECLTYPE_SHORT4N:
    case D3DDECLTYPE_USHORT4N:
    case D3DDECLTYPE_FLOAT16_4:
        return 8;
    case D3DDECLTYPE_FLOAT3:
        return 12;
    case D3DDECLTYPE_FLOAT4:
        return 16;
    // Unknown types count as 0 bytes, so they add nothing beyond their own offset to a vertex
    // size.
    default:
        return 0;
    }
}

size_t DeclarationLength(const D3DVERTEXELEMENT9* declaration) {
    size_t n = 0;
    // The bound is tested before the element is read, so a declaration without an end marker stops
    // at MAX_FVF_DECL_SIZE elements instead of running on.
    while (n < MAX_FVF_DECL_SIZE && !IsEnd(declaration[n]))
        ++n;
    return n;
}

UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream) {
    if (!declaration)
        return 0;
    UINT size = 0;
    for (size_t i = 0, n = DeclarationLength(declaration); i < n; ++i) {
        const D3DVERTEXELEMENT9& e = declaration[i];
        if (e.Stream != stream)
            continue;
        // The size is the furthest end of an element, not the sum of sizes, so gaps count and
        // element order does not matter. A FLOAT3 at 0 and a D3DCOLOR at 16 give 20 bytes. Padding
        // after the last element is not included.
        UINT end = e.Offset + DeclTypeSize(e.Type);
        if (end > size)
            size = end;
    }
    return size;
}

// The result points into the caller's array and lives only as long as that array does. If two
// elements match, the first one wins.
const D3DVERTEXELEMENT9* FindElement(const D3DVERTEXELEMENT9* declaration, BYTE usage,
                                     BYTE usageIndex) {
    for (size_t i = 0, n = DeclarationLength(declaration); i < n; ++i) {
        const D3DVERTEXELEMENT9& e = declaration[i];
        if (e.Stream == 0 && e.Usage == usage && e.UsageIndex == usageIndex)
            return &e;
    }
    return nullptr;
}

// Elements are appended in the order in which the format stores them, without gaps. Position,
// normal and one two-float texture set land at offsets 0, 12 and 24, 32 bytes in all. At most 13
// elements and the end marker are written. After a failure the array may be partly filled and have
// no end marker, so read it only on D3D_OK.
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
    if (!declaration)
        return D3DERR_INVALIDCALL;
    size_t n = 0;
    WORD offset = 0;
    auto add = [&](BYTE type, BYTE usage, BYTE index) {
        declaration[n++] = Element(offset, type, usage, index);
        offset = WORD(offset + DeclTypeSize(type));
    };
    DWORD position = fvf & D3DFVF_POSITION_MASK;
    if (position == D3DFVF_XYZ) {
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0);
    } else if (position == D3DFVF_XYZRHW) {
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0);
    } else if (position == D3DFVF_XYZW) {
        add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0);
    } else if (position != 0) {
        return D3DERR_INVALIDCALL; // blend weights are not part of our subset
    }
    if (fvf & D3DFVF_NORMAL)
        add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0);
    if (fvf & D3DFVF_PSIZE)
        add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0);
    if (fvf & D3DFVF_DIFFUSE)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
    if (fvf & D3DFVF_SPECULAR)
        add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
    DWORD sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
    // The count field can hold up to 15, but the format has size codes for eight sets only.
    if (sets > 8)
        return D3DERR_INVALIDCALL;
    for (DWORD i = 0; i < sets; ++i) {
        // Each set has two bits from bit 16 up, so set 1 uses bits 18 and 19, and set 7 the top
        // two bits.
        add(TexCoordType(fvf >> (16 + 2 * i)), D3DDECLUSAGE_TEXCOORD, BYTE(i));
    }
    declaration[n] = kEnd;
    return D3D_OK;
}

HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, DWORD* fvf) {
    if (!declaration || !fvf)
        return D3DERR_INVALIDCALL;
    *fvf = 0;
    size_t n = DeclarationLength(declaration);
    size_t i = 0;
    UINT offset = 0;
    DWORD result = 0;
    // Consumes the current element only if it matches exactly and starts where the previous one
    // ended. A gap, another stream or an unexpected order therefore leaves i in place, and the
    // final check refuses the declaration.
    auto next = [&](BYTE type, BYTE usage, BYTE index) {
        if (i < n && declaration[i].Stream == 0 && declaration[i].Offset == offset &&
            declaration[i].Type == type && declaration[i].Usage == usage &&
            declaration[i].UsageIndex == index) {
            offset += DeclTypeSize(type);
            ++i;
            return true;
        }
        return false;
    };
    // A declaration without a position is accepted too: the three attempts then fail without
    // consuming anything and the position bits stay 0.
    if (next(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION, 0)) {
        result |= D3DFVF_XYZ;
    } else if (next(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT, 0)) {
        result |= D3DFVF_XYZRHW;
    } else if (next(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION, 0)) {
        result |= D3DFVF_XYZW;
    }
    if (next(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL, 0))
        result |= D3DFVF_NORMAL;
    if (next(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE, 0))
        result |= D3DFVF_PSIZE;
    if (next(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0))
        result |= D3DFVF_DIFFUSE;
    if (next(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1))
        result |= D3DFVF_SPECULAR;
    DWORD sets = 0;
    while (i < n && sets < 8) {
        static const DWORD kCodes[] = {3, 0, 1, 2}; // FLOAT1..FLOAT4 as FVF size codes
        BYTE type = declaration[i].Type;
        // The float test comes first because a count of 0 would index kCodes at -1 below. For a
        // FLOAT3 the count is 3, and kCodes[2] gives code 1.
        if (FloatCount(type) == 0 || !next(type, D3DDECLUSAGE_TEXCOORD, BYTE(sets)))
            break;
        result |= kCodes[FloatCount(type) - 1] << (16 + 2 * sets);
        ++sets;
    }
    // Elements left over have no place in a flexible format, such as a tangent or a ninth texture
    // set. The caller's value is still 0 at this point.
    if (i != n)
        return D3DERR_INVALIDCALL;
    *fvf = result | (sets << D3DFVF_TEXCOUNT_SHIFT);
    return D3D_OK;
}

void ConvertVertices(const D3DVERTEXELEMENT9* from, UINT fromStride, const void* source,
                     const D3DVERTEXELEMENT9* to, UINT toStride, void* destination, size_t count) {
    const unsigned char* in = static_cast<const unsigned char*>(source);
    unsigned char* out = static_cast<unsigned char*>(destination);
    // Clearing first gives zeros to gaps and to elements the source lacks. The two buffers must
    // not overlap, or this would wipe the source. The destination needs toStride x count bytes.
    std::memset(out, 0, size_t(toStride) * count);
    for (size_t k = 0, n = DeclarationLength(to); k < n; ++k) {
        const D3DVERTEXELEMENT9& d = to[k];
        if (d.Stream != 0)
            continue;
        const D3DVERTEXELEMENT9* s = FindElement(from, d.Usage, d.UsageIndex);
        if (!s)
            continue;
        int inFloats = FloatCount(s->Type), outFloats = FloatCount(d.Type);
        for (size_t v = 0; v < count; ++v) {
            const unsigned char* src = in + v * fromStride + s->Offset;
            unsigned char* dst = out + v * toStride + d.Offset;
            // Equal types are copied byte for byte, which also covers packed ones such as
            // D3DCOLOR. Different types convert only between float vectors; other pairs keep the
            // zeros from the clearing.
            if (s->Type == d.Type) {
                std::memcpy(dst, src, DeclTypeSize(d.Type));
            } else if (inFloats && outFloats) {
                // The defaults fill what the source does not overwrite: a FLOAT2 (0.5, 0.25)
                // becomes (0.5, 0.25, 0, 1) as a FLOAT4. Narrowing copies only the leading
                // components.
                float value[4] = {0, 0, 0, 1};
                std::memcpy(value, src, size_t(inFloats) * 4);
                std::memcpy(dst, value, size_t(outFloats) * 4);
            }
        }
    }
}
