// The offscreen application the widget tests share, and helpers that act
// inside a modal dialog's loop: find the dialog that is up, answer the next
// message box.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

inline QApplication* TestApp() {
  static int argc = 1;
  static char name[] = "dialog_tests";
  static char* argv[] = {name, nullptr};
  static QApplication* app = [] {
    if (!std::getenv("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return new QApplication(argc, argv);
  }();
  return app;
}

// Runs `step` as soon as a modal widget other than `below` is up.
inline void WhenModal(std::function<void(QWidget*)> step, QWidget* below = nullptr) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, step, below] {
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr || modal == below || !modal->isVisible()) return;
    timer->stop();
    timer->deleteLater();
    step(modal);
  });
  timer->start(5);
}

// Answers the next message box with `button`, keeping its text.
inline void AnswerBox(QMessageBox::StandardButton button, std::vector<std::string>* texts, QWidget* below) {
  WhenModal(
      [button, texts](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        if (!box) return;
        if (texts) texts->push_back(box->text().toStdString());
        if (QAbstractButton* b = box->button(button)) b->click();
      },
      below);
}
