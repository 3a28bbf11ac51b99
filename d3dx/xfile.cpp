// .X reader: MSZIP unpacking, the binary token stream into a tree of data
// objects, and the first Mesh of that tree into flat arrays.
#include "d3dx/xfile.h"

#include <algorithm>
#include <cstring>

#include "d3dx/byte_reader.h"
#include "d3dx/inflate.h"
#include "d3dx/xfile_format.h"

namespace {

// Always returns false, so a caller can report a fault and give up in one statement. A null error
// pointer drops the message but not the failure.
bool Fail(std::string* error, const std::string& message) {
    if (error)
        *error = ".X: " + message;
    return false;
}

// One number of a data object, in stream order.
struct Value {
    // Tells which of the two fields below holds the number; the parser sets the other to zero.
    bool isFloat;
    uint32_t integer;
    float real;
};

// A data object: its template name, its numbers and its child objects.
struct DataObject {
    std::string type;
    // Numbers and children go to separate lists, so their relative order in the stream is lost.
    // The numbers of a Mesh therefore read as one run, wherever its child objects stand.
    std::vector<Value> values;
    std::vector<DataObject> children;
};

// ParseObject calls itself once per level, so this bounds the stack a hostile or damaged file can
// use. Top-level objects have depth 0 and depth 32 is still accepted, which makes 33 levels.
constexpr int kMaxDepth = 32;

class TokenParser {
public:
    TokenParser(const uint8_t* data, size_t size, bool doubles)
        : in(data, size), doubles(doubles) {}

    // Parses every template and data object up to the end of the stream.
    bool ParseFile(std::vector<DataObject>* objects, std::string* error) {
        while (in.Remaining() > 0) {
            uint16_t token = 0;
            // A single byte left at the end of the stream is too short for a token and fails here,
            // rather than being ignored.
            if (!in.U16(&token))
                return Fail(error, "truncated token at offset " + Where());
            if (token == xfile::kTemplate) {
                // Template declarations are passed over unread: BuildMesh has the layouts of the
                // objects it needs built in.
                if (!SkipTemplate(error))
                    return false;
            } else if (token == xfile::kName) {
                DataObject object;
                if (!ReadName(&object.type, error) || !ParseObject(&object, 0, error))
                    return false;
                objects->push_back(std::move(object));
            } else {
                return Fail(error, "unexpected token " + std::to_string(token) +
                                       " at top level, offset " + Where());
            }
        }
        return true;
    }

private:
    // The parser is given the stream without its header, so the header size is added back: the
    // first token is reported at offset 16. For a compressed file this is a position in the
    // unpacked form, not in the file as stored.
    std::string Where() const { return std::to_string(in.Offset() + xfile::kHeaderSize); }

    bool ReadName(std::string* name, std::string* error) {
        uint32_t count = 0;
        if (!in.U32(&count) || !in.Has(count))
            return Fail(error, "truncated name at offset " + Where());
        // The name has no terminating zero in the stream, so its length is passed along. The Has
        // check above must come first, as this reads directly from the buffer.
        name->assign(reinterpret_cast<const char*>(in.Here()), count);
        in.Skip(count);
        return true;
    }

