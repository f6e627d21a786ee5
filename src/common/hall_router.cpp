/*
 * Decides what an incoming message means for a sender who is inside a hall, a tree of nodes with
 * codes. RouteByHall looks up the sender's hall and node, then the codes offered there, and
 * compares them with the first word of the text. Depending on the match it sets the hall type and
 * may rewrite the text so that it begins with a code followed by a blank. The lookups are members
 * set up once in the constructor and run again for each message, and each step is reported to the
 * observer.
 */
#include "common/hall_router.h"

#include <cstdint>
#include <optional>
#include <vector>

#include "common/router_statements.h"
#include "common/string_mgr.h"
#include "os/ascii.h"

namespace veldar {
namespace {

using ado::BoundValue;

constexpr const char* kAnswer = "hall answer";

struct Candidate {
    std::string code, type;
};

// What the codes offered say to `answer`, read in their order: the answer
// itself, or else the first code it begins with. The rows after the answer
// are not read, nor the type of a code not kept.
struct Offer {
    bool answered = false;
    std::optional<Candidate> match;
};

// An exact match replaces an earlier prefix match and ends the reading. Among prefixes the first
// row wins, not the longest: for answer "123" and rows "1", "12" the match is "1", while answer
// "12" runs on to the exact row.
Offer ReadCandidates(ado::Query& q, const std::string& answer) {
    // a hall offers many codes: its columns by position, not looked up by name on every row
    constexpr int kCode = 0, kType = 1;
    Offer offer;
    std::string code;  // its buffer kept from row to row
    for (; !q.Eof(); q.Next()) {
        q.ReadField(kCode, code);
        os::TrimInPlace(code);
        os::MakeUpperAscii(code);
        // a hall without an exit or return code offers no empty code
        if (code.empty()) continue;
        offer.answered = code == answer;
        // The comparison with the answer has to come first, because the move empties `code`; the
        // next ReadField fills it again.
        if (offer.answered || (!offer.match && TStringMgr::StartsWith(answer, code)))
            offer.match = Candidate{std::move(code), q.FieldByIndex(kType).AsString()};
        if (offer.answered) break;
    }
    return offer;
}

// For a node without a parent, whose column is NULL.
std::int64_t IntOrZero(const ado::Field& f) {
    return f.IsNull() ? 0 : f.AsInt64();
}

}  // namespace

THallRouter::THallRouter(ado::Connection& connection, TLookupFailures* failures)
    : hallState_(connection, "hall state", router_sql::kHallState, failures),
      hallCutFlag_(connection, "hall cut flag", router_sql::kHallCutFlag, failures),
      rootCandidates_(connection, "root candidates", router_sql::kRootCandidates, failures),
      currentNode_(connection, "current node", router_sql::kCurrentNode, failures),
      nodeCandidates_(connection, "node candidates", router_sql::kNodeCandidates, failures) {}

// False means the text was empty or the sender is in no hall. Otherwise the result is true, even
// after a failed lookup, in which case `text` and `hallType` are left as they came in.
bool THallRouter::RouteByHall(const std::string& mobile, std::string& text, std::string& hallType,
                              TRouteObserver* observer) {
    if (text.empty()) return false;
    // Upper case to compare with the codes, which ReadCandidates also puts in upper case.
    const std::string first = os::UpperAscii(os::TrimView(TStringMgr::FirstItem(text, " ")));
    // Points at the lookup in progress so that the handler at the end can name the one that
    // failed; move it before each Run.
    TLookup* step = &hallState_;
    try {
        ado::Query& state = hallState_.Run(mobile);
        if (state.IsEmpty()) {
            Trail(observer, step->Name(), [] { return std::string("none: not inside a hall"); });
            return false;
        }
        const std::int64_t hall = state.FieldByName("l_hallid").AsInt64();
        const std::int64_t node = state.FieldByName("l_curnode").AsInt64();
        Trail(observer, step->Name(),
              [&] { return "hall " + std::to_string(hall) + ", node " + std::to_string(node); });

        std::string cut, nodeCode;
        bool isType2 = false;
        Offer offer;
        // A current node equal to the hall itself means the sender is at the root, where the cut
        // flag comes from a lookup of its own.
        if (node == hall) {
            step = &hallCutFlag_;
            ado::Query& flag = hallCutFlag_.Run({BoundValue::Int(hall)});
            if (!flag.IsEmpty()) cut = os::Trim(flag.FieldByName("c_cutdistinguish").AsString());
            step = &rootCandidates_;
            offer = ReadCandidates(
                rootCandidates_.Run({BoundValue::Int(hall), BoundValue::Int(hall), BoundValue::Int(hall),
                                     BoundValue::Int(hall), BoundValue::Int(hall), BoundValue::Int(hall)}),
                first);
            Trail(observer, hallCutFlag_.Name(), [&] { return "at the root, \"" + cut + "\""; });
        } else {
            step = &currentNode_;
            ado::Query& current = currentNode_.Run({BoundValue::Int(hall), BoundValue::Int(node)});
            std::int64_t parent = 0;  // a missing or inactive node offers its children only
            if (!current.IsEmpty()) {
                parent = IntOrZero(current.FieldByName("l_parent"));
                cut = os::Trim(current.FieldByName("c_cutdistinguish").AsString());
                isType2 = os::Trim(current.FieldByName("c_type").AsString()) == "2";
                nodeCode = current.FieldByName("c_taskcode").AsString();
            }
            Trail(observer, step->Name(), [&] {
                return current.IsEmpty() ? std::string("missing or inactive")
                                         : "node " + nodeCode + ", parent " + std::to_string(parent) +
                                               (isType2 ? ", type 2" : "") + ", cut flag \"" + cut + "\"";
            });
            step = &nodeCandidates_;
            // The values are bound by position, so their order must follow the parameters of
            // kNodeCandidates.
            offer = ReadCandidates(
                nodeCandidates_.Run({BoundValue::Int(hall), BoundValue::Int(hall), BoundValue::Int(hall),
                                     BoundValue::Int(node), BoundValue::Int(hall), BoundValue::Int(parent),
                                     BoundValue::Int(hall)}),
                first);
        }

        if (offer.answered) {
            // `match` is set whenever `answered` is, so it can be read without a test. The text
            // stays as it was sent.
            const Candidate& c = *offer.match;
            hallType = c.type;
            Trail(observer, kAnswer, [&] { return c.code + ", hall type " + c.type; });
            return true;
        }
        if (cut == "1" && offer.match) {
            const Candidate& c = *offer.match;
            hallType = c.type;
            // With code "A1", the text "a1hello x" becomes "A1 HELLO x": the rest of the first
            // word comes from the upper-case copy, while the later words keep their case.
            std::string rewritten = c.code + " " + first.substr(c.code.size());
            const std::vector<std::string> words = TStringMgr::SplitText(text, " ");
            for (std::size_t i = 1; i < words.size(); ++i) rewritten += " " + words[i];
            text = std::move(rewritten);
            Trail(observer, kAnswer, [&] { return c.code + " glued to the answer, hall type " + c.type; });
            return true;
        }
        if (isType2) {
            // Under node "M3" the text "hello" becomes "M3 hello". This needs an active current
            // node, since isType2 stays false at the root and for a missing node.
            text = nodeCode + " " + text;
            hallType = "2";
            Trail(observer, kAnswer, [&] { return "free input under node " + nodeCode + ", hall type 2"; });
        } else {
            hallType = "-2";
            Trail(observer, kAnswer, [] { return std::string("no code matches, hall type -2"); });
        }
    } catch (const ado::AdoError& e) {
        // The error ends here and goes only to the trail; every lookup comes before the first
        // change to `text` or `hallType`, so neither is left half done.
        TrailError(observer, step->Name(), e);
    }
    return true;
}

}  // namespace veldar
