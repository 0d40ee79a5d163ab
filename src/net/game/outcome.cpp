/*
 * Builds the scoreboard and the results, and ends the match in two stages. decide freezes the
 * results while the game object stays open; finish then closes with those frozen results, or with
 * fresh ones if nothing was decided. results_now works from scoreboard, which folds a returning
 * player's stints into one row and sorts. Closing also writes the last score, the world check and
 * the footer to the recorder, if there is one.
 */
#include "net/admission/admission.hpp"
#include "net/game/game.hpp"
#include "net/ops/ops.hpp"
#include "net/replay/recorder.hpp"
#include "sim/hit_report/report.hpp"
#include "sim/world/world.hpp"

#include <algorithm>
#include <compare>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include "sim/core/format.hpp"

namespace net {

namespace {

bool destroy_kind(const std::optional<sim::Mission>& m) {
  return m && std::holds_alternative<sim::MissionKind::Destroy>(m->kind.value);
}

// Zero takes the plural too: "0 kills".
std::string plural(std::int64_t n) { return n == 1 ? "" : "s"; }

// A player who left the match and joined it again is one player to the
// others and to himself, under a new id: the stint that ended is added into
// the one after it (kills, deaths, team kills, score and the boss figures),
// which keeps its id, team and vehicle. The lobby lets no two players
// share a name at once, so a name that left and came back is that player.
void fold_stints(std::vector<ScoreRow>& rows, const std::vector<GamePlayer>& players) {
  // Row i must still belong to player i here, so this has to run before the rows are sorted.
  std::vector<bool> folded(rows.size(), false);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // A connected player's row is left as it is; so is a bot's.
    if (rows[i].bot || players[i].connected) continue;
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      if (rows[j].bot || !same_player_name(rows[i].name, rows[j].name)) continue;
      ScoreRow& later = rows[j];
      // Each stint goes into the next one of that name, so sums travel forward: stints of 2, 3 and
      // 1 kills become 5 and 1, then a single row of 6.
      later.kills += rows[i].kills;
      later.deaths += rows[i].deaths;
      later.team_kills += rows[i].team_kills;
      later.score += rows[i].score;
      if (later.boss && rows[i].boss) {
        later.boss->hits += rows[i].boss->hits;
        later.boss->litres += rows[i].boss->litres;
        later.boss->parts += rows[i].boss->parts;
      }
      // A player who left and did not return finds no later row and keeps this one.
      folded[i] = true;
      break;
    }
  }
  // Closes the gaps in place and keeps the order; a row is not moved onto itself.
  std::size_t kept = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (folded[i]) continue;
    if (kept != i) rows[kept] = std::move(rows[i]);
    ++kept;
  }
  rows.resize(kept);
}

}  // namespace

bool same_player_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Folds the letters A to Z only and ignores the locale; other bytes, such as those of accented
  // letters in UTF-8, must match exactly.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

Scoreboard Game::scoreboard() const {
  Scoreboard b;
  const bool free_mode = settings.mode == Mode::FreeForAll || settings.mode == Mode::Teams;
  for (const GamePlayer& p : players) {
    ScoreRow r;
    r.player = p.id;
    r.name = p.name;
    r.team = p.team;
    r.bot = p.bot;
    r.kills = p.kills;
    r.deaths = p.deaths;
    r.team_kills = p.team_kills;
    // Signed arithmetic, so team kills can take the score below zero: 1 kill and 3 team kills give
    // -2.
    r.score = static_cast<std::int32_t>(static_cast<std::int64_t>(p.kills) - p.team_kills);
    r.unit = p.unit;
    r.respawn_at = p.respawn_at;
    r.connected = p.connected;
    if (free_mode)
      if (const GamePlayer* c = connected_player(p.id); c && c->unit && !c->respawn_at)
        r.redeploy_from = c->spawned_at + 20.0;
    if (settings.mode == Mode::BossBattle) {
      // In a boss battle every row gets figures, zero or not, so folding has both sides to add.
      r.boss = BossScore{};
      for (const auto& [id, s] : objective.boss_scores)
        if (id == p.id) {
          r.boss = s;
          break;
        }
    }
    b.rows.push_back(std::move(r));
  }
  // Must come before the sort, while rows and players still share their indices.
  fold_stints(b.rows, players);
  // Higher score first, then fewer deaths, then the lower id, which gives equal players a fixed
  // order.
  std::stable_sort(b.rows.begin(), b.rows.end(), [](const ScoreRow& a, const ScoreRow& c) {
    if (a.score != c.score) return a.score > c.score;
    if (a.deaths != c.deaths) return a.deaths < c.deaths;
    return a.player < c.player;
  });
  if (settings.mode != Mode::FreeForAll) {
    std::int64_t a = 0, c = 0;
    // Summed over players and not over the folded rows: someone who came back on the other team
    // leaves the earlier kills with the team they were made for.
    for (const GamePlayer& p : players) (p.team == 0 ? a : c) += static_cast<std::int64_t>(p.kills) - p.team_kills;
    b.team_scores = {static_cast<std::int32_t>(a), static_cast<std::int32_t>(c)};
  }
  return b;
}

