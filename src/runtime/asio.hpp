#pragma once

// Boost 1.74's coroutine header uses std::exchange without including
// <utility>; include Asio only through this header.
#include <utility>

#include <boost/asio.hpp>
#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace olvy_os {
namespace asio = boost::asio;
}
