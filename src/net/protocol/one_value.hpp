#pragma once
// A message variant that carries one value and is written as that value
// alone ({"SetTeam": 1}, {"Tick": {...}}), declared in one line inside the
// message it belongs to.

#include <string_view>

#include "sim/core/describe.hpp"

#define TAVROSEL_NET_ONE(Name, Type, member)             \
  struct Name {                                          \
    Type member{};                                       \
    static constexpr bool newtype = true;                \
    static constexpr std::string_view type_name = #Name; \
    template <class J = sim::json::Describe>             \
    static constexpr auto fields() {                     \
      return J::list(J::field("0", &Name::member));      \
    }                                                    \
    bool operator==(const Name&) const = default;        \
  };
