// Picture resizing for texture loading.
#include "d3dx/image_filter.h"

#include <algorithm>
#include <cmath>

#include "d3dx/parallel.h"

namespace {

// ResizeImage settles the simple cases first: equal sizes, no filter, and an exact halving with
// Box. For the rest, AxisTaps lists the source indices and weights that make up each output column
// and row, and ResizeRows applies the two tables, down first and then across. Filtering is split
// into bands of output rows by ForEachBand; the bands share the source and the tables for reading,
// and each writes just the rows it is given.
struct Tap {
    int index;
    float weight;
};

// Brings an index beyond the edge back into 0 to n - 1. The remainder is taken twice because %
// gives a negative result for a negative i. For n = 4, index -1 wraps to 3; mirrored, it becomes 7
// in a period of 8 and then 0, so the edge pixel repeats.
int Address(int i, int n, bool mirror) {
    if (!mirror)
        return ((i % n) + n) % n;
    int period = 2 * n;
    i = ((i % period) + period) % period;
    return i < n ? i : period - 1 - i;
}

// The source taps of each output coordinate along one axis.
std::vector<std::vector<Tap>> AxisTaps(int n, int outN, ImageFilter filter, bool mirror) {
    std::vector<std::vector<Tap>> taps(static_cast<size_t>(outN));
    double scale = double(n) / outN;
    for (int o = 0; o < outN; ++o) {
        std::vector<Tap>& t = taps[size_t(o)];
        // Pixel centres lie half a pixel in, so the half is added before scaling and taken off
        // after. Going from 4 pixels to 2, output 0 is centred at 0.5, midway between sources 0
        // and 1.
        double centre = (o + 0.5) * scale - 0.5;
        if (filter == ImageFilter::Point || (filter == ImageFilter::Box && scale < 1.0)) {
            // Takes the source pixel under the output centre: from 3 pixels to 2, the outputs use
            // sources 0 (0.75) and 2 (2.25).
            int i = int(std::floor((o + 0.5) * scale));
            t.push_back({std::min(i, n - 1), 1.0f});
            continue;
        }
        // Linear keeps its reach of one pixel at any scale, while the tent widens as the picture
        // shrinks. It never gets narrower than 1, so an enlargement still blends neighbours.
        double radius = filter == ImageFilter::Linear ? 1.0 : std::max(1.0, scale);
        // Only indices strictly inside the tent are visited, as the weight is zero at its ends.
        // Centre 0.5 with radius 2 gives -1 to 2, weighted 0.25, 0.75, 0.75 and 0.25 before they
        // are divided by their total of 2.
        int first = int(std::floor(centre - radius)) + 1,
            last = int(std::ceil(centre + radius)) - 1;
        double total = 0.0;
        for (int i = first; i <= last; ++i) {
            double w = 1.0 - std::fabs(i - centre) / radius;
            if (w <= 0.0)
                continue;
            t.push_back({Address(i, n, mirror), float(w)});
            total += w;
        }
        // Makes the weights add up to one, so an area of one colour keeps its value.
        for (Tap& tap : t)
            tap.weight = float(tap.weight / total);
    }
    return taps;
}

// Output pixels a band of work takes at least: fewer are not worth a thread.
constexpr int kPixelsPerBand = 1 << 16;

// A width of 1024 gives bands of 64 rows. The maximums keep the divisor above zero and the result
// at one row or more.
int RowsPerBand(int outWidth) {
    return std::max(1, kPixelsPerBand / std::max(1, outWidth));
}

// The exact 2 x 2 average of a halved level (a one-pixel axis stays as it is),
// output rows [firstRow, endRow).
void HalveBox(const uint8_t* in, int width, int height, int outWidth, int firstRow, int endRow,
              uint8_t* out) {
    // On a one-pixel axis the step is 0, so both samples are the same pixel and the average of
    // four still holds.
    int dx = width > 1 ? 1 : 0, dy = height > 1 ? 1 : 0;
    for (int y = firstRow; y < endRow; ++y) {
        const uint8_t* row0 = in + size_t(y * (1 + dy)) * width * 4;
        const uint8_t* row1 = row0 + size_t(dy) * width * 4;
        uint8_t* o = out + size_t(y) * outWidth * 4;
        for (int x = 0; x < outWidth; ++x) {
            const uint8_t* a = row0 + size_t(x * (1 + dx)) * 4;
            const uint8_t* b = row1 + size_t(x * (1 + dx)) * 4;
            for (int c = 0; c < 4; ++c) {
                // The 2 rounds to nearest: 1, 1, 2 and 2 give (6 + 2) >> 2 = 2.
                o[4 * x + c] = uint8_t((a[c] + a[c + 4 * dx] + b[c] + b[c + 4 * dx] + 2) >> 2);
            }
        }
    }
}

// Output rows [firstRow, endRow) of a filtered resize: the source rows of each
// output row are blended first, then across the row.
void ResizeRows(const uint8_t* pixels, int width, const std::vector<std::vector<Tap>>& across,
                const std::vector<std::vector<Tap>>& down, int outWidth, int firstRow, int endRow,
                uint8_t* out) {
    // Each call has its own row of floats, so bands do not disturb each other. Values stay
    // unrounded here and are rounded once, when the output pixel is written.
    std::vector<float> row(size_t(width) * 4);
    for (int y = firstRow; y < endRow; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        for (const Tap& v : down[size_t(y)]) {
            const uint8_t* src = pixels + size_t(v.index) * width * 4;
            for (size_t i = 0; i < row.size(); ++i)
                row[i] += v.weight * src[i];
        }
        uint8_t* o = out + size_t(y) * outWidth * 4;
        for (int x = 0; x < outWidth; ++x) {
            float sum[4] = {0, 0, 0, 0};
            for (const Tap& h : across[size_t(x)]) {
                const float* p = row.data() + size_t(h.index) * 4;
                for (int c = 0; c < 4; ++c)
                    sum[c] += h.weight * p[c];
            }
            for (int c = 0; c < 4; ++c) {
                // Adding 0.5 turns the cut to an integer into rounding; the clamp comes before the
                // cast, which is undefined for a float outside the byte range.
                o[4 * x + c] = uint8_t(std::min(255.0f, std::max(0.0f, sum[c] + 0.5f)));
            }
        }
    }
}

} // namespace

