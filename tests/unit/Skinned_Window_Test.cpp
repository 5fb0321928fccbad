// The skinned window on the offscreen display, with a resource module made
// by the test (solid pieces at the shipped sizes, small outlines): the
// frame is laid out, shaped by its outline and painted with its pieces'
// green and the ball's key colour see-through, the background's gradient
// ends in the scheme's colour and the TV-out hook paints under the pieces
// without leaving its painter state behind; the exit control shows its
// hover look under the pointer; the exit control, presses and
// double clicks reach their hooks (not where a child widget lies), other
// presses drag the window; the opening animation ends at 789 x 554 and says
// so; a missing or damaged entry is refused with a text naming the module
// and the entry. Run at device pixel ratios 1 and 2 (QT_SCALE_FACTOR).
#include "platform/Skinned_Window.h"
#include "platform/Bmp_File.h"
#include "platform/Resource_Module.h"

#include <gtest/gtest.h>

#include <zip.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Unit_Test_Support.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t Green = 0x00FF00;
constexpr uint32_t Top_Colour = 0x805020;
constexpr uint32_t Ball_Key = 0x0000FF;  // the ball's bottom-left pixel
constexpr uint32_t Ball_Colour = 0xC02020;

std::vector<uint8_t> Bytes_Of(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string Points_Text(const std::vector<int>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) text += (i ? "\r\n" : "") + std::to_string(values[i]);
  return text;
}

// A 24-bit bitmap of `colour`, with `paint` changing pixels (x, y) -> colour.
template <typename Paint>
std::vector<uint8_t> Bitmap(int width, int height, uint32_t colour, Paint paint) {
  Pixel_Picture picture;
  picture.Width = width;
  picture.Height = height;
  picture.Pixels.resize(static_cast<size_t>(picture.Row_Bytes()) * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t rgb = paint(x, y, colour);
      uint8_t* p = picture.Pixels.data() + static_cast<size_t>(y) * picture.Row_Bytes() + 3 * static_cast<size_t>(x);
      p[0] = uint8_t(rgb), p[1] = uint8_t(rgb >> 8), p[2] = uint8_t(rgb >> 16);
    }
  return Bmp_Encode(picture);
}
std::vector<uint8_t> Bitmap(int width, int height, uint32_t colour) {
  return Bitmap(width, height, colour, [](int, int, uint32_t c) { return c; });
}

// The entries of a complete module: "TYPE/NAME" -> bytes.
std::map<std::string, std::vector<uint8_t>> Complete_Entries() {
  std::map<std::string, std::vector<uint8_t>> e;
  // The window: an octagon with its corners cut 10 pixels deep.
  e["POINTS/pApp_X"] = Bytes_Of(Points_Text({10, 779, 789, 789, 779, 10, 0, 0}));
  e["POINTS/pApp_Y"] = Bytes_Of(Points_Text({0, 0, 10, 544, 554, 554, 544, 10}) + "\r\n");
  e["POINTS/pTVOut_X"] = Bytes_Of(Points_Text({20, 265, 285, 285, 265, 20, 0, 0}));
  e["POINTS/pTVOut_Y"] = Bytes_Of(Points_Text({0, 0, 20, 220, 240, 240, 220, 20}));
  for (int n = 1; n <= 7; ++n) {
    const std::string nn = (n < 10 ? "0" : "") + std::to_string(n);
    e["BITMAP/Title_Left_Image_top_" + nn] = Bitmap(105, 372, 0x304050);
    e["BITMAP/Title_Right_Image_top_" + nn] = Bitmap(44, 287, 0x304050);
  }
  // The top piece has a green block at (300 .. 319, 50 .. 59).
  e["BITMAP/Title_Top_Image"] = Bitmap(716, 109, Top_Colour, [](int x, int y, uint32_t c) {
    return x >= 300 && x < 320 && y >= 50 && y < 60 ? Green : c;
  });
  e["BITMAP/Title_Left_Image_Middle"] = Bitmap(302, 202, 0x405060);
  e["BITMAP/Title_Left_Image_bottom"] = Bitmap(73, 174, 0x405060);
  e["BITMAP/Title_Right_Image_bottom"] = Bitmap(52, 233, 0x405060);
  e["BITMAP/Title_Botom_Image"] = Bitmap(638, 37, 0x203040);
  // The ball's panel is all green, so the ball behind it shows; the ball's
  // left half has its bottom-left pixel's colour.
  e["BITMAP/Title_Ball_Panel_Image_Middle"] = Bitmap(92, 113, Green);
  e["BITMAP/Ball_Shato"] = Bitmap(50, 50, Ball_Colour, [](int x, int, uint32_t c) { return x < 25 ? Ball_Key : c; });
  e["BITMAP/Exit_Image_active"] = Bitmap(35, 28, 0x2060C0);
  e["BITMAP/Exit_Image_passive"] = Bitmap(35, 28, 0xE04040);
  e["BITMAP/Main_Logo_Image"] = Bitmap(120, 94, 0x506070);
  return e;
}

