// Every resource of a program, found by type and identifier through the
// system's resource functions (our Linux layer, or Windows itself under
// Wine), and checked in the form it is stored: containers, header fields,
// sizes, levels, palettes, the dialog template, the icon group, the manifest
// and the sphere meshes.
//
// Built twice: for Halvane.exe's resources, and with HALVANE_STUB_RESOURCES
// for Halvane.scr's subset.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "d3dx/bmp_file.h"
#include "d3dx/dds_file.h"
#include "d3dx/dds_format.h"
#include "d3dx/jpeg_file.h"
#include "d3dx/resource_prefetch.h"
#include "d3dx/texture_image.h"
#include "d3dx/xfile.h"
#include "tests/assets/test_support.h"

namespace {

#ifdef HALVANE_STUB_RESOURCES
// Chooses the expected resource set and the preview picture's identifier, and makes the scene
// asset tests skip themselves when false.
constexpr bool kMain = false;
#else
constexpr bool kMain = true;
#endif

// A view into the program's own resource data. It owns nothing and needs no release.
struct Blob {
    const uint8_t* data = nullptr;
    size_t size = 0;
};

// Returns false for an absent resource and leaves the blob as it was. A resource that is found but
// empty also counts as missing.
bool Find(int id, LPCSTR type, Blob* blob) {
    HRSRC found = FindResourceA(nullptr, MAKEINTRESOURCEA(id), type);
    if (!found)
        return false;
    // Loading gives a handle and locking turns it into a pointer; on Windows neither has to be
    // undone.
    HGLOBAL loaded = LoadResource(nullptr, found);
    blob->data = static_cast<const uint8_t*>(LockResource(loaded));
    blob->size = SizeofResource(nullptr, found);
    return blob->data != nullptr && blob->size > 0;
}

// Records a failure for a missing resource but still returns, since ASSERT cannot be used in a
// function that returns a value. A caller that must not go on has to check the size itself, as the
// bitmap test does.
Blob Need(int id, LPCSTR type) {
    Blob blob;
    EXPECT_TRUE(Find(id, type, &blob)) << "resource " << id << " is missing";
    return blob;
}

// ---- Which resources each program carries ----

TEST(Resources, EachProgramCarriesItsSetAndNothingElse) {
    struct Case {
        int id;
        LPCSTR type;
        bool inMain, inStub;
    };
    std::vector<Case> cases = {
        {101, RT_DIALOG, true, true},
        {110, RT_BITMAP, true, true},
        {247, RT_BITMAP, true, false},
        {246, RT_BITMAP, false, true},
        {101, RT_GROUP_ICON, true, true},
        {1, RT_MANIFEST, true, true},
        {234, RT_RCDATA, true, false},
        {235, RT_RCDATA, true, false},
        {360, RT_RCDATA, true, false},
        {361, RT_RCDATA, true, false},
        {362, RT_RCDATA, true, false},
        {363, RT_RCDATA, true, false},
        {371, RT_RCDATA, true, false},
        {400, RT_RCDATA, true, false},
        {410, RT_RCDATA, true, false},
        {412, RT_RCDATA, true, false},
        {420, RT_RCDATA, true, false},
        {500, RT_RCDATA, true, false},
        {501, RT_RCDATA, true, false},
        // Absent identifiers, and present identifiers asked for with the wrong type.
        {9999, RT_RCDATA, false, false},
        {110, RT_RCDATA, false, false},
        {410, RT_BITMAP, false, false},
        {102, RT_DIALOG, false, false},
    };
    // The sixteen sprites have consecutive identifiers, so they are added in a loop.
    for (int id = 380; id <= 395; ++id)
        cases.push_back({id, RT_RCDATA, true, false});
    for (const Case& c : cases) {
        Blob blob;
        bool expected = kMain ? c.inMain : c.inStub;
        // Resource types are small integers dressed up as string pointers. Streaming one as text
        // would read from that address, so it is printed as a number.
        EXPECT_EQ(Find(c.id, c.type, &blob), expected)
            << "resource " << c.id << " of type " << reinterpret_cast<ULONG_PTR>(c.type);
    }
}

TEST(Resources, TextIdentifiersFindTheSameResource) {
    Blob byNumber = Need(101, RT_DIALOG);
    // A name of '#' and decimal digits stands for the numeric identifier. Equal data pointers show
    // that both lookups end at the same resource and not at a copy.
    HRSRC byText = FindResourceA(nullptr, "#101", RT_DIALOG);
    ASSERT_NE(byText, nullptr);
    EXPECT_EQ(LockResource(LoadResource(nullptr, byText)), byNumber.data);
    EXPECT_EQ(FindResourceA(nullptr, "NOSUCHRESOURCE", RT_DIALOG), nullptr);
}

// Collects the ordinals EnumResourceNamesA names; stops after `limit` names.
struct Named {
    std::vector<int> ordinals;
    size_t limit = SIZE_MAX;
    bool textName = false;
};

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR name, LONG_PTR parameter) {
    Named* named = reinterpret_cast<Named*>(parameter);
    if (IS_INTRESOURCE(name))
        named->ordinals.push_back(int(reinterpret_cast<ULONG_PTR>(name)));
    else
        named->textName = true;
    return named->ordinals.size() < named->limit ? TRUE : FALSE;
}

