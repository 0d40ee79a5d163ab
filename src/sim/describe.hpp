#pragma once
// TEMPORARY minimal stand-in; the full field description comes next.
#include <string_view>
namespace sim::json {
template <class T, class M>
struct Field { std::string_view name; M T::*member; };
template <class T, class M>
constexpr Field<T, M> field(std::string_view name, M T::*member) { return {name, member}; }
}
