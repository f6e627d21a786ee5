// Preparing a message text for the gateway: carrier of a number, ordinary
// parts with optional numbering, long messages, and the adverts that go on the
// end. Rules are the host's; a null rules record counts as empty rules.
// Texts are code page 936; lengths count UTF-16 code units, so a Chinese
// character counts 1.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "common/codes.h"
#include "veldar/host_records.h"

namespace veldar {

// Advert state of the message a send thread is preparing.
struct TSMSInfo {
    bool AddAdvert = false;  // the message asks for an advert; cleared when none fitted
    std::string AdvertText;  // the advert actually appended, code page 936
};

void ResetInfo(TSMSInfo& info);

// By the first three, then four characters of the number in the rules'
// prefix lists; Other when none holds them.
Carrier CarrierOf(const TSmsRules* rules, std::string_view number);

// Fills `parts` with the ordinary messages of `text` (at least one: an empty
// text is one empty part); may append an advert to the last part.
void SplitMessage(const TSmsRules* rules, std::vector<std::string>& parts, std::string_view text,
                  TSMSInfo& info);

// Number of gateway messages a long message of `text` is billed as.
int LongPartCount(const TSmsRules* rules, std::string_view text);

// `text` with an advert appended when the message asks for one and one fits
// beside the signature the gateway adds.
std::string AppendLongAdvert(const TSmsRules* rules, std::string_view text, TSMSInfo& info, int signLength);

// The first advert still valid today that fits into `room` characters; empty
// when none does.
std::u16string PickAdvert(const TAdvertCollection* adverts, int room);

}  // namespace veldar
