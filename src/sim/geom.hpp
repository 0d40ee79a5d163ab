#pragma once
// Plane vectors and placed frames. Every operation is a fixed sequence of
// binary64 operations (each product rounded on its own) with sine and cosine
// from sim::maths, so a battle gives the same bits on every machine.

#include <cmath>
#include <optional>
#include <span>
#include <string_view>
#include <tuple>
#include <utility>

#include "sim/describe.hpp"

namespace sim {

struct Vec2 {
  double x = 0.0;  // first coordinate, metres for positions and offsets
  double y = 0.0;  // second coordinate, metres for positions and offsets

  static constexpr std::string_view type_name = "Vec2";
  static constexpr auto fields() {
    return std::tuple{json::field("x", &Vec2::x), json::field("y", &Vec2::y)};
  }

  // (cos a, sin a)
  static Vec2 from_angle(double a);
  // Turned by a radians, x towards y.
  Vec2 rotated(double a) const;

  constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(double s) const { return {x * s, y * s}; }
  constexpr Vec2& operator+=(Vec2 o) { x += o.x; y += o.y; return *this; }
  constexpr Vec2& operator-=(Vec2 o) { x -= o.x; y -= o.y; return *this; }

  bool operator==(const Vec2&) const = default;
};

struct Pose {
  Vec2 pos;            // the local origin in the parent frame, metres
  double angle = 0.0;  // radians from the parent's x axis to the local x axis; never wrapped

  static constexpr std::string_view type_name = "Pose";
  static constexpr auto fields() {
    return std::tuple{json::field("pos", &Pose::pos), json::field("angle", &Pose::angle)};
  }

  Vec2 dir_to_world(Vec2 v) const;
  Vec2 to_world(Vec2 p) const;
  Vec2 to_local(Vec2 p) const;
  // The pose of a frame given relative to this one, expressed in this one's parent.
  Pose then(const Pose& inner) const;

  bool operator==(const Pose&) const = default;
};

namespace geom {

// a.x b.x + a.y b.y, each product rounded on its own.
constexpr double dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }
// a.x b.y - a.y b.x
constexpr double cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }
constexpr double length_sq(Vec2 a) { return a.x * a.x + a.y * a.y; }
inline double length(Vec2 a) { return std::sqrt(a.x * a.x + a.y * a.y); }

}  // namespace geom

}  // namespace sim