TEST(Resources, EnumeratedNamesAreTheOnesFoundEachOnce) {
    std::vector<int> found;
    for (int id = 1; id < 1000; ++id)
        if (FindResourceA(nullptr, MAKEINTRESOURCEA(id), RT_RCDATA))
            found.push_back(id);
    Named named;
    BOOL all =
        EnumResourceNamesA(nullptr, RT_RCDATA, CollectName, reinterpret_cast<LONG_PTR>(&named));
    EXPECT_FALSE(named.textName);
    std::vector<int> sorted = named.ordinals;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, found);
    EXPECT_TRUE(std::adjacent_find(sorted.begin(), sorted.end()) == sorted.end());
    // No names of the type, or a callback that stops: FALSE.
    EXPECT_EQ(all, found.empty() ? FALSE : TRUE);
    if (found.size() > 1) {
        Named first;
        first.limit = 1;
        EXPECT_FALSE(EnumResourceNamesA(nullptr, RT_RCDATA, CollectName,
                                        reinterpret_cast<LONG_PTR>(&first)));
        EXPECT_EQ(first.ordinals.size(), 1u);
    }
}

// ---- Bitmaps ----

TEST(Resources, DialogAndPreviewPicturesArePalettisedDibs) {
    struct Case {
        int id;
        int width, height, maxColours;
    };
    // The second picture's identifier depends on the program, but its size and colour limit do
    // not.
    std::vector<Case> cases = {{110, 240, 190, 225}, {kMain ? 247 : 246, 152, 112, 255}};
    for (const Case& c : cases) {
        Blob blob = Need(c.id, RT_BITMAP);
        // 40 bytes is the bitmap info header. A bitmap resource has no 14-byte file header before
        // it, hence ReadDib here and offset 8 for the height.
        ASSERT_GE(blob.size, 40u);
        // Read as signed, because a DIB marks top-down rows with a negative height.
        EXPECT_GT(int32_t(U32At(blob.data + 8)), 0) << c.id << " must be stored bottom-up";
        Picture picture;
        std::string error;
        ASSERT_TRUE(ReadDib(blob.data, blob.size, &picture, &error)) << error;
        EXPECT_EQ(picture.format, PictureFormat::Palette8);
        EXPECT_EQ(picture.width, c.width);
        EXPECT_EQ(picture.height, c.height);
        EXPECT_LE(int(picture.palette.size()), c.maxColours);
        EXPECT_GT(picture.palette.size(), 64u)
            << "a picture of Mars needs more than a handful of colours";
    }
}

// ---- Dialog template ----

// Reads UTF-16 text or an ordinal (0xFFFF, value) at p; returns the next position.
const uint8_t* ReadSzOrOrdinal(const uint8_t* p, std::string* text, int* ordinal) {
    *ordinal = -1;
    // Both outputs are reset first, so an absent field, stored as a single zero word, comes back
    // as empty text and ordinal -1.
    text->clear();
    if (U16At(p) == 0xFFFF) {
        *ordinal = U16At(p + 2);
        // Skips the 0xFFFF mark and the value word after it.
        return p + 4;
    }
    // Each UTF-16 unit is narrowed to one char, which is enough for the plain ASCII text expected
    // here. The returned position lies beyond the terminating zero.
    for (; U16At(p) != 0; p += 2)
        *text += char(U16At(p));
    return p + 2;
}

