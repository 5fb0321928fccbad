// Song_Xm_Writer: writes a module-music file in the extended module format
// (XM, version 0x0104) byte by byte: header and order list, packed patterns,
// instruments with one 16-bit sample each (volume envelope, auto-vibrato,
// forward loop). Also unpacks a pattern again, for the writer's tests.
// Used by the song generator (resources/songs) on its worker threads; pure
// functions, no shared state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One cell of a pattern. Zero in a field means "nothing there".
struct Song_Xm_Cell {
  uint8_t Note = 0;        // 1..96 (1 is C-0, 49 is C-4), 97 key off
  uint8_t Instrument = 0;  // 1..128
  uint8_t Volume = 0;      // volume column: 0x10..0x50 volume 0..64, 0xC0..0xCF panning
  uint8_t Effect = 0;      // effect type (0x0F speed/tempo, 0x10 global volume ...)
  uint8_t Param = 0;       // effect parameter
  bool operator==(const Song_Xm_Cell&) const = default;
};

constexpr uint8_t Song_Xm_Key_Off = 97;
// The volume column's "set volume" code for a volume 0..64.
constexpr uint8_t Song_Xm_Volume(int volume) {
  return static_cast<uint8_t>(0x10 + (volume < 0 ? 0 : volume > 64 ? 64 : volume));
}

struct Song_Xm_Pattern {
  int Rows = 64;
  int Channels = 0;
  std::vector<Song_Xm_Cell> Cells;  // row by row, Channels cells a row
  Song_Xm_Pattern() = default;
  Song_Xm_Pattern(int rows, int channels)
      : Rows(rows), Channels(channels), Cells(static_cast<size_t>(rows * channels)) {}
  Song_Xm_Cell& At(int row, int channel) { return Cells[static_cast<size_t>(row * Channels + channel)]; }
  const Song_Xm_Cell& At(int row, int channel) const { return Cells[static_cast<size_t>(row * Channels + channel)]; }
};

// A point of an instrument's volume envelope: a time in ticks, a volume 0..64.
struct Song_Xm_Envelope_Point {
  uint16_t Tick = 0;
  uint8_t Value = 0;
};

struct Song_Xm_Instrument {
  std::string Name;                              // at most 22 characters are kept
  std::vector<int16_t> Sample;                   // mono 16-bit sample frames
  uint32_t Loop_Start = 0;                       // frames
  uint32_t Loop_Length = 0;                      // frames; 0 plays the sample once
  uint8_t Volume = 64;                           // 0..64
  uint8_t Panning = 128;                         // 0 left .. 255 right
  int8_t Relative_Note = 0;                      // semitones the sample is transposed by
  int8_t Finetune = 0;                           // 1/128 semitones
  std::vector<Song_Xm_Envelope_Point> Envelope;  // at most 12 points; empty: no envelope
  int Envelope_Sustain = -1;                     // point held until key off, -1 none
  uint16_t Fadeout = 0;                          // volume lost per tick after key off, of 65536
  uint8_t Vibrato_Type = 0;                      // auto-vibrato: 0 sine
  uint8_t Vibrato_Sweep = 0;                     // ticks until full depth
  uint8_t Vibrato_Depth = 0;                     // 0..15
  uint8_t Vibrato_Rate = 0;                      // 0..63
};

struct Song_Xm_Module {
  std::string Name;             // at most 20 characters are kept
  int Channels = 8;             // 1..32
  int Speed = 6;                // ticks a row
  int Bpm = 76;                 // tempo; a tick lasts 2.5 / Bpm seconds
  int Restart = 0;              // order the song goes on at after its end
  std::vector<uint8_t> Orders;  // pattern numbers, 1..256 of them
  std::vector<Song_Xm_Pattern> Patterns;
  std::vector<Song_Xm_Instrument> Instruments;  // instrument 1 is Instruments[0]
};

// Sets Relative_Note and Finetune so that a sample of sample_rate frames a
// second, whose pitch is pitch_hz, sounds at equal-tempered pitch (A-4 at
// 440 Hz) when played as a note. Returns false when the transposition is
// beyond what the two fields can hold.
bool Song_Xm_Tune(Song_Xm_Instrument& instrument, double sample_rate, double pitch_hz);

// The frequency of an XM note 1..96 in equal temperament, C-4 (49) is middle C.
double Song_Xm_Note_Hz(int note);

// A pattern's cells in the packed form of the format: a cell with all five
// fields as five bytes, any other as a flag byte and the fields present.
std::vector<uint8_t> Song_Xm_Pack_Pattern(const Song_Xm_Pattern& pattern);
// The reverse: fills out (rows x channels) from packed bytes. Returns false
// and sets *error when the bytes end early, run past the pattern or hold a
// field out of range.
bool Song_Xm_Unpack_Pattern(const uint8_t* data, size_t size, int rows, int channels, Song_Xm_Pattern& out,
                            std::string* error);

// The whole file. Returns an empty vector and sets *error when the module
// breaks a limit of the format (channels, orders, rows, envelope points,
// a loop outside its sample, a packed pattern over 65535 bytes ...).
std::vector<uint8_t> Song_Xm_Write(const Song_Xm_Module& module, std::string* error);
