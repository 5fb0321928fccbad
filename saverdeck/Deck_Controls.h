// Deck_Controls: the controls inside the manager's frame, made and placed
// with their fixed texts and hints: the page control with its three pages
// (the catalogue list and description, the Sys info figures, About), the
// channel buttons of the TV-out panel, and the panel of the Get Update,
// Help and CLOSE buttons. Their behaviour is the main window's
// (AdjustmentUnit); this unit only builds them.
//
// Built by the main window's FormCreate; GUI thread.
#pragma once

#include "platform/Skin_Frame.h"

#include <QColor>

#include <string>

class Gradient_Group_Box;
class QDateEdit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QWidget;

// The pages' and the frame's sizes the layout reads.
inline constexpr Skin_Size Page_Control_Size{325, 436};
inline constexpr Skin_Size Panel_Controls_Size{241, 77};
// What the frame's layout takes from the manager's window: those sizes, and
// the slogan 85 pixels in from the bottom piece's left.
inline constexpr Skin_Window_Params Deck_Skin_Params{Page_Control_Size, Panel_Controls_Size, 85};
// The TV-out panel, which its outline shapes.
inline constexpr Skin_Size TVOut_Size{Skin_TVOut_Width, Skin_TVOut_Height};

struct Deck_Controls {
  QTabWidget* Page_Control = nullptr;
  QWidget* TabSheet_Icons = nullptr;
  QWidget* TabSheet_Info = nullptr;
  QWidget* TabSheet_About = nullptr;
  // "Featured Screensavers"
  Gradient_Group_Box* glGroupBox_Featured = nullptr;
  QListWidget* My_List_View = nullptr;
  QPlainTextEdit* Memo_Description = nullptr;
  QPushButton* BitBtn_DOWNLOAD = nullptr;
  QPushButton* BitBtn_ORDER = nullptr;
  // "Sys info"
  Gradient_Group_Box* glGroupBox2 = nullptr;
  Gradient_Group_Box* glGroupBox_Today_NOW = nullptr;
  QDateEdit* DateTimePicker1 = nullptr;
  Gradient_Group_Box* glGroupBox_CPU_Speed = nullptr;
  QLabel* Label_Mashine_CPU_speed = nullptr;
  Gradient_Group_Box* glGroupBox_VideoMEM = nullptr;
  QLabel* Label_VideoCardMemo = nullptr;
  Gradient_Group_Box* glGroupBox_GlobalMem = nullptr;
  QLabel* Label_RAM_Load = nullptr;
  QLabel* Label_RAM_Total = nullptr;
  QWidget* Panel_Flash_Clock = nullptr;
  // "About"
  Gradient_Group_Box* glGroupBox1 = nullptr;
  QWidget* Panel_Major_Update = nullptr;
  QLabel* Label_Year = nullptr;
  QWidget* Panel_Flash_About = nullptr;
  // Beside the TV-out panel
  Gradient_Group_Box* glGroupBox_Channels_Monitoring = nullptr;
  QRadioButton* RadioButton[3] = {nullptr, nullptr, nullptr};
  QWidget* Panel_Controls = nullptr;
  QPushButton* BitBtn_Get_Update = nullptr;
  QPushButton* Help_BitBtn = nullptr;
  QPushButton* Close_BitBtn = nullptr;
};

// Makes the controls on `form` at the places the frame's layout gave;
// `group_end` is the group boxes' gradient end colour. The page control
// starts hidden: the opening animation's end reveals it.
Deck_Controls Build_Deck_Controls(QWidget* form, const Skin_Places& places, QColor group_end);

// The hint of the TV-out panel (it holds two double quotes).
extern const char* const TVOut_Hint;
// The update button's caption, two lines.
extern const char* const Get_Update_Caption;
// What the description says while the catalogue lists nothing: it names the
// update button by its caption as the button reads (on one line).
std::string Empty_Catalogue_Line();