    // Reads the record of any record-bearing token; values go to `values`
    // when it is given.
    bool SkipRecord(uint16_t token, std::vector<Value>* values, std::string* error) {
        // The caller has already consumed the token code, so reading starts at the payload. Each
        // case must consume its payload exactly, or the next token would be read from the middle
        // of a record.
        uint32_t count = 0;
        switch (token) {
        case xfile::kName:
        case xfile::kString:
            if (!in.U32(&count) || !in.Skip(count))
                return Fail(error, "truncated text at offset " + Where());
            // A string carries four more bytes after its text, which a name does not.
            if (token == xfile::kString && !in.Skip(4))
                return Fail(error, "truncated text at offset " + Where());
            return true;
        case xfile::kInteger: {
            uint32_t v = 0;
            if (!in.U32(&v))
                return Fail(error, "truncated integer at offset " + Where());
            if (values)
                values->push_back({false, v, 0.0f});
            return true;
        }
        case xfile::kGuid:
            if (!in.Skip(16))
                return Fail(error, "truncated GUID at offset " + Where());
            return true;
        case xfile::kIntegerList: {
            if (!in.U32(&count) || !in.Has(size_t(count) * 4))
                return Fail(error, "truncated integer list at offset " + Where());
            if (values) {
                // New numbers go after those already there, so an object may spread its numbers
                // over several lists and single integers and still be read as one sequence.
                size_t at = values->size();
                values->resize(at + count);
                Value* out = values->data() + at;
                for (uint32_t i = 0; i < count; ++i) {
                    uint32_t v = 0;
                    in.U32(&v);
                    out[i] = {false, v, 0.0f};
                }
            } else {
                in.Skip(size_t(count) * 4);
            }
            return true;
        }
        case xfile::kFloatList: {
            // The header's float size decides the stride: ten numbers take 40 bytes in a 0032 file
            // and 80 in a 0064 file.
            size_t width = doubles ? 8 : 4;
            if (!in.U32(&count) || !in.Has(size_t(count) * width))
                return Fail(error, "truncated float list at offset " + Where());
            if (values) {
                size_t at = values->size();
                values->resize(at + count);
                Value* out = values->data() + at;
                for (uint32_t i = 0; i < count; ++i) {
                    float f = 0.0f;
                    if (doubles) {
                        double d = 0.0;
                        // Copied bytewise because a number in the stream need not be aligned for a
                        // double. The value is then narrowed to float, so a 0064 file yields no
                        // more precision than a 0032 one.
                        std::memcpy(&d, in.Here(), 8);
                        in.Skip(8);
                        f = float(d);
                    } else {
                        in.F32(&f);
                    }
                    out[i] = {true, 0, f};
                }
            } else {
                in.Skip(size_t(count) * width);
            }
            return true;
        }
        default:
            // Braces, separators and type words have no payload. Unknown codes also end up here
            // and count as two bytes long.
            return true; // stand-alone token
        }
    }

    bool SkipTemplate(std::string* error) {
        int depth = 0;
        for (;;) {
            uint16_t token = 0;
            if (!in.U16(&token))
                return Fail(error, "truncated template");
            // Payloads are skipped before braces are counted, so text or GUID bytes that happen to
            // equal a brace code do not change the depth.
            if (!SkipRecord(token, nullptr, error))
                return false;
            if (token == xfile::kOpenBrace)
                ++depth;
            // Ends at the brace that closes the outermost one. A closing brace before any opening
            // one takes the depth to -1 and ends the template too.
            if (token == xfile::kCloseBrace && --depth <= 0)
                return true;
        }
    }

    // After the type name: optional instance name and GUID, then the body.
    bool ParseObject(DataObject* object, int depth, std::string* error) {
        if (depth > kMaxDepth)
            return Fail(error, "data objects nested too deeply");
        // Names and GUIDs are accepted in any number and order before the brace, and dropped.
        // Since the instance name is not kept, nothing later can look an object up by it.
        uint16_t token = 0;
        for (;;) {
            if (!in.U16(&token))
                return Fail(error, "truncated data object " + object->type);
            if (token == xfile::kOpenBrace)
                break;
            if (token != xfile::kName && token != xfile::kGuid)
                return Fail(error, "malformed header of data object " + object->type);
            if (!SkipRecord(token, nullptr, error))
                return false;
        }
        for (;;) {
            if (!in.U16(&token))
                return Fail(error, "data object " + object->type + " is not closed");
            if (token == xfile::kCloseBrace)
                return true;
            // The reference is checked for its form and then dropped, so FindMesh meets an object
            // only where it is defined. Only a single name may stand between the braces.
            if (token == xfile::kOpenBrace) {
                // A reference to a named object: { name }.
                if (!in.U16(&token) || token != xfile::kName ||
                    !SkipRecord(token, nullptr, error) || !in.U16(&token) ||
                    token != xfile::kCloseBrace)
                    return Fail(error, "malformed reference in " + object->type);
                continue;
            }
            // Inside a body, a name outside reference braces is taken as the type of a child
            // object, which ParseObject then reads up to its own closing brace.
            if (token == xfile::kName) {
                DataObject child;
                if (!ReadName(&child.type, error) || !ParseObject(&child, depth + 1, error))
                    return false;
                object->children.push_back(std::move(child));
                continue;
            }
            // Only numbers reach the values list; strings, GUIDs and separators are consumed
            // without leaving a trace.
            if (!SkipRecord(token, &object->values, error))
                return false;
        }
    }

