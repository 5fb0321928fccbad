/*
 * Runs the manager's main window inside its skinned frame: FormCreate loads the skin and fills the
 * thumbnail list from the catalogue, and the end of the opening animation selects a random entry.
 * The selection is kept as Selected_Entry, an entry number stored on each list item, which
 * Selected() looks up in Catalogue_; the description, the TV-out picture and the ORDER and
 * Download actions all read the entry from there. Fill_List replaces Catalogue_ and resets the
 * selection, so entry pointers from Selected() must not be kept across it. An application-wide
 * event filter catches F1 and Esc, and the Sys info and About pages are built the first time each
 * is shown.
 */
#include "saverdeck/AdjustmentUnit.h"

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
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolTip>

#include <cstdio>
#include <memory>
#include <random>

namespace {

// Handed to Skin_Load as the frame's slogan text.
const char* const Slogan = "Tarvik-screensavers - very nice entertainment products to raise your spirits!";

// The list's thumbnails, pixels.
constexpr int Thumb_Width = 200, Thumb_Height = 160;
// The order button stays disabled this long after a click, milliseconds.
constexpr int Order_Pause_Ms = 1500;
// The second help page opens this long after the first, milliseconds.
constexpr int Help_Pause_Ms = 300;

// The picture as an image that takes its pixels over: no copy is made, the
// image frees them when it goes.
QImage Image_Of(Pixel_Picture&& picture) {
  // Pictures of 32 bits per pixel are taken as ARGB32 and any other depth as three bytes per pixel
  // in blue-green-red order, so Row_Bytes must match that layout.
  const QImage::Format format = picture.Bits_Per_Pixel == 32 ? QImage::Format_ARGB32 : QImage::Format_BGR888;
  // The picture is moved to the heap so its pixel buffer keeps its address for the image's life;
  // the cleanup function below deletes it when the last copy of the image is gone.
  auto* owned = new Pixel_Picture(std::move(picture));
  return QImage(
      owned->Pixels.data(), owned->Width, owned->Height, owned->Row_Bytes(), format,
      [](void* held) { delete static_cast<Pixel_Picture*>(held); }, owned);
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
  // The frame is inset by 8 pixels on each side: for a 200 x 160 thumbnail it runs from (8, 8) to
  // (190, 150).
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

// Folders_ is stored first because Fill_List reads the catalogue and screenshots through it; the
// resource module is released when this returns.
bool TAdjustment_Form::FormCreate(const std::string& resource_file, const Deck_Folders& folders, std::string* error) {
  Folders_ = folders;
  std::string why;
  const std::unique_ptr<Resource_Module> resources = Resource_Module::Open(resource_file, &why);
  if (!resources) {
    *error = "the manager's resources " + resource_file + " cannot be read: " + why;
    return false;
  }
  // The frame's random choices are seeded afresh each run.
  if (!Skin_Load(*resources, Deck_Skin_Params, QString::fromUtf8(Slogan), std::random_device{}(), error)) return false;
  // The controls must exist before Connect_Controls and Fill_List, which both work through
  // Controls_.
  Controls_ = Build_Deck_Controls(this, Places(), Group_End());
  Connect_Controls();
  Fill_List();
  setWindowTitle(QString::fromUtf8(Deck_Application_Title));
  return true;
}

void TAdjustment_Form::FormShow() { Skin_Open(); }

void TAdjustment_Form::Skin_Opened() { Reveal_Content(); }

void TAdjustment_Form::Exit_Clicked() { Close_BitBtnClick(); }

void TAdjustment_Form::Paint_TVOut(QPainter& p, const QPainterPath& screen) {
  const QRect panel = TVOut_Rect();
  QLinearGradient glass(0, panel.top(), 0, panel.top() + panel.height());
  glass.setColorAt(0, QColor(10, 16, 30));
  glass.setColorAt(1, QColor(4, 6, 12));
  p.fillPath(screen, glass);
  // A null image leaves only the dark glass; otherwise the image is stretched over the whole panel
  // rectangle and clipped to the panel's shape, so its corners do not spill outside it.
  if (!Main_TVOut_Image.isNull()) {
    p.setClipPath(screen);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(panel, Main_TVOut_Image);
  }
}

bool TAdjustment_Form::event(QEvent* event) {
  // The TV-out panel's hint, over the panel's own shape.
  if (event->type() == QEvent::ToolTip) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (TVOut_Path().contains(QPointF(help->pos())))
      QToolTip::showText(help->globalPos(), QString::fromUtf8(TVOut_Hint), this);
    else
      QToolTip::hideText();
    // The tooltip event is always taken here, so the base window shows no other hint; outside the
    // panel's shape any hint already shown is hidden.
    return true;
  }
  return Skinned_Window::event(event);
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
    // Returning false lets the list go on handling the release as usual.
    return false;
  }
  if (event->type() != QEvent::KeyPress) return false;
  auto* widget = qobject_cast<QWidget*>(watched);
  // The filter sees events for every widget in the application; only widgets inside this window
  // are handled, so keys in the modal transfer windows, which are windows of their own, reach them
  // unchanged.
  if (!widget || widget->window() != this) return false;
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key == Qt::Key_F1) Help_BitBtnClick();
  if (key == Qt::Key_Escape) Close_BitBtnClick();
  // F1 and Esc are consumed so that the focused control does not also act on them; every other key
  // passes on.
  return key == Qt::Key_F1 || key == Qt::Key_Escape;
}

