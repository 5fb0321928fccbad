#include "saverdeck/AdjustmentUnit.h"

#include "platform/Bmp_File.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Messages.h"
#include "platform/Resource_Module.h"
#include "saverdeck/Catalogue_Names.h"
#include "saverdeck/Deck_Startup.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QScreen>

#include <random>

namespace {

// The palette of the background's and the group boxes' gradients.
const QColor Scheme_Colours[5] = {QColor(140, 200, 120), QColor(160, 220, 120), QColor(192, 220, 192),
                                  QColor(192, 192, 192), QColor(166, 202, 240)};
// The background's gradient starts dark at the top.
const QColor Bevel_Start(24, 32, 44);
constexpr uint32_t Pure_Green = 0x00FF00;
const char* const Slogan = "Tarvik-screensavers - very nice entertainment products to raise your spirits!";

QPolygon Polygon_Of(const std::vector<Outline_Point>& points, QPoint offset = {}) {
  QPolygon polygon;
  for (const Outline_Point& p : points) polygon << QPoint(p.X, p.Y) + offset;
  return polygon;
}

// A skin picture with its transparent colour (0xRRGGBB) made see-through;
// `bottom_left_key` takes the colour of its bottom-left pixel instead.
QImage Keyed_Image(const Pixel_Picture& picture, uint32_t key, bool bottom_left_key) {
  QImage image(picture.Width, picture.Height, QImage::Format_ARGB32);
  const int bytes = picture.Bytes_Per_Pixel();
  auto rgb_at = [&](int x, int y) {
    const uint8_t* p = picture.Pixels.data() + static_cast<size_t>(y) * picture.Row_Bytes() + x * bytes;
    return uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
  };
  if (bottom_left_key && picture.Height > 0 && picture.Width > 0) key = rgb_at(0, picture.Height - 1);
  for (int y = 0; y < picture.Height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < picture.Width; ++x) {
      const uint32_t rgb = rgb_at(x, y);
      line[x] = rgb == key ? qRgba(0, 0, 0, 0) : (0xFF000000u | rgb);
    }
  }
  return image;
}

}  // namespace

TAdjustment_Form::TAdjustment_Form() = default;
TAdjustment_Form::~TAdjustment_Form() = default;

bool TAdjustment_Form::FormCreate(const std::string& resource_file, std::string* error) {
  std::string why;
  Resources_ = Resource_Module::Open(resource_file, &why);
  if (!Resources_) {
    *error = "the manager's resources " + resource_file + " cannot be read: " + why;
    return false;
  }
  auto text = [&](const char* name) {
    auto bytes = Resources_->Read("POINTS", name);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string{};
  };
  auto outline = [&](const char* x, const char* y, std::vector<Outline_Point>& out) {
    auto points = Parse_Outline(text(x), text(y), &why);
    if (!points) {
      *error = std::string("the outline ") + x + "/" + y + " in " + resource_file + " is damaged: " + why;
      return false;
    }
    out = std::move(*points);
    return true;
  };
  if (!outline("pApp_X", "pApp_Y", App_Outline_) || !outline("pTVOut_X", "pTVOut_Y", TVOut_Outline_)) return false;

  std::mt19937 random(std::random_device{}());
  auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  auto picture = [&](const std::string& name, bool bottom_left_key, Piece& piece) {
    auto bytes = Resources_->Read("BITMAP", name);
    auto decoded = bytes ? Bmp_Decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &why)
                         : std::nullopt;
    if (!decoded) {
      *error = "the skin picture " + name + " in " + resource_file + " cannot be read" + (bytes ? ": " + why : "");
      return false;
    }
    piece.Image = Keyed_Image(*decoded, Pure_Green, bottom_left_key);
    return true;
  };
  const std::string nn_left = Two_Digits(static_cast<uint8_t>(1 + pick(7)));
  const std::string nn_right = Two_Digits(static_cast<uint8_t>(1 + pick(7)));
  Piece left_top, top, left_middle, left_bottom, right_top, right_bottom, bottom, ball_panel, ball, logo;
  if (!picture("Title_Left_Image_top_" + nn_left, false, left_top) || !picture("Title_Top_Image", false, top) ||
      !picture("Title_Left_Image_Middle", false, left_middle) ||
      !picture("Title_Left_Image_bottom", false, left_bottom) ||
      !picture("Title_Right_Image_top_" + nn_right, false, right_top) ||
      !picture("Title_Right_Image_bottom", false, right_bottom) || !picture("Title_Botom_Image", false, bottom) ||
      !picture("Title_Ball_Panel_Image_Middle", false, ball_panel) || !picture("Ball_Shato", true, ball) ||
      !picture("Exit_Image_active", false, Exit_Normal_) || !picture("Exit_Image_passive", false, Exit_Hover_) ||
      !picture("Main_Logo_Image", false, logo))
    return false;

  auto size_of = [](const Piece& p) { return Deck_Size{p.Image.width(), p.Image.height()}; };
  Skin_Sizes sizes;
  sizes.Left_Image_top = size_of(left_top);
  sizes.Top_Image = size_of(top);
  sizes.Left_Image_Middle = size_of(left_middle);
  sizes.Left_Image_bottom = size_of(left_bottom);
  sizes.Right_Image_top = size_of(right_top);
  sizes.Right_Image_bottom = size_of(right_bottom);
  sizes.Bottom_Image = size_of(bottom);
  sizes.Top_Exit_Image = size_of(Exit_Normal_);
  sizes.Main_Logo_Image = size_of(logo);
  sizes.Page_Control = {325, 436};
  sizes.Panel_Controls = {241, 77};
  Places_ = Lay_Out_Skin(sizes);
  auto at = [](const Deck_Place& p) { return QPoint(p.Left, p.Top); };
  left_top.At = at(Places_.Left_Image_top);
  top.At = at(Places_.Top_Image);
  left_middle.At = at(Places_.Left_Image_Middle);
  left_bottom.At = at(Places_.Left_Image_bottom);
  right_top.At = at(Places_.Right_Image_top);
  right_bottom.At = at(Places_.Right_Image_bottom);
  bottom.At = at(Places_.Bottom_Image);
  Exit_Normal_.At = Exit_Hover_.At = at(Places_.Top_Exit_Image);
  logo.At = at(Places_.Main_Logo_Image);
  ball_panel.At = at(Places_.Ball_Hide_Panel_Image);
  ball.At = at(Places_.Ball_Shato_Image);
  // The stacking: the ball at the back, the top piece and the ball's panel
  // in front of the others, the exit control in front of all.
  Back_Pieces_ = {ball, left_top, left_middle, left_bottom, right_top, right_bottom, bottom, logo, top, ball_panel};

  Bevel_End_ = Scheme_Colours[pick(5)];
  Group_End_ = Scheme_Colours[pick(5)];

  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  setWindowTitle(QString::fromUtf8(Deck_Application_Title));
  setMouseTracking(true);
  // The window's shape: its outline, filled by the winding rule.
  setMask(QRegion(Polygon_Of(App_Outline_), Qt::WindingFill));

  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const Grow_Screen metrics{screen ? screen->geometry().width() : 1024, work.width() / 2, work.height() / 2};
  static constexpr Grow_Style Styles[] = {Grow_Style::A, Grow_Style::C, Grow_Style::B};
  const Grow_Style style = Styles[pick(3)];
  Grow_ = Start_Grow(style, pick(style == Grow_Style::C ? 3 : 4), metrics);
  Bounds_ = Grow_Start_Bounds(Grow_);
  return true;
}

