/*
 * Checks the app-wide Public helpers: the settings migration that initApp runs at launch, the
 * stored city and its documents folder, version checks and the more-tab badge, the toast, carrier
 * and phone checks, and small encoding, compression and logging functions. All tests use
 * kit::UserDefaults::standard() as the store. relaunch() reloads that store, so only synchronized
 * values survive it, which is how these tests tell a written value from a stored one. SettingsTest
 * points BUS_SETTINGS at its own file and reloads kit::Settings before its tests, which fixes the
 * deployment values.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

#include "util/GlobalPopupAlert.h"
#include "core/PublicChecksums.h"
#include "core/PublicCity.h"
#include "core/PublicDevice.h"
#include "core/PublicLook.h"
#include "core/PublicMessages.h"
#include "core/PublicMigration.h"
#include "core/PublicServer.h"
#include "core/PublicVersion.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Compression.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/Paths.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/Telephony.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/Window.h"
#include "support/ServicesState.h"
#include "support/TestWorld.h"
#include "support/UiState.h"
#include "support/UtilState.h"

namespace {

using kit::Value;

kit::UserDefaults& publicStore() { return kit::UserDefaults::standard(); }

// Path of a named entry directly inside the documents folder, where city folders are created.
std::string documentsFolder(const std::string& name) { return kit::paths::join(kit::paths::documents(), name); }

class PublicTest : public testing_support::WorldTest<testing_support::UiState, testing_support::ServicesState,
                                                     testing_support::UtilState> {
protected:
    // The settings as the next launch reads them: only what was synchronized.
    static void relaunch() { publicStore().reload(); }
};

// --- Settings migration -------------------------------------------------------------

// Stands for the version of the running application.
constexpr const char* runningVersion = "running";

struct Launch {
    const char* name;
    std::optional<std::string> storedVersion;
    bool migrates;
    bool clearsLineFolders;

    // Returns Public::versionString() when storedVersion equals runningVersion, so that case
    // launches with the current version already stored. Otherwise it returns storedVersion
    // unchanged; nullopt means no version is stored.
    std::optional<std::string> stored() const {
        return storedVersion == runningVersion ? Public::versionString() : storedVersion;
    }
};

// Lets gtest print a case by its name in failure output.
void PrintTo(const Launch& launch, std::ostream* os) { *os << launch.name; }

class MigrationTest : public PublicTest, public ::testing::WithParamInterface<Launch> {};

TEST_P(MigrationTest, RunsItsStepsByTheStoredVersion) {
    const Launch& launch = GetParam();
    const std::optional<std::string> stored = launch.stored();
    // Each launch starts with the notice flag set, a server address, two city folders with a line
    // file, and a line history of plain strings, so each expectation below shows one thing initApp
    // changed.
    if (stored) publicStore().setObject(*stored, "version");
    publicStore().setBool(true, "moreNotice");
    publicStore().setObject("10.1.1.1", "SERVER_IP");
    kit::paths::createDirectories(documentsFolder("862307"));
    kit::paths::createDirectories(documentsFolder("860515"));
    ASSERT_TRUE(kit::paths::writeFileAtomically(kit::paths::join(documentsFolder("860515"), "alllines"), "{}"));
    publicStore().setObject(Value::array({"1路", "2路"}), "LineSearchCacheKey_860515");

    Public::initApp();
    relaunch();

    // The server address is cleared whatever version was stored.
    EXPECT_EQ(publicStore().stringForKey("SERVER_IP"), "");
    // A migrating launch stores the running version, clears moreNotice, and adds isVyxFirst and
    // kUDGuideEle set to true. A launch that skips migration leaves all of these untouched.
    EXPECT_EQ(publicStore().stringForKey("version"), launch.migrates ? Public::versionString() : *stored);
    EXPECT_EQ(publicStore().boolForKey("moreNotice"), !launch.migrates);
    EXPECT_EQ(publicStore().objectForKey("isVyxFirst").has_value(), launch.migrates);
    EXPECT_EQ(publicStore().objectForKey("kUDGuideEle").has_value(), launch.migrates);
    if (launch.migrates) {
        EXPECT_TRUE(publicStore().boolForKey("isVyxFirst"));
        EXPECT_TRUE(publicStore().boolForKey("kUDGuideEle"));
        EXPECT_FALSE(publicStore().boolForKey("moreFeedback"));
    }
    // Only the 2.2.2 upgrade deletes the city folders and their line files.
    EXPECT_EQ(kit::paths::fileExists(documentsFolder("862307")), !launch.clearsLineFolders);
    EXPECT_EQ(kit::paths::fileExists(kit::paths::join(documentsFolder("860515"), "alllines")), !launch.clearsLineFolders);
    // Every launch: the city's folder and the counted line history.
    EXPECT_TRUE(kit::paths::isDirectory(documentsFolder("860515")));
    // On every launch, a history whose last entry is a plain string is turned into dictionaries
    // holding the name and a count of 1.
    EXPECT_EQ(publicStore().valueForKey("LineSearchCacheKey_860515"),
              Value::array({Value::dictionary({{"name", "1路"}, {"count", 1}}),
                            Value::dictionary({{"name", "2路"}, {"count", 1}})}));
}

// No stored version, and versions older than the running one, migrate; only 2.2.2 is old enough to
// also clear the folders. An equal or newer stored version skips migration.
INSTANTIATE_TEST_SUITE_P(Launches, MigrationTest,
                         ::testing::Values(Launch{"FirstInstallation", std::nullopt, true, false},
                                           Launch{"UpgradeFrom222", "2.2.2", true, true},
                                           Launch{"UpgradeFrom230", "2.3.0", true, false},
                                           Launch{"SameVersion", runningVersion, false, false},
                                           Launch{"NewerVersionStored", "9.0", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PublicTest, MigrationKeepsFlagsTheRiderAlreadyHas) {
    // A flag already in the store keeps its value, while a missing flag is added as true.
    publicStore().setBool(false, "isVyxFirst");
    Public::initApp();
    EXPECT_FALSE(publicStore().boolForKey("isVyxFirst"));
    EXPECT_TRUE(publicStore().boolForKey("kUDGuideEle"));
}

TEST_F(PublicTest, MigrationCopiesSharedHistoriesToTheCityUnlessItHasItsOwn) {
    // The city is 862307. The shared station search history is copied to the city's key and the
    // shared copy is kept. The station use history is not copied, because the city already has its
    // own. The shared line history is copied and turned into counted entries.
    publicStore().setObject("862307", "cityNumber");
    publicStore().setObject(Value::array({"市民中心"}), "StationSearchCacheKey");
    publicStore().setObject(Value::array({"老街"}), "StationUseCacheKey1");
    publicStore().setObject(Value::array({"会展中心"}), "StationUseCacheKey1_862307");
    publicStore().setObject(Value::array({"M101"}), "LineSearchCacheKey");

    Public::initApp();

    EXPECT_EQ(publicStore().valueForKey("StationSearchCacheKey_862307"), Value::array({"市民中心"}));
    EXPECT_EQ(publicStore().valueForKey("StationSearchCacheKey"), Value::array({"市民中心"}));
    EXPECT_EQ(publicStore().valueForKey("StationUseCacheKey1_862307"), Value::array({"会展中心"}));
    EXPECT_EQ(publicStore().valueForKey("LineSearchCacheKey_862307"),
              Value::array({Value::dictionary({{"name", "M101"}, {"count", 1}})}));
    EXPECT_TRUE(kit::paths::isDirectory(documentsFolder("862307")));
}

TEST_F(PublicTest, HistoryWhoseLastEntryIsCountedIsLeftAlone) {
    // Only the last entry decides: it already has a count, so the string 1路 before it is not
    // converted.
    const Value history = Value::array({"1路", Value::dictionary({{"name", "2路"}, {"count", 3}})});
    publicStore().setObject(history, "LineSearchCacheKey_860515");
    Public::initApp();
    EXPECT_EQ(publicStore().valueForKey("LineSearchCacheKey_860515"), history);
}

// --- City -------------------------------------------------------------------------

TEST_F(PublicTest, CityDefaultsToShenzhenAndIsStoredOnlyWhole) {
    // With nothing stored, the city is 860515, named 深圳. isSetCity is false because nothing was
    // stored, yet isDefaultCity is true.
    EXPECT_EQ(Public::cityNumber(), "860515");
    EXPECT_EQ(Public::cityName(), "深圳");
    EXPECT_FALSE(Public::isSetCity());
    EXPECT_TRUE(Public::isDefaultCity());

    // A call with either part empty stores nothing.
    Public::setCityName("", "862307");
    Public::setCityName("东莞", "");
    EXPECT_FALSE(Public::isSetCity());

    // A full pair is synchronized at once and survives the reload.
    Public::setCityName("惠州", "862307");
    relaunch();
    EXPECT_TRUE(Public::isSetCity());
    EXPECT_EQ(Public::cityName(), "惠州");
    EXPECT_EQ(Public::cityNumber(), "862307");
    EXPECT_FALSE(Public::isDefaultCity());
}

// The code comes from the server; whatever it holds, its folder is one folder inside
// the documents folder, and an empty code makes none.
TEST_F(PublicTest, TheCitysFolderStaysInsideTheDocumentsFolder) {
    struct Case {
        const char* code;
        const char* folder;  // nullptr: none
    } cases[] = {{"../x", "%2E.%2Fx"}, {"OpenCities", "%4FpenCities"}, {"", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        const std::vector<std::string> before = kit::paths::contentsOfDirectory(kit::paths::documents());
        publicStore().setObject(c.code, "cityNumber");
        Public::initApp();
        std::vector<std::string> after = kit::paths::contentsOfDirectory(kit::paths::documents());
        if (c.folder) {
            EXPECT_TRUE(kit::paths::isDirectory(documentsFolder(c.folder)));
            // Apart from the expected folder, the documents folder must list the same entries as
            // before initApp. The folder is then removed so the next case starts from the same
            // contents.
            after.erase(std::remove(after.begin(), after.end(), c.folder), after.end());
            kit::paths::removeItem(documentsFolder(c.folder));
        }
        EXPECT_EQ(after, before);
        // Nothing named x may appear at the sandbox root, beside the documents folder.
        EXPECT_FALSE(kit::paths::fileExists(kit::paths::join(kit::paths::sandboxRoot(), "x")));
    }
}

// --- Versions and the more-tab marker ---------------------------------------------------

TEST_F(PublicTest, VersionEqualStringTellsWhetherTheFirstIsOlder) {
    struct Case {
        const char *oldVersion, *newVersion;
        bool older;
    } cases[] = {
        {"2.3", "2.3.0", false}, {"2.9", "2.10", true}, {"2.10", "2.9", false},
        {"2.2.2", "2.3.1", true}, {"2.3.1", "2.3.1", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.oldVersion) + " vs " + c.newVersion);
        EXPECT_EQ(Public::versionEqualString(c.oldVersion, c.newVersion), c.older);
    }
}

// Each case sets the two flags, optionally stores a lastVersion record, and states whether
// isLatestVersion should hold.
struct MarkerCase {
    const char* name;
    bool feedback, notice;
    std::optional<Value> lastVersion;
    bool latest;
};

void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.name; }

class MarkerTest : public PublicTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerTest, ShowsWhileSomethingIsNew) {
    const MarkerCase& c = GetParam();
    publicStore().setBool(c.feedback, "moreFeedback");
    publicStore().setBool(c.notice, "moreNotice");
    if (c.lastVersion) publicStore().setObject(*c.lastVersion, "lastVersion");
    auto observer = std::make_shared<int>();
    std::optional<bool> hidden;
    // The handler records the bool carried by setMoreBadge. If nothing is posted, hidden stays
    // empty and the ASSERT below fails.
    kit::NotificationCenter::defaultCenter().addObserver(observer, "setMoreBadge", [&](const kit::Notification& n) {
        ASSERT_NE(n.valueObject(), nullptr);
        hidden = n.valueObject()->asBool();
    });

    EXPECT_EQ(Public::isLatestVersion(), c.latest);
    Public::changeMoreStatus();

    ASSERT_TRUE(hidden.has_value());
    // The badge is hidden only when neither flag is set and no newer version is recorded.
    EXPECT_EQ(*hidden, !c.feedback && !c.notice && c.latest);
}

TEST_F(PublicTest, AStoredVersionThatIsNowRunningNoLongerCounts) {
    // A record of the running version itself is not newer, so the app counts as latest.
    publicStore().setObject(Value::dictionary({{"version", Public::versionString()}, {"url", "x"}}), "lastVersion");
    EXPECT_TRUE(Public::isLatestVersion());
}

INSTANTIATE_TEST_SUITE_P(
    Flags, MarkerTest,
    ::testing::Values(
        MarkerCase{"NothingNew", false, false, std::nullopt, true},
        MarkerCase{"Feedback", true, false, std::nullopt, true},
        MarkerCase{"Notice", false, true, std::nullopt, true},
        MarkerCase{"NewerVersion", false, false, Value::dictionary({{"version", "9.0"}, {"url", "x"}}), false},
        MarkerCase{"OlderVersion", false, false, Value::dictionary({{"version", "2.2"}}), true},
        MarkerCase{"RecordWithoutVersion", false, false, Value::dictionary(), true},
        MarkerCase{"DamagedRecord", false, false, Value("9.0"), true},
        MarkerCase{"Everything", true, true, Value::dictionary({{"version", "9.0"}}), false}),
    [](const auto& info) { return std::string(info.param.name); });

// --- Toast ----------------------------------------------------------------------------

class AlertTest : public PublicTest {
protected:
    // The toast's view must land on this window, so the window is made key and visible before each
    // test.
    void SetUp() override { window->makeKeyAndVisible(); }
    std::shared_ptr<kit::Window> window = kit::make<kit::Window>();
};

TEST_F(AlertTest, AlertOKPutsTheTitleAboveTheMessage) {
    struct Case {
        const char *title, *message, *shown;
    } cases[] = {{"", "网络不给力", "网络不给力"}, {"提示", "网络不给力", "提示\n网络不给力"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        Public::alertOK(c.title, c.message);
        auto toast = GlobalPopupAlert::sharedInstance();
        EXPECT_EQ(toast->label()->text(), c.shown);
        EXPECT_EQ(toast->roundView()->superview(), window);
        auto animations = toast->roundView()->runningAnimations();
        ASSERT_FALSE(animations.empty());
        EXPECT_EQ(animations.back().property, "alpha");
        // The last running animation changes alpha and starts 1.5 seconds from now.
        EXPECT_DOUBLE_EQ(animations.back().start - kit::Clock::currentTime(), 1.5);
        // Running the loop for three seconds lets the toast finish before the next case shows
        // another.
        kit::RunLoop::main().runFor(3);
    }
}

// --- Device, carrier and small operations ------------------------------------------------

TEST_F(PublicTest, CarrierCodeJoinsTheSimCodesOrIsEmptyWithoutASim) {
    // The code joins the country and network codes, so "460" and "01" give 46001. Without a
    // provider the code is empty and the name is the text None.
    EXPECT_EQ(Public::carrierCode(), "46000");
    kit::services::Telephony::setProvider("460", "01", "中国联通");
    EXPECT_EQ(Public::carrierCode(), "46001");
    EXPECT_EQ(Public::carrierName(), "中国联通");
    kit::services::Telephony::clearProvider();
    EXPECT_EQ(Public::carrierCode(), "");
    EXPECT_EQ(Public::carrierName(), "None");
}

TEST_F(PublicTest, ValidateMobileCountsOnlyUtf16Units) {
    struct Case {
        const char* text;
        bool valid;
    } cases[] = {
        {"13800138000", true},  {"abcdefghijk", true},   {"1380013800", false},
        {"138001380001", false}, {"一二三四五六七八九十一", true}, {"😀😀😀😀😀1", true},
        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Public::validateMobile(c.text), c.valid);
    }
}

// The deployment values under test, independent of the shipped settings.
class SettingsTest : public PublicTest {
protected:
    void SetUp() override {
        std::string path = kit::paths::join(kit::paths::temporary(), "settings.json");
        // The file fixes the scramble mask at 23 and maps two city codes to numbers, with
        // "default" covering every other city.
        ASSERT_TRUE(kit::paths::writeFileAtomically(
            path, R"({"app": {"scrambleMask": 23,
                      "qqNumbers": {"862307": "111", "860201": "222", "default": "333  444"}}})"));
        // The variable is set before the reload so that the reload reads this file.
        setenv("BUS_SETTINGS", path.c_str(), 1);
        kit::Settings::shared().reload();
    }
};

TEST_F(SettingsTest, EncodeWithStringScramblesOneByteForEachUtf16Unit) {
    struct Case {
        const char* name;
        std::string text;
        std::u16string expected;
    } cases[] = {
        {"empty", "", u""},
        {"ASCII", "abc123", u"vut&%$"},
        // 密 is three UTF-8 bytes (E5 AF 86) but one UTF-16 unit: only the first bytes count.
        {"Chinese", "密码1", u"\u00F2\u00B8\u0091"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Public::encodeWithString(c.text), kit::text::fromUtf16(c.expected));
    }
}

TEST_F(SettingsTest, QQNumberFollowsTheCity) {
    struct Case {
        const char *city, *number;
    } cases[] = {{"862307", "111"}, {"860201", "222"}, {"860515", "333  444"}, {"860755", "333  444"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.city);
        publicStore().setObject(c.city, "cityNumber");
        EXPECT_EQ(Public::qqNumber(), c.number);
    }
}

TEST_F(PublicTest, GzipUnpackInflatesOrGivesNothingForDamagedData) {
    const std::string text = "公交 bus 1路 " + std::string(500, 'x');
    const std::string packed = kit::gzipCompress(text);
    // A round trip returns the original text. Empty input gives an empty string rather than
    // nullopt, while half a stream or data that is not gzip gives nullopt.
    EXPECT_EQ(Public::gzipUnpack(packed), text);
    EXPECT_EQ(Public::gzipUnpack(""), "");
    EXPECT_EQ(Public::gzipUnpack(packed.substr(0, packed.size() / 2)), std::nullopt);
    EXPECT_EQ(Public::gzipUnpack("not gzip at all"), std::nullopt);
}

TEST_F(PublicTest, Md5FromDataIsLowerCaseHex) {
    // These are the standard MD5 digests of "abc" and of empty input, in lower case.
    EXPECT_EQ(Public::md5FromData("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Public::md5FromData(""), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(PublicTest, NavigationControllersWearTheApplicationsBarColour) {
    auto root = kit::make<kit::ViewController>();
    // The root controller becomes the first entry of the navigation stack.
    auto navigation = Public::navigationControllerFromRootViewController(root);
    EXPECT_EQ(navigation->viewControllers().front(), root);
    // Both bar metrics get a 1×1 background image in the bar colour (99, 189, 234).
    for (auto metrics : {kit::BarMetrics::Default, kit::BarMetrics::LandscapePhone}) {
        auto background = navigation->navigationBar()->backgroundImage(metrics);
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->size(), (kit::Size{1, 1}));
        EXPECT_EQ(background->pixel(0, 0), kit::Color::rgb255(99, 189, 234));
    }
}

TEST_F(PublicTest, ServerAddressAndLogsAreStoredAtOnce) {
    // The server address and each log line are synchronized as they are written, so relaunch keeps
    // them. clearLogs leaves an empty array under logs rather than removing the key.
    Public::setServerIP("10.0.0.1");
    Public::logToFile("one");
    Public::logToFile("two");
    relaunch();
    EXPECT_EQ(Public::getServerIP(), "10.0.0.1");
    EXPECT_EQ(publicStore().valueForKey("logs"), Value::array({"one", "two"}));
    Public::clearLogs();
    relaunch();
    EXPECT_EQ(publicStore().valueForKey("logs"), Value::array());
}

}  // namespace
