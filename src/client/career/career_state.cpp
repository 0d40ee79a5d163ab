/*
 * Keeps the list of career files, the career in use, the designs judged against it and the result
 * of the last match. pick, start_new and resume all set a career through use_career, which empties
 * the choices, so judge_designs must run before chosen_fit can find a design again. buy and finish
 * change the career, empty the choices likewise and write the file through save_current. Failures
 * are left as a sentence in message with message_is_error set. While frozen is set, the folder is
 * not listed and nothing is saved.
 */
#include "client/career/career_state.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <tuple>

#include <fmt/format.h>

#include "client/career/career_file.hpp"
#include "net/admission/admission.hpp"
#include "net/career/career.hpp"
#include "net/protocol/results.hpp"
#include "sim/career/forces.hpp"
#include "sim/career/gate.hpp"
#include "sim/career/research.hpp"
#include "sim/career/starter.hpp"
#include "sim/core/utf8.hpp"
#include "sim/design/design.hpp"
#include "sim/vehicle/price.hpp"

namespace client {

namespace fs = std::filesystem;

namespace {

// The whole file, or the system's sentence for why it cannot be read.
sim::Result<std::string> read_career_file(const fs::path& path) {
  // The pointer closes the file on every way out of the function.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!in) return std::unexpected(std::string(std::strerror(errno)));
  std::string text;
  char buffer[16384];
  for (;;) {
    const std::size_t got = std::fread(buffer, 1, sizeof buffer, in.get());
    text.append(buffer, got);
    // A short count means the end or an error, which ferror tells apart below. A file of exactly
    // 16384 bytes takes a second pass that reads 0 bytes.
    if (got < sizeof buffer) break;
  }
  if (std::ferror(in.get())) return std::unexpected(std::string(std::strerror(errno)));
  return text;
}

// The entry starts as a failure and ends with either a reason or the career, so a file that cannot
// be used still gets its row. The row's name comes from the file, not from the career inside, and
// the two may differ.
Listed read_entry(const fs::path& path) {
  Listed entry{career_stem(path), std::unexpected(std::string()), path};
  auto text = read_career_file(path);
  if (!text) {
    entry.career = std::unexpected(std::move(text.error()));
    return entry;
  }
  // Checked before parsing, so a file with broken bytes gets this sentence whatever the parser
  // would make of it.
  if (!sim::utf8::valid(*text)) {
    entry.career = std::unexpected(std::string("stream did not contain valid UTF-8"));
    return entry;
  }
  auto career = sim::Career::from_json(*text);
  if (!career) {
    entry.career = std::unexpected(std::move(career.error()));
    return entry;
  }
  // The name would become a file name when the career is saved anew; one
  // that climbs out of the folder or names none is never used.
  if (!career_file::path_for(path.parent_path(), career->name)) {
    entry.career =
        std::unexpected(fmt::format("this career's name '{}' cannot be used as a file name", career->name));
    return entry;
  }
  entry.career = std::move(*career);
  return entry;
}

// The starter designs' texts: the same designs in every run of the game, so
// written once.
const std::vector<std::pair<std::string, DesignText>>& starter_texts() {
  // Filled on the first call and kept. The shared pointers stay the same from call to call, so
  // judge_designs recognises an unchanged starter by its pointer without comparing texts.
  static const std::vector<std::pair<std::string, DesignText>> texts = [] {
    std::vector<std::pair<std::string, DesignText>> out;
    for (const sim::Blueprint& b : sim::starter::designs())
      out.emplace_back(b.name, std::make_shared<const std::string>(b.to_json()));
    return out;
  }();
  return texts;
}

constexpr std::string_view unnamed_designer = "the design in the designer";

// A text that does not parse, or whose name is blank, gets the fixed name, so the designer's
// design has a row even then. The trim only tests for blankness; the name is returned as written.
std::string designer_name(std::string_view text) {
  auto design = sim::Blueprint::from_json(text);
  if (!design || sim::utf8::trim(design->name).empty()) return std::string(unnamed_designer);
  return design->name;
}

// The short label of a design the career refuses.
std::string refusal_label(const DesignText& text, const net::AcceptedDesign& accepted, const std::string& reason,
                          const sim::Research& research) {
  // The price is compared after rounding to whole credits: with a budget of 500, a price of 500.4
  // counts as 500 and fits, while 500.5 counts as 501 and is over. This test comes first, so a
  // design both too dear and locked is labelled by its price.
  const double price = net::price_total(accepted.price);
  if (std::round(price) > static_cast<double>(research.budget))
    return fmt::format("{} cr: over the {} cr budget", sim::cost::thousands(price),
                       sim::cost::thousands(static_cast<double>(research.budget)));
  auto blueprint = sim::Blueprint::from_json(*text);
  if (!blueprint) return reason;
  std::vector<std::string_view> titles;
  // Several locks may lead to the same node, so each title is listed once, in the order the locks
  // come. With no locks found, the full reason serves as the label.
  for (const sim::gate::Lock& lock : sim::gate::allowed_with(*blueprint, accepted.vehicle, research)) {
    const sim::research::Node* node = lock.node ? sim::research::find(*lock.node) : nullptr;
    const std::string_view title = node ? node->title : std::string_view("research no career has");
    if (std::find(titles.begin(), titles.end(), title) == titles.end()) titles.push_back(title);
  }
  if (titles.empty()) return reason;
  return fmt::format("needs {}", fmt::join(titles, ", "));
}

// Two checks run in order: check_design looks at the design alone, career_refusal at what this
// card allows. Only the second refusal goes through refusal_label, which needs the price and
// vehicle of an accepted design. A design that passes both gets no label and carries its price.
Choice judge(std::string name, std::string_view source, DesignText text, const sim::CareerCard& card,
             const sim::Research& research) {
  Choice c{std::move(name), std::move(text), {}, {}, source};
  auto accepted = net::check_design(*c.text);
  if (!accepted) {
    c.label = "cannot fight (see why)";
    c.admission.value = Admission::Refused{std::move(accepted.error())};
    return c;
  }
  std::optional<std::string> refusal = net::career_refusal(*accepted, card);
  if (!refusal) {
    c.admission.value = Admission::MayGo{net::price_total(accepted->price)};
    return c;
  }
  c.label = refusal_label(c.text, *accepted, *refusal, research);
  c.admission.value = Admission::Refused{std::move(*refusal)};
  return c;
}

// The sizes must be compared first: std::equal is given no end for b and would read past a shorter
// one.
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The simple lower-case mapping of one code point, for the alphabets a
// player's career names are written in; every other character maps to
// itself.
char32_t lower_code_point(char32_t c) {
  // Serves the runs where capital and small letter alternate and the capital comes first, at an
  // even distance from lo. With lo at 0x100, 0x100 maps to 0x101, while 0x101 is at distance 1 and
  // stays itself. Runs whose capitals have odd code points are tested with c % 2 == 1 instead.
  auto even_pair = [&](char32_t lo, char32_t hi) { return c >= lo && c <= hi && (c - lo) % 2 == 0; };
  if (c < 0x80) return c >= 'A' && c <= 'Z' ? c + 32 : c;
  // 0xD7 is the multiplication sign, which sits among the capitals but has no small form.
  if ((c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 32;  // Latin-1
  if (c == 0x130) return 'i';
  if (c == 0x178) return 0xFF;
  if (even_pair(0x100, 0x12F) || even_pair(0x132, 0x137) || even_pair(0x14A, 0x177)) return c + 1;
  if ((c >= 0x139 && c <= 0x148 && c % 2 == 1) || (c >= 0x179 && c <= 0x17E && c % 2 == 1)) return c + 1;
  if ((c >= 0x1CD && c <= 0x1DC && c % 2 == 1) || even_pair(0x1DE, 0x1EF) || even_pair(0x1F8, 0x21F) ||
      even_pair(0x222, 0x233) || even_pair(0x246, 0x24F))
    return c + 1;
  if (c == 0x386) return 0x3AC;  // Greek
  if (c >= 0x388 && c <= 0x38A) return c + 37;
  if (c == 0x38C) return 0x3CC;
  if (c == 0x38E || c == 0x38F) return c + 63;
  // 0x3A2 is an unassigned gap in the Greek capitals, so it stays itself.
  if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 32;
  if (c >= 0x400 && c <= 0x40F) return c + 80;  // Cyrillic
  if (c >= 0x410 && c <= 0x42F) return c + 32;
  if (even_pair(0x460, 0x481) || even_pair(0x48A, 0x4BF) || even_pair(0x4D0, 0x52F)) return c + 1;
  // This letter's small form lies at the far end of its run, which shifts the pairs after it to
  // odd capitals: 0x4C1 maps to 0x4C2.
  if (c == 0x4C0) return 0x4CF;
  if (c >= 0x4C1 && c <= 0x4CE && c % 2 == 1) return c + 1;
  if (c >= 0x531 && c <= 0x556) return c + 48;  // Armenian
  if (c == 0x1E9E) return 0xDF;
  if (even_pair(0x1E00, 0x1E95) || even_pair(0x1EA0, 0x1EFF)) return c + 1;  // Latin Extended Additional
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 32;  // fullwidth
  return c;
}

}  // namespace

// ---- Names and small rules ----------------------------------------------------

std::string career_stem(const fs::path& file) {
  // A file name that is not valid UTF-8 gives an empty stem; read_entry still lists such a file,
  // under an empty name.
  std::string stem = file.stem().string();
  return sim::utf8::valid(stem) ? stem : std::string();
}

// Only what follows the last full stop counts, and its case matters: "a.b.json" passes, "a.JSON"
// does not, and ".json" is refused because nothing stands before the stop.
bool is_career_file_name(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  return name.substr(dot + 1) == "json";
}

std::string lower_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const auto cp = sim::utf8::next_code_point(text, i);
    // A byte that starts no valid code point is copied as it is and the scan moves on by one, so
    // broken text still comes to an end and loses nothing.
    if (!cp) {
      out += text[i++];
      continue;
    }
    sim::utf8::append(out, lower_code_point(cp->first));
    i += cp->second;
  }
  return out;
}

// The order of the tests decides: a player who lost a vehicle and then disconnected has Left, and
// one with deaths but no unit has lost the vehicle rather than joined late.
Fate fate_of(bool connected, std::uint32_t deaths, bool has_unit) {
  if (!connected) return Fate::Left;
  if (deaths > 0) return Fate::VehicleLost;
  return has_unit ? Fate::CameThrough : Fate::JoinedLate;
}

// ---- The state -------------------------------------------------------------------

CareerState::CareerState(fs::path careers) : folder(std::move(careers)) {}

void CareerState::refresh_list() {
  if (frozen) return;
  std::vector<Listed> found;
  std::error_code ec;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path& path = it->path();
    if (!is_career_file_name(path.filename().string())) continue;
    // Only regular files (or links to one): a folder is skipped, and so is
    // a pipe or device, whose reading could wait for ever.
    std::error_code kind;
    if (!it->is_regular_file(kind)) continue;
    found.push_back(read_entry(path));
  }
  // Each name is lowered once here instead of in every comparison, and the pairs are sorted in
  // place of the entries. With "bolt" and "Anna" found, the keys are ("bolt", 0) and ("anna", 1),
  // and the list takes entry 1, then 0. The comparison still reads found, so entries may be moved
  // out only after the sort.
  std::vector<std::pair<std::string, std::size_t>> keys;
  keys.reserve(found.size());
  for (std::size_t i = 0; i < found.size(); ++i) keys.emplace_back(lower_case(found[i].name), i);
  // Names equal but for case keep the order of their exact names, never the
  // folder's.
  std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
    return std::tie(a.first, found[a.second].name) < std::tie(b.first, found[b.second].name);
  });
  list.clear();
  for (const auto& k : keys) list.push_back(std::move(found[k.second]));
}

