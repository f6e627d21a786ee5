/*
 * Starts Winsock 2.2 for the object's lifetime, if it can.
 */
#include "os/sockets.h"

namespace veldar::os {

SocketsInUse::SocketsInUse() {
    WSADATA data;
    ready_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

SocketsInUse::~SocketsInUse() {
    // Only a successful WSAStartup may be paired with a cleanup.
    if (ready_) WSACleanup();
}

}  // namespace veldar::os
