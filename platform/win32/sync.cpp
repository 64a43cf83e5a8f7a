// The hand-over lock and condition as Windows' slim reader/writer lock and condition
// variable (taken exclusively): no kernel object, and no call into the system while the
// lock is free.
#include "platform/sync.h"

#include <windows.h>

namespace platform {

struct Mutex::Native {
  SRWLOCK lock = SRWLOCK_INIT;
};

struct ConditionVariable::Native {
  CONDITION_VARIABLE condition = CONDITION_VARIABLE_INIT;
};

Mutex::Mutex() : native_(std::make_unique<Native>()) {}
Mutex::~Mutex() = default;
void Mutex::lock() {
  AcquireSRWLockExclusive(&native_->lock);
}
void Mutex::unlock() {
  ReleaseSRWLockExclusive(&native_->lock);
}

ConditionVariable::ConditionVariable() : native_(std::make_unique<Native>()) {}
ConditionVariable::~ConditionVariable() = default;

void ConditionVariable::wait(std::unique_lock<Mutex>& lock) {
  // INFINITE never times out; a failure would leave the lock released, which the
  // documentation rules out for an infinite wait.
  SleepConditionVariableSRW(&native_->condition, &lock.mutex()->native_->lock, INFINITE, 0);
}

void ConditionVariable::notify_one() {
  WakeConditionVariable(&native_->condition);
}
void ConditionVariable::notify_all() {
  WakeAllConditionVariable(&native_->condition);
}

}  // namespace platform
