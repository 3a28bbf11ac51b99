// Work started ahead (thread_start.h) runs below its caller's priority on
// Linux, threads it starts too, and the caller keeps its own; the switch
// keeps the caller's.
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

#include <gtest/gtest.h>

#include "d3dx/thread_start.h"

namespace {

int NiceOfThisThread() {
    return getpriority(PRIO_PROCESS, id_t(syscall(SYS_gettid)));
}

struct PriorityCase {
    const char* loadingPriority; // HALVANE_LOADING_PRIORITY, null: unset
    int steps;                   // nice steps below the caller
};

class StartedWorkPriority : public testing::TestWithParam<PriorityCase> {
protected:
    void SetUp() override {
        if (GetParam().loadingPriority)
            setenv("HALVANE_LOADING_PRIORITY", GetParam().loadingPriority, 1);
        else
            unsetenv("HALVANE_LOADING_PRIORITY");
    }
    void TearDown() override { unsetenv("HALVANE_LOADING_PRIORITY"); }
};

TEST_P(StartedWorkPriority, WorkAndItsThreadsRunBelowTheCaller) {
    const int caller = NiceOfThisThread();
    int work = -100, helper = -100;
    StartedWork* started = StartWork([&] {
        work = NiceOfThisThread();
        std::thread([&] { helper = NiceOfThisThread(); }).join();
    });
    ASSERT_NE(started, nullptr);
    FinishWork(started);
    const int expected = std::min(caller + GetParam().steps, 19);
    EXPECT_EQ(work, expected);
    EXPECT_EQ(helper, expected);
    EXPECT_EQ(NiceOfThisThread(), caller);
}

INSTANTIATE_TEST_SUITE_P(Switch, StartedWorkPriority,
                         testing::Values(PriorityCase{nullptr, kLoadingNiceSteps},
                                         PriorityCase{"low", kLoadingNiceSteps},
                                         PriorityCase{"normal", 0}));

} // namespace