void TAdjustment_Form::FormShow() {
  setGeometry(Bounds_.Left, Bounds_.Top, Bounds_.Width, Bounds_.Height);
  show();
  // An interval of 0: a step whenever the event loop has nothing else to do.
  QObject::connect(&Grow_Timer_, &QTimer::timeout, this, [this] { Grow_Window_Idle(); });
  Grow_Timer_.start(0);
}

void TAdjustment_Form::Grow_Window_Idle() {
  const bool done = Grow_Step(Grow_, Bounds_);
  setGeometry(Bounds_.Left, Bounds_.Top, Bounds_.Width, Bounds_.Height);
  if (done) {
    Grow_Timer_.stop();
    update();
  }
}

QRect TAdjustment_Form::Exit_Rect() const { return QRect(Exit_Normal_.At, Exit_Normal_.Image.size()); }

void TAdjustment_Form::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background: a gradient over the window above the bottom piece.
  QLinearGradient bevel(0, 0, 0, Places_.Bottom_Image.Top);
  bevel.setColorAt(0, Bevel_Start);
  bevel.setColorAt(1, Bevel_End_);
  p.fillRect(QRect(0, 0, Deck_Window_Width, Places_.Bottom_Image.Top), bevel);
  // The TV-out panel: its screen, shaped by its own outline.
  QPainterPath screen;
  screen.setFillRule(Qt::WindingFill);
  screen.addPolygon(Polygon_Of(TVOut_Outline_, QPoint(Places_.Main_TVOut_Panel.Left, Places_.Main_TVOut_Panel.Top)));
  screen.closeSubpath();
  QLinearGradient glass(0, Places_.Main_TVOut_Panel.Top, 0, Places_.Main_TVOut_Panel.Top + 240);
  glass.setColorAt(0, QColor(10, 16, 30));
  glass.setColorAt(1, QColor(4, 6, 12));
  p.fillPath(screen, glass);
  for (const Piece& piece : Back_Pieces_) p.drawImage(piece.At, piece.Image);
  p.drawImage(Exit_Normal_.At, Exit_Active_Front ? Exit_Hover_.Image : Exit_Normal_.Image);
  // The slogan along the bottom piece.
  QFont font("DejaVu Sans");
  font.setPixelSize(12);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(150, 200, 255));
  p.drawText(QPoint(Places_.glLabel_Slogan.Left, Places_.glLabel_Slogan.Top + 12), QString::fromUtf8(Slogan));
}

void TAdjustment_Form::mousePressEvent(QMouseEvent* event) {
  if (Exit_Rect().contains(event->position().toPoint())) {
    Close_BitBtnClick();
    return;
  }
  // Every passive part drags the window.
  Dragging_ = true;
  Drag_From_ = event->globalPosition().toPoint() - pos();
}

void TAdjustment_Form::mouseMoveEvent(QMouseEvent* event) {
  if (Dragging_) {
    move(event->globalPosition().toPoint() - Drag_From_);
    return;
  }
  // Over the exit control its hover look comes to the front; anywhere else
  // the normal look comes back.
  if (Exit_Rect().contains(event->position().toPoint())) {
    Exit_Hover = true;
    Exit_Active_Front = true;
  } else if (Exit_Hover) {
    Exit_Hover = false;
    Exit_Active_Front = false;
  }
  update(Exit_Rect());
}

void TAdjustment_Form::mouseReleaseEvent(QMouseEvent*) { Dragging_ = false; }

void TAdjustment_Form::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_F1) Help_BitBtnClick();
  if (event->key() == Qt::Key_Escape) Close_BitBtnClick();
}

void TAdjustment_Form::Help_BitBtnClick() {
  Desktop().Open_Url(Help_Address_1);
  QTimer::singleShot(300, this, [] { Desktop().Open_Url(Help_Address_2); });
}

void TAdjustment_Form::Close_BitBtnClick() { close(); }

void TAdjustment_Form::closeEvent(QCloseEvent*) { Post_Quit_Message(0); }
