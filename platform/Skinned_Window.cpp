#include "platform/Skinned_Window.h"

#include "platform/Bmp_File.h"
#include "platform/Resource_Module.h"

#include <QGuiApplication>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QScreen>
#include <QWindow>

#include <optional>
#include <string_view>

namespace {

// The background's gradient starts dark at the top.
const QColor Bevel_Start(24, 32, 44);
// The slogan's look.
const QColor Slogan_Colour(150, 200, 255);
constexpr int Slogan_Pixel_Size = 12;

QPolygon Polygon_Of(const std::vector<Outline_Point>& points, QPoint offset = {}) {
  QPolygon polygon;
  for (const Outline_Point& p : points) polygon << QPoint(p.X, p.Y) + offset;
  return polygon;
}

QPoint Point_Of(const Skin_Place& place) { return QPoint(place.Left, place.Top); }

// A skin picture with its transparent colour (0xRRGGBB) made see-through;
// `bottom_left_key` takes the colour of its bottom-left pixel instead.
QImage Keyed_Image(const Pixel_Picture& picture, uint32_t key, bool bottom_left_key) {
  QImage image(picture.Width, picture.Height, QImage::Format_ARGB32);
  const int bytes = picture.Bytes_Per_Pixel();
  auto rgb_at = [&](int x, int y) {
    const uint8_t* p =
        picture.Pixels.data() + static_cast<size_t>(y) * picture.Row_Bytes() + static_cast<size_t>(x) * bytes;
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

QString Two_Digit_Name(const char* stem, int n) { return QString::asprintf("%s%02d", stem, n); }

// On Wayland the compositor places windows and a client can neither move
// its window nor shape it (a mask there limits only where the pointer
// reaches it): the window is drawn with its parts outside the outline
// transparent, opens at its full size where the compositor puts it (an
// animation that moves the window cannot run), and is dragged by the
// compositor (a move request).
bool Placed_By_Compositor() { return QGuiApplication::platformName().startsWith("wayland"); }

}  // namespace

Skinned_Window::Skinned_Window(QWidget* parent) : QWidget(parent) {
  // An interval of 0: a step whenever the event loop has nothing else to do.
  Grow_Timer_.setInterval(0);
  QObject::connect(&Grow_Timer_, &QTimer::timeout, this, [this] { Grow_Window_Idle(); });
}

Skinned_Window::~Skinned_Window() = default;

bool Skinned_Window::Skin_Load(const Resource_Module& module, const Skin_Window_Params& params, const QString& slogan,
                               uint32_t seed, std::string* error) {
  const std::string& file = module.Path();
  std::string why;
  auto outline = [&](const char* x, const char* y, std::vector<Outline_Point>& out) {
    std::optional<std::vector<Outline_Point>> points;
    auto x_text = module.Read("POINTS", x, &why);
    auto y_text = x_text ? module.Read("POINTS", y, &why) : std::nullopt;
    if (x_text && y_text)
      points = Parse_Outline(std::string_view(reinterpret_cast<const char*>(x_text->data()), x_text->size()),
                             std::string_view(reinterpret_cast<const char*>(y_text->data()), y_text->size()), &why);
    if (!points) {
      *error = std::string("the outline ") + x + "/" + y + " in " + file + " is damaged: " + why;
      return false;
    }
    out = std::move(*points);
    return true;
  };
  if (!outline("pApp_X", "pApp_Y", App_Outline_) || !outline("pTVOut_X", "pTVOut_Y", TVOut_Outline_)) return false;

  Choices_ = Skin_Choose(seed);
  auto picture = [&](const QString& name, bool bottom_left_key, QImage& image) {
    const std::string entry = name.toStdString();
    std::string read_why;
    auto bytes = module.Read("BITMAP", entry, &read_why);
    auto decoded = bytes
                       ? Bmp_Decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &why)
                       : std::nullopt;
    if (!decoded) {
      // A missing entry needs no reason; a damaged one or a bad picture says why.
      const std::string reason = bytes ? why : module.Has("BITMAP", entry) ? read_why : std::string{};
      *error = "the skin picture " + entry + " in " + file + " cannot be read" + (reason.empty() ? "" : ": " + reason);
      return false;
    }
    image = Keyed_Image(*decoded, Skin_Transparent_Colour, bottom_left_key);
    return true;
  };
  using P = Skin_Piece;
  auto& pieces = Pieces_;
  auto at = [&](P piece) -> QImage& { return pieces[static_cast<size_t>(piece)]; };
  if (!picture(Two_Digit_Name("Title_Left_Image_top_", Choices_.Left_Image_top), false, at(P::Left_Image_top)) ||
      !picture("Title_Top_Image", false, at(P::Top_Image)) ||
      !picture("Title_Left_Image_Middle", false, at(P::Left_Image_Middle)) ||
      !picture("Title_Left_Image_bottom", false, at(P::Left_Image_bottom)) ||
      !picture(Two_Digit_Name("Title_Right_Image_top_", Choices_.Right_Image_top), false, at(P::Right_Image_top)) ||
      !picture("Title_Right_Image_bottom", false, at(P::Right_Image_bottom)) ||
      !picture("Title_Botom_Image", false, at(P::Bottom_Image)) ||
      !picture("Title_Ball_Panel_Image_Middle", false, at(P::Ball_Hide_Panel_Image)) ||
      !picture("Ball_Shato", true, at(P::Ball_Shato_Image)) ||
      !picture("Exit_Image_active", false, at(P::Top_Exit_Image)) ||
      !picture("Exit_Image_passive", false, Exit_Hover_Image_) ||
      !picture("Main_Logo_Image", false, at(P::Main_Logo_Image)))
    return false;

  auto size_of = [&](P piece) { return Skin_Size{at(piece).width(), at(piece).height()}; };
  Sizes_.Left_Image_top = size_of(P::Left_Image_top);
  Sizes_.Top_Image = size_of(P::Top_Image);
  Sizes_.Left_Image_Middle = size_of(P::Left_Image_Middle);
  Sizes_.Left_Image_bottom = size_of(P::Left_Image_bottom);
  Sizes_.Right_Image_top = size_of(P::Right_Image_top);
  Sizes_.Right_Image_bottom = size_of(P::Right_Image_bottom);
  Sizes_.Bottom_Image = size_of(P::Bottom_Image);
  Sizes_.Top_Exit_Image = size_of(P::Top_Exit_Image);
  Sizes_.Main_Logo_Image = size_of(P::Main_Logo_Image);
  Sizes_.Ball_Hide_Panel_Image = size_of(P::Ball_Hide_Panel_Image);
  Sizes_.Ball_Shato_Image = size_of(P::Ball_Shato_Image);
  Places_ = Lay_Out_Skin(Sizes_, params);
  Slogan_ = slogan;
  Bevel_End_ = QColor(QRgb(Skin_Scheme_Colours[Choices_.Bevel_Colour]));
  Group_End_ = QColor(QRgb(Skin_Scheme_Colours[Choices_.Group_Colour]));

  setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  if (Placed_By_Compositor()) setAttribute(Qt::WA_TranslucentBackground);
  setMouseTracking(true);
  // The window's shape: its outline, filled by the winding rule. In logical
  // pixels: the toolkit scales the region to the device's pixels.
  setMask(QRegion(Polygon_Of(App_Outline_), Qt::WindingFill));

  QScreen* screen = QGuiApplication::primaryScreen();
  const QRect work = screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768);
  const Grow_Screen metrics{screen ? screen->geometry().width() : 1024, work.width() / 2, work.height() / 2};
  Grow_ = Start_Grow(Choices_.Style, Choices_.Step_Pick, metrics);
  Bounds_ = Grow_Start_Bounds(Grow_);
  return true;
}

