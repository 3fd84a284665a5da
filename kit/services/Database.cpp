/*
 * Wraps one SQLite connection. prepare turns SQL text and a list of Values into a bound statement,
 * taken from a cache keyed by the exact text when caching is on; executeUpdate and executeQuery
 * step it and hand it back through finishStatement. Every operation leaves its outcome in the last
 * error code and message, through fail or succeed, so a caller can tell an empty result from a
 * failure. Integrity checks and transactions are plain statements run through the same path.
 */
#include "kit/services/Database.h"

#include <sqlite3.h>

#include <cstdio>

#include "kit/foundation/Paths.h"

namespace kit::services {

Database::~Database() { close(); }

bool Database::open(const std::string& path) {
    close();
    path_ = path;
    // SQLite would follow a linked folder out of the sandbox.
    if (paths::leadsOutOfSandbox(paths::join(path, "..")))
        return fail(SQLITE_CANTOPEN, "a link on the way leads out of the sandbox", "open " + path);
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        // A handle comes back even on failure, with the message in it.
        const std::string message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
        sqlite3_close(db);
        return fail(rc, message, "open " + path);
    }
    db_ = db;
    // A timeout set before open is applied to the new handle here.
    setBusyRetryTimeout(busyRetryTimeout_);
    succeed();
    return true;
}

void Database::close() {
    if (!db_) return;
    // Statements are finalized first, because sqlite3_close will not close a connection that still
    // has unfinalized ones.
    clearStatementCache();
    sqlite3_close(db_);
    db_ = nullptr;
}

void Database::setBusyRetryTimeout(double seconds) {
    busyRetryTimeout_ = seconds;
    // Seconds become whole milliseconds: 2.5 gives 2500, and anything under 0.001 gives 0, which
    // turns the busy handler off.
    if (db_) sqlite3_busy_timeout(db_, int(seconds * 1000));
}

void Database::setShouldCacheStatements(bool cache) {
    shouldCacheStatements_ = cache;
    // Turning caching off finalizes every kept statement; turning it on caches statements from the
    // next prepare onward.
    if (!cache) clearStatementCache();
}

void Database::clearStatementCache() {
    for (auto& [sql, statement] : cachedStatements_) sqlite3_finalize(statement);
    cachedStatements_.clear();
}

// Always returns false, so failing paths can return its result.
bool Database::fail(int code, const std::string& message, const std::string& sql) {
    lastErrorCode_ = code;
    lastErrorMessage_ = message;
    if (logsErrors_)
        std::fprintf(stderr, "DB Error: %d \"%s\"\nDB Query: %s\nDB Path: %s\n", code, message.c_str(), sql.c_str(),
                     path_.c_str());
    return false;
}

void Database::succeed() {
    lastErrorCode_ = SQLITE_OK;
    lastErrorMessage_ = "not an error";
}

sqlite3_stmt* Database::prepare(const std::string& sql, const std::vector<Value>& arguments) {
    if (!db_) {
        fail(SQLITE_MISUSE, "the database is not open", sql);
        return nullptr;
    }
    sqlite3_stmt* statement = nullptr;
    // A cached statement is reset and its bindings cleared so nothing from its last run carries
    // over; the lookup only counts when caching is on.
    if (auto cached = cachedStatements_.find(sql); shouldCacheStatements_ && cached != cachedStatements_.end()) {
        statement = cached->second;
        sqlite3_reset(statement);
        sqlite3_clear_bindings(statement);
    } else {
        const int rc = sqlite3_prepare_v2(db_, sql.c_str(), int(sql.size()), &statement, nullptr);
        // Text holding only blanks or comments prepares with SQLITE_OK but gives a null statement.
        // Only the first statement of the text is prepared, and any after it are ignored.
        if (rc != SQLITE_OK || !statement) {
            if (rc != SQLITE_OK) fail(rc, sqlite3_errmsg(db_), sql);
            else fail(SQLITE_MISUSE, "no statement in the text", sql);
            return nullptr;
        }
        if (shouldCacheStatements_) cachedStatements_[sql] = statement;
    }

    const int expected = sqlite3_bind_parameter_count(statement);
    // A count mismatch is an error: "SELECT ?" with two values fails with SQLITE_RANGE, and the
    // statement goes back through finishStatement.
    if (expected != int(arguments.size())) {
        finishStatement(statement);
        fail(SQLITE_RANGE,
             "the statement has " + std::to_string(expected) + " parameters, " + std::to_string(arguments.size()) +
                 " values were given",
             sql);
        return nullptr;
    }
    // SQLite numbers parameters from 1, hence i + 1.
    for (int i = 0; i < expected; ++i) {
        const Value& v = arguments[size_t(i)];
        int rc = SQLITE_OK;
        switch (v.type()) {
            case Value::Type::Null: rc = sqlite3_bind_null(statement, i + 1); break;
            case Value::Type::Bool:
            case Value::Type::Int: rc = sqlite3_bind_int64(statement, i + 1, v.asInt64()); break;
            case Value::Type::Double: rc = sqlite3_bind_double(statement, i + 1, v.asDouble()); break;
            case Value::Type::String:
                // SQLITE_TRANSIENT makes SQLite copy the bytes, which the JSON string below needs
                // because it dies at the end of its case.
                rc = sqlite3_bind_text(statement, i + 1, v.asString().data(), int(v.asString().size()),
                                       SQLITE_TRANSIENT);
                break;
            case Value::Type::Array:
            case Value::Type::Dictionary: {
                // Arrays and dictionaries are stored as their JSON text.
                const std::string json = v.toJSON();
                rc = sqlite3_bind_text(statement, i + 1, json.data(), int(json.size()), SQLITE_TRANSIENT);
                break;
            }
        }
        if (rc != SQLITE_OK) {
            fail(rc, sqlite3_errmsg(db_), sql);
            finishStatement(statement);
            return nullptr;
        }
    }
    return statement;
}

