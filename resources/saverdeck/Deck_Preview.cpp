// Deck_Preview: composition of the pieces and a small PNG writer.
#include "resources/saverdeck/Deck_Preview.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "resources/frame/Frame_Outlines.h"

namespace {

// Builds a complete PNG in memory as 8-bit RGB with no interlace. Each row is a filter byte 0
// followed by Width*3 bytes copied from Pixel(0, y), so each row's pixels must lie contiguously.
// The rows are zlib-compressed at level 9 and wrapped in IHDR, IDAT and IEND chunks. For example,
// a 2x1 picture gives 7 raw bytes before compression.
std::vector<uint8_t> Deck_Png(const Jpeg_Picture& picture) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(picture.Height) * (static_cast<size_t>(picture.Width) * 3 + 1));
  for (int y = 0; y < picture.Height; ++y) {
    raw.push_back(0);  // no filter
    raw.insert(raw.end(), picture.Pixel(0, y), picture.Pixel(0, y) + static_cast<size_t>(picture.Width) * 3);
  }
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packed_size);
  compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9);
  // compress2 replaces packed_size with the bytes actually used, so the buffer shrinks from
  // compressBound's upper bound to the real stream.
  packed.resize(packed_size);

  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // Appends one chunk: the 4-byte big-endian data length, the 4-byte type, then the data. The CRC
  // covers the type and data but not the length, which is why start is taken after the length. An
  // empty IEND comes to 12 bytes.
  auto chunk = [&](const char* type, const std::vector<uint8_t>& data) {
    const uint32_t n = static_cast<uint32_t>(data.size());
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(n >> s));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    const uint32_t crc = static_cast<uint32_t>(crc32(0, png.data() + start, static_cast<uInt>(png.size() - start)));
    for (int s = 24; s >= 0; s -= 8) png.push_back(static_cast<uint8_t>(crc >> s));
  };
  // Width and height go big-endian into bytes 0-7. Bytes 10-12 (compression, filter and interlace
  // methods) stay 0, the only standard values for those fields.
  std::vector<uint8_t> header(13, 0);
  for (int s = 0; s < 4; ++s) {
    header[static_cast<size_t>(s)] = static_cast<uint8_t>(static_cast<uint32_t>(picture.Width) >> (24 - 8 * s));
    header[static_cast<size_t>(4 + s)] = static_cast<uint8_t>(static_cast<uint32_t>(picture.Height) >> (24 - 8 * s));
  }
  header[8] = 8;  // bits per channel
  header[9] = 2;  // RGB
  chunk("IHDR", header);
  chunk("IDAT", packed);
  chunk("IEND", {});
  return png;
}

// Writes the whole buffer with fopen/fwrite and reports failure through *error, which must not be
// null. fclose is checked separately because buffered bytes can still fail to reach the file when
// it closes.
bool Deck_Write_File(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    if (file != nullptr) std::fclose(file);
    *error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  if (std::fclose(file) != 0) {
    *error = "cannot write " + path;
    return false;
  }
  return true;
}

// Every pixel write on the canvas goes through here. Coordinates off the canvas are dropped
// silently, and channels are clamped to 0-255 and then truncated: 300 becomes 255, -4 becomes 0
// and 12.7 becomes 12.
void Deck_Set(Jpeg_Picture& p, int x, int y, float r, float g, float b) {
  if (x < 0 || y < 0 || x >= p.Width || y >= p.Height) return;
  uint8_t* q = p.Pixel(x, y);
  q[0] = static_cast<uint8_t>(std::clamp(r, 0.0f, 255.0f));
  q[1] = static_cast<uint8_t>(std::clamp(g, 0.0f, 255.0f));
  q[2] = static_cast<uint8_t>(std::clamp(b, 0.0f, 255.0f));
}

