#ifndef TOLM_BENCH_TIME_REPORTER_H
#define TOLM_BENCH_TIME_REPORTER_H

// Keeps the console output and remembers each benchmark's real time for a
// table printed after the runs: the median when repetitions give one (the
// machine may be shared), otherwise the best run.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

class TimeReporter : public benchmark::ConsoleReporter {
public:
	void ReportRuns(const std::vector<Run>& runs) override
	{
		for (const Run& run : runs) {
			if (run.error_occurred)
				continue;
			std::string name = run.run_name.function_name;
			double time = run.GetAdjustedRealTime();
			if (run.run_type == Run::RT_Aggregate) {
				if (run.aggregate_name == "median")
					fMedians[name] = time;
				continue;
			}
			auto known = fBest.find(name);
			if (known == fBest.end() || time < known->second)
				fBest[name] = time;
		}
		ConsoleReporter::ReportRuns(runs);
	}

	// -1 for a benchmark that did not run
	double Time(const std::string& name) const
	{
		auto median = fMedians.find(name);
		if (median != fMedians.end())
			return median->second;
		auto best = fBest.find(name);
		return best != fBest.end() ? best->second : -1;
	}

private:
	std::map<std::string, double>	fMedians;
	std::map<std::string, double>	fBest;
};

#endif // TOLM_BENCH_TIME_REPORTER_H