void TAdjustment_Form::Connect_Controls() {
  // Keys reach the window whichever of its controls has the focus.
  qApp->installEventFilter(this);
  Deck_Controls& c = Controls_;
  // Only a click runs the list's handler; moving the selection by keys does
  // not. A click on the list's empty area is seen by eventFilter.
  QObject::connect(c.My_List_View, &QListWidget::itemClicked, this, [this](QListWidgetItem*) { My_List_ViewClick(); });
  // Radio buttons 0 .. 2 are channels 1 .. 3.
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
  // This is a linear search by entry number. The pointer points into Catalogue_.Entries and
  // becomes invalid once Fill_List replaces the catalogue. The result is null for 0 or for a
  // number that is no longer in the catalogue.
  for (const Catalogue_Entry& entry : Catalogue_.Entries)
    if (entry.Number == Selected_Entry) return &entry;
  return nullptr;
}

void TAdjustment_Form::Fill_List() {
  std::vector<std::string> refused;
  // Lines the catalogue reader refused are reported on stderr, one each, and only the entries it
  // kept are listed.
  Catalogue_ = Read_Catalogue(Folders_.Data_Path + "global.xml", &refused);
  for (const std::string& line : refused) std::fprintf(stderr, "saverdeck: %s\n", line.c_str());
  QListWidget* list = Controls_.My_List_View;
  list->clear();
  // The old selection is dropped because its number may not exist in the new catalogue.
  Selected_Entry = 0;
  std::mt19937 random(std::random_device{}());
  for (size_t i = 0; i < Catalogue_.Entries.size(); ++i) {
    const Catalogue_Entry& entry = Catalogue_.Entries[i];
    // The thumbnail shows one of the entry's three screenshots, drawn at random.
    const int r = 1 + static_cast<int>(random() % 3);
    std::string why;
    QImage thumbnail;
    // A screenshot that cannot be loaded is reported and replaced by the placeholder, so every
    // catalogue entry still gets a list item.
    if (auto picture =
            Load_Screenshot(Screenshot_File(Folders_.Screens_Path, entry.Head, r), Thumb_Width, Thumb_Height, &why)) {
      // The loaded picture is shrunk to exactly the thumbnail size before it becomes an image.
      thumbnail = Image_Of(Shrink_Bitmap(Thumb_Width, Thumb_Height, *picture));
    } else {
      std::fprintf(stderr, "saverdeck: entry %d (%s) has no thumbnail: %s\n", entry.Number, entry.Head.c_str(),
                   why.c_str());
      thumbnail = Placeholder_Image(Thumb_Width, Thumb_Height);
    }
    auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumbnail)), QString::fromStdString(entry.Head));
    // My_List_ViewClick reads this number back to set Selected_Entry.
    item->setData(Qt::UserRole, entry.Number);
    list->addItem(item);
  }
  Controls_.Label_Year->setText(
      QString::fromStdString("www.tarvik-screensavers.example   \u00A9 " + Catalogue_.Label_Year));
  // An empty catalogue says how to get one rather than showing nothing.
  if (Catalogue_.Entries.empty())
    Controls_.Memo_Description->setPlainText(QString::fromStdString(Empty_Catalogue_Line()));
}

void TAdjustment_Form::My_List_ViewClick() {
  const QList<QListWidgetItem*> chosen = Controls_.My_List_View->selectedItems();
  // Only the first selected item counts. With an empty selection the number becomes 0 and the
  // function returns early, leaving the previous description and TV-out picture in place.
  Selected_Entry = chosen.isEmpty() ? 0 : chosen.front()->data(Qt::UserRole).toInt();
  const Catalogue_Entry* entry = Selected();
  if (!entry) return;
  std::string why;
  const auto text = Read_Description(Description_File(Folders_.Txt_Path, entry->Head), &why);
  // A missing description is reported and shows as empty text rather than keeping the previous
  // entry's text.
  if (!text)
    std::fprintf(stderr, "saverdeck: entry %d (%s) has no description: %s\n", entry->Number, entry->Head.c_str(),
                 why.c_str());
  Controls_.Memo_Description->setPlainText(text ? QString::fromUtf8(*text) : QString());
  // setChecked does not emit clicked, so channel 1 is loaded by calling RadioButtonClick directly.
  Controls_.RadioButton[0]->setChecked(true);
  RadioButtonClick(1);
}

