// AdjustmentUnit: TAdjustment_Form, the manager's main window: a borderless
// window of 789 x 554 shaped by its outline, framed by skin pieces, grown
// from 2 x 2 pixels by its opening animation, dragged by its passive parts,
// closed by its exit control or Esc.
//
// The outlines and skin pieces come from the resource module beside the
// program (Manager/saverdeck.res). The window's content (the catalogue
// list and its pages) is laid out inside the frame. Created by the program
// entry in manager mode; GUI thread.
#pragma once

#include "platform/Points_Outline.h"
#include "saverdeck/Deck_Frame.h"

#include <QImage>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <memory>
#include <string>
#include <vector>

class Resource_Module;

class TAdjustment_Form : public QWidget {
 public:
  TAdjustment_Form();
  ~TAdjustment_Form() override;
  // Loads the outlines and the skin; false with *error set when the
  // resource module or one of its entries is missing or damaged.
  bool FormCreate(const std::string& resource_file, std::string* error);
  // Shows the window at its start state and starts the opening animation.
  void FormShow();

  // The frame, as laid out (tests and the content read them).
  const std::vector<Outline_Point>& App_Outline() const { return App_Outline_; }
  const std::vector<Outline_Point>& TVOut_Outline() const { return TVOut_Outline_; }
  const Skin_Places& Places() const { return Places_; }

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  // Closing the window ends the program's message loop.
  void closeEvent(QCloseEvent* event) override;

 private:
  struct Piece {
    QImage Image;  // with its transparent colour turned into alpha
    QPoint At;
  };
  // One step of the opening animation per pass of the event loop.
  void Grow_Window_Idle();
  void Close_BitBtnClick();
  void Help_BitBtnClick();
  QRect Exit_Rect() const;

  std::unique_ptr<Resource_Module> Resources_;
  std::vector<Outline_Point> App_Outline_, TVOut_Outline_;
  Skin_Places Places_;
  std::vector<Piece> Back_Pieces_;  // drawn in this order under the exit control
  Piece Exit_Normal_, Exit_Hover_;
  QColor Bevel_End_;  // the background gradient's end colour
  QColor Group_End_;  // the group boxes' gradient end colour (the pages inside the frame)
  bool Exit_Hover = true;           // the pointer was last seen over the exit control
  bool Exit_Active_Front = false;   // the exit control shows its hover look
  Grow_State Grow_;
  Grow_Bounds Bounds_;
  QTimer Grow_Timer_;
  bool Dragging_ = false;
  QPoint Drag_From_;
};
