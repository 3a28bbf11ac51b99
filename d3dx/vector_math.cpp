// Vector and matrix maths of our D3DX subset. Every product and sum is a
// single-precision operation in the order written, so both platforms compute
// the same bits (the build forbids fused multiply-adds).
#include "d3dx/vector_math.h"

#include <cmath>

// Computes the vector and matrix operations that the header leaves out of line. The arithmetic
// sits in free functions, and the matrix product operators forward to D3DXMatrixMultiply. Results
// are completed in locals or temporaries before they are stored through out, so out may be one of
// the inputs, and the view matrix builder relies on that. Points are row vectors, so a translation
// lives in the last row, and in a x b the effect of a comes first.
D3DXMATRIX::D3DXMATRIX(float m11, float m12, float m13, float m14, float m21, float m22, float m23,
                       float m24, float m31, float m32, float m33, float m34, float m41, float m42,
                       float m43, float m44) {
    _11 = m11, _12 = m12, _13 = m13, _14 = m14;
    _21 = m21, _22 = m22, _23 = m23, _24 = m24;
    _31 = m31, _32 = m32, _33 = m33, _34 = m34;
    _41 = m41, _42 = m42, _43 = m43, _44 = m44;
}

D3DXMATRIX D3DXMATRIX::operator*(const D3DXMATRIX& b) const {
    D3DXMATRIX product;
    D3DXMatrixMultiply(&product, this, &b);
    return product;
}

D3DXMATRIX& D3DXMATRIX::operator*=(const D3DXMATRIX& b) {
    // This object is both the output and the left factor, which works because the product is
    // finished in a local before it is stored. Points then pass through the old matrix first and
    // through b second.
    D3DXMatrixMultiply(this, this, &b);
    return *this;
}

bool D3DXMATRIX::operator==(const D3DXMATRIX& b) const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            // The comparison is exact, with no tolerance: 0 and -0 count as equal, while a matrix
            // holding a NaN differs even from itself.
            if (m[r][c] != b.m[r][c]) {
                return false;
            }
        }
    }
    return true;
}

D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    const D3DXVECTOR3 cross(a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z,
                            a->x * b->y - a->y * b->x);
    *out = cross;
    return out;
}

D3DXVECTOR3* D3DXVec3Add(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = *a + *b;
    return out;
}

D3DXVECTOR3* D3DXVec3Subtract(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = *a - *b;
    return out;
}

D3DXVECTOR3* D3DXVec3Scale(D3DXVECTOR3* out, const D3DXVECTOR3* v, float s) {
    *out = *v * s;
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    // The length comes from squared components, so a vector as tiny as (1e-30, 0, 0) underflows to
    // length 0 and is treated as the zero vector.
    const float length = D3DXVec3Length(v);
    if (length == 0.0f) {
        *out = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    } else {
        *out = *v / length;
    }
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    const float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31 + m->_41;
    const float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32 + m->_42;
    const float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33 + m->_43;
    // For a matrix whose last column is (0, 0, 0, 1), w is 1 and the division changes nothing.
    // After a D3DXMatrixPerspectiveFovLH matrix, w is the view-space z, so the division makes the
    // perspective. The matrix must not give this point a w of 0.
    const float w = v->x * m->_14 + v->y * m->_24 + v->z * m->_34 + m->_44;
    *out = D3DXVECTOR3(x / w, y / w, z / w);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    // The fourth row is left out, so a translation does not move a direction. The result is not
    // normalised again: a matrix that scales by 2 doubles its length.
    const float x = v->x * m->_11 + v->y * m->_21 + v->z * m->_31;
    const float y = v->x * m->_12 + v->y * m->_22 + v->z * m->_32;
    const float z = v->x * m->_13 + v->y * m->_23 + v->z * m->_33;
    *out = D3DXVECTOR3(x, y, z);
    return out;
}

float D3DXVec4Dot(const D3DXVECTOR4* a, const D3DXVECTOR4* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z + a->w * b->w;
}

