#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace olvy_os::command {

// The per-process state of one host (the driving gate, the consent registry,
// the secret store, the Claude Code session pool, the set-up flag): one object
// per type, owned here and reached through App::state<T>(). The host assembly
// (main/host) provides every object before the first command; nothing else
// adds to it, so each host, and each test's host, has state of its own.
class HostState {
 public:
  HostState() = default;
  HostState(const HostState&) = delete;
  HostState& operator=(const HostState&) = delete;

  // Makes the T on its first use, by `make`. Only while assembling the host.
  template <typename T>
  void provide(std::function<std::shared_ptr<T>()> make) {
    auto slot = std::make_unique<Slot>();
    slot->make = [make = std::move(make)]() -> std::shared_ptr<void> { return make(); };
    slots_[std::type_index(typeid(T))] = std::move(slot);
  }

  // A default-constructed T, made on its first use.
  template <typename T>
  void provide() {
    provide<T>([] { return std::make_shared<T>(); });
  }

  // The host's T, made now if this is its first use. Any thread.
  template <typename T>
  T& get() const {
    auto it = slots_.find(std::type_index(typeid(T)));
    if (it == slots_.end()) {
      throw std::logic_error(std::string("the host provides no ") + typeid(T).name());
    }
    Slot& slot = *it->second;
    std::call_once(slot.once, [&slot] { slot.object = slot.make(); });
    return *static_cast<T*>(slot.object.get());
  }

  // Whether the set-up step has run. Any thread.
  bool set_up() const { return set_up_.load(std::memory_order_acquire); }
  void mark_set_up() { set_up_.store(true, std::memory_order_release); }

 private:
  struct Slot {
    std::once_flag once;
    std::function<std::shared_ptr<void>()> make;
    std::shared_ptr<void> object;
  };

  std::unordered_map<std::type_index, std::unique_ptr<Slot>> slots_;
  std::atomic<bool> set_up_{false};
};

}  // namespace olvy_os::command
