// Welded index lists (see vertex_weld.h).
#include "platform/d3d9/vertex_weld.h"

#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/d3d9/resources.h"
#include "platform/switches/switches.h"

namespace d3d9gl {

bool WeldCache::Enabled() {
    return ChoiceSwitch("HALVANE_D3D9_WELD", {"0", "1"}) != 0;
}

// Numbers each distinct vertex by its first appearance: corners A B C C B D become 0 1 2 2 1 3. On
// false the outputs may be partly filled and distinctIndices is not written.
bool WeldCache::Weld(const uint8_t* vertexBytes, size_t vertexLength, UINT offset, UINT stride,
                     const void* indices, UINT indexSize, size_t count, INT baseVertex,
                     std::vector<uint8_t>* welded, void* weldedIndices, size_t* distinctIndices) {
    auto indexAt = [&](size_t i) -> uint32_t {
        return indexSize == 4 ? static_cast<const uint32_t*>(indices)[i]
                              : static_cast<const uint16_t*>(indices)[i];
    };
    std::unordered_map<std::string_view, uint32_t> number; // vertex bytes -> welded number
    std::unordered_set<uint32_t> seen;
    number.reserve(count);
    seen.reserve(count);
    welded->clear();
    for (size_t i = 0; i < count; ++i) {
        const uint32_t index = indexAt(i);
        // Signed 64-bit arithmetic keeps a negative base vertex from wrapping: index 5 with base
        // -8 gives -3, which is refused below.
        const int64_t vertex = int64_t(index) + baseVertex;
        const int64_t begin = int64_t(offset) + vertex * int64_t(stride);
        if (vertex < 0 || begin + int64_t(stride) > int64_t(vertexLength))
            return false;
        const uint8_t* bytes = vertexBytes + begin;
        // The keys view the source bytes rather than the welded copy, whose storage moves as it
        // grows. A vertex already present keeps its first number, since emplace leaves an existing
        // entry alone.
        const auto added =
            number.emplace(std::string_view(reinterpret_cast<const char*>(bytes), stride),
                           uint32_t(number.size()));
        if (added.second)
            welded->insert(welded->end(), bytes, bytes + stride);
        seen.insert(index);
        const uint32_t kept = added.first->second;
        // The narrowing loses nothing: with one base vertex for the list, there are never more
        // distinct vertices than distinct 16-bit indices.
        if (indexSize == 4)
            static_cast<uint32_t*>(weldedIndices)[i] = kept;
        else
            static_cast<uint16_t*>(weldedIndices)[i] = uint16_t(kept);
    }
    *distinctIndices = seen.size();
    return true;
}

void WeldCache::Delete(List& list) {
    GLuint names[] = {list.vertices, list.indices};
    if (list.vertices || list.indices)
        glDeleteBuffers(2, names);
    list = List();
}

WeldCache::List WeldCache::Find(const void* vertexOwner, const Buffer& vertices, UINT offset,
                                UINT stride, const void* indexOwner, const Buffer& indices,
                                UINT indexSize, UINT startIndex, UINT triangles, INT baseVertex) {
    if (triangles < kMinimumTriangles || stride == 0 || vertices.isLocked() || indices.isLocked() ||
        (vertices.usage & D3DUSAGE_DYNAMIC) || (indices.usage & D3DUSAGE_DYNAMIC))
        return List();
    // The generations are part of the key, so a buffer whose generation has changed misses its old
    // lists. The std::get positions used below depend on this order.
    const Key key{vertexOwner, vertices.generation(),
                  indexOwner,  indices.generation(),
                  offset,      stride,
                  indexSize,   startIndex,
                  triangles,   baseVertex};
    auto found = lists.find(key);
    if (found != lists.end())
        return found->second;

    // Lists of older contents of these buffers are never asked for again.
    for (auto it = lists.begin(); it != lists.end();) {
        const Key& k = it->first;
        const bool stale =
            (std::get<0>(k) == vertexOwner && std::get<1>(k) != vertices.generation()) ||
            (std::get<2>(k) == indexOwner && std::get<3>(k) != indices.generation());
        if (stale) {
            Delete(it->second);
            it = lists.erase(it);
        } else {
            ++it;
        }
    }

    List list;
    const size_t count = size_t(triangles) * 3;
    const size_t first = size_t(startIndex) * indexSize;
    // The sizes are computed in size_t, so a large triangle count does not wrap at 32 bits. A
    // range past the end of the index buffer leaves the list empty.
    if (first + count * indexSize <= indices.length) {
        std::vector<uint8_t> welded, weldedIndices(count * indexSize);
        size_t distinctIndices = 0;
        const bool ok = Weld(vertices.bytes().data(), vertices.length, offset, stride,
                             indices.bytes().data() + first, indexSize, count, baseVertex, &welded,
                             weldedIndices.data(), &distinctIndices);
        // Worth a copy only when it saves a good share of the work.
        if (ok && welded.size() / stride * 10 < distinctIndices * 9) {
            // With 3000 distinct indices, 2699 welded vertices pass the test and 2700 do not, as
            // 27000 is not below 27000.
            GLuint names[2];
            glGenBuffers(2, names);
            list.vertices = names[0];
            list.indices = names[1];
            glBindBuffer(GL_ARRAY_BUFFER, list.vertices);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(welded.size()), welded.data(), GL_STATIC_DRAW);
            // Both bindings are left changed on return, and the element buffer binding belongs to
            // the current vertex array object.
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, list.indices);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(weldedIndices.size()),
                         weldedIndices.data(), GL_STATIC_DRAW);
        }
    }
    // An empty result is stored too, so the same draw is not welded again on each call.
    lists[key] = list;
    return list;
}

void WeldCache::Forget(const void* owner) {
    for (auto it = lists.begin(); it != lists.end();) {
        // A list depends on both buffers, so releasing either one drops it; the owner's address is
        // only compared, never dereferenced.
        if (std::get<0>(it->first) == owner || std::get<2>(it->first) == owner) {
            Delete(it->second);
            it = lists.erase(it);
        } else {
            ++it;
        }
    }
}

void WeldCache::Clear() {
    // Clearing the map alone would leak the GL buffers, because List has no destructor that frees
    // them.
    for (auto& entry : lists)
        Delete(entry.second);
    lists.clear();
}

} // namespace d3d9gl
