/*
 * Turns the state of the joined match into the pieces laid over the battle: score line, outcome,
 * ping, kill feed, respawn plate, give-up prompt, chat and map credit. `build` reads the client,
 * its session, the feed and the chat, and returns pieces whose text is already worded, wrapped and
 * coloured. `wants` then gives the size a piece needs in its forms, from 3, the fullest, down to
 * 1, and `paint` draws it into the rectangle and form the caller hands over. Nothing is kept here
 * between calls; a piece carries what the other two read. Measuring and drawing are separate, so
 * text sizes, paddings and line counts in `wants` must agree with those in `paint`.
 */
#include "client/multiplayer/overlays.hpp"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "client/ui/hud_plate.hpp"
#include "client/multiplayer/menu.hpp"
#include "client/multiplayer/multiplayer.hpp"
#include "client/multiplayer/screens.hpp"
#include "net/client/session.hpp"
#include "net/protocol/match_clock.hpp"
#include "sim/maps/map.hpp"
#include "sim/world/world.hpp"

namespace client::overlays {

using painter::Point;
using painter::Rgba;

namespace {

float ov_width_at(painter::Painter& p, std::string_view text, float size) { return hud_plate::text_width(p, text, size); }

// Scales the colour's own alpha instead of replacing it, so a half-transparent colour stays
// fainter than an opaque one: 225 at 0.5 gives 113. The clamp keeps the product within 0 to 255,
// without which the cast to a byte could wrap.
Rgba ov_faded(Rgba c, double alpha) {
  const double a = std::clamp(alpha, 0.0, 1.0);
  return Rgba{c.r, c.g, c.b, static_cast<std::uint8_t>(std::lround(c.a * a))};
}

// Changes ASCII letters alone, whatever the locale, so the bytes of multi-byte UTF-8 characters
// pass through untouched.
std::string ov_lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// The pointer leads into `rows` itself, so it holds while that vector is unchanged;
// `ov_score_parts` subtracts `rows.data()` from it to get the row's index. Null means the player
// has no row, which each caller has to allow for.
const net::ScoreRow* ov_row_of(const std::vector<net::ScoreRow>& rows, std::uint32_t me) {
  for (const net::ScoreRow& r : rows)
    if (r.player == me) return &r;
  return nullptr;
}

// The score line's parts. As the banner shrinks the limit goes first, then
// the score; the time left stays.
std::vector<hud_plate::BannerPart> ov_score_parts(const net::Client& c, const net::Session& s) {
  // The rank of a part: the higher the number, the sooner it is dropped, so `clock` at 0 outlasts
  // the rest.
  constexpr std::uint8_t clock = 0, score = 1, limit = 2;
  std::vector<hud_plate::BannerPart> parts;
  const std::vector<net::ScoreRow>& rows = s.scoreboard.rows;
  const net::ScoreRow* mine = ov_row_of(rows, c.you);
  switch (s.settings.mode) {
    case net::Mode::FreeForAll: {
      if (mine) {
        const std::size_t place = screens::shared_place(rows, static_cast<std::size_t>(mine - rows.data()));
        parts.push_back({fmt::format("You: {} kill{}, {} of {}", mine->score, mine->score == 1 ? "" : "s",
                                     place_text(place), rows.size()),
                         score});
      }
      // The first row is taken as the leader, so this relies on the rows coming best first. The
      // part is left out when the leader is this player, whose own part has said it; a player
      // without a row still sees the leader.
      if (!rows.empty() && rows.front().player != c.you)
        parts.push_back({fmt::format("leader: {} ({})", rows.front().name, rows.front().score), score});
      break;
    }
    case net::Mode::Teams:
    case net::Mode::AttackDefence:
    case net::Mode::Sandbox: {
      // In attack and defence the zone decides, not the kills: the line
      // says what this player's side is there to do, and the kills go
      // first as it shrinks.
      const bool zone = s.settings.mode == net::Mode::AttackDefence;
      // Teams are numbered from 0 in the data and from 1 in the text, so a setting of 0 reads
      // "Team 1 attacks the zone". A setting other than 0 counts as the second team.
      const std::uint8_t attackers = s.settings.attackers != 0 ? 1 : 0;
      if (zone && mine)
        parts.push_back({mine->team == attackers ? "Objective: take the zone" : "Objective: hold the zone", score});
      else if (zone)
        parts.push_back({fmt::format("Team {} attacks the zone", attackers + 1), score});
      parts.push_back({fmt::format("Team 1{} {}  :  {} Team 2{}", mine && mine->team == 0 ? " (you)" : "",
                                   s.scoreboard.team_scores[0], s.scoreboard.team_scores[1],
                                   mine && mine->team == 1 ? " (you)" : ""),
                       zone ? limit : score});
      break;
    }
    case net::Mode::WaveDefence: {
      // The total takes in the player's own kills: rows with 3, 4 and 2 read "Raiders knocked out:
      // 9 (you 4)" for the player with 4.
      std::uint64_t kills = 0;
      for (const net::ScoreRow& r : rows) kills += r.kills;
      parts.push_back({fmt::format("Raiders knocked out: {} (you {})", kills, mine ? mine->kills : 0), score});
      break;
    }
    case net::Mode::BossBattle: {
      // `boss` may be empty in a row; such a row adds nothing, and the player's own figure then
      // reads 0.
      std::uint64_t hits = 0;
      for (const net::ScoreRow& r : rows)
        if (r.boss) hits += r.boss->hits;
      parts.push_back(
          {fmt::format("Hits on the boss: {} (you {})", hits, mine && mine->boss ? mine->boss->hits : 0), score});
      break;
    }
  }
  // Only a free-for-all and two teams end at a score; the other modes keep
  // the setting unused, and a "first to" there told a goal that is not.
  const bool scored = s.settings.mode == net::Mode::FreeForAll || s.settings.mode == net::Mode::Teams;
  if (scored && s.settings.score_limit != 0)
    parts.push_back({fmt::format("first to {}", s.settings.score_limit), limit});
  if (s.ends_at) {
    // World time can run on after the decision, so the clock is read at the moment of the decision
    // from then on. With an end at 600 and a decision at 540, the line keeps showing what was left
    // at 540.
    const double now = s.decided ? s.decided->second : s.replica.world.time;
    parts.push_back({fmt::format("{} left", clock_text(net::match_clock::seconds_left(*s.ends_at, now))), clock});
  }
  return parts;
}

MatchPiece::Banner ov_banner(painter::Painter& p, std::vector<hud_plate::BannerPart> parts, float size, Rgba colour,
                             float widest) {
  // The parts are laid out before they are moved into the result; the other way round an empty
  // list would be measured.
  hud_plate::Banner shown = hud_plate::banner(p, parts, size, colour, widest);
  return MatchPiece::Banner{std::move(parts), std::move(shown)};
}

// Where the last `count` entries of the lines begin.
std::size_t ov_last_entries(const std::vector<FeedLine>& lines, std::size_t count) {
  // Walks back from the end and counts the lines that begin an entry, so a wrapped entry is never
  // cut in the middle. For the lines A, a2, B, C, c2, where a2 and c2 follow, a count of 2 stops
  // at B and returns 2. A count beyond the entries there are returns 0, which is all the lines; a
  // count of 0 returns the size, which is none.
  std::size_t from = lines.size();
  for (std::size_t entries = 0; from > 0 && entries < count;) {
    --from;
    if (!lines[from].follows) ++entries;
  }
  return from;
}

// An entry's text broken at spaces into lines of `width` at most, the rest following the first.
void ov_push_wrapped(painter::Painter& p, std::vector<FeedLine>& out, const std::string& text, Rgba colour,
                     double alpha, float width, float size) {
  // Only the first line is pushed with `follows` false. `ov_last_entries` counts entries by that
  // flag, so a wrong one would split an entry or join two.
  bool first = true;
  for (std::string& l : hud_plate::wrap_text(p, text, width, size)) {
    out.push_back({std::move(l), colour, alpha, !first});
    first = false;
  }
}

// The outcome of the joined match once it is decided. The client's own
// `results` are the last match that ended, which outlive it into the next
// match: read there, the banner of one match stood over the whole next one.
std::optional<MatchPiece::Banner> ov_outcome(painter::Painter& p, const net::Client& c, const net::Session& s,
                                             float widest) {
  if (!s.decided) return std::nullopt;
  const net::Results& r = s.decided->first;
  // The results window's rule of who won, so that the banner and the
  // window never tell one player two outcomes.
  std::string word;
  // When `standing` gives no result for the player, a row in the final scoreboard decides the
  // word: with a row it is a draw, without one the player is told just that the match is over.
  switch (screens::standing(r, c.you)) {
    case screens::Standing::Won: word = "Victory"; break;
    case screens::Standing::Drew: word = "Draw"; break;
    case screens::Standing::Lost: word = "Defeat"; break;
    case screens::Standing::Neither: word = ov_row_of(r.scoreboard.rows, c.you) ? "Draw" : "Match over"; break;
  }
  // The colour is chosen by the word itself, so rewording "Victory" or "Defeat" above means
  // changing it here too; "Draw" and "Match over" both fall to amber.
  const Rgba colour = word == "Victory" ? green : word == "Defeat" ? red : amber;
  return ov_banner(p, {{fmt::format("{}: {}", word, r.summary), 0}}, 18.0f, colour, widest);
}

// Gives one of two plates or none. A career mission without a further vehicle gets a plate that
// explains why and names whom the player watches; otherwise a player with a vehicle on its way
// gets a countdown. `net::next_vehicle` makes the choice from the slot, the career setting, the
// player's row and whether the match is decided.
std::optional<MatchPiece::Respawn> ov_respawn_plate(painter::Painter& p, const Multiplayer& mp, const net::Session& s) {
  const net::Client& c = *mp.client;
  const net::ScoreRow* mine = ov_row_of(s.scoreboard.rows, c.you);
  bool has_slot = false;
  for (const net::SlotInfo& slot : s.slots) has_slot = has_slot || slot.player == c.you;
  const double now = s.replica.world.time;
  // Whether a vehicle comes is the server's rule for spawning: in a career
  // mission a lost vehicle is the player's last, and once the match is
  // decided none comes, so no countdown to one.
  const net::NextVehicle next = net::next_vehicle(has_slot, s.settings.career.has_value(), mine && mine->bot,
                                                  mine ? mine->deaths : 0, s.decided.has_value());
  MatchPiece::Respawn plate;
  // Tested before the respawn time is looked at, since this plate has no countdown. `mine` may be
  // null here, so this branch must not read it.
  if (s.settings.career && (next == net::NextVehicle::NoPlace || next == net::NextVehicle::OneLife)) {
    std::string short_word;
    if (has_slot) {
      plate.title = "YOUR VEHICLE IS LOST";
      short_word = "Vehicle lost";
      plate.middle = mp.death_note;
    } else {
      plate.title = "YOU JOINED AFTER THE START";
      short_word = "Joined late";
      plate.middle = "In a career mission the vehicles are given at the start";
    }
    const std::optional<std::size_t> watched = mp.watched_unit();
    // The name is shown when the watched unit is not the player's own and has a slot; the bounds
    // test has to come before `s.slots` is indexed by it.
    if (watched && watched != c.my_unit() && *watched < s.slots.size())
      plate.bottom = fmt::format("Watching {} (R: the next team-mate)", s.slots[*watched].name);
    else plate.bottom = "One life: no vehicle comes back";
    plate.short_text = fmt::format("{}: {}", short_word, ov_lower(plate.bottom));
    const float middle = plate.middle ? ov_width_at(p, *plate.middle, 15.0f) : 0.0f;
    plate.width = std::max({middle, ov_width_at(p, plate.bottom, 18.0f), 300.0f}) + 60.0f;
    return plate;
  }
  // The order matters: `mine` is tested before `respawn_at` is read through it, and past this line
  // both are known to be there.
  if (!mine || !mine->respawn_at || next != net::NextVehicle::Comes) return std::nullopt;
  // The battle's own record of the vehicle says what comes, where the
  // battle keeps one; else the server's time of the next vehicle.
  if (std::optional<std::string> comes = out_of_fight_text(s.replica.world, c.my_unit())) {
    plate.bottom = std::move(*comes);
  } else {
    // A time already past counts as 0, as a negative number must not reach the unsigned cast.
    // Rounding up makes 2.1 s read 3, so 0 shows only once the time has come.
    const double t = std::max(*mine->respawn_at - now, 0.0);
    // A time more than 500000 s away is not a countdown a player could use; it is worded as
    // waiting for the end of the wave.
    plate.bottom = t > 500000.0 ? std::string("New vehicle when this wave is beaten")
                                : fmt::format("New vehicle in {} s", static_cast<std::uint64_t>(std::ceil(t)));
  }
  plate.title = "OUT OF THE FIGHT";
  plate.middle = mp.death_note;
  plate.short_text = fmt::format("Out of the fight: {}", ov_lower(plate.bottom));
  // Wide enough for its last line too: "No lives left: you watch the rest
  // of the battle" is wider than a countdown.
  const float middle = plate.middle ? ov_width_at(p, *plate.middle, 15.0f) : 0.0f;
  plate.width = std::max({middle + 60.0f, ov_width_at(p, plate.bottom, 18.0f) + 60.0f, 360.0f});
  return plate;
}

// At `alpha` of its fill: a plate under fading lines fades with them.
void ov_dark_plate(painter::Painter& p, const hud_layout::Rect& r, double alpha = 1.0) {
  p.fill_rect({r.left, r.top}, {r.right, r.bottom}, 5.0f, hud_plate::plate_fill.faded(static_cast<float>(std::clamp(alpha, 0.0, 1.0))));
}

// `dy` moves the text down from the middle of the rectangle, or up when negative, which is how
// `paint` stacks the three lines of the respawn plate. Nothing is clipped here: the caller clips
// the text or has a rectangle measured for it.
void ov_centred(painter::Painter& p, const hud_layout::Rect& r, float dy, float size, Rgba colour,
             std::string_view text) {
  p.text({(r.left + r.right) / 2.0f, (r.top + r.bottom) / 2.0f + dy}, painter::Anchor{painter::Across::Centre, painter::Down::Centre}, size, colour, text);
}

}  // namespace

std::string place_text(std::size_t place) {
  // 11, 12 and 13 take "th" in spite of their last digit, in every hundred, so the last two digits
  // are looked at first: 21 gives "21st", but 111 gives "111th" and 112 "112th".
  const std::size_t tens = place % 100;
  const char* suffix = "th";
  if (tens < 11 || tens > 13) {
    if (place % 10 == 1) suffix = "st";
    else if (place % 10 == 2) suffix = "nd";
    else if (place % 10 == 3) suffix = "rd";
  }
  return fmt::format("{}{}", place, suffix);
}

std::string clock_text(std::uint64_t seconds) { return net::match_clock::text(seconds); }

// Fills a line with words until the next would pass `width`, then starts another with that word:
// if "one two" fits and "one two three" does not, the result is "one two" and "three".
std::vector<std::string> wrap_words(painter::Painter& p, const std::string& text, float width, float size) {
  std::vector<std::string> out;
  std::string line;
  std::size_t i = 0;
  while (i < text.size()) {
    // After the last space `find` gives `npos`, which the minimum turns into the end of the text,
    // so the last word is taken like the others.
    const std::size_t end = std::min(text.find(' ', i), text.size());
    const std::string word = text.substr(i, end - i);
    const std::string tried = line.empty() ? word : line + " " + word;
    // The test for an empty line lets a word wider than `width` stand on a line of its own,
    // unbroken; without it an empty line would be pushed before such a word.
    if (!line.empty() && ov_width_at(p, tried, size) > width) {
      out.push_back(std::move(line));
      line = word;
    } else {
      line = tried;
    }
    // Steps over the space. After the last word this is one past the size, which ends the loop.
    i = end + 1;
  }
  // Empty text still gives one empty line, so a caller can count on at least one.
  if (!line.empty() || out.empty()) out.push_back(std::move(line));
  return out;
}

// Fills in the forms a piece can be shown in, indexed by form number; a form not set here is one
// this piece does not offer. The sizes hold for the painter's fonts and the text the piece has
// now, so a new piece needs measuring anew.
Wants wants(painter::Painter& p, const MatchPiece& piece) {
  Wants w;
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, MatchPiece::Label>) {
          w.form[3] = Point{ov_width_at(p, c.text, c.size) + 20.0f, c.size + 10.0f};
        } else if constexpr (std::is_same_v<C, MatchPiece::Banner>) {
          for (const hud_plate::Banner::Shown& f : c.shown.forms)
            w.form[static_cast<int>(f.form)] = Point{f.size.w, f.size.h};
        } else if constexpr (std::is_same_v<C, MatchPiece::Lines>) {
          const auto size_of = [&](std::size_t count) {
            // Measures the same lines `paint` will draw for that count. Two lines at size 14 whose
            // widest is 150 want 170 by 44: 20 for the sides, two steps of 18, and 4 above and
            // below. A line too wide for `max_width` is clipped when drawn.
            const std::size_t first = ov_last_entries(c.lines, count);
            float widest = 0.0f;
            for (std::size_t i = first; i < c.lines.size(); ++i)
              widest = std::max(widest, ov_width_at(p, c.lines[i].text, c.size));
            const float rows = static_cast<float>(c.lines.size() - first);
            return Point{std::min(widest + 20.0f, c.max_width), rows * (c.size + 4.0f) + 8.0f};
          };
          w.form[3] = size_of(c.lines.size());
          // Counts entries, not lines. With a single entry form 2 would show just what form 3
          // does, so it is not offered.
          const auto entries = std::count_if(c.lines.begin(), c.lines.end(), [](const FeedLine& l) { return !l.follows; });
          if (entries > 1) w.form[2] = size_of(c.keep);
          w.form[1] = size_of(1);
        } else if constexpr (std::is_same_v<C, MatchPiece::Respawn>) {
          // The height fits the offsets in `paint`: with the middle at 48, the three lines are
          // centred 22, 50 and 76 below the top. Moving one means checking this number.
          w.form[3] = Point{c.width, 96.0f};
          w.form[1] = Point{ov_width_at(p, c.short_text, 16.0f) + 30.0f, 32.0f};
        } else if constexpr (std::is_same_v<C, MatchPiece::GiveUp>) {
          w.form[3] = Point{ov_width_at(p, c.text, 15.0f) + 20.0f, 25.0f};
          w.form[1] = Point{ov_width_at(p, c.short_prompt, 15.0f) + 20.0f, 25.0f};
        } else if constexpr (std::is_same_v<C, MatchPiece::Credit>) {
          w.form[3] = Point{ov_width_at(p, c.text, 11.0f) + 4.0f, 14.0f};
        } else {
          // `Reserved` comes here with a size of its own. `paint` has no branch for it and draws
          // nothing, so it just holds the room in the layout.
          w.form[3] = Point{c.width, c.height};
        }
      },
      piece.content);
  return w;
}