// Mixes each covered pixel toward (r, g, b) by factor a, but a one-pixel border always uses 0.9 so
// the box edge stands out. Clipping happens per pixel. For example, an old 100 with r 200 and a
// 0.85 gives 100 + 100 * 0.85 = 185.
void Deck_Blend_Rect(Jpeg_Picture& p, int x0, int y0, int w, int h, float r, float g, float b, float a) {
  for (int y = y0; y < y0 + h; ++y) {
    for (int x = x0; x < x0 + w; ++x) {
      if (x < 0 || y < 0 || x >= p.Width || y >= p.Height) continue;
      uint8_t* q = p.Pixel(x, y);
      const bool border = x == x0 || y == y0 || x == x0 + w - 1 || y == y0 + h - 1;
      const float k = border ? 0.9f : a;
      Deck_Set(p, x, y, q[0] + (r - q[0]) * k, q[1] + (g - q[1]) * k, q[2] + (b - q[2]) * k);
    }
  }
}

// Copies a piece onto the canvas at (Left, Top) and skips every pixel equal to the key colour. The
// key is pure green, except for Ball_Shato, whose key is the colour of its own bottom-left pixel.
void Deck_Draw_Piece(Jpeg_Picture& canvas, const Frame_Skin_Piece& piece) {
  const Jpeg_Picture& p = piece.Picture;
  const uint8_t* key = piece.Name == "Ball_Shato" ? p.Pixel(0, p.Height - 1) : nullptr;
  const uint8_t green[3] = {0, 255, 0};
  if (key == nullptr) key = green;
  for (int y = 0; y < p.Height; ++y) {
    for (int x = 0; x < p.Width; ++x) {
      const uint8_t* c = p.Pixel(x, y);
      if (c[0] == key[0] && c[1] == key[1] && c[2] == key[2]) continue;
      Deck_Set(canvas, piece.Left + x, piece.Top + y, c[0], c[1], c[2]);
    }
  }
}

// Draws each edge of the polygon, including the closing edge from the last point back to the
// first, by sampling 2*max(|dx|, |dy|)+1 equal steps plus the end point and flooring. An edge from
// (0,0) to (3,1) takes 7 steps, so 8 points. An empty polygon draws nothing.
void Deck_Draw_Outline(Jpeg_Picture& canvas, const Frame_Polygon& polygon, int dx, int dy, float r, float g, float b) {
  for (size_t i = 0; i < polygon.size(); ++i) {
    const Frame_Point a = polygon[i], c = polygon[(i + 1) % polygon.size()];
    const int steps = std::max(std::abs(c.X - a.X), std::abs(c.Y - a.Y)) * 2 + 1;
    for (int s = 0; s <= steps; ++s) {
      const double t = static_cast<double>(s) / steps;
      Deck_Set(canvas, static_cast<int>(std::floor(a.X + (c.X - a.X) * t)) + dx,
               static_cast<int>(std::floor(a.Y + (c.Y - a.Y) * t)) + dy, r, g, b);
    }
  }
}

// Linear search that returns the first piece with that name, or null. The pointer points into
// pieces and is valid only while that vector is unchanged.
const Frame_Skin_Piece* Deck_Find(const std::vector<Frame_Skin_Piece>& pieces, const std::string& name) {
  for (const Frame_Skin_Piece& p : pieces)
    if (p.Name == name) return &p;
  return nullptr;
}

}  // namespace

