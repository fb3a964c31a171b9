#pragma once

#include "core/state/linkstate.h"
#include "gui/statusline.h"

#include <QIcon>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QLabel;
class QMainWindow;
class QSystemTrayIcon;
class BoardOwner;

// Shows the owner's link state: the tray icon by protection level with the
// state as its tool tip, a permanent line in the window's status bar (with
// the last failed request in its tool tip), and the notifications about
// protection. Notifications are held back while the window is in front,
// where the status line already shows the state. As the front end of
// another program that feeds the board, it also says who feeds the board.
class StatusView : public QObject
{
    Q_OBJECT

public:
    using NotificationSink =
        std::function<void(const QString &title, const QString &text, LinkState::Level level)>;

    // A child of the window; the tray icon stays the caller's.
    StatusView(BoardOwner *owner, QMainWindow *window, QSystemTrayIcon *tray);

    // Where notifications go; an empty sink restores the tray icon's message.
    void setNotificationSink(NotificationSink sink);
    // Through the sink once the event loop runs, when the tray can show it:
    // e.g. how the previous run ended. Nothing for an empty text.
    void announceLater(const QString &title, const QString &text, LinkState::Level level);

    StatusLine *statusLine() const { return line; }
    // "Fed by the system service": only for a front end; nullptr else.
    QLabel *feederLine() const { return feeder; }
    static QString iconPath(LinkState::Level level);
    // How long the tray shows a balloon.
    static constexpr int trayMessageMs = 10000;

    // Shows the state again; the tool tip also names the period, which may
    // change without a change of state.
    void refresh();

signals:
    // A balloon went to the tray; it closes itself trayMessageMs later.
    void trayMessageShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void deliver(const QString &title, const QString &text, LinkState::Level level);
    void showTrayMessage(const QString &title, const QString &text, LinkState::Level level);
    void updateSuppression(bool hiding);
    void statusMessageChanged(const QString &text);
    // Sets only what differs from what the tray shows: each set reaches
    // the desktop's tray host, and most ticks change neither.
    void showInTray(LinkState::Level level, const QString &toolTip);

    QPointer<BoardOwner> owner;
    QPointer<QLabel> feeder;
    bool inFront = false;
    QMainWindow *window;
    QPointer<QSystemTrayIcon> tray;
    QPointer<StatusLine> line;
    QPointer<StatusLine> message; // the bar's short message, beside the line
    NotificationSink sink;
    // Decoded once: by level, Protected, Warning, Unprotected.
    QIcon icons[3];
    int trayLevel = -1; // index into icons of the icon the tray shows
    QString trayToolTip;
};