void ResizeImage(const uint8_t* pixels, int width, int height, ImageFilter filter, bool mirrorU,
                 bool mirrorV, int outWidth, int outHeight, std::vector<uint8_t>* out) {
    // The zero fill is what None leaves, as transparent black, where the source does not reach.
    out->assign(size_t(outWidth) * size_t(outHeight) * 4, 0);
    if (width == outWidth && height == outHeight) {
        std::copy(pixels, pixels + out->size(), out->begin());
        return;
    }
    if (filter == ImageFilter::None) {
        for (int y = 0; y < std::min(height, outHeight); ++y) {
            std::copy(pixels + size_t(y) * width * 4,
                      pixels + (size_t(y) * width + std::min(width, outWidth)) * 4,
                      out->begin() + long(size_t(y) * outWidth * 4));
        }
        return;
    }
    // Only an even side, or a side of one that stays one, counts as halved: 6 to 3 qualifies, 5 to
    // 2 does not.
    bool halvesAcross = width == 1 ? outWidth == 1 : width % 2 == 0 && outWidth == width / 2;
    bool halvesDown = height == 1 ? outHeight == 1 : height % 2 == 0 && outHeight == height / 2;
    bool halving = halvesAcross && halvesDown;
    if (filter == ImageFilter::Box && halving) {
        uint8_t* to = out->data();
        ForEachBand(outHeight, RowsPerBand(outWidth), [&](int first, int end) {
            HalveBox(pixels, width, height, outWidth, first, end, to);
        });
        return;
    }
    // Has to follow the halving test, which still needs to see Box.
    if (filter == ImageFilter::Box)
        filter = ImageFilter::Triangle;

    // Both tables are finished before the bands start and do not change while they run.
    std::vector<std::vector<Tap>> across = AxisTaps(width, outWidth, filter, mirrorU);
    std::vector<std::vector<Tap>> down = AxisTaps(height, outHeight, filter, mirrorV);
    ForEachBand(outHeight, RowsPerBand(outWidth), [&](int firstRow, int endRow) {
        ResizeRows(pixels, width, across, down, outWidth, firstRow, endRow, out->data());
    });
}
