// SVG drawing of a traced flight: four panels over one frame axis.
#include "trace_svg.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

const double kWidth = 1200;
const double kLeft = 80;
const double kRight = 30;
const double kPanelHeight = 170;
const double kPanelGap = 60;
// Leaves room for the two heading lines at 30 and 52 and for the first panel's title, which sits
// 10 above the panel.
const double kTop = 95;

// A panel: a value range drawn into a horizontal band of the picture.
struct Panel {
    double top;
    double lo, hi;

    // SVG y grows downwards, so `hi` maps to the top edge. With top 95 and the range 1.2 to 5.2,
    // 5.2 gives 95, 3.2 gives 180 and 1.2 gives 265. `lo` and `hi` must differ, and a value
    // outside them is drawn outside the band, as nothing clips it.
    double Y(double v) const { return top + kPanelHeight * (hi - v) / (hi - lo); }
};

// Coordinates, to a tenth of a pixel.
std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", v);
    return text;
}

// Axis labels: as short as the value allows.
std::string Label(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// Enough for text between tags, where quotes may stand as they are. It does not make a string fit
// for an attribute value.
std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '<') {
            out += "&lt;";
        } else if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
    }
    return out;
}

// Builds the document by appending to `body`: the constructor opens the svg element and Finish
// closes it. SVG paints in document order, so whatever is added later lies on top.
class SvgPicture {
public:
    // At least one frame is assumed, which keeps the axis and its ticks defined for a run of 0
    // frames.
    SvgPicture(long frames, double height) : lastFrame(frames > 1 ? frames : 1) {
        body += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + Number(kWidth) +
                "\" height=\"" + Number(height) + "\" font-family=\"DejaVu Sans, sans-serif\">\n";
        body += "<rect width=\"100%\" height=\"100%\" fill=\"white\"/>\n";
    }

    // Frames count from 1: in a run of 1000, frame 1 lands on 80 and frame 1000 on 1170. A
    // single-frame run divides by 1 instead of 0.
    double X(double frame) const {
        return kLeft +
               (kWidth - kLeft - kRight) * (frame - 1) / (lastFrame > 1 ? lastFrame - 1 : 1);
    }

    void Text(double x, double y, const std::string& text, int size, const char* anchor = "start",
              const char* colour = "#222") {
        body += "<text x=\"" + Number(x) + "\" y=\"" + Number(y) + "\" font-size=\"" +
                std::to_string(size) + "\" text-anchor=\"" + anchor + "\" fill=\"" + colour +
                "\">" + Escape(text) + "</text>\n";
    }

    void Line(double x1, double y1, double x2, double y2, const char* colour, double width,
              const char* dash = nullptr) {
        body += "<line x1=\"" + Number(x1) + "\" y1=\"" + Number(y1) + "\" x2=\"" + Number(x2) +
                "\" y2=\"" + Number(y2) + "\" stroke=\"" + colour + "\" stroke-width=\"" +
                Number(width) + "\"";
        if (dash) {
            body += std::string(" stroke-dasharray=\"") + dash + "\"";
        }
        body += "/>\n";
    }

    // Frame and value grid of a panel, with its title and the frame ticks.
    void Frame(const Panel& p, const std::string& title, const std::vector<double>& ticks,
               const char* unit) {
        const double right = kWidth - kRight;
        const double bottom = p.top + kPanelHeight;
        // The title goes above the band and the frame numbers below it, both inside the gap
        // between panels.
        Text(kLeft, p.top - 10, title, 15, "start", "#000");
        for (double v : ticks) {
            Line(kLeft, p.Y(v), right, p.Y(v), "#ddd", 1);
            Text(kLeft - 8, p.Y(v) + 4, Label(v) + unit, 11, "end", "#555");
        }
        for (double f : FrameTicks()) {
            Line(X(f), p.top, X(f), bottom, "#eee", 1);
            Text(X(f), bottom + 15, std::to_string(static_cast<long>(f)), 11, "middle", "#555");
        }
        // Drawn after the grid so that the border covers the ends of the grid lines. Call Frame
        // before Series, or the grid would cross over the curves.
        body += "<rect x=\"" + Number(kLeft) + "\" y=\"" + Number(p.top) + "\" width=\"" +
                Number(right - kLeft) + "\" height=\"" + Number(kPanelHeight) +
                "\" fill=\"none\" stroke=\"#888\"/>\n";
    }

    // A series as polylines, broken where `breakBetween` says two neighbours
    // must not be joined (a heading wrapping round).
    void Series(const Panel& p, const std::vector<TracePoint>& points,
                const std::function<double(const TracePoint&)>& value, const char* colour,
                const std::function<bool(double, double)>& breakBetween = nullptr) {
        std::string line;
        double previous = 0;
        // Writes the points gathered so far as one polyline and starts afresh; with none gathered
        // it adds nothing.
        auto flush = [&] {
            if (!line.empty()) {
                body += "<polyline fill=\"none\" stroke=\"" + std::string(colour) +
                        "\" stroke-width=\"1.5\" points=\"" + line + "\"/>\n";
                line.clear();
            }
        };
        for (size_t i = 0; i < points.size(); ++i) {
            const double v = value(points[i]);
            // The first point has no neighbour, and an empty `breakBetween` means the series is
            // never split.
            if (i > 0 && breakBetween && breakBetween(previous, v)) {
                flush();
            }
            line += Number(X(static_cast<double>(points[i].frame))) + "," + Number(p.Y(v)) + " ";
            previous = v;
        }
        // The last stretch has no break after it, so it has to be written here.
        flush();
    }

