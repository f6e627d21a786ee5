/*
 * Finds the machine's own IPv4 address by resolving its host name, giving empty text when any step
 * fails.
 */
#include "os/net.h"

#include <cstdio>

#include "os/sockets.h"

namespace veldar::os {

std::string LocalIPv4Address() {
    SocketsInUse sockets;
    if (!sockets.Ready()) return {};
    char name[256] = {};
    // One byte is held back so that the zeroed buffer stays terminated even if the name fills it.
    if (::gethostname(name, sizeof name - 1) != 0) return {};
    addrinfo hints{};
    hints.ai_family = AF_INET;
    addrinfo* result = nullptr;
    if (::getaddrinfo(name, nullptr, &hints, &result) != 0 || result == nullptr) return {};
    std::string text;
    for (addrinfo* p = result; p != nullptr; p = p->ai_next) {
        if (p->ai_family != AF_INET) continue;
        // The address is in network byte order, so its bytes in memory already follow the dotted
        // order.
        const auto* bytes = reinterpret_cast<const unsigned char*>(
            &reinterpret_cast<const sockaddr_in*>(p->ai_addr)->sin_addr.s_addr);
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%d.%d.%d.%d", bytes[0], bytes[1], bytes[2], bytes[3]);
        text = buffer;
        break;
    }
    ::freeaddrinfo(result);
    return text;
}

}  // namespace veldar::os
