// Median cut over a colour histogram, k-means refinement, Floyd-Steinberg
// mapping in serpentine order.
#include "tools/assetgen/quantise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <map>

namespace {

// Turns a picture into a palette and one index a pixel. QuantiseImage counts the distinct colours,
// splits the box with the largest error until the palette is full, refines the means and then maps
// the pixels. Boxes are index ranges into one shared entries vector; SplitBox sorts only inside
// its own range, so the other boxes stay valid. Nearest serves both the refinement and the final
// mapping.
struct Colour {
    double r, g, b;
};

struct Entry {
    uint8_t r, g, b;
    uint32_t count;
};

// A box of histogram entries [begin, end) to be split along its widest axis.
struct Box {
    size_t begin, end;
    double error; // weighted sum of squared distances to the mean
};

// Uses sum(w c²) - (sum(w c))² / n, which equals the weighted squared distance to the mean without
// a second pass. Reds 10 and 20, once each, give 500 - 900 / 2 = 50, the same as 5² + 5².
double BoxError(const std::vector<Entry>& entries, size_t begin, size_t end) {
    double n = 0, sr = 0, sg = 0, sb = 0, sq = 0;
    for (size_t i = begin; i < end; ++i) {
        const Entry& e = entries[i];
        n += e.count;
        sr += double(e.r) * e.count;
        sg += double(e.g) * e.count;
        sb += double(e.b) * e.count;
        sq += (double(e.r) * e.r + double(e.g) * e.g + double(e.b) * e.b) * e.count;
    }
    if (n == 0)
        return 0;
    return sq - (sr * sr + sg * sg + sb * sb) / n;
}

// Splits the box at the weighted median of its widest channel.
bool SplitBox(std::vector<Entry>& entries, const Box& box, Box* low, Box* high) {
    // A single colour cannot be divided. With two or more, both halves below come out non-empty.
    if (box.end - box.begin < 2)
        return false;
    uint8_t lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    for (size_t i = box.begin; i < box.end; ++i) {
        const uint8_t c[3] = {entries[i].r, entries[i].g, entries[i].b};
        for (int k = 0; k < 3; ++k) {
            lo[k] = std::min(lo[k], c[k]);
            hi[k] = std::max(hi[k], c[k]);
        }
    }
    // Green counts most for the eye, blue least.
    double spread[3] = {(hi[0] - lo[0]) * 1.0, (hi[1] - lo[1]) * 1.2, (hi[2] - lo[2]) * 0.8};
    int axis = int(std::max_element(spread, spread + 3) - spread);
    auto key = [axis](const Entry& e) { return axis == 0 ? e.r : axis == 1 ? e.g : e.b; };
    // Ties on the chosen channel are settled by the whole RGB value. Entries are distinct colours,
    // so the order is total and does not depend on how std::sort treats equal keys.
    std::sort(entries.begin() + ptrdiff_t(box.begin), entries.begin() + ptrdiff_t(box.end),
              [&](const Entry& a, const Entry& b) {
                  if (key(a) != key(b))
                      return key(a) < key(b);
                  return (a.r << 16 | a.g << 8 | a.b) < (b.r << 16 | b.g << 8 | b.b);
              });
    double total = 0;
    for (size_t i = box.begin; i < box.end; ++i)
        total += entries[i].count;
    double half = 0;
    size_t cut = box.begin + 1;
    // Stopping before the last entry leaves at least one colour for the high half. Counts 1, 1, 8
    // never reach half of 10 within the loop, so the cut ends at begin + 2 and the heavy colour
    // stands alone.
    for (size_t i = box.begin; i < box.end - 1; ++i) {
        half += entries[i].count;
        cut = i + 1;
        if (half >= total / 2)
            break;
    }
    *low = {box.begin, cut, BoxError(entries, box.begin, cut)};
    *high = {cut, box.end, BoxError(entries, cut, box.end)};
    return true;
}

// Distance here is unweighted, unlike the channel spread in SplitBox. The strict comparison gives
// ties to the lowest index.
size_t Nearest(const std::vector<Colour>& palette, double r, double g, double b) {
    size_t best = 0;
    double bestDistance = 1e300;
    for (size_t i = 0; i < palette.size(); ++i) {
        double dr = palette[i].r - r, dg = palette[i].g - g, db = palette[i].b - b;
        double d = dr * dr + dg * dg + db * db;
        if (d < bestDistance) {
            bestDistance = d;
            best = i;
        }
    }
    return best;
}

} // namespace