    void Legend(double x, double y, const char* colour, const std::string& label) {
        Line(x, y - 4, x + 24, y - 4, colour, 3);
        Text(x + 30, y, label, 12);
    }

    std::string Finish() { return body + "</svg>\n"; }

private:
    // About ten round frame numbers along the axis.
    std::vector<double> FrameTicks() const {
        const double raw = lastFrame / 10.0;
        // The power of ten at or below the raw step. Raw steps under 1 are raised to 1, which
        // keeps the ticks whole numbers in short runs.
        const double magnitude = std::pow(10.0, std::floor(std::log10(raw > 1 ? raw : 1)));
        double step = magnitude;
        // Picks the first of 1, 2, 5 or 10 times the magnitude that reaches the raw step, so there
        // are never more than ten ticks. For 3000 frames the raw step is 300 and the magnitude
        // 100; 100 and 200 fall short, so ticks come every 500, six in all.
        for (double m : {1.0, 2.0, 5.0, 10.0}) {
            if (magnitude * m >= raw) {
                step = magnitude * m;
                break;
            }
        }
        std::vector<double> ticks;
        for (double f = step; f <= lastFrame; f += step) {
            ticks.push_back(f);
        }
        return ticks;
    }

    long lastFrame;
    std::string body;
};

} // namespace

bool WriteTraceSvg(const std::string& path, const TraceRun& run,
                   const std::vector<TracePoint>& points) {
    // Comes to 995. The last panel ends at 955 and its frame numbers sit at 970, so taking 20 off
    // the final gap still leaves room for them.
    const double height = kTop + 4 * (kPanelHeight + kPanelGap) - 20;
    SvgPicture svg(run.frames, height);
    char title[160];
    std::snprintf(title, sizeof title,
                  "Halvane camera flight: seed %u, %ld frames (%.1f minutes at 30 ms), rate %g",
                  run.seed, run.frames, run.frames * 0.03 / 60.0, run.rate);
    svg.Text(kLeft, 30, title, 18, "start", "#000");
    svg.Text(kLeft, 52, "horizontal axis: frame number (one frame every 30 ms)", 12, "start",
             "#555");

    // Each panel's range is a little wider than its outer ticks, which keeps the curve off the
    // border. The panels below take their top from the one before, so they must stay in this
    // order.
    Panel distance{kTop, 1.2, 5.2};
    svg.Frame(distance, "Orbit distance d (planet radii; always 1.4 to 5.0)", {1.4, 2, 3, 4, 5},
              "");
    svg.Series(
        distance, points, [](const TracePoint& t) { return t.distance; }, "#c0392b");

    Panel look{distance.top + kPanelHeight + kPanelGap, -1.4, 1.4};
    svg.Frame(look, "Look offsets (where the camera aims, before scaling)",
              {-1.3, -0.5, 0, 0.5, 1.3}, "");
    svg.Series(
        look, points, [](const TracePoint& t) { return t.lookX; }, "#2471a3");
    svg.Series(
        look, points, [](const TracePoint& t) { return t.lookY; }, "#e67e22");
    svg.Legend(kWidth - 300, look.top - 10, "#2471a3", "x offset");
    svg.Legend(kWidth - 170, look.top - 10, "#e67e22", "y offset");

    Panel heading{look.top + kPanelHeight + kPanelGap, 0, 360};
    svg.Frame(heading, "Camera heading (compass degrees of the view direction; 0 = +z, 90 = +x)",
              {0, 90, 180, 270, 360}, "\xC2\xB0");
    // Going from 359 to 1 differs by 358, so the line is broken there instead of running across
    // the whole panel. A step from 170 to 190 stays joined.
    svg.Series(
        heading, points, [](const TracePoint& t) { return t.heading; }, "#1e8449",
        [](double a, double b) { return std::fabs(a - b) > 180; });

    // Widens the range in steps of 15 until it holds the largest elevation, up or down, and stops
    // at 90. A peak of 50 goes through 45 to 60, giving ticks at -60, -30, 0, 30 and 60. Without
    // points it stays at 30.
    double reach = 30;
    for (const TracePoint& t : points) {
        while (std::fabs(t.elevation) > reach && reach < 90) {
            reach += 15;
        }
    }
    Panel elevation{heading.top + kPanelHeight + kPanelGap, -reach, reach};
    svg.Frame(elevation, "Camera elevation (degrees of the view direction above the horizontal)",
              {-reach, -reach / 2, 0, reach / 2, reach}, "\xC2\xB0");
    svg.Series(
        elevation, points, [](const TracePoint& t) { return t.elevation; }, "#7d3c98");

    // Binary mode keeps the line ends as built on every platform.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const std::string text = svg.Finish();
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose comes first in the condition so that the file is closed even after a short write. Its
    // result counts because buffered data may only reach the disk, and fail, at this point.
    return std::fclose(file) == 0 && written;
}
