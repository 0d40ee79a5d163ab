/*
 * Builds a pick by running the network library's design check over the file text and keeping
 * either the accepted design or the refusal. A saved file is read whole first and then takes the
 * same path. Judging against a budget works from that stored result, so it can be repeated without
 * checking the text again.
 */
#include "client/multiplayer/design_pick.hpp"

#include <array>
#include <cstdint>
#include <span>

#include <fmt/format.h>

#include "client/editor/services.hpp"
#include "net/admission/admission.hpp"
#include "net/platform/file.hpp"
#include "sim/vehicle/price.hpp"

namespace client {

DesignPick DesignPick::make(std::optional<std::string> saved_name, std::string text) {
  DesignPick p;
  p.saved_name = std::move(saved_name);
  // The check reads `text` before it is moved into the pick; likewise the name is copied out
  // before the accepted design is moved.
  auto checked = net::check_design(text);
  p.text = std::move(text);
  if (checked) {
    double sum = -0.0;
    for (const sim::cost::PriceItem& item : checked->price.items) sum += item.price;
    p.price = sum;
    p.judgement = Accepted{checked->name};
    p.accepted = std::make_shared<const net::AcceptedDesign>(std::move(*checked));
  } else {
    p.refusal = checked.error();
    p.judgement = Refused{p.refusal};
  }
  return p;
}

namespace {

net::IoResult<std::string> read_design_file(const std::filesystem::path& path) {
  auto file = net::FileInput::open(path);
  if (!file) return std::unexpected(file.error());
  std::string text;
  std::array<std::uint8_t, 16384> buffer{};
  for (;;) {
    auto n = file->read_some(std::span(buffer));
    if (!n) return std::unexpected(n.error());
    // Zero bytes mean the end of the file. A read may fill only part of the buffer, so just `*n`
    // bytes are appended.
    if (*n == 0) return text;
    text.append(reinterpret_cast<const char*>(buffer.data()), *n);
  }
}

}  // namespace

DesignPick DesignPick::from_file(const std::filesystem::path& folder, std::string_view name) {
  const std::filesystem::path path = editor::design_path(folder, name);
  auto text = read_design_file(path);
  if (!text) {
    DesignPick p;
    p.saved_name = std::string(name);
    p.refusal = fmt::format("cannot read {}: {}", path.string(), text.error().message);
    p.judgement = Refused{p.refusal};
    return p;
  }
  return make(std::string(name), std::move(*text));
}

void DesignPick::judge(std::optional<std::uint32_t> budget) {
  if (!accepted) {
    judgement = Refused{refusal};
    return;
  }
  // Starts from `accepted`, not from the old judgement, so a pick refused at one budget can be
  // accepted again at a higher one.
  std::optional<std::string> no = net::budget_refusal(accepted->price.items, budget);
  if (!no && budget) no = net::stores_refusal(*accepted);
  if (no) judgement = Refused{std::move(*no)};
  else judgement = Accepted{accepted->name};
}

std::optional<std::string> DesignPick::price_text() const {
  if (!price) return std::nullopt;
  return fmt::format("{} cr", sim::cost::thousands(*price));
}

const std::string* DesignPick::refused() const {
  const auto* r = std::get_if<Refused>(&judgement);
  return r ? &r->reason : nullptr;
}

}  // namespace client
