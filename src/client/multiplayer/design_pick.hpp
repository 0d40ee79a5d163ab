#pragma once
// A design a player brings to a match, as the game holds it before sending
// it: its file text, where it came from, and the verdict of the server's own
// match check judged against the match's budget, so that the player reads
// a refusal before sending anything.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace net {
struct AcceptedDesign;
}

namespace client {

struct DesignPick {
  struct Accepted {
    std::string name;  // as the check found it
    bool operator==(const Accepted&) const = default;
  };
  struct Refused {
    std::string reason;
    bool operator==(const Refused&) const = default;
  };
  using Judgement = std::variant<Accepted, Refused>;

  Judgement judgement = Refused{};
  std::optional<double> price;            // cr; exactly when the check accepted it
  std::string text;                       // the design file's text, as it will be sent
  std::optional<std::string> saved_name;  // none for the design taken from the designer
  std::optional<std::string> starter;     // the name of the career's starter design it is, brought from the Career screen
  // The match check: the accepted design, shared read-only by every copy of
  // the pick, or (when null) the refusal in `refusal`.
  std::shared_ptr<const net::AcceptedDesign> accepted;
  std::string refusal;

  // Runs the match check on the text; the price is the priced items' sum.
  static DesignPick make(std::optional<std::string> saved_name, std::string text);
  // The saved design's file in the folder, or a refused pick that says why
  // it cannot be read.
  static DesignPick from_file(const std::filesystem::path& folder, std::string_view name);

  // The verdict against a match budget (none: no budget), from the check
  // made once: the budget's refusal, else with a budget the stores', else
  // accepted. A refused check stays refused.
  void judge(std::optional<std::uint32_t> budget);
  // "{} cr" with the price in thousands; none without a price.
  std::optional<std::string> price_text() const;

  bool is_accepted() const { return std::holds_alternative<Accepted>(judgement); }
  // The refusal the player reads; none while accepted.
  const std::string* refused() const;
};

}  // namespace client
