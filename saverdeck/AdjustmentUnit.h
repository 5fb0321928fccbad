// AdjustmentUnit: TAdjustment_Form, the manager's main window. Its frame is
// a Skinned_Window (platform/): a borderless window of 789 x 554 shaped by
// its outline, framed by skin pieces, grown from 2 x 2 pixels by its
// opening animation, dragged by its passive parts, closed by its exit
// control; this unit adds the CLOSE button and Esc.
//
// Inside the frame: the catalogue's entries as thumbnails; a click on one
// shows its description and its first screenshot on the TV-out panel, whose
// three channels show its three screenshots. The Sys info and About pages
// are filled when first shown. ORDER opens the selected entry's order page
// and Help the maker's two help pages in the desktop's browser; "Get
// Update" and "Download selected" open the transfer windows
// (Transfer_Form), which fetch the catalogue and the entry's installer.
//
// The outlines and skin pieces come from the resource module beside the
// program (Manager/saverdeck.res); the catalogue, descriptions and
// screenshots from the data folders. Created by the program entry in
// manager mode; GUI thread.
#pragma once

#include "platform/Skinned_Window.h"
#include "saverdeck/Deck_Catalogue.h"
#include "saverdeck/Deck_Controls.h"
#include "saverdeck/Deck_Startup.h"

#include <QImage>

#include <string>

class TAdjustment_Form : public Skinned_Window {
 public:
  TAdjustment_Form();
  ~TAdjustment_Form() override;
  // Loads the outlines and the skin, builds the controls and fills the
  // list from the catalogue in `folders`; false with *error set when the
  // resource module or one of its entries is missing or damaged.
  bool FormCreate(const std::string& resource_file, const Deck_Folders& folders, std::string* error);
  // Shows the window at its start state and starts the opening animation.
  void FormShow();

  // The list fill: reads the catalogue and makes a thumbnail per entry.
  void Fill_List();
  // A click on the list: the selected entry's description and channel 1.
  void My_List_ViewClick();

 protected:
  // The TV-out panel: the dark glass, or the selected entry's screenshot.
  void Paint_TVOut(QPainter& painter, const QPainterPath& screen) override;
  // The end of the opening animation reveals the content.
  void Skin_Opened() override;
  // The exit control closes the window, as CLOSE does.
  void Exit_Clicked() override;
  // The TV-out panel's hint, over the panel's own shape.
  bool event(QEvent* event) override;
  // F1 and Esc wherever the focus is inside the window.
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Closing the window ends the program's message loop.
  void closeEvent(QCloseEvent* event) override;

 private:
  // After the animation: the first page, a random entry, the focus on CLOSE.
  void Reveal_Content();
  // Channel k (1 .. 3): the selected entry's screenshot k on the TV-out panel.
  void RadioButtonClick(int k);
  void Page_ControlChange();
  void BitBtn_ORDERClick();
  void BitBtn_DOWNLOADClick();
  void BitBtn_Get_UpdateClick();
  // After an update: the list read again, a random entry shown.
  void Refresh_After_Update();
  // A random entry selected and shown, the focus on CLOSE.
  void Select_Random_Entry();
  void Close_BitBtnClick();
  void Help_BitBtnClick();
  void Connect_Controls();
  // The selected entry, or none.
  const Catalogue_Entry* Selected() const;

  Deck_Folders Folders_;
  Deck_Controls Controls_;
  Deck_Catalogue Catalogue_;  // as the last list fill read it
  int Selected_Entry = 0;     // the entry number (1 .. 255), 0 for none
  QImage Main_TVOut_Image;    // stretched over the TV-out panel; null shows the dark glass
  bool Sys_Info_Pending = true;
  bool About_Pending = true;
};
