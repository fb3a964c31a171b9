/*
 * Performs one GET and judges the answer. The constructor parses and validates the settings and
 * reports bad ones through CheckKeys; job() copies them into a function that needs nothing of the
 * check object. That function waits in a local event loop for the reply or the time limit, then
 * tests in order: overdue, no status at all, status out of range, text missing. The first test
 * that applies gives the verdict.
 */
#include "core/checks/httpcheck.h"

#include "core/checks/checkkeys.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#if QT_CONFIG(ssl)
#include <QSslCertificate>
#include <QSslConfiguration>
#endif
#include <QTimer>
#include <QUrl>

namespace
{
// The most of a body read for Contains: a check is no download.
constexpr qint64 maxBody = 1024 * 1024;
} // namespace

HttpCheck::HttpCheck(const Common &common, CheckKeys &keys, QObject *parent)
    : Check(QStringLiteral("http"), common, parent)
{
    setOverdueOutcome(Outcome::Fail);
    url = keys.required(QStringLiteral("Url"));
    const QUrl parsed(url, QUrl::StrictMode);
    if (!url.isEmpty() &&
        (!parsed.isValid() || parsed.host().isEmpty() ||
         (parsed.scheme() != QLatin1String("http") && parsed.scheme() != QLatin1String("https"))))
        keys.problem(QStringLiteral("Url"), tr("\"%1\" is not an http or https URL").arg(url));
    const QString status = keys.text(QStringLiteral("Status"));
    if (!status.isEmpty()) {
        const QStringList parts = status.split(QLatin1Char('-'));
        bool okFrom = false;
        // A single number has no second part to parse, so its upper end counts as read from the
        // start: "204" becomes 204 to 204. "200-" has an empty second part, which toInt refuses,
        // so it is reported as a problem.
        bool okTo = parts.size() == 1;
        statusFrom = parts.value(0).trimmed().toInt(&okFrom);
        statusTo = parts.size() == 2 ? parts.value(1).trimmed().toInt(&okTo) : statusFrom;
        if (parts.size() > 2 || !okFrom || !okTo || statusFrom < 100 || statusTo > 599 ||
            statusFrom > statusTo) {
            keys.problem(QStringLiteral("Status"),
                         tr("\"%1\" is not a status or a range like 200-399").arg(status));
            // Back to the defaults, so that a refused entry leaves no half-parsed range in the
            // fields.
            statusFrom = 200;
            statusTo = 399;
        }
    }
    contains = keys.text(QStringLiteral("Contains"));
    caFile = keys.text(QStringLiteral("Ca_file"));
#if QT_CONFIG(ssl)
    // Read here only to report an unusable file early; the job reads it again on each run, so a
    // replaced file is picked up by the next one.
    if (!caFile.isEmpty() && QSslCertificate::fromPath(caFile).isEmpty())
        keys.problem(QStringLiteral("Ca_file"),
                     tr("\"%1\" holds no certificate that can be read").arg(caFile));
#else
    // A Qt without TLS (the Windows build's, made without OpenSSL, whose Qt
    // 5.15 has no other backend there): https cannot be checked.
    if (parsed.scheme() == QLatin1String("https"))
        keys.problem(QStringLiteral("Url"),
                     tr("https is not available in this build: its Qt has no TLS"));
#endif
    insecure = keys.flag(QStringLiteral("Insecure"), false);
}

// Runs on a pool thread with an event loop of its own: the manager, its
// socket and its TLS live and die there.
Check::Job HttpCheck::job() const
{
    const QString target = url;
    const int from = statusFrom;
    const int to = statusTo;
    const QString text = contains;
    const QString ca = caFile;
    const bool anyCertificate = insecure;
    const int limitMs = common().timeLimitMs;
    return [=]() -> Result {
        QNetworkAccessManager manager;
        manager.setProxy(QNetworkProxy::NoProxy);
        QNetworkRequest request{QUrl(target)};
        // A redirect is judged by its own status: a 302 passes 200-399 but fails 200-299.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::ManualRedirectPolicy);
#if QT_CONFIG(ssl)
        if (target.startsWith(QLatin1String("https"), Qt::CaseInsensitive)) {
            QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
            if (!ca.isEmpty())
                tls.setCaCertificates(QSslCertificate::fromPath(ca));
            // With VerifyNone the certificate's errors do not end the connection, so Insecure
            // outweighs whatever Ca_file holds.
            if (anyCertificate)
                tls.setPeerVerifyMode(QSslSocket::VerifyNone);
            request.setSslConfiguration(tls);
        }
#else
        Q_UNUSED(ca)
        Q_UNUSED(anyCertificate)
#endif
        QElapsedTimer clock;
        clock.start();
        QNetworkReply *reply = manager.get(request);
        QEventLoop loop;
        QTimer limit;
        limit.setSingleShot(true);
        bool overdue = false;
        QObject::connect(&limit, &QTimer::timeout, &loop, [&] {
            overdue = true;
            loop.quit();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        limit.start(limitMs);
        // A quit() before exec() has no effect, so waiting on a reply that has already finished
        // would last until the limit.
        if (!reply->isFinished())
            loop.exec();
        const qint64 ms = clock.elapsed();
        if (overdue) {
            // abort() makes the reply emit finished(), which only quits a loop that has already
            // ended. The reply is deleted directly, since no event loop runs here any more to
            // serve a deleteLater().
            reply->abort();
            delete reply;
            // Rounded up to whole seconds: 1500 ms gives 2499 / 1000 = 2, and a limit under a
            // second never reads as 0.
            return {Outcome::Fail, tr("no answer within %1 s").arg((limitMs + 999) / 1000)};
        }
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const QByteArray body = reply->read(maxBody);
        const QString error = reply->errorString();
        delete reply;
        // Without a status no HTTP response came, as after a refused connection or a failed
        // handshake. A 404 sets the reply's error too, but it has a status and is judged by the
        // range alone.
        if (!code.isValid())
            return {Outcome::Fail, tr("no HTTP answer: %1").arg(error)};
        const int status = code.toInt();
        if (status < from || status > to)
            return {Outcome::Fail, tr("returned %1").arg(status)};
        // Compared byte by byte as UTF-8, so case matters, and a text lying beyond the first
        // maxBody bytes is not found.
        if (!text.isEmpty() && !body.contains(text.toUtf8()))
            return {Outcome::Fail, tr("returned %1 without \"%2\"").arg(status).arg(text)};
        return {Outcome::Pass, tr("returned %1 in %2 ms").arg(status).arg(ms)};
    };
}