constexpr Skin_Window_Params Params{{325, 436}, {241, 77}, 85};

// A window that records what reaches its hooks.
class Probe_Window : public Skinned_Window {
 public:
  int Exits = 0, Opened = 0, TVOut_Paints = 0;
  std::vector<Skin_Piece> Pressed, Double_Clicked;
  bool Take_Presses = false;
  QPainterPath Painted_Screen;

 protected:
  void Paint_TVOut(QPainter& p, const QPainterPath& screen) override {
    ++TVOut_Paints;
    Painted_Screen = screen;
    p.fillPath(screen, QColor(255, 0, 255));
    // Left for the frame to undo.
    p.setClipRect(0, 0, 1, 1);
    p.setOpacity(0);
  }
  void Skin_Opened() override { ++Opened; }
  void Exit_Clicked() override { ++Exits; }
  bool Piece_Pressed(Skin_Piece piece) override {
    Pressed.push_back(piece);
    return Take_Presses;
  }
  void Piece_Double_Clicked(Skin_Piece piece) override { Double_Clicked.push_back(piece); }
};

class Skinned_Window_Fixture : public testing::Test {
 protected:
  void SetUp() override {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    App_ = std::make_unique<QApplication>(Argc_, Argv_);
  }
  void TearDown() override { App_.reset(); }

  std::string Write_Module(const std::map<std::string, std::vector<uint8_t>>& entries) {
    std::string path = Folder_.Path + "/frame.res";
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    EXPECT_NE(archive, nullptr);
    if (!archive) return path;
    for (const auto& [name, bytes] : entries) {
      zip_source_t* source = zip_source_buffer(archive, bytes.data(), bytes.size(), 0);
      EXPECT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0) << name;
    }
    EXPECT_EQ(zip_close(archive), 0);
    return path;
  }

  // Loads a window from a complete module.
  void Load(Probe_Window& window, uint32_t seed = 7) {
    std::string error;
    const auto module = Resource_Module::Open(Write_Module(Complete_Entries()), &error);
    ASSERT_NE(module, nullptr) << error;
    ASSERT_TRUE(window.Skin_Load(*module, Params, "slogan", seed, &error)) << error;
  }

  static void Send_Mouse(QWidget* to, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, QPointF(at), QPointF(to->mapToGlobal(at)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
  }

  Scratch_Folder Folder_;
  int Argc_ = 1;
  char Program_[20] = "skinned_window_test";
  char* Argv_[2] = {Program_, nullptr};
  std::unique_ptr<QApplication> App_;
};

