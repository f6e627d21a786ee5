// Plain programs written directly on ODBC, the baselines of the benchmarks:
// a connection, a statement prepared and bound once, and the router's
// lookups in that form.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "ado/ado.h"
#include "common/router_statements.h"
#include "common/string_mgr.h"
#include "common/task_codes.h"
#include "os/ascii.h"

namespace veldar::bench {

// Warnings (SQL_SUCCESS_WITH_INFO) pass, and so does SQL_NO_DATA, which is the normal end of a
// fetch or of the results and also what an update or delete that touches no row may answer.
// Anything else throws with the first diagnostic record; the zeroed buffers keep the message well
// formed when there is none.
inline void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle, const char* what) {
    if (SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA) return;
    SQLCHAR state[6] = {0}, text[512] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    SQLGetDiagRec(type, handle, 1, state, &native, text, sizeof text, &len);
    throw std::runtime_error(std::string(what) + ": [" + reinterpret_cast<char*>(state) + "] " +
                             reinterpret_cast<char*>(text));
}

// Reads past every result left; at the end the cursor is closed already.
inline void DrainResults(SQLHSTMT stmt) {
    SQLRETURN rc;
    while ((rc = SQLMoreResults(stmt)) != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, stmt, "SQLMoreResults");
}

// Owns the environment and connection handles. Autocommit is left at ODBC's default, on, so each
// statement run here commits by itself. Statements made from Dbc() must be gone before this object
// is, which declaring them after it ensures.
class OdbcConnection {
  public:
    explicit OdbcConnection(const std::string& adoConnStr) {
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env_);
        // The ODBC version has to be set before a connection handle can be allocated from the
        // environment.
        SQLSetEnvAttr(env_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env_, &dbc_);
        std::string odbc = ado::ToOdbcConnectionString(adoConnStr);
        Check(SQLDriverConnect(dbc_, nullptr, reinterpret_cast<SQLCHAR*>(odbc.data()), SQL_NTS, nullptr, 0,
                               nullptr, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, dbc_, "SQLDriverConnect");
    }
    ~OdbcConnection() {
        // The order matters: a connection handle can be freed only once disconnected, and the
        // environment only after its connection.
        SQLDisconnect(dbc_);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc_);
        SQLFreeHandle(SQL_HANDLE_ENV, env_);
    }
    SQLHDBC Dbc() const { return dbc_; }

  private:
    SQLHENV env_ = nullptr;
    SQLHDBC dbc_ = nullptr;
};

// One statement prepared once, its parameters bound once to buffers that
// each execution refills.
class Prepared {
  public:
    // Parameters are numbered with the texts first and the integers after them, so the SQL must
    // have its markers in that order: 1 text and 2 integers bind as 1, 2 and 3.
    Prepared(SQLHDBC dbc, const std::string& sql, int texts, int integers) : call_(sql.starts_with("{call")) {
        Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
        Check(SQLPrepare(stmt_, reinterpret_cast<SQLCHAR*>(const_cast<char*>(sql.c_str())), SQL_NTS),
              SQL_HANDLE_STMT, stmt_, "SQLPrepare");
        // The vectors get their final size before binding, because the driver keeps the addresses
        // of their elements and reads them at each execution. A later resize would leave it with
        // dangling pointers.
        texts_.resize(static_cast<std::size_t>(texts));
        integers_.resize(static_cast<std::size_t>(integers));
        SQLUSMALLINT n = 0;
        for (TextParam& t : texts_)
            Check(SQLBindParameter(stmt_, ++n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, sizeof t.buffer, 0,
                                   t.buffer, sizeof t.buffer, &t.length),
                  SQL_HANDLE_STMT, stmt_, "SQLBindParameter");
        // No length indicator is given, so an integer parameter can't be sent as NULL.
        for (std::int64_t& v : integers_)
            Check(SQLBindParameter(stmt_, ++n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &v, 0,
                                   nullptr),
                  SQL_HANDLE_STMT, stmt_, "SQLBindParameter");
    }
    ~Prepared() { SQLFreeHandle(SQL_HANDLE_STMT, stmt_); }
    // A copy would share the statement handle, free it twice and leave the bindings pointing into
    // the other object's buffers.
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

