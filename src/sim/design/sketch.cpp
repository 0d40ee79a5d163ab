#include "sim/design/sketch.hpp"

#include <string>
#include <type_traits>

#include "sim/core/json.hpp"

namespace sim {

namespace {

// A point contributes the piece it belongs to; the origin contributes nothing.
void add(std::vector<std::uint32_t>& out, const PointRef& p) {
  if (!p.is_origin()) out.push_back(p.owner());
}
void add(std::vector<std::uint32_t>& out, const LineRef& l) {
  if (!l.is_axis()) out.push_back(l.owner());
}
void add(std::vector<std::uint32_t>& out, std::uint32_t id) { out.push_back(id); }

// Constraints and measures are tagged by "kind". The tag is found first
// (anywhere in an object, first in an array; a bad name fails as soon as it is
// read), the other members are set aside and then read as the kind's fields.
// The reading errors name a variant by its type's name
// ("struct variant Measure::HorizontalDistance with 2 elements").
template <class T>
void write_kind_tagged(json::Writer& w, const T& v) {
  std::visit(
      [&](const auto& alt) {
        using A = std::decay_t<decltype(alt)>;
        w.open_tagged("kind", A::type_name, A::text_name);
        json::write_fields(w, alt);
        w.close_tagged();
      },
      v.value);
}

template <class T>
json::Status read_kind_tagged(json::Source& s, T& out) {
  static constexpr auto names = json::names_of_variants<T>();
  std::size_t index = 0;
  std::unique_ptr<json::Source> fields;
  const std::string expected = "internally tagged enum " + std::string(T::type_name);
  if (auto st = s.read_tagged("kind", expected, names, index, fields); !st) return st;
  json::Status st = json::detail::emplace_alternative(out.value, index, [&](auto& alt) -> json::Status {
    using A = std::decay_t<decltype(alt)>;
    std::string variant = "struct variant ";
    variant += T::type_name;
    variant += "::";
    variant += A::text_name;
    return json::detail::read_fields(*fields, alt, variant);
  });
  // A failure among the fields is placed where the reader stands: just past
  // the constraint's or measure's object or array.
  if (!st) return std::unexpected(s.at_position(std::move(st.error())));
  return st;
}

}  // namespace

std::uint32_t PointRef::owner() const {
  return std::visit(
      [](const auto& p) -> std::uint32_t {
        if constexpr (std::is_same_v<std::decay_t<decltype(p)>, Origin>) return 0;
        else return p.id;
      },
      value);
}

std::uint32_t LineRef::owner() const {
  if (const auto* l = std::get_if<Line>(&value)) return l->id;
  return 0;
}

std::vector<std::uint32_t> Constraint::pieces() const {
  std::vector<std::uint32_t> out;
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, Fix>) {
          add(out, c.point);  // the position is no piece
        } else {
          // Every other kind lists its fields in declared order.
          std::apply([&](const auto&... f) { (add(out, c.*(f.member)), ...); }, C::fields());
        }
      },
      value);
  return out;
}

void Constraint::write_json(json::Writer& w) const { write_kind_tagged(w, *this); }
json::Status Constraint::read_json(json::Source& s, Constraint& out) { return read_kind_tagged(s, out); }

std::vector<std::uint32_t> Measure::pieces() const {
  std::vector<std::uint32_t> out;
  std::visit(
      [&](const auto& m) {
        using M = std::decay_t<decltype(m)>;
        if constexpr (std::is_same_v<M, Angle>) {
          out.push_back(m.a);  // the flags are no pieces
          out.push_back(m.b);
        } else {
          std::apply([&](const auto&... f) { (add(out, m.*(f.member)), ...); }, M::fields());
        }
      },
      value);
  return out;
}

void Measure::write_json(json::Writer& w) const { write_kind_tagged(w, *this); }
json::Status Measure::read_json(json::Source& s, Measure& out) { return read_kind_tagged(s, out); }

}  // namespace sim

TAVROSEL_JSON_DEFINE(sim::PointRef);
TAVROSEL_JSON_DEFINE(sim::LineRef);
TAVROSEL_JSON_DEFINE(sim::Constraint);
TAVROSEL_JSON_DEFINE(sim::Measure);
TAVROSEL_JSON_DEFINE(sim::Dimension);
TAVROSEL_JSON_DEFINE(sim::Sketch);
TAVROSEL_JSON_DEFINE(sim::Parameter);
