// How a run that nobody watches answers its boxes (the silent modes, a run without an
// interactive desktop, the native unattended program): the retry box "Повтор" at most
// five times, a second apart, then "Далее"; every other box its first button ("OK", "Да").
// A run never waits for a box nobody can see, and never asks forever.
#pragma once

#include <chrono>
#include <string>

#include "toolkit/dialogs.h"

namespace engine {

class BoxPolicy {
 public:
  static constexpr int kRetries = 5;

  explicit BoxPolicy(std::chrono::milliseconds pause = std::chrono::seconds(1)) : pause_(pause) {}

  // The answer to one box (its text and MsgButtons bits); a retry answer comes after the
  // pause (messages go on meanwhile).
  toolkit::ModalResult Answer(const std::string& text, unsigned buttons);

 private:
  std::chrono::milliseconds pause_;
  std::string retryText_;  // the retry box answered last
  int retries_ = 0;        // ... and how often in a row
};

// The first button of a set in the toolkit's order: OK, Да, Нет, Отмена, Повтор, Далее.
toolkit::ModalResult FirstButton(unsigned buttons);
// A button's text: "OK", "Да", "Нет", "Отмена", "Повтор", "Далее".
std::string AnswerText(toolkit::ModalResult answer);

}  // namespace engine