    // Runs with the values given; the first row, when there is one, is fetched.
    bool Run(const std::string& text = {}) { return Run({text}, {}); }
    bool Run(const std::vector<std::string>& texts, const std::vector<std::int64_t>& integers) {
        // Callers may stop reading at the row they want, which leaves the cursor open, and
        // executing again over an open cursor is an error. SQL_CLOSE drops the pending rows but
        // keeps the preparation and the bindings; without an open cursor it does nothing.
        SQLFreeStmt(stmt_, SQL_CLOSE);
        Fill(texts, integers);
        Check(SQLExecute(stmt_), SQL_HANDLE_STMT, stmt_, "SQLExecute");
        return Next();
    }
    // Runs a statement that answers no rows. Nothing stays open after it, so
    // it needs no close; a call is read to its last result, where a failure
    // inside it would show.
    void Exec(const std::vector<std::string>& texts, const std::vector<std::int64_t>& integers) {
        Fill(texts, integers);
        Check(SQLExecute(stmt_), SQL_HANDLE_STMT, stmt_, "SQLExecute");
        if (call_) DrainResults(stmt_);
    }
    bool Next() {
        const SQLRETURN rc = SQLFetch(stmt_);
        Check(rc, SQL_HANDLE_STMT, stmt_, "SQLFetch");
        return rc != SQL_NO_DATA;
    }
    // NULL reads as an empty string. A value that doesn't fit is cut to the 1,023 bytes before the
    // terminator: the length then reported is the full one or SQL_NO_TOTAL, which is negative, so
    // the buffer is read up to its NUL instead.
    std::string Text(SQLUSMALLINT column) {
        char buffer[1024];
        SQLLEN length = 0;
        Check(SQLGetData(stmt_, column, SQL_C_CHAR, buffer, sizeof buffer, &length), SQL_HANDLE_STMT, stmt_,
              "SQLGetData");
        if (length == SQL_NULL_DATA) return {};
        return length >= 0 && length < static_cast<SQLLEN>(sizeof buffer)
                   ? std::string(buffer, static_cast<std::size_t>(length))
                   : std::string(buffer);
    }
    // NULL reads as 0, so a caller can't tell the two apart.
    std::int64_t Int(SQLUSMALLINT column) {
        std::int64_t v = 0;
        SQLLEN length = 0;
        Check(SQLGetData(stmt_, column, SQL_C_SBIGINT, &v, 0, &length), SQL_HANDLE_STMT, stmt_, "SQLGetData");
        return length == SQL_NULL_DATA ? 0 : v;
    }

  private:
    // The bound counts drive the loops, so the vectors must hold at least that many values; extra
    // ones are ignored. That is why Run() with its one default text also suits a statement without
    // parameters.
    void Fill(const std::vector<std::string>& texts, const std::vector<std::int64_t>& integers) {
        for (std::size_t i = 0; i < texts_.size(); ++i) {
            const std::string& text = texts[i];
            // cut, it would be another statement than the module's
            if (text.size() > sizeof texts_[i].buffer)
                throw std::length_error("a text parameter longer than its buffer");
            // No terminator is copied, since the length goes along with the buffer. A text of
            // exactly 256 bytes therefore still fits, and an empty one is sent as an empty string,
            // not as NULL.
            std::memcpy(texts_[i].buffer, text.data(), text.size());
            texts_[i].length = static_cast<SQLLEN>(text.size());
        }
        for (std::size_t i = 0; i < integers_.size(); ++i) integers_[i] = integers[i];
    }

    struct TextParam {
        char buffer[256];
        SQLLEN length = 0;
    };
    SQLHSTMT stmt_ = nullptr;
    const bool call_;
    std::vector<TextParam> texts_;
    std::vector<std::int64_t> integers_;
};

// The lookups the router makes for these four kinds of message, in its order.
class PlainRouter {
  public:
    // The two numbers are the text and integer markers of each statement and must agree with the
    // values its Run calls pass, for instance six integers for rootCandidates_.
    explicit PlainRouter(SQLHDBC dbc)
        : hallState_(dbc, router_sql::kHallState, 1, 0),
          taskByCode_(dbc, router_sql::kTaskByCode, 1, 0),
          taskValidation_(dbc, router_sql::kTaskValidation, 1, 0),
          taskValidationAnyType_(dbc, router_sql::kTaskValidationAnyType, 1, 0),
          hallTask_(dbc, router_sql::kHallTask, 1, 0),
          plainDummy_(dbc, router_sql::kPlainDummy, 1, 0),
          patternDummies_(dbc, router_sql::kPatternDummies, 0, 0),
          splitCandidates_(dbc, router_sql::kSplitCandidates, 0, 0),
          hallCutFlag_(dbc, router_sql::kHallCutFlag, 0, 1),
          rootCandidates_(dbc, router_sql::kRootCandidates, 0, 6),
          currentNode_(dbc, router_sql::kCurrentNode, 0, 2),
          nodeCandidates_(dbc, router_sql::kNodeCandidates, 0, 7) {}