TEST_F(Skinned_Window_Fixture, The_Frame_Is_Laid_Out_Shaped_And_Painted_With_Its_See_Through_Parts) {
  Probe_Window window;
  Load(window);
  const Skin_Choices choices = Skin_Choose(7);
  EXPECT_EQ(window.Sizes().Top_Image, (Skin_Size{716, 109}));
  EXPECT_EQ(window.Sizes().Ball_Shato_Image, (Skin_Size{50, 50}));
  EXPECT_EQ(window.Places().Page_Control, (Skin_Place{412, 72}));
  EXPECT_EQ(window.Places().glLabel_Slogan, (Skin_Place{185, 528}));
  EXPECT_EQ(window.Bevel_End(), QColor(QRgb(Skin_Scheme_Colours[choices.Bevel_Colour])));
  EXPECT_EQ(window.Group_End(), QColor(QRgb(Skin_Scheme_Colours[choices.Group_Colour])));
  EXPECT_EQ(window.TVOut_Rect(), QRect(49, 43, 285, 240));
  EXPECT_EQ(window.Exit_Rect(), QRect(708, 38, 35, 28));
  EXPECT_TRUE(window.windowFlags() & Qt::FramelessWindowHint);
  // The mask is the octagon: the corners are cut, the edges' middles kept.
  const QRegion mask = window.mask();
  EXPECT_FALSE(mask.contains(QPoint(2, 2)));
  EXPECT_FALSE(mask.contains(QPoint(786, 551)));
  EXPECT_TRUE(mask.contains(QPoint(10, 1)));
  EXPECT_TRUE(mask.contains(QPoint(0, 300)));
  EXPECT_TRUE(mask.contains(QPoint(788, 300)));
  // The TV-out outline in the panel's own coordinates and in the window's.
  EXPECT_FALSE(window.TVOut_Region().contains(QPoint(2, 2)));
  EXPECT_TRUE(window.TVOut_Region().contains(QPoint(142, 120)));
  EXPECT_FALSE(window.TVOut_Path().contains(QPointF(49 + 2, 43 + 2)));
  EXPECT_TRUE(window.TVOut_Path().contains(QPointF(49 + 142, 43 + 120)));

  window.resize(Skin_Window_Width, Skin_Window_Height);
  const QPixmap shot = window.grab();
  const qreal ratio = window.devicePixelRatio();
  if (qEnvironmentVariableIsSet("QT_SCALE_FACTOR")) {
    EXPECT_EQ(ratio, qEnvironmentVariable("QT_SCALE_FACTOR").toDouble()) << "drawn at the scale asked for";
  }
  EXPECT_EQ(shot.size(), QSize(qRound(789 * ratio), qRound(554 * ratio)));
  const QImage image = shot.toImage();
  auto rgb = [&](int x, int y) {
    return image.pixel(int(x * ratio + ratio / 2), int(y * ratio + ratio / 2)) & 0xFFFFFFu;
  };
  EXPECT_EQ(window.TVOut_Paints, 1);
  EXPECT_EQ(window.Painted_Screen, window.TVOut_Path());
  EXPECT_EQ(rgb(49 + 142, 43 + 120), 0xFF00FFu) << "the TV-out hook's screen";
  // The pieces are drawn after the hook, whose clip and opacity are undone.
  EXPECT_EQ(rgb(50, 20), Top_Colour);
  // The top piece's green block shows the background.
  const uint32_t under_green = rgb(33 + 310, 55);
  EXPECT_NE(under_green, Green);
  EXPECT_NE(under_green, Top_Colour);
  // The ball: its key colour see-through, the rest drawn.
  EXPECT_NE(rgb(341 + 10, 120), Ball_Key);
  EXPECT_EQ(rgb(341 + 40, 120), Ball_Colour);
  // The background's gradient ends in the scheme's colour just above the
  // bottom piece.
  const QColor end(rgb(600, 516));
  EXPECT_NEAR(end.red(), window.Bevel_End().red(), 4);
  EXPECT_NEAR(end.green(), window.Bevel_End().green(), 4);
  EXPECT_NEAR(end.blue(), window.Bevel_End().blue(), 4);
  // The exit control: its normal look, its hover look while the pointer is
  // over it, its normal look again when the pointer leaves.
  EXPECT_EQ(rgb(720, 50), 0x2060C0u);
  Send_Mouse(&window, QEvent::MouseMove, {720, 50});
  EXPECT_EQ(window.grab().toImage().pixel(int(720 * ratio), int(50 * ratio)) & 0xFFFFFFu, 0xE04040u);
  Send_Mouse(&window, QEvent::MouseMove, {600, 300});
  EXPECT_EQ(window.grab().toImage().pixel(int(720 * ratio), int(50 * ratio)) & 0xFFFFFFu, 0x2060C0u);
}

