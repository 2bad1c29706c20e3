// The applet's own pictures: a loudspeaker, grey while idle, green while
// speaking, amber while paused.
#pragma once

#include <QIcon>
#include <QPixmap>

#include "clipboard/clipapplet.h"

QPixmap AppletPixmap(AppletIcon kind, int size = 32);
QIcon AppletQIcon(AppletIcon kind);
