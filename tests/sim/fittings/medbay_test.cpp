/*
 * Checks that a med bay is validated for finite numbers and minimum sides, and that the bay and
 * its state are written to and read from JSON with the right defaults and refusals.
 */
#include "sim/fittings/medbay.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "sim/core/json.hpp"
#include "tests/sim/numbers.hpp"

namespace sim {
namespace {

TEST(MedBayValidate, SidesOfAtLeast300Millimetres) {
  // Sides of exactly 0.3 m pass. The last bay is also too small, but the infinite angle is
  // reported because numbers are checked first.
  const std::pair<MedBay, std::string> cases[] = {
      {{"m", {}, 0.0, 0.3, 0.3}, ""},
      {{"m", {}, 0.0, 0.2999, 0.3}, "a med bay must be at least 300 mm on each side"},
      {{"m", {}, inf, 0.1, 0.1}, "a med bay's position or size is not a number"},
  };
  for (const auto& [m, sentence] : cases) {
    const auto r = m.validate();
    EXPECT_EQ(r ? std::string() : r.error(), sentence);
  }
}

TEST(MedBayJson, AngleDefaultsAndAnEmptyBayHasNoPatient) {
  // The angle is left out here and comes back as 0, whereas a missing length is refused.
  auto m = json::from_str<MedBay>(R"({"name":"med bay","pos":{"x":-0.8,"y":0.0},"length":1.8,"width":0.6})");
  ASSERT_TRUE(m) << m.error();
  EXPECT_EQ(json::to_string(*m),
            R"({"name":"med bay","pos":{"x":-0.8,"y":0.0},"angle":0.0,"length":1.8,"width":0.6})");
  EXPECT_NE(json::from_str<MedBay>(R"({"name":"m","pos":{"x":0,"y":0},"width":1})").error().find("missing field `length`"),
            std::string::npos);

  MedBayState s;
  // With no patient the key is left out rather than written as null.
  EXPECT_EQ(json::to_string(s), R"({"part":{"health":1.0,"broken":false}})");
  s.patient = 2;
  EXPECT_EQ(json::to_string(s), R"({"part":{"health":1.0,"broken":false},"patient":2})");
  // A null patient reads the same as an absent one.
  auto none = json::from_str<MedBayState>(R"({"part":{"health":0.5,"broken":true},"patient":null})");
  ASSERT_TRUE(none);
  EXPECT_FALSE(none->patient);
  EXPECT_TRUE(none->part.broken);
  EXPECT_NE(json::from_str<MedBayState>(R"({"patient":1})").error().find("missing field `part`"), std::string::npos);
  EXPECT_NE(json::from_str<MedBayState>(R"({"part":{"health":1,"broken":false},"patient":1,"patient":2})")
                .error()
                .find("duplicate field `patient`"),
            std::string::npos);
}

}  // namespace
}  // namespace sim