TEST_F(Skinned_Window_Fixture, The_Exit_Presses_And_Double_Clicks_Reach_Their_Hooks_And_Other_Presses_Drag) {
  Probe_Window window;
  Load(window);
  window.setGeometry(100, 100, Skin_Window_Width, Skin_Window_Height);
  auto* child = new QWidget(&window);  // a passive child over the top piece
  child->setGeometry(40, 10, 30, 30);

  Send_Mouse(&window, QEvent::MouseButtonPress, {720, 50});
  Send_Mouse(&window, QEvent::MouseButtonRelease, {720, 50});
  EXPECT_EQ(window.Exits, 1);
  EXPECT_TRUE(window.Pressed.empty());

  // A press the hook takes does not drag.
  window.Take_Presses = true;
  Send_Mouse(&window, QEvent::MouseButtonPress, {100, 20});
  Send_Mouse(&window, QEvent::MouseMove, {130, 40});
  Send_Mouse(&window, QEvent::MouseButtonRelease, {130, 40});
  EXPECT_EQ(window.Pressed, std::vector<Skin_Piece>{Skin_Piece::Top_Image});
  EXPECT_EQ(window.pos(), QPoint(100, 100));

  // A press it leaves, and one on the passive child, drag the window.
  window.Take_Presses = false;
  Send_Mouse(&window, QEvent::MouseButtonPress, {10, 200});
  Send_Mouse(&window, QEvent::MouseMove, {20, 230});
  Send_Mouse(&window, QEvent::MouseButtonRelease, {20, 230});
  EXPECT_EQ(window.pos(), QPoint(110, 130));
  window.Pressed.clear();
  Send_Mouse(child, QEvent::MouseButtonPress, {5, 5});
  Send_Mouse(&window, QEvent::MouseMove, {45 + 5, 15 + 5});
  Send_Mouse(&window, QEvent::MouseButtonRelease, {50, 20});
  EXPECT_EQ(window.pos(), QPoint(115, 135));
  EXPECT_TRUE(window.Pressed.empty()) << "the child's press is no piece's";

  // Double clicks: on a piece, on the exit control, on the child.
  Send_Mouse(&window, QEvent::MouseButtonDblClick, {400, 540});
  Send_Mouse(&window, QEvent::MouseButtonRelease, {400, 540});
  Send_Mouse(&window, QEvent::MouseButtonDblClick, {720, 50});
  Send_Mouse(&window, QEvent::MouseButtonRelease, {720, 50});
  Send_Mouse(child, QEvent::MouseButtonDblClick, {5, 5});
  Send_Mouse(&window, QEvent::MouseButtonRelease, {45, 15});
  EXPECT_EQ(window.Double_Clicked, std::vector<Skin_Piece>{Skin_Piece::Bottom_Image});
  EXPECT_EQ(window.Exits, 2);
}

TEST_F(Skinned_Window_Fixture, The_Opening_Animation_Ends_At_The_Full_Size_And_Says_So) {
  for (uint32_t seed : {1u, 2u, 3u}) {  // more than one style
    Probe_Window window;
    Load(window, seed);
    window.Skin_Open();
    EXPECT_TRUE(window.Skin_Growing());
    const QDeadlineTimer deadline(20000);
    while ((window.Opened == 0 || window.size() != QSize(789, 554)) && !deadline.hasExpired())
      QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(window.Opened, 1) << "seed " << seed;
    EXPECT_EQ(window.size(), QSize(789, 554)) << "seed " << seed;
    EXPECT_FALSE(window.Skin_Growing());
    window.Skin_Open();  // a later show does not start it again
    EXPECT_FALSE(window.Skin_Growing());
  }
}

TEST_F(Skinned_Window_Fixture, A_Missing_Or_Damaged_Entry_Is_Refused_With_The_Module_And_The_Entry) {
  struct Case {
    const char* Name;
    const char* Entry;    // changed or removed
    const char* Bytes;    // its new bytes, nullptr to remove it
    const char* Subject;  // the error's start, before " in " and the module's path
    const char* Reason;   // what follows the path: all of it when Whole
    bool Whole;
  };
  const Case cases[] = {
      {"a missing piece needs no reason", "BITMAP/Title_Top_Image", nullptr, "the skin picture Title_Top_Image",
       " cannot be read", true},
      {"a piece that is no bitmap", "BITMAP/Title_Botom_Image", "not a bitmap", "the skin picture Title_Botom_Image",
       " cannot be read: ", false},
      {"a window outline line that is no number", "POINTS/pApp_X", "10\r\nx1\r\n789", "the outline pApp_X/pApp_Y",
       " is damaged: ", false},
      {"a missing TV-out outline text", "POINTS/pTVOut_Y", nullptr, "the outline pTVOut_X/pTVOut_Y",
       " is damaged: POINTS/pTVOut_Y: no such entry", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto entries = Complete_Entries();
    if (c.Bytes)
      entries[c.Entry] = Bytes_Of(c.Bytes);
    else
      entries.erase(c.Entry);
    const std::string path = Write_Module(entries);
    const auto module = Resource_Module::Open(path);
    ASSERT_NE(module, nullptr);
    Probe_Window window;
    std::string error;
    EXPECT_FALSE(window.Skin_Load(*module, Params, "", 7, &error));
    std::string expected = c.Subject;
    expected.append(" in ").append(path).append(c.Reason);
    if (c.Whole) {
      EXPECT_EQ(error, expected);
    } else {
      EXPECT_TRUE(error.starts_with(expected)) << error;
      EXPECT_GT(error.size(), expected.size()) << "the reason follows";
    }
  }
}

}  // namespace
