// A stored procedure called through "{call name(?, ...)}", prepared once for
// as long as its name and parameter count stay the same.
#include "ado/internal.h"
#include "os/ascii.h"

namespace veldar::ado {

// Builds the call text for a procedure, executes it with the bound parameters on the data set's
// statement, and collects what the procedure hands back. The Create and Set methods fill the
// binder's slots; then either ExecProc runs the call and gathers the output values, or Open runs
// it and walks its first result set. `outputs` runs parallel to the slots, so outputs[i] belongs
// to slot i, and ParamByName relies on that. CallParameters serves callers that repeat one
// parameter list: Start, one Make call per parameter, then Finish.
struct StoredProc::Impl {
    std::string name;
    detail::Binder binder;
    std::vector<std::optional<std::string>> outputs;  // per parameter, after ExecProc

    // built again only when the name or the parameter count changed
    const detail::StatementText& CallText() {
        // The test for empty text covers a first call with an empty name and no parameters, where
        // the two comparisons alone would find nothing changed. Name "p" with two parameters gives
        // "{call p(?, ?)}", with none "{call p()}".
        if (callName != name || callCount != binder.count || callText.text.empty()) {
            std::string text = "{call " + name + "(";
            for (size_t i = 0; i < binder.count; ++i) text += i ? ", ?" : "?";
            text += ")}";
            callText.Set(text);
            callName = name;
            callCount = binder.count;
        }
        return callText;
    }

  private:
    detail::StatementText callText;
    std::string callName;
    size_t callCount = 0;
};

StoredProc::StoredProc(Connection& connection, std::string procName)
    : DataSet(connection), impl_(std::make_unique<Impl>()) {
    impl_->name = std::move(procName);
    rows_->statement.procedure = true;
}
StoredProc::~StoredProc() = default;

// The parameters stay as they are; a procedure that takes others needs ClearParameters as well.
// CallText notices the new name at the next execution.
void StoredProc::SetProcName(std::string_view name) {
    Close();
    if (impl_->name != name) impl_->name.assign(name);
}
const std::string& StoredProc::ProcName() const {
    return impl_->name;
}
// The outputs go too, because their indexes mean nothing once the slots are gone.
void StoredProc::ClearParameters() {
    impl_->binder.Clear();
    impl_->outputs.clear();
}

void StoredProc::CreateParameter(std::string_view name, DataType type, Direction direction, int size,
                                 const BoundValue& value) {
    impl_->binder.Put(name, direction, size, [&](detail::Slot& s) { s.Assign(value, type); });
}

void StoredProc::CreateParameter(std::string_view name, DataType type, Direction direction, int size,
                                 std::string_view text) {
    impl_->binder.Put(name, direction, size,
                      [&](detail::Slot& s) { s.AssignText(text, DataType::String, type); });
}

void StoredProc::SetParameter(std::size_t index, std::string_view text) {
    detail::Slot& s = impl_->binder.At(index);
    s.AssignText(text, DataType::String, s.type);
}

void StoredProc::SetParameter(std::size_t index, std::int64_t value) {
    detail::Slot& s = impl_->binder.At(index);
    s.AssignInteger(value, s.type);
}

std::size_t StoredProc::ParameterCount() const {
    return impl_->binder.count;
}

void CallParameters::Start() {
    // Only a round that follows a completed one keeps the existing parameters; otherwise the list
    // is built from nothing.
    making_ = !made_;
    if (making_) proc_.ClearParameters();
    next_ = 0;
}

void CallParameters::MakeText(std::string_view name, int size, std::string_view value) {
    proc_.CreateParameter(name, DataType::String, Direction::Input, size, value);
    ++next_;
}

void CallParameters::MakeInteger(std::string_view name, int size, std::int64_t value) {
    proc_.CreateParameter(name, DataType::Integer, Direction::Input, size, BoundValue::Int(value));
    ++next_;
}

void CallParameters::Finish() {
    // Catches a round that made fewer or more parameters than the binder holds, say two calls
    // against three slots. Resetting made_ makes the next Start clear the list.
    if (next_ != proc_.ParameterCount()) {
        made_ = false;
        throw AdoError("07009", "the call came with " + std::to_string(next_) + " parameters, made with " +
                                    std::to_string(proc_.ParameterCount()));
    }
    made_ = true;
}

void StoredProc::ExecProc() {
    detail::Statement& st = rows_->statement;
    detail::Binder& binder = impl_->binder;
    st.Execute(impl_->CallText(), binder);
    std::vector<std::optional<std::string>>& outputs = impl_->outputs;
    outputs.clear();
    try {
        if (!binder.HasOutputs()) {
            st.DrainResults();  // a failure inside the call can come with a later result
            return;
        }
        outputs.assign(binder.count, std::nullopt);
        std::vector<bool> seen(binder.count, false);
        // result sets of the procedure: a driver that keeps output parameters
        // out of the bound buffers hands them over here under their own names
        SQLSMALLINT columns = st.FirstResultSet();
        st.Unbind();
        std::string value;
        while (columns > 0) {
            // One fetch per result set: only its first row is searched for output values, and an
            // empty set is passed over.
            const SQLRETURN rc = SQLFetch(st.handle);
            if (rc != SQL_NO_DATA && !detail::Ok(rc)) st.Fail("SQLFetch");
            for (SQLUSMALLINT k = 1; rc != SQL_NO_DATA && k <= columns; ++k) {
                const std::string name = detail::ColumnName(st, k);
                for (size_t i = 0; i < binder.count; ++i) {
                    const detail::Slot& s = binder.slots[i];
                    // Skipping slots already seen lets two outputs of the same name take two
                    // columns in turn.
                    if (s.direction != Direction::Output || seen[i] || !os::SameAscii(name, s.name)) continue;
                    if (detail::ReadText(st, k, value)) outputs[i] = value;
                    // Marked even when ReadText yields no value, so the parameter stays null and
                    // is not filled from its bound buffer below.
                    seen[i] = true;
                    break;
                }
            }
            columns = st.NextResultSet();
        }
        // Has to come after the result sets: ODBC guarantees bound output buffers only once all
        // results have been processed.
        for (size_t i = 0; i < binder.count; ++i) {
            const detail::Slot& s = binder.slots[i];
            if (s.direction == Direction::Output && !seen[i]) outputs[i] = s.OutputText();
        }
    } catch (const AdoError&) {
        st.Free();
        throw;
    }
    st.CloseCursor();
}

void StoredProc::Open() {
    detail::Statement& st = rows_->statement;
    st.Execute(impl_->CallText(), impl_->binder);
    st.Walk(rows_->cursor, st.FirstResultSet());
}

// Matches names without regard to ASCII case, first slot first. An input gives back its bound
// value as text, an output what the last ExecProc gathered.
Field StoredProc::ParamByName(const std::string& name) const {
    const detail::Binder& binder = impl_->binder;
    for (size_t i = 0; i < binder.count; ++i) {
        const detail::Slot& s = binder.slots[i];
        if (!os::SameAscii(s.name, name)) continue;
        if (s.direction == Direction::Input) {
            if (s.null) return Field(std::nullopt);
            return Field(s.type == DataType::Integer ? std::to_string(s.integer) : s.text);
        }
        // Before ExecProc has run, `outputs` is shorter than the slot list, and the output reads
        // as null.
        if (i < impl_->outputs.size()) return Field(impl_->outputs[i]);
        return Field(std::nullopt);
    }
    throw AdoError("07009", "parameter \"" + name + "\" not found");
}

std::string StoredProc::Describe() const {
    return impl_->CallText().text + impl_->binder.Describe();
}

}  // namespace veldar::ado
