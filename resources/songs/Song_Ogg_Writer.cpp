/*
 * Encodes interleaved stereo floats to Ogg Vorbis without touching the disk. libsndfile writes
 * through five callbacks that share one Ogg_Memory, a byte vector with a Position that reads,
 * writes and seeks all move. After the encoder closes, Song_Ogg_Set_Serial walks the finished
 * pages, overwrites each page's serial number and recomputes its checksum with Ogg_Crc.
 */
#include "resources/songs/Song_Ogg_Writer.h"

#include <sndfile.h>

#include <algorithm>
#include <cstring>

namespace {

// libsndfile's virtual file: a growing buffer with a position.
struct Ogg_Memory {
  std::vector<uint8_t> Data;
  sf_count_t Position = 0;
};

sf_count_t Ogg_Length(void* user) { return static_cast<sf_count_t>(static_cast<Ogg_Memory*>(user)->Data.size()); }
sf_count_t Ogg_Seek(sf_count_t offset, int whence, void* user) {
  auto* m = static_cast<Ogg_Memory*>(user);
  // SEEK_SET counts from 0, SEEK_CUR from Position and any other whence from the end. A result
  // below 0 is clamped to 0. Seeking past the end is allowed, and a later write fills the gap with
  // zero bytes through resize.
  sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->Position : static_cast<sf_count_t>(m->Data.size());
  m->Position = std::max<sf_count_t>(0, base + offset);
  return m->Position;
}
sf_count_t Ogg_Read(void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<Ogg_Memory*>(user);
  sf_count_t left = static_cast<sf_count_t>(m->Data.size()) - m->Position;
  // When Position lies past the end, left is negative and the read returns 0 bytes.
  sf_count_t n = std::clamp<sf_count_t>(left, 0, count);
  if (n > 0) std::memcpy(ptr, m->Data.data() + m->Position, static_cast<size_t>(n));
  m->Position += n;
  return n;
}
sf_count_t Ogg_Write(const void* ptr, sf_count_t count, void* user) {
  auto* m = static_cast<Ogg_Memory*>(user);
  size_t end = static_cast<size_t>(m->Position + count);
  // The buffer grows only when the write runs past its end; otherwise earlier bytes are
  // overwritten in place.
  if (m->Data.size() < end) m->Data.resize(end);
  std::memcpy(m->Data.data() + m->Position, ptr, static_cast<size_t>(count));
  m->Position += count;
  return count;
}
sf_count_t Ogg_Tell(void* user) { return static_cast<Ogg_Memory*>(user)->Position; }

// The page checksum of the Ogg format: CRC-32, polynomial 0x04C11DB7, not
// reflected, starting at 0, over the page with its checksum field zeroed.
uint32_t Ogg_Crc(const uint8_t* data, size_t size) {
  // The bytes go in most significant bit first with no final inversion, the checksum form Ogg
  // pages use.
  uint32_t crc = 0;
  for (size_t i = 0; i < size; ++i) {
    crc ^= static_cast<uint32_t>(data[i]) << 24;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
  }
  return crc;
}

void Ogg_Put_32(uint8_t* at, uint32_t v) {
  // Stores v little-endian, the byte order of Ogg header fields.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

bool Song_Ogg_Set_Serial(std::vector<uint8_t>& stream, uint32_t serial, std::string* error) {
  size_t at = 0;
  while (at < stream.size()) {
    // A page is a 27-byte header beginning with "OggS", then the segment count at byte 26 and one
    // lacing byte per segment, whose sum is the body size. Two segments of 255 and 10 give 27 + 2
    // + 265 = 294 bytes.
    if (stream.size() - at < 27 || std::memcmp(stream.data() + at, "OggS", 4) != 0) {
      *error = "no Ogg page at byte " + std::to_string(at);
      return false;
    }
    size_t segments = stream[at + 26];
    if (stream.size() - at < 27 + segments) {
      *error = "Ogg page at byte " + std::to_string(at) + " is cut short";
      return false;
    }
    size_t body = 0;
    for (size_t s = 0; s < segments; ++s) body += stream[at + 27 + s];
    size_t size = 27 + segments + body;
    if (stream.size() - at < size) {
      *error = "Ogg page at byte " + std::to_string(at) + " is cut short";
      return false;
    }
    Ogg_Put_32(stream.data() + at + 14, serial);
    // The checksum field at byte 22 must be zero while the checksum is computed, because it covers
    // the whole page including that field. The serial number sits at byte 14.
    Ogg_Put_32(stream.data() + at + 22, 0);
    Ogg_Put_32(stream.data() + at + 22, Ogg_Crc(stream.data() + at, size));
    at += size;
  }
  return true;
}

std::vector<uint8_t> Song_Ogg_Encode(const std::vector<float>& frames, int rate, uint32_t serial, std::string* error) {
  Ogg_Memory memory;
  SF_VIRTUAL_IO io{Ogg_Length, Ogg_Seek, Ogg_Read, Ogg_Write, Ogg_Tell};
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 2;
  info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
  SNDFILE* file = sf_open_virtual(&io, SFM_WRITE, &info, &memory);
  if (!file) {
    *error = std::string("the Ogg Vorbis encoder did not start: ") + sf_strerror(nullptr);
    return {};
  }
  double quality = 0.45;
  sf_command(file, SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
  // In blocks: the encoder works on the stack in proportion to what it is
  // handed at once.
  const sf_count_t count = static_cast<sf_count_t>(frames.size() / 2);
  std::string failure;
  // Blocks of at most 4096 frames. After a failed block the loop stops, and the message is kept
  // for after close.
  for (sf_count_t at = 0; at < count && failure.empty();) {
    sf_count_t n = std::min<sf_count_t>(4096, count - at);
    if (sf_writef_float(file, frames.data() + 2 * at, n) != n)
      failure = std::string("encoding failed: ") + sf_strerror(file);
    at += n;
  }
  // Only a close failure with no earlier failure is reported, so the first message wins.
  if (sf_close(file) != 0 && failure.empty()) failure = "the encoder did not finish the stream";
  if (!failure.empty()) {
    *error = failure;
    return {};
  }
  // The pages are complete only after sf_close, so the serial number is rewritten here on the
  // finished buffer.
  if (!Song_Ogg_Set_Serial(memory.Data, serial, error)) return {};
  return memory.Data;
}