// What belonged to the former career goes with it: its choices, the chosen index and the outcome.
// Without a path the career counts as never saved, and save_current finds it a file. The verdicts
// may stay, since judge_designs compares the card in each before using it.
void CareerState::use_career(sim::Career career, std::optional<fs::path> path) {
  current = std::move(career);
  current_path = std::move(path);
  page = Page::Missions;
  choices.clear();
  chosen.reset();
  outcome.reset();
  selected = opening_mission(*current);
}

// Gives the first open mission without a win, or the last open one when all are won. With m01, m02
// and m03 open and a win in m01 only, that is m02.
std::optional<std::string> CareerState::opening_mission(const sim::Career& career) {
  const std::vector<sim::Mission> open_missions = career.available();
  if (open_missions.empty()) return std::nullopt;
  for (const sim::Mission& m : open_missions) {
    const bool won = std::any_of(career.missions.begin(), career.missions.end(),
                                 [&](const sim::MissionRecord& r) { return r.id == m.id && r.wins > 0; });
    if (!won) return m.id;
  }
  return open_missions.back().id;
}

// Gives the file name without its folder, the form resume takes; a career not yet saved has none.
std::optional<std::string> CareerState::file_in_use() const {
  if (frozen || !current || !current_path) return std::nullopt;
  return current_path->filename().string();
}

