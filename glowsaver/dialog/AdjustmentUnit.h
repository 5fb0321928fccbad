// AdjustmentUnit: TAdjustment_Form, the settings dialog: the main window of
// the settings run.
//
// A borderless window of 789 x 554 shaped by its outline and framed by the
// skin pieces of the resource library (Skinned_Window, shared with the
// manager), with the live preview in its TV-out panel (the render loop draws
// into Settings_Preview_Window, a native child window of the panel, cut to
// the panel's outline), the five pages Main, Control, Skin (Plugins), Sound
// and About, the start-tunnel group under the preview, and the buttons OK,
// Apply, Cancel, Restore, Preview and Help. Its controls are bound to the
// control records (Dialog_Controls) whose handlers live in Main_Page_Unit,
// Skin_Page_Unit, Sound_Page_Unit and Dialog_Actions_Unit.
//
// Made through the maker the program's main registers (Settings_Dialog_Link),
// so the show never includes this unit; the show calls it through that
// interface. GUI thread only.
#pragma once

#include "glowsaver/dialog/Dialog_Actions_Unit.h"
#include "glowsaver/dialog/Dialog_Widgets.h"
#include "glowsaver/host/Settings_Dialog_Link.h"
#include "platform/Platform_Messages.h"
#include "platform/Skinned_Window.h"

#include <QDate>
#include <QTimer>

#include <memory>

class QTabWidget;
class QWidget;
class QLabel;
class QTreeView;
class QFileSystemModel;
class QDateEdit;
class Movie_Widget;

class TAdjustment_Form : public Skinned_Window, public Settings_Dialog {
 public:
  TAdjustment_Form();
  ~TAdjustment_Form() override;

  // Settings_Dialog.
  void FormShow() override;
  void Fill_Pack_List() override;
  void Preview_Started() override;
  void Style_Swap_Ended() override;
  void Close() override;
  Window_Handle Handle() const override { return Messages_.Handle(); }

  // The handlers of the buttons (also the keys and the frame's controls).
  void OK_BitBtnClick();
  bool Apply_BitBtnClick();  // true when the settings were saved
  void Cancel_BitBtnClick();
  void Restore_BitBtnClick();
  void Preview_BitBtnClick();
  void Help_BitBtnClick();

 protected:
  void Skin_Opened() override;
  void Exit_Clicked() override;
  void Piece_Double_Clicked(Skin_Piece piece) override;
  bool Piece_Pressed(Skin_Piece piece) override;
  void closeEvent(QCloseEvent* event) override;
  bool event(QEvent* event) override;
  // F1 and Esc from every control of the dialog.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Build_Pages();
  void Build_Main_Page(QWidget* page);
  void Build_Control_Page(QWidget* page);
  void Build_Skin_Page(QWidget* page);
  void Build_Sound_Page(QWidget* page);
  void Build_About_Page(QWidget* page);
  void Build_Frame_Controls();
  // The processing text on the preview, one step per tick.
  void Tardy_FrameWork_TimerTimer();
  void Page_ControlChange();
  void Follow_Records();
  // Close, once the message being handled is done with (from a window
  // procedure or the message hook).
  void Close_Soon();
  void Open_Product_Page();

  Dialog_Message_Window Messages_;
  Dialog_Binder Binder_;
  QWidget* Main_TVOut_Panel = nullptr;
  QTabWidget* Page_Control = nullptr;
  QWidget* Panel_Notification = nullptr;
  QWidget* Panel_ShellTree = nullptr;
  QTreeView* Shell_Tree = nullptr;
  QFileSystemModel* Shell_Model = nullptr;
  QLabel* Panel_for_EYE_Flash = nullptr;
  QWidget* Panel_Major_Update = nullptr;
  Movie_Widget* About_Movie = nullptr;  // the About animation playing in Panel_Major_Update
  QLabel* Time_Label = nullptr;
  QLabel* Label_Mashine_CPU_speed = nullptr;
  QLabel* Label_VideoCardMemo = nullptr;
  QLabel* Label_RAM_Load = nullptr;
  QLabel* Label_RAM_Total = nullptr;
  QDateEdit* DateTimePicker1 = nullptr;
  QDate Picker_Day_;  // the day the date picker was last set to today
  // The processing text's steps: a 1 ms timer, so one step per tick of the
  // platform's timer grid (about 17 ticks in all).
  Platform_Timer Tardy_FrameWork_Timer{"Tardy_FrameWork_Timer", 1, [this] { Tardy_FrameWork_TimerTimer(); }};
  QTimer RandomSkins_Changer_Timer;
  QTimer Current_Timer;
  QTimer Preview_Watch_Timer;  // looks after the full-screen run that Preview started
  int64_t Preview_Pid_ = 0;    // that run's process, 0 when none
  int Processing_Text_Offset = 0;
  bool About_First_Visit = true;
  bool Closed_ = false;
};

std::unique_ptr<Settings_Dialog> Make_Adjustment_Form();
