#pragma once

#include "fakeports.h"
#include "mainwindowaccess.h"
#include "ptyboard.h"
#include "testwindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QColor>
#include <QLabel>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <QtTest>

#include <memory>

// Helpers shared by the supervision tests: a clean settings store, a window
// on a played board, the indicator's colour, and a hand that closes boxes.
namespace Supervision
{

// Replaces the whole store, as a previous run of the program would have left it.
inline void resetSettings(const QVariantMap &values = {})
{
    QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
    store.clear();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        store.setValue(it.key(), it.value());
    store.sync();
}

inline std::unique_ptr<MainWindow> windowOnPort(const TestPlatform &platform, const QString &port,
                                                QVariantMap values = {},
                                                int tickMs = Heartbeat::intervalMs)
{
    values.insert(QStringLiteral("Port"), port);
    resetSettings(values);
    return std::make_unique<MainWindow>(TestWindow::options(platform, tickMs));
}

// The worker performs submissions in order, so once a request submitted now
// has reached the board, everything submitted before it has been performed.
// Channel 9 is no channel of the board's; it only marks the point.
inline const QByteArray marker = QByteArrayLiteral("~S9");

// Requests the board got before the marker, without heartbeats ("~U") when
// ticks may fall in the interval; the board's record is cleared.
inline QList<QByteArray> flush(MainWindow &w, PtyBoard &markerBoard, bool dropTicks = true)
{
    MainWindowAccess::sendRequest(w, BoardRequest::fromBytes(marker));
    if (!QTest::qWaitFor([&] { return markerBoard.requestBytes().contains(marker); }, 5000))
        return {QByteArrayLiteral("<marker never arrived>")};
    QList<QByteArray> got =
        markerBoard.requestBytes().mid(0, markerBoard.requestBytes().indexOf(marker));
    markerBoard.clear();
    if (dropTicks)
        got.removeAll(QByteArrayLiteral("~U"));
    return got;
}

// Requests of a board that did not receive the marker.
inline QList<QByteArray> requestsWithoutTicks(const PtyBoard &board)
{
    QList<QByteArray> got = board.requestBytes();
    got.removeAll(QByteArrayLiteral("~U"));
    return got;
}

// The indicator's fill colour, read from the middle of its 10 x 10 picture.
inline QColor ledColour(MainWindow &w)
{
    const QPixmap picture = MainWindowAccess::form(w).label_4->pixmap(Qt::ReturnByValue);
    if (picture.isNull())
        return QColor();
    return picture.toImage().pixelColor(5, 5);
}

inline bool ledIsOn(MainWindow &w)
{
    return ledColour(w) == QColor(Qt::green);
}

inline bool ledIsOff(MainWindow &w)
{
    return ledColour(w) == QColor(Qt::gray);
}

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    bool hasDefaultButton = false;
    bool hasParent = false;
};

// Plays the user who closes every message box that comes up, recording what
// it showed. The boxes are modal and run their own event loop, in which this
// hand's timer keeps firing.
class BoxCloser
{
public:
    enum class Way { OkButton, CloseWindow };

    explicit BoxCloser(Way way = Way::OkButton) : closeBy(way)
    {
        QObject::connect(&poll, &QTimer::timeout, &poll, [this] { closeBox(); });
        poll.start(10);
    }

    QVector<SeenBox> seen;

private:
    void closeBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || box == handled)
            return;
        handled = box;
        seen.append({box->windowTitle(), box->text(), box->icon(), box->standardButtons(),
                     box->defaultButton() != nullptr, box->parentWidget() != nullptr});
        if (closeBy == Way::OkButton && box->button(QMessageBox::Ok))
            box->button(QMessageBox::Ok)->click();
        else
            box->close();
    }

    Way closeBy;
    QTimer poll;
    QPointer<QMessageBox> handled;
};

} // namespace Supervision

Q_DECLARE_METATYPE(Supervision::BoxCloser::Way)
