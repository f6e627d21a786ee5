/*
 * Puts a symbolic link in front of the server's socket and rewrites the connection string to go
 * through it, so that removing the link cuts off new connections while the server itself keeps
 * running.
 */
#include "support/socket_link.h"

#include <stdexcept>

namespace veldar::test {

SocketLink::SocketLink(const std::string& connStr, const std::string& name) {
    const size_t key = connStr.find("Socket=");
    if (key == std::string::npos) throw std::runtime_error("the connection string names no socket");
    const size_t at = key + 7;
    const size_t end = connStr.find(';', at);
    socket_ = connStr.substr(at, end == std::string::npos ? std::string::npos : end - at);
    link_ = std::filesystem::temp_directory_path() / ("veldar_" + name);
    // A link left by an earlier run would make create_symlink in GiveBack throw.
    std::filesystem::remove(link_);
    GiveBack();
    linkedConnStr_ = connStr.substr(0, at) + link_.string() +
                     (end == std::string::npos ? std::string() : connStr.substr(end));
}

SocketLink::~SocketLink() {
    std::error_code ignored;
    std::filesystem::remove(link_, ignored);
}

void SocketLink::TakeAway() {
    std::filesystem::remove(link_);
}

void SocketLink::GiveBack() {
    std::filesystem::create_symlink(socket_, link_);
}

}  // namespace veldar::test
