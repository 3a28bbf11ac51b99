// The scene tests' fixture.
#include "tests/scene/scene_test_fixture.h"

#include <cstring>

std::vector<ShownMessage> shownMessages;

namespace {

// Takes the place of MessageBoxA for the length of a test. It copies both texts, so the record
// outlives the caller's buffers, and returns IDOK at once, so the code under test goes on as if
// the user had confirmed. A null caption is kept as "(none)" to tell it from an empty one.
int RecordMessage(HWND owner, LPCSTR text, LPCSTR caption, UINT) {
    shownMessages.push_back({owner, text ? text : "", caption ? caption : "(none)"});
    return IDOK;
}

} // namespace

void SceneTest::SetUp() {
    theDirect3D = &direct3D;
    theDevice = &device;
    D3DXCreateMatrixStack(0, &theMatrixStack);
    sceneMessageBox = &RecordMessage;
    shownMessages.clear();
    endSaverCalls = 0;
    endSaverReleasesDevice = true;
    testSettings.clear();
    monitorType = 0;
    sunAngle = 0.0f;
    firstFrame = true;
    saver.width = 800;
    saver.height = 600;
    saver.rendering = true;
    // Seeded before InitFlight, so any random numbers drawn there follow the same seed in each
    // test.
    halvane::SeedAndDiscard(1);
    saver.InitFlight();
}

void SceneTest::TearDown() {
    // Runs while the device globals still point at the fakes; they are cleared only afterwards.
    saver.ReleaseScene();
    if (theMatrixStack)
        theMatrixStack->Release();
    theMatrixStack = nullptr;
    theDevice = nullptr;
    theDirect3D = nullptr;
    sceneMessageBox = &MessageBoxA;
    halvane::SetRandomSourceForTesting({});
}

void SceneTest::PrepareLikeTheBuild() {
    theCamera = new CCamera();
    theCamera->eye = D3DXVECTOR3(0, 5, 0);
    theCamera->lookAt = D3DXVECTOR3(0, 0, 5);
    theCamera->up = D3DXVECTOR3(0, 1, 0);
    theCamera->farPlane = 9600.0f;
    theCamera->nearPlane = 0.1f;
    theCamera->fov = 3.14159265f / 4;
    device.CreateVertexBuffer(192, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kQuadVertexFvf,
                              D3DPOOL_DEFAULT, &theTempVertexBuffer, nullptr);
    device.CreateVertexBuffer(128, D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY, kQuadVertexFvf,
                              D3DPOOL_DEFAULT, &theTempVertexBuffer2, nullptr);
    saver.SetMainProjection(800, 600);
    // Drops the calls made above, so a test sees only what it triggers itself.
    device.log.Clear();
    device.transformHistory.clear();
}

// When the draw recorded fewer bytes than count vertices need, nothing is copied and the
// value-initialised vertices come back; surplus bytes are ignored.
std::vector<QuadVertex> SceneTest::Vertices(const FakeDevice::Draw& draw, int count) {
    std::vector<QuadVertex> vertices(count);
    if (draw.vertices.size() >= count * sizeof(QuadVertex))
        std::memcpy(vertices.data(), draw.vertices.data(), count * sizeof(QuadVertex));
    return vertices;
}
