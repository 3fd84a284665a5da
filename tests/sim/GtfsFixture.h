/*
 * Creates a temporary folder holding a complete GTFS feed for one test, in CSV or in JSON, and
 * deletes it when the object goes out of scope. The constructor writes every table from the shared
 * tables() map, passing each one through asJson when the format is Json. Tests then call write to
 * replace any one table with hand-made text and pass folder() to the loader. Copying is disabled
 * because each object owns its folder and removes it in its destructor.
 */
#pragma once
// A small published timetable written for the tests, as CSV files or as the JSON
// export of the same tables: two routes of a test agency in New York's time zone.
// Route A1 runs S1-S4 and back on weekdays (one stop without times, a trip after
// midnight, rows out of order, an express that lets riders off only at S4), route L1 is a loop S5-S6-S7-S5 at weekends; the
// weekday service stops and the weekend service runs on Memorial Day 2024, and the
// service EXTRA runs on 2024-06-01 only.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

class GtfsFixture {
public:
    enum Format { Csv, Json };

    explicit GtfsFixture(Format format) : format_(format) {
        // mkdtemp replaces the XXXXXX with unique characters and creates the folder, so parallel
        // fixtures do not collide.
        std::string pattern = (std::filesystem::temp_directory_path() / "gtfs-XXXXXX").string();
        folder_ = mkdtemp(pattern.data());
        for (const auto& [table, text] : tables()) write(table, format == Csv ? text : asJson(text));
    }
    // Errors while removing the folder are ignored, so a failed cleanup cannot throw out of the
    // destructor.
    ~GtfsFixture() {
        std::error_code ignored;
        std::filesystem::remove_all(folder_, ignored);
    }
    // A copy would remove the same folder twice and leave the original pointing at a deleted
    // folder.
    GtfsFixture(const GtfsFixture&) = delete;
    GtfsFixture& operator=(const GtfsFixture&) = delete;

    const std::filesystem::path& folder() const { return folder_; }
    // Replaces a table's file with that text, as it stands.
    void write(const std::string& table, const std::string& text) const {
        // Opening in binary mode writes the bytes exactly as given, so \r\n and malformed text
        // reach the loader unchanged. The file extension follows the fixture's format.
        std::ofstream(folder_ / (table + (format_ == Csv ? ".txt" : ".json")), std::ios::binary) << text;
    }

