// Deck_Style: the look of the manager's frame: brushed dark steel with a blue
// neon groove, seven ornament variations in a rainbow of glass, a blue glass
// ball, and a logo plate with a ring emblem. Called by the generator's main.
#pragma once

#include "resources/frame/Frame_Skin.h"

Frame_Style Deck_Frame_Style();
