#include "platform/win32/display_devices.h"

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/switches/switches.h"
#include "platform/win32/layer_report.h"

DesktopLayout LayoutFromOutputs(const std::vector<RandrOutput>& outputs) {
    auto active = [](const RandrOutput& output) {
        return output.connected && output.crtc != 0 && output.width && output.height;
    };
    // Three passes in falling preference. The !primary test makes the first match final, within a
    // pass and across the later ones; primary stays null only when no output is active.
    const RandrOutput* primary = nullptr;
    for (const RandrOutput& output : outputs)
        if (!primary && output.primary && active(output))
            primary = &output;
    for (const RandrOutput& output : outputs)
        if (!primary && active(output) && output.x == 0 && output.y == 0)
            primary = &output;
    for (const RandrOutput& output : outputs)
        if (!primary && active(output))
            primary = &output;

    std::vector<const RandrOutput*> order;
    if (primary)
        order.push_back(primary);
    for (const RandrOutput& output : outputs)
        if (&output != primary)
            order.push_back(&output);

    DesktopLayout layout;
    if (primary)
        layout.origin = POINT{primary->x, primary->y};
    std::set<unsigned long> shownCrtcs;
    for (const RandrOutput* output : order) {
        DisplayDevice device;
        // Numbers follow the place in the list, and inactive outputs take one too. The primary was
        // put first, so it is DISPLAY1.
        device.name = "\\\\.\\DISPLAY" + std::to_string(layout.devices.size() + 1);
        device.description = output->name;
        // The insert fails for a CRTC that is already shown, which leaves a clone without a mode.
        // Because the primary comes first, it keeps its CRTC when another output mirrors it.
        if (active(*output) && shownCrtcs.insert(output->crtc).second) {
            device.stateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
            if (output == primary)
                device.stateFlags |= DISPLAY_DEVICE_PRIMARY_DEVICE;
            device.hasMode = true;
            // Positions can be negative: with the primary at root x 1920, an output at root x 0
            // lands at -1920.
            device.x = output->x - layout.origin.x;
            device.y = output->y - layout.origin.y;
            device.width = output->width;
            device.height = output->height;
            device.refreshRate = output->refreshRate;
        }
        layout.devices.push_back(device);
    }
    return layout;
}

std::vector<DisplayDevice> ParseDisplayFixture(const std::string& text, const std::string& source) {
    std::vector<DisplayDevice> devices;
    std::istringstream lines(text);
    std::string line;
    // The number counts blank and comment lines too, so a report matches the line in the file.
    for (int number = 1; std::getline(lines, line); ++number) {
        std::istringstream words(line);
        std::string name, flags;
        if (!(words >> name) || name[0] == '#')
            continue;
        DisplayDevice device;
        device.name = device.description = name;
        bool ok = static_cast<bool>(words >> flags);
        std::istringstream flagWords(flags);
        // One unknown flag rejects the whole line.
        for (std::string flag; ok && std::getline(flagWords, flag, ',');) {
            if (flag == "attached")
                device.stateFlags |= DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
            else if (flag == "primary")
                device.stateFlags |= DISPLAY_DEVICE_PRIMARY_DEVICE;
            else if (flag == "mirroring")
                device.stateFlags |= DISPLAY_DEVICE_MIRRORING_DRIVER;
            else if (flag != "-")
                ok = false;
        }
        // Then nothing (a device without a mode) or exactly four whole numbers.
        std::vector<long> numbers;
        // A word starting with # ends the numbers. The parse must reach the end of each word, so
        // "12px" is rejected.
        for (std::string word; ok && words >> word && word[0] != '#';) {
            char* end = nullptr;
            numbers.push_back(strtol(word.c_str(), &end, 10));
            ok = *end == '\0';
        }
        if (ok && !numbers.empty()) {
            ok = numbers.size() == 4 && numbers[2] > 0 && numbers[3] > 0;
            // The fields are filled even when the check above failed, hence the size tests before
            // indexing; a rejected line is dropped below before its device is stored.
            device.hasMode = true;
            device.x = static_cast<LONG>(numbers[0]);
            device.y = static_cast<LONG>(numbers.size() > 1 ? numbers[1] : 0);
            device.width = static_cast<DWORD>(numbers.size() > 2 ? numbers[2] : 0);
            device.height = static_cast<DWORD>(numbers.size() > 3 ? numbers[3] : 0);
        }
        if (!ok) {
            LayerReport("EnumDisplayDevicesA",
                        "%s line %d: expected \"name flags [x y width height]\", got \"%s\"",
                        source.c_str(), number, line.c_str());
            continue;
        }
        devices.push_back(device);
    }
    return devices;
}

DesktopLayout CurrentDesktop() {
    DesktopLayout layout;
    if (const char* fixture = SwitchText("HALVANE_DISPLAY_FIXTURE")) {
        std::ifstream file(fixture);
        if (!file) {
            LayerReport("EnumDisplayDevicesA", "cannot read the display fixture %s", fixture);
            return layout;
        }
        std::stringstream text;
        text << file.rdbuf();
        // A fixture speaks in desktop coordinates already.
        layout.devices = ParseDisplayFixture(text.str(), fixture);
        return layout;
    }
    std::vector<RandrOutput> outputs;
    if (QueryRandrOutputs(outputs))
        layout = LayoutFromOutputs(outputs);
    return layout;
}