float D3DXVec4Length(const D3DXVECTOR4* v) {
    return std::sqrt(D3DXVec4Dot(v, v));
}

D3DXVECTOR4* D3DXVec4Normalize(D3DXVECTOR4* out, const D3DXVECTOR4* v) {
    const float length = D3DXVec4Length(v);
    if (length == 0.0f) {
        *out = D3DXVECTOR4(0.0f, 0.0f, 0.0f, 0.0f);
    } else {
        *out = D3DXVECTOR4(v->x / length, v->y / length, v->z / length, v->w / length);
    }
    return out;
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    // Writing straight into out would overwrite elements of a or b that later rows and columns
    // still read when the pointers are equal.
    D3DXMATRIX product;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            product.m[r][c] = a->m[r][0] * b->m[0][c] + a->m[r][1] * b->m[1][c] +
                              a->m[r][2] * b->m[2][c] + a->m[r][3] * b->m[3][c];
        }
    }
    *out = product;
    return out;
}

D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixRotationAxis(D3DXMATRIX* out, const D3DXVECTOR3* v, float angle) {
    D3DXVECTOR3 a;
    // The terms below are a rotation only for a unit axis, so v may have any length except zero.
    D3DXVec3Normalize(&a, v);
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    // With the y axis and a quarter turn, c is about 0 and s and k about 1. The first row becomes
    // (0, 0, -1, 0), so the point (1, 0, 0) goes to (0, 0, -1).
    const float k = 1.0f - c;
    // Row-vector form: for the y axis this is the familiar rotation with
    // +x turning toward -z for a positive angle.
    *out = D3DXMATRIX(k * a.x * a.x + c, k * a.x * a.y + s * a.z, k * a.x * a.z - s * a.y, 0,
                      k * a.x * a.y - s * a.z, k * a.y * a.y + c, k * a.y * a.z + s * a.x, 0,
                      k * a.x * a.z + s * a.y, k * a.y * a.z - s * a.x, k * a.z * a.z + c, 0, 0, 0,
                      0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    // The view axes are built in the order z, x, y, each from those before it. The eye must differ
    // from at, and up must not be parallel to the line between them, or an axis becomes zero.
    D3DXVECTOR3 zAxis = *at - *eye;
    D3DXVec3Normalize(&zAxis, &zAxis);
    D3DXVECTOR3 xAxis;
    D3DXVec3Cross(&xAxis, up, &zAxis);
    D3DXVec3Normalize(&xAxis, &xAxis);
    D3DXVECTOR3 yAxis;
    // The z and x axes are already perpendicular unit vectors, so their cross product needs no
    // normalising. The axes form the columns of the matrix, and the last row moves the eye to the
    // origin: an eye at (0, 0, -5) looking along +z gives 5 there, the depth of the world origin.
    D3DXVec3Cross(&yAxis, &zAxis, &xAxis);
    *out = D3DXMATRIX(xAxis.x, yAxis.x, zAxis.x, 0, xAxis.y, yAxis.y, zAxis.y, 0, xAxis.z, yAxis.z,
                      zAxis.z, 0, -D3DXVec3Dot(&xAxis, eye), -D3DXVec3Dot(&yAxis, eye),
                      -D3DXVec3Dot(&zAxis, eye), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovY, float aspect, float zNear,
                                       float zFar) {
    // A field of view of a quarter turn gives a yScale of 1, and an aspect of 2 then halves
    // xScale.
    const float yScale = static_cast<float>(1.0 / std::tan(static_cast<double>(fovY * 0.5f)));
    const float xScale = yScale / aspect;
    // Depth maps to 0 at zNear and 1 at zFar, which must differ. With 1 and 5 the range is 4 and
    // the z terms are 1.25 and -1.25: z = 1 gives 0 / 1 = 0, and z = 5 gives 5 / 5 = 1.
    const float range = zFar - zNear;
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zFar / range, 1, 0, 0,
                      -zNear * zFar / range, 0);
    return out;
}
