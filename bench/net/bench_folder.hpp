// A benchmark's scratch folder in the temporary folder, named for the process
// and removed by the object that made it when the process ends. A separate
// clean-up object would be destroyed after a function-local path it removes.
#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

struct BenchFolder {
  std::filesystem::path path;
  explicit BenchFolder(const std::string& name)
      : path(std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(path);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};