    ByteReader in;
    bool doubles;
};

// Walks the values of one data object by their declared kinds.
class ValueCursor {
public:
    // Keeps a reference, not a copy, so the vector must outlive the cursor and stay unchanged
    // while it is read.
    explicit ValueCursor(const std::vector<Value>& values) : values(values) {}

    // Refuses a float without moving on, so a count or an index is never made from a rounded
    // number.
    bool Dword(uint32_t* v) {
        if (next >= values.size() || values[next].isFloat)
            return false;
        *v = values[next++].integer;
        return true;
    }
    // Accepts integers as well: a coordinate stored as the integer 7 reads as 7.0.
    bool Float(float* v) {
        if (next >= values.size())
            return false;
        const Value& value = values[next++];
        *v = value.isFloat ? value.real : float(value.integer);
        return true;
    }
    // Cannot wrap below zero, because next moves only after it has been compared with the size.
    size_t Left() const { return values.size() - next; }

private:
    const std::vector<Value>& values;
    size_t next = 0;
};

// Reads `count` vectors of `width` floats; refuses counts the values cannot hold.
bool ReadFloats(ValueCursor* cursor, uint32_t count, int width, std::vector<float>* out) {
    // The comparison is in single numbers and comes before the resize: 8 vectors of width 3 need
    // 24 values left, and exactly 24 is enough. A count of zero succeeds with an empty result.
    if (size_t(count) * width > cursor->Left())
        return false;
    out->resize(size_t(count) * width);
    for (float& f : *out)
        if (!cursor->Float(&f))
            return false;
    return true;
}

// Reads `count` faces as corner lists, each checked against `limit`.
bool ReadFaces(ValueCursor* cursor, uint32_t count, uint32_t limit,
               std::vector<std::vector<uint32_t>>* faces) {
    // Every face uses at least one value for its corner count, so a larger count cannot be true.
    // Testing it first keeps the resize below within the size of the input.
    if (count > cursor->Left())
        return false;
    faces->resize(count);
    for (auto& face : *faces) {
        uint32_t corners = 0;
        // One face with fewer than three corners fails the whole list. The corner count is also
        // held against the values left before memory is taken for it.
        if (!cursor->Dword(&corners) || corners < 3 || corners > cursor->Left())
            return false;
        face.resize(corners);
        // The limit is the vertex count for Mesh faces and the normal count for MeshNormals faces.
        // BuildMesh relies on this test when it indexes its arrays without checking again.
        for (uint32_t& index : face)
            if (!cursor->Dword(&index) || index >= limit)
                return false;
    }
    return true;
}

// Searches depth first, so a Mesh nested in an earlier object wins over a later one at top level.
// The result points into the tree and is valid only as long as the tree is.
const DataObject* FindMesh(const std::vector<DataObject>& objects) {
    for (const DataObject& object : objects) {
        if (object.type == "Mesh")
            return &object;
        if (const DataObject* inner = FindMesh(object.children))
            return inner;
    }
    return nullptr;
}

bool BuildMesh(const DataObject& mesh, XMesh* out, std::string* error) {
    // The numbers run: vertex count, three floats per vertex, face count, then for each face its
    // corner count and indices. A lone triangle has 1 + 9 + 1 + 4 = 15 values. Numbers beyond the
    // last face are ignored.
    ValueCursor cursor(mesh.values);
    uint32_t vertexCount = 0, faceCount = 0;
    // Everything is gathered here and moved to *out at the end, so a failure leaves the caller's
    // mesh as it was.
    XMesh result;
    std::vector<std::vector<uint32_t>> faces;
    if (!cursor.Dword(&vertexCount) || !ReadFloats(&cursor, vertexCount, 3, &result.positions))
        return Fail(error, "Mesh vertices are malformed or truncated");
    if (!cursor.Dword(&faceCount) || !ReadFaces(&cursor, faceCount, vertexCount, &faces))
        return Fail(error, "Mesh faces are malformed, truncated or index past the vertices");

    for (const DataObject& child : mesh.children) {
        ValueCursor c(child.values);
        // Once normals have been filled in, further MeshNormals objects are passed over; the
        // texture coordinates below follow the same rule. Children of other types are ignored.
        if (child.type == "MeshNormals" && result.normals.empty()) {
            uint32_t normalCount = 0, normalFaceCount = 0;
            std::vector<float> normals;
            std::vector<std::vector<uint32_t>> normalFaces;
            if (!c.Dword(&normalCount) || !ReadFloats(&c, normalCount, 3, &normals) ||
                !c.Dword(&normalFaceCount) ||
                !ReadFaces(&c, normalFaceCount, normalCount, &normalFaces))
                return Fail(error,
                            "MeshNormals are malformed, truncated or index past the normals");
            // Normals have no vertex numbers of their own. They are matched by face and corner
            // position, so both face lists must have the same shape, here and in the corner counts
            // below.
            if (normalFaceCount != faceCount)
                return Fail(error, "MeshNormals face count differs from the Mesh");
            // A vertex that no face uses keeps this zero normal.
            result.normals.assign(result.positions.size(), 0.0f);
            std::vector<bool> given(vertexCount, false);
            for (size_t f = 0; f < faces.size(); ++f) {
                if (normalFaces[f].size() != faces[f].size())
                    return Fail(error, "MeshNormals face " + std::to_string(f) +
                                           " has another corner count");
                for (size_t k = 0; k < faces[f].size(); ++k) {
                    // If a face has vertices 0, 1, 2 and its normal face 5, 5, 7, vertices 0 and 1
                    // receive normal 5 and vertex 2 receives normal 7.
                    uint32_t v = faces[f][k];
                    if (given[v])
                        continue; // a vertex keeps the first normal it is given
                    given[v] = true;
                    std::memcpy(&result.normals[size_t(v) * 3],
                                &normals[size_t(normalFaces[f][k]) * 3], 3 * sizeof(float));
                }
            }
        } else if (child.type == "MeshTextureCoords" && result.texCoords.empty()) {
            uint32_t count = 0;
            if (!c.Dword(&count) || !ReadFloats(&c, count, 2, &result.texCoords))
                return Fail(error, "MeshTextureCoords are malformed or truncated");
            // Texture coordinates have no face list and go to the vertices in order, so the counts
            // must be equal.
            if (count != vertexCount)
                return Fail(error, "MeshTextureCoords count differs from the vertex count");
        }
    }

    // Each face becomes a fan around its first corner, in the original winding: 4, 5, 6, 7 gives
    // 4, 5, 6 and 4, 6, 7. A face of n corners yields n - 2 triangles.
    for (const auto& face : faces)
        for (size_t k = 1; k + 1 < face.size(); ++k) {
            result.indices.push_back(face[0]);
            result.indices.push_back(face[k]);
            result.indices.push_back(face[k + 1]);
        }
    *out = std::move(result);
    return true;
}

} // namespace

