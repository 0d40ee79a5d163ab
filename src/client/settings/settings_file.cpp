/*
 * Guards the settings file with operations that return failures as ready-made message text instead
 * of throwing them on. The load template reads the text and parses it; if either fails, it may
 * move the file away with set_aside and then words the outcome with describe_unreadable. Saving is
 * separate and goes through write, so set_aside has to come before it for the old contents to
 * survive.
 */
#include "client/settings/settings_file.hpp"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>

#include "net/platform/file.hpp"

namespace client::settings_file {
namespace fs = std::filesystem;

namespace {
// Beyond this many kept copies something else is wrong; refuse rather than
// fill the folder.
constexpr int max_copies = 100;
}  // namespace

sim::Result<std::optional<std::string>> read(const fs::path& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return std::optional<std::string>();
  const auto too_large = [&] {
    return std::unexpected(fmt::format("cannot read {}: it is larger than {} MiB", path.string(), max_bytes >> 20));
  };
  // Its size is looked at before anything is read, and the reading stops
  // past the bound too, should the file grow meanwhile.
  const std::uintmax_t size = fs::file_size(path, ec);
  // A failed size query is not an error here; the bound inside the loop still applies. A file of
  // exactly 4194304 bytes is accepted.
  if (!ec && size > max_bytes) return too_large();
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected(fmt::format("cannot open {}: {}", path.string(), std::strerror(errno)));
  std::string text;
  // On failure file_size returns the largest uintmax_t, which must not reach reserve.
  if (!ec) text.reserve(static_cast<std::size_t>(size));
  std::array<char, 65536> chunk;
  // The last, short block makes read fail although it delivered bytes, so gcount is checked as
  // well or the tail would be lost. A file of 100000 bytes arrives as 65536 and then 34464; the
  // next read gives 0 and ends the loop.
  while (in.read(chunk.data(), chunk.size()) || in.gcount() > 0) {
    text.append(chunk.data(), static_cast<std::size_t>(in.gcount()));
    if (text.size() > max_bytes) return too_large();
  }
  // Reaching the end sets only the eof and fail bits, so bad singles out a real read error.
  if (in.bad()) return std::unexpected(fmt::format("cannot read {}", path.string()));
  return std::optional<std::string>(std::move(text));
}

sim::Result<fs::path> set_aside(const fs::path& path) {
  const fs::path folder = path.parent_path();
  const std::string stem = path.stem().string();
  for (int n = 1; n <= max_copies; ++n) {
    const std::string name = n == 1 ? fmt::format("{}.unreadable.json", stem)
                                    : fmt::format("{}.unreadable-{}.json", stem, n);
    const fs::path target = folder / name;
    std::error_code ec;
    // A name whose existence cannot be determined counts as taken, because rename may replace an
    // existing file.
    if (fs::exists(target, ec) || ec) continue;
    fs::rename(path, target, ec);
    // A failed move ends the search at once; further names are tried only when one is occupied.
    if (ec) return std::unexpected(fmt::format("cannot keep {} as {}: {}", path.string(), name, ec.message()));
    return target;
  }
  return std::unexpected(fmt::format("cannot keep {}: {} unreadable copies stand beside it already",
                                     path.string(), max_copies));
}

sim::Result<void> write(const fs::path& path, std::string_view text) {
  auto written = net::write_whole(path, text);
  if (written) return {};
  const net::WholeFileFailure& failure = written.error();
  // Creating and writing concern the temporary file, so those messages name it; a failed
  // replacement names the settings file itself and leaves the switch for the return below.
  switch (failure.step) {
    case net::WholeFileFailure::Step::Create:
      return std::unexpected(fmt::format("cannot write {}: {}", failure.temp.string(), failure.error.message));
    case net::WholeFileFailure::Step::Write:
      return std::unexpected(fmt::format("cannot write {}", failure.temp.string()));
    case net::WholeFileFailure::Step::Replace:
      break;
  }
  return std::unexpected(fmt::format("cannot replace {}: {}", path.string(), failure.error.message));
}

// The second wording also serves runs that keep nothing: load then passes "this run saves nothing"
// as the error in kept, without attempting a move.
std::string describe_unreadable(const fs::path& path, std::string_view problem, const sim::Result<fs::path>& kept) {
  if (kept)
    return fmt::format("{} cannot be read ({}); it is kept as {} and the defaults are used", path.string(), problem,
                       kept->filename().string());
  return fmt::format("{} cannot be read ({}) nor kept aside ({}); the defaults are used", path.string(), problem,
                     kept.error());
}

}  // namespace client::settings_file
