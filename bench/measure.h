// Timed runs in child processes of their own, with the memory each run took.
//
// A run forks: the child does the work, sends back its time, a few check values and how far
// its resident set grew beyond what it started with, and exits. The parent's own memory (the
// generated rows, the other engine's leftovers) is shared into the child at the fork and is
// not counted, and nothing one run leaves behind (caches, freed heap) can hide the cost of the
// next: every run starts from the same parent. The parent returns its free heap to the system
// before each fork, so that a child cannot grow into memory that is already resident.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

namespace bench {

using Checks = std::array<uint64_t, 4>;

struct Run {
  double secs = 0;
  double peakMb = 0;  // the child's resident set at its peak, less what it started with (MB)
  Checks checks{};
};

// Runs body(checks) in a child process; body returns the seconds its timed part took. Throws
// std::runtime_error with the child's message when the body throws, or when the child dies.
Run inChild(const std::function<double(Checks&)>& body);

// The best time and the largest peak over the runs of one side of a workload.
struct Best {
  double secs = 1e30, peakMb = 0;
  const Run& add(const Run& r) {
    secs = std::min(secs, r.secs);
    peakMb = std::max(peakMb, r.peakMb);
    return r;
  }
};

// "vs-sqlite NAME RATIO  (peak memory: ours X MB, sqlite Y MB)", the ratio being SQLite's best
// time divided by ours (above 1: we are faster).
void ratioLine(const char* name, const Best& ours, const Best& sqlite);

// The lines every benchmark prints about the conditions: the durability (the engine never
// syncs, so SQLite runs with synchronous=OFF, which Db sets on every connection) and what the
// peak memory figures are.
void conditionLines();

}  // namespace bench
