// A lock and a condition for threads that hand work to each other (the decryption beside
// decoding). On Windows they are the system's slim reader/writer lock and condition
// variable, which wait and wake without a kernel object: the C++ library's mutex and
// condition variable of the Windows build rest on semaphores, a call into the system at
// every hand-over (under Wine a round trip to its server each). Elsewhere they are the
// standard library's.
#pragma once

#include <memory>
#include <mutex>

namespace platform {

// Not recursive. Meets BasicLockable, so std::lock_guard and std::unique_lock take it.
class Mutex {
 public:
  Mutex();
  ~Mutex();
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock();
  void unlock();

 private:
  friend class ConditionVariable;
  struct Native;
  std::unique_ptr<Native> native_;
};

class ConditionVariable {
 public:
  ConditionVariable();
  ~ConditionVariable();
  ConditionVariable(const ConditionVariable&) = delete;
  ConditionVariable& operator=(const ConditionVariable&) = delete;

  // Releases the lock (held by the caller), sleeps until notified, takes the lock again.
  // It may also return without a notification, as the systems' own waits may.
  void wait(std::unique_lock<Mutex>& lock);
  template <class Predicate>
  void wait(std::unique_lock<Mutex>& lock, Predicate done) {
    while (!done()) wait(lock);
  }
  void notify_one();
  void notify_all();

 private:
  struct Native;
  std::unique_ptr<Native> native_;
};

}  // namespace platform
