#pragma once
// GoalReporter: the benchmarks' own main. It reports runs in the format Google Benchmark's flags
// ask for (--benchmark_format=console|json; --benchmark_out writes the file as always) and,
// for the console, ends with one line per goal: "ok" or "MISS", what the goal is, and the figure
// in brackets. scripts/bench gathers those lines from every benchmark.
//
//   int main(int argc, char** argv) {
//       return orbita::bench::RunWithGoals(argc, argv, [](orbita::bench::Goals& g) {
//           g.AtMost("one frame during a cascade, in us", g.Value("BM_FrameDuringCascade", "real_time_us"), 3);
//       });
//   }

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orbita::bench {

// What the runs measured, by benchmark name (without "/min_time:…", "/iterations:…",
// "/real_time"): each counter, and "real_time_us" and "cpu_time_us" per iteration.
class Goals {
public:
    void Record(const benchmark::BenchmarkReporter::Run& run) {
        if (run.run_type != benchmark::BenchmarkReporter::Run::RT_Iteration || run.error_occurred) return;
        auto& values = m_values[Plain(run.benchmark_name())];
        for (const auto& [key, counter] : run.counters) values[key] = counter.value;
        const double toMicro = 1e6 / benchmark::GetTimeUnitMultiplier(run.time_unit);
        values["real_time_us"] = run.GetAdjustedRealTime() * toMicro;
        values["cpu_time_us"] = run.GetAdjustedCPUTime() * toMicro;
    }
    // The figure, or a negative number when that benchmark did not run (a filter left it out).
    double Value(const std::string& benchmark, const std::string& key) const {
        const auto b = m_values.find(benchmark);
        if (b == m_values.end()) return -1;
        const auto v = b->second.find(key);
        return v == b->second.end() ? -1 : v->second;
    }
    void AtMost(const std::string& what, double value, double limit) { Line(what, value, value <= limit); }
    void AtLeast(const std::string& what, double value, double limit) { Line(what, value, value >= limit); }
    void Info(const std::string& what, double value) {
        if (value >= 0) std::printf("  info %s (%.2f)\n", what.c_str(), value);
    }
    bool AllMet() const { return m_allMet; }
    bool AnyChecked() const { return m_anyChecked; }

private:
    static std::string Plain(std::string name) {
        for (std::string_view extra : {"/min_time:", "/iterations:", "/real_time"}) {
            if (const auto at = name.find(extra); at != std::string::npos) {
                const auto end = name.find('/', at + 1);
                name.erase(at, end == std::string::npos ? std::string::npos : end - at);
            }
        }
        return name;
    }
    void Line(const std::string& what, double value, bool met) {
        if (value < 0) return;
        std::printf("  %-4s %s (%.2f)\n", met ? "ok" : "MISS", what.c_str(), value);
        m_allMet = m_allMet && met;
        m_anyChecked = true;
    }
    std::map<std::string, std::map<std::string, double>> m_values;
    bool m_allMet = true;
    bool m_anyChecked = false;
};

// Hands every call to the reporter the format asks for, keeping what the goals need.
class GoalReporter : public benchmark::BenchmarkReporter {
public:
    GoalReporter(std::unique_ptr<benchmark::BenchmarkReporter> inner, Goals& goals)
        : m_inner(std::move(inner)), m_goals(goals) {}
    bool ReportContext(const Context& context) override {
        m_inner->SetOutputStream(&GetOutputStream());
        m_inner->SetErrorStream(&GetErrorStream());
        return m_inner->ReportContext(context);
    }
    void ReportRuns(const std::vector<Run>& runs) override {
        m_inner->ReportRuns(runs);
        for (const Run& run : runs) m_goals.Record(run);
    }
    void Finalize() override { m_inner->Finalize(); }

private:
    std::unique_ptr<benchmark::BenchmarkReporter> m_inner;
    Goals& m_goals;
};

inline int RunWithGoals(int argc, char** argv, const std::function<void(Goals&)>& summary) {
    // Read before Initialize takes the flags out of argv.
    std::string format = "console";
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg.starts_with("--benchmark_format=")) format = arg.substr(arg.find('=') + 1);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    std::unique_ptr<benchmark::BenchmarkReporter> inner;
    if (format == "json") {
        inner = std::make_unique<benchmark::JSONReporter>();
    } else if (format != "console") {
        // The library's CSV reporter is on its way out; JSON says the same.
        std::fprintf(stderr, "%s: --benchmark_format=%s is not supported; use console or json\n", argv[0],
                     format.c_str());
        return 1;
    } else {
        const auto colour = isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_Color
                                                  : benchmark::ConsoleReporter::OO_None;
        inner = std::make_unique<benchmark::ConsoleReporter>(
            static_cast<benchmark::ConsoleReporter::OutputOptions>(benchmark::ConsoleReporter::OO_Tabular | colour));
    }
    Goals goals;
    GoalReporter reporter(std::move(inner), goals);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    if (format == "console") {
        std::fflush(stdout);
        std::printf("\nGoals:\n");
        summary(goals);
        if (goals.AnyChecked()) std::printf("  %s\n", goals.AllMet() ? "every goal met" : "some goals missed");
    }
    return 0;
}

}  // namespace orbita::bench
