// Frame_Skin: paints a skinned window's frame — the bitmap pieces that the
// window lays around its outline (top, left and right columns with seven
// ornament variations each, the left middle shelf, the bottom band, the ball
// panel and its glass ball, the two looks of the exit control) and the maker
// logo — and writes them as 24-bit BMP files. The manager's main window and
// the saver's settings dialog share the frame's geometry (the outline of
// Frame_Outlines, every piece's size and place, the shapes inside); a
// Frame_Style gives each its own look.
//
// The frame is painted once as a whole, 789 x 554, from the window outline
// and a few shapes inside it (the TV screen's bezel, the divider, the shelf,
// the ball's pod, the exit's pod, the slogan slot), as bevelled brushed dark
// steel lit from the top left with a neon groove along its inner edge; each
// piece is then cut from it at its place in the window, so the pieces meet
// without seams. Pixels of a piece that are not frame (the window's
// background, the TV screen, the ball's window, everything outside the
// outline) are pure green, the skin's transparent colour, which no painted
// pixel uses. The ball's transparent colour is magenta, its bottom-left pixel.
//
// Pure functions of the style and fixed seeds; any thread.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "resources/Jpeg_Writer.h"
#include "resources/Procedural.h"

// The ornament designs a column variation can carry: 1 three gems on an
// engraved spine, 2 a long lit slot between ticks, 3 lit chevrons between two
// gems, 4 two glass diamonds joined by a thin lit slot, 5 a zigzag of gems
// between two rails, 6 a rosette with spokes, 7 a ladder of lit rungs, 8 a
// lit wave between two gems, 9 a chain of raised rings with gems, 10 a
// grille of vents round a lit window.
inline constexpr int Frame_Ornament_Designs = 10;

// One column variation's ornament. `Size` scales its widths and radii and
// `Pitch` its lengths and spacings along the column; 1 draws the design as
// drawn first.
struct Frame_Ornament {
  int Design = 1;      // 1 .. Frame_Ornament_Designs
  float Size = 1.0f;   // 0.8 .. 1.2 keeps it inside the column
  float Pitch = 1.0f;  // 0.8 .. 1.2 keeps it inside the column
  Proc::Rgb Accent{};  // colour of its glass and light
};

// The emblem above the maker's name on the logo plate.
enum class Frame_Emblem { Ring, Hexagon };

// The look of one window's frame; the geometry is the same for every style.
struct Frame_Style {
  Proc::Rgb Neon{};                           // light of the groove along the inner edge
  Proc::Rgb Interior_Light{};                 // the interior's light caught on the inner bevel
  Proc::Rgb Steel{};                          // the steel's colour before lighting
  Proc::Rgb Sky{};                            // the sky the steel reflects
  uint32_t Steel_Seed = 0;                    // brushing and large-scale noise (seeds + 1 .. + 4)
  Proc::Rgb Slot_Glass{};                     // the slogan slot's dark glass
  Proc::Rgb Slot_Sheen{};                     // its reflection
  Proc::Rgb Slot_Glow{};                      // its light
  std::array<Frame_Ornament, 7> Ornaments{};  // column variations 1 .. 7
  Proc::Rgb Exit_Cap{};                       // the exit control's glass cap
  Proc::Rgb Exit_Ink{};                       // its X
  Proc::Rgb Exit_Hover_Cap{};                 // the cap under the pointer
  Proc::Rgb Exit_Hover_Ink{};                 // the X under the pointer
  Proc::Rgb Ball_Deep{};                      // the ball's glass
  Proc::Rgb Ball_Swirl{};                     // the swirls in it
  Proc::Rgb Ball_Core{};                      // its glowing core
  Proc::Rgb Ball_Rim{};                       // light along its rim
  Proc::Rgb Ball_Reflection{};                // the room's reflection at its lower right
  uint32_t Ball_Seed = 0;                     // the swirls' noise
  int Ball_Swirl_Arms = 3;                    // swirl arms round the core
  Proc::Rgb Logo_Plate{};                     // the logo's steel plate
  Proc::Rgb Logo_Glow{};                      // light of the emblem and round the name
  Proc::Rgb Logo_Mark{};                      // the emblem's bright core
  Proc::Rgb Logo_Small_Text{};                // the line under the name
  uint32_t Logo_Seed = 0;                     // the plate's brushing (seeds + 1, + 2)
  Frame_Emblem Logo_Emblem = Frame_Emblem::Ring;
};

// The seven ornaments of designs 1 .. 7 in order, drawn as first drawn, in
// the given accents.
std::array<Frame_Ornament, 7> Frame_Plain_Ornaments(const std::array<Proc::Rgb, 7>& accents);
// Seven different designs picked from all of them by `seed`, each with a size
// and pitch of its own from the seed, in the given accents.
std::array<Frame_Ornament, 7> Frame_Seeded_Ornaments(uint64_t seed, const std::array<Proc::Rgb, 7>& accents);

struct Frame_Skin_Piece {
  std::string Name;  // bitmap resource name
  int32_t Left = 0;  // place in the window, pixels
  int32_t Top = 0;
  Jpeg_Picture Picture;  // RGB, rows top to bottom
};

// The pieces' bitmap resource names, in the order Frame_Paint_Skin gives
// the pieces.
std::vector<std::string> Frame_Skin_Piece_Names();

// Every piece, each at the place the window's skin layout gives it. Throws
// std::runtime_error when a frame pixel would lie in no piece or an
// ornament's design is out of range.
std::vector<Frame_Skin_Piece> Frame_Paint_Skin(const Frame_Style& style);

// The 24-bit bottom-up BMP file of a picture (rows padded to 4 bytes).
std::vector<uint8_t> Frame_Bmp_Encode(const Jpeg_Picture& picture);
