/*
 * Blocks the calling test on one HTTP exchange by running a local event loop until the reply
 * finishes, so a test can use it like a plain function call.
 */
#pragma once

#include "support/standin.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace tovira::test {

/// Sends one request to the stand-in's control interface; answers the HTTP status.
inline int standInControl(
    const StandIn &standIn, const QByteArray &method, const QString &path, const QByteArray &body)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(standIn.url + path));
    request.setRawHeader("X-Standin-Control", standIn.controlToken.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = manager.sendCustomRequest(request, method, body);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    // An exchange that ends without an HTTP answer has no status attribute, and the invalid
    // variant converts to 0.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply->deleteLater();
    return status;
}

} // namespace tovira::test
