// Deck_Preview: the check picture of the skin. Lays every piece at its place
// in the window over a stand-in for the window's background (the gradient
// bevel) and the controls the frame holds (TV screen, pages, buttons,
// channels box), honouring each piece's transparent colour and the window's
// stacking, cuts it to the outline, and writes it as a PNG file; a second
// file has both outlines drawn over it. Run by the generator on request
// (--preview FOLDER), never by the build.
#pragma once

#include <string>
#include <vector>

#include "resources/frame/Frame_Skin.h"

// Writes FOLDER/saverdeck_preview.png and FOLDER/saverdeck_preview_outline.png.
// Returns false and sets *error when a file cannot be written.
bool Deck_Write_Preview(const std::vector<Frame_Skin_Piece>& pieces, const std::string& folder, std::string* error);
