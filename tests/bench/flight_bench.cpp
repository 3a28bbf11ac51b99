// Cost of the camera flight: one ordinary frame (advance and placement) and
// the first frame with its 200 extra walker steps, at the full-screen rate.
#include <benchmark/benchmark.h>

#include "flight/camera.h"
#include "flight/random.h"
#include "flight/saver_flight.h"
#include "scene/heading.h"
#include "scene/scene_globals.h"

namespace {

// Times the camera flight by advancing the walker, turning the sun and placing the camera from the
// resulting view. StartedFlight seeds the random numbers and sets the rate before InitFlight runs.
// Both benchmarks lend a local camera to the global theCamera and steer the flight through the
// global firstFrame.
SaverFlight StartedFlight(unsigned int seed) {
    halvane::SeedAndDiscard(seed);
    SaverFlight flight;
    flight.walker.rateFactor = 4.5f;
    flight.InitFlight();
    return flight;
}

void FlightFrame(benchmark::State& state) {
    CCamera camera;
    camera.aspect = 1.33333f;
    camera.farPlane = 9600.0f;
    camera.nearPlane = 0.1f;
    theCamera = &camera;
    firstFrame = true;
    SaverFlight flight = StartedFlight(1);
    for (auto _ : state) {
        const FlightView view = flight.AdvanceFlight();
        AdvanceSunAngle(view.forward);
        benchmark::DoNotOptimize(flight.PlaceCamera(view.forward, view.up));
    }
    // The camera is a local, so the global must not outlive it.
    theCamera = nullptr;
}
BENCHMARK(FlightFrame);

void FirstFrame(benchmark::State& state) {
    CCamera camera;
    camera.aspect = 1.33333f;
    camera.farPlane = 9600.0f;
    camera.nearPlane = 0.1f;
    theCamera = &camera;
    unsigned int seed = 1;
    for (auto _ : state) {
        // Starting the flight stays out of the time; the new seed gives each pass another flight,
        // and firstFrame is set again for it.
        state.PauseTiming();
        SaverFlight flight = StartedFlight(seed++);
        firstFrame = true;
        state.ResumeTiming();
        const FlightView view = flight.AdvanceFlight();
        AdvanceSunAngle(view.forward);
        benchmark::DoNotOptimize(flight.PlaceCamera(view.forward, view.up));
    }
    theCamera = nullptr;
    firstFrame = true;
}
BENCHMARK(FirstFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
