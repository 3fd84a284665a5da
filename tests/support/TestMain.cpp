// Every test process gets a sandbox of its own, so parallel tests never share
// settings or files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
    if (!std::getenv("BUS_SANDBOX")) {
        std::string tmpl = "/tmp/bus-test-XXXXXX";
        if (char* dir = mkdtemp(tmpl.data())) setenv("BUS_SANDBOX", dir, 1);
    }
    setenv("TZ", "Asia/Shanghai", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