TEST(Resources, SettingsDialogMatchesItsTemplate) {
    // The style bits are spelled out here, so the stored numbers are compared with fixed values
    // and not with whatever a header defines.
    const uint32_t kWsPopup = 0x80000000, kWsChild = 0x40000000, kWsVisible = 0x10000000,
                   kWsCaption = 0x00C00000, kWsSysMenu = 0x00080000, kWsTabStop = 0x00010000,
                   kDsModalFrame = 0x80, kDsCenter = 0x800, kDs3dLook = 0x4, kDsSetFont = 0x40;
    Blob blob = Need(101, RT_DIALOG);
    const uint8_t* p = blob.data;
    // Version 1 with signature 0xFFFF marks the extended template. The offsets below hold only for
    // that layout, so a mismatch ends the test.
    ASSERT_EQ(U16At(p), 1) << "extended template version";
    ASSERT_EQ(U16At(p + 2), 0xFFFF) << "extended template signature";
    // The style comes after the help identifier at 4 and the extended style at 8.
    uint32_t style = U32At(p + 12);
    EXPECT_EQ(style, kWsPopup | kWsVisible | kWsCaption | kWsSysMenu | kDsModalFrame | kDsCenter |
                         kDs3dLook | kDsSetFont);
    // Fatal on a mismatch, because the loop below walks exactly eight controls.
    ASSERT_EQ(U16At(p + 16), 8) << "control count";
    EXPECT_EQ(int16_t(U16At(p + 18)), 0);
    EXPECT_EQ(int16_t(U16At(p + 20)), 0);
    EXPECT_EQ(int16_t(U16At(p + 22)), 289);
    EXPECT_EQ(int16_t(U16At(p + 24)), 135);
    // The fixed part is 26 bytes. What follows has variable length, so from here on the position
    // must be carried from field to field.
    p += 26;
    std::string text;
    int ordinal;
    p = ReadSzOrOrdinal(p, &text, &ordinal); // menu
    EXPECT_TRUE(text.empty() && ordinal < 0);
    p = ReadSzOrOrdinal(p, &text, &ordinal); // class
    EXPECT_TRUE(text.empty() && ordinal < 0);
    p = ReadSzOrOrdinal(p, &text, &ordinal);
    EXPECT_EQ(text, "Halvane v1.0");
    // The font fields are present only because the style includes kDsSetFont; without it the
    // controls would follow the title.
    EXPECT_EQ(U16At(p), 8) << "font size";
    p += 6; // point size, weight, italic, charset
    p = ReadSzOrOrdinal(p, &text, &ordinal);
    EXPECT_EQ(text, "MS Sans Serif");

    // Predefined window classes are stored as ordinals and not as names.
    const int kButton = 0x80, kStatic = 0x82;
    // Values of the style's low four bits. They are read according to the class: the first four
    // are button types, the last a static control type.
    const uint32_t kDefPush = 1, kPush = 0, kAutoCheck = 3, kGroup = 7, kBitmap = 0xE;
    struct Control {
        int id;
        int classOrdinal;
        const char* text;
        int textOrdinal;
        uint32_t kind;
        bool tabStop;
        int x, y, w, h;
    };
    // Listed in the order the template stores them, as the loop compares them one after another.
    // The static control has no text but the ordinal 110, which is the dialog bitmap tested above.
    const Control expected[8] = {
        {1007, kButton, "OK", -1, kDefPush, true, 204, 65, 54, 14},
        {1009, kButton, "Cancel", -1, kPush, true, 204, 82, 54, 14},
        {1000, kButton, "Home Page", -1, kPush, true, 204, 99, 54, 14},
        {1036, kButton, "Exit on mouse move", -1, kAutoCheck, true, 187, 32, 79, 10},
        {-1, kButton, "Settings", -1, kGroup, false, 177, 2, 105, 127},
        {-1, kButton, "", -1, kGroup, false, 5, 2, 165, 127},
        {1045, kStatic, "", 110, kBitmap, false, 7, 8, 161, 118},
        {1051, kButton, "Fullscreen antialiasing", -1, kAutoCheck, true, 187, 18, 85, 10},
    };
    for (const Control& c : expected) {
        // Rounds the offset from the template's start up to a multiple of 4: 89 becomes 92, and 92
        // stays as it is. Skipping this would misread every field of a control that follows text
        // of odd length.
        p = blob.data + ((p - blob.data + 3) & ~3); // each control starts on a DWORD
        // A control's fixed part is 24 bytes, and it must lie within the resource before it is
        // read.
        ASSERT_LE(size_t(p - blob.data) + 24, blob.size);
        uint32_t controlStyle = U32At(p + 8);
        EXPECT_EQ(int16_t(U16At(p + 12)), c.x) << c.text;
        EXPECT_EQ(int16_t(U16At(p + 14)), c.y) << c.text;
        EXPECT_EQ(int16_t(U16At(p + 16)), c.w) << c.text;
        EXPECT_EQ(int16_t(U16At(p + 18)), c.h) << c.text;
        // Control identifiers take 32 bits in the extended template; read as signed, the controls
        // without one give -1.
        EXPECT_EQ(int32_t(U32At(p + 20)), c.id) << c.text;
        EXPECT_EQ(controlStyle & 0xF, c.kind) << c.text;
        EXPECT_EQ((controlStyle & kWsTabStop) != 0, c.tabStop) << c.text;
        EXPECT_EQ(controlStyle & (kWsChild | kWsVisible), kWsChild | kWsVisible) << c.text;
        p += 24;
        p = ReadSzOrOrdinal(p, &text, &ordinal);
        EXPECT_EQ(ordinal, c.classOrdinal) << c.text;
        p = ReadSzOrOrdinal(p, &text, &ordinal);
        EXPECT_EQ(text, c.text);
        EXPECT_EQ(ordinal, c.textOrdinal) << c.text;
        // A word gives the number of creation data bytes that follow it, so both the word and the
        // data are skipped.
        p += 2 + U16At(p); // creation data
    }
}

// ---- Icon group ----

