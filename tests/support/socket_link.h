// A database of the stand reached through a link to the server's socket,
// which a test can take away (new connections fail, as with a server that
// is down) and give back. The link goes with the object.
#pragma once

#include <filesystem>
#include <string>

namespace veldar::test {

class SocketLink {
  public:
    // `connStr` names the stand's socket; `name` makes the link's file name.
    SocketLink(const std::string& connStr, const std::string& name);
    ~SocketLink();
    SocketLink(const SocketLink&) = delete;
    SocketLink& operator=(const SocketLink&) = delete;

    // The connection string through the link.
    const std::string& ConnStr() const { return linkedConnStr_; }
    void TakeAway();
    void GiveBack();

  private:
    std::string socket_;
    std::filesystem::path link_;
    std::string linkedConnStr_;
};

}  // namespace veldar::test