void Skinned_Window::Skin_Open() {
  if (!Open_Pending_) {
    show();
    return;
  }
  Open_Pending_ = false;
  if (Placed_By_Compositor()) {
    // The animation's end at once: the first idle pass ends it.
    for (int step = 0; step < Grow_Step_Limit && !Grow_Step(Grow_, Bounds_); ++step) {
    }
    resize(Bounds_.Width, Bounds_.Height);
  } else {
    setGeometry(Bounds_.Left, Bounds_.Top, Bounds_.Width, Bounds_.Height);
  }
  show();
  Grow_Timer_.start();
}

void Skinned_Window::Grow_Window_Idle() {
  const bool done = Placed_By_Compositor() || Grow_Step(Grow_, Bounds_);
  if (!Placed_By_Compositor()) setGeometry(Bounds_.Left, Bounds_.Top, Bounds_.Width, Bounds_.Height);
  if (done) {
    Grow_Timer_.stop();
    update();
    Skin_Opened();
  }
}

QRect Skinned_Window::TVOut_Rect() const {
  return QRect(Point_Of(Places_.Main_TVOut_Panel), QSize(Skin_TVOut_Width, Skin_TVOut_Height));
}

QPainterPath Skinned_Window::TVOut_Path() const {
  QPainterPath screen;
  screen.setFillRule(Qt::WindingFill);
  screen.addPolygon(Polygon_Of(TVOut_Outline_, Point_Of(Places_.Main_TVOut_Panel)));
  screen.closeSubpath();
  return screen;
}

