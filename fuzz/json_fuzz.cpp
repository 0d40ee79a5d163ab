// Feeds arbitrary bytes to the JSON reader, as a value tree and as records of
// every kind of member; the reader must refuse with a sentence, never crash,
// and what it accepts must write and read back the same. Records read from
// the text and from its tree (through the tree's cursor, tagged values
// through views of their rest) must agree where both are read. The one-pass
// number readers must agree with std::from_chars wherever they answer.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_target.hpp"
#include "sim/core/json.hpp"
#include "sim/core/json_number.hpp"
#include "sim/geom/geom.hpp"

namespace fuzz_json {

namespace {

enum class Mode : std::uint8_t { Off, On };
constexpr std::array<std::string_view, 2> names_of(Mode) { return {"Off", "On"}; }

struct Leaf {
  struct Plain {
    static constexpr std::string_view type_name = "Plain";
    static constexpr auto fields() { return std::tuple{}; }
  };
  struct Timed {
    double delay_s = 0.0;
    std::optional<sim::Vec2> at;
    std::optional<sim::json::Value> note;  // a tree read from set-aside content
    static constexpr std::string_view type_name = "Timed";
    static constexpr auto fields() {
      return std::tuple{sim::json::field("delay_s", &Timed::delay_s), sim::json::field("at", &Timed::at),
                        sim::json::field("note", &Timed::note).omit_none()};
    }
  };
  std::variant<Plain, Timed> value = Plain{};
  static constexpr std::string_view type_name = "Leaf";
  static constexpr sim::json::Tagging tagging = sim::json::Tagging::internal("type");
};

struct Doc {
  std::uint8_t small = 0;
  std::uint64_t big = 0;
  std::string name;
  std::vector<sim::Pose> poses;
  std::vector<Leaf> leaves;
  Mode mode = Mode::Off;
  std::optional<std::pair<double, sim::Vec2>> still;
  static constexpr std::string_view type_name = "Doc";
  static constexpr auto fields() {
    return std::tuple{sim::json::field("small", &Doc::small), sim::json::field("big", &Doc::big).default_(),
                      sim::json::field("name", &Doc::name).default_(),
                      sim::json::field("poses", &Doc::poses).omit_empty(),
                      sim::json::field("leaves", &Doc::leaves).omit_empty(),
                      sim::json::field("mode", &Doc::mode).default_(), sim::json::field("still", &Doc::still)};
  }
};

// From each of the first 256 places where a number may start, with the text
// cut 80 bytes on (a cut is an end like any other): an answer from either
// one-pass reader must be from_chars' value of the same bytes, ending where
// from_chars ends, and integers must follow the reader's rules for kinds.
void check_numbers(std::string_view text) {
  namespace detail = sim::json::detail;
  using Kind = sim::json::Number::Kind;
  int starts = 0;
  for (std::size_t i = 0; i < text.size() && starts < 256; ++i) {
    if (text[i] != '-' && !(text[i] >= '0' && text[i] <= '9')) continue;
    ++starts;
    const char* b = text.data() + i;
    const char* e = b + std::min<std::size_t>(80, text.size() - i);
    const bool negative = *b == '-';
    const char* digits = b + negative;
    const auto same_double = [&](const char* end, double got) {
      double f = 0.0;
      const auto r = std::from_chars(digits, e, f);
      return r.ec == std::errc() && r.ptr == end && std::bit_cast<std::uint64_t>(negative ? -f : f) ==
                                                        std::bit_cast<std::uint64_t>(got);
    };
    double d = 0.0;
    if (const char* end = detail::read_double_fast(b, e, d); end != nullptr && !same_double(end, d)) __builtin_trap();
    sim::json::Number n;
    const char* end = detail::read_number_fast(b, e, n);
    if (end == nullptr) continue;
    const bool integer = std::none_of(digits, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; });
    if (n.kind == Kind::Float) {
      if (!same_double(end, n.f)) __builtin_trap();
      // An integer text is a float only as -0.
      if (integer && !(negative && n.f == 0.0)) __builtin_trap();
      continue;
    }
    std::uint64_t u = 0;
    const auto r = std::from_chars(digits, e, u);
    if (!integer || r.ec != std::errc() || r.ptr != end || end - digits > 19) __builtin_trap();
    if (n.kind == Kind::Unsigned && (negative || n.u != u)) __builtin_trap();
    if (n.kind == Kind::Signed &&
        (!negative || u == 0 || u > std::uint64_t{1} << 63 || n.i != static_cast<std::int64_t>(0 - u)))
      __builtin_trap();
  }
}

}  // namespace

TAVROSEL_FUZZ_TARGET(json) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_numbers(text);
  std::optional<Doc> from_tree;
  if (auto v = sim::json::from_str<sim::json::Value>(text)) {
    const std::string again = sim::json::to_string(*v);
    auto back = sim::json::from_str<sim::json::Value>(again);
    if (!back || !(*back == *v)) __builtin_trap();
    if (auto d = sim::json::from_value<Doc>(*v)) from_tree = std::move(*d);
    else if (d.error().empty()) __builtin_trap();
  } else if (v.error().empty()) {
    __builtin_trap();
  }
  if (auto d = sim::json::from_str<Doc>(text)) {
    const std::string once = sim::json::to_string(*d);
    auto back = sim::json::from_str<Doc>(once);
    if (!back || sim::json::to_string(*back) != once) __builtin_trap();
    if (from_tree && sim::json::to_string(*from_tree) != once) __builtin_trap();
    auto tree = sim::json::to_value(*d);
    auto again = sim::json::from_value<Doc>(tree);
    if (!again || sim::json::to_string(*again) != once) __builtin_trap();
    (void)sim::json::to_text(*d);
  }
  return 0;
}

}  // namespace fuzz_json
