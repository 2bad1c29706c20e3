// The end of the programs that the checks under a real X server run.
//
// Qt ends its own threads (the X event reader, the D-Bus connection, the
// pooled workers that convert a screenshot) only as the application object
// and the library's globals go, and it makes them detached: when wait()
// returns, the thread is still on its way out. The leak checker's
// end-of-process check comes last and stops every thread of the process to
// read its stack; meeting one that is half gone, its tracer sometimes
// crashes ("Tracer caught signal 11") and the program ends with 134 - on a
// loaded machine, where the exiting thread waits for a processor, often
// enough to fail a check now and then.
//
// ExitAlone() registers an exit handler that waits until the process is
// down to the thread calling exit. Registered first thing in main, it runs
// after the handlers of the globals Qt makes later, and before the leak
// check. A thread that does not end within a minute is left running.
#pragma once

#include <dirent.h>
#include <time.h>

#include <cstdlib>

namespace exit_alone {

// The threads of this process: the entries of /proc/self/task; -1 when it
// cannot be read.
inline int ThreadCount() {
  DIR* dir = opendir("/proc/self/task");
  if (dir == nullptr) return -1;
  int count = 0;
  while (const dirent* entry = readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  closedir(dir);
  return count;
}

inline void WaitAlone() {
  for (int tick = 0; tick < 6000 && ThreadCount() > 1; ++tick) {
    const timespec pause{0, 10'000'000};
    nanosleep(&pause, nullptr);
  }
}

}  // namespace exit_alone

inline void ExitAlone() { std::atexit(exit_alone::WaitAlone); }
