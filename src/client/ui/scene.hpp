#pragma once
// The prepared scene named on the command line (`--scene`, `--frame-times`):
// its value, the grammar of its names and its equality. Staging belongs to
// the screens and the application object (app/app.hpp brings these names
// into `client::app`).
//
// Each family is a small enumeration whose enumerators follow the family's
// names in order; three families carry more (the designer's window id, a hit
// scene's hold time, a fuse scene's fuse). The plain scenes that the
// application stages itself share one enumeration, `TopScene`.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace client::scenes {

// The multiplayer scenes, values 0 to 27.
enum class MpScene : std::uint8_t {
  Connect, Lobby, MatchCrossroads, MatchSteppe, Scores, Out, Menu, Results, BattleChooser, Skirmish,
  BattleChooserRihour, SkirmishRihour, LobbyWaves, BattleChooserWaves, SkirmishWaves, SkirmishAttack,
  LobbyBudget, BattleChooserBudget, BossLobby, BossHud, BossResults, ResultDelay, SkirmishWavesStart,
  SkirmishWavesStartSteppe, WavesResults, SkirmishResults, OutDecided, LobbyLastMatch,
};
enum class ReplayScene : std::uint8_t {
  Replays, ReplaysVerify, ReplayPlayback, ReplayFog, ReplayScores, ReplayDecided, ReplayEnded,
};
enum class FixScene : std::uint8_t {
  AmmoFixFiller, AmmoFixAdvice, AmmoFixCluster, AmmoFixMenu, AmmoFixDone, AmmoFixLibrary, AmmoFields, AmmoFixRack,
  AmmoFixRackProblem, AmmoKeptRound,
};

// The 44 top-level names and the five sketch scenes, in that order.
enum class TopScene : std::uint8_t {
  Design, Mount, Traverse, MountTraverse, Arc, Range, Drive, Damage, Turret, TwinDrive, Symmetry,
  Materials, Repair, TurretHit, Gizmo, GizmoGun, Mending, Holed, Ammo, Feed, AmmoTree, AmmoDeep,
  AmmoLibrary, AmmoPreview, AmmoBulk, SelectNode, SelectArea, SelectPaste, FlyPast, AmmoAimed, Tutorial,
  TutorialRange, Controls, StoresRack, StoresOld, StoresWarnings, StoresHud, StoresFire, StoresCookoff,
  StoresEmpty, StoresBurnt, StoresRange, StoresScrap, StoresRackFix,
  Sketch, SketchChanged, SketchParams, SketchCircle, SketchDimension, DriveRefused, DriveEmpty, NewUnsaved,
  DriveEnded, TooHeavy, TooHeavyDrive, FloorCutOff, DriveBlocked, MendingSlowed,
};

enum class PveScene : std::uint8_t {
  Fog, PveWaves, PveAttack, PveVictory, FogRihour, FogRihourClose, PveTake, PveTakeFog, PveUnder, PveContested,
};
enum class CrewScene : std::uint8_t {
  Design, Auto, Walled, Problems, Drive, Fire, Repair, Casualty, Alarm, Range, TurretDesign,
  TurretDesignTurned, TurretDrive, TurretDriveRight, RepairStopped, GunnerDown, RecruitTrack, GunParked,
  ScrapShort,
};
enum class AutoScene : std::uint8_t { Design, Rail, Draw, Gap, Drive, Cart, Hud, Range, Totals };
enum class PartScene : std::uint8_t {
  DoorTool, DoorFloor, DoorArm, DoorRangeShut, DoorRangeOpen, DoorDrive, WheelCar, WheelPlace, WheelFlat,
  HalfTrack, Perf, MedbayDesign, MedbayTool, MedbayCarry, MedbayDrive, CrewZoomFar, CrewZoomMid,
  CrewZoomNear, RecoilFloor, WheelRows, RackFull, WheelOverloaded, DoorRangeReady, WheelTurret,
};

struct DesignScene {
  enum class Kind : std::uint8_t {
    Window, WindowsMenu, Layout, RectDrag, RectTyped, ScaleAids, TooBig, ScaleDrag, CrewDoubles,
    BossDesigner, Motion, Resize, ScaleCircle, SketchFollow, BigFile, BossUpdating,
  };
  enum class Preset : std::uint8_t { Drawing, FittingOut };
  enum class Motion : std::uint8_t { Arc, Preview, Cleared };
  enum class Resize : std::uint8_t { Rack, Drag, Stop, Turret, Wheel, Engine, Gun, Track, Multi, Bin };

  Kind kind = Kind::WindowsMenu;
  std::string window;  // the designer window's id; only for Window
  std::variant<std::monostate, Preset, Motion, Resize> choice;  // Layout, Motion, Resize only

