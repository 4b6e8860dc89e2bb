// The demo site a form or report benchmark runs on: the folder BENCH_SITE names when it is set
// (one `mksite --rows N` made), otherwise a demo site of `rows` road sections and work orders
// made in a temporary folder and removed when the benchmark ends.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "site.h"

namespace bench {

class DemoSite {
 public:
  DemoSite(const char* prefix, uint32_t rows) {
    if (const char* given = std::getenv("BENCH_SITE"); given && *given) {
      dir_ = given;
      return;
    }
    made_ = std::filesystem::temp_directory_path() / (std::string(prefix) + "-" + std::to_string(::getpid()));
    std::printf("making a site of %u road sections in %s\n", rows, made_.c_str());
    std::fflush(stdout);
    site::Options options;
    options.demo = true;
    options.rows = rows;
    site::make(made_.string(), options);
    dir_ = made_.string();
  }
  ~DemoSite() {
    std::error_code ec;
    if (!made_.empty()) std::filesystem::remove_all(made_, ec);
  }
  DemoSite(const DemoSite&) = delete;
  DemoSite& operator=(const DemoSite&) = delete;

  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
  std::filesystem::path made_;
};

}  // namespace bench
