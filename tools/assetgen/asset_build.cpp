// Painting with the painters of tools/assetgen/paint, encoding with the
// writers of this folder.
#include "tools/assetgen/asset_build.h"

#include <chrono>
#include <cstdio>
#include <functional>

#include "tools/assetgen/bmp_writer.h"
#include "tools/assetgen/file_io.h"
#include "tools/assetgen/icon_writer.h"
#include "tools/assetgen/jpeg_writer.h"
#include "tools/assetgen/paint/painters.h"
#include "tools/assetgen/png_io.h"
#include "tools/assetgen/quantise.h"
#include "tools/assetgen/sphere_mesh.h"
#include "tools/assetgen/xfile_writer.h"

namespace {

// Paints the planet and the sky once, then derives, encodes and writes the asset files one step
// after another. BuildAssets checks the options and hands over to Build::Run, whose steps go
// through Step for timing and stop at the first failure. The large maps are shared by later steps,
// so they must be painted first. Failures travel back as false, with the text in the caller's
// error string.
constexpr int kMapWidth = 4096;
constexpr int kMapHeight = 2048;
constexpr int kJpegQuality = 92;
constexpr int kNormalMapJpegQuality = 95; // block noise in a normal map shows as false relief

// One build run. Its helpers return false once *error holds the reason, so they can be chained
// with && and the first message is kept.
class Build {
public:
    explicit Build(const AssetOptions& options) : options(options) {}

    // Must store the error pointer before any step runs, because Fail and the file helpers write
    // through it. Files written before a failing step stay in the output directory.
    bool Run(std::string* error) {
        this->error = error;
        PlanetMaps planet;
        Image sky;
        if (!Step("planet maps", [&] { return MakePlanet(&planet); }))
            return false;
        // The sky gets its own seed, derived from the planet's, so one option still fixes both.
        // The lambdas capture by reference, which holds because Step calls them before it returns.
        if (!Step("star sky", [&] {
                sky = PaintStarSky(options.seed + 1, kMapWidth, kMapHeight);
                return Check(sky, kMapWidth, kMapHeight, "star sky");
            }))
            return false;
        return Step("410 colour map",
                    [&] {
                        return Dds("410.dds",
                                   EncodeDdsDxt5Mipmapped(planet.colour, options.quality));
                    }) &&
               Step("412 normal map",
                    [&] { return Jpeg("412.jpg", planet.normal, kNormalMapJpegQuality); }) &&
               Step("400 star sky",
                    [&] { return Dds("400.dds", EncodeDdsDxt5(sky, options.quality)); }) &&
               Step("234, 235 loading screen",
                    [&] {
                        // The loading picture and the later dialog and preview pictures are made
                        // from the full-size planet and sky already in memory, so they match the
                        // maps of the same run.
                        return JpegOf("234.jpg", PaintLoadingBar(), 256, 16) &&
                               JpegOf("235.jpg", PaintLoadingPicture(planet, sky), 512, 512);
                    }) &&
               Step("360-371 sun", [&] { return Sun(); }) &&
               Step("380-395 sparkles and flares", [&] { return Sprites(); }) &&
               Step("110, 246, 247 pictures", [&] { return Pictures(planet, sky); }) &&
               Step("101 icon", [&] { return Icon(); }) &&
               Step("420 shader source", [&] { return Shader(); }) && Step("500, 501 spheres", [&] {
                   // The two sphere files come from the same mesh builder and differ only in the
                   // argument, 100 against 1.
                   return Write("500.x", PackXFile(EncodeSphereTokens(BuildSphere(100.0f)))) &&
                          Write("501.x", PackXFile(EncodeSphereTokens(BuildSphere(1.0f))));
               });
    }

private:
    // Times the work on the steady clock, which clock changes don't disturb. The line is printed
    // for a failed step too, and the result of the work is passed on unchanged.
    bool Step(const char* name, const std::function<bool()>& work) {
        auto start = std::chrono::steady_clock::now();
        bool ok = work();
        if (options.verbose) {
            double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("assetgen: %-28s %6.2f s\n", name, seconds);
        }
        return ok;
    }

    // Returns false in every case, so a caller can report and leave in one statement.
    bool Fail(const std::string& message) {
        *error = message;
        return false;
    }

    // Painters must deliver the stated sizes: the loaders ask for them.
    bool Check(const Image& image, int width, int height, const std::string& what) {
        // The byte count is compared as well as the sides, since the encoders work on the pixel
        // data: 128 x 128 needs 65536 bytes.
        if (image.width == width && image.height == height &&
            image.rgba.size() == size_t(width) * height * 4)
            return true;
        return Fail(what + " is " + std::to_string(image.width) + " x " +
                    std::to_string(image.height) + ", not " + std::to_string(width) + " x " +
                    std::to_string(height));
    }

    bool MakePlanet(PlanetMaps* planet) {
        // True when exactly one of the two paths is given. With both empty the planet is painted
        // from the seed; with both set it is made from the pictures.
        if (options.colourMap.empty() != options.heightMap.empty())
            return Fail("--colour-map and --height-map go together");
        if (!options.colourMap.empty()) {
            Image colour, height;
            if (!ReadPicture(options.colourMap, &colour, error) ||
                !ReadPicture(options.heightMap, &height, error))
                return false;
            *planet = PlanetFromImagery(colour, height, kMapWidth, kMapHeight);
        } else {
            *planet = PaintMars(options.seed, kMapWidth, kMapHeight);
        }
        // Both sources end here, so imagery has to meet the same map size as a painted planet.
        return Check(planet->colour, kMapWidth, kMapHeight, "planet colour map") &&
               Check(planet->normal, kMapWidth, kMapHeight, "planet normal map");
    }

