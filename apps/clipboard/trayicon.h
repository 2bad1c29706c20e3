// The applet's icon in the notification area, behind an interface so the
// main window can be tested offscreen with a fake.
//
// CTrayIcon: Add fails when an icon is already shown or the icon is null;
// the tip is cut to 63 characters. Delete removes a shown icon; SetIcon
// changes the picture of a shown one. The destructor removes a shown icon.
// The context menu is shown by the system tray itself on a right click;
// double clicks reach the handler given to SetActivated.
#pragma once

#include <QIcon>
#include <QString>
#include <functional>
#include <memory>

class QMenu;
class QSystemTrayIcon;

class ITrayIcon {
 public:
  enum class Click { Double, Context, Other };
  virtual ~ITrayIcon() = default;
  virtual bool Add(const QIcon& icon, const QString& tip, QMenu* menu) = 0;
  virtual bool Delete() = 0;
  virtual bool SetIcon(const QIcon& icon) = 0;
  virtual bool IsShown() const = 0;
  virtual void SetActivated(std::function<void(Click)> handler) = 0;
};

class CTrayIcon : public ITrayIcon {
 public:
  CTrayIcon();
  ~CTrayIcon() override;
  bool Add(const QIcon& icon, const QString& tip, QMenu* menu) override;
  bool Delete() override;
  bool SetIcon(const QIcon& icon) override;
  bool IsShown() const override;
  void SetActivated(std::function<void(Click)> handler) override;
  static bool IsAvailable();

 private:
  std::unique_ptr<QSystemTrayIcon> icon_;
  std::function<void(Click)> handler_;
};
