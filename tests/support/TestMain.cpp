// Every test process gets a sandbox of its own, so parallel tests never share
// settings or files, and the city's time zone whatever the caller's environment says:
// dates are shown in local time and the tests' expectations are written for that zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>

int main(int argc, char** argv) {
    std::string ownSandbox;
    if (!std::getenv("BUS_SANDBOX")) {
        std::string tmpl = "/tmp/bus-test-XXXXXX";
        if (char* dir = mkdtemp(tmpl.data())) {
            ownSandbox = dir;
            setenv("BUS_SANDBOX", dir, 1);
        }
    }
    setenv("TZ", "Asia/Shanghai", 1);
    tzset();
    ::testing::InitGoogleTest(&argc, argv);
    int status = RUN_ALL_TESTS();
    if (!ownSandbox.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(ownSandbox, ec);
    }
    return status;
}
