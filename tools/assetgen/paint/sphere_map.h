// The equirectangular mapping shared by the planet, the sky and the sphere
// meshes: u = k / 128 runs with the longitude phi, v = j / 64 with the
// colatitude theta, and a point of the unit sphere is
// (-sin(theta) sin(phi), cos(theta), sin(theta) cos(phi)), north pole at v = 0.
//
// Longitudes in the painters' feature tables are degrees east from -180 at
// u = 0 to +180 at u = 1.
#pragma once

#include <vector>

#include <cstddef> // before image.h, which uses size_t

#include "tools/assetgen/image.h"
#include "tools/assetgen/paint/vec3.h"

constexpr double kPi = 3.14159265358979323846;
constexpr double kDegree = kPi / 180;

// Point of the unit sphere for texture coordinates (u, v).
Vec3 DirectionAt(double u, double v);
// Point of the unit sphere at the centre of pixel (x, y) of a width x height map.
Vec3 PixelDirection(int x, int y, int width, int height);
// Point for a longitude (east, -180..180) and latitude (north positive) in degrees.
Vec3 DirectionFromLonLat(double lonDegrees, double latDegrees);
// Texture coordinates of a point of the unit sphere, u in [0, 1), v in [0, 1].
void UvFromDirection(Vec3 d, double& u, double& v);

// Local frame at a point of the sphere, as the planet mesh has it: east along
// increasing u (the mesh tangent), north = cross(east, up) (the binormal the
// surface program derives), up the outward normal. Degenerate only exactly on
// the poles, where east falls back to the frame of u = 0.
struct SurfaceFrame {
    Vec3 east, north, up;
};
SurfaceFrame FrameAt(Vec3 up);

// Great-circle angle between two unit vectors, in radians.
double AngleBetween(Vec3 a, Vec3 b);

// Which rows and columns of a width x height map a spherical cap can touch.
// Painters of many small round things (craters, stars) register each cap once
// and then, row by row, visit only the caps listed for that row.
class CapRows {
public:
    CapRows(int width, int height);

    // Lists cap `id` (centre, angular radius in radians) in every row it reaches.
    void Add(int id, Vec3 centre, double radius);
    // Caps listed for row y, in the order they were added.
    const std::vector<int>& Row(int y) const { return rows_[size_t(y)]; }
    // First and last column of row y the cap can touch; x1 may exceed width - 1
    // (wrap it with a modulo) and x0 may be negative. False when it misses the row.
    bool Columns(int y, Vec3 centre, double radius, int& x0, int& x1) const;

private:
    int width_, height_;
    std::vector<std::vector<int>> rows_;
};

// Makes the first and last rows of an equirectangular map uniform (their
// average): those rows surround a pole so closely that any variation along
// them would pinch into a star on the sphere.
void MakePoleRowsUniform(Image& image);
