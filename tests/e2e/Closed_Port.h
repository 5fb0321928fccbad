// Closed_Port: a port of 127.0.0.1 that is bound but never listened on, so a
// connection to it is refused. Nothing else can take the port while the
// object lives. The manager's unit and e2e tests point it at a catalogue
// server that cannot be reached.
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

class Closed_Port {
public:
    Closed_Port() {
        Socket_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (Socket_ >= 0 && bind(Socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            getsockname(Socket_, reinterpret_cast<sockaddr*>(&address), &length) == 0)
            Port_ = ntohs(address.sin_port);
    }
    ~Closed_Port() {
        if (Socket_ >= 0) close(Socket_);
    }
    Closed_Port(const Closed_Port&) = delete;
    Closed_Port& operator=(const Closed_Port&) = delete;
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(Port_); }
    bool Bound() const { return Port_ != 0; }

private:
    int Socket_ = -1;
    int Port_ = 0;
};
