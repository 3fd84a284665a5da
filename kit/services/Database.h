#pragma once
// A connection to an SQLite database file: statements with bound "?" parameters,
// query rows as dictionaries of column name to value (integers as 64-bit integers,
// reals as doubles, texts as texts, NULL as null, blobs as texts), transactions, an
// optional cache of prepared statements. Failures are results (false, no rows) with
// the message kept in lastErrorMessage() and, while logging is on, written to stderr.
// One thread at a time; DatabaseQueue shares a file between threads.

#include <map>
#include <string>
#include <vector>

#include "kit/foundation/Value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kit::services {

class Database {
public:
    Database() = default;
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Opens (creating when missing) the file; closes an earlier one first.
    bool open(const std::string& path);
    void close();
    bool isOpen() const { return db_ != nullptr; }
    const std::string& path() const { return path_; }

    // Statements that return no rows. Arrays and dictionaries are bound as JSON text.
    bool executeUpdate(const std::string& sql, const std::vector<Value>& arguments = {});
    std::vector<Value> executeQuery(const std::string& sql, const std::vector<Value>& arguments = {});

    // What a check of the open file found: Damaged when it is not a database or its
    // pages do not hold together (every later statement would fail on it); Unknown
    // when it could not be checked now (locked by another connection, unreadable).
    enum class Integrity { Intact, Damaged, Unknown };
    Integrity checkIntegrity();

    bool beginTransaction();  // exclusive: other connections wait until it ends
    bool commit();
    bool rollback();
    bool isInTransaction() const;

    // SQLite's code and message of the last call; 0 and "not an error" after a success.
    int lastErrorCode() const { return lastErrorCode_; }
    const std::string& lastErrorMessage() const { return lastErrorMessage_; }
    bool hadError() const { return lastErrorCode_ != 0; }

    // How long a statement waits for another connection's lock before it fails.
    void setBusyRetryTimeout(double seconds);
    double busyRetryTimeout() const { return busyRetryTimeout_; }
    bool logsErrors() const { return logsErrors_; }
    void setLogsErrors(bool logs) { logsErrors_ = logs; }
    bool shouldCacheStatements() const { return shouldCacheStatements_; }
    void setShouldCacheStatements(bool cache);

private:
    // Prepared and bound, or nullptr after recording the error. Ends with finishStatement.
    sqlite3_stmt* prepare(const std::string& sql, const std::vector<Value>& arguments);
    void finishStatement(sqlite3_stmt* statement);
    void clearStatementCache();
    bool fail(int code, const std::string& message, const std::string& sql);
    void succeed();

    sqlite3* db_ = nullptr;
    std::string path_;
    std::map<std::string, sqlite3_stmt*> cachedStatements_;
    int lastErrorCode_ = 0;
    std::string lastErrorMessage_ = "not an error";
    double busyRetryTimeout_ = 0;
    bool logsErrors_ = true;
    bool shouldCacheStatements_ = false;
};

}  // namespace kit::services
