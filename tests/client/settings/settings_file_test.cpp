// The settings file: an unreadable one is kept aside before defaults are saved.
#include "client/settings/settings_file.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <unistd.h>

#include "client/ui/options_ui.hpp"
#include "client/settings/remembered.hpp"
#include <fmt/format.h>
#include "sim/core/json.hpp"

namespace fs = std::filesystem;
namespace sf = client::settings_file;

namespace {

struct SettingsFolder {
  fs::path path = fs::temp_directory_path() / ("tavrosel-settings-test-" + std::to_string(::getpid()));
  SettingsFolder() { fs::create_directories(path); }
  ~SettingsFolder() { fs::remove_all(path); }
};

std::string bytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace

TEST(SettingsFile, UnreadableFileIsKeptBeforeDefaultsAreSaved) {
  SettingsFolder f;
  const fs::path file = f.path / sf::file_name;
  EXPECT_EQ(*sf::read(file), std::nullopt);  // no file: defaults, nothing to keep

  // A layout in lower case fails the reading of the options.
  const std::string broken = R"({"options":{"layout":"qwerty"}})";
  ASSERT_TRUE(sf::write(file, broken));
  auto text = sf::read(file);
  ASSERT_TRUE(text && *text);
  EXPECT_FALSE(sim::json::from_str<client::options_ui::Options>(R"({"layout":"qwerty"})"));
  auto kept = sf::set_aside(file);
  ASSERT_TRUE(kept) << kept.error();
  EXPECT_EQ(kept->filename(), "tavrosel-settings.unreadable.json");
  EXPECT_EQ(bytes(*kept), broken);
  EXPECT_FALSE(fs::exists(file));

  // The defaults are saved, the file breaks again: the first copy stays.
  ASSERT_TRUE(sf::write(file, "{\"options\":"));
  auto second = sf::set_aside(file);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->filename(), "tavrosel-settings.unreadable-2.json");
  EXPECT_EQ(bytes(*kept), broken);
}

TEST(SettingsFile, WrittenWhole) {
  SettingsFolder f;
  const fs::path file = f.path / sf::file_name;
  ASSERT_TRUE(sf::write(file, "old"));
  ASSERT_TRUE(sf::write(file, "new"));
  EXPECT_EQ(bytes(file), "new");
  EXPECT_FALSE(fs::exists(f.path / "tavrosel-settings.json.tmp"));
  EXPECT_FALSE(sf::write(f.path / "missing" / "x.json", "x"));
}

TEST(SettingsFile, LoadKeepsTheBrokenFileAndGivesDefaults) {
  using client::options_ui::Options;
  SettingsFolder f;
  const fs::path file = f.path / sf::file_name;
  auto missing = sf::load<Options>(file);
  EXPECT_EQ(missing.value, Options{});
  EXPECT_FALSE(missing.note);

  ASSERT_TRUE(sf::write(file, R"({"layout":"Qwerty","camera_lean":0.5})"));
  auto good = sf::load<Options>(file);
  EXPECT_EQ(good.value.layout, client::keys::Layout::Qwerty);
  EXPECT_FALSE(good.note);

  const std::string broken = R"({"layout":"qwerty","camera_lean":0.5})";
  ASSERT_TRUE(sf::write(file, broken));
  auto bad = sf::load<Options>(file);
  EXPECT_EQ(bad.value, Options{});
  ASSERT_TRUE(bad.note);
  EXPECT_NE(bad.note->find("it is kept as tavrosel-settings.unreadable.json"), std::string::npos) << *bad.note;
  EXPECT_EQ(bytes(f.path / "tavrosel-settings.unreadable.json"), broken);
  // Saving the defaults now cannot touch the player's broken file.
  ASSERT_TRUE(sf::write(file, sim::json::to_string(bad.value)));
  EXPECT_EQ(bytes(f.path / "tavrosel-settings.unreadable.json"), broken);
}

TEST(SettingsFile, AFileLargerThanTheBoundIsRefusedUnread) {
  using client::options_ui::Options;
  SettingsFolder f;
  const fs::path file = f.path / sf::file_name;
  ASSERT_TRUE(sf::write(file, ""));
  fs::resize_file(file, sf::max_bytes);
  const auto whole = sf::read(file);
  ASSERT_TRUE(whole && *whole);
  EXPECT_EQ((*whole)->size(), sf::max_bytes);
  fs::resize_file(file, sf::max_bytes + 1);
  const auto refused = sf::read(file);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "cannot read " + file.string() + ": it is larger than 4 MiB");
  // Loading gives the defaults and keeps the file aside, as any unreadable one.
  auto loaded = sf::load<Options>(file);
  EXPECT_EQ(loaded.value, Options{});
  ASSERT_TRUE(loaded.note);
  EXPECT_NE(loaded.note->find("larger than 4 MiB"), std::string::npos) << *loaded.note;
  EXPECT_EQ(fs::file_size(f.path / "tavrosel-settings.unreadable.json"), sf::max_bytes + 1);
}

// The display density is read by its exact names; any other refuses the
// whole file, which is kept aside, and the density is the default.
TEST(SettingsFile, TheDisplayDensityIsReadByItsExactNames) {
  using client::remembered::Remembered;
  using client::hud_layout::Density;
  SettingsFolder f;
  const fs::path file = f.path / sf::file_name;
  for (const auto& [text, density] : {std::pair{"Compact", Density::Compact}, std::pair{"Full", Density::Full},
                                      std::pair{"Off", Density::Off}}) {
    ASSERT_TRUE(sf::write(file, fmt::format(R"({{"hud":"{}"}})", text)));
    const auto read = sf::load<Remembered>(file);
    EXPECT_EQ(read.value.hud, density) << text;
    EXPECT_FALSE(read.note) << text;
  }
  ASSERT_TRUE(sf::write(file, R"({"hud":"compact"})"));
  const auto bad = sf::load<Remembered>(file);
  EXPECT_EQ(bad.value.hud, Density::Compact);
  ASSERT_TRUE(bad.note);
  EXPECT_NE(bad.note->find("compact"), std::string::npos) << *bad.note;
  EXPECT_TRUE(fs::exists(f.path / "tavrosel-settings.unreadable.json"));
}

// The career in use is written only while there is one, and read back with
// its check; a file from before it or without one has none.
TEST(SettingsFile, TheCareerInUseIsKeptWithItsCheck) {
  using client::remembered::CareerInUse;
  using client::remembered::Remembered;
  SettingsFolder f;
  const fs::path file = f.path / sf::file_name;
  Remembered r;
  EXPECT_EQ(r.text().find("\"career\""), std::string::npos);
  r.career = CareerInUse{"Ace.json", true};
  ASSERT_TRUE(sf::write(file, r.text()));
  EXPECT_NE(bytes(file).find("\"career\": {\n    \"file\": \"Ace.json\",\n    \"checks\": true\n  }"), std::string::npos)
      << bytes(file);
  EXPECT_EQ(sf::load<Remembered>(file).value.career, r.career);
  for (const auto& [text, career] :
       {std::pair{R"({"hud":"Full"})", std::optional<CareerInUse>()},
        std::pair{R"({"career":{"file":"B.json"}})", std::optional<CareerInUse>(CareerInUse{"B.json", false})},
        std::pair{R"({"career":null})", std::optional<CareerInUse>()}}) {
    ASSERT_TRUE(sf::write(file, text));
    const auto read = sf::load<Remembered>(file);
    EXPECT_EQ(read.value.career, career) << text;
    EXPECT_FALSE(read.note) << text;
  }
}