void CareerState::resume(std::string_view file, bool checks_on) {
  // The settings file names one file of the folder, never a path: a name
  // edited to climb out of it is refused, as one that names no career file.
  const fs::path name(file);
  // A name with a folder in it differs from its own last component: "x/a.json" against "a.json".
  if (name != name.filename() || !is_career_file_name(file) || name == "." || name == "..") {
    message = fmt::format("The career last in use, '{}', is not a career file of {}", file, folder.string());
    message_is_error = true;
    return;
  }
  // Only a regular file, as the list reads: a pipe could wait for ever.
  std::error_code ec;
  if (!fs::is_regular_file(folder / name, ec)) {
    message = fmt::format("The career last in use, '{}', is no longer in {}", career_stem(name), folder.string());
    message_is_error = true;
    return;
  }
  Listed entry = read_entry(folder / name);
  if (!entry.career) {
    message = fmt::format("The career last in use, '{}', cannot be taken up again: {}", career_stem(name),
                          entry.career.error());
    message_is_error = true;
    return;
  }
  // Reached only when each test has passed, so a refusal leaves the career in use and checks as
  // they were.
  use_career(std::move(*entry.career), std::move(entry.path));
  checks = checks_on;
}

// Gathers the starters, the designer's design and the saved ones in that order, judges each
// against the card, then chooses one; the order counts, because the first that may go is the
// fallback. Two caches carry over between calls: texts spares reading files and verdicts spares
// judging. Both are rebuilt from the designs met this time, so those of vanished designs drop out.
void CareerState::judge_designs(const fs::path& designs, std::string_view designer,
                                const std::vector<editor::DesignEntry>& saved) {
  if (!current) return;
  const sim::CareerCard card = sim::CareerCard::of(*current);
  const sim::Research research = sim::Research::from_bought(current->bought);

  struct Candidate {
    std::string name;
    std::string_view source;
    DesignText text;
  };
  std::vector<Candidate> candidates;
  candidates.reserve(starter_texts().size() + 1 + saved.size());
  for (const auto& [name, text] : starter_texts()) candidates.push_back({name, choice_source::starter, text});
  // The shared text is replaced only when the designer's text differs, which keeps its pointer,
  // and with it the verdict, good for the next call.
  if (!designer_text_ || *designer_text_ != designer) {
    designer_text_ = std::make_shared<const std::string>(designer);
    designer_name_ = designer_name(designer);
  }
  candidates.push_back({designer_name_, choice_source::designer, designer_text_});

  std::map<std::string, SavedText> seen;
  for (const editor::DesignEntry& entry : saved) {
    const fs::path file = designs / entry.file;
    struct ::stat facts {};
    // A saved design whose file cannot be examined, or read further down, is left out of the
    // choices without a message.
    if (::stat(file.c_str(), &facts) != 0) continue;
    const std::int64_t modified = std::int64_t{facts.st_mtim.tv_sec} * 1000000000 + facts.st_mtim.tv_nsec;
    const auto size = static_cast<std::uintmax_t>(facts.st_size);
    DesignText text;
    // When time and size both match the last reading, the file is not opened and the text kept
    // from then is shared.
    if (const auto old = texts.find(entry.name);
        old != texts.end() && old->second.modified_ns == modified && old->second.size == size) {
      text = old->second.text;
    } else {
      auto read = read_career_file(file);
      ++reads;
      if (!read) continue;
      text = std::make_shared<const std::string>(std::move(*read));
    }
    seen[entry.name] = SavedText{modified, size, text};
    candidates.push_back({entry.name, choice_source::saved, std::move(text)});
  }
  texts = std::move(seen);

  // Kept by name and source, and before choices is replaced, because the same index may mean
  // another design in the new list.
  std::optional<std::pair<std::string, std::string_view>> remembered;
  if (chosen && *chosen < choices.size()) remembered.emplace(choices[*chosen].name, choices[*chosen].source);

  std::map<std::pair<std::string, std::string>, Verdict> judged;
  std::vector<Choice> next;
  next.reserve(candidates.size());
  for (Candidate& c : candidates) {
    std::pair<std::string, std::string> key{c.name, std::string(c.source)};
    // A judging is taken over whole (the map's node moves), so an unchanged
    // design costs no copy and no judging.
    auto node = verdicts.extract(key);
    // The pointers are compared first because that is cheap; the texts settle it for a file read
    // again with the same content. The card must match too, so a design is judged anew once the
    // career's card has changed.
    if (!node.empty() && (node.mapped().text == c.text || *node.mapped().text == *c.text) && node.mapped().card == card) {
      next.push_back(node.mapped().choice);
      judged.insert(std::move(node));
      continue;
    }
    Choice choice = judge(std::move(c.name), c.source, c.text, card, research);
    next.push_back(choice);
    // Two candidates with the same name and source share a key: the second finds the node already
    // taken, is judged anew, and its verdict is the one kept.
    judged.insert_or_assign(std::move(key), Verdict{std::move(c.text), card, std::move(choice)});
  }
  verdicts = std::move(judged);
  choices = std::move(next);

  last_note.reset();
  auto first = [&](auto&& test) -> std::optional<std::size_t> {
    for (std::size_t i = 0; i < choices.size(); ++i)
      if (test(choices[i])) return i;
    return std::nullopt;
  };
  // The choice falls in this order: the design chosen before if it may still go, then the one the
  // career last brought if it may go, then the first that may go. When none may, chosen stays
  // empty.
  const std::optional<std::size_t> previous =
      remembered ? first([&](const Choice& c) {
        return c.name == remembered->first && c.source == remembered->second && c.admission.may_go();
      })
                 : std::nullopt;
  const std::optional<std::size_t> first_fit = first([](const Choice& c) { return c.admission.may_go(); });
  chosen = previous ? previous : first_fit;
  if (!current->last_design) return;
  const std::string& last = *current->last_design;
  const std::optional<std::size_t> brought =
      first([&](const Choice& c) { return fmt::format("{}:{}", c.source, c.name) == last; });
  if (!brought) {
    // The remembered value is source, colon, name. Cutting at the first colon keeps a name with
    // colons whole: "x:a:b" gives "a:b".
    const std::size_t colon = last.find(':');
    const std::string_view name = colon == std::string::npos ? std::string_view(last) : std::string_view(last).substr(colon + 1);
    last_note = fmt::format("The tank last brought, '{}', is no longer saved: the first that may go is chosen.", name);
  } else if (choices[*brought].admission.may_go()) {
    if (!previous) chosen = brought;
  } else {
    last_note = fmt::format("The tank last brought, '{}', is not allowed now ({}): the first that may go is chosen.",
                            choices[*brought].name, choices[*brought].label);
  }
}

