// Dialog_Widgets: the settings dialog's widgets, each bound to its control
// record in Dialog_Controls.
//
// A bound widget shows its record (checked, position, caption, enabled,
// visible) and turns the user's change into the record's Set_ operation, so
// the record's handler runs as the dialog's design has it; after every
// change all bound widgets are shown anew from their records (Refresh), so a
// handler that changes other controls is seen at once. Entering a bound
// settings control enables Apply and Restore. Used by TAdjustment_Form
// (AdjustmentUnit) to build its pages; GUI thread.
#pragma once

#include <QColor>
#include <QLabel>
#include <QFont>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

struct Dialog_Controls;
struct Check_Control;
struct Track_Bar;
struct Combo_Box;
struct Label_Control;
struct Button_Control;
struct Group_Control;
class QAbstractButton;
class QComboBox;
class QPushButton;
class QSlider;

// A label that runs an action when clicked (the dialog's underlined labels).
class Click_Label : public QLabel {
 public:
  Click_Label(const QString& text, QWidget* parent) : QLabel(text, parent) {}
  std::function<void()> On_Click;
  std::function<void()> On_Hover;  // the pointer came over the label

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
};

// Runs an action when the pointer enters the watched widget.
class Hover_Watch : public QObject {
 public:
  Hover_Watch(QObject* parent, std::function<void()> on_enter) : QObject(parent), On_Enter_(std::move(on_enter)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void()> On_Enter_;
};

// Where a group box's caption goes: in bold DejaVu Sans from x 8 on the top
// border, clear of the group's right edge by 8 pixels. The blanks at its
// ends draw nothing and take no room. It stays on one line at 11 pixels, or
// at 10 when only that fits; a caption too long for one line breaks at its
// blanks into as few lines as fit (at 11 pixels, down to 8), the first on
// the border and the others below it on the group's face. The text is the
// caption's own: nothing is left out or changed but the blanks at the breaks.
struct Group_Caption {
  QFont Font;
  QStringList Lines;  // empty for an empty caption
  QRect Box;          // what the lines cover, group coordinates (empty: none)
  int Line_Height = 0;
};
Group_Caption Group_Caption_Layout(const QString& caption, int width);

// A group box whose face runs from white to the scheme colour `end`, its
// caption in the top border.
class Dialog_Group_Box : public QWidget {
 public:
  Dialog_Group_Box(QWidget* parent, const QString& caption, QColor end);

  // The caption's layout at the group's present width.
  Group_Caption Caption() const { return Group_Caption_Layout(Caption_, width()); }
  // The first y (group coordinates) below the caption's lines where the
  // group's controls may start.
  int Content_Top() const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString Caption_;
  QColor End_;
};

class Dialog_Binder {
 public:
  explicit Dialog_Binder(Dialog_Controls& d) : D_(d) {}

  // Every bound widget shown anew from its record.
  void Refresh();
  // Runs `change` (a handler of the records), then Refresh.
  void Act(const std::function<void()>& change);

  QAbstractButton* Check(QWidget* parent, const QString& text, QRect at, Check_Control& control);
  QAbstractButton* Radio(QWidget* parent, const QString& text, QRect at, Check_Control& control);
  QSlider* Slider(QWidget* parent, QRect at, Track_Bar& bar, bool vertical = false, bool inverted = false);
  QComboBox* Combo(QWidget* parent, QRect at, Combo_Box& box, std::function<void()> on_change);
  QLabel* Label(QWidget* parent, QRect at, Label_Control& label, std::function<void()> on_click = {});
  QPushButton* Button(QWidget* parent, QRect at, Button_Control& button, std::function<void()> on_click);
  // A widget shown and enabled as `group` says.
  void Group(QWidget* widget, Group_Control& group);
  // A refresh step of the caller's own (widgets the helpers above do not cover).
  void Also(std::function<void()> refresh) { Refreshers_.push_back(std::move(refresh)); }
  // Entering `widget` enables Apply and Restore.
  void Enables_Apply(QWidget* widget);

 private:
  Dialog_Controls& D_;
  std::vector<std::function<void()>> Refreshers_;
};

// A caption of the design breaks lines with CR; Qt breaks them at LF.
QString Dialog_Text(const std::string& text);
