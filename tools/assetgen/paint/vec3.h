// A small double-precision 3-vector for the painters' geometry on the unit
// sphere (positions, directions, local frames).
#pragma once

#include <cmath>

// A plain value type with inline operators, in which Length is built on Dot and Normalize on
// Length.
struct Vec3 {
    double x = 0, y = 0, z = 0;
};

inline Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
inline Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline Vec3 operator*(Vec3 a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
inline Vec3 operator*(double s, Vec3 a) {
    return a * s;
}
inline double Dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 Cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double Length(Vec3 a) {
    return std::sqrt(Dot(a, a));
}
// A vector whose length comes out as zero has no direction, so +Z is returned instead of dividing
// by zero.
inline Vec3 Normalize(Vec3 a) {
    double len = Length(a);
    return len > 0 ? a * (1.0 / len) : Vec3{0, 0, 1};
}