TEST(Resources, IconGroupHasThreeSizesAtTwoDepths) {
    Blob group = Need(101, RT_GROUP_ICON);
    ASSERT_GE(group.size, 6u);
    EXPECT_EQ(U16At(group.data + 2), 1);
    int count = U16At(group.data + 4);
    ASSERT_EQ(count, 6);
    // A 6-byte header is followed by 14 bytes for each icon; for six icons that makes 90 bytes.
    ASSERT_GE(group.size, 6u + 14u * count);
    std::set<std::pair<int, int>> seen;
    for (int i = 0; i < count; ++i) {
        // An entry holds width and height in its first two bytes, the bit depth at 6, the byte
        // count at 8 and the identifier of the separate icon resource at 12.
        const uint8_t* e = group.data + 6 + 14 * i;
        int size = e[0], bits = U16At(e + 6);
        uint32_t bytes = U32At(e + 8);
        int iconId = U16At(e + 12);
        // A repeated size and depth would collapse in the set and leave one of the wanted pairs
        // missing.
        seen.insert({size, bits});
        EXPECT_EQ(e[1], size);
        Blob icon = Need(iconId, RT_ICON);
        ASSERT_EQ(icon.size, bytes) << "icon " << iconId;
        EXPECT_EQ(int32_t(U32At(icon.data + 4)), size);
        // An icon's header counts the colour rows and the mask rows together, so a 16-pixel icon
        // states a height of 32.
        EXPECT_EQ(int32_t(U32At(icon.data + 8)), size * 2) << "colour and mask rows";
        EXPECT_EQ(U16At(icon.data + 14), bits);
    }
    std::set<std::pair<int, int>> wanted = {{16, 8},  {32, 8},  {48, 8},
                                            {16, 24}, {32, 24}, {48, 24}};
    EXPECT_EQ(seen, wanted);
}

// ---- Manifest ----

TEST(Resources, ManifestAsksForCommonControlsSixAndDeclaresItsSystems) {
    Blob blob = Need(1, RT_MANIFEST);
    // The resource is not zero-terminated, so the length has to be given.
    std::string text(reinterpret_cast<const char*>(blob.data), blob.size);
    for (const char* needle :
         {"name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\"", "level=\"asInvoker\"",
          "uiAccess=\"false\"", ">true</dpiAware>", "{e2011457-1546-43c5-a5fe-008deee3d3f0}",
          "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"})
        EXPECT_NE(text.find(needle), std::string::npos) << needle;
}

// ---- Scene assets (Halvane.exe only) ----

class SceneAssets : public ::testing::Test {
protected:
    // A skip during set-up keeps the test body from running, so the scene tests never ask the
    // smaller program for resources it lacks.
    void SetUp() override {
        if (!kMain)
            GTEST_SKIP() << "Halvane.scr carries no scene assets";
    }
};

