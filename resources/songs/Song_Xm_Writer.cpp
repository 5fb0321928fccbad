/*
 * Builds a complete XM file in memory. Song_Xm_Write first checks the module's limits and every
 * instrument with Xm_Check_Instrument. It then writes the header and the 256-entry order table,
 * and for each pattern a header followed by the bytes from Song_Xm_Pack_Pattern. The instruments
 * come last, through Xm_Write_Instrument. Every multi-byte value goes through Xm_Bytes in
 * little-endian order. Song_Xm_Unpack_Pattern reads packed bytes back, and Song_Xm_Tune derives an
 * instrument's transposition fields from a sample's rate and pitch.
 */
#include "resources/songs/Song_Xm_Writer.h"

#include <cmath>

namespace {

// Little-endian byte output.
struct Xm_Bytes {
  std::vector<uint8_t> Data;
  void U8(int v) { Data.push_back(static_cast<uint8_t>(v)); }
  // Low byte first, so 0x0104 is written as 04 01.
  void U16(int v) {
    U8(v & 0xFF);
    U8((v >> 8) & 0xFF);
  }
  void U32(uint32_t v) {
    U16(static_cast<int>(v & 0xFFFF));
    U16(static_cast<int>(v >> 16));
  }
  // A text field of exactly `size` bytes, padded with spaces the way the
  // format's own tools pad names.
  void Text(const std::string& text, size_t size, char pad) {
    // Text longer than size is cut off. Shorter text is filled with the caller's pad character.
    for (size_t i = 0; i < size; ++i) U8(i < text.size() ? static_cast<uint8_t>(text[i]) : static_cast<uint8_t>(pad));
  }
  void Zeros(size_t count) { Data.insert(Data.end(), count, 0); }
};

// Frequency of the sample's playback at note C-4 with no transposition.
constexpr double Xm_C4_Rate = 8363.0;
// 440 * 2^(-9/12), the frequency of C-4, which is nine semitones below A-4.
constexpr double Xm_Middle_C_Hz = 261.6255653005986;

// On failure this writes a message naming the 1-based instrument number into *error, so error must
// point to a string.
bool Xm_Check_Instrument(const Song_Xm_Instrument& in, size_t index, std::string* error) {
  auto fail = [&](const std::string& why) {
    *error = "instrument " + std::to_string(index + 1) + " (" + in.Name + "): " + why;
    return false;
  };
  if (in.Sample.empty()) return fail("no sample data");
  if (in.Sample.size() > 0x3FFFFFFF) return fail("sample too long");
  // Loop_Start is tested against the size first, so size - Loop_Start cannot wrap. For example,
  // size 100, start 90 and length 20 fails because only 10 frames remain.
  if (in.Loop_Length > 0 && (in.Loop_Start >= in.Sample.size() || in.Sample.size() - in.Loop_Start < in.Loop_Length))
    return fail("loop outside the sample");
  if (in.Volume > 64) return fail("volume above 64");
  if (in.Envelope.size() > 12) return fail("more than 12 envelope points");
  for (size_t i = 0; i < in.Envelope.size(); ++i) {
    if (in.Envelope[i].Value > 64) return fail("envelope value above 64");
    if (i == 0 && in.Envelope[i].Tick != 0) return fail("envelope does not start at tick 0");
    if (i > 0 && in.Envelope[i].Tick <= in.Envelope[i - 1].Tick) return fail("envelope ticks not increasing");
  }
  // A sustain of -1 always passes. With an empty envelope, any sustain of 0 or more fails.
  if (in.Envelope_Sustain >= static_cast<int>(in.Envelope.size())) return fail("sustain point past the envelope");
  if (in.Vibrato_Depth > 15 || in.Vibrato_Rate > 63 || in.Vibrato_Type > 3) return fail("auto-vibrato out of range");
  if (in.Fadeout > 0xFFF) return fail("fadeout above 4095");
  return true;
}

void Xm_Write_Instrument(Xm_Bytes& out, const Song_Xm_Instrument& in) {
  // Instrument header: 263 bytes as the format's tracker writes it.
  out.U32(263);
  out.Text(in.Name, 22, '\0');
  out.U8(0);      // type
  out.U16(1);     // one sample
  out.U32(40);    // sample header size
  out.Zeros(96);  // every note plays sample 0
  for (size_t i = 0; i < 12; ++i) {
    out.U16(i < in.Envelope.size() ? in.Envelope[i].Tick : 0);
    out.U16(i < in.Envelope.size() ? in.Envelope[i].Value : 0);
  }
  out.Zeros(48);  // no panning envelope
  // The point count is at most 12, which Xm_Check_Instrument guarantees.
  out.U8(static_cast<int>(in.Envelope.size()));
  out.U8(0);
  // -1 is written as 0. The sustain bit in volume_type stays off, so the player ignores this byte.
  out.U8(in.Envelope_Sustain < 0 ? 0 : in.Envelope_Sustain);
  out.U8(0);  // volume loop start, end
  out.U8(0);
  out.U8(0);  // panning sustain, loop start, end
  out.U8(0);
  out.U8(0);
  // Bit 1 turns the volume envelope on, and bit 2 adds its sustain point.
  int volume_type = in.Envelope.empty() ? 0 : 1;
  if (!in.Envelope.empty() && in.Envelope_Sustain >= 0) volume_type |= 2;
  out.U8(volume_type);
  out.U8(0);  // panning envelope off
  out.U8(in.Vibrato_Type);
  out.U8(in.Vibrato_Sweep);
  out.U8(in.Vibrato_Depth);
  out.U8(in.Vibrato_Rate);
  out.U16(in.Fadeout);
  out.Zeros(22);  // reserved

  // Sample header (lengths in bytes), then the 16-bit data as deltas.
  uint32_t frames = static_cast<uint32_t>(in.Sample.size());
  // The sample is capped at 0x3FFFFFFF frames, so doubling it still fits in 32 bits.
  out.U32(frames * 2);
  // With no loop, the loop start is written as 0 whatever Loop_Start holds.
  out.U32(in.Loop_Length > 0 ? in.Loop_Start * 2 : 0);
  out.U32(in.Loop_Length * 2);
  out.U8(in.Volume);
  out.U8(static_cast<uint8_t>(in.Finetune));
  out.U8(0x10 | (in.Loop_Length > 0 ? 1 : 0));  // 16-bit, forward loop
  out.U8(in.Panning);
  out.U8(static_cast<uint8_t>(in.Relative_Note));
  out.U8(0);  // plain deltas
  out.Text(in.Name, 22, '\0');
  int16_t previous = 0;
  for (int16_t s : in.Sample) {
    // Deltas are taken modulo 2^16. For example, 100 followed by -100 stores 0xFF38, and a reader
    // that sums with wraparound gets -100 back.
    out.U16(static_cast<uint16_t>(static_cast<uint16_t>(s) - static_cast<uint16_t>(previous)));
    previous = s;
  }
}

}  // namespace

