#include "saverdeck/AdjustmentUnit.h"

#include "platform/Bmp_File.h"
#include "platform/Movie_Widget.h"
#include "platform/Platform_Display.h"
#include "platform/Platform_Messages.h"
#include "platform/Platform_System_Info.h"
#include "platform/Resource_Module.h"
#include "saverdeck/Catalogue_Names.h"
#include "saverdeck/Deck_Pictures.h"
#include "saverdeck/Deck_Sys_Info.h"
#include "saverdeck/Deck_Widgets.h"
#include "saverdeck/Flash_Launch_Unit.h"
#include "saverdeck/Transfer_Form.h"

#include <QApplication>
#include <QDate>
#include <QDateEdit>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPolygon>
#include <QPushButton>
#include <QRadioButton>
#include <QRegion>
#include <QScreen>
#include <QTabWidget>
#include <QToolTip>

#include <cstdio>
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

// The list's thumbnails, pixels.
constexpr int Thumb_Width = 200, Thumb_Height = 160;
// The order button stays disabled this long after a click, milliseconds.
constexpr int Order_Pause_Ms = 1500;
// The second help page opens this long after the first, milliseconds.
constexpr int Help_Pause_Ms = 300;
const char* const Empty_Catalogue_Line =
    "No screensavers are listed yet. Press \"Get Update\" to fetch the catalogue from the server.";

QImage Image_Of(const Pixel_Picture& picture) {
  const QImage::Format format = picture.Bits_Per_Pixel == 32 ? QImage::Format_ARGB32 : QImage::Format_BGR888;
  return QImage(picture.Pixels.data(), picture.Width, picture.Height, picture.Row_Bytes(), format).copy();
}

// What stands in for a screenshot that cannot be read: a dark screen with a
// note, so the entry is still listed and can be chosen.
QImage Placeholder_Image(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter p(&image);
  QLinearGradient glass(0, 0, 0, height);
  glass.setColorAt(0, QColor(28, 40, 60));
  glass.setColorAt(1, QColor(8, 12, 20));
  p.fillRect(image.rect(), glass);
  p.setPen(QPen(QColor(90, 130, 180), 2));
  p.drawRect(image.rect().adjusted(8, 8, -9, -9));
  QFont font("DejaVu Sans");
  font.setPixelSize(14);
  p.setFont(font);
  p.setPen(QColor(160, 196, 236));
  p.drawText(image.rect(), Qt::AlignCenter, "no screenshot");
  return image;
}

}  // namespace

TAdjustment_Form::TAdjustment_Form() = default;
TAdjustment_Form::~TAdjustment_Form() = default;

bool TAdjustment_Form::FormCreate(const std::string& resource_file, const Deck_Folders& folders, std::string* error) {
  Folders_ = folders;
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
    auto decoded = bytes
                       ? Bmp_Decode(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), &why)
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

  auto size_of = [](const Piece& p) { return Skin_Size{p.Image.width(), p.Image.height()}; };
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
  sizes.Ball_Hide_Panel_Image = size_of(ball_panel);
  sizes.Ball_Shato_Image = size_of(ball);
  Places_ = Lay_Out_Skin(sizes, Deck_Skin_Params);
  auto at = [](const Skin_Place& p) { return QPoint(p.Left, p.Top); };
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
  Controls_ = Build_Deck_Controls(this, Places_, Group_End_);
  Connect_Controls();
  Fill_List();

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
    Reveal_Content();
  }
}

QRect TAdjustment_Form::Exit_Rect() const { return QRect(Exit_Normal_.At, Exit_Normal_.Image.size()); }

