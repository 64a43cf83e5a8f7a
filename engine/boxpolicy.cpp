// How a run that nobody watches answers its boxes.
#include "engine/boxpolicy.h"

#include <thread>
#include <utility>

#include "toolkit/msgform.h"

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

namespace {

// The buttons in the toolkit's order, with the answer each gives.
const std::pair<toolkit::MsgButtons, ModalResult> kButtons[] = {
    {toolkit::mbOK, ModalResult::OK},       {toolkit::mbYes, ModalResult::Yes},
    {toolkit::mbNo, ModalResult::No},       {toolkit::mbCancel, ModalResult::Cancel},
    {toolkit::mbRetry, ModalResult::Retry}, {toolkit::mbNext, ModalResult::Next},
};

}  // namespace

ModalResult FirstButton(unsigned buttons) {
  for (const auto& [bit, result] : kButtons)
    if (buttons & bit) return result;
  return ModalResult::OK;
}

std::string AnswerText(ModalResult answer) {
  for (const auto& [bit, result] : kButtons)
    if (result == answer) return toolkit::ButtonCaption(bit);
  return toolkit::ButtonCaption(toolkit::mbCancel);  // a box closed without a button
}

}  // namespace engine
