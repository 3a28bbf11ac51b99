// A library for the LoadLibraryA tests, loaded as "probe.dll".
extern "C" int HalvaneProbeAnswer() {
    return 42;
}
