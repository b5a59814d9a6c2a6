#pragma once

#include <cstddef>
#include <string>

namespace quorvel {

/// How the messages of a made-up thread answer and what they say.
struct ThreadShape {
    /// The senders that the messages come from in turn.
    std::size_t senders = 7;
    /// The words each message says after "message mN says": "aN", "bN", and so on.
    std::size_t words = 2;
    /// Whether one message in four answers an earlier one, the one at half its number, rather than the one
    /// before it.
    bool branches = true;
    /// Whether every message says the same few words, so that every quote's words are held by the whole
    /// thread.
    bool same_words = false;
};

/// A thread of `messages` messages in markup, each but the first answering another and quoting what it
/// said, word for word.
inline std::string quoting_thread(std::size_t messages, const ThreadShape& shape = {})
{
    const auto said = [&](std::size_t message) {
        if (shape.same_words)
            return std::string("we said the same few words here again");
        const std::string n = std::to_string(message);
        std::string line = "message m" + n + " says";
        for (std::size_t word = 0; word < shape.words; ++word)
            line += " " + std::string(1, static_cast<char>('a' + word)) + n;
        return line;
    };
    std::string text = ":::thread\n\n";
    for (std::size_t message = 0; message < messages; ++message) {
        text += ":::message id=\"m" + std::to_string(message) + "\" from=\"p" +
                std::to_string(message % shape.senders) + "\"";
        if (message > 0) {
            const std::size_t answered = shape.branches && message % 4 == 0 ? message / 2 : message - 1;
            text += " in-reply-to=\"m" + std::to_string(answered) + "\"\n> " + said(answered) + "\n\n";
        } else {
            text += "\n";
        }
        text += said(message) + "\n:::\n\n";
    }
    return text + ":::\n";
}

}  // namespace quorvel
