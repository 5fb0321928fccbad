/*
 * Returns the fixed look of the manager's skin: colours as RGB triples in 0 to 1, the ornament
 * glass, seeds, a swirl-arm count and the logo emblem. Fields not set here keep Frame_Style's
 * defaults. The generator passes the result straight to Frame_Paint_Skin.
 */
#include "resources/saverdeck/Deck_Style.h"

Frame_Style Deck_Frame_Style() {
  Frame_Style s;
  s.Neon = {0.28f, 0.60f, 1.00f};
  s.Interior_Light = {0.10f, 0.24f, 0.55f};
  s.Steel = {0.20f, 0.225f, 0.27f};
  s.Sky = {0.30f, 0.36f, 0.46f};
  // The seeds are fixed literals, so every call returns an identical style.
  s.Steel_Seed = 0x51ee0u;
  s.Slot_Glass = {0.015f, 0.025f, 0.05f};
  s.Slot_Sheen = {0.2f, 0.3f, 0.45f};
  s.Slot_Glow = {0.05f, 0.1f, 0.2f};
  // Blue, aqua, violet, amber, green, red and gold glass.
  s.Ornaments = Frame_Plain_Ornaments({{{0.35f, 0.72f, 1.00f},
                                        {0.20f, 0.95f, 0.90f},
                                        {0.68f, 0.42f, 1.00f},
                                        {1.00f, 0.62f, 0.18f},
                                        {0.30f, 1.00f, 0.48f},
                                        {1.00f, 0.26f, 0.32f},
                                        {1.00f, 0.86f, 0.45f}}});
  s.Exit_Cap = {0.03f, 0.05f, 0.10f};
  s.Exit_Ink = {0.45f, 0.70f, 1.0f};
  s.Exit_Hover_Cap = {0.16f, 0.03f, 0.03f};
  s.Exit_Hover_Ink = {1.0f, 0.32f, 0.22f};
  s.Ball_Deep = {0.02f, 0.05f, 0.16f};
  s.Ball_Swirl = {0.10f, 0.35f, 0.85f};
  s.Ball_Core = {0.45f, 0.85f, 1.0f};
  s.Ball_Rim = {0.35f, 0.6f, 1.0f};
  s.Ball_Reflection = {0.5f, 0.8f, 1.0f};
  s.Ball_Seed = 0xba11u;
  s.Ball_Swirl_Arms = 3;
  s.Logo_Plate = {0.17f, 0.19f, 0.235f};
  s.Logo_Glow = {0.30f, 0.62f, 1.0f};
  s.Logo_Mark = {0.75f, 0.9f, 1.0f};
  s.Logo_Small_Text = {0.55f, 0.75f, 1.0f};
  s.Logo_Seed = 0x10600u;
  s.Logo_Emblem = Frame_Emblem::Ring;
  return s;
}
