// The hand-over lock and condition as the standard library's.
#include "platform/sync.h"

#include <condition_variable>

namespace platform {

struct Mutex::Native {
  std::mutex mutex;
};

struct ConditionVariable::Native {
  std::condition_variable condition;
};

Mutex::Mutex() : native_(std::make_unique<Native>()) {}
Mutex::~Mutex() = default;
void Mutex::lock() {
  native_->mutex.lock();
}
void Mutex::unlock() {
  native_->mutex.unlock();
}

ConditionVariable::ConditionVariable() : native_(std::make_unique<Native>()) {}
ConditionVariable::~ConditionVariable() = default;

void ConditionVariable::wait(std::unique_lock<Mutex>& lock) {
  // The caller's lock stays the owner: the inner one only lends the mutex to the wait.
  std::unique_lock inner(lock.mutex()->native_->mutex, std::adopt_lock);
  native_->condition.wait(inner);
  inner.release();
}

void ConditionVariable::notify_one() {
  native_->condition.notify_one();
}
void ConditionVariable::notify_all() {
  native_->condition.notify_all();
}

}  // namespace platform