    // Built once on first use and shared by all fixtures. Its rows deliberately vary: calendar
    // ends lines with \r\n, A-out-0900 numbers its stop_sequence in steps of 10, and pickup and
    // drop-off fields are often empty.
    static const std::map<std::string, std::string>& tables() {
        static const std::map<std::string, std::string> t = {
            {"agency", "agency_id,agency_name,agency_url,agency_timezone\n"
                       "TT,Test Transit,http://example.com,America/New_York\n"},
            {"stops", "stop_id,stop_name,stop_lat,stop_lon\n"
                      "S1,First Av,  40.70,-73.80\n"
                      "S2,\"Main St, North\",40.71,-73.80\n"
                      "S3,Third Av,40.715,-73.80\n"
                      "S4,Terminal,40.72,-73.80\n"
                      "S5,Loop Sq,40.73,-73.79\n"
                      "S6,Park,40.735,-73.785\n"
                      "S7,Hill,40.73,-73.78\n"},
            {"routes", "route_id,agency_id,route_short_name,route_long_name,route_type\n"
                       "A,TT,A1,Avenue Line,3\n"
                       "L,TT,L1,\"Loop \"\"Round\"\" Line\",3\n"},
            {"calendar", "service_id,monday,tuesday,wednesday,thursday,friday,saturday,sunday,start_date,end_date\r\n"
                         "WK,1,1,1,1,1,0,0,20240101,20241231\r\n"
                         "WE,0,0,0,0,0,1,1,20240101,20241231\r\n"},
            {"calendar_dates", "service_id,date,exception_type\n"
                               "WK,20240527,2\n"
                               "WE,20240527,1\n"
                               "EXTRA,20240601,1\n"},
            {"shapes", "shape_id,shape_pt_lat,shape_pt_lon,shape_pt_sequence\n"
                       "SA,40.70,-73.80,1\n"
                       "SA,40.71,-73.80,3\n"
                       "SA,40.705,-73.801,2\n"
                       "SA,40.72,-73.80,5\n"
                       "SA,40.715,-73.80,4\n"},
            {"trips", "route_id,service_id,trip_id,trip_headsign,direction_id,shape_id\n"
                      "A,WK,A-out-0800,Terminal,0,SA\n"
                      "A,WK,A-out-0900,Terminal,0,SA\n"
                      "A,WK,A-back-0830,First Av,1,\n"
                      "A,WK,A-out-2450,Terminal,0,SA\n"
                      "A,WK,A-express-0830,Terminal,0,SA\n"
                      "L,WE,L-0900,Loop,,\n"},
            {"stop_times", "trip_id,arrival_time,departure_time,stop_id,stop_sequence,pickup_type,drop_off_type\n"
                           "A-out-0800,08:00:00,08:00:00,S1,1,,\n"
                           "A-out-0800,08:05:00,08:05:00,S2,2,,\n"
                           "A-out-0800,,,S3,3,,\n"
                           "A-out-0800,08:10:00,08:10:00,S4,4,,\n"
                           "A-out-0900,09:00:00,09:00:00,S1,10,0,0\n"
                           "A-out-0900,09:06:00,09:06:00,S2,20,0,0\n"
                           "A-out-0900,09:08:00,09:08:00,S3,30,0,0\n"
                           "A-out-0900,09:12:00,09:12:00,S4,40,0,0\n"
                           "A-back-0830,08:30:00,08:30:00,S4,1,,\n"
                           "A-back-0830,08:33:00,08:33:00,S3,2,,\n"
                           "A-back-0830,08:36:30,08:37:00,S2,3,,\n"
                           "A-back-0830,08:41:00,08:41:00,S1,4,,\n"
                           "A-out-2450,25:03:00,25:03:00,S3,3,,\n"
                           "A-out-2450,24:50:00,24:50:00,S1,1,,\n"
                           "A-out-2450,25:10:00,25:10:00,S4,4,,\n"
                           "A-out-2450,24:58:00,24:58:00,S2,2,,\n"
                           "A-express-0830,08:30:00,08:30:00,S1,1,0,1\n"
                           "A-express-0830,08:34:00,08:34:00,S2,2,0,1\n"
                           "A-express-0830,08:40:00,08:40:00,S4,3,1,0\n"
                           "L-0900,09:00:00,09:00:00,S5,1,,\n"
                           "L-0900,09:04:00,09:04:00,S6,2,,\n"
                           "L-0900,09:08:00,09:08:00,S7,3,,\n"
                           "L-0900,09:12:00,09:12:00,S5,4,,\n"},
        };
        return t;
    }

    // The CSV table as the JSON export writes it: one object a row, every value a string.
    static std::string asJson(const std::string& csv) {
        std::vector<std::vector<std::string>> rows;
        std::vector<std::string> row(1);
        bool quoted = false;
        // Parses the CSV: a doubled quote inside quotes is one literal quote, a single quote
        // toggles quoting, and commas and newlines split fields and rows only outside quotes.
        // Every \r is dropped.
        for (size_t i = 0; i < csv.size(); ++i) {
            char c = csv[i];
            // For example, the route field "Loop ""Round"" Line" becomes Loop "Round" Line.
            if (quoted && c == '"' && i + 1 < csv.size() && csv[i + 1] == '"') {
                row.back() += '"';
                ++i;
            } else if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && c == ',') {
                row.emplace_back();
            } else if (!quoted && c == '\n') {
                // A row is stored only when its newline is reached, so the last row needs a
                // trailing newline; every text in tables() has one.
                rows.push_back(row);
                row.assign(1, "");
            } else if (c != '\r') {
                row.back() += c;
            }
        }
        std::string json = "[\n";
        // Row 0 is the header and gives the keys. Each later row becomes one object with a string
        // value for each header column.
        for (size_t r = 1; r < rows.size(); ++r) {
            json += "{";
            for (size_t k = 0; k < rows[0].size(); ++k) {
                std::string value;
                // Only double quotes are escaped, which is all that the fixture's texts contain.
                for (char c : rows[r][k]) value += c == '"' ? std::string("\\\"") : std::string(1, c);
                json += (k ? "," : "") + ("\"" + rows[0][k] + "\":\"" + value + "\"");
            }
            // The last object gets no comma, because JSON allows no trailing comma in an array.
            json += r + 1 < rows.size() ? "},\n" : "}\n";
        }
        return json + "]\n";
    }

private:
    Format format_;
    std::filesystem::path folder_;
};

}  // namespace testing_support
