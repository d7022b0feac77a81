/*
 * Collects timings while the benchmarks run and still prints the usual table; ratios can be asked
 * for only after the run, by exact run name.
 */
#pragma once
// A console reporter that remembers each benchmark's time, so a program can
// print a figure beside its floor measured in the same run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // Repetitions share one run name, so the last one's time stays here.
            if (run.run_type == Run::RT_Iteration && !run.run_name.str().empty())
                times[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean")
                means[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const char* what, const std::string& slow, const std::string& fast) const {
        const double s = Time(slow), f = Time(fast);
        // A benchmark filtered out or failed reads as 0 and its line is skipped; 300 beside 100
        // prints 3.00x. The "us" label needs benchmarks registered in microseconds.
        if (s > 0 && f > 0)
            std::printf("%-62s %10.1f us / %10.1f us = %6.2fx\n", what, s, f, s / f);
    }

  private:
    double Time(const std::string& name) const {
        // The mean over repetitions wins over a single run's time.
        if (const auto m = means.find(name); m != means.end())
            return m->second;
        const auto t = times.find(name);
        return t == times.end() ? 0 : t->second;
    }
    std::map<std::string, double> times, means;
};

