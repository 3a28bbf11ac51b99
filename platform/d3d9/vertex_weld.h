// Welded vertices: large indexed triangle lists drawn with identical
// vertices merged, for a GL that transforms vertices on the CPU.
//
// What it does: a mesh that stores every corner again for each triangle
// (as a mesh with per-face tangents does) makes a CPU rasteriser transform
// each corner again, since its vertex cache only recognises an index it has
// seen. For such a draw the cache finds the vertices whose bytes are
// identical, every byte of the vertex, so the vertex program gives each the
// same result, and keeps a copy of the distinct vertices (in the order the
// list first uses them) with an index list of the same triangles in the
// same order over that copy. The device then draws those instead: the same
// pixels, fewer vertices transformed. (Only pointing the corners at the
// first of their identical vertices in the original buffer was measured
// slower on llvmpipe: the scattered fetches cost more than the saved work.)
//
// When it is used: only on a GL that rasterises in software, for triangle
// lists of at least kMinimumTriangles from buffers that are not dynamic and
// not locked, with every vertex element in stream 0. A list is made at the
// first such draw and kept while both buffers keep their contents: an
// Unlock gives a buffer a new generation (the old list is then never found
// again, and dropped), releasing a buffer drops its lists. A draw whose
// vertices are all distinct is remembered as such and drawn as it is.
//
// Who waits: nobody; it is built on the drawing thread, in the draw call.
// Turning it off for a test: HALVANE_D3D9_WELD=0 in the environment.
#pragma once

#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "platform/d3d9/gl_api.h"

namespace d3d9gl {

class Buffer;

class WeldCache {
public:
    // The fewest triangles a draw must have before welding is tried: small
    // draws cost little to transform and would only fill the cache.
    static const unsigned kMinimumTriangles = 1024;

    // True when HALVANE_D3D9_WELD does not turn the cache off.
    static bool Enabled();

    // A welded draw: its own vertex buffer (stream 0's vertices, each
    // distinct one once, read from offset 0 with the same stride) and an
    // element buffer of the same triangles into it, with the entry size of
    // the original list and no base vertex.
    struct List {
        GLuint vertices = 0, indices = 0; // 0: the draw is drawn as it is
    };

    // The welded list for a draw of `triangles` triangles from `indices`
    // (2- or 4-byte entries, from entry `startIndex`) over `vertices` read
    // from `offset` with `stride` and `baseVertex`. `vertexOwner` and
    // `indexOwner` are the resources holding the buffers.
    List Find(const void* vertexOwner, const Buffer& vertices, UINT offset, UINT stride,
              const void* indexOwner, const Buffer& indices, UINT indexSize, UINT startIndex,
              UINT triangles, INT baseVertex);

    // Drops every list made from the resource `owner` (it is being released).
    void Forget(const void* owner);
    // Deletes every list; the device's context must be current.
    void Clear();

    // The welding itself (no GL), for tests and the cache: `welded` gets the
    // distinct vertices (all `stride` bytes of each) in the order the list
    // first uses them, `weldedIndices` (entries of `indexSize` bytes) the
    // list over them. `distinctIndices` counts the different index values of
    // the list. False when an index reaches outside the vertex bytes.
    static bool Weld(const uint8_t* vertexBytes, size_t vertexLength, UINT offset, UINT stride,
                     const void* indices, UINT indexSize, size_t count, INT baseVertex,
                     std::vector<uint8_t>* welded, void* weldedIndices, size_t* distinctIndices);

private:
    using Key =
        std::tuple<const void*, uint64_t, const void*, uint64_t, UINT, UINT, UINT, UINT, UINT, INT>;
    static void Delete(List& list);
    std::map<Key, List> lists;
};

} // namespace d3d9gl
