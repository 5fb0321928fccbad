// Skinned_Window: the shaped, skinned main window of both programs, the base
// of the manager's main window (saverdeck/AdjustmentUnit) and of the
// screensaver's settings dialog: a frameless window of 789 x 554 cut to its
// POINTS outline, framed by skin pieces from a resource module.
//
// Owns the frame: the two outlines ("pApp_X"/"pApp_Y" the window's,
// "pTVOut_X"/"pTVOut_Y" the TV-out panel's, type POINTS) and the pieces
// (type BITMAP, each with pure green made see-through, the ball keyed by
// its bottom-left pixel, a random one of seven left and right top pieces),
// their layout (Skin_Frame), the window's mask (its outline, winding
// fill), the random colour scheme (the background gradient's end and the
// group boxes' gradient end), the opening animation from 2 x 2 pixels (one
// step per idle pass of the event loop), the painting of the background,
// the pieces in their stacking, the exit control in its normal or hover
// look and the slogan; dragging by any passive part (the window itself and
// every child that leaves the mouse press to it).
//
// A subclass owns what the frame holds: its controls (placed by Places()
// and coloured by Group_End()), what shows on the TV-out panel
// (Paint_TVOut, or a child window over TVOut_Rect() shaped by
// TVOut_Region()), and what the exit control, a double click on a piece
// and the end of the opening animation do. It calls Skin_Load from its
// creation and Skin_Open to show the window.
//
// On Wayland, where the compositor places windows, the window is translucent
// outside its outline instead of shaped, opens at its full size without the
// animation, and is dragged by the compositor's move.
//
// Everything is in logical pixels: at a device pixel ratio of 2 the window
// is drawn at twice its size, its mask follows the outline at that size and
// its text is drawn at the device's resolution. GUI thread.
#pragma once

#include "platform/Points_Outline.h"
#include "platform/Skin_Frame.h"

#include <QColor>
#include <QImage>
#include <QPainterPath>
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QPainter;
class Resource_Module;

class Skinned_Window : public QWidget {
 public:
  explicit Skinned_Window(QWidget* parent = nullptr);
  ~Skinned_Window() override;

  // Reads the outlines and the pieces from `module`, lays the frame out
  // with the window's own `params`, draws the frame's random choices from
  // `seed` (Skin_Choose), makes the window frameless and shaped by its
  // outline, and sets the opening animation's start from the primary
  // screen's metrics. `slogan` is drawn along the bottom piece. False with
  // *error naming the module's file and the entry when an outline is
  // damaged or a piece is missing or cannot be read.
  bool Skin_Load(const Resource_Module& module, const Skin_Window_Params& params, const QString& slogan, uint32_t seed,
                 std::string* error);
  // Shows the window at the opening animation's start and grows it one step
  // per idle pass of the event loop; Skin_Opened runs when it has reached
  // its full size. Later calls only show the window.
  void Skin_Open();
  // The opening animation is under way.
  bool Skin_Growing() const { return Grow_Timer_.isActive(); }

  // The frame as loaded and laid out.
  const std::vector<Outline_Point>& App_Outline() const { return App_Outline_; }
  const std::vector<Outline_Point>& TVOut_Outline() const { return TVOut_Outline_; }
  const Skin_Sizes& Sizes() const { return Sizes_; }
  const Skin_Places& Places() const { return Places_; }
  const Skin_Choices& Choices() const { return Choices_; }
  // The background gradient's end colour.
  QColor Bevel_End() const { return Bevel_End_; }
  // The group boxes' gradient end colour.
  QColor Group_End() const { return Group_End_; }
  // The TV-out panel's rectangle (285 x 240 at Main_TVOut_Panel), window
  // coordinates.
  QRect TVOut_Rect() const;
  // The panel's outline, window coordinates, winding fill: where its
  // screen shows.
  QPainterPath TVOut_Path() const;
  // The panel's outline as a region in the panel's own coordinates, for a
  // child window that covers the panel (setMask).
  QRegion TVOut_Region() const;
  // The exit control's rectangle, window coordinates.
  QRect Exit_Rect() const;

 protected:
  // Paints the TV-out panel's screen, after the background and under the
  // pieces; `screen` is TVOut_Path(). The painter's state is restored after
  // the call. The default paints nothing (a child window covers the panel).
  virtual void Paint_TVOut(QPainter& painter, const QPainterPath& screen);
  // The opening animation has reached the full size. Default: nothing.
  virtual void Skin_Opened();
  // A click on the exit control. Default: close().
  virtual void Exit_Clicked();
  // A mouse press on `piece` (not the exit control) where no child widget
  // lies; true when handled, false to drag the window as on any passive
  // part. Default: false.
  virtual bool Piece_Pressed(Skin_Piece piece);
  // A double click on `piece` (not the exit control) where no child widget
  // lies. Default: nothing.
  virtual void Piece_Double_Clicked(Skin_Piece piece);

  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  // One step of the opening animation per idle pass of the event loop.
  void Grow_Window_Idle();
  // The piece under a window point where no child widget lies, if any.
  std::optional<Skin_Piece> Own_Piece_At(QPoint at) const;

  std::vector<Outline_Point> App_Outline_, TVOut_Outline_;
  // Each piece's picture with its transparent colour turned into alpha,
  // indexed by Skin_Piece; Top_Exit_Image holds the exit control's normal look.
  std::array<QImage, Skin_Piece_Count> Pieces_;
  QImage Exit_Hover_Image_;  // the exit control's look while the pointer is over it
  Skin_Sizes Sizes_;
  Skin_Places Places_;
  Skin_Choices Choices_;
  QString Slogan_;
  QColor Bevel_End_;
  QColor Group_End_;
  bool Exit_Hover = true;           // the pointer was last seen over the exit control
  bool Exit_Active_Front_ = false;  // the exit control shows its hover look
  Grow_State Grow_;
  Grow_Bounds Bounds_;
  // More steps than any animation takes (a few hundred at most).
  static constexpr int Grow_Step_Limit = 1000;
  QTimer Grow_Timer_;
  bool Open_Pending_ = true;  // Skin_Open has not started the animation yet
  bool Dragging_ = false;
  QPoint Drag_From_;  // the pointer's offset from the window's top-left while dragging
};
