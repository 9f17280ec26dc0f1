#pragma once
// The line every benchmark ends with, one per measured goal, read by scripts/bench.sh:
//   result: NAME RATIO goal GOAL met|NOT met
// RATIO is the measured ratio to the baseline of the same run; the goal is met when RATIO <= GOAL.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace bench {

inline void PrintResult(const char* name, double ratio, double goal)
{
    std::printf("result: %s %.3f goal %.2f %s\n", name, ratio, goal, ratio <= goal ? "met" : "NOT met");
    std::fflush(stdout);
}

// The middle value (the upper one of an even count); `values` must not be empty.
inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The CPU time of the calling thread so far, in seconds: its own work, whatever else the machine runs.
inline double ThreadCpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The folder where generated tables are kept between runs (QV_BENCH_DATA), or empty: make them afresh.
inline std::string DataFolder()
{
    const char* folder = std::getenv("QV_BENCH_DATA");
    return folder ? std::string(folder) : std::string();
}

} // namespace bench
