// What every binding tells the user when an accepted setting cannot be
// stored: one warning through the host's own Message service, in the
// host's language, naming where the setting is kept and why, its last item
// the OK button.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/common/message_call.h"
#include "tests/language_texts.h"

namespace not_stored {

enum class Reason { NotOpened, NotWritten };

// `calls` is every Message call the host saw, `toUtf8` turns the host's
// texts into UTF-8, `place` names where the setting is kept and `why` the
// reason (each empty for none), `messages` are the language's texts.
template <class Text, class ToUtf8>
void ExpectToldOnce(const std::vector<standin::MessageCall<Text>>& calls, Reason reason,
                    const std::string& place, const std::string& why, ToUtf8 toUtf8,
                    const std::vector<std::string>& messages = language_texts::kEnglish) {
  ASSERT_EQ(calls.size(), 1u) << "one warning";
  const standin::MessageCall<Text>& call = calls[0];
  EXPECT_EQ(call.flags, 1u) << "FMSG_WARNING, and the module's own button";
  EXPECT_EQ(toUtf8(call.helpTopic), "<null>");
  EXPECT_EQ(call.buttons, 1);
  const std::vector<std::string>& text = messages;
  std::vector<std::string> expected{text[0], text[4], text[reason == Reason::NotOpened ? 5 : 6]};
  if (!place.empty()) expected.push_back(place);
  if (!why.empty()) expected.push_back(why);
  expected.push_back(text[7]);
  expected.push_back(text[2]);
  std::vector<std::string> items;
  for (const Text& item : call.items) items.push_back(toUtf8(item));
  EXPECT_EQ(items, expected);
}

}  // namespace not_stored
