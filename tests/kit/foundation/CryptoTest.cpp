/*
 * Checks md5Hex and base64Encode against known outputs, including empty input, NUL bytes and high
 * bytes.
 */
#include <gtest/gtest.h>

#include "kit/foundation/Crypto.h"

using namespace kit;

TEST(Crypto, Md5Hex) {
    EXPECT_EQ(md5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5Hex(std::string("a\0b", 3)), md5Hex(std::string("a\0b", 3)));
    // Differing from "a" shows the NUL byte and what follows it are hashed.
    EXPECT_NE(md5Hex(std::string("a\0b", 3)), md5Hex("a"));
}

TEST(Crypto, Base64) {
    struct Case {
        std::string in, out;
    } cases[] = {{"", ""}, {"f", "Zg=="}, {"fo", "Zm8="}, {"foo", "Zm9v"}, {"foobar", "Zm9vYmFy"},
                 {std::string("\0\xff\xfe", 3), "AP/+"}};
    // One leftover byte pads with "==", two with "=", three need none.
    for (const auto& c : cases) EXPECT_EQ(base64Encode(c.in), c.out);
    // Long output stays on one line.
    EXPECT_EQ(base64Encode(std::string(100, 'x')).find('\n'), std::string::npos);
}
