#include "gui/statusview.h"

#include "core/owner/boardowner.h"
#include "gui/statusline.h"

#include <QEvent>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QTimer>

StatusView::StatusView(BoardOwner *owner, QMainWindow *window, QSystemTrayIcon *tray)
    : QObject(window), owner(owner), window(window), tray(tray)
{
    QStatusBar *bar = window->statusBar();
    // The bar paints a short message itself, cut off wherever the first
    // permanent widget starts, so that it ran into the state mid-word. The
    // message gets a line of its own instead, which covers the bar's
    // painting, elides what does not fit and keeps a gap to the state.
    message = new StatusLine(bar);
    message->setObjectName(QStringLiteral("statusMessage"));
    message->setAutoFillBackground(true);
    message->setContentsMargins(0, 0, 2 * message->fontMetrics().averageCharWidth(), 0);
    message->hide();
    bar->addPermanentWidget(message, 1);
    line = new StatusLine(bar);
    line->setObjectName(QStringLiteral("statusLine"));
    bar->addPermanentWidget(line);
    // Made when the line shows: the state's text names the time of the last
    // answer, which moves at every heartbeat, also while the window rests in
    // the tray.
    line->setTextSource([owner = this->owner] { return owner ? owner->stateText() : QString(); });
    connect(bar, &QStatusBar::messageChanged, this, &StatusView::statusMessageChanged);
    window->installEventFilter(this);
    for (LinkState::Level level :
         {LinkState::Level::Protected, LinkState::Level::Warning, LinkState::Level::Unprotected})
        icons[int(level)] = QIcon(iconPath(level));
    if (!owner->feederText().isEmpty()) {
        feeder = new QLabel(bar);
        feeder->setObjectName(QStringLiteral("feederLine"));
        bar->insertPermanentWidget(0, feeder);
    }
    connect(owner, &BoardOwner::statusChanged, this, &StatusView::refresh);
    connect(owner, &BoardOwner::lastErrorChanged, this, [this] {
        if (line)
            line->setDetail(this->owner->lastError());
    });
    connect(owner, &BoardOwner::notify, this, &StatusView::deliver);
    updateSuppression(false);
    refresh();
}

QString StatusView::iconPath(LinkState::Level level)
{
    switch (level) {
    case LinkState::Level::Protected:
        return QStringLiteral(":/icons/tray-fed.png");
    case LinkState::Level::Warning:
        return QStringLiteral(":/icons/tray-warning.png");
    case LinkState::Level::Unprotected:
        break;
    }
    return QStringLiteral(":/icons/tray-unprotected.png");
}

void StatusView::refresh()
{
    if (!owner)
        return;
    if (line) {
        line->sourceChanged();
        // One steady text, the state; what last failed is there on demand.
        line->setDetail(owner->lastError());
    }
    if (feeder)
        feeder->setText(owner->feederText());
    showInTray(owner->level(), owner->toolTip());
}

void StatusView::showInTray(LinkState::Level level, const QString &toolTip)
{
    if (!tray)
        return;
    if (trayLevel != int(level)) {
        trayLevel = int(level);
        tray->setIcon(icons[trayLevel]);
    }
    if (trayToolTip != toolTip || trayToolTip.isNull()) {
        trayToolTip = toolTip;
        tray->setToolTip(toolTip);
    }
}

void StatusView::setNotificationSink(NotificationSink replacement)
{
    sink = std::move(replacement);
}

void StatusView::announceLater(const QString &title, const QString &text, LinkState::Level level)
{
    if (text.isEmpty())
        return;
    QTimer::singleShot(0, this, [this, title, text, level] { deliver(title, text, level); });
}

void StatusView::deliver(const QString &title, const QString &text, LinkState::Level level)
{
    if (sink)
        sink(title, text, level);
    else
        showTrayMessage(title, text, level);
}

void StatusView::showTrayMessage(const QString &title, const QString &text, LinkState::Level level)
{
    if (!tray)
        return;
    QSystemTrayIcon::MessageIcon icon = QSystemTrayIcon::Critical;
    if (level == LinkState::Level::Protected)
        icon = QSystemTrayIcon::Information;
    else if (level == LinkState::Level::Warning)
        icon = QSystemTrayIcon::Warning;
    tray->showMessage(title, text, icon, trayMessageMs);
    emit trayMessageShown();
}

bool StatusView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == window) {
        switch (event->type()) {
        case QEvent::ActivationChange:
        case QEvent::WindowActivate:
        case QEvent::WindowDeactivate:
        case QEvent::WindowStateChange:
        case QEvent::Show:
            updateSuppression(false);
            break;
        case QEvent::Hide:
            updateSuppression(true);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

// In front and showing the state: what changes there is seen, not announced.
void StatusView::updateSuppression(bool hiding)
{
    inFront = !hiding && window->isVisible() && window->isActiveWindow() && !window->isMinimized();
    if (owner)
        owner->setNotificationsSuppressed(inFront);
}

// A short message and the status line share the bar: while one shows, the
// line gives up half the bar so the message stays readable.
void StatusView::statusMessageChanged(const QString &text)
{
    if (!line || !message)
        return;
    const int half = window->statusBar()->width() / 2;
    line->setMaximumWidth(text.isEmpty() ? QWIDGETSIZE_MAX : qMax(half, 0));
    message->setFullText(text);
    message->setVisible(!text.isEmpty());
}
