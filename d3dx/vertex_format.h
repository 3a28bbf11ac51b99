// Vertex layouts: flexible vertex formats, vertex declarations, and copying
// vertices from one layout into another (mesh cloning).
#pragma once

#include <d3d9.h>

#include <cstddef>

// Room for the longest declaration and its end marker, as GetDeclaration fills it.
#ifndef MAX_FVF_DECL_SIZE
#define MAX_FVF_DECL_SIZE (MAXD3DDECLLENGTH + 1)
#endif

// Bytes one vertex of the declaration takes in stream 0.
UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream);

// The declaration of a flexible vertex format (positions, normal, point size,
// two colours, up to eight texture-coordinate sets of one to four floats).
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]);

// The flexible vertex format a declaration spells, or D3DERR_INVALIDCALL if it
// has elements, types or an order no such format has (a tangent, say).
HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, DWORD* fvf);

// Number of elements before D3DDECL_END.
size_t DeclarationLength(const D3DVERTEXELEMENT9* declaration);

// The element of that usage and usage index in stream 0, or null.
const D3DVERTEXELEMENT9* FindElement(const D3DVERTEXELEMENT9* declaration, BYTE usage,
                                     BYTE usageIndex);

// Bytes of one element of a D3DDECLTYPE, 0 for an unknown type.
UINT DeclTypeSize(BYTE type);

// Copies `count` vertices between layouts: each destination element takes the
// source element of the same usage and index (float vectors are widened or
// narrowed, missing components are 0 and a missing w is 1); elements the
// source lacks are zero.
void ConvertVertices(const D3DVERTEXELEMENT9* from, UINT fromStride, const void* source,
                     const D3DVERTEXELEMENT9* to, UINT toStride, void* destination, size_t count);
