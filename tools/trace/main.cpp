// halvane-trace: runs the camera flight frame by frame exactly as a
// full-screen run does, without window or device, and prints it as CSV
// (optionally also as a picture).
//
// Start-up as the saver object's: seed, discard 20 values, construct the
// walker, set its rate factor, InitFlight. Then per frame: AdvanceFlight, the
// sun-angle step, PlaceCamera.
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "flight/camera.h"
#include "flight/random.h"
#include "flight/saver_flight.h"
#include "scene/heading.h"
#include "scene/scene_globals.h"
#include "trace_options.h"
#include "trace_svg.h"

namespace {

// The camera as the scene build creates it.
void CreateCamera() {
    theCamera = new CCamera();
    theCamera->eye = D3DXVECTOR3(0, 5, 0);
    theCamera->lookAt = D3DXVECTOR3(0, 0, 5);
    theCamera->up = D3DXVECTOR3(0, 1, 0);
    theCamera->aspect = 1.33333f;
    theCamera->farPlane = 9600.0f;
    theCamera->nearPlane = 0.1f;
    theCamera->fov = 0.7853982f;
    theCamera->changed = true;
}

void PrintHeader(bool walker) {
    std::fputs("frame,d,lookX,lookY,Fx,Fy,Fz,Ux,Uy,Uz,Ex,Ey,Ez,Tx,Ty,Tz,sunAngle", stdout);
    if (walker) {
        std::fputs(",t,R0x,R0z,R0y,R1x,R1z,R1y,R2x,R2z,R2y,bankGain,evalCount", stdout);
    }
    std::fputc('\n', stdout);
}

void PrintRow(long frame, const SaverFlight& flight, const FlightView& view,
              const CameraPoints& camera, bool walker) {
    const D3DXVECTOR3& f = view.forward;
    const D3DXVECTOR3& u = view.up;
    const D3DXVECTOR3& e = camera.eye;
    const D3DXVECTOR3& t = camera.lookAt;
    std::printf("%ld,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,%.9g,"
                "%.9g",
                frame, flight.orbitDistance, flight.lookOffsetX, flight.lookOffsetY, f.x, f.y, f.z,
                u.x, u.y, u.z, e.x, e.y, e.z, t.x, t.y, t.z, sunAngle);
    if (walker) {
        const CPathWalker& w = flight.walker;
        std::printf(",%.9g,%d,%d,%d,%d,%d,%d,%d,%d,%d,%.9g,%u", w.legParameter, w.route[0].x,
                    w.route[0].z, w.route[0].y, w.route[1].x, w.route[1].z, w.route[1].y,
                    w.route[2].x, w.route[2].z, w.route[2].y, w.bankGain,
                    static_cast<unsigned>(w.evalCount));
    }
    std::putchar('\n');
}

TracePoint PlotPoint(long frame, const SaverFlight& flight, const D3DXVECTOR3& forward) {
    const double kDegrees = 180.0 / 3.14159265358979;
    double heading = std::atan2(forward.x, forward.z) * kDegrees;
    if (heading < 0) {
        heading += 360.0;
    }
    const double y = forward.y > 1.0f ? 1.0 : (forward.y < -1.0f ? -1.0 : forward.y);
    return TracePoint{frame,
                      flight.orbitDistance,
                      flight.lookOffsetX,
                      flight.lookOffsetY,
                      static_cast<float>(heading),
                      static_cast<float>(std::asin(y) * kDegrees)};
}

} // namespace

int main(int argc, char** argv) {
    TraceOptions options;
    std::string error;
    if (!ParseTraceOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "halvane-trace: %s (--help shows the usage)\n", error.c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(TraceUsage(), stdout);
        return 0;
    }
    // Fully buffered even on a character device: some C libraries write every
    // row unbuffered to one (NUL, /dev/null under Wine), which is very slow.
    std::setvbuf(stdout, nullptr, _IOFBF, 1 << 16);
    const unsigned int seed =
        options.seedGiven ? options.seed : static_cast<unsigned int>(std::time(nullptr));

    halvane::SeedAndDiscard(seed);
    SaverFlight flight;
    flight.walker.rateFactor = options.rate;
    flight.InitFlight();
    CreateCamera();

    // At most some thousands of points reach the picture.
    const long stride = options.frames / 4000 + 1;
    std::vector<TracePoint> plot;
    PrintHeader(options.walker);
    for (long frame = 1; frame <= options.frames; ++frame) {
        const FlightView view = flight.AdvanceFlight();
        AdvanceSunAngle(view.forward);
        const CameraPoints camera = flight.PlaceCamera(view.forward, view.up);
        PrintRow(frame, flight, view, camera, options.walker);
        if (!options.svgPath.empty() && (frame % stride == 0 || frame == 1)) {
            plot.push_back(PlotPoint(frame, flight, view.forward));
        }
    }
    delete theCamera;
    theCamera = nullptr;

    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "halvane-trace: writing the CSV failed\n");
        return 1;
    }
    if (!options.svgPath.empty() &&
        !WriteTraceSvg(options.svgPath, TraceRun{seed, options.frames, options.rate}, plot)) {
        std::fprintf(stderr, "halvane-trace: cannot write %s\n", options.svgPath.c_str());
        return 1;
    }
    return 0;
}
