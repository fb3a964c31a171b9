/*
 * Runs a real node exporter as a child process and turns what it serves into a map from series to
 * value. The caller starts it on a folder, scrapes it and stops it; the port chosen at the start
 * is the one scrape() asks. Scraping spins the event loop, so it needs a running Qt application.
 */
#include "nodeexporter.h"

#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

namespace
{
// Port 0 lets the system pick one. The socket closes on return, which frees the number for the
// exporter to bind.
quint16 freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}
} // namespace

NodeExporter::~NodeExporter()
{
    stop();
}

QString NodeExporter::program()
{
    return QStandardPaths::findExecutable(QStringLiteral("prometheus-node-exporter"));
}

NodeExporter::Series NodeExporter::parse(const QByteArray &text)
{
    Series series;
    for (const QByteArray &line : text.split('\n')) {
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        // Split at the last space, as a label value may hold spaces too: a{b="x y"} 3 gives the
        // key a{b="x y"} and the value 3.
        const int space = line.lastIndexOf(' ');
        series.insert(QString::fromUtf8(line.left(space)), line.mid(space + 1).toDouble());
    }
    return series;
}

bool NodeExporter::start(const QString &textfileFolder)
{
    port = freePort();
    process.setProcessChannelMode(QProcess::MergedChannels); // its log, unread
    process.start(program(), {QStringLiteral("--web.listen-address=127.0.0.1:%1").arg(port),
                              QStringLiteral("--collector.disable-defaults"),
                              QStringLiteral("--collector.textfile"),
                              QStringLiteral("--collector.textfile.directory=") + textfileFolder});
    return process.waitForStarted();
}

void NodeExporter::stop()
{
    // Makes a second call harmless, so the destructor may follow an explicit stop().
    if (process.state() == QProcess::NotRunning)
        return;
    process.terminate();
    // Five seconds to end by itself, then it is killed; the last wait collects the process.
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

QByteArray NodeExporter::scrape()
{
    QNetworkAccessManager http;
    QElapsedTimer waited;
    waited.start();
    // Until it listens.
    while (waited.elapsed() < 15000 && process.state() == QProcess::Running) {
        QNetworkReply *reply = http.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/metrics").arg(port))));
        QSignalSpy done(reply, &QNetworkReply::finished);
        done.wait(2000);
        const QByteArray body = reply->readAll();
        // The error stays NoError while a request is still running, so one that outlasts the two
        // seconds is told apart by isFinished().
        const bool ok = reply->isFinished() && reply->error() == QNetworkReply::NoError;
        reply->deleteLater();
        if (ok)
            return body;
        QTest::qWait(100);
    }
    // Reached after 15 seconds without a good answer, or as soon as the process is no longer
    // running.
    return QByteArray();
}