// True if the JPEG is baseline (SOF0) with three components.
bool IsBaselineThreeComponents(const Blob& blob) {
    // Starts after the two-byte start marker and steps from segment to segment. The bound keeps
    // the component count at i + 9 within the data.
    for (size_t i = 2; i + 9 < blob.size;) {
        if (blob.data[i] != 0xFF)
            return false;
        uint8_t marker = blob.data[i + 1];
        // The length is big-endian and includes its own two bytes but not the marker, hence the
        // step of 2 + length below.
        size_t length = size_t(blob.data[i + 2]) << 8 | blob.data[i + 3];
        // After the marker come the length (2 bytes), precision (1), height (2) and width (2),
        // which puts the component count at offset 9.
        if (marker == 0xC0)
            return blob.data[i + 9] == 3;
        // The other markers in this range start frames of other kinds, such as progressive. 0xC4,
        // 0xC8 and 0xCC lie among them but are not frame headers, so the walk goes on past those.
        if (marker >= 0xC1 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return false;
        i += 2 + length;
    }
    return false;
}

// The first texture or mesh loaded from resources starts reading the
// module's large JPEG and .X resources early, on threads of their own: the
// normal map and the spheres taken from those reads must be what a read of
// their own gives, each taken once, and nothing else is read early. First of
// the JPEG tests: the early reads start once a process.
TEST_F(SceneAssets, EarlyReadNormalMapAndSpheresMatchFreshReadsAndAreTakenOnce) {
    Blob logo = Need(235, RT_RCDATA), normal = Need(412, RT_RCDATA), rays = Need(361, RT_RCDATA);
    StartResourcePrefetch(nullptr, logo.data);
    Picture early, fresh, other;
    D3DXIMAGE_INFO earlyInfo = {}, freshInfo = {};
    std::string error;
    bool ok = false;
    ASSERT_TRUE(TakePrefetchedPicture(normal.data, normal.size, &early, &earlyInfo, &error, &ok));
    ASSERT_TRUE(ok) << error;
    ASSERT_TRUE(DecodePictureFile(normal.data, normal.size, &fresh, &freshInfo, &error)) << error;
    ASSERT_EQ(early.levels.size(), 1u);
    ASSERT_EQ(fresh.levels.size(), 1u);
    EXPECT_EQ(early.width, 4096);
    EXPECT_EQ(earlyInfo.Width, freshInfo.Width);
    EXPECT_EQ(earlyInfo.Height, freshInfo.Height);
    EXPECT_EQ(earlyInfo.Format, freshInfo.Format);
    EXPECT_EQ(earlyInfo.ImageFileFormat, freshInfo.ImageFileFormat);
    EXPECT_TRUE(early.levels[0].bytes == fresh.levels[0].bytes);
    for (int id : {500, 501}) {
        Blob sphere = Need(id, RT_RCDATA);
        XMesh earlyMesh, freshMesh;
        EXPECT_FALSE(TakePrefetchedPicture(sphere.data, sphere.size, &other, nullptr, &error, &ok))
            << id << " is a mesh, not a picture";
        ASSERT_TRUE(TakePrefetchedMesh(sphere.data, sphere.size, &earlyMesh, &error, &ok)) << id;
        ASSERT_TRUE(ok) << id << ": " << error;
        ASSERT_TRUE(ReadXFile(sphere.data, sphere.size, &freshMesh, &error)) << error;
        EXPECT_EQ(earlyMesh.VertexCount(), 48384u) << id;
        EXPECT_TRUE(earlyMesh.positions == freshMesh.positions) << id;
        EXPECT_TRUE(earlyMesh.normals == freshMesh.normals) << id;
        EXPECT_TRUE(earlyMesh.texCoords == freshMesh.texCoords) << id;
        EXPECT_TRUE(earlyMesh.indices == freshMesh.indices) << id;
        EXPECT_FALSE(TakePrefetchedMesh(sphere.data, sphere.size, &earlyMesh, &error, &ok)) << id;
    }
    // Taken once; the resource being loaded, small ones and a second start
    // are left to their own reads.
    StartResourcePrefetch(nullptr, rays.data);
    struct Case {
        const char* what;
        Blob blob;
    } cases[] = {{"normal map again", normal}, {"loading picture", logo}, {"long rays", rays}};
    for (const Case& c : cases)
        EXPECT_FALSE(TakePrefetchedPicture(c.blob.data, c.blob.size, &other, nullptr, &error, &ok))
            << c.what;
}

TEST_F(SceneAssets, JpegPicturesAreBaselineAtTheirSizes) {
    struct Case {
        int id, width, height;
    };
    const Case cases[] = {{234, 256, 16},  {235, 512, 512}, {361, 512, 512},
                          {362, 256, 256}, {363, 128, 128}, {412, 4096, 2048}};
    for (const Case& c : cases) {
        Blob blob = Need(c.id, RT_RCDATA);
        EXPECT_TRUE(IsBaselineThreeComponents(blob)) << c.id;
        Picture picture;
        std::string error;
        ASSERT_TRUE(ReadJpeg(blob.data, blob.size, &picture, &error)) << c.id << ": " << error;
        EXPECT_EQ(picture.width, c.width) << c.id;
        EXPECT_EQ(picture.height, c.height) << c.id;
    }
}

// The decoder is the platform's own on Windows: a cut file must fail there too,
// not come back as a picture with a grey bottom.
TEST_F(SceneAssets, CutJpegFilesAreRefused) {
    Blob blob = Need(235, RT_RCDATA);
    // The cuts leave nothing at all, barely more than the start marker, part of the headers, and
    // half of the file.
    for (size_t length : {size_t(0), size_t(3), size_t(200), blob.size / 2}) {
        std::vector<uint8_t> cut(blob.data, blob.data + length);
        Picture picture;
        std::string error;
        EXPECT_FALSE(ReadJpeg(cut.data(), cut.size(), &picture, &error)) << "cut to " << length;
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(SceneAssets, DdsTexturesCarryTheirFlagsAndLevels) {
    const uint32_t base = dds::kCaps | dds::kHeight | dds::kWidth | dds::kPixelFormat;
    struct Case {
        // size is the width; the height is worked out in the loop.
        int id, size, levels;
        PictureFormat format;
        uint32_t flags, caps, pfFlags, linearSize;
    };
    // DXT5 packs 4 x 4 pixels into 16 bytes, one byte a pixel, so the linear size equals width
    // times height. The uncompressed texture states its row pitch instead: 128 pixels of 4 bytes.
    // Halving 4096 down to 1 gives 13 levels.
    const Case cases[] = {
        {360, 256, 1, PictureFormat::Dxt5, base | dds::kLinearSize, dds::kCapsTexture, dds::kFourCC,
         256 * 256},
        {371, 128, 1, PictureFormat::Bgra32, base | dds::kPitch,
         dds::kCapsTexture | dds::kCapsAlpha, dds::kRgb | dds::kAlphaPixels, 128 * 4},
        {400, 4096, 1, PictureFormat::Dxt5, base | dds::kLinearSize, dds::kCapsTexture,
         dds::kFourCC, 4096 * 2048},
        {410, 4096, 13, PictureFormat::Dxt5, base | dds::kLinearSize | dds::kMipMapCount,
         dds::kCapsComplex | dds::kCapsTexture | dds::kCapsMipMap, dds::kFourCC, 4096 * 2048},
    };
    for (const Case& c : cases) {
        Blob blob = Need(c.id, RT_RCDATA);
        Picture picture;
        DdsHeaderInfo info;
        std::string error;
        ASSERT_TRUE(ReadDds(blob.data, blob.size, &picture, &error, &info))
            << c.id << ": " << error;
        // The 4096-wide maps are twice as wide as high, while the other textures are square.
        int height = c.size == 4096 ? 2048 : c.size;
        EXPECT_EQ(picture.width, c.size) << c.id;
        EXPECT_EQ(picture.height, height) << c.id;
        EXPECT_EQ(picture.format, c.format) << c.id;
        EXPECT_EQ(int(picture.levels.size()), c.levels) << c.id;
        EXPECT_EQ(info.flags, c.flags) << c.id;
        EXPECT_EQ(info.caps, c.caps) << c.id;
        EXPECT_EQ(info.pixelFormatFlags, c.pfFlags) << c.id;
        EXPECT_EQ(info.pitchOrLinearSize, c.linearSize) << c.id;
        if (c.format == PictureFormat::Bgra32) {
            // The masks describe pixels stored as blue, green, red, alpha in memory, read as one
            // little-endian 32-bit value.
            EXPECT_EQ(info.rgbBitCount, 32u);
            EXPECT_EQ(info.redMask, 0x00FF0000u);
            EXPECT_EQ(info.greenMask, 0x0000FF00u);
            EXPECT_EQ(info.blueMask, 0x000000FFu);
            EXPECT_EQ(info.alphaMask, 0xFF000000u);
        } else {
            EXPECT_EQ(info.fourCC, dds::kFourCCDxt5);
        }
        // Nothing may follow the last level.
        size_t expectedSize = 128;
        // Starts from 128 bytes, the 4-byte magic plus the 124-byte header, and adds each level's
        // data.
        for (const PictureLevel& level : picture.levels)
            expectedSize += level.bytes.size();
        EXPECT_EQ(blob.size, expectedSize) << c.id;
        if (c.levels == 13) {
            EXPECT_EQ(picture.levels.back().width, 1);
            EXPECT_EQ(picture.levels.back().height, 1);
            // At level 11 the width is 4096 >> 11 = 2 and the height 2048 >> 11 = 1. The last
            // level halves only the width, as the height cannot go below 1.
            EXPECT_EQ(picture.levels[11].width, 2);
            EXPECT_EQ(picture.levels[11].height, 1);
        }
    }
}

TEST_F(SceneAssets, SpritesAreGreyBottomUpBmpFiles) {
    for (int id = 380; id <= 395; ++id) {
        Blob blob = Need(id, RT_RCDATA);
        // 54 bytes are the 14-byte file header and the 40-byte info header. The height sits 8
        // bytes into the second.
        ASSERT_GT(blob.size, 54u);
        EXPECT_EQ(blob.data[0], 'B');
        EXPECT_EQ(blob.data[1], 'M');
        EXPECT_EQ(int32_t(U32At(blob.data + 14 + 8)), 128) << id << " must be stored bottom-up";
        Picture picture;
        std::string error;
        ASSERT_TRUE(ReadBmpFile(blob.data, blob.size, &picture, &error)) << id << ": " << error;
        EXPECT_EQ(picture.format, PictureFormat::Palette8);
        EXPECT_EQ(picture.width, 128);
        EXPECT_EQ(picture.height, 128);
        ASSERT_EQ(picture.palette.size(), 256u) << id;
        // The palette is a straight grey ramp, so a pixel's index is also its brightness: entry
        // 128 is 0xFF808080. The corner check below relies on index 0 being black.
        for (uint32_t i = 0; i < 256; ++i)
            ASSERT_EQ(picture.palette[i], 0xFF000000u | i << 16 | i << 8 | i) << id;
        // A sprite is drawn additively: its corners must be black.
        const std::vector<uint8_t>& px = picture.levels[0].bytes;
        // The first and last bytes are two diagonally opposite corners.
        EXPECT_EQ(px.front(), 0) << id;
        EXPECT_EQ(px.back(), 0) << id;
    }
}

TEST_F(SceneAssets, ShaderSourceHasCrlfLineEndsOnly) {
    Blob blob = Need(420, RT_RCDATA);
    ASSERT_GT(blob.size, 10u);
    int lines = 0;
    for (size_t i = 0; i < blob.size; ++i) {
        // Checks both directions, since a lone LF and a lone CR are separate faults. The tests on
        // i keep the neighbour within the data at either end.
        if (blob.data[i] == '\n') {
            ASSERT_TRUE(i > 0 && blob.data[i - 1] == '\r') << "bare LF at " << i;
            ++lines;
        }
        if (blob.data[i] == '\r') {
            ASSERT_TRUE(i + 1 < blob.size && blob.data[i + 1] == '\n') << "bare CR at " << i;
        }
    }
    EXPECT_GT(lines, 1);
}

// ---- Sphere meshes ----

TEST_F(SceneAssets, SphereMeshesUnpackInFullBlocks) {
    for (int id : {500, 501}) {
        Blob blob = Need(id, RT_RCDATA);
        // The 16-byte header and the 4-byte total size have to be present before they are read.
        ASSERT_GT(blob.size, 20u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(blob.data), 16), "xof 0303bzip0032");
        std::vector<uint8_t> unpacked;
        std::vector<XBlockInfo> blocks;
        std::string error;
        ASSERT_TRUE(UnpackXFile(blob.data, blob.size, &unpacked, &error, &blocks))
            << id << ": " << error;
        // The stated total includes the 16-byte header, which is not part of any block. The
        // unpacked file must match it in full, and the blocks must add up to 16 less.
        uint32_t total = U32At(blob.data + 16);
        EXPECT_EQ(unpacked.size(), total);
        size_t sum = 0;
        for (size_t i = 0; i < blocks.size(); ++i) {
            sum += blocks[i].unpackedSize;
            // Only the last block may be shorter than 32768 bytes.
            if (i + 1 < blocks.size()) {
                EXPECT_EQ(blocks[i].unpackedSize, 32768) << "block " << i;
            }
            EXPECT_GT(blocks[i].unpackedSize, 0);
        }
        EXPECT_EQ(sum, total - 16u);
        // Division rounded up: 40000 bytes of content would need (40000 + 32767) / 32768 = 2
        // blocks.
        EXPECT_EQ(blocks.size(), (total - 16u + 32767) / 32768);
    }
}

// (a - b) x (c - b) . centroid > 0 means clockwise seen from outside in a left-handed world.
double Winding(const float* a, const float* b, const float* c) {
    // Two edges from the corner a; their cross product is the face normal. Doubles keep the sign
    // reliable for the thin triangles near the poles.
    double u[3], v[3];
    for (int k = 0; k < 3; ++k) {
        u[k] = double(b[k]) - a[k];
        v[k] = double(c[k]) - a[k];
    }
    double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    // The sum of the corners serves as the centroid. It is three times too long, but only the sign
    // of the result is used. The sphere is centred on the origin, so this vector points outward.
    double centre[3];
    for (int k = 0; k < 3; ++k)
        centre[k] = double(a[k]) + b[k] + c[k];
    return n[0] * centre[0] + n[1] * centre[1] + n[2] * centre[2];
}

TEST_F(SceneAssets, SphereMeshesFollowTheSphereLayout) {
    for (int id : {500, 501}) {
        // The two meshes differ in radius, and the position tolerances below are scaled by it.
        const float r = id == 500 ? 100.0f : 1.0f;
        Blob blob = Need(id, RT_RCDATA);
        XMesh mesh;
        std::string error;
        ASSERT_TRUE(ReadXFile(blob.data, blob.size, &mesh, &error)) << id << ": " << error;
        ASSERT_EQ(mesh.VertexCount(), 48384u);
        ASSERT_EQ(mesh.FaceCount(), 16128u);
        ASSERT_EQ(mesh.normals.size(), mesh.positions.size());
        ASSERT_EQ(mesh.texCoords.size(), mesh.VertexCount() * 2);
        // With the indices running straight through, face f owns the three vertices from 3f on, so
        // the checks further down can read its corners at p + f * 9 without the index list.
        for (uint32_t i = 0; i < mesh.indices.size(); ++i)
            ASSERT_EQ(mesh.indices[i], i) << "no vertex is shared";

        const float* p = mesh.positions.data();
        const float* uv = mesh.texCoords.data();
        // The very first vertex is the north pole, at the start of the texture.
        EXPECT_EQ(p[0], 0.0f);
        EXPECT_EQ(p[1], r);
        EXPECT_EQ(p[2], 0.0f);
        EXPECT_EQ(uv[0], 0.0f);
        EXPECT_EQ(uv[1], 0.0f);
        size_t last = mesh.VertexCount() - 1;
        // The last vertex lies on the u = 1 side of the seam. With 64 bands from pole to pole, one
        // band above the south pole is v = 63/64.
        EXPECT_EQ(uv[last * 2], 1.0f);
        EXPECT_EQ(uv[last * 2 + 1], 63.0f / 64.0f);
        // On the seam (phi = 360: x = 0, z > 0), one band above the south pole.
        EXPECT_EQ(p[last * 3], 0.0f);
        EXPECT_NEAR(p[last * 3 + 1], -r * std::cos(3.14159265358979 / 64), r * 1e-6);
        EXPECT_GT(p[last * 3 + 2], 0.0f);

        for (size_t v = 0; v < mesh.VertexCount(); ++v) {
            // On a sphere around the origin the normal is the position divided by the radius. It
            // is compared exactly, not within a tolerance.
            for (int k = 0; k < 3; ++k)
                ASSERT_EQ(mesh.normals[v * 3 + k], p[v * 3 + k] / r) << "vertex " << v;
            double length =
                std::sqrt(double(p[v * 3]) * p[v * 3] + double(p[v * 3 + 1]) * p[v * 3 + 1] +
                          double(p[v * 3 + 2]) * p[v * 3 + 2]);
            ASSERT_NEAR(length, r, r * 1e-6) << "vertex " << v;
            // u runs with the longitude from +Z toward -X, v with the colatitude from +Y.
            double theta = std::acos(std::clamp(double(p[v * 3 + 1]) / length, -1.0, 1.0));
            // v is the angle from the north pole as a share of 180 degrees, so the equator has
            // 0.5. The cosine is clamped because rounding could push it just past 1, where acos
            // gives no number.
            ASSERT_NEAR(uv[v * 2 + 1], theta / 3.14159265358979, 1e-5) << "vertex " << v;
            // Close to the axis x and z are almost zero and the longitude means nothing, so u is
            // not checked there.
            if (std::hypot(p[v * 3], p[v * 3 + 2]) > r * 1e-3) {
                // For x = -r and z = 0 this gives 90 degrees and so u = 0.25. atan2 returns
                // negative angles for the second half of the turn, which are moved up by 1 below.
                double phi = std::atan2(-double(p[v * 3]), double(p[v * 3 + 2]));
                double u = phi / (2 * 3.14159265358979);
                if (u < -1e-6)
                    u += 1;
                // u = 0 and u = 1 are the same meridian. A seam vertex stored with 1 while the
                // angle gives 0 has d = 1, and |1 - d| brings that to 0.
                double d = std::fabs(uv[v * 2] - u);
                ASSERT_LT(std::min(d, std::fabs(1 - d)), 1e-5) << "vertex " << v;
            }
        }
        for (size_t f = 0; f < mesh.FaceCount(); ++f)
            ASSERT_GT(Winding(p + f * 9, p + f * 9 + 3, p + f * 9 + 6), 0.0)
                << "face " << f << " is not clockwise";
        // Band by band from the north pole: the first 128 faces touch the north pole,
        // the last 128 the south pole.
        for (size_t f = 0; f < 128; ++f) {
            // In these faces the pole is the first corner, so only that corner's y is read.
            EXPECT_EQ(p[f * 9 + 1], r) << "face " << f;
            size_t g = mesh.FaceCount() - 1 - f;
            EXPECT_EQ(p[g * 9 + 1], -r) << "face " << g;
        }
    }
}

// ---- Planet maps: no seam at u = 0/1, no pinching at the poles ----

struct Rgb {
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    // Rows follow one another without padding, four bytes a pixel. x and y must lie within the
    // picture.
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * width + x) * 4]; }
};