    // The task code the message addresses.
    std::string Route(const std::string& mobile, const std::string& text) {
        // Without a space find gives npos and the whole text is taken; "T0001 a b" gives "T0001".
        const std::string first = text.substr(0, text.find(' '));
        // A subscriber with a hall state is answered from the hall alone; even an empty answer
        // doesn't fall through to the task lookups below.
        if (hallState_.Run(mobile)) return HallAnswer(first);
        std::string code = os::UpperAscii(first);
        if (!IsKnown(code)) code = Glued(code);
        if (taskValidation_.Run(code)) return code;
        if (hallTask_.Run(code)) return code;
        if (plainDummy_.Run(code)) return DummyTask(plainDummy_.Text(1));
        // The first matching pattern decides: when its task fails validation the result is empty,
        // and later patterns aren't tried.
        for (bool row = patternDummies_.Run({}, {}); row; row = patternDummies_.Next())
            if (patternDummies_.Int(1) == 1 &&
                TTaskCodes::MatchCodePattern(patternDummies_.Text(4), code, 1) == 1)
                return DummyTask(patternDummies_.Text(2));
        return code;
    }

  private:
    // At the hall's root its cut flag and the root's codes, at a node the
    // node and the codes offered there, as the router looks them up.
    std::string HallAnswer(const std::string& first) {
        // Reads the row that hallState_ has just fetched, so this may be called only after its Run
        // has answered true.
        const std::int64_t hall = hallState_.Int(1), node = hallState_.Int(2);
        const std::string answer = os::UpperAscii(first);
        Prepared* candidates = &nodeCandidates_;
        bool row = false;
        if (node == hall) {
            // The flag isn't read; the statement runs so that the loop makes the same lookups as
            // the router.
            hallCutFlag_.Run({}, {hall});
            candidates = &rootCandidates_;
            row = candidates->Run({}, {hall, hall, hall, hall, hall, hall});
        } else {
            // Column 2 is read only when a row came; otherwise the parent is passed as 0.
            const std::int64_t parent = currentNode_.Run({}, {hall, node}) ? currentNode_.Int(2) : 0;
            row = candidates->Run({}, {hall, hall, hall, node, hall, parent, hall});
        }
        // The comparison uses the upper-case form, but the code goes back as the subscriber typed
        // it.
        for (; row; row = candidates->Next())
            if (candidates->Text(1) == answer) return first;
        return {};
    }
    bool IsKnown(const std::string& code) {
        if (taskByCode_.Run(code)) return true;
        if (plainDummy_.Run(code) && taskByCode_.Run(plainDummy_.Text(1))) return true;
        return hallTask_.Run(code);
    }
    // Finds a code with its parameters stuck to it: "T0001AB" with a candidate "T0001" gives
    // "T0001". The first fitting candidate in the statement's row order wins, and without one the
    // code comes back unchanged. Empty candidates are skipped, as they would be a prefix of any
    // code.
    std::string Glued(const std::string& code) {
        for (bool row = splitCandidates_.Run({}, {}); row; row = splitCandidates_.Next()) {
            const std::string candidate = splitCandidates_.Text(1);
            if (!candidate.empty() && TStringMgr::StartsWith(code, candidate)) return candidate;
        }
        return code;
    }
    std::string DummyTask(const std::string& task) {
        return taskValidationAnyType_.Run(task) ? task : std::string();
    }

    // Each lookup has a statement of its own, so DummyTask can run one while Route is still on a
    // row of patternDummies_.
    Prepared hallState_, taskByCode_, taskValidation_, taskValidationAnyType_, hallTask_, plainDummy_,
        patternDummies_, splitCandidates_, hallCutFlag_, rootCandidates_, currentNode_, nodeCandidates_;
};

}  // namespace veldar::bench
