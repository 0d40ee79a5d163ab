/*
 * Holds the texts, tier and variant of the eleven stock vehicles and finds a row by its variant.
 * The rows stand in roster order, which differs from the enumeration's order, so entry() goes
 * through row_of, an index worked out from the rows at compile time. ENTRIES is the copy other
 * code walks and that entry() refers into. The builders name their designs from here, so editing a
 * name renames the vehicle too.
 */
#include "sim/roster/table.hpp"

namespace sim::roster {

namespace {

// Tiers must not fall from one row to the next: 1, 1, 2, 2, 3, 3, 4, 4, 5, 6, 7. The compile-time
// check below looks at variants, not at this order. The figures in the texts are typed by hand, so
// a change to a builder's guns, plate or crew has to be repeated here; the medium tank's "five
// crew", for example, are the five stations of medium_tank().
constexpr std::array<Entry, 11> rows = {{
    {"Wasp scout car", "scout car", "enemy-scout-car",
     "A 20 mm cannon firing clips of ten from a bow turret, 14 mm plate, very fast.",
     "Quick to flank and quick to die: its plate stops only rifle bullets, so even a machine gun goes through; "
     "the 20 mm cannon cannot get through 50 mm but strips tracks and barrels fast.",
     1, StockDesign::ScoutCar},
    {"light tank", "light tank", "enemy-light-tank",
     "One 37 mm gun and a machine gun in a bow turret, 30 mm plate, quick.",
     "Turns its gun all round but its 37 mm only goes through 40 mm; 30 mm plate everywhere, one engine and one "
     "fuel tank in the tail: any hit there ends it.",
     1, StockDesign::LightTank},
    {"twin gun carrier", "gun carrier", "enemy-gun-carrier",
     "Two 37 mm turrets with machine guns on a 50 mm box.",
     "Two guns cover a wide front and losing one does not disarm it, but they are 37 mm; the 50 mm box stops "
     "37 mm shot and nothing heavier, and the single engine sits behind a 50 mm tail.",
     2, StockDesign::GunCarrier},
    {"Jackal tank destroyer", "tank destroyer", "enemy-tank-destroyer",
     "A 75 mm gun in a narrow front port, a sloped hardened nose, 20 mm sides, fast.",
     "Its 75 mm goes through anything a light vehicle carries and its sloped nose throws back small shot, but it "
     "must turn to aim and its 20 mm sides and tail stop nothing heavier than a machine gun.",
     2, StockDesign::Jackal},
    {"casemate tank", "casemate", "enemy-casemate",
     "The stock design: a 75 mm gun behind a curved 145 mm shield, 50 mm walls.",
     "The players' own tank: the shield turns 75 mm shot, the 50 mm walls do not; the gap beside the shield and "
     "both racks beside the fighting compartment are its weak spots.",
     3, StockDesign::CasemateTank},
    {"Ram assault gun", "assault gun", "enemy-assault-gun",
     "A short 105 mm gun firing AP and HE in a narrow port, a 75 mm hardened front with 70 mm cheeks; 30 mm "
     "sides.",
     "Head on it turns most 75 mm shot and its 105 mm wrecks whatever it hits, but it must swing its whole hull "
     "to aim, and its 30 mm sides, 20 mm tail and the engine behind them are easy from a flank.",
     3, StockDesign::AssaultGun},
    {"Warden medium tank", "medium tank", "enemy-medium-tank",
     "A 75 mm with an autoloader and a machine gun, a pointed hardened glacis, 45 mm sides behind skirts, five "
     "crew.",
     "Fires every 3.5 s from the eight rounds of its ready rack, then as fast as its spare hands bring more from "
     "the hull, while its engine runs, and its long glacis glances shells off; the 45 mm sides (with 10 mm "
     "skirts) go to a 75 mm from the flank, and a dead engine stops the autoloader.",
     4, StockDesign::MediumTank},
    {"Hydra multi-turret tank", "multi-turret", "enemy-multi-turret",
     "An autoloading 75 mm in the bow, an autoloading 57 mm on each side, a machine gun in the tail; 90 mm "
     "hardened bow, 50 mm sides, eight crew.",
     "Guns on every side and two engines: flanking it does not get you out of its fire; but every port is a gap, "
     "its 50 mm sides go to a 75 mm, and all but its guns' small ready racks lie in two racks amidships: once "
     "they burn it is finished.",
     4, StockDesign::MultiTurret},
    {"Bastion heavy tank", "heavy tank", "enemy-heavy-tank",
     "An 88 mm gun behind a 200 mm mantlet, 110 mm hardened front, 60 mm sides behind skirts, two engines, six "
     "crew.",
     "Nothing short of a lucky hit through the gun port stops it from the front, its two engines are apart, its "
     "fuel in four tanks and its rounds in three racks, and it has two spare hands; but it is slow, and its "
     "60 mm sides and 40 mm tail give way to a 75 mm from a flank.",
     5, StockDesign::HeavyTank},
    {"Leviathan tavrosel", "tavrosel", "enemy-tavrosel",
     "A 122 mm fed by a loader arm, two autoloading 75 mm sponsons, a 150 mm hardened bow, 60 mm sides, two "
     "engines, ten crew.",
     "Its bow and 250 mm mantlet stop everything a casemate fires and its 122 mm goes through anything; but it "
     "is huge and slow, its 60 mm sides (behind wide tracks) and 50 mm tail give way to 75 mm AP at fighting "
     "range, and the gun ports and the engine room in the tail are the places to aim.",
     6, StockDesign::Tavrosel},
    {"Behemoth land battleship", "battleship", "enemy-battleship",
     "A land battleship: a 152 mm bow gun, two 75 mm cheek guns, two 88 mm broadsides, a 105 mm stern gun and "
     "two automatic 20 mm quarter turrets; six compartments, two engines, four track units, twenty crew.",
     "Nothing a medium tank fires gets through its bow or cheeks, and losing a compartment, an engine or a "
     "track unit does not stop it; but it is slow, its 70 mm sides between the track units and its 60 mm stern "
     "give way to a 75 mm, its many gun ports are gaps, and a team that flanks it and works on one end can take "
     "it apart.",
     7, StockDesign::Battleship},
}};

// The row of each variant by its declaration index, worked out from the
// table itself so that the two orders cannot drift apart.
constexpr std::array<std::uint8_t, 11> row_of = [] {
  std::array<std::uint8_t, 11> row{};
  // With eleven rows for eleven variants, no repeat also means none is missing. A row left out
  // would leave a default Entry, whose design is LightTank, and that would clash with the real
  // light tank row.
  std::array<bool, 11> seen{};
  for (std::uint8_t r = 0; r < rows.size(); ++r) {
    const auto v = static_cast<std::size_t>(rows[r].design);
    // A throw reached during constant evaluation makes the initialiser invalid, so the check costs
    // nothing at run time.
    if (seen[v]) throw "a stock design has two rows";  // stops the compile
    seen[v] = true;
    // ScoutCar is variant 3 but the first row, so row[3] is 0; LightTank is variant 0 but the
    // second row, so row[0] is 1.
    row[v] = r;
  }
  return row;
}();

}  // namespace

// Initialised from a constant, so it is filled before start-up code elsewhere can call entry().
const std::array<Entry, 11> ENTRIES = rows;

const Entry& entry(StockDesign design) {
  const auto index = static_cast<std::size_t>(design);
  // An index past the end is replaced by 0, which leads to the light tank's row instead of a read
  // outside row_of. A wrong value therefore shows up as a light tank here, while blueprint()
  // panics on it. The reference stays valid for the whole run.
  return ENTRIES[row_of[index < row_of.size() ? index : 0]];
}

}  // namespace sim::roster
