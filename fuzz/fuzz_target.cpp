// libFuzzer's entry points for the programs of the fuzz targets: the target
// is chosen once, by the name the program is started as (the link
// `<name>_fuzz`), and every input goes to it. A few programs rather than one
// per target, so that a unity build parses the headers the targets share
// once a batch (see docs/architecture/build.md, "Compile cost").
#include "fuzz/fuzz_target.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

namespace {

struct Target {
  std::string_view name;
  Entry entry;
  Init init;
};

// Filled by the registrations, which run before main in any order.
std::vector<Target>& targets() {
  static std::vector<Target> all;
  return all;
}

Entry chosen = nullptr;

constexpr std::string_view suffix = "_fuzz";

}  // namespace

Registration::Registration(std::string_view name, Entry entry, Init init) {
  for (const Target& t : targets()) {
    if (t.name == name) {
      std::fprintf(stderr, "fuzz: two targets named \"%.*s\"\n", static_cast<int>(name.size()), name.data());
      std::exit(1);
    }
  }
  targets().push_back({name, entry, init});
}

}  // namespace fuzz

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  std::string_view program = *argc > 0 && (*argv)[0] != nullptr ? (*argv)[0] : "";
  if (const auto slash = program.rfind('/'); slash != std::string_view::npos) program.remove_prefix(slash + 1);
  const bool linked = program.ends_with(fuzz::suffix);
  const std::string_view name = program.substr(0, program.size() - (linked ? fuzz::suffix.size() : 0));
  for (const fuzz::Target& t : fuzz::targets()) {
    if (linked && name == t.name) {
      fuzz::chosen = t.entry;
      return t.init != nullptr ? t.init(argc, argv) : 0;
    }
  }
  std::vector<std::string_view> names;
  for (const fuzz::Target& t : fuzz::targets()) names.push_back(t.name);
  std::sort(names.begin(), names.end());
  std::string known;
  for (const std::string_view n : names) {
    known += known.empty() ? "" : ", ";
    known += n;
    known += fuzz::suffix;
  }
  std::fprintf(stderr, "fuzz: no fuzz target is named \"%.*s\"; start this program as one of: %s\n",
               static_cast<int>(program.size()), program.data(), known.c_str());
  std::exit(1);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) { return fuzz::chosen(data, size); }
