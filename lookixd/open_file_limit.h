// The open-file limit a server needs: one descriptor per client and a few
// of its own.
#pragma once

namespace dix::lookixd {

/// Descriptors the server needs besides one per client: the dictionary
/// files twice over (during a reload), the listening socket, the event
/// queues of the workers, standard streams, a refused client.
inline constexpr int kReservedDescriptors = 64;

/// Raises the soft (and if need be the hard) limit on open files so that
/// `clients` clients fit. Returns how many clients fit afterwards (at most
/// `clients`); `limit` is the soft limit now and `raised` tells whether it
/// was changed.
int FitOpenFileLimit(int clients, int& limit, bool& raised);

}  // namespace dix::lookixd
