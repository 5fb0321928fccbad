// Trickle_Server: an HTTP server of the test's own on 127.0.0.1 (a thread,
// POSIX sockets) whose bodies never arrive in time: to every GET it answers
// 200 announcing `announced` bytes, sends the first 10, and then either
// nothing more (a stall) or one byte every `drip_ms` (a drip), never
// closing the connection itself. Connections are served one after the other.
// It keeps its own record of what happened, which a test waits on instead
// of on a window that may show only briefly: the request targets in order,
// and how many connections the client hung up on. The destructor stops the
// thread (a connection under way is closed) and waits for it.
#pragma once

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

class Trickle_Server {
public:
    Trickle_Server(size_t announced, int drip_ms) : Announced_(announced), Drip_Ms_(drip_ms) {
        Listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (Listener_ < 0 || bind(Listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(Listener_, 8) != 0 || getsockname(Listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            if (Listener_ >= 0) close(Listener_);
            throw std::runtime_error("e2e: the trickle server cannot listen on 127.0.0.1");
        }
        Port_ = ntohs(address.sin_port);
        Thread_ = std::thread([this] { Serve(); });
    }
    ~Trickle_Server() {
        Stopping_ = true;
        Thread_.join();
        close(Listener_);
    }
    Trickle_Server(const Trickle_Server&) = delete;
    Trickle_Server& operator=(const Trickle_Server&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port_); }
    std::vector<std::string> Targets() {
        std::lock_guard<std::mutex> lock(Lock_);
        return Targets_;
    }
    // Connections the client closed while their body was still coming.
    int Hung_Up() const { return Hung_Up_; }

private:
    // The loop's longest wait, so the destructor is never kept waiting long.
    static constexpr int Poll_Ms = 50;

    void Serve() {
        while (!Stopping_) {
            pollfd waiting{Listener_, POLLIN, 0};
            if (poll(&waiting, 1, Poll_Ms) <= 0) continue;
            const int connection = accept4(Listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) continue;
            Answer(connection);
            close(connection);
        }
    }

    void Answer(int connection) {
        std::string head;
        while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
            pollfd readable{connection, POLLIN, 0};
            if (Stopping_) return;
            if (poll(&readable, 1, Poll_Ms) <= 0) continue;
            char buffer[4096];
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return;
            head.append(buffer, static_cast<size_t>(got));
        }
        const size_t start = head.find(' ') + 1;
        {
            std::lock_guard<std::mutex> lock(Lock_);
            Targets_.push_back(head.substr(start, head.find(' ', start) - start));
        }
        const std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                                   std::to_string(Announced_) + "\r\n\r\n0123456789";
        if (send(connection, answer.data(), answer.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(answer.size())) return;
        size_t sent = 10;
        auto next_drip = std::chrono::steady_clock::now() + std::chrono::milliseconds(Drip_Ms_);
        while (!Stopping_) {
            pollfd readable{connection, POLLIN, 0};
            if (poll(&readable, 1, Poll_Ms) > 0) {
                char buffer[4096];
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
                    ++Hung_Up_;
                    return;
                }
            }
            if (Drip_Ms_ > 0 && sent + 1 < Announced_ && std::chrono::steady_clock::now() >= next_drip) {
                if (send(connection, "x", 1, MSG_NOSIGNAL) != 1) {
                    ++Hung_Up_;
                    return;
                }
                ++sent;
                next_drip += std::chrono::milliseconds(Drip_Ms_);
            }
        }
    }

    size_t Announced_;
    int Drip_Ms_;
    int Listener_ = -1;
    int Port_ = 0;
    std::atomic<bool> Stopping_{false};
    std::atomic<int> Hung_Up_{0};
    std::mutex Lock_;
    std::vector<std::string> Targets_;
    std::thread Thread_;
};
