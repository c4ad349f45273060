/*
 * Turns a reply that failed into a PVNetworkError. The reply's error is first mapped to one of the
 * codes callers look at, and that code then picks a translated sentence for the user, while the
 * library's own English text goes only to the log. Errors with no code of their own become
 * kPVNetworkErrorBadServerResponse when the reply carries an HTTP status, and
 * kPVNetworkErrorUnknown otherwise.
 */
#include "update/PVNetworkError.h"

#include "localisation/PVLocalizedStringManager.h"
#include "log/DXLog.h"

#include <QNetworkReply>

namespace {

// What the user reads for a failed reply; the network library's own text is
// English and goes to the log.
QString descriptionOf(int code, const QVariant& status)
{
    // Codes without a case here, such as kPVNetworkErrorDataLengthExceedsMaximum or
    // kPVNetworkErrorInsecureAddress, get the general sentence of the default branch.
    switch (code) {
    case kPVNetworkErrorCancelled:
        return PVLocalizedText("Request cancelled");
    case kPVNetworkErrorTimedOut:
        return PVLocalizedText("Request timed out");
    case kPVNetworkErrorCannotFindHost:
        return PVLocalizedText("Server not found");
    case kPVNetworkErrorCannotConnectToHost:
        return PVLocalizedText("Server refused the connection");
    case kPVNetworkErrorConnectionLost:
        return PVLocalizedText("Connection lost");
    case kPVNetworkErrorSecureConnectionFailed:
        return PVLocalizedText("Secure connection failed");
    case kPVNetworkErrorBadURL:
        return PVLocalizedText("Address not supported");
    case kPVNetworkErrorBadServerResponse:
        // This code is only chosen when the status attribute is valid, so the number shown is the
        // server's own, e.g. 404.
        return PVLocalizedText("Server answered with status").arg(status.toInt());
    default:
        return PVLocalizedText("Network request failed");
    }
}

} // namespace

PVNetworkError PVNetworkErrorOfReply(const QNetworkReply& reply)
{
    int code = kPVNetworkErrorUnknown;
    switch (reply.error()) {
    case QNetworkReply::OperationCanceledError:
        code = kPVNetworkErrorCancelled;
        break;
    case QNetworkReply::TimeoutError:
        code = kPVNetworkErrorTimedOut;
        break;
    case QNetworkReply::HostNotFoundError:
        code = kPVNetworkErrorCannotFindHost;
        break;
    case QNetworkReply::ConnectionRefusedError:
        code = kPVNetworkErrorCannotConnectToHost;
        break;
    case QNetworkReply::RemoteHostClosedError:
        code = kPVNetworkErrorConnectionLost;
        break;
    case QNetworkReply::SslHandshakeFailedError:
        code = kPVNetworkErrorSecureConnectionFailed;
        break;
    // Both protocol errors mean the address's scheme or operation is not supported, so both are
    // reported as a bad address.
    case QNetworkReply::ProtocolUnknownError:
    case QNetworkReply::ProtocolInvalidOperationError:
        code = kPVNetworkErrorBadURL;
        break;
    // A 404 or 500 answer carries a status attribute and takes the server-response code; a failure
    // before any answer carries none and stays unknown.
    default:
        // Replies of the server's own choosing (404, 500, ...).
        code = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()
                   ? kPVNetworkErrorBadServerResponse
                   : kPVNetworkErrorUnknown;
        break;
    }
    // Each call logs the failure once, before its description is built.
    DXLogWarn("Network request failed: %s", qUtf8Printable(reply.errorString()));
    return {code, descriptionOf(code, reply.attribute(QNetworkRequest::HttpStatusCodeAttribute))};
}
