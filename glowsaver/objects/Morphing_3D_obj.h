// Morphing_3D_obj: the morphing sprite cloud, the blob show's second kind.
//
// Owns the cloud's point sets: the two shapes read from the run's shape files
// 001.txt and 002.txt (the first read twice, as the first and the third
// shape), a random cloud of 901 points in -7..7, the live points as drawn,
// and the shapes the running morph goes from and to. A morph moves every live
// point in Morph_Steps equal steps from its place in one shape to the same
// point's place in another; each point is drawn as a textured sprite of three
// crossed squares, coloured by its position.
//
// Init_Scene loads the shapes (Load_Morph_Objects), the render loop's
// shutdown frees them (Free_Morph_Objects), the blob group's frame draws the
// cloud (Draw_Morph_Cloud) with the star-burst frame texture bound, the blob
// show's timers choose the next target (Advance_Morph_Target) and the keys
// unit passes on the user's digit presses (Morph_Request_Key). A morph
// request is the All.Keys entry of the digit key 5, 6, 7 or 8 (virtual-key
// codes 53..56), for shape 1, 2, 3 or the random cloud. GUI thread only.
//
// Coordinates are model units of the cloud's frame (scaled by 7 when drawn).
#pragma once

#include "glowsaver/objects/Point3.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A point set: Count points, Points holding exactly Count entries.
struct TObjekt {
  int32_t Count = 0;
  std::vector<Point3> Points;
};

inline constexpr int32_t Morph_Steps = 100;         // frames per morph
inline constexpr int32_t Morph_Cloud_Points = 901;  // points of the random cloud
// Most points a shape file may announce: far more than any shape needs, few
// enough that a damaged count cannot ask for a huge array.
inline constexpr int32_t Shape_Max_Points = 100000;
// Largest shape file read (bytes); Shape_Max_Points points fit well within it.
inline constexpr size_t Shape_File_Max_Bytes = 16u << 20;
// Virtual-key codes of the morph requests: digits 5 to 8.
inline constexpr uint8_t Morph_First_Key = 53;
inline constexpr uint8_t Morph_Last_Key = 56;

struct Morph_Objects {
  TObjekt Objekt_Shape_1;        // from 001.txt; its count is the count of every loop over points
  TObjekt Objekt_Shape_2;        // from 002.txt
  TObjekt Objekt_Shape_3;        // from 001.txt again
  TObjekt Objekt_Cloud;          // Morph_Cloud_Points random points, each coordinate in -7 .. 6.999
  TObjekt Objekt_Live;           // the points as drawn; starts as 001.txt, moved by the morph
  TObjekt Objekt_From;           // the shape the running morph starts from (a copy)
  TObjekt Objekt_To;             // the shape the running morph goes to (a copy)
  bool Morph_Active = false;     // a morph is running
  int32_t Morph_Frame = 0;       // frames of the running morph drawn so far (0 .. Morph_Steps - 1)
  uint8_t Morph_Shape = 5;       // next target the show's timer requests: the digit 5..8 (its key code is 48 + digit)
  bool Cloud_Available = false;  // the shapes loaded and fit together: the cloud kind may be shown
  // Digit presses of the user (keys 53..56, in that order) that wait for a
  // cloud frame: the key's release clears its All.Keys entry, not these.
  std::array<bool, 4> User_Requests{};
};

// The process's cloud state.
Morph_Objects& Morph();

// Reads a shape file's text: lines that are empty or start with "/" are
// skipped; the first other line holds the point count (a decimal integer,
// 1 .. Shape_Max_Points, at least `min_points`); then x, y, z of each point
// follow as decimal reals separated by any white space. Anything after the
// last point is not read. Returns the shape, or nothing with the reason in
// `why` (one line, naming the line of the file where it went wrong).
std::optional<TObjekt> Parse_Shape_Text(std::string_view text, int32_t min_points, std::string* why);

// Init_Scene's step 5: reads the shapes from Shape_File_Path(1) and (2),
// draws the random cloud, then the first target (RandInt(3) + 5), and starts
// with no morph from shape 1. A shape file that cannot be opened ends the
// process (a line on stderr, exit code 1); a damaged one is refused with a
// line on stderr and the cloud kind is left out of the run.
void Load_Morph_Objects();
// Empties the point arrays of the seven point sets (the render loop's shutdown).
void Free_Morph_Objects();
// Whether the cloud can be drawn: the shapes loaded and hold enough points.
bool Morph_Cloud_Available();
// The blob show's timers: the next target in 5, 6, 7, 8, 5 ... is requested,
// and the star-burst frame texture moves on (always 1 outside full screen).
void Advance_Morph_Target();
// The star-burst frame texture the cloud and the particle bursts wear moves
// on: the next of StarBurst_Frames_Count, after the last the first; always
// the first outside the full-screen run.
void Advance_StarBurst_Frame();
// A user's press of key 53..56 (other codes are ignored): a morph request
// that stays until a cloud frame takes it, whenever the key is released.
void Morph_Request_Key(uint8_t key);
// One frame of the cloud at the current matrix, inside the blob group's
// frame (which saves and restores the matrix around it): takes a pending
// request, moves the live points one step and draws them. Changes depth
// testing and blending and leaves them changed.
void Draw_Morph_Cloud();
