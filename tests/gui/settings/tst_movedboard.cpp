#include "core/board/portscanner.h"
#include "fakeports.h"
#include "mainwindowaccess.h"
#include "ptyboard.h"
#include "testmain.h"
#include "testwindow.h"

#include <QComboBox>
#include <QFileInfo>
#include <QPushButton>

namespace
{
UsbIdentity adapter(const QString &serial)
{
    UsbIdentity identity;
    identity.usb = true;
    identity.vendorId = 0x1209;
    identity.productId = 0x0001;
    identity.serial = serial;
    return identity;
}

bool fedAgain(const PtyBoard &board)
{
    return QTest::qWaitFor(
        [&board] { return board.requestBytes().contains(QByteArrayLiteral("~U")); }, 5000);
}
} // namespace

// The board the settings name, known by the USB identity kept with its port,
// came back under another name (unplugged and plugged in again: ttyUSB0 is
// ttyUSB1 now). Scan marks its entry, and offers it: it is chosen, stored and
// fed, as the device the user chose. The ports are a list the test gives,
// the boards pseudo-terminals.
class TestMovedBoard : public QObject
{
    Q_OBJECT

    TestPlatform platform;

private slots:
    void scanMarksAndOffersTheMovedBoard_data();
    void scanMarksAndOffersTheMovedBoard();
};

void TestMovedBoard::scanMarksAndOffersTheMovedBoard_data()
{
    QTest::addColumn<bool>("nameTaken");
    QTest::newRow("its old name gone") << false;
    QTest::newRow("its old name another adapter's now") << true;
}

void TestMovedBoard::scanMarksAndOffersTheMovedBoard()
{
    QFETCH(bool, nameTaken);
    PtyBoard board;
    PtyBoard other;
    QVERIFY(board.isValid() && other.isValid());
    // Whatever hangs on the other adapter is no board: it never answers (an
    // answer there would make it the board the settings know).
    other.setReply([](const QByteArray &) { return QByteArray(); });
    QTemporaryDir dir;
    const QString oldName = nameTaken ? other.portName() : dir.filePath(QStringLiteral("ttyUSB0"));
    const UsbIdentity ours = adapter(QStringLiteral("A9X3K1"));
    {
        QSettings store(QStringLiteral("Brumholt"), QStringLiteral("Tarvelle Monitor"));
        store.clear();
        store.setValue(QStringLiteral("Port"), oldName);
        store.setValue(QStringLiteral("Port_identity"), ours.toText());
        store.setValue(QStringLiteral("Port_identity_port"), oldName);
        store.sync();
    }
    QStringList listed{board.portName()};
    if (nameTaken)
        listed << other.portName();
    platform.ports = [listed] { return FakePorts::usb(listed); };
    platform.identity = [&](const QString &port) {
        if (port == board.portName())
            return ours;
        return port == other.portName() ? adapter(QStringLiteral("B7")) : UsbIdentity();
    };
    // Nothing here follows a board by itself, as on Linux.
    platform.portOfIdentity = [](const UsbIdentity &) { return QString(); };

    MainWindow w(TestWindow::options(platform, TestWindow::shortTickMs));
    const MainWindowForm &form = MainWindowAccess::form(w);
    QTest::qWait(300);
    QVERIFY(board.requestBytes().isEmpty());

    form.pushButton->click();

    const QVector<SerialPortEntry> entries = PortScanner(platform).scan();
    const QString marked =
        PortScanner::displayText(entries.at(0)) +
        QStringLiteral(" (your board, moved from %1)").arg(QFileInfo(oldName).fileName());
    QStringList texts;
    for (int i = 0; i < form.comboBox->count(); ++i)
        texts << form.comboBox->itemText(i);
    QStringList expected{marked};
    if (nameTaken)
        expected << PortScanner::displayText(entries.at(1));
    QCOMPARE(texts, expected);
    QCOMPARE(form.comboBox->currentData().toString(), board.portName());
    QCOMPARE(MainWindowAccess::settings(w)->value(QStringLiteral("Port")).toString(),
             board.portName());
    QVERIFY(fedAgain(board));
    QVERIFY(board.requestBytes().first().startsWith("~W"));
    if (nameTaken) {
        // The other adapter hears nothing more from here on.
        QTest::qWait(200);
        other.clear();
        QTest::qWait(500);
        QVERIFY2(other.requestBytes().isEmpty(), other.requestBytes().join(' ').constData());
    }
}

TARVELLE_TEST_MAIN(TestMovedBoard)
#include "tst_movedboard.moc"
