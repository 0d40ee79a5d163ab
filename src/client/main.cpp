// The game's entry point: the window, or the mode the first argument names,
// with the prepared scenes a picture run stages.
#include <string>
#include <vector>

#include "client/app/run.hpp"
#include "client/scenes/staging.hpp"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return client::app::run(args, client::scenes::stage);
}