void TAdjustment_Form::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // The background: a gradient over the window above the bottom piece.
  QLinearGradient bevel(0, 0, 0, Places_.Bottom_Image.Top);
  bevel.setColorAt(0, Bevel_Start);
  bevel.setColorAt(1, Bevel_End_);
  p.fillRect(QRect(0, 0, Skin_Window_Width, Places_.Bottom_Image.Top), bevel);
  // The TV-out panel: its screen, shaped by its own outline.
  QPainterPath screen;
  screen.setFillRule(Qt::WindingFill);
  screen.addPolygon(Polygon_Of(TVOut_Outline_, QPoint(Places_.Main_TVOut_Panel.Left, Places_.Main_TVOut_Panel.Top)));
  screen.closeSubpath();
  QLinearGradient glass(0, Places_.Main_TVOut_Panel.Top, 0, Places_.Main_TVOut_Panel.Top + 240);
  glass.setColorAt(0, QColor(10, 16, 30));
  glass.setColorAt(1, QColor(4, 6, 12));
  p.fillPath(screen, glass);
  if (!Main_TVOut_Image.isNull()) {
    p.save();
    p.setClipPath(screen);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRect(Places_.Main_TVOut_Panel.Left, Places_.Main_TVOut_Panel.Top, TVOut_Size.Width, TVOut_Size.Height),
                Main_TVOut_Image);
    p.restore();
  }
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

bool TAdjustment_Form::event(QEvent* event) {
  // The TV-out panel's hint, over the panel's own shape.
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    const QPolygon panel =
        Polygon_Of(TVOut_Outline_, QPoint(Places_.Main_TVOut_Panel.Left, Places_.Main_TVOut_Panel.Top));
    if (panel.containsPoint(help->pos(), Qt::WindingFill))
      QToolTip::showText(help->globalPos(), QString::fromUtf8(TVOut_Hint), this);
    else
      QToolTip::hideText();
    return true;
  }
  return QWidget::event(event);
}

bool TAdjustment_Form::eventFilter(QObject* watched, QEvent* event) {
  // A click on the list's empty area leaves no entry selected.
  if (event->type() == QEvent::MouseButtonRelease && Controls_.My_List_View &&
      watched == Controls_.My_List_View->viewport()) {
    const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
    if (!Controls_.My_List_View->itemAt(at)) {
      Controls_.My_List_View->clearSelection();
      My_List_ViewClick();
    }
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  if (!widget || widget->window() != this) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_F1) Help_BitBtnClick();
  if (key == Qt::Key_Escape) Close_BitBtnClick();
  return key == Qt::Key_F1 || key == Qt::Key_Escape;
}

void TAdjustment_Form::Connect_Controls() {
  // Keys reach the window whichever of its controls has the focus.
  qApp->installEventFilter(this);
  Deck_Controls& c = Controls_;
  // Only a click runs the list's handler; moving the selection by keys does
  // not. A click on the list's empty area is seen by eventFilter.
  QObject::connect(c.My_List_View, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { My_List_ViewClick(); });
  for (int k = 0; k < 3; ++k)
    QObject::connect(c.RadioButton[k], &QRadioButton::clicked, this, [this, k] { RadioButtonClick(k + 1); });
  QObject::connect(c.Page_Control, &QTabWidget::currentChanged, this, [this](int) { Page_ControlChange(); });
  QObject::connect(c.BitBtn_ORDER, &QPushButton::clicked, this, [this] { BitBtn_ORDERClick(); });
  QObject::connect(c.BitBtn_DOWNLOAD, &QPushButton::clicked, this, [this] { BitBtn_DOWNLOADClick(); });
  QObject::connect(c.BitBtn_Get_Update, &QPushButton::clicked, this, [this] { BitBtn_Get_UpdateClick(); });
  QObject::connect(c.Help_BitBtn, &QPushButton::clicked, this, [this] { Help_BitBtnClick(); });
  QObject::connect(c.Close_BitBtn, &QPushButton::clicked, this, [this] { Close_BitBtnClick(); });
}

const Catalogue_Entry* TAdjustment_Form::Selected() const {
  for (const Catalogue_Entry& entry : Catalogue_.Entries)
    if (entry.Number == Selected_Entry) return &entry;
  return nullptr;
}

