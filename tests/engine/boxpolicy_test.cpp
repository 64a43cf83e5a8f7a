// The answers of a run that nobody watches: the retry box "Повтор" five times, then
// "Далее", so a held file never keeps a run asking forever; a new retry box starts again;
// every other box its first button.
#include "engine/boxpolicy.h"

#include <gtest/gtest.h>

namespace {

using toolkit::ModalResult;

TEST(BoxPolicy, RetryFiveTimesThenGoOn) {
  engine::BoxPolicy policy(std::chrono::milliseconds(0));
  const unsigned retry = toolkit::mbRetry | toolkit::mbNext;
  for (const char* file : {"a.dll", "b.dll"}) {
    SCOPED_TRACE(file);
    for (int i = 0; i < engine::BoxPolicy::kRetries; ++i)
      EXPECT_EQ(policy.Answer(file, retry), ModalResult::Retry) << i;
    EXPECT_EQ(policy.Answer(file, retry), ModalResult::Next);
  }
  // Another file's box in between starts its own count.
  EXPECT_EQ(policy.Answer("c.dll", retry), ModalResult::Retry);
  EXPECT_EQ(policy.Answer("d.dll", retry), ModalResult::Retry);
  for (int i = 1; i < engine::BoxPolicy::kRetries; ++i)
    EXPECT_EQ(policy.Answer("d.dll", retry), ModalResult::Retry);
  EXPECT_EQ(policy.Answer("d.dll", retry), ModalResult::Next);
}

TEST(BoxPolicy, OtherBoxesGetTheirFirstButton) {
  engine::BoxPolicy policy(std::chrono::milliseconds(0));
  EXPECT_EQ(policy.Answer("x", toolkit::mbOK), ModalResult::OK);
  EXPECT_EQ(policy.Answer("x", toolkit::mbYes | toolkit::mbNo), ModalResult::Yes);
  EXPECT_EQ(policy.Answer("x", toolkit::mbNo | toolkit::mbCancel), ModalResult::No);
  EXPECT_EQ(engine::AnswerText(ModalResult::Next), "Далее");
}

}  // namespace
