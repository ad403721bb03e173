#include "kit/services/SingleInstance.h"

#include "kit/foundation/StableHash.h"

#include <QDir>
#include <QObject>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace kit {

std::string SingleInstance::defaultName(const std::string& bundleIdentifier, const std::string& dataFolder) {
    std::string name = bundleIdentifier + "-" + std::to_string(getuid());
    if (dataFolder.empty())
        return name;
    // The folder may not exist yet (a first launch makes it): what exists of it is resolved.
    std::error_code error;
    std::string path = std::filesystem::weakly_canonical(std::filesystem::absolute(dataFolder, error), error)
                           .lexically_normal()
                           .string();
    if (error)
        path = dataFolder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    // The same name in every build, so that versions side by side find each other.
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(stableHash(path)));
    return name + "-" + hex;
}

SingleInstance::SingleInstance(std::string name) {
    // A plain name goes where Qt puts local sockets; the lock file must sit beside it.
    socketPath_ = name.find('/') != std::string::npos
                      ? name
                      : QDir::cleanPath(QDir::tempPath()).toStdString() + "/" + name;
}

SingleInstance::~SingleInstance() {
    // The socket goes before the lock, so that the next holder never meets it live.
    server_.reset();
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

namespace {

// Plain local sockets rather than Qt Network's: that library (with the proxy and Kerberos
// libraries it brings) would be loaded at every launch for this one socket.
bool addressFor(const std::string& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return true;
}

int milliseconds(std::chrono::steady_clock::time_point deadline) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        int n = ::poll(&p, 1, milliseconds(deadline));
        if (n > 0)
            return (p.revents & events) != 0;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

struct Descriptor {
    int fd;
    explicit Descriptor(int f) : fd(f) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

bool SingleInstance::send(const std::string& message, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    sockaddr_un address;
    if (!addressFor(socketPath_, address))
        return false;
    Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.fd < 0)
        return false;
    if (::connect(socket.fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // A listener whose queue is full takes us later; anything else means nobody listens.
        if (errno != EINPROGRESS && errno != EAGAIN)
            return false;
        int error = 0;
        socklen_t size = sizeof error;
        if (!waitFor(socket.fd, POLLOUT, deadline) ||
            ::getsockopt(socket.fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0)
            return false;
    }
    const std::string line = message + "\n";
    for (std::size_t written = 0; written < line.size();) {
        ssize_t n = ::send(socket.fd, line.data() + written, line.size() - written, MSG_NOSIGNAL);
        if (n > 0)
            written += static_cast<std::size_t>(n);
        else if (n < 0 && errno != EAGAIN && errno != EINTR)
            return false;
        else if (!waitFor(socket.fd, POLLOUT, deadline))
            return false;
    }
    // The running app answers once it has the message, so nothing is lost when we exit.
    waitFor(socket.fd, POLLIN, deadline);
    return true;
}

// The listening socket and the connections it has accepted, each watched by the main loop.
class SingleInstance::Server {
public:
    Server(int fd, std::string path, std::function<void(const std::string&)> handler)
        : fd_(fd), path_(std::move(path)), handler_(std::move(handler)),
          notifier_(fd, QSocketNotifier::Read) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { accept(); });
    }
    ~Server() {
        for (auto& [fd, client] : clients_) {
            client.notifier.reset();
            ::close(fd);
        }
        notifier_.setEnabled(false);
        ::close(fd_);
        // The socket goes with its server, so that nobody meets it live afterwards.
        ::unlink(path_.c_str());
    }

private:
    struct Client {
        std::unique_ptr<QSocketNotifier> notifier;
        std::string pending;
    };

    void accept() {
        for (;;) {
            int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                return;
            auto& client = clients_[fd];
            client.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
            QObject::connect(client.notifier.get(), &QSocketNotifier::activated, [this, fd] { read(fd); });
        }
    }

    void read(int fd) {
        auto found = clients_.find(fd);
        if (found == clients_.end())
            return;
        bool ended = false;
        char buffer[512];
        for (;;) {
            ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                found->second.pending.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            ended = n == 0 || (errno != EAGAIN && errno != EINTR);
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        std::vector<std::string> lines;
        std::string& pending = found->second.pending;
        for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
            lines.push_back(trimmed(pending.substr(0, end)));
            pending.erase(0, end + 1);
            ::send(fd, "ok\n", 3, MSG_NOSIGNAL);
        }
        if (ended) {
            // Not deleted from inside its own signal: disabled now, deleted by the loop.
            found->second.notifier->setEnabled(false);
            found->second.notifier.release()->deleteLater();
            ::close(fd);
            clients_.erase(found);
        }
        for (const auto& line : lines)
            handler_(line);
    }

    static std::string trimmed(const std::string& text) {
        const char* space = " \t\r\n\v\f";
        std::size_t first = text.find_first_not_of(space);
        if (first == std::string::npos)
            return "";
        return text.substr(first, text.find_last_not_of(space) - first + 1);
    }

    int fd_;
    std::string path_;
    std::function<void(const std::string&)> handler_;
    QSocketNotifier notifier_;
    std::map<int, Client> clients_;
};

bool SingleInstance::listen(std::function<void(const std::string&)> handler) {
    // Bound in a folder only this user may enter and then linked into place, so that the
    // socket is never reachable by others before its mode is set, and an existing one (a live
    // instance's, or a crashed one's) is never replaced by accident.
    std::string folder = socketPath_ + ".XXXXXX";
    if (!::mkdtemp(folder.data()))
        return false;
    const std::string bound = folder + "/s";
    sockaddr_un address;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    bool made = fd >= 0 && addressFor(bound, address) &&
                ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::chmod(bound.c_str(), S_IRUSR | S_IWUSR) == 0 && ::listen(fd, 16) == 0;
    bool linked = made && ::link(bound.c_str(), socketPath_.c_str()) == 0;
    if (made && !linked && errno == EEXIST) {
        // A socket left by a crashed instance. Only the lock's holder may remove it: any
        // other process could be removing a live instance's socket.
        if (locked_ || takeLock() != Lock::heldElsewhere) {
            ::unlink(socketPath_.c_str());
            linked = ::link(bound.c_str(), socketPath_.c_str()) == 0;
        }
    }
    ::unlink(bound.c_str());
    ::rmdir(folder.c_str());
    if (!linked) {
        if (fd >= 0)
            ::close(fd);
        return false;
    }
    server_ = std::make_unique<Server>(fd, socketPath_, std::move(handler));
    return true;
}

} // namespace kit
