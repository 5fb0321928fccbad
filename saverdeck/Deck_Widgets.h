// Deck_Widgets: the manager's own kinds of controls: the gradient group box
// that frames each group of controls on the pages, the raised panel, and the
// live clock of the Sys info page.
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
