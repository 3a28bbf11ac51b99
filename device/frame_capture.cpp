// Back-buffer read-back and frame counting for the test and preview aid.
#include "device/frame_capture.h"

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "device/direct3d.h"
#include "device/frame_finish.h"
#include "device/preview_aid.h"
#include "shell/saver.h"

namespace {

// Taken when the program's statics are set up, close to the process start.
const DWORD startTick = GetTickCount();
const std::chrono::steady_clock::time_point startTime = std::chrono::steady_clock::now();
// When each loading-screen step was shown, after the start (-1: not shown).
double loadingStepMs[7] = {-1, -1, -1, -1, -1, -1, -1};
DWORD firstFrameTick = 0;
long long firstFrameUnixMs = 0; // wall clock, for timing from outside the process
// Time spent drawing scene frames (start of RenderFrame to after Present;
// with a report, until the frame is drawn),
// each frame's kept for the report's longest and 99th-percentile figures, and
// the longest time from one frame's start to the next (a stall outside the
// drawing shows there).
std::chrono::steady_clock::time_point frameStart;
std::chrono::steady_clock::time_point previousFrameStart;
double drawingSeconds = 0.0;
double longestPeriodSeconds = 0.0;
std::vector<float> drawMilliseconds;
std::chrono::steady_clock::time_point firstFrameStart;
std::vector<float> startMilliseconds; // each frame's start, after the first one's
unsigned scenesPresented = 0;
// The back buffer's size from each frame on where it changed: frame, width, height.
struct SizeFrom {
    unsigned frame;
    DWORD width, height;
};
std::vector<SizeFrom> backBufferSizes;

// The figures above change on the program's thread and are read by a report
// that the watchdog may write from its own.
struct ReportLock {
    ReportLock() { InitializeCriticalSection(&section); }
    CRITICAL_SECTION section;
};
CRITICAL_SECTION& TheReportLock() {
    static ReportLock lock;
    return lock.section;
}
class ReportGuard {
public:
    ReportGuard() { EnterCriticalSection(&TheReportLock()); }
    ~ReportGuard() { LeaveCriticalSection(&TheReportLock()); }
    ReportGuard(const ReportGuard&) = delete;
    ReportGuard& operator=(const ReportGuard&) = delete;
};
bool reportWritten = false;  // under the report lock
bool lastFrameEnded = false; // under the report lock

// Reads the back buffer into RGB rows and writes it as a PNG file.
void CaptureBackBuffer(const std::string& path) {
    IDirect3DSurface9* backBuffer = nullptr;
    if (FAILED(theDevice->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)))
        return;
    D3DSURFACE_DESC desc;
    backBuffer->GetDesc(&desc);

    // A multisampled back buffer cannot be read back; such runs give no
    // picture (the aid is meant for runs without antialiasing).
    IDirect3DSurface9* copy = nullptr;
    if (SUCCEEDED(theDevice->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format,
                                                         D3DPOOL_SYSTEMMEM, &copy, nullptr)) &&
        SUCCEEDED(theDevice->GetRenderTargetData(backBuffer, copy))) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            std::vector<uint8_t> rgb(static_cast<size_t>(desc.Width) * desc.Height * 3);
            for (UINT y = 0; y < desc.Height; ++y) {
                const uint8_t* row = static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch;
                for (UINT x = 0; x < desc.Width; ++x) {
                    uint8_t* out = &rgb[(static_cast<size_t>(y) * desc.Width + x) * 3];
                    out[0] = row[x * 4 + 2]; // X8R8G8B8 is B, G, R, X in memory
                    out[1] = row[x * 4 + 1];
                    out[2] = row[x * 4 + 0];
                }
            }
            copy->UnlockRect();
            WriteAidFile("picture", path, EncodePng(rgb.data(), desc.Width, desc.Height));
        }
    }
    if (copy)
        copy->Release();
    backBuffer->Release();
}

// printf into a growing text.
void __attribute__((format(printf, 2, 3))) Append(std::string& text, const char* format, ...) {
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    int length = std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    if (length > 0)
        text.append(line, std::min(static_cast<size_t>(length), sizeof line - 1));
}

