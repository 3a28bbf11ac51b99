// A test over the PNG pictures a real run wrote into the folder named by
// HALVANE_PICTURES (skipped when it is not set), with the channel helpers the
// picture checks share.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/png_reader.h"

// The value of an environment variable, or "" when it is not set.
inline std::string PictureFolder(const char* variable) {
    const char* value = std::getenv(variable);
    return value ? value : "";
}

class PictureFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = PictureFolder("HALVANE_PICTURES");
        if (folder.empty())
            GTEST_SKIP() << "HALVANE_PICTURES is not set";
    }
    // NAME.png from the folder, or from `from` (another platform's pictures).
    RgbPicture Load(const std::string& name, const std::string& from = "") {
        RgbPicture picture;
        std::string path = (from.empty() ? folder : from) + "/" + name + ".png";
        EXPECT_TRUE(ReadStoredPng(path, &picture)) << path;
        return picture;
    }
    // The same pictures from the folder HALVANE_COMPARE_PICTURES names (the
    // other platform's run) differ little: a mean difference under 4 of 255
    // and under 1% of channels off by more than 48. Skips without that folder.
    void ExpectSameAsOtherPlatform(const std::vector<std::string>& names) {
        std::string other = PictureFolder("HALVANE_COMPARE_PICTURES");
        if (other.empty())
            GTEST_SKIP() << "no pictures of the other platform";
        for (const std::string& name : names) {
            RgbPicture a = Load(name), b = Load(name, other);
            if (a.rgb.empty() || b.rgb.empty())
                continue;
            ASSERT_EQ(a.width, b.width) << name;
            ASSERT_EQ(a.height, b.height) << name;
            double total = 0;
            long off = 0;
            for (size_t i = 0; i < a.rgb.size(); ++i) {
                int d = std::abs(int(a.rgb[i]) - int(b.rgb[i]));
                total += d;
                off += d > 48;
            }
            double mean = total / a.rgb.size();
            std::printf("%s: mean difference %.3f, %.4f%% of channels off by more than 48\n",
                        name.c_str(), mean, 100.0 * off / a.rgb.size());
            EXPECT_LT(mean, 4.0) << name;
            EXPECT_LT(double(off) / a.rgb.size(), 0.01) << name;
        }
    }
    std::string folder;
};

inline int Darkest(const uint8_t* p) {
    return std::min({p[0], p[1], p[2]});
}
inline int Brightest(const uint8_t* p) {
    return std::max({p[0], p[1], p[2]});
}
