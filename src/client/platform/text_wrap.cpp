#include "client/platform/text_wrap.hpp"

#include <algorithm>
#include <array>
#include <cfloat>

#include <imgui.h>
#include <imgui_internal.h>

namespace client::text_wrap {

// The code points of a text; malformed bytes end it.
std::vector<unsigned int> code_points(std::string_view text) {
  std::vector<unsigned int> out;
  const char* s = text.data();
  const char* const e = s + text.size();
  while (s < e) {
    unsigned int c = 0;
    const int n = ImTextCharFromUtf8(&c, s, e);
    if (n <= 0 || c == 0) break;
    out.push_back(c);
    s += n;
  }
  return out;
}

bool letter(unsigned int c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) return true;
  // Latin with accents, Greek and Cyrillic; not the multiplication and
  // division signs among them.
  return c >= 0xC0 && c < 0x530 && c != 0xD7 && c != 0xF7;
}
bool digit(unsigned int c) { return c >= '0' && c <= '9'; }

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

// Words split at blanks.
std::vector<std::string_view> words_of(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (blank(text[i]) || text[i] == '\n')) ++i;
    const std::size_t from = i;
    while (i < text.size() && !blank(text[i]) && text[i] != '\n') ++i;
    if (i > from) out.push_back(text.substr(from, i - from));
  }
  return out;
}

// A word without the brackets, quotes and punctuation around it.
std::string_view core(std::string_view w) {
  constexpr std::string_view lead = "([{\"'";
  constexpr std::string_view trail = ")]}\"',;:.!?";
  while (!w.empty() && lead.find(w.front()) != std::string_view::npos) w.remove_prefix(1);
  while (!w.empty() && trail.find(w.back()) != std::string_view::npos) w.remove_suffix(1);
  return w;
}

// A number as a word: digits with at most a short suffix or prefix of
// letters ("75", "-0.35", "1,234", "192.168.1.23", "75mm", "×2").
bool numeric(std::string_view w) {
  int digits = 0, letters = 0;
  for (const unsigned int c : code_points(core(w))) {
    if (digit(c)) ++digits;
    else if (letter(c)) ++letters;
  }
  return digits > 0 && letters <= 3;
}

bool unit(std::string_view w) {
  static constexpr std::array<std::string_view, 42> units{
      "m",    "mm",  "cm",   "km",  "m²",  "m³",  "mm²", "kg",  "g",   "t",   "s",  "ms",  "min", "h",
      "W",    "kW",  "MW",   "J",   "kJ",  "MJ",  "N",   "kN",  "Nm",  "kNm", "L",  "l",   "L/s", "l/s",
      "m/s",  "km/h", "m/s²", "rpm", "hp",  "°",   "°C",  "%",   "c",   "Hz",  "px", "rad", "deg", "kg/m³"};
  const std::string_view c = core(w);
  return std::find(units.begin(), units.end(), c) != units.end();
}

bool operator_word(std::string_view w) {
  static constexpr std::array<std::string_view, 10> ops{"±", "×", "=", "≈", "+", "−", "-", "/", "x", "·"};
  return std::find(ops.begin(), ops.end(), w) != ops.end();
}

// Whether each word of a bracket's content is a figure's.
bool figure_only(std::string_view content) {
  const auto ws = words_of(content);
  if (ws.empty()) return false;
  bool any_number = false;
  for (const std::string_view w : ws) {
    if (numeric(w)) any_number = true;
    else if (!unit(w) && !operator_word(w)) return false;
  }
  return any_number;
}

// The content of the bracket still open at the end of `before` and closed
// in `after`, if there is one.
std::optional<std::string> open_bracket(std::string_view before, std::string_view after) {
  int depth = 0;
  std::size_t open = std::string_view::npos;
  for (std::size_t i = before.size(); i-- > 0;) {
    const char c = before[i];
    if (c == ')' || c == ']') ++depth;
    else if (c == '(' || c == '[') {
      if (depth == 0) {
        open = i;
        break;
      }
      --depth;
    }
  }
  if (open == std::string_view::npos) return std::nullopt;
  const char closing = before[open] == '(' ? ')' : ']';
  depth = 0;
  for (std::size_t i = 0; i < after.size(); ++i) {
    const char c = after[i];
    if (c == '(' || c == '[') ++depth;
    else if (c == ')' || c == ']') {
      if (depth == 0) {
        if (c != closing) return std::nullopt;
        return std::string(before.substr(open + 1)) + " " + std::string(after.substr(0, i));
      }
      --depth;
    }
  }
  return std::nullopt;
}


// The length in bytes of the character at `s` (1 for a malformed byte).
int char_length(const char* s, const char* e) {
  unsigned int c = 0;
  return std::max(1, ImTextCharFromUtf8(&c, s, e));
}

bool punctuation_break(char c) { return c == '.' || c == ',' || c == ';' || c == '!' || c == '?' || c == '"'; }

}  // namespace

std::optional<std::string> bad_break(std::string_view before, std::string_view between, std::string_view after) {
  if (before.empty() || after.empty()) return std::nullopt;
  const bool at_blank = !between.empty() || blank(before.back()) || blank(after.front());
  const auto left = words_of(before);
  const auto right = words_of(after);
  if (left.empty() || right.empty()) return std::nullopt;
  const std::string_view l = left.back(), r = right.front();
  if (!at_blank) {
    // The toolkit broke a word: after a full stop, a comma, ... or inside
    // a word longer than the line.
    const std::string whole = std::string(l) + std::string(r);
    return std::string(numeric(whole) ? "a number" : "a word");
  }
  const std::string_view ends = ",;:";
  const bool l_open = !l.empty() && ends.find(l.back()) == std::string_view::npos;
  if (numeric(l) && l_open && unit(r)) return std::string("a number and its unit");
  if (numeric(l) && operator_word(r) && right.size() > 1 && numeric(right[1])) return std::string("a figure");
  if (operator_word(l) && numeric(r) && left.size() > 1 && numeric(left[left.size() - 2]))
    return std::string("a figure");
  if (const auto content = open_bracket(before, after); content && figure_only(*content))
    return std::string("a bracketed figure");
  return std::nullopt;
}

