#pragma once
// The local store of a city's bus lines and stations: one SQLite file under the
// documents folder that the bus models read, with plain SQL and the server's
// incremental update. The application creates no tables: the file is expected with
// `stations`, `lines`, `lines_stations` and `infos` (the data's version under
// 'lastdate'). Every operation but deleteAllData runs on one serial database queue,
// synchronously for the caller. A damaged file is set aside when the store opens, and
// the store starts as on a fresh install.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kit/foundation/Object.h"
#include "kit/foundation/Value.h"
#include "kit/services/Database.h"
#include "kit/services/DatabaseQueue.h"

class Db : public kit::Object {
    KIT_OBJECT;

public:
    static std::shared_ptr<Db> sharedDb();
    // "<documents>/qvpm.shenzhen"
    static std::string filePath();

protected:
    // Opens the file, first moving it aside when it is not a database or its pages do
    // not hold together: such a file fails every update for good. A file that only
    // cannot be checked now (locked, unreadable) is left as it is.
    explicit Db(const std::string& path = filePath());

public:
    ~Db() override;

    // Every row in order as a dictionary of column name to value; empty on failure.
    kit::Array selectFromSQL(const std::string& sql);
    // Runs the texts among the statements in order, each on its own; always true.
    bool updateFromSQL(const kit::Array& statements);

    // Applies the server's update {"lastmodified", "stations", "lines"} in one
    // transaction, the new version included, so a failed update leaves the old
    // version and is fetched again. Without arrays under both "stations" and "lines"
    // nothing happens and the block is not called; otherwise the block runs once,
    // after the commit or the rollback.
    void updateAllData(const kit::Value& update, std::function<void()> block);
    void updateAllData(const kit::Value& update);
    // Each dictionary as a station (positions in degrees), then each as a line with
    // its "stations" entries, by replacing inserts outside a transaction.
    void updateData(const kit::Array& collection);

    // The version of the stored data; "0" when there is none.
    std::string getLastModified();
    void setLastModified(const std::string& version);

    bool deleteAllData();
    // Nothing writes rows through these; they succeed without writing.
    bool insertDataFromDictionary(std::string_view table, const kit::Value& data);
    bool updateDataFromDictionary(std::string_view table, const kit::Value& data);

private:
    kit::services::Database db_;
    std::unique_ptr<kit::services::DatabaseQueue> queue_;
};
