/*
 * Built with PRL_DEMO_XKB, asks for three lock indicators by name over Qt's own X11 connection;
 * other builds report nothing known.
 */
#include "demo/lockkeys.h"

#include <QGuiApplication>

#if defined(PRL_DEMO_XKB)
#include <QtGui/qguiapplication_platform.h>
#include <X11/XKBlib.h>

namespace {

bool Indicator(Display* display, const char* name) {
  // True means look up only: a name the server has no atom for gives None and counts as off.
  const Atom atom = XInternAtom(display, name, True);
  if (atom == None) return false;
  Bool on = False;
  if (!XkbGetNamedIndicator(display, atom, nullptr, &on, nullptr, nullptr)) return false;
  return on != False;
}

}  // namespace

LockKeys ReadLockKeys() {
  LockKeys keys;
  auto* x11 = qGuiApp != nullptr ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  Display* display = x11 != nullptr ? x11->display() : nullptr;
  if (display == nullptr) return keys;
  keys.known = true;
  keys.caps = Indicator(display, "Caps Lock");
  keys.num = Indicator(display, "Num Lock");
  keys.scroll = Indicator(display, "Scroll Lock");
  return keys;
}

#else

LockKeys ReadLockKeys() { return {}; }

#endif
