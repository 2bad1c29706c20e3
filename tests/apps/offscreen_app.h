// The one application object of a Qt test program, on the offscreen
// platform unless QT_QPA_PLATFORM names another; made at the first call.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QString>
#include <QWidget>
#include <string>

inline QApplication* OffscreenApp(const char* name) {
  static QApplication* app = [name] {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static std::string program = name;
    static char* argv[] = {program.data(), nullptr};
    return new QApplication(argc, argv);
  }();
  return app;
}

// The dialog's child of that object name, a test failure where there is none.
template <typename T>
T* Child(QWidget& dialog, const char* name) {
  T* child = dialog.findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}
