// The sun tests' fixture.
#include "tests/sun/sun_test_fixture.h"

#include "sun/flare_table.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <utility>

namespace {

// Render states the frame has set when the sun is drawn.
const std::pair<DWORD, DWORD> kStatesBeforeTheSun[] = {
    {D3DRS_ZENABLE, D3DZB_TRUE},         {D3DRS_ZWRITEENABLE, TRUE},
    {D3DRS_ZFUNC, D3DCMP_LESSEQUAL},     {D3DRS_ALPHABLENDENABLE, FALSE},
    {D3DRS_SRCBLEND, D3DBLEND_SRCALPHA}, {D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA},
};

} // namespace

// The globals point at members of this fixture, so they are valid only while the test object
// lives.
void SunTest::SetUp() {
    theDevice = &device;
    D3DXCreateMatrixStack(0, &theMatrixStack);
    device.CreateVertexBuffer(192, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kQuadVertexFvf,
                              D3DPOOL_DEFAULT, &theTempVertexBuffer, nullptr);
    theSaver = &saver;
    // What the frame leaves on the device before the sun.
    for (const auto& [state, value] : kStatesBeforeTheSun)
        device.SetRenderState(static_cast<D3DRENDERSTATETYPE>(state), value);
    // Only the log is emptied. The device keeps the states just set, and Quads starts from the
    // same table because their lines are gone from the log.
    device.log.Clear();
}

// The resources are released first and theDevice is cleared last, so each release still finds the
// global set.
void SunTest::TearDown() {
    sun.Release();
    if (theTempVertexBuffer)
        theTempVertexBuffer->Release();
    theTempVertexBuffer = nullptr;
    theMatrixStack->Release();
    theMatrixStack = nullptr;
    theSaver = nullptr;
    theDevice = nullptr;
}

// The order of the calls fixes the names tests look for, since the device numbers textures as they
// are made: base tex1, halo tex2, the stars tex6 to tex15, the shapes tex16 to tex21. A texture
// made earlier in the test would shift them all.
void SunTest::GiveSunFakeResources() {
    BuildFlareTable();
    auto make = [&](IDirect3DTexture9** texture) {
        device.CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, texture, nullptr);
    };
    make(&sun.flareBaseTexture);
    make(&sun.haloTexture);
    make(&sun.discTexture);
    make(&sun.broadRaysTexture);
    make(&sun.longRaysTexture);
    for (IDirect3DTexture9*& star : sun.starTextures)
        make(&star);
    for (IDirect3DTexture9*& shape : sun.flareShapes)
        make(&shape);
    device.CreateVertexBuffer(128, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kQuadVertexFvf,
                              D3DPOOL_DEFAULT, &sun.quadBuffer, nullptr);
    device.log.Clear();
}

// Must run before DrawSun, which takes its view axis from the two points stored here.
void SunTest::PlaceEye(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt) {
    saver.eyePosition = eye;
    saver.lookAtPoint = lookAt;
    D3DXVECTOR3 back = eye - lookAt;
    D3DXVec3Normalize(&saver.backVector, &back);
    const D3DXVECTOR3 forward = -saver.backVector;
    // World y with its part along the view removed, so it is perpendicular to the view but not of
    // unit length. Forward (0, -0.6, 0.8) gives (0, 0.64, 0.48), of length 0.8.
    saver.upVector = D3DXVECTOR3(0, 1, 0) - forward * forward.y;
}

void SunTest::DrawSun(float angle, float spriteScale) {
    const D3DXVECTOR3 axis = saver.lookAtPoint - saver.eyePosition;
    sun.Draw(angle, axis.x, axis.y, axis.z, spriteScale);
}

// Replays the log to rebuild the render states and pairs the nth DrawPrimitive line with the nth
// entry of device.draws. Clearing one without the other after a draw breaks the pairing.
std::vector<DrawnQuad> SunTest::Quads() const {
    std::vector<DrawnQuad> quads;
    std::map<DWORD, DWORD> states(std::begin(kStatesBeforeTheSun), std::end(kStatesBeforeTheSun));
    size_t drawIndex = 0;
    for (const std::string& line : device.log.lines) {
        unsigned state = 0, value = 0;
        if (std::sscanf(line.c_str(), "SetRenderState(%u, %u)", &state, &value) == 2) {
            states[state] = value;
            continue;
        }
        // The bracket in the prefix keeps DrawPrimitiveUP out, which adds no entry to
        // device.draws.
        if (line.rfind("DrawPrimitive(", 0) != 0)
            continue;
        const FakeDevice::Draw& draw = device.draws.at(drawIndex++);
        DrawnQuad quad{};
        quad.texture = draw.texture0;
        quad.world = D3DXMATRIX(draw.world);
        quad.renderStates = states;
        QuadVertex vertices[4] = {};
        // With fewer than four vertices captured, the corners and colour stay zero.
        if (draw.vertices.size() >= sizeof(vertices))
            std::memcpy(vertices, draw.vertices.data(), sizeof(vertices));
        for (int i = 0; i < 4; ++i) {
            quad.corner[i] = D3DXVECTOR3(vertices[i].x, vertices[i].y, vertices[i].z);
            quad.uv[i][0] = vertices[i].u0;
            quad.uv[i][1] = vertices[i].v0;
            quad.uv1[i][0] = vertices[i].u1;
            quad.uv1[i][1] = vertices[i].v1;
        }
        quad.colour = vertices[0].colour;
        // The corners are written around the origin, so a corner's length is its distance from the
        // quad's centre.
        quad.halfSize = D3DXVec3Length(&quad.corner[0]);
        quads.push_back(quad);
    }
    return quads;
}

D3DXVECTOR3 EyeWithClearance(float clearance, float angle) {
    // The line from (-3, 0, z) to (50, 0, 0) passes the origin at 50 |z| / |(53, 0, -z)|;
    // then both turn with the sun.
    const double c = clearance;
    // The distance formula solved for z. Clearance 1 gives 53 / sqrt(2499), about 1.06; the
    // clearance must stay below 50.
    const double z = c * 53.0 / std::sqrt(2500.0 - c * c);
    const double x = -3.0;
    return D3DXVECTOR3(static_cast<float>(x * std::cos(angle) - z * std::sin(angle)), 0.0f,
                       static_cast<float>(x * std::sin(angle) + z * std::cos(angle)));
}

// Works in the xz plane: the target's height is ignored and the result keeps the eye's. Eye and
// target must differ in x or z, because their distance is a divisor. From the origin toward (50,
// 0, 0), 90 degrees gives (0, 0, 3).
D3DXVECTOR3 LookAwayFrom(const D3DXVECTOR3& eye, const D3DXVECTOR3& target, float degrees) {
    const double turn = degrees * 3.14159265358979 / 180.0;
    const double dx = target.x - eye.x, dz = target.z - eye.z;
    const double length = std::sqrt(dx * dx + dz * dz);
    const double x = dx / length, z = dz / length;
    return eye + D3DXVECTOR3(static_cast<float>(3 * (x * std::cos(turn) - z * std::sin(turn))),
                             0.0f,
                             static_cast<float>(3 * (x * std::sin(turn) + z * std::cos(turn))));
}

// A circle of radius 50 in the xz plane, starting on +x; EyeWithClearance relies on the same
// radius and direction of turn.
D3DXVECTOR3 SunAt(float angle) {
    return D3DXVECTOR3(std::cos(angle) * 50.0f, 0.0f, std::sin(angle) * 50.0f);
}
