#pragma once
// The operator's services on loopback: one HTTP server per loopback address of the
// settings' host map (127.0.0.1 for the bus API and the other services, 127.0.0.2-4
// for the carrier mirrors), all serving the same handlers over one shared world.
// Every request is logged with the address it reached. Faults, time, data versions
// and refused addresses are set in-process or through control paths on any address
// (JSON bodies; never logged, never faulted):
//   POST /_sim/fault     {"key": "getnotices", "kind": "status", "status": 503,
//                         "delay": 0.5, "errcode": 10001, "msg": "", "body": "",
//                         "location": "", "size": 0, "sticky": false}
//                        kinds: see Fault::kindNamed
//   POST /_sim/reset     faults, log, versions, pinned time, refusals back to the start
//   GET  /_sim/requests  the request log as a JSON array
//   POST /_sim/time      {"now": 1715299200} pins the clock; {"now": null} unpins it (real
//                        time, or in tests the clock the world follows)
//   POST /_sim/version   {"dataset": "line"} bumps a data set's version
//   POST /_sim/linedata  {"line": "1", "citycode": "860515"} changes one line's data:
//                        raises its version only (citycode: the first city's when left out)
//   POST /_sim/store     {"version": "2.4.0"} the store's release ("" none)
//   POST /_sim/feedback  {"newReplies": 2}
//   POST /_sim/refuse    {"host": "mirrorCU", "refuse": true} stop or resume listening
//   /_sim/reports, /_sim/photos, /_sim/photofault: the report platform's (ReportOperations.h)
//   /_sim/feedback/reply: the feedback desk's (FeedbackOperations.h)
//   /_sim/notices, /_sim/ratings, /_sim/corrections: the community's (CommunityOperations.h)
//   /_sim/car/...: the car service's members, captchas, cars (CarServiceOperations.h)

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "sim/Call.h"
#include "sim/City.h"
#include "sim/Fault.h"
#include "sim/World.h"

namespace sim {

class FeedbackDesk;
class Community;
class CarService;
class ReportPlatform;

class Simulator {
public:
    explicit Simulator(uint64_t seed = City::kDefaultSeed);
    // Serves that city (with a city from a published timetable, say).
    explicit Simulator(City city);
    ~Simulator();  // stops
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // The port of the settings' host map, which the application expects.
    static int defaultPort();

    // Port 0 takes one free port for all addresses where it can, and a port of
    // their own for the others. A fixed port must be free on every address. False
    // when already running or when an address could not be bound (nothing listens then).
    bool start(int port = 0);
    // Releases held connections and waits for the servers' threads.
    void stop();
    bool isRunning() const;

    int port() const;                            // of 127.0.0.1
    std::vector<std::string> addresses() const;  // "127.0.0.1:PORT", ...
    // The address serving a host of the settings ("busApi", "mirrorCU"...), or a
    // host name itself; "" when the host map has none.
    std::string addressFor(std::string_view hostKey) const;
    // The host map with the ports actually bound: ("bus.sim.local:80", "127.0.0.1:PORT")...
    std::vector<std::pair<std::string, std::string>> hostMappings() const;

    // The requests served so far, oldest first; the control paths are not logged.
    std::vector<Call> requests() const;
    void clearRequests();

    // key: an operation ("getnotices"), a path ("/lookup") or "*" for every request.
    void setFault(std::string key, Fault fault);
    // Also ends the requests that timeout faults hold, without an answer, and lets
    // every request that a hold fault keeps go on to its answer.
    void clearFaults();
    // Lets the oldest `count` requests that hold faults keep (and those yet to come,
    // up to that count) go on to their answers.
    void releaseHeld(size_t count = 1);
    // Stops listening on the host's address, so connections to it are refused, or
    // listens there again. False for an unknown host.
    bool setRefusing(std::string_view hostKey, bool refusing);

    World& world();
    // The report platform's reports and photos (ReportOperations.h).
    ReportPlatform& reportPlatform();
    // The feedback conversations of the devices (FeedbackOperations.h).
    FeedbackDesk& feedbackDesk();
    // The notices' count, the ratings and the corrections (CommunityOperations.h).
    Community& community();
    // The car service's members, captchas, cars and reservations (CarServiceOperations.h).
    CarService& carService();
    const City& city() const;
    void setNow(double t);
    int64_t bumpVersion(std::string_view dataset);
    // Changes the data of the line of that name in that city: its new version, 0 when
    // the city has no such line.
    int64_t changeLine(std::string_view cityCode, std::string_view name);

    // Faults, log, refused addresses and the world as they were at the start.
    void reset();

    // Called after each logged request with the status sent (0: no answer).
    using Logger = std::function<void(const Call&, int status)>;
    void setLogger(Logger logger);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace sim
