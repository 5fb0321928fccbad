// Song_Ogg_Writer: encodes a rendered theme (interleaved stereo float) as an
// Ogg Vorbis stream in memory through libsndfile, at the quality the themes
// use (0.45). The stream's serial number is set to the caller's fixed value
// on every page (page checksums recomputed), so the same song gives the same
// bytes on every run. Called by the song generator's worker threads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Returns the file's bytes, or an empty vector with *error set.
std::vector<uint8_t> Song_Ogg_Encode(const std::vector<float>& frames, int rate, uint32_t serial, std::string* error);

// Sets the serial number of every page of an Ogg stream and recomputes the
// pages' checksums. Returns false and sets *error when the bytes are not a
// sequence of whole Ogg pages.
bool Song_Ogg_Set_Serial(std::vector<uint8_t>& stream, uint32_t serial, std::string* error);