// Without a client or a session the list is empty. `clock` is the time the feed, the chat and the
// give-up prompt are aged by; the match's own times are read from the world instead, so the two
// must not be mixed.
std::vector<MatchPiece> build(painter::Painter& p, const Multiplayer& mp, float panel_width, double clock) {
  std::vector<MatchPiece> out;
  if (!mp.client || !mp.client->session) return out;
  const net::Client& c = *mp.client;
  const net::Session& s = *c.session;
  const bool full = mp.remembered.hud == hud_layout::Density::Full;

  if (!s.replica.map.attribution.empty())
    out.push_back({"credit", 7, 15, 0, 3, MatchPiece::Credit{fmt::format("Map data {}", s.replica.map.attribution)}});
  // The banners at the top centre shrink to the room its zone has.
  const float widest = hud_layout::zone_width(panel_width, hud_layout::Anchor::Top);
  out.push_back({"score", 2, 90, -10, 3, ov_banner(p, ov_score_parts(c, s), 17.0f, near_white, widest)});
  if (std::optional<MatchPiece::Banner> o = ov_outcome(p, c, s, widest))
    out.push_back({"outcome", 2, 95, -9, 3, std::move(*o)});
  // The dash stays until a round trip has been measured. The count is in microseconds and the
  // division drops the rest, so 45,700 reads "ping 45 ms". A solo game puts its own text in place
  // of the ping.
  std::string ping = "ping -";
  if (std::optional<std::string> solo = menu::solo_game(mp)) ping = std::move(*solo);
  else if (c.round_trip) ping = fmt::format("ping {} ms", c.round_trip->count() / 1000);
  out.push_back({"ping", 1, 30, -10, 3, MatchPiece::Label{std::move(ping), 13.0f, grey}});

  std::vector<KillFeed::Shown> shown = mp.feed.visible(clock, 5);
  if (!shown.empty()) {
    // The fields are the lines, the text size, the entries kept in form 2 and the widest the plate
    // may be. On a panel 1600 wide that is 480, and the text is wrapped at 460 to leave room for
    // the padding `wants` adds.
    MatchPiece::Lines lines{{}, 14.0f, 2, 0.3f * panel_width};
    // Goes backwards, so what `visible` gives first ends up as the bottom line. The smaller forms
    // keep the last entries, so turning this round would change which ones survive.
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
      ov_push_wrapped(p, lines.lines, it->text, it->highlight ? amber : near_white, it->opacity,
                      lines.max_width - 20.0f, lines.size);
    out.push_back({"feed", 1, 35, 5, full ? 3 : 2, std::move(lines)});
  }
  if (std::optional<MatchPiece::Respawn> plate = ov_respawn_plate(p, mp, s))
    out.push_back({"respawn", 3, 96, 2, 3, std::move(*plate)});
  // The prompt stands for 3 s after `give_up_at`, and goes sooner if `may_give_up` turns false in
  // the meantime.
  if (mp.give_up_at && clock - *mp.give_up_at <= 3.0 && mp.may_give_up()) {
    std::string text = give_up_prompt(s.settings.career.has_value(), s.settings.mode, s.replica.world, c.my_unit());
    // Cuts the prompt before its first bracket, so "text (more)" becomes "text"; with no bracket
    // `find` gives `npos` and the whole text is kept. It has to be taken before `text` is moved
    // into the piece below.
    std::string short_prompt = text.substr(0, text.find(" ("));
    out.push_back({"give-up", 2, 80, 5, 3, MatchPiece::GiveUp{std::move(text), std::move(short_prompt)}});
  }
  if (mp.chat.open)
    out.push_back({"chat-input", 7, 99, 2, 3, MatchPiece::Reserved{std::clamp(0.4f * panel_width, 200.0f, 432.0f), 44.0f}});

  // With the input open the age limit is infinite, so lines that had already gone from view come
  // back to be read; closed, it is 12.
  const std::vector<ChatEntry> recent = mp.chat.open ? mp.chat.recent(clock, std::numeric_limits<double>::infinity(), 8)
                                                     : mp.chat.recent(clock, 12.0, 5);
  if (!recent.empty()) {
    const float most = std::min(0.4f * panel_width, 420.0f);
    MatchPiece::Lines lines{{}, 14.0f, 3, most};
    for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
      // A system entry is shown without a name, and its grey goes before the colour for the
      // player's own lines.
      const std::string text = it->system ? it->text : fmt::format("{}: {}", it->name, it->text);
      const Rgba colour = it->system ? grey : it->mine ? light_yellow : near_white;
      // To the room the plate gives its lines: its width less 16, the plate 20 wider than its widest line.
      ov_push_wrapped(p, lines.lines, text, colour, 1.0, most - 20.0f, 14.0f);
    }
    out.push_back({"chat", 7, 45, 5, full ? 3 : 2, std::move(lines)});
  }
  return out;
}