    bool Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        return WriteFileBytes(options.outDir + "/" + name, bytes, error);
    }
    bool Dds(const std::string& name, const std::vector<uint8_t>& bytes) {
        return Write(name, bytes);
    }
    bool Jpeg(const std::string& name, const Image& image, int quality) {
        return Write(name, EncodeJpeg(image, quality));
    }
    bool JpegOf(const std::string& name, const Image& image, int width, int height) {
        // The size check comes first, so a picture of the wrong size is never written.
        return Check(image, width, height, name) && Jpeg(name, image, kJpegQuality);
    }

    // The halo and the rimmed disc go into DDS files, and the contact sheet shows the alpha of
    // these two; the rays and the soft disc are JPEG, which has no alpha.
    bool Sun() {
        Image halo = PaintSunHalo(), rimmed = PaintRimmedDisc();
        return Check(halo, 256, 256, "360") &&
               Write("360.dds", EncodeDdsDxt5(halo, options.quality)) &&
               JpegOf("361.jpg", PaintLongRays(), 512, 512) &&
               JpegOf("362.jpg", PaintBroadRays(), 256, 256) &&
               JpegOf("363.jpg", PaintSoftDisc(), 128, 128) && Check(rimmed, 128, 128, "371") &&
               Write("371.dds", EncodeDdsArgb(rimmed));
    }

    bool Sprites() {
        for (int i = 0; i < 16; ++i) {
            // Numbers 380 to 389 are sparkles 0 to 9, and 390 to 395 are flare shapes 0 to 5. For
            // example, i = 12 paints flare shape 2 into 392.bmp.
            Image sprite = i < 10 ? PaintSparkle(i) : PaintFlareShape(i - 10);
            std::string name = std::to_string(380 + i) + ".bmp";
            if (!Check(sprite, 128, 128, name) || !Write(name, EncodeGreyBmp(sprite)))
                return false;
        }
        return true;
    }

    bool Pictures(const PlanetMaps& planet, const Image& sky) {
        Image dialog = PaintDialogPicture(planet, sky), preview = PaintPreviewPicture(planet, sky);
        if (!Check(dialog, 240, 190, "110") || !Check(preview, 152, 112, "246/247"))
            return false;
        // Encoded once and written under two names, so 246 and 247 are identical byte for byte.
        std::vector<uint8_t> previewBmp = EncodePaletteBmp(QuantiseImage(preview, 255));
        return Write("110.bmp", EncodePaletteBmp(QuantiseImage(dialog, 225))) &&
               Write("246.bmp", previewBmp) && Write("247.bmp", previewBmp);
    }

    bool Icon() {
        std::vector<IconPicture> pictures;
        // Gives six pictures: the three sizes at 8 bits, then the same three at 24.
        for (int bits : {8, 24})
            for (int size : {16, 32, 48}) {
                Image image = PaintIcon(size);
                if (!Check(image, size, size, "icon"))
                    return false;
                pictures.push_back({image, bits});
            }
        return Write("101.ico", EncodeIcon(pictures));
    }

    bool Shader() {
        std::vector<uint8_t> text;
        if (!ReadFileBytes(options.shaderSource, &text, error))
            return false;
        // Normalised here, so the line ends of the source checkout don't change the asset.
        return Write("420.fx", ToCrlf(text));
    }

    // A reference, not a copy: the options must outlive the Build. BuildAssets keeps to this by
    // using the object within one call.
    const AssetOptions& options;
    std::string* error = nullptr;
};

} // namespace

// This list is kept by hand beside the steps in Build::Run. A file added or renamed there must be
// changed here too; both now come to 33 names.
std::vector<std::string> AssetFileNames() {
    std::vector<std::string> names = {"234.jpg", "235.jpg", "360.dds", "361.jpg",
                                      "362.jpg", "363.jpg", "371.dds"};
    for (int id = 380; id <= 395; ++id)
        names.push_back(std::to_string(id) + ".bmp");
    for (const char* name : {"400.dds", "410.dds", "412.jpg", "420.fx", "500.x", "501.x", "110.bmp",
                             "246.bmp", "247.bmp", "101.ico"})
        names.push_back(name);
    return names;
}

bool BuildAssets(const AssetOptions& options, std::string* error) {
    // Tested before any painting, so a forgotten option fails at once instead of at the shader
    // step near the end.
    if (options.shaderSource.empty()) {
        *error = "no shader source given (--shader FILE)";
        return false;
    }
    Build build(options);
    return build.Run(error);
}

std::vector<uint8_t> ToCrlf(const std::vector<uint8_t>& text) {
    std::vector<uint8_t> out;
    // Leaves room for about one added byte in 16. This is only a first guess; the vector still
    // grows when lines are shorter.
    out.reserve(text.size() + text.size() / 16);
    for (size_t i = 0; i < text.size(); ++i) {
        uint8_t c = text[i];
        if (c == '\r') {
            // Skips the LF of an existing CRLF so the pair counts as one line end. A CR, CR, LF
            // sequence therefore becomes two line ends, not three.
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            out.push_back('\r');
            out.push_back('\n');
        } else if (c == '\n') {
            out.push_back('\r');
            out.push_back('\n');
        } else {
            out.push_back(c);
        }
    }
    return out;
}
