// The state of the keyboard's lock keys for the status bar: read from the
// X server's keyboard extension when the program runs on X11, unknown
// elsewhere (the panes then stay blank).
#pragma once

struct LockKeys {
  bool known = false;
  bool caps = false;
  bool num = false;
  bool scroll = false;
};

LockKeys ReadLockKeys();
