// The platform's socket headers, and the use of its socket library that a name
// look-up needs (Winsock counts its users; elsewhere there is nothing to start).
#pragma once

#if defined(_WIN32)
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace veldar::os {

class SocketsInUse {
  public:
    SocketsInUse();
    ~SocketsInUse();
    SocketsInUse(const SocketsInUse&) = delete;
    SocketsInUse& operator=(const SocketsInUse&) = delete;
    bool Ready() const { return ready_; }

  private:
    bool ready_ = false;
};

}  // namespace veldar::os
