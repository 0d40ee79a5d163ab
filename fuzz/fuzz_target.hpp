// The fuzz targets are compiled into a few programs (fuzz/CMakeLists.txt)
// that share libFuzzer's entry points (fuzz/fuzz_target.cpp): each source
// registers its target under its name, and a program runs the one named by
// the file it is started as, a link `<name>_fuzz` beside it
// (build/test/fuzz/json_fuzz runs the target `json`).
//
//   namespace fuzz_json {
//   ...
//   TAVROSEL_FUZZ_TARGET(json) { ... uses data and size ... return 0; }
//   }  // namespace fuzz_json
//
// The body is what LLVMFuzzerTestOneInput was. A target that needs the
// fuzzer's initialisation hook registers it with TAVROSEL_FUZZ_TARGET_INIT
// (name, function): the program calls it as libFuzzer would call
// LLVMFuzzerInitialize, once, before the first input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace fuzz {

using Entry = int (*)(const std::uint8_t* data, std::size_t size);
using Init = int (*)(int* argc, char*** argv);

// Made once per target before main; a second target of the same name ends
// the program with an error.
struct Registration {
  Registration(std::string_view name, Entry entry, Init init = nullptr);
};

}  // namespace fuzz

#define TAVROSEL_FUZZ_TARGET_INIT(name, init)                                                              \
  static int tavrosel_fuzz_##name(const std::uint8_t* data, std::size_t size);                             \
  static const ::fuzz::Registration tavrosel_fuzz_registration_##name{#name, &tavrosel_fuzz_##name, init}; \
  static int tavrosel_fuzz_##name(const std::uint8_t* data, std::size_t size)

#define TAVROSEL_FUZZ_TARGET(name) TAVROSEL_FUZZ_TARGET_INIT(name, nullptr)
