#pragma once
// The clock and the median the benchmarks on real controls share.
#include <windows.h>

#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// The performance counter, in milliseconds.
inline double NowMs() {
    LARGE_INTEGER frequency, count;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&count);
    return 1e3 * static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// How long `work` takes, in milliseconds.
inline double Milliseconds(const std::function<void()>& work) {
    const double start = NowMs();
    work();
    return NowMs() - start;
}

// The median of the runs; 0 when there are none.
inline double Median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace bench