// Note 49 gives middle C, and note 58 (A-4) gives 440 Hz.
double Song_Xm_Note_Hz(int note) { return Xm_Middle_C_Hz * std::pow(2.0, (note - 49) / 12.0); }

bool Song_Xm_Tune(Song_Xm_Instrument& instrument, double sample_rate, double pitch_hz) {
  // The player plays a sample at Xm_C4_Rate * 2^(transpose / 12) frames a
  // second at C-4; we want the sample's pitch to land on middle C there.
  double transpose = 12.0 * std::log2(Xm_Middle_C_Hz * sample_rate / (Xm_C4_Rate * pitch_hz));
  double whole = std::round(transpose);
  int finetune = static_cast<int>(std::lround((transpose - whole) * 128.0));
  // The range is checked before either field is set, so a failure leaves the instrument unchanged.
  if (whole < -96 || whole > 95) return false;
  instrument.Relative_Note = static_cast<int8_t>(whole);
  instrument.Finetune = static_cast<int8_t>(finetune);
  return true;
}

std::vector<uint8_t> Song_Xm_Pack_Pattern(const Song_Xm_Pattern& pattern) {
  std::vector<uint8_t> out;
  for (const Song_Xm_Cell& c : pattern.Cells) {
    // Such a cell starts with its note, which is at most 97 and so has its high bit clear. That is
    // how a reader tells it from a flag byte, which always has 0x80 set.
    bool all = c.Note && c.Instrument && c.Volume && c.Effect && c.Param;
    if (all) {
      out.insert(out.end(), {c.Note, c.Instrument, c.Volume, c.Effect, c.Param});
      continue;
    }
    // An empty cell packs to the single byte 0x80.
    uint8_t flags = 0x80;
    if (c.Note) flags |= 1;
    if (c.Instrument) flags |= 2;
    if (c.Volume) flags |= 4;
    if (c.Effect) flags |= 8;
    if (c.Param) flags |= 16;
    out.push_back(flags);
    if (c.Note) out.push_back(c.Note);
    if (c.Instrument) out.push_back(c.Instrument);
    if (c.Volume) out.push_back(c.Volume);
    if (c.Effect) out.push_back(c.Effect);
    if (c.Param) out.push_back(c.Param);
  }
  return out;
}

bool Song_Xm_Unpack_Pattern(const uint8_t* data, size_t size, int rows, int channels, Song_Xm_Pattern& out,
                            std::string* error) {
  // out is reset first. After a failure it holds the cells filled before the error.
  out = Song_Xm_Pattern(rows, channels);
  size_t at = 0;
  auto next = [&](uint8_t& v) {
    if (at >= size) return false;
    v = data[at++];
    return true;
  };
  for (Song_Xm_Cell& c : out.Cells) {
    uint8_t first = 0;
    if (!next(first)) {
      *error = "packed pattern ends before its last cell";
      return false;
    }
    // A first byte without the high bit is the note itself and implies all five fields, as 0x1F.
    uint8_t flags = (first & 0x80) ? first : 0x1F;
    if (!(first & 0x80)) c.Note = first;
    bool ok = true;
    // Without a flag byte, the note was already taken from first, so it is not read again.
    if ((first & 0x80) && (flags & 1)) ok = ok && next(c.Note);
    if (flags & 2) ok = ok && next(c.Instrument);
    if (flags & 4) ok = ok && next(c.Volume);
    if (flags & 8) ok = ok && next(c.Effect);
    if (flags & 16) ok = ok && next(c.Param);
    if (!ok) {
      *error = "packed pattern ends inside a cell";
      return false;
    }
    if (c.Note > Song_Xm_Key_Off) {
      *error = "note " + std::to_string(c.Note) + " out of range";
      return false;
    }
  }
  // Leftover bytes are an error, so the size must match the cells exactly.
  if (at != size) {
    *error = "packed pattern has " + std::to_string(size - at) + " bytes past its last cell";
    return false;
  }
  return true;
}

