/*
 * Looks up hover texts in a fixed array in which an entry's position is its key. Inserting,
 * removing or moving an entry therefore shifts the keys after it and changes the texts callers
 * get; the menus, for instance, count up from 13 for the noses and from 18 for the fuses. The
 * array's size is written out: one entry too many does not compile, but one too few leaves an
 * empty text at the end. Neighbouring literals without a comma between them join into one entry,
 * as the hand-loading text does on purpose, so a dropped comma merges two texts and shifts the
 * rest.
 */
#include "client/shellboard/help.hpp"

#include <array>

namespace client::shellboard {

namespace {

// Keys 0 to 54: the drawing's labels, handles, choices and strip and the
// field editor; 55 to 82: the round summary column.
constexpr std::array<std::string_view, 83> texts{
    "Body length, nose included, in calibres (and millimetres). A pointed or capped shell is 2 to 5 calibres long, a blunt one 1 to 5; a ball is one calibre. Longer is heavier: the same charge fires it slower but with more mass behind its point, and the round gets longer to stow and slower to load by hand.\nDrag the nose tip; type \"4.2 cal\", \"312mm\" or \"0.3 m\".",
    "The shell's diameter, millimetres (2 to 1,000). A gun fires only rounds of its own calibre: on the design's own gun the bore holds it (choose a standard gun under \"From the gun\" to free it). A sub-munition must fit its carrier's cavity.\nDrag the top of the dimension; type \"75\", \"7.5cm\" or \"0.075 m\".",
    "Thickness of the side and base walls of a hollow body, millimetres: at least 5 % of the calibre (and 1 mm), at most 40 %. Thinner leaves more room inside (more TNT, a bigger payload) but the shell is hollower: its penetrator quality falls. A wall so thin the shell is more than a quarter TNT is unrealistic (amber advice).\nDrag the inner wall line up or down.",
    "How far the cavity reaches from the base wall, millimetres; at its longest (\"full\") half way into the nose. Its volume less the fuse's holds the filler. A short cavity makes armour-piercing HE: a thick penetrator with a small burst charge (under 15 % of the volume counts as APHE in a career).\nDrag the cavity's front; type millimetres or \"full\".",
    "The cavity as long as the body allows (half way into the nose), following the body when its length changes. Untick to set a shorter cavity.",
    "Empty space in front of a shaped charge where its jet forms, in calibres (0 to 2): one calibre or more gives the full jet, none half of it. It takes room from the charge.\nDrag the liner's base.",
    "The gunpowder in the cartridge case behind the shell, as the case's length in calibres (0.5 to 15). More is faster, with less gained each time; the gun's chamber must hold it, and it makes the round longer and heavier to stow and load.\nDrag the case's rear; type calibres, a length, kilograms (\"1.2kg\") or \"full\" (the chamber).",
    "Make the charge as long as the chamber of the gun shown holds: the fastest this gun can fire the shell.",
    "How many sub-munitions this batch holds (each side when it is thrown to both sides), 1 to 20,000. They and the TNT that throws them must fit the cavity, else the overflow is drawn in red.",
    "Speed the batch is thrown out at, on top of the carrier's own, m/s (1 to 3,000). The TNT that does it is worked out (Gurney): twice the speed takes more than four times the TNT, and that TNT takes room from the payload.\nDrag the arrow's tip (a log scale); type m/s.",
    "Middle of the batch's fan, in degrees from the carrier's line of flight: 0 ahead, 90 to the left, -90 to the right, 180 backwards. Aiming it costs more than throwing straight ahead.\nDrag the knob on the ring (5 degree steps, held firmly at 0, 90, -90 and 180); type degrees.",
    "Full width of the fan the batch is spread over, degrees (0 to 360): 0 throws them all along the direction, 360 all round. The sub-munitions are spaced evenly across it.\nDrag the knob on the fan's edge; type degrees.",
    "The nose's shape: how the shell bites into armour and glances off it. Choose from the menu.",
    "Pointed (an ogive, 1.5 calibres): the reference penetrator, quality 1.0, glances off beyond 68 degrees from square on.",
    "Capped: a pointed nose under a soft steel cap. Bites at an angle (glances off beyond 72 degrees), quality 1.0; the cap costs more.",
    "Blunt (half a calibre, rounded): bites at an angle (beyond 72 degrees) but a little worse square on, quality 0.9. Bodies from 1 calibre long.",
    "Ball: one calibre, always solid and unfused, quality 0.6, glances off beyond 60 degrees. The cheapest shot.",
    "What sets the shell off. The fuse sits inside the cavity and takes its volume from it (drawn at its size: at the cavity's front for a nose fuse, its rear for a delay fuse). A solid body has no room for one. Time and proximity fuses need research in a career.",
    "No fuse: the shell never goes off. The only choice for a solid body.",
    "Impact fuse (nose): goes off on first contact with solid material.",
    "Delay fuse (base): arms once the shell has bitten into enough solid, then goes off after a short delay, so that it bursts inside what it struck.",
    "Time fuse (nose): goes off a set time after leaving the barrel (a sub-munition: after being thrown out), or, on the round a gun fires, set by the gunner to burst at the distance of the point aimed at.",
    "Proximity fuse (nose): goes off when it passes within its sensing distance of any vehicle or obstacle, once armed; striking something sets it off too. The biggest and dearest fuse.",
    "The copper liner of a shaped charge, from which the jet forms.",
    "Standard liner.",
    "Precision liner: a 20 % longer jet (more penetration), dearer.",
    "What fills the body: solid steel, TNT, a shaped charge or sub-munitions. A ball is always solid; carriers nest only so deep.",
    "Solid: steel all through, no fuse. The best penetrator for its mass; it does damage only where it goes.",
    "Explosive: the cavity, less the fuse, full of TNT. It bursts into fragments and a blast; a short cavity in a thick wall is armour-piercing HE.",
    "Shaped charge: a stand-off in front, then TNT behind a copper liner. Its jet goes through the same steel whatever the shell's speed.",
    "Carrier: batches of sub-munitions in the cavity, each with the TNT that throws it out when the fuse goes off.",
    "The round's name, as the library, the racks and the drive-mode picker list it.",
    "Delay fuse: time from arming to the burst, milliseconds. At 600 m/s, 2.5 ms is 1.5 m further on: past a plate, inside.",
    "Delay fuse: how much solid the shell must strike through, along its path, before the fuse arms, millimetres. Thinner things (a fence, thin plate) are passed through without arming it.",
    "The gunner sets the time as the shell is fired, so that it goes off at the distance of the point aimed at, allowing for the shell slowing down. Only on the round the gun fires: a sub-munition's fuse cannot be reached.",
    "Set by the gunner: go off this many metres beyond the point aimed at (negative: short of it).",
    "Set by the gunner: the time used when nothing is aimed at, milliseconds after leaving the barrel.",
    "Goes off this long after leaving the barrel (a sub-munition: after being thrown out), milliseconds.",
    "Proximity fuse: how near a vehicle or obstacle must pass for it to go off, metres (up to 20).",
    "Proximity fuse: how far it flies from the muzzle (a sub-munition: from where it was thrown out) before it senses anything, metres. Armed closer than it senses, it may go off beside its own vehicle.",
    "Proximity fuse: go off as soon as something is within range, rather than when level with it (closest to it).",
    "Throw as many again as a mirror image on the other side of the line of flight (the count is each side). An aimed batch: it costs more.",
    "Aim the throw over the ground instead of from the carrier. Without it the throw is added to the carrier's own velocity, so a batch thrown sideways from a fast shell still flies mostly forward. With it the throw first cancels the carrier's speed across the direction, so that the batch's path over the ground goes the way it is set; a throw too slow for that gets as near as it can. An aimed batch: it costs more.\nExample: a shell at 450 m/s throwing a batch at 90 degrees, 450 m/s, over the ground sends it square to its path rather than 45 degrees ahead.",
    "This batch of the carrier: click to work on its throw (its rose is drawn large, with its handles).",
    "Another batch's throw: click to make its rose the large one and drag its speed, direction and spread.",
    "A batch of sub-munitions, packed at their real size, and the TNT that throws them (orange). Click to open the sub-munition's own drawing.",
    "The complete round, case rear to nose tip, and its mass with gunpowder and brass: what a rack must take and the loader lifts.",
    "The chamber of the gun shown: how long a charge it takes and how much gunpowder that is.",
    "The TNT in the cavity (the cavity less the fuse).",
    "The shaped charge's explosive and the steel its jet goes through, whatever the speed.",
    "Room in the cavity left empty (the model's free volume): the payload and its TNT do not fill it.",
    "The room this sub-munition has in its carrier's cavity: its calibre and length must fit.",
    "A ball is one calibre whatever its length says.",
    "The TNT that throws this batch at its speed, worked out from what it drives (its payload and share of the casing).",
    "Back to this shell's drawing.",
    "The shell's mass (without case and gunpowder), kilograms. More mass carries more energy into armour but leaves the gun slower.",
    "What the mass is made of: steel, TNT, liner, fuse, payload, throwing TNT.",
    "Share of the body's volume that is cavity. A hollower shell is a worse penetrator (its quality falls), though it glances off at a steeper angle.",
    "Penetrator quality (1.0: a solid pointed shot) and the angle from square on beyond which the shell glances off armour. From the nose and how hollow it is.",
    "TNT in the cavity: what bursts into fragments and blast.",
    "The shaped charge's explosive, which forms the jet.",
    "How many fragments the burst throws and how fast (Gurney: more TNT for the casing's mass throws them faster).",
    "Steel the shaped charge's jet goes through, millimetres, whatever the shell's speed: from the charge's length, the stand-off and the liner.",
    "Sub-munitions in all, every level of nesting counted.",
    "The carrier's cavity beside the fuse, and what the payload and its throwing TNT take of it (red: more than there is).",
    "The TNT that throws this batch, what it drives (payload and its share of the casing), the speed, and the share of the TNT's energy that becomes motion.",
    "How this sub-munition is thrown from its carrier (set on the carrier's drawing).",
    "The gun the round is drawn in and its velocity worked out for: as on the range, one of the design's guns of its calibre, or a standard gun (L/48) that frees the calibre.",
    "The gun's barrel in calibres and its chamber: a longer barrel turns more of the gunpowder's energy into speed.",
    "Muzzle velocity from the gun shown, m/s: from the gunpowder, the shell's mass and the gun's barrel and chamber.",
    "Gunpowder in the case, kilograms, and the share of the chamber it fills.",
    "Share of the gunpowder's energy this gun turns into motion: more with a longer barrel for its chamber.",
    "Kinetic energy at the muzzle, megajoules.",
    "Steel the shell goes through square on at the muzzle, 500 m and 1,000 m, millimetres (a shaped charge: its jet, the same at every range).",
    "Time of flight to 500 m, seconds: what leading a moving target takes.",
    "What half a calibre more gunpowder would give, with the breech lengthened to hold it.",
    "The complete round as stowed: its length, case included, and mass with gunpowder and brass.",
    "Seconds to load it by hand, from its calibre and mass (Drilled loaders research makes it quicker in a career). "
    "This is the round's own time: in a design a loader serving from racks handles it in 0.9 of it at the breech "
    "and walks to the rack and back, which the Crew window times for each gun, and a gun the machines feed goes at "
    "their pace (the Automation window). A gun with an autoloader loads it in 0.6 of this time, the figure shown "
    "first for such a gun.",
    "How many of this round each of the design's racks would hold if it held nothing else (red: it does not fit).",
    "The price of one complete round, credits, line by line below.",
    "One line of the round's price: a material by its mass, or a part.",
    "What the design's racks would hold of this round, and what that costs.",
    "What the career this design is checked against allows of this round, and what its research adds.",
};

}  // namespace

// The bounds test matters because an eight-bit key reaches 255 while the table ends at 82. A wider
// number is cut to eight bits as it is passed in, before the test, so 256 would give text 0 and
// not the empty one. The view points at string literals, so it stays valid for the whole run and
// callers may keep it without copying.
std::string_view help_text(HelpKey key) { return key < texts.size() ? texts[key] : std::string_view(); }

}  // namespace client::shellboard