std::string wrapped(const ImFont& font, float size, std::string_view text, float width) {
  if (!(width > 0.0f) || !(font.FontSize > 0.0f)) return std::string(text);
  const float scale = size / font.FontSize;
  const char* const b = text.data();
  const char* const e = b + text.size();
  std::string out;
  out.reserve(text.size() + 16);
  const char* s = b;
  while (s < e) {
    // One paragraph at a time: the toolkit measures across line feeds.
    const char* para_end = s;
    while (para_end < e && *para_end != '\n') ++para_end;
    while (s < para_end) {
      const char* eol = font.CalcWordWrapPositionA(scale, s, para_end, width);
      if (eol <= s) eol = s + char_length(s, para_end);  // nothing fits: one character all the same
      if (eol >= para_end) {
        out.append(s, para_end);
        s = para_end;
        break;
      }
      auto skip_blanks = [&](const char* p) {
        while (p < para_end && blank(*p)) ++p;
        return p;
      };
      auto sound = [&](const char* p) {
        const char* next = skip_blanks(p);
        if (next >= para_end) return true;
        const std::string_view before(b, static_cast<std::size_t>(p - b));
        const std::string_view between(p, static_cast<std::size_t>(next - p));
        const std::string_view after(next, static_cast<std::size_t>(e - next));
        return !bad_break(before, between, after);
      };
      // The toolkit's break, or the last earlier one that splits no figure:
      // at a blank, or after the punctuation it breaks after.
      const char* brk = eol;
      if (!sound(brk)) {
        for (const char* p = eol - 1; p > s; --p) {
          const bool at_blank = blank(*p) && !blank(p[-1]);
          const bool after_mark = !blank(*p) && punctuation_break(p[-1]);
          if ((at_blank || after_mark) && sound(p)) {
            brk = p;
            break;
          }
        }
      }
      const char* end = brk;
      while (end > s && blank(end[-1])) --end;
      out.append(s, end);
      out += '\n';
      s = skip_blanks(brk);
    }
    if (s < e && *s == '\n') {
      out += '\n';
      ++s;
    }
  }
  return out;
}

std::vector<std::string> word_lines(std::string_view text, float width,
                                    sim::FunctionRef<float(std::string_view)> measure) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    const std::size_t nl = text.find('\n', start);
    const std::string_view para = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
    // The paragraph's words at its single blanks (two blanks make an empty
    // word, so that the blanks inside a line stay), and where each starts.
    std::vector<std::size_t> starts;
    std::vector<std::string_view> words;
    for (std::size_t i = 0;;) {
      const std::size_t sp = para.find(' ', i);
      starts.push_back(i);
      words.push_back(para.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i));
      if (sp == std::string_view::npos) break;
      i = sp + 1;
    }
    const auto joined = [&](std::size_t first, std::size_t end) {
      return para.substr(starts[first], starts[end - 1] + words[end - 1].size() - starts[first]);
    };
    for (std::size_t first = 0; first < words.size();) {
      std::size_t end = first + 1;
      while (end < words.size() && measure(joined(first, end + 1)) <= width) ++end;
      if (end < words.size())
        for (std::size_t b = end; b > first + 1; --b)
          if (!bad_break(para.substr(0, starts[b] - 1), " ", para.substr(starts[b]))) {
            end = b;
            break;
          }
      out.emplace_back(joined(first, end));
      first = end;
    }
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  return out;
}

namespace {

// The text in pieces, each ending after one of `marks` (the last one where
// the text ends).
std::vector<std::string_view> pieces_after(std::string_view text, std::string_view marks) {
  std::vector<std::string_view> out;
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (marks.find(text[i]) != std::string_view::npos) {
      out.push_back(text.substr(from, i + 1 - from));
      from = i + 1;
    }
  if (from < text.size()) out.push_back(text.substr(from));
  return out;
}

// The text in pieces of one character each.
std::vector<std::string_view> characters(std::string_view text) {
  std::vector<std::string_view> out;
  const char* const e = text.data() + text.size();
  for (const char* p = text.data(); p < e;) {
    const int n = char_length(p, e);
    out.push_back(std::string_view(p, static_cast<std::size_t>(n)));
    p += n;
  }
  return out;
}

}  // namespace

std::string wrapped_path(const ImFont& font, float size, std::string_view path, float width) {
  if (!(width > 0.0f) || !(font.FontSize > 0.0f)) return std::string(path);
  const auto wide = [&](std::string_view t) {
    return font.CalcTextSizeA(size, FLT_MAX, 0.0f, t.data(), t.data() + t.size()).x > width;
  };
  std::string out, line;
  const auto end_line = [&] {
    if (line.empty()) return;
    out += line;
    out += '\n';
    line.clear();
  };
  const auto add = [&](std::string_view piece) {
    if (wide(line + std::string(piece))) end_line();
    line += piece;
  };
  // Folders first; a name too long for a line starts one and breaks at its
  // own marks, then by its characters.
  for (const std::string_view folder : pieces_after(path, "/\\")) {
    if (!wide(folder)) {
      add(folder);
      continue;
    }
    end_line();
    for (const std::string_view part : pieces_after(folder, "-_.")) {
      if (!wide(part)) {
        add(part);
        continue;
      }
      for (const std::string_view c : characters(part)) add(c);
    }
  }
  out += line;
  return out;
}

}  // namespace client::text_wrap
