// The system endpoint's named pipe on Windows: the rights it carries, and
// that QLocalServer's instances, made after its first one, serve clients.

#include "control/controlserver.h"
#include "coretestmain.h"

#include <QLocalSocket>
#include <QMap>

#include <windows.h>

#include <aclapi.h>
#include <sddl.h>

namespace
{
QString uniquePipe()
{
    return QStringLiteral("tarvelle-test-control-%1").arg(GetCurrentProcessId());
}

QString sidText(PSID sid)
{
    wchar_t *text = nullptr;
    if (!ConvertSidToStringSidW(sid, &text))
        return QString();
    const QString result = QString::fromWCharArray(text);
    LocalFree(text);
    return result;
}

// The pipe's access entries, SID (as text) to rights, read as a client that
// asks for nothing but the right to read them. Empty, with a reason, when
// they cannot be read.
QMap<QString, quint32> pipeRights(const QString &name, QString *reason)
{
    QMap<QString, quint32> rights;
    const QString path = QStringLiteral("\\\\.\\pipe\\") + name;
    const HANDLE handle = CreateFileW(reinterpret_cast<const wchar_t *>(path.utf16()), READ_CONTROL,
                                      0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        *reason = QStringLiteral("open: error %1").arg(GetLastError());
        return rights;
    }
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    const DWORD result = GetSecurityInfo(handle, SE_KERNEL_OBJECT, DACL_SECURITY_INFORMATION,
                                         nullptr, nullptr, &dacl, nullptr, &descriptor);
    CloseHandle(handle);
    if (result != ERROR_SUCCESS || !dacl) {
        *reason = QStringLiteral("GetSecurityInfo: error %1").arg(result);
        LocalFree(descriptor);
        return rights;
    }
    for (DWORD i = 0; i < dacl->AceCount; ++i) {
        void *ace = nullptr;
        if (!GetAce(dacl, i, &ace))
            continue;
        const auto *header = static_cast<ACE_HEADER *>(ace);
        if (header->AceType != ACCESS_ALLOWED_ACE_TYPE) {
            rights.insert(QStringLiteral("ace type %1").arg(header->AceType), 0);
            continue;
        }
        auto *allowed = static_cast<ACCESS_ALLOWED_ACE *>(ace);
        rights.insert(sidText(&allowed->SidStart), allowed->Mask);
    }
    LocalFree(descriptor);
    return rights;
}
} // namespace

class TestControlPipe : public QObject
{
    Q_OBJECT

private slots:
    void systemPipeRights();
    void clientsServedBeyondTheFirstInstances();
};

void TestControlPipe::systemPipeRights()
{
    ControlServer server;
    QString error;
    QVERIFY2(server.listen(uniquePipe(), ControlEndpoint::Scope::System, &error),
             qPrintable(error));
    QString reason;
    const QMap<QString, quint32> rights = pipeRights(uniquePipe(), &reason);
    QVERIFY2(!rights.isEmpty(), qPrintable(reason));

    // SYSTEM and Administrators full control; interactive users may connect,
    // read and write, but may neither serve an instance of the pipe nor
    // change its rights; no one else (Everyone least of all) is named.
    const quint32 interactive = rights.value(QStringLiteral("S-1-5-4"));
    QCOMPARE(rights.value(QStringLiteral("S-1-5-18")), quint32(FILE_ALL_ACCESS));
    QCOMPARE(rights.value(QStringLiteral("S-1-5-32-544")), quint32(FILE_ALL_ACCESS));
    QCOMPARE(interactive & (FILE_READ_DATA | FILE_WRITE_DATA | SYNCHRONIZE),
             quint32(FILE_READ_DATA | FILE_WRITE_DATA | SYNCHRONIZE));
    QCOMPARE(interactive & (FILE_CREATE_PIPE_INSTANCE | WRITE_DAC | WRITE_OWNER | DELETE),
             quint32(0));
    QCOMPARE(rights.keys(), QStringList({QStringLiteral("S-1-5-18"), QStringLiteral("S-1-5-32-544"),
                                         QStringLiteral("S-1-5-4")}));
}

void TestControlPipe::clientsServedBeyondTheFirstInstances()
{
    // More clients than QLocalServer makes instances at once (8), each greeted:
    // the pipe outlives the instance that carried its rights.
    ControlServer server;
    server.setOwner(QStringLiteral("tarvelle-monitord"), QStringLiteral("system service"));
    QString error;
    QVERIFY2(server.listen(uniquePipe(), ControlEndpoint::Scope::System, &error),
             qPrintable(error));
    QList<QLocalSocket *> clients;
    for (int i = 0; i < 12; ++i) {
        auto *client = new QLocalSocket(this);
        clients << client;
        client->connectToServer(uniquePipe());
        QVERIFY2(client->waitForConnected(5000), qPrintable(client->errorString()));
        QTRY_VERIFY_WITH_TIMEOUT(client->canReadLine(), 5000);
        const QByteArray hello = client->readLine();
        QVERIFY2(hello.contains("\"type\":\"hello\"") && hello.contains("system service"),
                 hello.constData());
    }
    QCOMPARE(server.clientCount(), 12);
    qDeleteAll(clients);

    // A second owner finds the pipe taken.
    ControlServer second;
    QVERIFY(!second.listen(uniquePipe(), ControlEndpoint::Scope::System, &error));
}

TARVELLE_CORE_TEST_MAIN(TestControlPipe)
#include "tst_controlpipe.moc"