void TAdjustment_Form::Fill_List() {
  std::vector<std::string> refused;
  Catalogue_ = Read_Catalogue(Folders_.Data_Path + "global.xml", &refused);
  for (const std::string& line : refused) std::fprintf(stderr, "saverdeck: %s\n", line.c_str());
  QListWidget* list = Controls_.My_List_View;
  list->clear();
  Selected_Entry = 0;
  std::mt19937 random(std::random_device{}());
  for (size_t i = 0; i < Catalogue_.Entries.size(); ++i) {
    const Catalogue_Entry& entry = Catalogue_.Entries[i];
    // The thumbnail shows one of the entry's three screenshots, drawn at random.
    const int r = 1 + static_cast<int>(random() % 3);
    std::string why;
    QImage thumbnail;
    if (auto picture = Load_Screenshot(Screenshot_File(Folders_.Screens_Path, entry.Head, r), &why)) {
      thumbnail = Image_Of(Shrink_Bitmap(Thumb_Width, Thumb_Height, *picture));
    } else {
      std::fprintf(stderr, "saverdeck: entry %d (%s) has no thumbnail: %s\n", entry.Number, entry.Head.c_str(),
                   why.c_str());
      thumbnail = Placeholder_Image(Thumb_Width, Thumb_Height);
    }
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail)), QString::fromStdString(entry.Head));
    item->setData(Qt::UserRole, entry.Number);
    list->addItem(item);
  }
  Controls_.Label_Year->setText(
      QString::fromStdString("www.tarvik-screensavers.example   \u00A9 " + Catalogue_.Label_Year));
  // An empty catalogue says how to get one rather than showing nothing.
  if (Catalogue_.Entries.empty()) Controls_.Memo_Description->setPlainText(QString::fromUtf8(Empty_Catalogue_Line));
}

void TAdjustment_Form::My_List_ViewClick() {
  const QList<QListWidgetItem*> chosen = Controls_.My_List_View->selectedItems();
  Selected_Entry = chosen.isEmpty() ? 0 : chosen.front()->data(Qt::UserRole).toInt();
  const Catalogue_Entry* entry = Selected();
  if (!entry) return;
  std::string why;
  const auto text = Read_Description(Description_File(Folders_.Txt_Path, entry->Head), &why);
  if (!text)
    std::fprintf(stderr, "saverdeck: entry %d (%s) has no description: %s\n", entry->Number, entry->Head.c_str(),
                 why.c_str());
  Controls_.Memo_Description->setPlainText(text ? QString::fromUtf8(*text) : QString());
  Controls_.RadioButton[0]->setChecked(true);
  RadioButtonClick(1);
}

void TAdjustment_Form::RadioButtonClick(int k) {
  const Catalogue_Entry* entry = Selected();
  if (!entry) return;
  std::string why;
  if (auto picture = Load_Screenshot(Screenshot_File(Folders_.Screens_Path, entry->Head, k), &why)) {
    Main_TVOut_Image = Image_Of(*picture);
  } else {
    std::fprintf(stderr, "saverdeck: entry %d (%s) has no screenshot %d: %s\n", entry->Number, entry->Head.c_str(), k,
                 why.c_str());
    Main_TVOut_Image = Placeholder_Image(TVOut_Size.Width, TVOut_Size.Height);
  }
  update(Places_.Main_TVOut_Panel.Left, Places_.Main_TVOut_Panel.Top, TVOut_Size.Width, TVOut_Size.Height);
}

void TAdjustment_Form::Reveal_Content() {
  Deck_Controls& c = Controls_;
  c.Page_Control->setCurrentIndex(0);
  c.Page_Control->show();
  Select_Random_Entry();
}