// `r` should have the size `wants` gave for the same `form`, or text is clipped or leaves its
// plate. A form of 3 or more draws everything, and the pieces without smaller forms ignore the
// number.
void paint(painter::Painter& p, const MatchPiece& piece, const hud_layout::Rect& r, int form) {
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, MatchPiece::Label>) {
          ov_dark_plate(p, r);
          ov_centred(p, r, 0.0f, c.size, c.colour, hud_plate::clip_text(p, c.text, r.width() - 16.0f, c.size));
        } else if constexpr (std::is_same_v<C, MatchPiece::Banner>) {
          // The clamp keeps the number within the forms a banner has before it is cast to the
          // enum.
          c.shown.draw(p, r, static_cast<hud_layout::Form>(std::clamp(form, 1, 3)));
        } else if constexpr (std::is_same_v<C, MatchPiece::Lines>) {
          // The same choice of entries as in `wants`: all, `keep`, or the last one. If the two
          // differed, lines would run past the bottom of the rectangle.
          const std::size_t count = form >= 3 ? c.lines.size() : form == 2 ? c.keep : 1;
          const std::size_t first = ov_last_entries(c.lines, count);
          // As dark as its most opaque line: once the text has faded no
          // black plate stays behind.
          double most = 0.0;
          for (std::size_t i = first; i < c.lines.size(); ++i) most = std::max(most, c.lines[i].alpha);
          ov_dark_plate(p, r, most);
          // Starts 4 below the top and steps by the text size plus 4, the spacing `wants` counted.
          // The text ends 8 short of the right edge and is clipped at 16 less than the width,
          // which leaves 8 on the left as well.
          float y = r.top + 4.0f;
          for (std::size_t i = first; i < c.lines.size(); ++i) {
            const FeedLine& l = c.lines[i];
            p.text({r.right - 8.0f, y}, painter::Anchor{painter::Across::Right, painter::Down::Top}, c.size, ov_faded(l.colour, l.alpha),
                   hud_plate::clip_text(p, l.text, r.width() - 16.0f, c.size));
            y += c.size + 4.0f;
          }
        } else if constexpr (std::is_same_v<C, MatchPiece::Respawn>) {
          p.fill_rect({r.left, r.top}, {r.right, r.bottom}, 6.0f, Rgba{35, 7, 7, 225});
          p.rect({r.left, r.top}, {r.right, r.bottom}, 6.0f, painter::Stroke{2.0f, red});
          // The full form has the title, an optional middle line and the bottom line; when
          // `middle` is empty its place stays blank and the others do not move. The smaller form
          // has the one short line, which `wants` measured at the same size 16.
          if (form >= 3) {
            ov_centred(p, r, -26.0f, 24.0f, red, c.title);
            if (c.middle) ov_centred(p, r, 2.0f, 15.0f, near_white, *c.middle);
            ov_centred(p, r, 28.0f, 18.0f, amber, c.bottom);
          } else {
            ov_centred(p, r, 0.0f, 16.0f, red, c.short_text);
          }
        } else if constexpr (std::is_same_v<C, MatchPiece::GiveUp>) {
          ov_dark_plate(p, r);
          ov_centred(p, r, 0.0f, 15.0f, amber,
                  hud_plate::clip_text(p, form >= 3 ? c.text : c.short_prompt, r.width() - 16.0f, 15.0f));
        } else if constexpr (std::is_same_v<C, MatchPiece::Credit>) {
          p.text({r.right, r.bottom}, painter::Anchor{painter::Across::Right, painter::Down::Bottom}, 11.0f, grey, c.text);
        }
      },
      piece.content);
}

}  // namespace client::overlays