// Mean absolute difference of the colours of columns a and b.
double ColumnDifference(const Rgb& image, int a, int b) {
    double sum = 0;
    for (int y = 0; y < image.height; ++y)
        for (int c = 0; c < 3; ++c)
            sum += std::abs(int(image.At(a, y)[c]) - int(image.At(b, y)[c]));
    // Averaged over rows and the three colour channels, so the result is in levels from 0 to 255
    // whatever the picture's height.
    return sum / (image.height * 3.0);
}

// Largest distance of a pixel of row y from the row's mean colour.
double RowSpread(const Rgb& image, int y) {
    // Holds sums until the second pass, where they are divided by the width; the spread needs the
    // finished mean, hence two passes over the row.
    double mean[3] = {0, 0, 0};
    for (int x = 0; x < image.width; ++x)
        for (int c = 0; c < 3; ++c)
            mean[c] += image.At(x, y)[c];
    double spread = 0;
    for (int x = 0; x < image.width; ++x)
        for (int c = 0; c < 3; ++c)
            spread = std::max(spread, std::fabs(image.At(x, y)[c] - mean[c] / image.width));
    return spread;
}

void ExpectSeamlessAndUniformPoles(const Rgb& image, const char* what, double poleTolerance) {
    // The last and first columns are neighbours once the map is wrapped around the sphere.
    double seam = ColumnDifference(image, image.width - 1, 0);
    double typical = 0;
    // Averages the difference of adjacent columns at a quarter, half and three quarters of the
    // width, as a measure of how much this map normally changes from one pixel to the next.
    for (int x : {image.width / 4, image.width / 2, 3 * image.width / 4})
        typical += ColumnDifference(image, x - 1, x) / 3;
    // The seam is judged against the map's own detail: if neighbours differ by 4 levels on
    // average, up to 6.5 is allowed. The added 0.5 keeps a very smooth map from failing on
    // rounding.
    EXPECT_LE(seam, typical * 1.5 + 0.5) << what << ": the columns at u = 0 and u = 1 do not meet";
    EXPECT_LE(RowSpread(image, 0), poleTolerance) << what << ": the north pole row varies";
    EXPECT_LE(RowSpread(image, image.height - 1), poleTolerance)
        << what << ": the south pole row varies";
}

