// Deck_Widgets: the manager's own kinds of controls: the gradient group box
// that frames each group of controls on the pages, the raised panel, the
// live clock of the Sys info page, and the status text of the transfer
// windows.
//
// Made by the main window's control builder (Deck_Controls); GUI thread.
#pragma once

#include <QColor>
#include <QString>
#include <QTimer>
#include <QWidget>

// A group box whose face runs from a light top to `end` at the bottom, with
// its caption in the top border. Children are placed by their own geometry.
class Gradient_Group_Box : public QWidget {
 public:
  Gradient_Group_Box(QWidget* parent, const QString& caption, QColor end);
  void Set_End_Colour(QColor end);
  void Set_Caption(const QString& caption);
  const QString& Caption() const { return Caption_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString Caption_;
  QColor End_;
};

// A panel with a raised bevel.
class Raised_Panel : public QWidget {
 public:
  explicit Raised_Panel(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override;
};

// An analogue clock showing the local time, its second hand stepping each
// second, on the dark face of the manager's clock movie, stretched over the
// panel.
class Live_Clock : public QWidget {
 public:
  explicit Live_Clock(QWidget* parent);

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QTimer Tick_;
};

// A line of text in the widget's font and palette text colour, left and
// top aligned. Cut at the right edge, or, when wrapped, broken at word
// boundaries and inside a word too long for a line (a long address), so
// that all of it shows in the height Text_Height gives for the width.
class Wrapped_Text : public QWidget {
 public:
  explicit Wrapped_Text(QWidget* parent) : QWidget(parent) {}
  void Set_Text(const QString& text);
  const QString& Text() const { return Text_; }
  void Set_Wrapped(bool wrapped);
  bool Wrapped() const { return Wrapped_; }
  // The height, pixels, that shows the whole text at `width` (one line's
  // height when not wrapped).
  int Text_Height(int width) const;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString Text_;
  bool Wrapped_ = false;
};
