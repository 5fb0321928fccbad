// Dialog_Frame: the settings dialog's frame in the resource library: the
// "POINTS" outlines "pApp_X", "pApp_Y" (the dialog, window coordinates) and
// "pTVOut_X", "pTVOut_Y" (the preview panel at (49, 43), 285 x 240, panel
// coordinates), and the "BITMAP" skin pieces the dialog lays around them
// ("Title_Top_Image", "Title_Left_Image_top_01" .. "_07", ..., "Ball_Shato",
// the exit control's two looks and "Main_Logo_Image").
//
// The dialog is the manager's sibling: the same outlines and piece sizes from
// the same frame painter (resources/frame), so one layout places both, and
// the same brushed dark steel, but its own look: an aqua neon matching its
// "processing ..." text, a sea-glass palette and ornaments of its own seed, a
// teal ball and a hexagon emblem on the maker's plate. The outlines follow
// the manager's line ends (none after the window's last number, one after the
// panel's).
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "resources/Resgen_Assets.h"
#include "resources/frame/Frame_Outlines.h"
#include "resources/frame/Frame_Skin.h"

namespace {

// Chosen for the look of the seven ornaments it picks: vents round a lit
// window, a rosette, a chain of rings, chevrons, a wave, two diamonds and a
// ladder of rungs, with all three designs the manager does not show.
constexpr uint64_t Dialog_Ornament_Seed = 0x51A7E5E02ull;

Frame_Style Dialog_Frame_Style() {
  Frame_Style s;
  s.Neon = {0.16f, 0.92f, 0.86f};
  s.Interior_Light = {0.05f, 0.34f, 0.36f};
  s.Steel = {0.196f, 0.226f, 0.255f};
  s.Sky = {0.28f, 0.38f, 0.43f};
  s.Steel_Seed = 0x7ea10u;
  s.Slot_Glass = {0.012f, 0.035f, 0.04f};
  s.Slot_Sheen = {0.18f, 0.34f, 0.38f};
  s.Slot_Glow = {0.04f, 0.14f, 0.15f};
  // Aqua, ice blue, jade, amber, turquoise, lilac and lime glass.
  s.Ornaments = Frame_Seeded_Ornaments(Dialog_Ornament_Seed, {{{0.22f, 1.00f, 0.90f},
                                                               {0.50f, 0.82f, 1.00f},
                                                               {0.30f, 0.95f, 0.55f},
                                                               {1.00f, 0.70f, 0.25f},
                                                               {0.10f, 0.78f, 0.90f},
                                                               {0.72f, 0.55f, 1.00f},
                                                               {0.80f, 1.00f, 0.45f}}});
  s.Exit_Cap = {0.02f, 0.08f, 0.09f};
  s.Exit_Ink = {0.35f, 0.95f, 0.90f};
  s.Exit_Hover_Cap = {0.16f, 0.03f, 0.03f};
  s.Exit_Hover_Ink = {1.0f, 0.32f, 0.22f};
  s.Ball_Deep = {0.01f, 0.08f, 0.10f};
  s.Ball_Swirl = {0.05f, 0.55f, 0.60f};
  s.Ball_Core = {0.55f, 1.0f, 0.92f};
  s.Ball_Rim = {0.30f, 0.90f, 0.85f};
  s.Ball_Reflection = {0.6f, 1.0f, 0.95f};
  s.Ball_Seed = 0x9a5e11u;
  s.Ball_Swirl_Arms = 4;
  s.Logo_Plate = {0.165f, 0.195f, 0.215f};
  s.Logo_Glow = {0.20f, 0.90f, 0.85f};
  s.Logo_Mark = {0.75f, 1.0f, 0.96f};
  s.Logo_Small_Text = {0.55f, 0.95f, 0.90f};
  s.Logo_Seed = 0x10700u;
  s.Logo_Emblem = Frame_Emblem::Hexagon;
  return s;
}

// The frame's pieces are cut from one painting of the whole frame. The first
// writer that needs it paints it; the others wait for it and then only read
// it. A painting that fails throws to that writer and is tried again by the
// next.
struct Dialog_Frame_Painting {
  std::once_flag Once;
  std::vector<Frame_Skin_Piece> Pieces;

  const Frame_Skin_Piece& Piece(size_t index, const std::string& name) {
    std::call_once(Once, [this] { Pieces = Frame_Paint_Skin(Dialog_Frame_Style()); });
    if (index >= Pieces.size() || Pieces[index].Name != name) {
      throw std::runtime_error("dialog frame: no piece " + name);
    }
    return Pieces[index];
  }
};

std::vector<uint8_t> Dialog_Text_Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// One coordinate of an outline as POINTS text, after checking the outline.
Resgen_Asset Dialog_Outline_Asset(const char* name, bool tv, bool x_coordinates) {
  const Frame_Polygon outline = tv ? Frame_TV_Outline() : Frame_App_Outline();
  Frame_Check_Simple(outline, tv ? "dialog's TV-out outline" : "dialog's window outline");
  return {"POINTS", name, Dialog_Text_Bytes(Frame_Points_Text(outline, x_coordinates, tv))};
}

}  // namespace

void Dialog_Frame_Register(Resgen_Registry& registry) {
  registry.push_back([] { return Dialog_Outline_Asset("pApp_X", false, true); });
  registry.push_back([] { return Dialog_Outline_Asset("pApp_Y", false, false); });
  registry.push_back([] { return Dialog_Outline_Asset("pTVOut_X", true, true); });
  registry.push_back([] { return Dialog_Outline_Asset("pTVOut_Y", true, false); });
  const auto painting = std::make_shared<Dialog_Frame_Painting>();
  const std::vector<std::string> names = Frame_Skin_Piece_Names();
  for (size_t i = 0; i < names.size(); ++i) {
    registry.push_back([painting, i, name = names[i]] {
      return Resgen_Asset{"BITMAP", name, Frame_Bmp_Encode(painting->Piece(i, name).Picture)};
    });
  }
}