TEST_F(SceneAssets, PlanetMapsMeetAtTheSeamAndStayUniformAtThePoles) {
    Blob colour = Need(410, RT_RCDATA);
    Picture picture;
    std::string error;
    ASSERT_TRUE(ReadDds(colour.data, colour.size, &picture, &error)) << error;
    Rgb colourMap;
    colourMap.width = picture.width;
    colourMap.height = picture.height;
    // Only the largest level is decoded and checked; the smaller ones are left out.
    colourMap.rgba = DecodeDxt5(picture.levels[0].bytes.data(), picture.width, picture.height);
    // DXT5 stores each 4 x 4 block with two end colours: a uniform row may shift by a few levels.
    ExpectSeamlessAndUniformPoles(colourMap, "410", 8);

    Blob normal = Need(412, RT_RCDATA);
    // The same picture is read into again; the colour map's pixels were already decoded into a
    // buffer of their own.
    ASSERT_TRUE(ReadJpeg(normal.data, normal.size, &picture, &error)) << error;
    Rgb normalMap;
    normalMap.width = picture.width;
    normalMap.height = picture.height;
    normalMap.rgba = picture.levels[0].bytes; // B, G, R, A: the order does not matter here
    ExpectSeamlessAndUniformPoles(normalMap, "412", 8);
}

} // namespace
