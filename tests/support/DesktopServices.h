#pragma once
// A bus of the test's own (dbus-daemon on a private address) and the desktop's services
// on it as tests play them: the `desktopservices` program (tests/support/desktopservices.cpp),
// which says what the application asked of them and takes what the user and the
// desktop do. Both are processes of their own, so no test binary loads libdbus.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/Patience.h"

namespace testing_support {

// dbus-daemon, listening on a socket in the folder; it says its address once it listens.
class SessionBus {
public:
    explicit SessionBus(const std::string& folder) {
        int pipe[2];
        if (::pipe(pipe) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // A test that crashes leaves no bus behind holding its output open.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(pipe[1], 3);
            const std::string listen = "--address=unix:path=" + folder + "/bus";
            execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile", "--print-address=3",
                   listen.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(pipe[1]);
        // The first line, once it listens; nothing when it could not start.
        char c;
        while (::read(pipe[0], &c, 1) == 1 && c != '\n') address_ += c;
        ::close(pipe[0]);
    }
    ~SessionBus() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }
    SessionBus(const SessionBus&) = delete;
    SessionBus& operator=(const SessionBus&) = delete;
    const std::string& address() const { return address_; }

private:
    pid_t pid_ = -1;
    std::string address_;
};

// The desktop's services on the bus at that address, and what they said so far.
class DesktopServices {
public:
    explicit DesktopServices(const std::string& busAddress) {
        // Closed in every other process the test starts, so that the program's input
        // ends when this one closes it.
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            ::close(in[1]);
            ::close(out[0]);
            execl(BUS_DESKTOP_SERVICES, BUS_DESKTOP_SERVICES, busAddress.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        commands_ = in[1];
        reader_ = std::thread([this, fd = out[0]] { read(fd); });
        std::unique_lock lock(mutex_);
        said_.wait_for(lock, std::chrono::duration<double>(kPatience), [&] { return ended_ || !lines_.empty(); });
        ready_ = !lines_.empty() && lines_.front() == std::vector<std::string>{"ready"};
    }
    ~DesktopServices() {
        if (commands_ >= 0) ::close(commands_);  // it ends with its input
        if (pid_ > 0) waitpid(pid_, nullptr, 0);
        if (reader_.joinable()) reader_.join();
    }
    DesktopServices(const DesktopServices&) = delete;
    DesktopServices& operator=(const DesktopServices&) = delete;

    // Both services' names are its own on the bus.
    bool ready() const { return ready_; }

    // A line of its input (see desktopservices.cpp).
    void tell(const std::string& command) {
        const std::string line = command + "\n";
        if (::write(commands_, line.data(), line.size()) != ssize_t(line.size())) std::perror("desktopservices");
    }

    // What it said so far whose first field is `kind`, the fields after it, in order.
    std::vector<std::vector<std::string>> said(const std::string& kind) const {
        std::lock_guard lock(mutex_);
        std::vector<std::vector<std::string>> found;
        for (const auto& line : lines_)
            if (!line.empty() && line.front() == kind) found.emplace_back(line.begin() + 1, line.end());
        return found;
    }

private:
    void read(int fd) {
        std::string pending;
        char chunk[4096];
        for (ssize_t n; (n = ::read(fd, chunk, sizeof chunk)) > 0;) {
            pending.append(chunk, size_t(n));
            for (size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                std::vector<std::string> fields;
                std::istringstream line(pending.substr(0, end));
                for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
                std::lock_guard lock(mutex_);
                lines_.push_back(std::move(fields));
                said_.notify_all();
            }
        }
        ::close(fd);
        std::lock_guard lock(mutex_);
        ended_ = true;
        said_.notify_all();
    }

    pid_t pid_ = -1;
    int commands_ = -1;
    bool ready_ = false;
    std::thread reader_;
    mutable std::mutex mutex_;
    std::condition_variable said_;
    std::vector<std::vector<std::string>> lines_;
    bool ended_ = false;
};

}  // namespace testing_support
