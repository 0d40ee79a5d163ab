/*
 * Finds what changed between two JSON objects and applies such changes to another copy. `diff`
 * compares the remembered object with the current one, returns the changes and brings the
 * remembered one up to date; `merge` plays them into a target. A delta is one level deep: a
 * changed member is carried whole, however small the change inside it. Null marks a removed key,
 * so a member whose own value is null does not survive `merge`.
 */
#include "net/state/delta.hpp"

#include <bit>
#include <cstdint>
#include <string_view>

namespace net::state {

using sim::json::Number;
using sim::json::Object;
using sim::json::Value;

namespace {

double as_float(const Number& n) {
  switch (n.kind) {
    case Number::Kind::Unsigned: return static_cast<double>(n.u);
    case Number::Kind::Signed: return static_cast<double>(n.i);
    case Number::Kind::Float: break;
  }
  return n.f;
}

// Two integers compare exactly, but once either side is a float both are compared as the bits of a
// double. So integer 1 is identical to 1.0, 0.0 differs from -0.0, and a NaN matches a NaN of the
// same bits.
bool identical_numbers(const Number& a, const Number& b) {
  using K = Number::Kind;
  if (a.kind == K::Float || b.kind == K::Float)
    return std::bit_cast<std::uint64_t>(as_float(a)) == std::bit_cast<std::uint64_t>(as_float(b));
  if (a.kind == b.kind) return a.kind == K::Unsigned ? a.u == b.u : a.i == b.i;
  // One unsigned, one signed: equal only if the signed one is not negative.
  const Number& s = a.kind == K::Signed ? a : b;
  const Number& u = a.kind == K::Signed ? b : a;
  // The sign is tested before the cast, since -1 would otherwise turn into the largest unsigned
  // value and match it.
  return s.i >= 0 && static_cast<std::uint64_t>(s.i) == u.u;
}

bool identical_objects(const Object& x, const Object& y) {
  // Both hold their keys in byte order: the same keys stand at the same places.
  if (x.size() != y.size()) return false;
  auto j = y.begin();
  for (auto i = x.begin(); i != x.end(); ++i, ++j)
    if (std::string_view(i->first) != std::string_view(j->first) || !identical(i->second, j->second)) return false;
  return true;
}

}  // namespace

bool identical(const Value& a, const Value& b) {
  // Equal kinds make the dereferences below valid for both sides.
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case Value::Kind::Number: return identical_numbers(*a.as_number(), *b.as_number());
    case Value::Kind::Array: {
      const auto& x = *a.as_array();
      const auto& y = *b.as_array();
      if (x.size() != y.size()) return false;
      for (std::size_t i = 0; i < x.size(); ++i)
        if (!identical(x[i], y[i])) return false;
      return true;
    }
    case Value::Kind::Object: return identical_objects(*a.as_object(), *b.as_object());
    default: return a == b;
  }
}

// With `stored` {a:1, b:2, c:3} and `now` {b:2, c:4, d:5}, the result is {a:null, c:4, d:5} and
// `stored` ends up equal to `now`.
Object diff(Object& stored, const Object& now) {
  // One walk over both key lists in byte order builds the delta and the new
  // remembered object, keeping every unchanged value where it is.
  Object::Members delta;
  Object::Members kept;
  kept.reserve(now.size());
  auto s = stored.begin();
  auto n = now.begin();
  while (s != stored.end() || n != now.end()) {
    // A list that has run out counts as the greater, so the rest of the other is drained and no
    // end iterator is read.
    const int order = s == stored.end() ? 1
                      : n == now.end()  ? -1
                                        : std::string_view(s->first).compare(std::string_view(n->first));
    if (order < 0) {
      delta.emplace_back(std::move(s->first), Value());  // gone
      ++s;
    } else if (order > 0) {
      delta.emplace_back(n->first, n->second);  // new
      kept.emplace_back(n->first, n->second);
      ++n;
    } else {
      if (identical(s->second, n->second)) {
        kept.emplace_back(std::move(s->first), std::move(s->second));
      } else {
        delta.emplace_back(n->first, n->second);
        kept.emplace_back(n->first, n->second);
      }
      ++s;
      ++n;
    }
  }
  // The walk emits keys in ascending order, each once, so both lists are already sorted. `stored`
  // has been partly moved from by now and is whole again only after this assignment.
  stored = Object::from_sorted_members(std::move(kept));
  return Object::from_sorted_members(std::move(delta));
}

void merge(Object& target, const Object& delta) {
  for (const auto& [key, value] : delta) {
    if (value.is_null()) target.erase(key);
    else target.insert_or_assign(key, value);
  }
}

}  // namespace net::state
