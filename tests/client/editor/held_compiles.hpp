#pragma once
// A compile service that compiles only when told (or when the editor waits
// for as long as it takes), answering the last compile asked alone: a
// compile still to come stays so for as many frames as a test likes.
#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "client/editor/compile_link.hpp"
#include "client/editor/compiled.hpp"
#include "sim/design/design.hpp"

namespace client::test {

struct HeldCompiles final : CompileService {
  std::vector<CompileAsked> asks;
  std::shared_ptr<const sim::Blueprint> design;
  std::shared_ptr<Compiled> done;
  int waited = 0;  // how often the editor waited for as long as it takes

  bool ask(std::shared_ptr<const sim::Blueprint> d, CompileAsked a) override {
    asks.push_back(a);
    design = std::move(d);
    done.reset();
    return true;
  }
  void finish() {
    if (design && !done) done = std::make_shared<Compiled>(Compiled::build(*design));
  }
  std::shared_ptr<Compiled> take(CompileAsked a, std::optional<std::chrono::steady_clock::time_point>,
                                 bool forever) override {
    if (asks.empty() || asks.back() != a || !design) return nullptr;
    if (forever) {
      ++waited;
      finish();
    }
    if (!done) return nullptr;
    design.reset();
    return std::exchange(done, nullptr);
  }
  bool pending(CompileAsked a) const override { return !asks.empty() && asks.back() == a && design != nullptr; }
  std::optional<DesignCheck> check(CompileAsked) override { return std::nullopt; }
  bool checking(CompileAsked) override { return false; }
};

}  // namespace client::test
