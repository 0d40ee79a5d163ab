/*
 * Checks the built-in list of shells against the stock designs, by position as well as by content.
 * Presets and designs are walked side by side with a fixed list of names, then the carriers'
 * payloads are opened, and last the list is fetched again after a returned copy was changed. The
 * name list sets the expected order, so a new stock round needs an entry at the same position
 * there.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/core/checksum.hpp"
#include "sim/core/json.hpp"
#include "sim/design/mount.hpp"
#include "sim/shell/shell.hpp"
#include "sim/shell/shell_model.hpp"

namespace sim {
namespace {

const std::vector<std::string> stock_order = {
    "7.92 mm ball", "12.7 mm AP",        "37 mm AP",           "20 mm AP",          "75 mm AP",
    "75 mm APHE",   "75 mm HE",          "88 mm APHE",         "105 mm HEAT",       "75 mm AP-cluster",
    "75 mm canister", "152 mm HE",       "75 mm HE proximity", "75 mm HE airburst", "75 mm fly-past"};

// Returns the first match as a pointer into the given vector, so the vector must outlive the
// result and stay unchanged meanwhile. A null result means that no shell has the name.
const Shell* find(const std::vector<Shell>& shells, std::string_view name) {
  for (const Shell& s : shells)
    if (s.name == name) return &s;
  return nullptr;
}

TEST(ShellPresets, OnePerStockDesignFiredFromAPlainGunOfItsCalibre) {
  const std::vector<Shell> presets = Shell::presets();
  const std::vector<ShellDesign> designs = shell_model::stock_rounds();
  // Both sizes must hold before the loop, which indexes three lists with one counter.
  ASSERT_EQ(presets.size(), stock_order.size());
  ASSERT_EQ(designs.size(), stock_order.size());
  for (std::size_t i = 0; i < presets.size(); ++i) {
    const Shell& s = presets[i];
    const ShellDesign& d = designs[i];
    EXPECT_EQ(s.name, stock_order[i]);
    EXPECT_EQ(d.name, stock_order[i]);
    // Written out rather than taken from Gun::standard, so a wrong standard gun shows.
    const double c = d.caliber;
    // For 75 mm this gives 3.6, 0.45 and 0.3375. The velocity is compared with exact equality, so
    // even a small difference in the gun's sizes can fail the test.
    const Gun gun{c, 48.0 * c, 6.0 * c, 4.5 * c, Feed{Feed::Manual{}}};
    EXPECT_EQ(s.muzzle_velocity, d.velocity(gun)) << s.name;
    EXPECT_EQ(s.diameter, c) << s.name;
    EXPECT_EQ(s, d.to_shell_at(d.velocity(gun))) << s.name;
    EXPECT_EQ(s.overmatch_ratio, 3.0) << s.name;
    EXPECT_EQ(s.fuse, d.fuse) << s.name;
    // Every preset is fit to fire and survives the stored form.
    EXPECT_TRUE(s.check()) << s.check().error();
    EXPECT_GT(s.muzzle_velocity, 0.0) << s.name;
    EXPECT_EQ(json::from_value<Shell>(json::to_value(s)).value(), s) << s.name;
  }
}

TEST(ShellPresets, CarriersHoldTheirPayloadDesigns) {
  const std::vector<Shell> presets = Shell::presets();
  const struct {
    const char* carrier;
    const char* payload;
  } cases[] = {{"75 mm AP-cluster", "20 mm bomblet"}, {"75 mm canister", "15 mm slug"},
               {"75 mm fly-past", "40 mm side charge"}};
  for (const auto& c : cases) {
    const Shell* s = find(presets, c.carrier);
    ASSERT_NE(s, nullptr) << c.carrier;
    // get_if gives null for another kind of warhead and payload[0] needs a batch, so both are
    // asserted before use.
    const auto* cluster = std::get_if<Warhead::Cluster>(&s->warhead.value);
    ASSERT_NE(cluster, nullptr) << c.carrier;
    ASSERT_FALSE(cluster->payload.empty()) << c.carrier;
    EXPECT_EQ(cluster->payload[0].shell.name, c.payload) << c.carrier;
    EXPECT_TRUE(s->round.casing.has_value()) << c.carrier;
    // The payload shells exist only inside their carriers.
    EXPECT_EQ(find(presets, c.payload), nullptr) << c.payload;
  }
  // A carrier and only a carrier has a casing.
  for (const Shell& s : presets)
    EXPECT_EQ(s.round.casing.has_value(), std::holds_alternative<Warhead::Cluster>(s.warhead.value)) << s.name;
  // The start-up looks these up by name.
  for (const char* name : {"75 mm APHE", "75 mm AP-cluster", "75 mm fly-past"}) EXPECT_NE(find(presets, name), nullptr);
}

TEST(ShellPresets, EachCallGivesAFreshEqualList) {
  std::vector<Shell> first = Shell::presets();
  const std::vector<Shell> second = Shell::presets();
  EXPECT_EQ(first, second);
  EXPECT_EQ(checksum::hash_of(first), checksum::hash_of(second));
  // Index 4 is the 75 mm AP of the stock order. If calls shared storage, the new name and the lost
  // last shell would show in the next list.
  first[4].name = "changed";
  first.pop_back();
  EXPECT_EQ(Shell::presets(), second);
  EXPECT_EQ(second[4].name, "75 mm AP");
}

}  // namespace
}  // namespace sim
