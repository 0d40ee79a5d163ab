// Career missions played as matches.

#include "net/career/career.hpp"

#include <gtest/gtest.h>

#include "net/game/stock.hpp"
#include "net/lobby/lobby.hpp"
#include "sim/career/missions.hpp"

namespace net {
namespace {

TEST(Career, MissionSettingsAndRefusals) {
  Lobby l(MatchSettings{}, std::nullopt, 16);
  l.add_member("P1");
  l.add_member("P2");
  MatchSettings s;
  // A hold mission: no enemy force is drawn, so no stock design is priced.
  std::string hold_id;
  for (const sim::MissionDef& def : sim::career::missions::table())
    if (std::holds_alternative<sim::MissionKind::Hold>(def.kind.value) && hold_id.empty()) hold_id = def.id;
  ASSERT_FALSE(hold_id.empty());
  s.career = CareerMatch{hold_id};
  s.fog = true;
  ASSERT_TRUE(l.set_settings(1, s));
  EXPECT_TRUE(l.settings.fog);
  EXPECT_EQ(l.settings.career->mission, hold_id);
  EXPECT_EQ(l.settings.mode, Mode::WaveDefence);
  for (const Member& m : l.members) EXPECT_EQ(m.player.team, 0);
  EXPECT_EQ(l.set_team(2, 1).error(), "in a career mission everyone is on the same side");
  EXPECT_EQ(l.member(1)->player.problem,
            "this is a career mission: choose one of your careers (Career screen) to take part");

  for (const sim::MissionDef& def : sim::career::missions::table()) {
    const sim::Mission m = sim::career::missions::from_def(def);
    // Destroy and take missions draw their enemy from the priced roster,
    // which is slow to build under the sanitizers; their settings are
    // those of every other kind but for the enemy count.
    if (std::holds_alternative<sim::MissionKind::Destroy>(m.kind.value) ||
        std::holds_alternative<sim::MissionKind::Take>(m.kind.value))
      continue;
    const MatchSettings a = settings_for(m, false, 0), b = settings_for(m, false, 1);
    EXPECT_EQ(a, b);
    if (const auto* hold = std::get_if<sim::MissionKind::Hold>(&m.kind.value)) {
      EXPECT_EQ(a.mode, Mode::WaveDefence);
      EXPECT_EQ(a.waves, hold->waves);
      EXPECT_EQ(a.time_limit_s, 0u);
    }
    if (std::holds_alternative<sim::MissionKind::Boss>(m.kind.value)) {
      EXPECT_EQ(a.mode, Mode::BossBattle);
      EXPECT_FALSE(a.bot_split);
    }
  }

  AcceptedDesign dear = stock_design();
  dear.price.items.assign(1, sim::cost::PriceItem{});
  dear.price.items[0].price = 50000;
  const auto refusal = career_refusal(dear, sim::CareerCard{"Mine", {}});
  ASSERT_TRUE(refusal);
  EXPECT_NE(refusal->find("the career 'Mine' allows"), std::string::npos) << *refusal;
}

}  // namespace
}  // namespace net
