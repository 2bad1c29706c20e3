// The four most recently opened or saved files, newest first, kept in the
// user store under the demo's key ("Recent File List", values File1 to
// File4). Every change is written at once; a value that cannot be read is
// left out.
#pragma once

#include <QStringList>

class CRecentFiles {
 public:
  static constexpr int kCount = 4;
  void Load();
  void Add(const QString& path);     // to the top (once), the oldest goes
  void Remove(const QString& path);  // e.g. a file that no longer opens
  const QStringList& files() const { return files_; }

 private:
  void Store() const;
  QStringList files_;
};