// Paints a gradient, stacks the named pieces in order, blends the control boxes, fills the TV area
// and whitens everything outside the window outline. It writes that picture first, then draws both
// outlines onto the same canvas and writes the second file. It stops at the first missing piece or
// failed write.
bool Deck_Write_Preview(const std::vector<Frame_Skin_Piece>& pieces, const std::string& folder, std::string* error) {
  Jpeg_Picture canvas(Frame_Window_Width, Frame_Window_Height);
  // The background: a gradient from a dark blue to the sky-blue end colour.
  for (int y = 0; y < canvas.Height; ++y) {
    // t reaches 1 at row 517 and stays there below it, so the colour runs from (30, 44, 70) at the
    // top to (166, 202, 240).
    const float t = std::min(1.0f, static_cast<float>(y) / 517.0f);
    for (int x = 0; x < canvas.Width; ++x) Deck_Set(canvas, x, y, 30 + 136 * t, 44 + 158 * t, 70 + 170 * t);
  }
  // Stacking: the ball at the back, the columns and bands, the top band in
  // front of them, the ball panel and the exit control in front of all.
  const char* order[] = {"Ball_Shato",
                         "Title_Left_Image_top_01",
                         "Title_Left_Image_Middle",
                         "Title_Left_Image_bottom",
                         "Title_Right_Image_top_01",
                         "Title_Right_Image_bottom",
                         "Title_Botom_Image",
                         "Main_Logo_Image",
                         "Title_Top_Image",
                         "Title_Ball_Panel_Image_Middle",
                         "Exit_Image_active"};
  // Later pieces overwrite earlier ones, so this array's order is the stacking. A name that is not
  // found aborts before any file is written.
  for (const char* name : order) {
    const Frame_Skin_Piece* piece = Deck_Find(pieces, name);
    if (piece == nullptr) {
      *error = std::string("no piece ") + name;
      return false;
    }
    Deck_Draw_Piece(canvas, *piece);
  }
  // Controls the window puts over the frame: the pages, the buttons' panel,
  // the channels box and the TV screen in its outline.
  Deck_Blend_Rect(canvas, 412, 72, 325, 436, 192, 220, 192, 0.85f);
  // This strip covers the top 22 rows of the box above, so those rows are blended twice.
  Deck_Blend_Rect(canvas, 412, 72, 325, 22, 236, 236, 236, 0.9f);
  Deck_Blend_Rect(canvas, 163, 432, 241, 77, 212, 208, 200, 0.9f);
  Deck_Blend_Rect(canvas, 43, 303, 300, 62, 166, 202, 240, 0.6f);
  Deck_Blend_Rect(canvas, 185, 530, 480, 14, 40, 70, 140, 0.5f);
  const Frame_Polygon tv = Frame_TV_Outline();
  for (int y = 0; y < Frame_TV_Height; ++y) {
    for (int x = 0; x < Frame_TV_Width; ++x) {
      // Pixels are tested at their centres. The polygon's coordinates are local to the TV area,
      // which is why Frame_TV_Left and Frame_TV_Top are added only when setting the pixel.
      if (!Frame_Inside(tv, x + 0.5, y + 0.5)) continue;
      const float u = x / 285.0f, v = y / 240.0f;
      Deck_Set(canvas, Frame_TV_Left + x, Frame_TV_Top + y, 20 + 60 * u, 30 + 90 * (1 - v), 90 + 120 * v);
    }
  }
  // Everything outside the window outline is not part of the window.
  const Frame_Polygon outline = Frame_App_Outline();
  // The outline is also tested at pixel centres. Pixels outside it become white.
  for (int y = 0; y < canvas.Height; ++y)
    for (int x = 0; x < canvas.Width; ++x)
      if (!Frame_Inside(outline, x + 0.5, y + 0.5)) Deck_Set(canvas, x, y, 255, 255, 255);
  // The plain preview is saved before any outline is drawn. If that write fails, the outline file
  // is not attempted.
  if (!Deck_Write_File(folder + "/saverdeck_preview.png", Deck_Png(canvas), error)) return false;
  Deck_Draw_Outline(canvas, outline, 0, 0, 255, 40, 40);
  // The TV polygon is local to the TV area, so it is drawn offset by the TV origin, in yellow; the
  // window outline above is drawn in red.
  Deck_Draw_Outline(canvas, tv, Frame_TV_Left, Frame_TV_Top, 255, 220, 0);
  return Deck_Write_File(folder + "/saverdeck_preview_outline.png", Deck_Png(canvas), error);
}
