// Sending a recording to a hall of fame (bloxen-hall) and what its answer says, in words.
#pragma once

#include <string>

namespace hall_client {

struct Answer {
    enum class Kind { Accepted, Refused, NotSent };
    Kind kind = Kind::NotSent;
    // Accepted: "12,300 points, rank 4 of the day" for each game, joined by "; ". Refused: the
    // hall's reason. Not sent: why not ("no network", "the hall is busy").
    std::string words;
};

// POSTs the recording to HALL/api/games (`name` for games that did not rank, "" for none)
// and waits for the answer: at most 10 seconds, the server's certificate verified. libcurl is
// loaded at the first call, not before.
Answer send(const std::string& hall, const std::string& recording, const std::string& name);

// The hall's answer: its HTTP status and body.
Answer read_answer(long status, const std::string& body);

// 12300 as "12,300".
std::string with_commas(long long n);

}  // namespace hall_client