bool UnpackXFile(const void* data, size_t size, std::vector<uint8_t>* unpacked, std::string* error,
                 std::vector<XBlockInfo>* blocks) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    // The size is tested first, which makes the header comparisons at offsets 0 and 8 stay inside
    // the data.
    if (size < size_t(xfile::kHeaderSize) || std::memcmp(bytes, "xof ", 4) != 0)
        return Fail(error, "not an .X file (no \"xof \" header)");
    if (std::memcmp(bytes + 8, "bzip", 4) != 0)
        return Fail(error, "not a compressed binary .X file");
    ByteReader in(bytes + xfile::kHeaderSize, size - xfile::kHeaderSize);
    uint32_t total = 0;
    if (!in.U32(&total))
        return Fail(error, "truncated before the total size");
    // The total counts the header too, so a smaller value would wrap around in the subtraction
    // below.
    if (total < uint32_t(xfile::kHeaderSize))
        return Fail(error, "total size smaller than the header");
    size_t body = total - xfile::kHeaderSize;
    // Deflate packs at most about 1032 : 1, so a larger claim is a lie.
    if (body / 1032 > size)
        return Fail(error, "total size " + std::to_string(total) + " is impossible for the file");

    std::vector<uint8_t> out;
    out.reserve(
        std::min<size_t>(total, size_t(64) << 20)); // a false claim must not reserve gigabytes
    out.insert(out.end(), bytes, bytes + xfile::kHeaderSize);
    // The copied header must name the plain encoding, because the bytes that follow it are no
    // longer compressed.
    std::memcpy(out.data() + 8, "bin ", 4);
    // The list grows as blocks are accepted, so after a failure it holds those before the fault.
    // *unpacked is replaced only on success.
    if (blocks)
        blocks->clear();
    // MSZIP blocks may refer back to the output of the block before, so its start is handed to
    // InflateRaw. The first block starts at 16 and has no predecessor, so both starts are 16.
    // After a full block the second starts at 32784, with the previous start still 16.
    size_t previousStart = out.size();
    int index = 0;
    while (in.Remaining() > 0) {
        uint16_t unpackedSize = 0, packedSize = 0;
        if (!in.U16(&unpackedSize) || !in.U16(&packedSize))
            return Fail(error, "truncated header of block " + std::to_string(index));
        // The 16-bit field can hold up to 65535, twice what a block may unpack to, so the limit
        // has to be tested.
        if (unpackedSize == 0 || unpackedSize > xfile::kMszipBlock)
            return Fail(error, "block " + std::to_string(index) + " claims " +
                                   std::to_string(unpackedSize) + " unpacked bytes");
        // The packed size includes the two-byte mark. Requiring at least 2 covers both the mark
        // test and the subtraction of 2 in the InflateRaw call.
        if (packedSize < 2 || !in.Has(packedSize))
            return Fail(error, "block " + std::to_string(index) + " is truncated");
        if (in.Here()[0] != 'C' || in.Here()[1] != 'K')
            return Fail(error, "block " + std::to_string(index) + " lacks its \"CK\" mark");
        size_t start = out.size();
        // Tested before inflating, so output never grows past the claimed total. With a body of
        // 40000 bytes, a full first block leaves at most 7232 for the second.
        if (start - xfile::kHeaderSize + unpackedSize > body)
            return Fail(error, "blocks unpack to more than the total size");
        std::string inflateError;
        if (!InflateRaw(in.Here() + 2, packedSize - 2u, &out, previousStart, start + unpackedSize,
                        &inflateError))
            return Fail(error, "block " + std::to_string(index) + ": " + inflateError);
        // A block that comes up short would shift all the data after it, so its size must match
        // exactly.
        if (out.size() != start + unpackedSize)
            return Fail(error, "block " + std::to_string(index) + " unpacks to " +
                                   std::to_string(out.size() - start) + " bytes, not " +
                                   std::to_string(unpackedSize));
        if (blocks)
            blocks->push_back({unpackedSize, packedSize});
        in.Skip(packedSize);
        previousStart = start;
        ++index;
    }
    // A file cut off exactly between two blocks passes every test in the loop and is caught only
    // here.
    if (out.size() != total)
        return Fail(error, "blocks unpack to " + std::to_string(out.size()) +
                               " bytes, the total size says " + std::to_string(total));
    *unpacked = std::move(out);
    return true;
}

