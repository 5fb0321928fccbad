// Help_Keys: the keyboard commands of the full-screen saver, one row per key
// or key group, as the help panel picture ("JPEG" "Help_Panel") lists them
// and the help page (Info/help.html) tables them. One table for both, so
// that the two never differ. Build-time data of the generators.
#pragma once

#include <array>

struct Help_Row {
  const char* Keys;
  const char* Effect;
};

// The keyboard commands of the full-screen saver, one row per key or key group.
constexpr std::array<Help_Row, 24> Help_Rows = {{
    {"Esc", "end the saver"},
    {"Space, F1", "show or hide the help panel"},
    {"F5", "capture the picture for the wallpaper, set at exit"},
    {"Enter / Backspace", "next / previous skin with cross-fade"},
    {"Numeric +, \\, /, numeric divide", "swap tunnel style"},
    {"Insert", "reset the tunnel parameters and speed"},
    {"End / Home", "stop / resume tunnel travel"},
    {"B", "start a blob show"},
    {"U", "toggle the UFO"},
    {"P", "start a particle burst"},
    {"S / R", "toggle texture-coordinate generation (S, and the second coordinate)"},
    {"0", "reset texture stretch and shift"},
    {"D / T", "show the clock with / without the date; hide it"},
    {"F", "show or hide the frame rate"},
    {"Up / Down", "tunnel faster / slower (the first press also stops the texture drifts)"},
    {"Left / Right", "help panel texture scale down / up"},
    {"Ctrl + arrows", "move the help panel"},
    {"Shift + Left / Right", "enlarge / shrink the help panel"},
    {"Page Up / Page Down", "help panel more / less opaque"},
    {"[ / ]", "tunnel rings further apart / closer"},
    {"- / =", "texture stretch up / down"},
    {", / .", "texture shift up / down"},
    {"1 / 2, 3 / 4", "tunnel narrowing divisor in x up / down, in y up / down"},
    {"Ctrl + Shift + 1 + 4", "credits (permanent)"},
}};