void TAdjustment_Form::RadioButtonClick(int k) {
  const Catalogue_Entry* entry = Selected();
  if (!entry) return;
  std::string why;
  // The picture shown before goes first, so the two are never held at once.
  Main_TVOut_Image = QImage();
  // The screenshot is loaded at TVOut_Size; when the load fails, the placeholder is shown at the
  // same size.
  if (auto picture = Load_Screenshot(Screenshot_File(Folders_.Screens_Path, entry->Head, k), TVOut_Size.Width,
                                     TVOut_Size.Height, &why)) {
    Main_TVOut_Image = Image_Of(std::move(*picture));
  } else {
    std::fprintf(stderr, "saverdeck: entry %d (%s) has no screenshot %d: %s\n", entry->Number, entry->Head.c_str(), k,
                 why.c_str());
    Main_TVOut_Image = Placeholder_Image(TVOut_Size.Width, TVOut_Size.Height);
  }
  // Only the TV-out rectangle is repainted.
  update(TVOut_Rect());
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
  // Each page is filled only on its first showing; the pending flag is cleared at once so that a
  // later tab change does not build a second clock or player.
  if (Sys_Info_Pending && shown == c.TabSheet_Info) {
    Sys_Info_Pending = false;
    // The page is drawn once before the figures are gathered and again after they are set.
    c.Page_Control->repaint();
    // The clock is a child of its panel, which frees it, and it is sized to fill the panel.
    auto* clock = new Live_Clock(c.Panel_Flash_Clock);
    clock->setGeometry(0, 0, c.Panel_Flash_Clock->width(), c.Panel_Flash_Clock->height());
    clock->show();
    c.DateTimePicker1->setDate(QDate::currentDate());
    c.Label_VideoCardMemo->setText(QString::fromStdString(Video_Memory_Text(Video_Memory_Bytes())));
    // The measured speed is cut to whole MHz before it is shown.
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
    // The player is shown even when the movie cannot be played.
    player->show();
  }
}

void TAdjustment_Form::BitBtn_ORDERClick() {
  const Catalogue_Entry* entry = Selected();
  if (!entry) return;
  QPushButton* order = Controls_.BitBtn_ORDER;
  // The button stays disabled for Order_Pause_Ms so that repeated clicks do not open several order
  // pages; the timer is tied to the button and does not fire once the button is gone.
  order->setEnabled(false);
  Desktop().Open_Url(Order_Address(entry->Id, entry->Head));
  QTimer::singleShot(Order_Pause_Ms, order, [order] { order->setEnabled(true); });
}

void TAdjustment_Form::BitBtn_DOWNLOADClick() {
  const Catalogue_Entry* entry = Selected();
  if (!entry) return;
  QPushButton* download = Controls_.BitBtn_DOWNLOAD;
  download->setEnabled(false);
  // The transfer window runs modally and the button stays disabled until it closes; if the window
  // reports Halted, the whole manager closes too.
  TForm_of_File_Downloader form(this, Read_Server_Address(), *entry, Installer_Folder());
  form.exec();
  download->setEnabled(true);
  if (form.Halted()) Close_BitBtnClick();
}

void TAdjustment_Form::BitBtn_Get_UpdateClick() {
  Controls_.BitBtn_Get_Update->setEnabled(false);
  // Refresh_After_Update is handed to the window as its callback, and the window decides when to
  // call it.
  TForm_of_Get_Update form(this, Read_Server_Address(), Folders_, [this] { Refresh_After_Update(); });
  form.exec();
  Controls_.BitBtn_Get_Update->setEnabled(true);
  if (form.Halted()) Close_BitBtnClick();
}

void TAdjustment_Form::Refresh_After_Update() {
  Deck_Controls& c = Controls_;
  c.BitBtn_Get_Update->setEnabled(true);
  // The description is cleared here because Fill_List writes it only when the catalogue is empty.
  c.Memo_Description->clear();
  Fill_List();
  Select_Random_Entry();
}

void TAdjustment_Form::Select_Random_Entry() {
  Deck_Controls& c = Controls_;
  // This draws an index from 0 .. count - 1: with 12 items and a draw of 29, item 5 is chosen.
  // setCurrentItem also selects the item, and My_List_ViewClick reads that selection.
  if (const int count = c.My_List_View->count(); count > 0) {
    std::mt19937 random(std::random_device{}());
    QListWidgetItem* item = c.My_List_View->item(static_cast<int>(random() % static_cast<unsigned>(count)));
    c.My_List_View->setCurrentItem(item);
    c.My_List_View->scrollToItem(item, QAbstractItemView::PositionAtTop);
    My_List_ViewClick();
  }
  // The focus goes to CLOSE even when the list is empty.
  c.Close_BitBtn->setFocus();
}

void TAdjustment_Form::Help_BitBtnClick() {
  QPushButton* help = Controls_.Help_BitBtn;
  // F1 reaches here through the event filter even while the button is disabled, so this check
  // stops a second press from opening the pages again before the timer ends.
  if (!help->isEnabled()) return;
  help->setEnabled(false);
  Desktop().Open_Url(Help_Address_1);
  QTimer::singleShot(Help_Pause_Ms, help, [help] {
    Desktop().Open_Url(Help_Address_2);
    help->setEnabled(true);
  });
}

void TAdjustment_Form::Close_BitBtnClick() { close(); }

// Every way of closing the window (CLOSE, Esc, the exit control, a halted transfer) ends here and
// posts quit with status 0.
void TAdjustment_Form::closeEvent(QCloseEvent*) { Post_Quit_Message(0); }
