#include "kit/services/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace kit {

std::string SingleInstance::defaultName(const std::string& bundleIdentifier) {
    return bundleIdentifier + "-" + std::to_string(getuid());
}

SingleInstance::SingleInstance(std::string name) {
    // A plain name goes where Qt puts local sockets; the lock file must sit beside it.
    socketPath_ = name.find('/') != std::string::npos
                      ? name
                      : QDir::cleanPath(QDir::tempPath()).toStdString() + "/" + name;
}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock, so that the next holder never meets it live.
    if (server_)
        server_->close();
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

SingleInstance::Lock SingleInstance::takeLock() {
    if (locked_)
        return Lock::taken;
    if (lockFd_ < 0) {
        // Close-on-exec: programs the app starts must not keep the lock after it ends.
        lockFd_ = ::open((socketPath_ + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (lockFd_ < 0)
            return Lock::unavailable;
    }
    // The kernel lets the lock go when its holder ends, however it ends.
    if (::flock(lockFd_, LOCK_EX | LOCK_NB) == 0) {
        locked_ = true;
        return Lock::taken;
    }
    return errno == EWOULDBLOCK ? Lock::heldElsewhere : Lock::unavailable;
}

SingleInstance::Role SingleInstance::claim(const std::string& message, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        switch (takeLock()) {
        case Lock::taken:
            return Role::first;
        case Lock::unavailable:
            return send(message, 500) ? Role::handedOver : Role::first;
        case Lock::heldElsewhere:
            break;
        }
        // The holder may still be on its way to listening: offer again until it is.
        if (send(message, 500))
            return Role::handedOver;
        if (Clock::now() >= deadline)
            return Role::unanswered;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

bool SingleInstance::send(const std::string& message, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath_));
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
    const QString path = QString::fromStdString(socketPath_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(path)) {
        // A socket left by a crashed instance. Only the lock's holder may remove it: any
        // other process could be removing a live instance's socket.
        if (!locked_ && takeLock() == Lock::heldElsewhere)
            return false;
        QLocalServer::removeServer(path);
        if (!server_->listen(path))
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