std::vector<uint8_t> Song_Xm_Write(const Song_Xm_Module& module, std::string* error) {
  // All module-level limits are checked before any byte is written, and each failure returns an
  // empty vector.
  if (module.Channels < 1 || module.Channels > 32) {
    *error = "channels must be 1..32, not " + std::to_string(module.Channels);
    return {};
  }
  if (module.Orders.empty() || module.Orders.size() > 256) {
    *error = "the order list must hold 1..256 entries";
    return {};
  }
  if (module.Patterns.empty() || module.Patterns.size() > 256) {
    *error = "a module holds 1..256 patterns";
    return {};
  }
  if (module.Instruments.size() > 128) {
    *error = "a module holds at most 128 instruments";
    return {};
  }
  if (module.Restart < 0 || module.Restart >= static_cast<int>(module.Orders.size())) {
    *error = "restart position " + std::to_string(module.Restart) + " is past the order list";
    return {};
  }
  if (module.Speed < 1 || module.Speed > 31 || module.Bpm < 32 || module.Bpm > 255) {
    *error = "speed must be 1..31 and tempo 32..255";
    return {};
  }
  for (uint8_t order : module.Orders) {
    // Each order must name an existing pattern index, counted from 0.
    if (order >= module.Patterns.size()) {
      *error = "order names pattern " + std::to_string(order) + " of " + std::to_string(module.Patterns.size());
      return {};
    }
  }
  for (size_t i = 0; i < module.Instruments.size(); ++i) {
    if (!Xm_Check_Instrument(module.Instruments[i], i, error)) return {};
  }

  Xm_Bytes out;
  out.Text("Extended Module: ", 17, ' ');
  out.Text(module.Name, 20, ' ');
  out.U8(0x1A);
  out.Text("glowsaver songgen", 20, ' ');
  out.U16(0x0104);
  // 20 bytes of fields plus the 256-byte order table give 276.
  out.U32(276);  // header size from this field on: 20 bytes and the order table
  out.U16(static_cast<int>(module.Orders.size()));
  out.U16(module.Restart);
  out.U16(module.Channels);
  out.U16(static_cast<int>(module.Patterns.size()));
  out.U16(static_cast<int>(module.Instruments.size()));
  out.U16(1);  // linear frequency table
  out.U16(module.Speed);
  out.U16(module.Bpm);
  // The table is always 256 bytes long, and unused entries are zero.
  for (size_t i = 0; i < 256; ++i) out.U8(i < module.Orders.size() ? module.Orders[i] : 0);

  for (size_t p = 0; p < module.Patterns.size(); ++p) {
    const Song_Xm_Pattern& pattern = module.Patterns[p];
    // Patterns are checked while output is under way. On failure, the partly built buffer is
    // discarded and an empty vector is returned.
    if (pattern.Channels != module.Channels || pattern.Rows < 1 || pattern.Rows > 256 ||
        pattern.Cells.size() != static_cast<size_t>(pattern.Rows * pattern.Channels)) {
      *error =
          "pattern " + std::to_string(p) + " must have 1..256 rows of " + std::to_string(module.Channels) + " channels";
      return {};
    }
    for (const Song_Xm_Cell& c : pattern.Cells) {
      // Instrument numbers are 1-based with 0 meaning none, so a value equal to the count is
      // allowed.
      if (c.Note > Song_Xm_Key_Off || c.Instrument > module.Instruments.size()) {
        *error = "pattern " + std::to_string(p) + " plays a note or instrument out of range";
        return {};
      }
    }
    std::vector<uint8_t> packed = Song_Xm_Pack_Pattern(pattern);
    // The packed length must fit the 16-bit field written below.
    if (packed.size() > 0xFFFF) {
      *error = "pattern " + std::to_string(p) + " packs to more than 65535 bytes";
      return {};
    }
    // The 9 bytes are this size field (4), the packing type (1), the row count (2) and the packed
    // length (2).
    out.U32(9);  // pattern header size
    out.U8(0);   // packing type
    out.U16(pattern.Rows);
    out.U16(static_cast<int>(packed.size()));
    out.Data.insert(out.Data.end(), packed.begin(), packed.end());
  }
  // Instruments follow all the patterns, in the order of module.Instruments.
  for (const Song_Xm_Instrument& instrument : module.Instruments) Xm_Write_Instrument(out, instrument);
  return out.Data;
}