void CareerState::buy(std::string_view key) {
  if (!current) return;
  if (auto bought = current->buy(key); !bought) {
    message = std::move(bought.error());
    message_is_error = true;
    return;
  }
  const sim::research::Node* node = sim::research::find(key);
  const std::string title(node ? node->title : key);
  // The purchase stands in memory even when saving fails, so the message then tells both.
  if (auto failed = save_current()) {
    message = fmt::format("Researched {}, but the career was not saved: {}", title, *failed);
    message_is_error = true;
  } else {
    message = fmt::format("Researched {}; {} RP left", title, current->points);
    message_is_error = false;
  }
  // The verdicts on screen no longer fit the new research. chosen keeps its index, but its readers
  // compare it with the size of choices, so it counts as no choice until judge_designs has run.
  choices.clear();
}

// Returns the sentence of a failure and none otherwise; none also covers a frozen state and no
// career, where nothing is written.
std::optional<std::string> CareerState::save_current() {
  if (frozen || !current) return std::nullopt;
  fs::path file;
  if (current_path) {
    file = *current_path;
  } else {
    auto path = career_file::path_for(folder, current->name);
    if (!path) return fmt::format("this career's name '{}' cannot be used as a file name", current->name);
    file = std::move(*path);
    // A career never saved has no file yet: a file of its name belongs to
    // another career.
    std::error_code ec;
    if (fs::exists(file, ec) || ec) return fmt::format("cannot write {}: another career's file has that name", file.string());
  }
  const fs::path dir = file.parent_path();
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) return fmt::format("cannot make {}: {}", dir.string(), ec.message());
  if (auto written = career_file::write_text(file, current->to_json()); !written) return std::move(written.error());
  // Set only after the write succeeded, so a career whose first save failed still counts as never
  // saved, and the next try checks its name and the file again.
  current_path = std::move(file);
  return std::nullopt;
}

