/*
 * Nothing needs starting here, so Ready() is true from construction.
 */
#include "os/sockets.h"

namespace veldar::os {

SocketsInUse::SocketsInUse() : ready_(true) {}
SocketsInUse::~SocketsInUse() = default;

}  // namespace veldar::os
