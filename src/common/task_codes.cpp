/*
 * Finds the task that the first word of a message stands for, by asking the platform database in a
 * fixed order of precedence. SplitLeadingCode leaves a word alone when IsKnownCode accepts it and
 * otherwise cuts a glued code off. ResolveTask tries a code as task, hall task, plain dummy code
 * and dummy pattern, the first hit ending the search. Where several lookups share a try block,
 * `step` points at the one in use, so that the catch block reports the one that failed.
 */
#include "common/task_codes.h"

#include <vector>

#include "common/router_statements.h"
#include "common/string_mgr.h"
#include "os/ascii.h"

namespace veldar {
namespace {

using ado::BoundValue;

std::string WordsFrom(const std::vector<std::string>& words, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < words.size(); ++i) out += " " + words[i];
    return out;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A word no table knows may hold a glued password: the trail gives its length only.
std::string Unshown(const std::string& word) {
    return "a word of " + std::to_string(word.size()) + " bytes";
}

// A trail byte of a Chinese character can look like a letter and pass, but its lead byte lies
// above the ASCII range and fails, which turns the whole code down.
bool IsAllowedInCode(char c) {
    return IsDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '#' || c == '*' || c == '-';
}

}  // namespace

TTaskCodes::TTaskCodes(ado::Connection& connection, TLookupFailures* failures)
    : taskByCode_(connection, "task by code", router_sql::kTaskByCode, failures),
      taskValidation_(connection, "task validation", router_sql::kTaskValidation, failures),
      taskValidationAnyType_(connection, "task validation, any type", router_sql::kTaskValidationAnyType,
                             failures),
      hallTask_(connection, "hall task", router_sql::kHallTask, failures),
      plainDummy_(connection, "plain dummy", router_sql::kPlainDummy, failures),
      patternDummies_(connection, "pattern dummies", router_sql::kPatternDummies, failures),
      accountCount_(connection, "account count", router_sql::kAccountCount, failures),
      splitCandidates_(connection, "split candidates", router_sql::kSplitCandidates, failures) {}

bool TTaskCodes::IsKnownCode(const std::string& word, TRouteObserver* observer) {
    std::string w = os::UpperAscii(word);
    TLookup* step = &taskByCode_;
    try {
        if (!taskByCode_.Run(w).IsEmpty()) {
            Trail(observer, taskByCode_.Name(), [&] { return w + " is a task code"; });
            return true;
        }
        step = &plainDummy_;
        ado::Query& dummy = plainDummy_.Run(w);
        if (!dummy.IsEmpty()) {
            // A dummy code counts only when the task it names is found too, so `w` changes from
            // the word to that task's code before taskByCode_ runs again.
            w = dummy.FieldByName("c_taskcode").AsString();
            step = &taskByCode_;
            if (!taskByCode_.Run(w).IsEmpty()) {
                Trail(observer, plainDummy_.Name(), [&] { return "a dummy code of task " + w; });
                return true;
            }
        }
        step = &hallTask_;
        if (!hallTask_.Run(w).IsEmpty()) {
            Trail(observer, hallTask_.Name(), [&] { return w + " is a hall task"; });
            return true;
        }
        Trail(observer, "known code", [&] { return Unshown(word) + " is no known code"; });
        return false;
    } catch (const ado::AdoError& e) {
        TrailError(observer, step->Name(), e);
        return false;
    }
}

std::string TTaskCodes::SplitLeadingCode(const std::string& text, TRouteObserver* observer) {
    // the words after the first are needed only where a code is cut off
    const std::string first = TStringMgr::FirstItem(text, " ");
    if (first.empty() || IsKnownCode(first, observer)) return text;
    // Upper case serves the comparison only. The rest of the word is cut from `first`, so a glued
    // password keeps its case.
    const std::string upperFirst = os::UpperAscii(first);
    try {
        ado::Query& q = splitCandidates_.Run();
        for (; !q.Eof(); q.Next()) {
            // the code's own bytes decide; lengthb counts the same bytes in the platform's code page
            const std::string code = os::UpperAscii(os::Trim(q.FieldByName("c_code").AsString()));
            // StartsWith also wants the code to end on a character boundary, so no double-byte
            // character is cut in half. The first row that fits wins, so the order of the rows
            // decides between a short and a longer code.
            if (code.empty() || code.size() > first.size() || !TStringMgr::StartsWith(upperFirst, code))
                continue;
            Trail(observer, splitCandidates_.Name(), [&] {
                return code + " glued to the text (task " + q.FieldByName("c_taskcode").AsString() + ")";
            });
            // With the candidate AB, "abSecret  x y" becomes "AB Secret x y": SplitText gives no
            // empty items between words, so runs of blanks there shrink to one.
            return code + " " + first.substr(code.size()) + WordsFrom(TStringMgr::SplitText(text, " "), 1);
        }
        Trail(observer, splitCandidates_.Name(), [] { return std::string("no code begins the first word"); });
    } catch (const ado::AdoError& e) {
        TrailError(observer, splitCandidates_.Name(), e);
    }
    return text;
}

TTaskResolution TTaskCodes::ResolveTask(const std::string& mobile, const std::string& code,
                                        std::string& hallType, TRouteObserver* observer) {
    TTaskResolution r;
    std::string c = os::UpperAscii(code);
    TLookup* step = &taskValidation_;
    std::string validate;
    try {
        ado::Query& task = taskValidation_.Run(c);
        if (!task.IsEmpty()) {
            validate = os::Trim(task.FieldByName("c_validate").AsString());
            Trail(observer, step->Name(), [&] { return "task " + c + ", validation \"" + validate + "\""; });
            r.NeedsAccount = AccountWordsFollow(validate, mobile, observer);
            return r;
        }
        step = &hallTask_;
        if (!hallTask_.Run(c).IsEmpty()) {
            Trail(observer, step->Name(), [&] { return c + " is a hall task: hall type -3"; });
            hallType = "-3";
            return r;
        }
        step = &plainDummy_;
        ado::Query& dummy = plainDummy_.Run(c);
        if (!dummy.IsEmpty()) {
            r.DummyFound = true;
            r.DummyCode = c;
            r.DummyParam = dummy.FieldByName("c_param").AsString();
            r.DummyTask = dummy.FieldByName("c_taskcode").AsString();
            Trail(observer, step->Name(), [&] {
                return c + " stands for task " + r.DummyTask + ", parameters \"" + r.DummyParam + "\"";
            });
        } else {
            step = &patternDummies_;
            ado::Query& patterns = patternDummies_.Run();
            for (; !patterns.Eof(); patterns.Next()) {
                const std::string pattern = os::Trim(patterns.FieldByName("c_dummycode").AsString());
                // An empty pattern must be skipped before the cut below: for a workflow task it
                // would shorten `c` to nothing, and no later row could match.
                if (pattern.empty()) continue;
                const int subtype = patterns.FieldByName("l_dummysubtype").AsInteger();
                // a workflow task's patterns name only the leading part; the cut code stays for later rows
                if (os::Trim(patterns.FieldByName("c_workflow").AsString()) == "1")
                    c = TStringMgr::LeftChars(c, TStringMgr::CharCount(pattern));
                // For a workflow row with pattern "A0" and a subtype other than 1, the code
                // "A7123" arrives here cut to "A7" and fits. The first row that fits ends the
                // loop, so the order of the rows matters.
                if (MatchCodePattern(pattern, c, subtype) != 1) continue;
                r.DummyFound = true;
                r.DummyCode = c;
                r.DummyParam = patterns.FieldByName("c_param").AsString();
                r.DummyTask = patterns.FieldByName("c_taskcode").AsString();
                Trail(observer, step->Name(), [&] {
                    return c + " fits pattern " + pattern + " (subtype " + std::to_string(subtype) +
                           ") of task " + r.DummyTask + ", parameters \"" + r.DummyParam + "\"";
                });
                break;
            }
            if (!r.DummyFound) {
                Trail(observer, step->Name(), [&] { return "nothing stands behind " + Unshown(c); });
                return r;
            }
        }
        step = &taskValidationAnyType_;
        ado::Query& dummyTask = taskValidationAnyType_.Run(os::UpperAscii(r.DummyTask));
        if (dummyTask.IsEmpty()) {
            Trail(observer, step->Name(),
                  [&] { return "no task " + r.DummyTask + ": the dummy code is dropped"; });
            // A fresh result drops the dummy fields filled above, so the router keeps the
            // message's own code as the task code.
            return TTaskResolution{};
        }
        validate = os::Trim(dummyTask.FieldByName("c_validate").AsString());
        Trail(observer, step->Name(),
              [&] { return "task " + r.DummyTask + ", validation \"" + validate + "\""; });
    } catch (const ado::AdoError& e) {
        // `r` may already carry the dummy code: when just the last lookup fails, the message still
        // goes to the dummy's task, but with NeedsAccount false.
        TrailError(observer, step->Name(), e);
        return r;
    }
    r.NeedsAccount = AccountWordsFollow(validate, mobile, observer);
    return r;
}

// Validation "1" asks for account words from everyone, "2" just from senders whose number has no
// account on record, and other values ask for none.
bool TTaskCodes::AccountWordsFollow(const std::string& validate, const std::string& mobile,
                                    TRouteObserver* observer) {
    if (validate == "1") return true;
    if (validate != "2") return false;
    // Accounts are counted for the bare number: "+86" and eleven digits leave the eleven digits.
    // At most one prefix is cut.
    std::string m = mobile;
    if (m.compare(0, 2, "86") == 0)
        m.erase(0, 2);
    else if (m.compare(0, 3, "+86") == 0)
        m.erase(0, 3);
    try {
        const std::int64_t accounts = accountCount_.Run(m).FieldByName("l_count").AsInt64();
        Trail(observer, accountCount_.Name(), [&] { return std::to_string(accounts) + " accounts of " + m; });
        return accounts < 1;
    } catch (const ado::AdoError& e) {
        TrailError(observer, accountCount_.Name(), e);
        return false;
    }
}

// The pattern "A01" fits the code "B7X": "A" lets every allowed character through, "0" wants the 7
// to be a digit and "1" wants the X not to be one.
int TTaskCodes::MatchCodePattern(const std::string& pattern, const std::string& code, int subtype) {
    if (os::Trim(code).empty()) return 0;
    std::string shape = pattern;
    if (subtype == 1) {
        if (code.size() != 15 && code.size() != 18) return 0;
        // The pattern given is ignored for identity numbers. A 15-digit number uses only the first
        // 15 zeros of this shape; in an 18-character one the closing "2" leaves the last place
        // open for the check character, which may be X.
        shape = "000000000000000002";
    } else if (code.size() != pattern.size()) {
        return 0;
    }
    for (std::size_t i = 0; i < code.size(); ++i) {
        const char ch = code[i];
        if (!IsAllowedInCode(ch)) return 0;
        if (shape[i] == '0' && !IsDigit(ch)) return 0;
        if (shape[i] == '1' && IsDigit(ch)) return 0;
    }
    if (subtype == 1 && code.size() == 18) return CheckIdNumber(code) ? 1 : 0;
    return 1;
}

bool TTaskCodes::CheckIdNumber(const std::string& text) {
    if (text.size() < 18) return false;
    int sum = 0;
    int weight = 1;  // 2^(18 - i) mod 11, from position 17 down to 1
    // Doubling from the right gives position 17 the weight 2, position 16 the weight 4 and
    // position 1 the weight 7. For sixteen zeros and a 1 the sum is 2, and entry 2 of the table
    // asks for "X".
    for (int i = 16; i >= 0; --i) {
        weight = weight * 2 % 11;
        if (IsDigit(text[i])) sum += (text[i] - '0') * weight;
    }
    return text[17] == "10X98765432"[sum % 11];
}

}  // namespace veldar
