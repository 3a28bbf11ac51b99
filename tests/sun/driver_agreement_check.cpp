// Checks that the Direct3D layer draws the same picture on Mesa's second
// software driver (softpipe, GL 3.3 core) as on llvmpipe: frame 40 at seed
// 49 in a 480 x 270 window, the planet's lit limb against the stars and the
// sun's glow at the edge. tests/support/run_saver_pictures.sh writes
// llvmpipe's picture into HALVANE_COMPARE_PICTURES and softpipe's into
// HALVANE_PICTURES; without both the check is skipped.
#include <cmath>
#include <cstdio>

#include "tests/support/picture_folder_test.h"

namespace {

using DriverAgreementCheck = PictureFolderTest;

// Peak signal-to-noise ratio of two pictures of one size, in dB.
double Psnr(const RgbPicture& a, const RgbPicture& b) {
    double squares = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) {
        const double d = double(a.rgb[i]) - double(b.rgb[i]);
        squares += d * d;
    }
    if (squares == 0)
        return INFINITY;
    return 10.0 * std::log10(255.0 * 255.0 * double(a.rgb.size()) / squares);
}

// Pixels whose brightest channel is above `level`.
double ShareBrighterThan(const RgbPicture& p, int level) {
    long bright = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            bright += Brightest(p.At(x, y)) > level;
    return double(bright) / (double(p.width) * p.height);
}

TEST_F(DriverAgreementCheck, SoftpipeDrawsWhatLlvmpipeDraws) {
    const std::string reference = PictureFolder("HALVANE_COMPARE_PICTURES");
    if (reference.empty())
        GTEST_SKIP() << "no llvmpipe pictures to compare with";
    const RgbPicture softpipe = Load("frame-40"), llvmpipe = Load("frame-40", reference);
    ASSERT_FALSE(softpipe.rgb.empty());
    ASSERT_FALSE(llvmpipe.rgb.empty());
    ASSERT_EQ(softpipe.width, llvmpipe.width);
    ASSERT_EQ(softpipe.height, llvmpipe.height);
    // A picture, not an empty frame: the lit limb and the glow cover a few percent.
    EXPECT_GT(ShareBrighterThan(llvmpipe, 30), 0.02);
    const double psnr = Psnr(softpipe, llvmpipe);
    std::printf("frame-40: softpipe against llvmpipe %.1f dB\n", psnr);
    // The two drivers round a few filtered texels differently (61 dB when
    // this was written); a missing pass or a wrong state costs far more.
    EXPECT_GE(psnr, 55.0);
}

} // namespace
