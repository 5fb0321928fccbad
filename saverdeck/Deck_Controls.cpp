/*
 * Builds every control of the manager's window on the given form, each at a fixed pixel rectangle.
 * The origins of the page control, the channel box and the button panel come from Skin_Places. One
 * style sheet set on the form styles all the children. Page, Label and Button are helpers that
 * make a tab page with a group box filling it, a fixed-height caption, or a button with a hint.
 * Every widget has a Qt parent that owns it; the returned Deck_Controls only holds pointers for
 * the main window to wire up.
 */
#include "saverdeck/Deck_Controls.h"

#include "saverdeck/Deck_Widgets.h"

#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

const char* const TVOut_Hint = " In FULL Screen use Key  -\" F1 \"- for operative Help ! ";
// The newline puts the caption on two lines of the 40-pixel-high update button below.
const char* const Get_Update_Caption = "Update Manager\nfrom Tarvik Server";

std::string Empty_Catalogue_Line() {
  std::string caption = Get_Update_Caption;
  // Each newline becomes a space, so the quoted caption reads as one line of the description.
  for (char& c : caption)
    if (c == '\n') c = ' ';
  return "No screensavers are listed yet. Press \"" + caption + "\" to fetch the catalogue from the server.";
}

namespace {

// The tooltip of every button built here except CLOSE, which takes Close_Hint.
const char* const Button_Hint = " Click here to get Help ";
const char* const Close_Hint = " Apply and Exit Settings ";
// The list's money-green ground.
const QColor Money_Green(192, 220, 192);

// The look of the controls inside the frame: dark glass buttons and tabs
// lit in the frame's blue, light faces for the pages.
const char* const Deck_Style = R"(
QPushButton {
  color: #d6eaff; font: bold 12px "DejaVu Sans";
  border: 1px solid #6fa8dc; border-radius: 6px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3a5272, stop:0.5 #1f2e42, stop:1 #141d2a);
}
QPushButton:hover { border-color: #a8d4ff; color: #ffffff;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #4a6a92, stop:0.5 #28405c, stop:1 #18263a); }
QPushButton:pressed { background: #101826; }
QPushButton:focus { border-color: #ffc25a; }
QPushButton:disabled { color: #7c8a9a; border-color: #44586e; background: #1c2530; }
QTabWidget::pane { border: 0; }
QTabBar::tab {
  color: #c6e0ff; font: bold 12px "DejaVu Sans"; padding: 5px 8px; margin-right: 2px;
  border: 1px solid #5d8fc4; border-bottom: 0; border-top-left-radius: 6px; border-top-right-radius: 6px;
  background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #34496a, stop:1 #182232);
}
QTabBar::tab:selected { color: #ffffff; background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #5a7fae, stop:1 #2a3c58); }
QRadioButton { color: #14283c; }
QPlainTextEdit { border: 0; color: #10243a; background: rgba(255, 255, 255, 150); font: 12px "DejaVu Sans"; }
QListWidget { border: 0; }
QDateEdit { color: #10243a; background: #f4f8fc; border: 1px solid #7a9cc0; padding: 2px; }
QLabel { color: #10243a; }
QScrollBar:vertical { border: 0; background: rgba(30, 46, 66, 60); width: 12px; }
QScrollBar::handle:vertical { background: #4f7096; min-height: 24px; border-radius: 4px; }
QScrollBar::add-line, QScrollBar::sub-line { height: 0; }
QToolTip { color: #10243a; background: #fffbe0; border: 1px solid #7a6a30; }
)";

// Every label gets a height of 18 pixels and a 12-pixel DejaVu Sans font. Callers that want a
// taller or larger one, such as the product name and the channel numbers, change the height and
// font afterwards.
QLabel* Label(QWidget* parent, const QString& text, int x, int y, int w, bool bold = false) {
  auto* label = new QLabel(text, parent);
  label->setGeometry(x, y, w, 18);
  QFont font("DejaVu Sans");
  font.setPixelSize(12);
  font.setBold(bold);
  label->setFont(font);
  return label;
}

// The hint is taken as UTF-8 text; the hand cursor marks the button as clickable.
QPushButton* Button(QWidget* parent, const QString& caption, const char* hint, QRect at) {
  auto* button = new QPushButton(caption, parent);
  button->setGeometry(at);
  button->setToolTip(QString::fromUtf8(hint));
  button->setCursor(Qt::PointingHandCursor);
  return button;
}

// A page of the page control with one group box filling it.
Gradient_Group_Box* Page(QTabWidget* control, QWidget*& sheet, const char* title, const char* caption, QColor end) {
  // The sheet is made without a parent and handed back through the reference; addTab then makes
  // the tab widget its parent and owner.
  sheet = new QWidget;
  auto* layout = new QVBoxLayout(sheet);
  // Zero margins let the single group box fill the whole sheet.
  layout->setContentsMargins(0, 0, 0, 0);
  auto* box = new Gradient_Group_Box(sheet, QString::fromUtf8(caption), end);
  layout->addWidget(box);
  control->addTab(sheet, QString::fromUtf8(title));
  return box;
}

}  // namespace

Deck_Controls Build_Deck_Controls(QWidget* form, const Skin_Places& places, QColor group_end) {
  Deck_Controls c;
  // Qt style sheets cascade, so this one styles every widget created below on the form.
  form->setStyleSheet(QString::fromUtf8(Deck_Style));
  // The bevel's light end: the group boxes that are not drawn from the scheme.
  const QColor plain_end(200, 214, 228);

  c.Page_Control = new QTabWidget(form);
  // Only the origin comes from the layout; the size is the fixed Page_Control_Size, 325 by 436.
  c.Page_Control->setGeometry(places.Page_Control.Left, places.Page_Control.Top, Page_Control_Size.Width,
                              Page_Control_Size.Height);
  c.Page_Control->tabBar()->setUsesScrollButtons(false);
  // With no scroll buttons and with expanding tabs, the three tab titles share the full width of
  // the bar.
  c.Page_Control->tabBar()->setExpanding(true);
  c.Page_Control->hide();

  // "Featured Screensavers": the list of the catalogue, the description and
  // the two buttons for the selected entry.
  c.glGroupBox_Featured = Page(c.Page_Control, c.TabSheet_Icons, "Featured Screensavers",
                               "  Select icon for get info about and to download it         ", group_end);
  c.My_List_View = new QListWidget(c.glGroupBox_Featured);
  // x 6 plus width 313 ends at 319, the same right edge the memo has and the ORDER button reaches
  // (167 + 152).
  c.My_List_View->setGeometry(6, 22, 313, 230);
  c.My_List_View->setViewMode(QListView::IconMode);
  c.My_List_View->setIconSize(QSize(200, 160));
  // Icons flow left to right and wrap into rows. They are laid out again when the view's width
  // changes, and they cannot be dragged.
  c.My_List_View->setFlow(QListView::LeftToRight);
  c.My_List_View->setWrapping(true);
  c.My_List_View->setResizeMode(QListView::Adjust);
  c.My_List_View->setMovement(QListView::Static);
  c.My_List_View->setSpacing(6);
  c.My_List_View->setSelectionMode(QAbstractItemView::SingleSelection);
  c.My_List_View->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  c.My_List_View->setFrameShape(QFrame::NoFrame);
  c.My_List_View->viewport()->setCursor(Qt::PointingHandCursor);
  QPalette list_colours = c.My_List_View->palette();
  // Base is the ground of the icon view; Text is the colour of the item captions.
  list_colours.setColor(QPalette::Base, Money_Green);
  list_colours.setColor(QPalette::Text, Qt::blue);
  c.My_List_View->setPalette(list_colours);
  QFont list_font("Verdana");
  list_font.setPixelSize(15);
  list_font.setUnderline(true);
  c.My_List_View->setFont(list_font);

  c.Memo_Description = new QPlainTextEdit(c.glGroupBox_Featured);
  c.Memo_Description->setGeometry(6, 256, 313, 108);
  c.Memo_Description->setReadOnly(true);
  c.Memo_Description->setFrameShape(QFrame::NoFrame);
  // A scroll bar that is always shown keeps the text's width the same for short and long
  // descriptions.
  c.Memo_Description->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The two buttons are 152 wide at x 6 and x 167, which leaves a 9-pixel gap between them.
  c.BitBtn_DOWNLOAD = Button(c.glGroupBox_Featured, "Download selected", Button_Hint, QRect(6, 370, 152, 32));
  c.BitBtn_ORDER = Button(c.glGroupBox_Featured, "Order selected online", Button_Hint, QRect(167, 370, 152, 32));

  // "Sys info": the date, the processor, the video card, the memory and the clock.
  c.glGroupBox2 = Page(c.Page_Control, c.TabSheet_Info, "Sys info",
                       "  System Useful info                                                   ", plain_end);
  c.glGroupBox_Today_NOW = new Gradient_Group_Box(c.glGroupBox2, " TODAY is                           ", group_end);
  c.glGroupBox_Today_NOW->setGeometry(6, 24, 152, 56);
  c.DateTimePicker1 = new QDateEdit(c.glGroupBox_Today_NOW);
  c.DateTimePicker1->setGeometry(8, 24, 136, 24);
  // Mirrors the layout of the date editor.
  c.DateTimePicker1->setLayoutDirection(Qt::RightToLeft);
  c.DateTimePicker1->setCalendarPopup(true);
  // The hint is not ASCII, so it is converted from UTF-8.
  c.DateTimePicker1->setToolTip(QString::fromUtf8("Какой сегодня день ..."));
  c.glGroupBox_CPU_Speed = new Gradient_Group_Box(c.glGroupBox2, " Processor Speed info       ", group_end);
  c.glGroupBox_CPU_Speed->setGeometry(167, 24, 152, 56);
  Label(c.glGroupBox_CPU_Speed, "CPU speed :", 6, 28, 74);
  // The value labels start empty and bold, beside their plain captions.
  c.Label_Mashine_CPU_speed = Label(c.glGroupBox_CPU_Speed, "", 82, 28, 68, true);
  c.glGroupBox_VideoMEM = new Gradient_Group_Box(
      c.glGroupBox2, " Video Card Info                                                  ", group_end);
  c.glGroupBox_VideoMEM->setGeometry(6, 84, 313, 42);
  Label(c.glGroupBox_VideoMEM, "Video memory", 8, 21, 100);
  c.Label_VideoCardMemo = Label(c.glGroupBox_VideoMEM, "", 112, 21, 120, true);
  c.glGroupBox_GlobalMem = new Gradient_Group_Box(c.glGroupBox2, " Global RAM info                 ", group_end);
  c.glGroupBox_GlobalMem->setGeometry(6, 130, 313, 42);
  Label(c.glGroupBox_GlobalMem, "Memory load :", 8, 21, 92);
  c.Label_RAM_Load = Label(c.glGroupBox_GlobalMem, "", 100, 21, 50, true);
  Label(c.glGroupBox_GlobalMem, "Total :", 160, 21, 46);
  c.Label_RAM_Total = Label(c.glGroupBox_GlobalMem, "", 206, 21, 100, true);
  // An empty widget; nothing is placed in it here.
  c.Panel_Flash_Clock = new QWidget(c.glGroupBox2);
  c.Panel_Flash_Clock->setGeometry(11, 176, 303, 230);

  // "About": the product's name and year, and the night movie.
  c.glGroupBox1 = Page(c.Page_Control, c.TabSheet_About, "About",
                       "  About                                                                        ", plain_end);
  c.Panel_Major_Update = new Raised_Panel(c.glGroupBox1);
  c.Panel_Major_Update->setGeometry(10, 28, 305, 92);
  QLabel* product = Label(c.Panel_Major_Update, "RovoduRazoze ZIZEZIV", 0, 16, 305, true);
  // setFixedHeight overrides the 18 pixels Label gave, which makes room for the 22-pixel font.
  product->setFixedHeight(30);
  QFont product_font = product->font();
  product_font.setPixelSize(22);
  product->setFont(product_font);
  product->setAlignment(Qt::AlignCenter);
  product->setStyleSheet("color: #d6eaff;");
  // Starts empty; the catalogue's Label_Year is the year this page shows.
  c.Label_Year = Label(c.Panel_Major_Update, "", 0, 58, 305);
  c.Label_Year->setAlignment(Qt::AlignCenter);
  c.Label_Year->setStyleSheet("color: #a8c8ea;");
  c.Panel_Flash_About = new QWidget(c.glGroupBox1);
  c.Panel_Flash_About->setGeometry(35, 134, 255, 255);

  // The channels of the TV-out panel: one per screenshot of the entry.
  c.glGroupBox_Channels_Monitoring = new Gradient_Group_Box(form, "", group_end);
  c.glGroupBox_Channels_Monitoring->setGeometry(places.glGroupBox_Channels_Monitoring.Left,
                                                places.glGroupBox_Channels_Monitoring.Top, 344, 80);
  QFont channel_font("DejaVu Sans");
  channel_font.setPixelSize(26);
  channel_font.setBold(true);
  // Button k sits at x 52 + 100k, with its number 24 pixels to its right: 52 and 76, 152 and 176,
  // 252 and 276.
  for (int k = 0; k < 3; ++k) {
    c.RadioButton[k] = new QRadioButton(c.glGroupBox_Channels_Monitoring);
    c.RadioButton[k]->setGeometry(52 + 100 * k, 30, 20, 20);
    c.RadioButton[k]->setCursor(Qt::PointingHandCursor);
    QLabel* number = Label(c.glGroupBox_Channels_Monitoring, QString::number(k + 1), 76 + 100 * k, 22, 30, true);
    // 34 pixels high, to hold the 26-pixel bold digit.
    number->setFixedHeight(34);
    number->setFont(channel_font);
    number->setStyleSheet("color: #1e3c62;");
  }

  // The panel of the three buttons; its ground is the frame's own, so the
  // logo beside it stays whole.
  c.Panel_Controls = new QWidget(form);
  c.Panel_Controls->setGeometry(places.Panel_Controls.Left, places.Panel_Controls.Top, Panel_Controls_Size.Width,
                                Panel_Controls_Size.Height);
  // The update button spans 24..241 on the first row (0..40). Help and CLOSE share the second row
  // (45..75), at 24..128 and 137..241, inside the 241 by 77 panel.
  c.BitBtn_Get_Update = Button(c.Panel_Controls, Get_Update_Caption, Button_Hint, QRect(24, 0, 217, 40));
  c.Help_BitBtn = Button(c.Panel_Controls, "Help", Button_Hint, QRect(24, 45, 104, 30));
  c.Close_BitBtn = Button(c.Panel_Controls, "CLOSE", Close_Hint, QRect(137, 45, 104, 30));
  // Returned by value; the widgets stay owned by their Qt parents, so every copy of the struct
  // points to the same widgets.
  return c;
}