void TAdjustment_Form::Page_ControlChange() {
  Deck_Controls& c = Controls_;
  QWidget* shown = c.Page_Control->currentWidget();
  if (Sys_Info_Pending && shown == c.TabSheet_Info) {
    Sys_Info_Pending = false;
    c.Page_Control->repaint();
    auto* clock = new Live_Clock(c.Panel_Flash_Clock);
    clock->setGeometry(0, 0, c.Panel_Flash_Clock->width(), c.Panel_Flash_Clock->height());
    clock->show();
    c.DateTimePicker1->setDate(QDate::currentDate());
    c.Label_VideoCardMemo->setText(QString::fromStdString(Megabytes_Label(Video_Memory_Bytes())));
    c.Label_Mashine_CPU_speed->setText(QString::number(static_cast<int64_t>(Measure_CPU_MHz())) + " MHz");
    const Memory_Figures memory = Read_Memory_Figures();
    c.Label_RAM_Load->setText(QString::number(memory.Load_Percent) + "%");
    c.Label_RAM_Total->setText(QString::fromStdString(Megabytes_Label(memory.Total_Bytes)));
    c.Page_Control->repaint();
  }
  if (About_Pending && shown == c.TabSheet_About) {
    About_Pending = false;
    c.Page_Control->repaint();
    const std::string file = Folders_.Stub_Path + "nightish.swf";
    const std::vector<uint8_t> movie = Read_Movie_File(file);
    auto* player = new Movie_Widget(c.Panel_Flash_About, movie, Movie_Scale::Exact_Fit);
    player->setGeometry(0, 0, c.Panel_Flash_About->width(), c.Panel_Flash_About->height());
    // Without its movie the panel stays dark.
    if (movie.empty() || !player->Play())
      std::fprintf(stderr, "saverdeck: the movie %s cannot be played\n", file.c_str());
    player->show();
  }
}

void TAdjustment_Form::BitBtn_ORDERClick() {
  const Catalogue_Entry* entry = Selected();
  if (!entry) return;
  QPushButton* order = Controls_.BitBtn_ORDER;
  order->setEnabled(false);
  Desktop().Open_Url(Order_Address(entry->Id, entry->Head));
  QTimer::singleShot(Order_Pause_Ms, order, [order] { order->setEnabled(true); });
}

void TAdjustment_Form::BitBtn_DOWNLOADClick() {
  const Catalogue_Entry* entry = Selected();
  if (!entry) return;
  QPushButton* download = Controls_.BitBtn_DOWNLOAD;
  download->setEnabled(false);
  TForm_of_File_Downloader form(this, Read_Server_Address(), *entry, Installer_Folder());
  form.exec();
  download->setEnabled(true);
  if (form.Halted()) Close_BitBtnClick();
}

void TAdjustment_Form::BitBtn_Get_UpdateClick() {
  Controls_.BitBtn_Get_Update->setEnabled(false);
  TForm_of_Get_Update form(this, Read_Server_Address(), Folders_, [this] { Refresh_After_Update(); });
  form.exec();
  Controls_.BitBtn_Get_Update->setEnabled(true);
  if (form.Halted()) Close_BitBtnClick();
}

void TAdjustment_Form::Refresh_After_Update() {
  Deck_Controls& c = Controls_;
  c.BitBtn_Get_Update->setEnabled(true);
  c.Memo_Description->clear();
  Fill_List();
  Select_Random_Entry();
}

void TAdjustment_Form::Select_Random_Entry() {
  Deck_Controls& c = Controls_;
  if (const int count = c.My_List_View->count(); count > 0) {
    std::mt19937 random(std::random_device{}());
    QListWidgetItem* item = c.My_List_View->item(static_cast<int>(random() % static_cast<unsigned>(count)));
    c.My_List_View->setCurrentItem(item);
    c.My_List_View->scrollToItem(item, QAbstractItemView::PositionAtTop);
    My_List_ViewClick();
  }
  c.Close_BitBtn->setFocus();
}

void TAdjustment_Form::Help_BitBtnClick() {
  QPushButton* help = Controls_.Help_BitBtn;
  if (!help->isEnabled()) return;
  help->setEnabled(false);
  Desktop().Open_Url(Help_Address_1);
  QTimer::singleShot(Help_Pause_Ms, help, [help] {
    Desktop().Open_Url(Help_Address_2);
    help->setEnabled(true);
  });
}

void TAdjustment_Form::Close_BitBtnClick() { close(); }

void TAdjustment_Form::closeEvent(QCloseEvent*) { Post_Quit_Message(0); }
