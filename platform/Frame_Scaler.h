// Frame_Scaler: a picture of 32-bit pixels scaled up (or down) with linear
// filtering on the processor, sampled the way OpenGL samples a texture with
// GL_LINEAR and its edges clamped: each target pixel's centre is mapped into
// the source, and the four source pixels around it are blended by their
// distance. For drivers that draw on the processor anyway, where this costs
// a fraction of a full-window textured quad.
//
// Pure arithmetic on pixel rows; any thread.
#pragma once

#include <cstdint>
#include <vector>

struct Scale_Source {
  const uint8_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  int Row_Bytes = 0;
  // Rows from the bottom up, as OpenGL reads them back.
  bool Bottom_Up = false;
  // Pixels may hold a band of the picture only: its stored rows from this
  // one on (counted in stored order), as long as they include every row the
  // target rows asked for are made from (Source_Rows_For).
  int First_Stored_Row = 0;
};

struct Scale_Target {
  uint8_t* Pixels = nullptr;
  int Width = 0, Height = 0;
  int Row_Bytes = 0;  // rows from the top down
};

// Scales `source` to fill `target`, all four bytes of each pixel alike. The
// rows first_row .. end_row - 1 of the target only, so that parts may be
// scaled on several threads; `row_store` is scratch memory of the caller's.
void Scale_Linear(const Scale_Source& source, const Scale_Target& target, int first_row, int end_row,
                  std::vector<uint8_t>& row_store);

// The source rows (counted from the top) that target rows first_row ..
// end_row - 1 are made from when a source_height picture is scaled to
// target_height rows: first .. end - 1.
void Source_Rows_For(int source_height, int target_height, int first_row, int end_row, int& first, int& end);
