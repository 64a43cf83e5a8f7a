// How a run that nobody watches answers its boxes.
#include "engine/boxpolicy.h"

#include <thread>

namespace engine {

using toolkit::ModalResult;

ModalResult BoxPolicy::Answer(const std::string& text, unsigned buttons) {
  const bool retryBox = (buttons & toolkit::mbRetry) && (buttons & toolkit::mbNext);
  if (!retryBox) return FirstButton(buttons);
  if (text != retryText_) {
    retryText_ = text;
    retries_ = 0;
  }
  if (retries_ >= kRetries) {
    retryText_.clear();
    retries_ = 0;
    return ModalResult::Next;
  }
  ++retries_;
  // The program holding the file may let go meanwhile; the windows stay alive.
  const auto until = std::chrono::steady_clock::now() + pause_;
  while (std::chrono::steady_clock::now() < until) {
    toolkit::ProcessMessages();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return ModalResult::Retry;
}

ModalResult FirstButton(unsigned buttons) {
  const std::pair<unsigned, ModalResult> order[] = {
      {toolkit::mbOK, ModalResult::OK},       {toolkit::mbYes, ModalResult::Yes},
      {toolkit::mbNo, ModalResult::No},       {toolkit::mbCancel, ModalResult::Cancel},
      {toolkit::mbRetry, ModalResult::Retry}, {toolkit::mbNext, ModalResult::Next},
  };
  for (const auto& [bit, result] : order)
    if (buttons & bit) return result;
  return ModalResult::OK;
}

std::string AnswerText(ModalResult answer) {
  switch (answer) {
    case ModalResult::OK:
      return "OK";
    case ModalResult::Yes:
      return "Да";
    case ModalResult::No:
      return "Нет";
    case ModalResult::Retry:
      return "Повтор";
    case ModalResult::Next:
      return "Далее";
    default:
      return "Отмена";
  }
}

}  // namespace engine
