// SDK callbacks that may arrive on any thread, turned into calls on the main thread.
#pragma once

#include <functional>
#include <type_traits>

#include "engine/engine.h"

namespace game {

/// A callback for an SDK that may run it on a thread of its own: each call is posted to the
/// engine's main-thread queue with copies of its arguments and, at the start of the next frame,
/// made on `self` if that component still exists. Nothing else is touched on the calling
/// thread (a handle may only be resolved on the main thread). Calls keep their order.
/// The engine must outlive the SDK's use of the callback (it lives as long as the process).
template <class T, class... Args>
std::function<void(Args...)> on_main_thread(engine::Engine& engine, engine::Handle<T> self,
                                            void (T::*handler)(Args...)) {
  engine::MainThreadQueue* queue = &engine.main_thread();
  return [queue, self, handler](Args... args) {
    queue->post([self, handler, ... copies = std::decay_t<Args>(args)]() mutable {
      if (T* target = self.get()) (target->*handler)(std::move(copies)...);
    });
  };
}

}  // namespace game
