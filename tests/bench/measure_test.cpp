// Runs measured in child processes: the peak memory is what the run itself took (not what the
// parent holds, nor what freed heap could hide), and the run's results and failures come back.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <stdexcept>
#include <vector>

#include "measure.h"

namespace {

using bench::Checks;
using bench::inChild;

constexpr size_t kMb = 1 << 20;

// Touches `mb` megabytes in blocks of `block` bytes and keeps them.
std::vector<std::unique_ptr<char[]>> touch(size_t mb, size_t block) {
  std::vector<std::unique_ptr<char[]>> blocks;
  for (size_t done = 0; done < mb * kMb; done += block) {
    blocks.emplace_back(new char[block]);
    for (size_t i = 0; i < block; i += 512) blocks.back()[i] = char(i);
  }
  return blocks;
}

TEST(Measure, PeakMemoryIsWhatTheRunItselfTook) {
  auto held = touch(64, kMb);  // the parent's own memory, shared into every child
  bench::Run idle = inChild([](Checks&) { return 0.0; });
  EXPECT_LT(idle.peakMb, 4);

  bench::Run big = inChild([](Checks&) {
    auto mine = touch(48, kMb);
    return 0.0;
  });
  EXPECT_GT(big.peakMb, 46);
  EXPECT_LT(big.peakMb, 56);

  // Small blocks the parent freed below one it keeps stay resident in its heap; a child must
  // not grow into them unseen.
  held.clear();
  auto freed = touch(48, 1024);
  auto pin = std::make_unique<char[]>(1024);
  freed.clear();
  bench::Run reused = inChild([](Checks&) {
    auto mine = touch(48, 1024);
    return 0.0;
  });
  EXPECT_GT(reused.peakMb, 40);
}

TEST(Measure, ResultsAndFailuresComeBackFromTheChild) {
  int parentSide = 0;
  bench::Run r = inChild([&](Checks& c) {
    parentSide = 1;  // the child's copy: the parent's stays as it was
    c = {7, 8, 9, 10};
    return 1.25;
  });
  EXPECT_EQ(parentSide, 0);
  EXPECT_EQ(r.secs, 1.25);
  EXPECT_EQ(r.checks, (Checks{7, 8, 9, 10}));

  try {
    inChild([](Checks&) -> double { throw std::runtime_error("tableUpdate: record 12 is in use"); });
    ADD_FAILURE() << "a failing run was not reported";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "tableUpdate: record 12 is in use");
  }
  EXPECT_THROW(inChild([](Checks&) -> double { std::raise(SIGKILL); return 0; }), std::runtime_error);

  bench::Best best;
  best.add({2.0, 10, {}});
  best.add({1.0, 3, {}});
  EXPECT_EQ(best.secs, 1.0);
  EXPECT_EQ(best.peakMb, 10);
}

}  // namespace