  bool operator==(const DesignScene&) const = default;
};

enum class CostScene : std::uint8_t { Window, Over, Hover, Ammo, Rack };
enum class BenchScene : std::uint8_t {
  Munition, Penetration, Tank, Rose, Table, TableShot, Shot, ShotKills, ShotClean, Auto, RoseQuarter,
  RoseHalf, WeakSpots, Aftermath, DamageControl, ShotAftermath, CrewRose, CrewWorst, Against, Wheels, ComingIn,
};
enum class HudScene : std::uint8_t { Alarms, Busy, Compact, Full, Off };

struct HitScene {
  enum class Kind : std::uint8_t {
    Pierce, Stopped, Cluster, Turret, Heat, Ricochet, Burst, Through, Barrel, Carrier, TurretRack, Salvo,
    Burst10, Two,
  };
  Kind kind = Kind::Pierce;
  std::optional<std::uint32_t> hold_ms;  // frozen this far into the slow-motion play

  bool operator==(const HitScene&) const = default;
};

struct ShellScene {
  // The fifteenth kind, Fuse, covers the five fuse scenes.
  enum class Kind : std::uint8_t {
    Solid, Aphe, He, Heat, Carrier, Nested, Canister, Bore, Chamber, Drag, Fix, Overflow, Type, Flypast,
    Fuse, Reported, ReportedSub, TwoRoses, Tooltip, Career, CareerBought, CareerMenu, CareerBonus, Rack,
  };
  enum class Fuse : std::uint8_t { Impact, Delay, Time, Proximity, None };
  Kind kind = Kind::Solid;
  Fuse fuse = Fuse::Impact;  // meaningful for Kind::Fuse only

  bool operator==(const ShellScene& o) const { return kind == o.kind && (kind != Kind::Fuse || fuse == o.fuse); }
};

enum class TurretScene : std::uint8_t {
  Plate, Hold, Inspector, Contents, ContentsMoved, ContentsTraverse, ContentsDrive,
};
enum class PlayScene : std::uint8_t {
  Lean, LeanFurther, KeysAzerty, KeysQwerty, Options, MpChangeTank, MpLobbySandbox, BattleChooserSandbox,
  MpLobbyAway, SkirmishWavesNames,
};
enum class CareerScene : std::uint8_t {
  List, Missions, Research, Result, Designer, Lobby, Remembered, RememberedGone, Started, Mission, MissionMenu, Leave,
  Left, MissionsTake, FirstContact, FirstContactClose,
};
enum class BugScene : std::uint8_t {
  Drive, Match, Saved, Sent, NotSent, Designer, Window, List, Open, OpenDesign, Crash, Button, Enlarged, Options,
};

// A step of the tour's "Design a tank" chapter ("tutorial-" and the step's
// id), over the tank its rows have built when the step begins.
struct TutorialScene {
  std::string step;

  bool operator==(const TutorialScene&) const = default;
};

struct Scene {
  std::variant<MpScene, ReplayScene, FixScene, TopScene, PveScene, CrewScene, AutoScene, PartScene, DesignScene,
               CostScene, BenchScene, HudScene, HitScene, ShellScene, TurretScene, PlayScene, CareerScene, BugScene,
               TutorialScene>
      value;

  // The whole name must match, case included; only the hit scenes take a
  // suffix ("@" and milliseconds, one leading "+" allowed) and only the
  // designer scenes a pattern ("window-" and a window id) and the tour's
  // ("tutorial-" and the id of a step of "Design a tank").
  static std::optional<Scene> parse(std::string_view name);

  bool operator==(const Scene&) const = default;
};

// Every name `Scene::parse` takes, in the order it tries them: each
// family's names, the designer's "window-" names for every window, the
// tour's "tutorial-" names for every step of "Design a tank", the hit
// scenes without a hold.
std::vector<std::string> scene_names();

// The family parsers, each giving nothing for a name it does not know.
std::optional<MpScene> parse_mp_scene(std::string_view name);
std::optional<FixScene> parse_fix_scene(std::string_view name);
std::optional<DesignScene> parse_design_scene(std::string_view name);
std::optional<HitScene> parse_hit_scene(std::string_view name);
std::optional<ShellScene> parse_shell_scene(std::string_view name);
std::optional<TutorialScene> parse_tutorial_scene(std::string_view name);
// The milliseconds after an "@": unsigned decimal digits that fit 32 bits,
// one leading "+" allowed; none for anything else (empty, "-", overflow).
std::optional<std::uint32_t> read_hold(std::string_view text);

}  // namespace client::scenes
