#pragma once

#include "support/standin.h"

#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace tovira::test {

/// What the stand-in's control interface answered.
struct ControlAnswer
{
    int status = 0;
    QByteArray body;
};

/// Sends one request to the stand-in's control interface: `what` under /_standin/ (faults,
/// settings, app-versions) with a JSON body.
inline ControlAnswer standInControl(
    const StandIn &standIn, const QByteArray &method, const QString &what, const QJsonObject &body = {})
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(standIn.url + QStringLiteral("/_standin/") + what));
    request.setRawHeader("X-Standin-Control", standIn.controlToken.toUtf8());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply
        = manager.sendCustomRequest(request, method, QJsonDocument(body).toJson(QJsonDocument::Compact));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    ControlAnswer answer { reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
        reply->readAll() };
    reply->deleteLater();
    return answer;
}

} // namespace tovira::test