QRegion Skinned_Window::TVOut_Region() const { return QRegion(Polygon_Of(TVOut_Outline_), Qt::WindingFill); }

QRect Skinned_Window::Exit_Rect() const {
  return QRect(Point_Of(Places_.Top_Exit_Image), Pieces_[static_cast<size_t>(Skin_Piece::Top_Exit_Image)].size());
}

void Skinned_Window::Paint_TVOut(QPainter&, const QPainterPath&) {}
void Skinned_Window::Skin_Opened() {}
void Skinned_Window::Exit_Clicked() { close(); }
bool Skinned_Window::Piece_Pressed(Skin_Piece) { return false; }
void Skinned_Window::Piece_Double_Clicked(Skin_Piece) {}

void Skinned_Window::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Unshaped, the window shows only what lies inside its outline.
  if (Placed_By_Compositor()) p.setClipRegion(mask());
  // The background: a gradient over the window above the bottom piece.
  QLinearGradient bevel(0, 0, 0, Places_.Bottom_Image.Top);
  bevel.setColorAt(0, Bevel_Start);
  bevel.setColorAt(1, Bevel_End_);
  p.fillRect(QRect(0, 0, Skin_Window_Width, Places_.Bottom_Image.Top), bevel);
  // The TV-out panel's screen, under the pieces that frame it.
  p.save();
  Paint_TVOut(p, TVOut_Path());
  p.restore();
  for (const Skin_Piece piece : Skin_Stacking) {
    const QImage& image = piece == Skin_Piece::Top_Exit_Image && Exit_Active_Front_
                              ? Exit_Hover_Image_
                              : Pieces_[static_cast<size_t>(piece)];
    p.drawImage(Point_Of(Skin_Place_Of(Places_, piece)), image);
  }
  // The slogan along the bottom piece.
  QFont font("DejaVu Sans");
  font.setPixelSize(Slogan_Pixel_Size);
  font.setBold(true);
  p.setFont(font);
  p.setPen(Slogan_Colour);
  p.drawText(QPoint(Places_.glLabel_Slogan.Left, Places_.glLabel_Slogan.Top + Slogan_Pixel_Size), Slogan_);
}

std::optional<Skin_Piece> Skinned_Window::Own_Piece_At(QPoint at) const {
  // A press or click that a child left to its parent is not the piece's.
  if (childAt(at)) return std::nullopt;
  return Skin_Piece_At(Sizes_, Places_, at.x(), at.y());
}

void Skinned_Window::mousePressEvent(QMouseEvent* event) {
  const QPoint at = event->position().toPoint();
  if (Exit_Rect().contains(at)) {
    Exit_Clicked();
    return;
  }
  if (const auto piece = Own_Piece_At(at); piece && Piece_Pressed(*piece)) return;
  // Every passive part drags the window: the compositor moves it where the
  // program cannot (Wayland), else the window follows the pointer itself.
  if (Placed_By_Compositor() && windowHandle() && windowHandle()->startSystemMove()) return;
  Dragging_ = true;
  Drag_From_ = event->globalPosition().toPoint() - pos();
}

void Skinned_Window::mouseMoveEvent(QMouseEvent* event) {
  if (Dragging_) {
    move(event->globalPosition().toPoint() - Drag_From_);
    return;
  }
  // Over the exit control its hover look comes to the front; anywhere else
  // the normal look comes back.
  if (Exit_Rect().contains(event->position().toPoint())) {
    Exit_Hover = true;
    Exit_Active_Front_ = true;
  } else if (Exit_Hover) {
    Exit_Hover = false;
    Exit_Active_Front_ = false;
  }
  update(Exit_Rect());
}

void Skinned_Window::mouseReleaseEvent(QMouseEvent*) { Dragging_ = false; }

void Skinned_Window::mouseDoubleClickEvent(QMouseEvent* event) {
  // The second press of a double click acts as a press, then the piece
  // hears of the double click.
  mousePressEvent(event);
  const auto piece = Own_Piece_At(event->position().toPoint());
  if (piece && *piece != Skin_Piece::Top_Exit_Image) Piece_Double_Clicked(*piece);
}
