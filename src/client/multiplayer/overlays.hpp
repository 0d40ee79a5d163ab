#pragma once
// The heads-up pieces that belong to a multiplayer match: the map's data
// credit, the score line, the outcome of a finished match, the ping, the
// kill feed, the plate of a vehicle out of the fight, the give-up prompt,
// the room of the chat line and the recent chat. Each piece only says what
// it shows and where it would like to stand; the heads-up layout places it
// with the drive's own pieces and `paint` draws it in its rectangle.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "client/ui/hud_layout.hpp"
#include "client/ui/hud_plate.hpp"
#include "client/platform/painter.hpp"

namespace client {

class Multiplayer;

namespace overlays {

inline constexpr painter::Rgba near_white = painter::Rgba::opaque(230, 233, 238);
inline constexpr painter::Rgba grey = painter::Rgba::opaque(150, 156, 166);
inline constexpr painter::Rgba amber = painter::Rgba::opaque(255, 200, 80);
inline constexpr painter::Rgba red = painter::Rgba::opaque(255, 110, 100);
inline constexpr painter::Rgba green = painter::Rgba::opaque(110, 220, 130);
inline constexpr painter::Rgba light_yellow = painter::Rgba::opaque(255, 235, 150);

// One line of a list piece.
struct FeedLine {
  std::string text;
  painter::Rgba colour = near_white;
  double alpha = 1.0;
  bool follows = false;  // the rest of the line above, broken to fit
  bool operator==(const FeedLine&) const = default;
};

struct MatchPiece {
  // One text on a dark plate.
  struct Label {
    std::string text;
    float size = 13.0f;
    painter::Rgba colour = near_white;
    bool operator==(const Label&) const = default;
  };
  // A banner of parts on a dark plate, in the forms it offers for the zone
  // it stands in: it shrinks rather than goes (`hud_plate::banner`).
  struct Banner {
    std::vector<hud_plate::BannerPart> parts;
    hud_plate::Banner shown;
    std::string text() const { return hud_plate::banner_text(parts); }
    bool operator==(const Banner&) const = default;
  };
  // Lines, right-aligned: all of them in the full form, the last `keep`
  // entries in the middle one, the last alone in the smallest. A line that
  // `follows` is the rest of the entry above, broken to fit.
  struct Lines {
    std::vector<FeedLine> lines;
    float size = 14.0f;
    std::size_t keep = 2;
    float max_width = 0.0f;
    bool operator==(const Lines&) const = default;
  };
  // "OUT OF THE FIGHT" and its lines on a red-edged plate.
  struct Respawn {
    std::string title;
    std::optional<std::string> middle;
    std::string bottom;
    std::string short_text;
    float width = 0.0f;
    bool operator==(const Respawn&) const = default;
  };
  // The give-up prompt: the whole text, or its short form.
  struct GiveUp {
    std::string text;
    std::string short_prompt;
    bool operator==(const GiveUp&) const = default;
  };
  // The map's data credit at the bottom right.
  struct Credit {
    std::string text;
    bool operator==(const Credit&) const = default;
  };
  // Room kept free (the chat line is drawn there).
  struct Reserved {
    float width = 0.0f, height = 0.0f;
    bool operator==(const Reserved&) const = default;
  };

  std::string name;
  std::uint8_t anchor = 0;   // the layout's screen places 0 to 7
  std::uint8_t priority = 0;
  std::int32_t order = 0;    // the layout takes pieces in ascending order
  int largest_form = 3;      // 1 the smallest to 3 the full one
  std::variant<Label, Banner, Lines, Respawn, GiveUp, Credit, Reserved> content;
  bool operator==(const MatchPiece&) const = default;
};

// The sizes each form of the piece asks for, by form (index 0 unused);
// none for a form it does not offer.
struct Wants {
  std::optional<painter::Point> form[4];
};
Wants wants(painter::Painter& painter, const MatchPiece& piece);

// The match's pieces for this frame, in building order; none without a
// joined match. `clock` is the multiplayer clock.
std::vector<MatchPiece> build(painter::Painter& painter, const Multiplayer& mp, float panel_width, double clock);

// Paints a piece in the rectangle the layout gave it, in that form.
void paint(painter::Painter& painter, const MatchPiece& piece, const hud_layout::Rect& rect, int form);

// "1st", "2nd", "3rd", "4th", ... "11th", "12th", "13th", "21st".
std::string place_text(std::size_t place);
// Whole minutes, a colon and two-digit seconds.
std::string clock_text(std::uint64_t seconds);
// The text broken at spaces into lines no wider than `width` at `size`.
std::vector<std::string> wrap_words(painter::Painter& painter, const std::string& text, float width, float size);

}  // namespace overlays
}  // namespace client