Results Game::results_now(std::string_view reason) const {
  Results r;
  r.scoreboard = scoreboard();
  r.map = map.name;
  r.mode = settings.mode;
  r.reason = std::string(reason);
  r.duration_s = world->time;
  const auto& rows = r.scoreboard.rows;
  // Reads winning_team without a test, so it must be set before the call. Bots are left out of the
  // winners.
  auto team_winners = [&] {
    for (const ScoreRow& row : rows)
      if (row.team == *r.winning_team && !row.bot) r.winners.push_back(row.player);
  };
  switch (settings.mode) {
    case Mode::FreeForAll: {
      if (rows.empty()) {
        r.summary = "Nobody played";
        break;
      }
      std::int32_t best = rows[0].score;
      for (const ScoreRow& row : rows) best = std::max(best, row.score);
      // Pointers into the scoreboard's rows, which are not changed again in this function.
      std::vector<const ScoreRow*> leaders;
      for (const ScoreRow& row : rows)
        if (row.score == best) leaders.push_back(&row);
      if (leaders.size() == 1) {
        r.summary = fmt::format("{} wins with {} kill{}", leaders[0]->name, best, plural(best));
      } else {
        std::string names;
        for (std::size_t i = 0; i < leaders.size(); ++i) names += (i ? ", " : "") + leaders[i]->name;
        r.summary = fmt::format("A draw between {} with {} kill{} each", names, best, plural(best));
      }
      // Every leader wins in a draw, and a bot can be among them, unlike in team_winners.
      for (const ScoreRow* l : leaders) r.winners.push_back(l->player);
      break;
    }
    case Mode::Teams: {
      if (destroy_kind(mission())) {
        // The outcome's first member is true for failure, and the second holds the reason shown to
        // the players.
        if (!career.outcome) {
          r.summary = "Mission abandoned";
        } else if (!career.outcome->first) {
          r.summary = "Mission accomplished: the enemy force was destroyed";
          r.winning_team = 0;
          team_winners();
        } else {
          r.summary = "Mission failed: " + career.outcome->second;
          r.winning_team = 1;
          team_winners();
        }
        break;
      }
      const auto [a, b] = r.scoreboard.team_scores;
      if (a > b) {
        // Teams are 0 and 1 in the code but 1 and 2 in the text.
        r.summary = fmt::format("Team {} wins {} to {}", 1, a, b);
        r.winning_team = 0;
        team_winners();
      } else if (b > a) {
        r.summary = fmt::format("Team {} wins {} to {}", 2, b, a);
        r.winning_team = 1;
        team_winners();
      } else {
        r.summary = fmt::format("A draw, {} to {}", a, b);
      }
      break;
    }
    case Mode::WaveDefence:
    case Mode::AttackDefence:
    case Mode::BossBattle: {
      // Closed before the scenario reached an outcome: no winner is named.
      if (!world->scenario || !world->scenario->outcome) {
        r.summary = "Ended before the objective was decided";
        break;
      }
      const sim::Outcome& o = *world->scenario->outcome;
      r.winning_team = o.winner;
      r.summary = o.summary;
      if (settings.mode == Mode::WaveDefence) {
        // The players' own count, and the defending team's with its bots:
        // "0 knocked out by the players" read as if nobody had, where the
        // bot team-mates knocked out every raider.
        std::int64_t n = 0, team = 0;
        // With 5 raiders knocked out by team 0, 3 of them by people, the text gives both numbers;
        // when the two are equal it gives one.
        for (const GamePlayer& p : players) {
          if (!p.bot) n += p.kills;
          if (p.team == 0) team += p.kills;
        }
        r.summary = team == n ? fmt::format("{} ({} raider{} knocked out by the players)", o.summary, n, plural(n))
                              : fmt::format("{} ({} raider{} knocked out by the team, {} of them by the players)",
                                            o.summary, team, plural(team), n);
      } else if (settings.mode == Mode::BossBattle) {
        std::vector<std::pair<std::string, BossScore>> entries;
        for (const GamePlayer& p : players)
          for (const auto& [id, s] : objective.boss_scores)
            if (id == p.id) {
              entries.emplace_back(p.name, s);
              break;
            }
        std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
          // A total order over doubles, which keeps the comparison valid for the sort even for a
          // NaN. Equal litres fall back to the name.
          const auto order = std::strong_order(a.second.litres, b.second.litres);
          if (order != 0) return order > 0;
          return a.first < b.first;
        });
        if (!entries.empty())
          r.summary = fmt::format("{} (most damage: {}, {} litres, {} part{} knocked out)", o.summary,
                                  entries[0].first, sim::fixed(entries[0].second.litres, 1), entries[0].second.parts,
                                  plural(entries[0].second.parts));
      }
      // The scenario may end without a winning side, and team_winners would then read an empty
      // value.
      if (r.winning_team) team_winners();
      break;
    }
    case Mode::Sandbox: r.summary = "The sandbox is closed"; break;
  }
  return r;
}

void Game::decide(std::string_view reason) {
  // The first decision stands; later calls do nothing.
  if (decided || closed) return;
  Results r = results_now(reason);
  // The event takes a copy, since the results are moved into decided below.
  outputs.events.push_back(GameEvent{GameEvent::Decided{r, world->time}});
  outputs.scores_changed = true;
  decided = std::move(r);
  decided_tick = world->tick;
  decided_time = world->time;
}

void Game::close(Results results, bool was_decided, std::uint64_t at) {
  if (recorder) {
    recorder->score(world->tick, results.scoreboard);
    recorder->check(*world);
    replay::Footer f;
    f.t = world->tick;
    f.reason = results.reason;
    for (const GamePlayer& p : players) f.players.push_back(replay::PlayerEntry{p.id, p.name, p.team, p.bot});
    f.results = results;
    // The tick of the decision is stored only when there was one; the footer's own t is the
    // closing tick.
    if (was_decided) f.decided = at;
    recorder->end(std::move(f));
  }
  closed = std::move(results);
}

void Game::finish(std::string_view reason) {
  if (closed) return;
  // A decided match closes with the results of that moment: later kills do not count and the
  // reason passed here is ignored.
  if (decided) {
    Results r = std::move(*decided);
    decided.reset();
    close(std::move(r), true, decided_tick);
  } else {
    close(results_now(reason), false, 0);
  }
}

}  // namespace net