std::optional<sim::CareerCard> CareerState::card() const {
  if (!current) return std::nullopt;
  return sim::CareerCard::of(*current);
}

void CareerState::finish(const sim::Mission& mission, const net::Results& results, std::uint32_t player) {
  if (!current) return;
  const auto& rows = results.scoreboard.rows;
  const auto own = std::find_if(rows.begin(), rows.end(), [&](const net::ScoreRow& r) { return r.player == player; });
  auto fate_in = [](const net::ScoreRow& r) { return fate_of(r.connected, r.deaths, r.unit.has_value()); };

  Outcome o;
  o.mission = mission;
  // A player without a row on the scoreboard is treated as having joined late, which also rules
  // out flawless and killed.
  o.fate = own == rows.end() ? Fate::JoinedLate : fate_in(*own);
  o.flawless = o.fate == Fate::CameThrough;
  o.killed = own != rows.end() && own->kills > 0;
  // A match without a winning team compares unequal to team 0, so it is not a win.
  o.won = results.winning_team == std::optional<std::uint8_t>(0);
  for (const net::ScoreRow& r : rows)
    if (!r.bot && r.team == 0) o.players.emplace_back(r.name, fate_in(r));
  o.summary = results.summary;
  o.reason = results.reason;

  // Read before the payout is added, for the comparison with each node's cost below.
  const std::uint32_t before = current->points;
  sim::Payout paid = current->finish(mission, o.won, o.flawless, o.killed);
  o.lines = std::move(paid.lines);
  o.gained = paid.points;
  o.first_win = paid.first_win;
  o.now = current->points;
  for (const sim::research::Node& node : sim::research::table())
    if (sim::research::is_current(node) && node.cost > before && current->can_buy(node.key)) o.affordable.push_back(&node);

  outcome = std::move(o);
  page = Page::LastResult;
  open = true;
  playing.reset();
  // Worked out after the payout, since the result just recorded can change which missions are open
  // or won.
  selected = opening_mission(*current);
  choices.clear();
  if (auto failed = save_current()) {
    message = fmt::format("The career was not saved: {}", *failed);
    message_is_error = true;
  }
}

