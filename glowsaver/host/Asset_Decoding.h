// Asset_Decoding: the work of Load_Assets — which pictures a run decodes,
// from where, in which order and into which slot — and the decoding itself.
//
// The plan is made on the GUI thread in the order the loader's rules give,
// with every random draw in its place; the pictures are then decoded, fitted,
// mirror-tiled and set to 32 bits per pixel on all cores (a picture that
// waits as its JPEG until it is shown is only read through for damage, its
// size and its tiling: Check_Jpeg_Top_Rows), each job writing
// only its own slot, so slots, order and draws are those of a plain loader.
// Add-on packs and custom pictures come from anywhere: their pictures are
// bounded (the packs' entries by the resource module's cap, custom bitmaps
// reduced as they are read) and the jobs in flight share a memory budget.
// Called by the launch form; GUI thread (the jobs run on worker threads and
// touch nothing shared).
#pragma once

#include "platform/Platform_Picture.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class Resource_Module;

// A JPEG (or, with bmp, a BMP file) decoded into a 24-bit picture; nothing
// when the bytes are not a picture.
std::optional<Pixel_Picture> Decode_Picture(const std::vector<uint8_t>& bytes, bool bmp = false);

// The largest side of a custom skin, in pixels: the settings dialog converts
// the user's pictures to at most this, and a larger bitmap put into the
// custom folder by hand is reduced to it as it is read.
inline constexpr int32_t Custom_Skin_Max_Side = 1024;

// Pictures being decoded at once may hold at most this many bytes between
// them (one larger picture is decoded alone), so that many large pictures
// cannot multiply the memory by the number of cores.
inline constexpr uint64_t Decode_Memory_Budget = 384ull << 20;

// One picture to decode and what becomes of it.
struct Decode_Job {
  std::string Name;             // for messages: resource name or file path
  std::vector<uint8_t> Bytes;   // the encoded picture
  const Resource_Module* Library = nullptr; // or: JPEG resource Name of this module, read by the job
  std::string File;             // or: a BMP file read (reduced) when the job runs
  int Max_Width = 0;            // reduce a BMP file to at most this size (0: keep)
  int Max_Height = 0;
  bool Bmp = false;             // BMP file rather than JPEG
  int Fit_Width = 0;            // fit to this size first (0: keep)
  int Fit_Height = 0;
  bool Mirror_Tile = false;     // then mirror-tile (the picture Stands_For_Mirror_Tile)
  bool Keep_Encoded = false;    // a JPEG that waits to be shown: the picture keeps it (Encoded_Jpeg) for its pixels
  int Skin_Index = -1;          // a skin: record its size in the skin tables
  std::unique_ptr<Pixel_Picture>* Slot = nullptr; // where the 32-bit result goes
  std::string Failure;          // set when the job fails: the message the user sees
};

// Runs the jobs on all cores, within Decode_Memory_Budget. False when a
// picture does not decode; *failed is then the message for the user: which
// picture, and whether its JPEG or bitmap data is damaged or its file could
// not be read at all (a named pipe, say).
bool Run_Decode_Jobs(std::vector<Decode_Job>& jobs, std::string* failed);
// Run_Decode_Jobs in two halves: the jobs start on the worker threads and
// the calling thread goes on; Finish_Decode_Jobs waits for them (a
// termination signal meanwhile ends the run) and gives Run_Decode_Jobs'
// result. The jobs must stay in place until then.
struct Decode_Run;
std::unique_ptr<Decode_Run> Start_Decode_Jobs(std::vector<Decode_Job>& jobs);
bool Finish_Decode_Jobs(std::unique_ptr<Decode_Run> run, std::string* failed);
// The bytes a job holds at its peak: the decoded picture and what the fitting
// or the mirror tiling makes of it.
uint64_t Decode_Job_Cost(const Decode_Job& job);

// The two-digit resource number: 7 gives "07", 46 gives "46", 123 gives "123".
std::string Resource_Number(int n);
// Writes the library's shape texts "txt_001" and "txt_002" as the run's
// shape files (at Shape_File_Path(1) and (2)); a text that cannot be read or
// a file that cannot be written is reported on stderr. Safe on any thread
// (the loading writes them while the pictures decode).
void Write_Shape_Files(const Resource_Module& library, const std::string& path_1, const std::string& path_2);