void Database::finishStatement(sqlite3_stmt* statement) {
    if (shouldCacheStatements_) sqlite3_reset(statement);
    else sqlite3_finalize(statement);
}

bool Database::executeUpdate(const std::string& sql, const std::vector<Value>& arguments) {
    sqlite3_stmt* statement = prepare(sql, arguments);
    if (!statement) return false;
    // Rows some statements give back on the way (a pragma's answer) are passed over.
    int rc;
    do rc = sqlite3_step(statement);
    while (rc == SQLITE_ROW);
    // The message is read before finishStatement, whose reset or finalize can change what
    // sqlite3_errmsg reports.
    const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
    finishStatement(statement);
    if (rc != SQLITE_DONE) return fail(rc, message, sql);
    succeed();
    return true;
}

std::vector<Value> Database::executeQuery(const std::string& sql, const std::vector<Value>& arguments) {
    sqlite3_stmt* statement = prepare(sql, arguments);
    // An empty vector comes back both for no rows and for a failure; hadError tells them apart.
    if (!statement) return {};
    std::vector<Value> rows;
    const int columns = sqlite3_column_count(statement);
    int rc;
    while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
        // Each row becomes a dictionary keyed by column name. Integers and floats keep their type,
        // a null leaves the Value as default-made, and texts and blobs become strings of their
        // exact byte length.
        Dictionary row;
        row.reserve(size_t(columns));
        for (int c = 0; c < columns; ++c) {
            Value value;
            switch (sqlite3_column_type(statement, c)) {
                case SQLITE_INTEGER: value = Value(int64_t(sqlite3_column_int64(statement, c))); break;
                case SQLITE_FLOAT: value = Value(sqlite3_column_double(statement, c)); break;
                case SQLITE_NULL: break;
                default: {
                    // Texts and blobs; ask for the bytes after the pointer, as SQLite requires.
                    const auto* bytes = static_cast<const char*>(sqlite3_column_blob(statement, c));
                    value = Value(std::string(bytes ? bytes : "", size_t(sqlite3_column_bytes(statement, c))));
                }
            }
            row.set(sqlite3_column_name(statement, c), std::move(value));
        }
        rows.emplace_back(std::move(row));
    }
    const std::string message = rc == SQLITE_DONE ? std::string() : sqlite3_errmsg(db_);
    finishStatement(statement);
    if (rc != SQLITE_DONE) {
        fail(rc, message, sql);
        return {};
    }
    succeed();
    return rows;
}

Database::Integrity Database::checkIntegrity() {
    // Reads every page, without the index cross-checks of a full integrity check.
    const std::vector<Value> rows = executeQuery("PRAGMA quick_check");
    // The mask keeps the primary code of an extended one, so any variant of SQLITE_CORRUPT counts
    // as damage.
    const int primary = lastErrorCode_ & 0xff;
    if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT) return Integrity::Damaged;
    if (hadError()) return Integrity::Unknown;
    // A sound file gives a single row whose quick_check column reads "ok"; anything else lists
    // problems.
    const bool ok = rows.size() == 1 && rows[0]["quick_check"].asString() == "ok";
    return ok ? Integrity::Intact : Integrity::Damaged;
}

// EXCLUSIVE takes the write lock at once rather than at the first write.
bool Database::beginTransaction() { return executeUpdate("BEGIN EXCLUSIVE TRANSACTION"); }
bool Database::commit() { return executeUpdate("COMMIT TRANSACTION"); }
bool Database::rollback() { return executeUpdate("ROLLBACK TRANSACTION"); }
// SQLite turns autocommit off exactly while a transaction is open; without a connection this is
// false.
bool Database::isInTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

}  // namespace kit::services
