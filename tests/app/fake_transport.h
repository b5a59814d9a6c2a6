#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "app/fetch/fetch_jobs.h"

namespace quorvel::test {

/// Serves pages of markup on the fetch threads until the end of the scope, as a network client would. An
/// address it does not know gets "HTTP 404" and no page. While held, every fetch waits for `release`.
class FakeTransport {
public:
    FakeTransport();
    ~FakeTransport();
    FakeTransport(const FakeTransport&) = delete;
    FakeTransport& operator=(const FakeTransport&) = delete;

    /// A page with this markup at this address. Status 0 is a success.
    void serve(const std::string& address, std::string markup, int status = 0);
    /// Gives the page that `serve` set up a title that markup cannot spell.
    void retitle(const std::string& address, std::string title);
    /// Asks for input of this kind at this address, instead of sending a page.
    void ask(const std::string& address, int kind, std::string prompt);
    /// Bytes that a download of this address saves as a file.
    void serve_file(const std::string& address, std::string bytes);

    void hold();
    void release();

    /// How many fetches of the address have reached the transport.
    int requests(const std::string& address) const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace quorvel::test
