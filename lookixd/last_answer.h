// The last answer to a client that cannot be served (no room for it, or no
// memory): written at once, with no memory of its own, and the connection
// closed so that the client still reads it.
#pragma once

#include <string_view>

#include "lookixd/asio.h"

namespace dix::lookixd {

/// Sends `answer` then `end` if the socket takes them at once, and closes
/// it. What the client sent and no one read is read and dropped first:
/// closing over unread input resets the connection, and the reset can
/// destroy the answer before the client reads it.
void SendLastAnswer(asio::ip::tcp::socket& socket, std::string_view answer,
                    std::string_view end = "");

/// Likewise on a bare descriptor, which it closes: for a client accepted
/// when there was no memory to make it a socket of the server's.
void SendLastAnswer(int descriptor, std::string_view answer, std::string_view end = "");

}  // namespace dix::lookixd