PalettisedImage QuantiseImage(const Image& image, int maxColours) {
    std::map<uint32_t, uint32_t> histogram;
    for (size_t i = 0; i < image.rgba.size(); i += 4)
        ++histogram[uint32_t(image.rgba[i]) << 16 | uint32_t(image.rgba[i + 1]) << 8 |
                    image.rgba[i + 2]];
    std::vector<Entry> entries;
    entries.reserve(histogram.size());
    for (const auto& [rgb, count] : histogram)
        entries.push_back({uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), count});

    std::vector<Box> boxes{{0, entries.size(), BoxError(entries, 0, entries.size())}};
    while (int(boxes.size()) < maxColours) {
        auto worst = std::max_element(boxes.begin(), boxes.end(),
                                      [](const Box& a, const Box& b) { return a.error < b.error; });
        Box low, high;
        // A largest error of zero means that no split can gain anything, so a picture with few
        // colours gets fewer than maxColours entries.
        if (worst->error <= 0 || !SplitBox(entries, *worst, &low, &high))
            break;
        *worst = low;
        // Follows the write through worst, because growing the vector may invalidate that
        // iterator.
        boxes.push_back(high);
    }

    std::vector<Colour> palette;
    for (const Box& box : boxes) {
        double n = 0, r = 0, g = 0, b = 0;
        for (size_t i = box.begin; i < box.end; ++i) {
            n += entries[i].count;
            r += double(entries[i].r) * entries[i].count;
            g += double(entries[i].g) * entries[i].count;
            b += double(entries[i].b) * entries[i].count;
        }
        palette.push_back({r / n, g / n, b / n});
    }

    // K-means over the histogram moves each colour to the mean of what it serves.
    for (int round = 0; round < 6; ++round) {
        std::vector<std::array<double, 4>> sums(palette.size(), {0, 0, 0, 0});
        for (const Entry& e : entries) {
            size_t k = Nearest(palette, e.r, e.g, e.b);
            sums[k][0] += double(e.r) * e.count;
            sums[k][1] += double(e.g) * e.count;
            sums[k][2] += double(e.b) * e.count;
            sums[k][3] += e.count;
        }
        // A colour that served no entry keeps its place, which avoids a division by zero.
        for (size_t k = 0; k < palette.size(); ++k)
            if (sums[k][3] > 0)
                palette[k] = {sums[k][0] / sums[k][3], sums[k][1] / sums[k][3],
                              sums[k][2] / sums[k][3]};
    }
    // Rounding comes before the mapping so that the diffused error is measured against the 8-bit
    // colours stored in the output palette.
    for (Colour& c : palette) {
        c.r = std::round(c.r);
        c.g = std::round(c.g);
        c.b = std::round(c.b);
    }

    PalettisedImage out;
    out.width = image.width;
    out.height = image.height;
    out.index.resize(size_t(image.width) * image.height);
    for (const Colour& c : palette)
        out.palette.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | uint32_t(c.b));

    // Error diffusion at 3/4 strength: enough to break bands, too little to
    // sprinkle noise over flat black.
    const double strength = 0.75;
    // Two rows suffice because error only reaches the current row and the next; they swap roles by
    // the parity of y. One spare cell at each end takes the error that edge pixels push to x = -1
    // and x = width, where it is dropped. For width 4 a row has 6 cells, and x = -1 lands in cell
    // 0.
    std::vector<std::array<double, 3>> error(size_t(image.width + 2) * 2, {0, 0, 0});
    auto at = [&](int row, int x) -> std::array<double, 3>& {
        return error[size_t(row & 1) * (image.width + 2) + x + 1];
    };
    for (int y = 0; y < image.height; ++y) {
        // The next row still holds what was left from two rows earlier, so it is cleared before
        // error is added to it.
        for (int x = -1; x <= image.width; ++x)
            at(y + 1, x) = {0, 0, 0};
        bool forward = (y & 1) == 0;
        for (int i = 0; i < image.width; ++i) {
            // On odd rows both the walk and the sign of step flip, so the 7/16 share still goes to
            // the pixel visited next.
            int x = forward ? i : image.width - 1 - i;
            int step = forward ? 1 : -1;
            const uint8_t* p = image.At(x, y);
            double want[3];
            // The strength is applied when error is read, not when it is stored. An error of 8
            // stores 3.5 for the next pixel, which then adds 2.625. Clamping keeps the target
            // within what a palette colour can reach.
            for (int c = 0; c < 3; ++c)
                want[c] = std::clamp(p[c] + at(y, x)[c] * strength, 0.0, 255.0);
            size_t k = Nearest(palette, want[0], want[1], want[2]);
            out.index[size_t(y) * image.width + x] = uint8_t(k);
            const double got[3] = {palette[k].r, palette[k].g, palette[k].b};
            for (int c = 0; c < 3; ++c) {
                double e = want[c] - got[c];
                at(y, x + step)[c] += e * 7 / 16;
                at(y + 1, x - step)[c] += e * 3 / 16;
                at(y + 1, x)[c] += e * 5 / 16;
                at(y + 1, x + step)[c] += e * 1 / 16;
            }
        }
    }
    return out;
}