void CareerState::note_used() {
  if (!chosen || *chosen >= choices.size()) return;
  const Choice& c = choices[*chosen];
  std::string value = fmt::format("{}:{}", c.source, c.name);
  // The file is written only when the design differs from the one remembered, so bringing the same
  // one again costs no save.
  if (!current || current->last_design == value) return;
  current->last_design = std::move(value);
  if (auto failed = save_current()) {
    message = fmt::format("The tank chosen was not remembered: {}", *failed);
    message_is_error = true;
  }
}

// Tells whether the stock prices are ready. The synchronous way waits until they are made and so
// returns true; the other starts one thread on the first call, and each call then asks with a wait
// of zero, so that a frame is not held up. A future from std::async waits for its work when its
// last copy is destroyed.
bool CareerState::stock_priced() {
  if (price_synchronously) {
    (void)sim::career::missions::roster_prices();
    return true;
  }
  // The prices are made once for the program and kept: the thread only
  // makes them before a frame asks for one.
  if (!pricing_.valid())
    pricing_ = std::async(std::launch::async, [] { (void)sim::career::missions::roster_prices(); }).share();
  return pricing_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

// The path decides where there is one, because two files may hold careers of the same name; the
// name serves only for a career not yet saved.
bool CareerState::is_current(const Listed& entry) const {
  if (!current) return false;
  if (current_path) return entry.path == *current_path;
  return entry.career && entry.career->name == current->name;
}

// The pointer leads into choices and holds only until that list is emptied or replaced, as buy,
// finish, use_career and judge_designs do.
const Choice* CareerState::chosen_fit() const {
  if (!chosen || *chosen >= choices.size() || !choices[*chosen].admission.may_go()) return nullptr;
  return &choices[*chosen];
}

void CareerState::pick(std::string_view name) {
  const auto entry = std::find_if(list.begin(), list.end(), [&](const Listed& l) { return l.name == name; });
  // Picking the career already in use only turns the page. Its entry in the list is a copy from
  // the last refresh, and taking that up could bring back older progress. The second half covers a
  // career in use that is not in the list.
  if ((entry != list.end() && is_current(*entry)) || (entry == list.end() && current && current->name == name)) {
    page = Page::Missions;
    return;
  }
  if (entry == list.end()) {
    message = fmt::format("there is no career '{}'", name);
    message_is_error = true;
    return;
  }
  if (!entry->career) {
    message = fmt::format("'{}' cannot be read: {}", name, entry->career.error());
    message_is_error = true;
    return;
  }
  // Copied rather than moved, so the entry stays whole in the list and can be picked again.
  use_career(*entry->career, entry->path);
}

void CareerState::start_new() {
  auto made = sim::Career::make(new_name);
  if (!made) {
    message = fmt::format("Cannot start it: {}", made.error());
    message_is_error = true;
    return;
  }
  // Compared with the names of the files, where "Mira" and "MIRA" count as the same: a file system
  // that ignores case would give both one file.
  if (std::any_of(list.begin(), list.end(), [&](const Listed& l) { return equal_ignoring_ascii_case(l.name, made->name); })) {
    message = fmt::format("there is already a career called '{}'", made->name);
    message_is_error = true;
    return;
  }
  // Copied out first, because made is moved into the state below and the closing message still
  // needs the name.
  const std::string name = made->name;
  new_name.clear();
  use_career(std::move(*made));
  if (auto failed = save_current()) {
    message = fmt::format("Cannot start it: {}", *failed);
    message_is_error = true;
    return;
  }
  // Comes after the save, so that the new file is found and listed.
  refresh_list();
  message = fmt::format("Career '{}' started: win the first mission with a starter design", name);
  message_is_error = false;
}

}  // namespace client
