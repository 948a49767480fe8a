#pragma once

#include <atomic>
#include <cstddef>
#include <filesystem>
#include <thread>

namespace olvy_os::testing {

// A hostile neighbour: a second thread that swaps two names (a folder or file
// and a link out, say) with renameat2(RENAME_EXCHANGE) as fast as it can,
// until the object goes away. Each swap is atomic, so at every moment one of
// the two names is the real thing and the other the link.
class SwapRace {
 public:
  SwapRace(std::filesystem::path first, std::filesystem::path second);
  ~SwapRace();
  SwapRace(const SwapRace&) = delete;
  SwapRace& operator=(const SwapRace&) = delete;

  // How many swaps have been made so far; a race test that saw none proved nothing.
  std::size_t swaps() const { return swaps_.load(); }

  // Stops swapping and puts both names back as they were given.
  void stop();

 private:
  std::filesystem::path first_;
  std::filesystem::path second_;
  std::atomic<bool> running_{true};
  std::atomic<std::size_t> swaps_{0};
  std::thread thread_;
};

}  // namespace olvy_os::testing