// Called with the report lock held.
void WriteReport(const PreviewAid& aid, const char* ending, unsigned long keyEvents) {
    std::string report;
    DWORD now = GetTickCount();
    double seconds = scenesPresented > 0 ? (now - firstFrameTick) / 1000.0 : 0.0;
    if (scenesPresented > 0)
        Append(report, "first_frame_ms %lu\n",
               static_cast<unsigned long>(firstFrameTick - startTick));
    Append(report, "first_frame_unix_ms %lld\n", firstFrameUnixMs);
    Append(report, "frames %u\n", scenesPresented);
    Append(report, "ended %s\n", ending);
    // Key events that reached the process outside its windows' messages:
    // none unless a frame was stuck in a run of our own.
    Append(report, "key_events %lu\n", keyEvents);
    Append(report, "seconds_after_first %.3f\n", seconds);
    // The loading screen counts down from 6: each step's time after the start
    // shows what the work before it cost.
    for (int step = 6; step >= 0; --step)
        if (loadingStepMs[step] >= 0)
            Append(report, "loading_step_ms %d %.1f\n", step, loadingStepMs[step]);
    if (scenesPresented > 0) {
        Append(report, "mean_draw_ms %.2f\n", drawingSeconds * 1000.0 / scenesPresented);
        std::vector<float> sorted = drawMilliseconds;
        std::sort(sorted.begin(), sorted.end());
        // The frame below which 99% of the frames fall (nearest rank).
        size_t rank = (sorted.size() * 99 + 99) / 100;
        Append(report, "p99_draw_ms %.2f\n", sorted[rank - 1]);
        Append(report, "max_draw_ms %.2f\n", sorted.back());
        Append(report, "max_period_ms %.2f\n", longestPeriodSeconds * 1000.0);
    }
    if (seconds > 0)
        Append(report, "frames_per_second %.2f\n", (scenesPresented - 1) / seconds);
    for (const SizeFrom& size : backBufferSizes)
        Append(report, "back_buffer %u %lu %lu\n", size.frame,
               static_cast<unsigned long>(size.width), static_cast<unsigned long>(size.height));
    // Every frame's start and drawing time, for finding where a slow run slows.
    for (size_t i = 0; i < drawMilliseconds.size(); ++i)
        Append(report, "frame %lu %.1f %.2f\n", static_cast<unsigned long>(i + 1),
               startMilliseconds[i], drawMilliseconds[i]);
    WriteAidFile("report", aid.reportPath, std::vector<uint8_t>(report.begin(), report.end()));
}

} // namespace

void WriteRunReport(const char* ending, unsigned long keyEvents) {
    const PreviewAid& aid = thePreviewAid();
    if (aid.reportPath.empty())
        return;
    ReportGuard guard;
    if (reportWritten)
        return;
    reportWritten = true;
    WriteReport(aid, lastFrameEnded ? "frames" : ending, keyEvents);
}

void CaptureLoadingScreen(int step) {
    const PreviewAid& aid = thePreviewAid();
    if (step >= 0 && step <= 6) {
        ReportGuard guard;
        loadingStepMs[step] =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - startTime)
                .count();
    }
    if (step >= 0 && step <= 6 && (aid.loadingCaptures & (1u << step)))
        CaptureBackBuffer(aid.CapturePath("loading-" + std::to_string(step)));
}

void CaptureSceneFrame() {
    const PreviewAid& aid = thePreviewAid();
    unsigned frame = scenesPresented + 1;
    if (aid.CapturesFrame(frame))
        CaptureBackBuffer(aid.CapturePath("frame-" + std::to_string(frame)));
}

void NoteSceneFrameStart() {
    ReportGuard guard;
    frameStart = std::chrono::steady_clock::now();
    if (scenesPresented > 0)
        longestPeriodSeconds =
            std::max(longestPeriodSeconds,
                     std::chrono::duration<double>(frameStart - previousFrameStart).count());
    previousFrameStart = frameStart;
}

void NoteSceneFramePresented(RSaver& saver) {
    const PreviewAid& aid = thePreviewAid();
    // Present only queues the frame: a report times each frame until it is
    // drawn, so that a slow frame is counted as itself and not as the next
    // one, whose Present waits for it.
    if (!aid.reportPath.empty())
        WaitForDeviceWork(theDevice);
    bool last = false;
    {
        ReportGuard guard;
        double drawn =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - frameStart).count();
        drawingSeconds += drawn;
        if (!aid.reportPath.empty()) { // kept only for a report: a normal run does not grow
            if (scenesPresented == 0)
                firstFrameStart = frameStart;
            drawMilliseconds.push_back(static_cast<float>(drawn * 1000.0));
            if (backBufferSizes.empty() || backBufferSizes.back().width != saver.width ||
                backBufferSizes.back().height != saver.height)
                backBufferSizes.push_back({scenesPresented + 1, saver.width, saver.height});
            startMilliseconds.push_back(static_cast<float>(
                std::chrono::duration<double, std::milli>(frameStart - firstFrameStart).count()));
        }
        ++scenesPresented;
        if (scenesPresented == 1) {
            firstFrameTick = GetTickCount();
            firstFrameUnixMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
        }
        last = aid.lastFrame != 0 && scenesPresented == aid.lastFrame;
        lastFrameEnded = lastFrameEnded || last;
    }
    // The teardown writes the report, saying that this frame ended the run.
    if (last)
        saver.EndSaver();
}
