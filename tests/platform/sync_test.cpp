// The hand-over lock and condition, the same against both backends: two threads passing a
// turn back and forth many times (a lost wake-up hangs, a wrong waker breaks the order),
// every waiter woken at once, and the lock keeping increments from several threads whole.
#include "platform/sync.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

TEST(Sync, TwoThreadsHandATurnBackAndForth) {
  constexpr int kRounds = 20000;
  platform::Mutex mutex;
  platform::ConditionVariable turnChanged;
  int turn = 0;  // even: the first thread's, odd: the second's
  std::vector<int> order;

  const auto player = [&](int parity) {
    for (int round = 0; round < kRounds; ++round) {
      std::unique_lock lock(mutex);
      turnChanged.wait(lock, [&] { return turn % 2 == parity; });
      order.push_back(parity);
      ++turn;
      turnChanged.notify_one();
    }
  };
  std::thread second(player, 1);
  player(0);
  second.join();

  ASSERT_EQ(turn, 2 * kRounds);
  for (size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], int(i % 2)) << i;
}

TEST(Sync, NotifyAllWakesEveryWaiterAndTheLockKeepsCountsWhole) {
  constexpr int kThreads = 4;
  constexpr int kIncrements = 100000;
  platform::Mutex mutex;
  platform::ConditionVariable started;
  bool go = false;
  int waiting = 0;
  long total = 0;  // plain: only the lock keeps the increments from overlapping

  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      {
        std::unique_lock lock(mutex);
        ++waiting;
        started.notify_all();
        started.wait(lock, [&] { return go; });
      }
      for (int i = 0; i < kIncrements; ++i) {
        std::lock_guard lock(mutex);
        ++total;
      }
    });
  }
  {
    std::unique_lock lock(mutex);
    started.wait(lock, [&] { return waiting == kThreads; });
    go = true;
  }
  started.notify_all();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(total, long{kThreads} * kIncrements);
}

}  // namespace
