// Our D3DX vector and matrix maths and the matrix stack, against the Direct3D
// conventions the scene relies on.
#include <gtest/gtest.h>

#include <cmath>

#include "d3dx/matrix_stack.h"
#include "d3dx/vector_math.h"

namespace {

// Pins the maths to Direct3D's conventions: vectors are rows multiplied from the left, translation
// sits in the fourth row and the world is left-handed. The free functions are tested first,
// several with the output also an input. The matrix stack follows, on a new stack for each test,
// judged mostly by where its top matrix sends a point.
const float kHalfPi = 1.5707963f;

void ExpectNear(const D3DXVECTOR3& got, const D3DXVECTOR3& want, float tolerance = 1e-6f) {
    EXPECT_NEAR(got.x, want.x, tolerance);
    EXPECT_NEAR(got.y, want.y, tolerance);
    EXPECT_NEAR(got.z, want.z, tolerance);
}

// Divides by w, so it serves perspective matrices as well as plain moves and turns.
D3DXVECTOR3 Transform(const D3DXVECTOR3& p, const D3DXMATRIX& m) {
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

} // namespace

TEST(VectorMath, NormalizeKeepsTheZeroVectorZero) {
    const D3DXVECTOR3 zero(0, 0, 0);
    // Starts at nines, so a call that wrote nothing would be noticed.
    D3DXVECTOR3 out(9, 9, 9);
    EXPECT_EQ(D3DXVec3Normalize(&out, &zero), &out);
    EXPECT_EQ(out, zero);

    const D3DXVECTOR4 zero4(0, 0, 0, 0);
    D3DXVECTOR4 out4(9, 9, 9, 9);
    D3DXVec4Normalize(&out4, &zero4);
    EXPECT_EQ(out4, zero4);
}

TEST(VectorMath, NormalizeGivesUnitLength) {
    // Length 5, normalised in place.
    D3DXVECTOR3 v(3, 0, -4);
    D3DXVec3Normalize(&v, &v);
    ExpectNear(v, D3DXVECTOR3(0.6f, 0, -0.8f));

    const D3DXVECTOR4 sun(std::cos(2.0f), std::sin(2.0f), 0, 0);
    D3DXVECTOR4 out;
    D3DXVec4Normalize(&out, &sun);
    EXPECT_NEAR(out.x, sun.x, 1e-6f);
    EXPECT_NEAR(out.y, sun.y, 1e-6f);
    // 1 + 4 + 4 + 16 = 25, so the length is 5 and w becomes 4 / 5; w counts like the other
    // components.
    const D3DXVECTOR4 v4(1, 2, 2, 4);
    D3DXVec4Normalize(&out, &v4);
    EXPECT_NEAR(out.w, 0.8f, 1e-6f);
}

TEST(VectorMath, CrossAndDot) {
    const D3DXVECTOR3 x(1, 0, 0), y(0, 1, 0);
    D3DXVECTOR3 z;
    D3DXVec3Cross(&z, &x, &y);
    EXPECT_EQ(z, D3DXVECTOR3(0, 0, 1));
    // The result may be one of the inputs.
    D3DXVECTOR3 a(0, 1, 0);
    // Written straight into a, y would already be 0 when z is worked out, and z would come out 0
    // instead of -1.
    D3DXVec3Cross(&a, &a, &x);
    EXPECT_EQ(a, D3DXVECTOR3(0, 0, -1));
    const D3DXVECTOR3 p(1, 2, 3), q(4, -5, 6);
    EXPECT_FLOAT_EQ(D3DXVec3Dot(&p, &q), 12.0f);
}

TEST(VectorMath, HermiteMeetsItsEndsWithTheGivenTangents) {
    const D3DXVECTOR3 p1(1, 2, 3), t1(10, 0, -4), p2(5, -1, 0), t2(0, 6, 2);
    D3DXVECTOR3 out;
    D3DXVec3Hermite(&out, &p1, &t1, &p2, &t2, 0.0f);
    EXPECT_EQ(out, p1);
    D3DXVec3Hermite(&out, &p1, &t1, &p2, &t2, 1.0f);
    ExpectNear(out, p2);
    const float h = 1e-3f;
    D3DXVECTOR3 a, b;
    D3DXVec3Hermite(&a, &p1, &t1, &p2, &t2, 0.0f);
    D3DXVec3Hermite(&b, &p1, &t1, &p2, &t2, h);
    // The slope over a short step stands in for the tangent. It misses by about h / 2 times the
    // second derivative, at most some 0.021 for these points, hence the wide tolerance.
    ExpectNear((b - a) / h, t1, 0.05f);
    D3DXVec3Hermite(&a, &p1, &t1, &p2, &t2, 1.0f - h);
    D3DXVec3Hermite(&b, &p1, &t1, &p2, &t2, 1.0f);
    ExpectNear((b - a) / h, t2, 0.05f);
}

TEST(VectorMath, MultiplyIsRowTimesColumnAndMayAlias) {
    D3DXMATRIX a(1, 2, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    const D3DXMATRIX b(1, 0, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    D3DXMATRIX ab;
    D3DXMatrixMultiply(&ab, &a, &b);
    // First entry: row (1, 2) times column (1, 3) is 1 + 6 = 7. The swapped product below has its
    // 7 elsewhere, so the order is pinned.
    EXPECT_EQ(ab, D3DXMATRIX(7, 2, 0, 0, 3, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    EXPECT_EQ(b * a, D3DXMATRIX(1, 2, 0, 0, 3, 7, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1));
    D3DXMatrixMultiply(&a, &a, &b);
    EXPECT_EQ(a, ab);
}

TEST(VectorMath, TranslationMovesPointsNotDirections) {
    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, 1, -2, 3);
    EXPECT_EQ(t._41, 1.0f);
    EXPECT_EQ(t._42, -2.0f);
    EXPECT_EQ(t._43, 3.0f);
    ExpectNear(Transform(D3DXVECTOR3(1, 1, 1), t), D3DXVECTOR3(2, -1, 4));
    D3DXVECTOR3 n;
    const D3DXVECTOR3 up(0, 1, 0);
    // Directions skip the fourth row, where the translation is.
    D3DXVec3TransformNormal(&n, &up, &t);
    EXPECT_EQ(n, up);
}

TEST(VectorMath, RotationAxisFollowsDirect3DConventions) {
    // Each row: axis, point, where a quarter turn takes it. These match
    // Direct3D's rotations about x, y and z (clockwise seen from the axis'
    // tip toward the origin, in the left-handed world).
    struct Case {
        D3DXVECTOR3 axis, point, want;
    };
    const Case cases[] = {
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 5, 0}, {1, 0, 0}, {0, 0, -1}}, // the axis is normalised first
        {{1, 1, 1}, {1, 0, 0}, {0.333333f, 0.910684f, -0.244017f}},
    };
    for (const Case& c : cases) {
        D3DXMATRIX r;
        D3DXMatrixRotationAxis(&r, &c.axis, kHalfPi);
        // In the (1, 1, 1) case the cosine is 0, which leaves 1/3 on each axis, plus and minus 1 /
        // sqrt(3) = 0.57735 on y and z.
        ExpectNear(Transform(c.point, r), c.want, 1e-5f);
    }
}

TEST(VectorMath, TransformCoordDividesByW) {
    D3DXMATRIX p;
    D3DXMatrixPerspectiveFovLH(&p, kHalfPi, 1.0f, 1.0f, 101.0f);
    // A point on the far plane lands at depth 1, on the near plane at 0.
    EXPECT_NEAR(Transform(D3DXVECTOR3(0, 0, 101), p).z, 1.0f, 1e-6f);
    EXPECT_NEAR(Transform(D3DXVECTOR3(0, 0, 1), p).z, 0.0f, 1e-6f);
    // With a 90 degree lens x and y are only divided by w = 2. Depth is (2 * 1.01 - 1.01) / 2 =
    // 0.505.
    ExpectNear(Transform(D3DXVECTOR3(2, -2, 2), p), D3DXVECTOR3(1, -1, 0.505f), 1e-5f);
}

class MatrixStackTest : public ::testing::Test {
protected:
    // A failed creation ends the test before its body could use a null stack.
    void SetUp() override { ASSERT_EQ(D3DXCreateMatrixStack(0, &stack), S_OK); }
    void TearDown() override {
        // Null once a test has given up the last reference itself.
        if (stack) {
            stack->Release();
        }
    }
    ID3DXMatrixStack* stack = nullptr;
};

TEST_F(MatrixStackTest, StartsAsIdentityAndPopKeepsTheLastMatrix) {
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    EXPECT_EQ(*stack->GetTop(), identity);
    // The last matrix cannot be popped: the call fails and leaves it in place.
    EXPECT_TRUE(FAILED(stack->Pop()));
    EXPECT_EQ(*stack->GetTop(), identity);
}

TEST_F(MatrixStackTest, PushCopiesTheTopAndPopRestoresIt) {
    stack->Translate(1, 2, 3);
    // A copy, because the stack's top changes under the pointer GetTop returns.
    const D3DXMATRIX before = *stack->GetTop();
    EXPECT_EQ(stack->Push(), S_OK);
    EXPECT_EQ(*stack->GetTop(), before);
    stack->Translate(5, 0, 0);
    EXPECT_NE(*stack->GetTop(), before);
    EXPECT_EQ(stack->Pop(), S_OK);
    EXPECT_EQ(*stack->GetTop(), before);
    stack->LoadIdentity();
    D3DXMATRIX identity;
    EXPECT_EQ(*stack->GetTop(), *D3DXMatrixIdentity(&identity));
}

TEST_F(MatrixStackTest, LocalRotationComesBeforeTheTranslation) {
    // The sun's sprites: spin about the view axis, then move to the sun. In
    // either call order the point is rotated first and translated after.
    const D3DXVECTOR3 axis(0, 0, 1);
    const D3DXVECTOR3 sun(10, 0, 50);
    const D3DXVECTOR3 corner(1, 0, 0);
    const D3DXVECTOR3 want(10, 1, 50);

    // Push and Pop around each order let both start from the identity.
    stack->Push();
    stack->RotateAxisLocal(&axis, kHalfPi);
    stack->Translate(sun.x, sun.y, sun.z);
    ExpectNear(Transform(corner, *stack->GetTop()), want, 1e-5f);
    stack->Pop();

    stack->Push();
    stack->Translate(sun.x, sun.y, sun.z);
    // Local means applied before what is already on the stack. Applied after it, the turn would
    // swing the sun's position too and send the corner to (0, 11, 50).
    stack->RotateAxisLocal(&axis, kHalfPi);
    ExpectNear(Transform(corner, *stack->GetTop()), want, 1e-5f);
    stack->Pop();
}

TEST_F(MatrixStackTest, MultMatrixRightMultipliesAndLoadMatrixReplaces) {
    D3DXMATRIX t;
    D3DXMatrixTranslation(&t, 0, 0, 1);
    const D3DXVECTOR3 axis(0, 1, 0);
    stack->RotateAxisLocal(&axis, kHalfPi);
    stack->MultMatrix(&t);
    // The turn takes the point to (0, 0, -1), then t adds 1 to z. Multiplied from the left
    // instead, t would act first and give (1, 0, -1).
    ExpectNear(Transform(D3DXVECTOR3(1, 0, 0), *stack->GetTop()), D3DXVECTOR3(0, 0, 0), 1e-6f);
    stack->LoadMatrix(&t);
    EXPECT_EQ(*stack->GetTop(), t);
}

TEST_F(MatrixStackTest, ReferenceCounting) {
    EXPECT_EQ(stack->AddRef(), 2u);
    EXPECT_EQ(stack->Release(), 1u);
    EXPECT_EQ(stack->Release(), 0u);
    // The count has reached 0, so TearDown must not release it again.
    stack = nullptr;
    EXPECT_TRUE(FAILED(D3DXCreateMatrixStack(0, nullptr)));
}