bool ReadXFile(const void* data, size_t size, XMesh* out, std::string* error) {
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    if (size < size_t(xfile::kHeaderSize) || std::memcmp(bytes, "xof ", 4) != 0)
        return Fail(error, "not an .X file (no \"xof \" header)");
    // Bytes 12 to 15 of the header give the float size. The version digits at bytes 4 to 7 are not
    // examined.
    bool doubles;
    if (std::memcmp(bytes + 12, "0032", 4) == 0)
        doubles = false;
    else if (std::memcmp(bytes + 12, "0064", 4) == 0)
        doubles = true;
    else
        return Fail(error, "float size is neither 0032 nor 0064");

    // Declared outside the branch because bytes may point into it until parsing is done.
    std::vector<uint8_t> unpacked;
    if (std::memcmp(bytes + 8, "bzip", 4) == 0) {
        if (!UnpackXFile(data, size, &unpacked, error))
            return false;
        bytes = unpacked.data();
        size = unpacked.size();
    } else if (std::memcmp(bytes + 8, "bin ", 4) != 0) {
        return Fail(error, "only the binary and compressed binary encodings are read");
    }

    TokenParser parser(bytes + xfile::kHeaderSize, size - xfile::kHeaderSize, doubles);
    std::vector<DataObject> objects;
    if (!parser.ParseFile(&objects, error))
        return false;
    // The mesh is part of the objects tree, so it has to be turned into flat arrays before this
    // function returns.
    const DataObject* mesh = FindMesh(objects);
    if (!mesh)
        return Fail(error, "the file holds no Mesh");
    return BuildMesh(*mesh, out, error);
}
