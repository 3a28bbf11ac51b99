/*
 * Converts between map coordinates, degrees and points of the unit sphere, with DirectionAt and
 * its inverse UvFromDirection at the core. CapRows sorts caps into rows by colatitude first, then
 * narrows each to a span of columns on request.
 */
#include "tools/assetgen/paint/sphere_map.h"

#include <algorithm>
#include <cmath>

Vec3 DirectionAt(double u, double v) {
    double phi = 2 * kPi * u, theta = kPi * v;
    return {-std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
}

Vec3 PixelDirection(int x, int y, int width, int height) {
    return DirectionAt((x + 0.5) / width, (y + 0.5) / height);
}

Vec3 DirectionFromLonLat(double lonDegrees, double latDegrees) {
    return DirectionAt((lonDegrees + 180) / 360, (90 - latDegrees) / 180);
}

void UvFromDirection(Vec3 d, double& u, double& v) {
    double phi = std::atan2(-d.x, d.z);
    if (phi < 0)
        phi += 2 * kPi;
    u = phi / (2 * kPi);
    // A tiny negative phi plus 2 * kPi can round to a full turn, which is column 0 again.
    if (u >= 1)
        u = 0;
    v = std::acos(std::clamp(d.y, -1.0, 1.0)) / kPi;
}

SurfaceFrame FrameAt(Vec3 up) {
    // The derivative of DirectionAt by phi, not yet of unit length.
    Vec3 east{-up.z, 0, up.x};
    east = Length(east) > 1e-12 ? Normalize(east) : Vec3{-1, 0, 0};
    return {east, Cross(east, up), up};
}

double AngleBetween(Vec3 a, Vec3 b) {
    // atan2 of the cross and dot products stays accurate for tiny angles.
    return std::atan2(Length(Cross(a, b)), Dot(a, b));
}

CapRows::CapRows(int width, int height) : width_(width), height_(height), rows_(size_t(height)) {}

void CapRows::Add(int id, Vec3 centre, double radius) {
    double pixel = kPi / height_;
    double theta = std::acos(std::clamp(centre.y, -1.0, 1.0));
    // The spare row at each end matches the widening in Columns, so a row that Columns would
    // accept is not missed.
    int y0 = int(std::floor((theta - radius) / pixel - 0.5)) - 1;
    int y1 = int(std::ceil((theta + radius) / pixel - 0.5)) + 1;
    for (int y = std::max(0, y0); y <= std::min(height_ - 1, y1); ++y)
        rows_[size_t(y)].push_back(id);
}

bool CapRows::Columns(int y, Vec3 centre, double radius, int& x0, int& x1) const {
    double thetaRow = kPi * (y + 0.5) / height_;
    double thetaCap = std::acos(std::clamp(centre.y, -1.0, 1.0));
    // Widen by one row of latitude so that a cap between pixel centres still
    // reaches the pixels it overlaps.
    double reach = radius + kPi / height_;
    if (std::fabs(thetaRow - thetaCap) > reach)
        return false;
    double sinRow = std::sin(thetaRow), sinCap = std::sin(thetaCap);
    double denominator = sinRow * sinCap;
    double halfWidth = kPi; // whole row
    if (denominator > 1e-12) {
        // Spherical law of cosines, solved for the longitude difference at which the row leaves
        // the cap. With row and cap both at colatitude 30 degrees and a reach of 10, c = 0.939 and
        // the half width is about 20 degrees.
        double c = (std::cos(reach) - std::cos(thetaRow) * std::cos(thetaCap)) / denominator;
        if (c > 1)
            c = 1; // row only grazes the cap: keep the centre column
        if (c > -1)
            halfWidth = std::acos(c);
    }
    if (halfWidth >= kPi) {
        x0 = 0;
        x1 = width_ - 1;
        return true;
    }
    double u, v;
    UvFromDirection(centre, u, v);
    double xc = u * width_ - 0.5, dx = halfWidth / (2 * kPi) * width_;
    x0 = int(std::floor(xc - dx)) - 1;
    x1 = int(std::ceil(xc + dx)) + 1;
    // A span that wraps onto itself becomes the plain row, or callers that add light per column
    // would count some twice.
    if (x1 - x0 + 1 >= width_) {
        x0 = 0;
        x1 = width_ - 1;
    }
    return true;
}

void MakePoleRowsUniform(Image& image) {
    for (int y : {0, image.height - 1}) {
        double sum[4] = {0, 0, 0, 0};
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 4; ++c)
                sum[c] += image.At(x, y)[c];
        for (int x = 0; x < image.width; ++x)
            for (int c = 0; c < 4; ++c)
                image.At(x, y)[c] = uint8_t(std::lround(sum[c] / image.width));
    }
}
