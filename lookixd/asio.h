// The server's one view of Boost.Asio. Every file of the server that uses
// Asio includes this header and no Asio header of its own, so that all of
// them see the same configuration: objects Asio allocates in one file and
// frees in another (per-thread recycled memory, for one) must agree on how.
#pragma once

#if defined(BOOST_ASIO_DETAIL_CONFIG_HPP) && !defined(DIX_LOOKIXD_ASIO_H)
#error "lookixd/asio.h must come before any other Boost.Asio header"
#endif
#define DIX_LOOKIXD_ASIO_H

#ifndef BOOST_ASIO_NO_DEPRECATED
#define BOOST_ASIO_NO_DEPRECATED
#endif

// Boost 1.74's coroutine support uses std::exchange without including it.
#include <boost/asio/error.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/signal_set.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/write.hpp>
#include <boost/system/error_code.hpp>
#include <utility>

namespace dix::lookixd {

namespace asio = boost::asio;
using ErrorCode = boost::system::error_code;

}  // namespace dix::lookixd
