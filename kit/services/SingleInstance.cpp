#include "kit/services/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace kit {

std::string SingleInstance::defaultName(const std::string& bundleIdentifier) {
    return bundleIdentifier + "-" + std::to_string(getuid());
}

SingleInstance::SingleInstance(std::string name) : name_(std::move(name)) {}

SingleInstance::~SingleInstance() {
    if (server_)
        server_->close();
}

bool SingleInstance::sendToRunningInstance(const std::string& message, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name_));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(QByteArray::fromStdString(message + "\n"));
    if (!socket.waitForBytesWritten(timeoutMs))
        return false;
    // The running app answers once it has the message, so nothing is lost when we exit.
    socket.waitForReadyRead(timeoutMs);
    socket.disconnectFromServer();
    return true;
}

bool SingleInstance::listen(std::function<void(const std::string&)> handler) {
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(QString::fromStdString(name_))) {
        // A socket left by a crashed instance: nobody answered on it, so take it over.
        QLocalServer::removeServer(QString::fromStdString(name_));
        if (!server_->listen(QString::fromStdString(name_)))
            return false;
    }
    auto* server = server_.get();
    QObject::connect(server, &QLocalServer::newConnection, server, [server, handler] {
        while (auto* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, handler] {
                while (socket->canReadLine()) {
                    auto line = socket->readLine().trimmed().toStdString();
                    socket->write("ok\n");
                    socket->flush();
                    handler(line);
                }
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        }
    });
    return true;
}

} // namespace kit
