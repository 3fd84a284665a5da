/*
 * Tests LayoutLoader, which builds view trees from JSON layout nodes, sets their properties, binds
 * named outlets and action names on an owning controller, and reports mistakes on stderr. The
 * fixture writes a temporary resources folder holding a layout and an image, points BUS_RESOURCES
 * at it and reloads the main bundle, so loading goes through the normal resource lookup. The
 * layout cache and the class registry are shared across tests, so SetUp clears the cache and
 * registers BadgeView again, and TearDown restores the variable and clears the cache.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Paths.h"
#include "kit/ui/Button.h"
#include "kit/ui/Label.h"
#include "kit/ui/LayoutLoader.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TextField.h"
#include "kit/ui/ViewController.h"

using namespace kit;

namespace {

// An application class that the loader knows only because SetUp registers it.
class BadgeView : public View {};

class SampleController : public ViewController {
public:
    // With a nib name set, the first call to view() loads layouts/Sample.json.
    SampleController() { setNibName("Sample"); }
    // Resolves action names from the layout to callbacks. Only onMenu: exists, so any other name
    // returns null, which the loader reports as an unresolved action.
    std::function<void(Control&)> actionNamed(const std::string& name) override {
        // The closure captures the shared counter rather than this, so it holds no pointer to the
        // controller.
        if (name == "onMenu:") return [taps = menuTaps](Control&) { ++*taps; };
        return nullptr;
    }
    // Outlives the controller, so a test can see that nothing reaches a controller that has gone.
    std::shared_ptr<int> menuTaps = std::make_shared<int>(0);
};

// Exercises each kind of value the loader converts: an image pattern colour, a bold font, hex
// colours with and without alpha, insets, enum strings, a mask list, nested subviews, cell and
// table styles, and a registered custom class.
const char* sampleLayout = R"({
  "class": "View", "frame": [0, 0, 320, 480],
  "properties": {"backgroundColor": "image:loader_bg.png"},
  "subviews": [
    {"class": "Label", "name": "titleLabel", "frame": [10, 10, 300, 20],
     "properties": {"text": "实时公交", "font": {"size": 18, "bold": true}, "textColor": "#336699",
                    "textAlignment": "center", "numberOfLines": 2}},
    {"class": "Button", "buttonType": "custom", "name": "menuButton", "tag": 7, "frame": [10, 40, 44, 44],
     "properties": {"title": "菜单", "titleColor": "#FFFFFF80", "titleEdgeInsets": [0, 5, 0, 5]},
     "actions": {"TouchUpInside": "onMenu:"}},
    {"class": "View", "tag": 3, "frame": [0, 100, 320, 50],
     "properties": {"hidden": true, "autoresizingMask": ["flexibleWidth", "flexibleTopMargin"],
                    "cornerRadius": 4, "alpha": 0.5},
     "subviews": [
       {"class": "TextField", "name": "searchField", "frame": [5, 5, 200, 30],
        "properties": {"placeholder": "输入线路", "keyboardType": "numberPad", "borderStyle": "roundedRect"}}]},
    {"class": "TableViewCell", "style": "subtitle", "reuseIdentifier": "lineCell", "frame": [0, 150, 320, 44],
     "subviews": [{"class": "BadgeView", "name": "badge", "frame": [280, 10, 20, 20]}]},
    {"class": "TableView", "style": "grouped", "name": "table", "frame": [0, 200, 320, 280],
     "properties": {"rowHeight": 60, "separatorStyle": "none"}}
  ]
})";

// Layouts and images in a resources folder of the test's own.
class LayoutLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Remembered so that TearDown can put it back; it stays empty if the variable was unset.
        if (const char* old = std::getenv("BUS_RESOURCES")) oldResources = old;
        resources = paths::join(paths::temporary(), "resources");
        paths::createDirectories(paths::join(resources, "layouts"));
        paths::createDirectories(paths::join(resources, "images"));
        paths::writeFileAtomically(paths::join(resources, "Info.json"), "{}");
        Image::filled({4, 4}, Color::blue())->writePNG(paths::join(resources, "images/loader_bg.png"));
        writeLayout("Sample", sampleLayout);
        setenv("BUS_RESOURCES", resources.c_str(), 1);
        // Reloaded so the main bundle resolves resources from the new folder.
        Bundle::main().reload();
        // Layouts are cached by name, so a tree from an earlier test's files must not carry over.
        LayoutLoader::clearCache();
        LayoutLoader::registerClass("BadgeView", [](const Value&) { return make<BadgeView>(); });
    }
    void TearDown() override {
        // Writes back the remembered value, which is an empty string if the variable was unset
        // before.
        setenv("BUS_RESOURCES", oldResources.c_str(), 1);
        Bundle::main().reload();
        LayoutLoader::clearCache();
    }

    void writeLayout(const std::string& name, const std::string& json) {
        paths::writeFileAtomically(paths::join(resources, "layouts/" + name + ".json"), json);
    }

    // The tree built from one node, and what the loader reported on the way.
    std::pair<std::shared_ptr<View>, std::string> buildReporting(const std::string& json) {
        // A parse failure is flagged by the expectation, and the build then goes ahead from a
        // default Value.
        auto node = Value::parseJSON(json);
        EXPECT_TRUE(node) << json;
        ::testing::internal::CaptureStderr();
        // Broken is the layout name that prefixes every report, which is why all the expected
        // messages begin with it.
        auto view = LayoutLoader::build(node.value_or(Value()), "Broken", controller.get());
        return {view, ::testing::internal::GetCapturedStderr()};
    }

    std::string oldResources;
    std::string resources;
    // Created fresh for each test; its view() triggers loading of the Sample layout.
    std::shared_ptr<SampleController> controller = make<SampleController>();
};

TEST_F(LayoutLoaderTest, BuildsTheTreeWithItsProperties) {
    auto root = controller->view();
    // The five top-level children are the label, the button, the band, the cell and the table, in
    // that order.
    ASSERT_EQ(root->subviews().size(), 5u);
    EXPECT_EQ(root->frame(), Rect(0, 0, 320, 480));
    ASSERT_TRUE(root->backgroundColor().pattern);
    EXPECT_EQ(root->backgroundColor().pattern->name(), "loader_bg.png");

    auto title = controller->outlet<Label>("titleLabel");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "实时公交");
    EXPECT_EQ(title->font(), Font(18, true));
    EXPECT_EQ(title->textColor(), Color::rgb255(0x33, 0x66, 0x99));
    EXPECT_EQ(title->textAlignment(), TextAlignment::Center);
    EXPECT_EQ(title->numberOfLines(), 2);

    auto menu = controller->outlet<Button>("menuButton");
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->tag(), 7);
    EXPECT_EQ(menu->buttonType(), ButtonType::Custom);
    EXPECT_EQ(menu->currentTitle(), "菜单");
    // The hex colour has a fourth byte, read as alpha 0x80 out of 255.
    EXPECT_EQ(menu->currentTitleColor(), Color(1, 1, 1, 0x80 / 255.0));
    EXPECT_EQ(menu->titleEdgeInsets(), (EdgeInsets{0, 5, 0, 5}));

    auto band = root->viewWithTag(3);
    EXPECT_TRUE(band->isHidden());
    EXPECT_EQ(band->alpha(), 0.5);
    EXPECT_EQ(band->autoresizingMask(), unsigned(FlexibleWidth | FlexibleTopMargin));
    EXPECT_EQ(band->layer().cornerRadius, 4);
    auto field = controller->outlet<TextField>("searchField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->superview(), band);
    EXPECT_EQ(field->placeholder(), "输入线路");
    EXPECT_EQ(field->keyboardType(), KeyboardType::NumberPad);
    EXPECT_EQ(field->borderStyle(), TextBorderStyle::RoundedRect);

    // The cell has no name, so it is found by its position, index 3, among the root's subviews.
    auto cell = std::dynamic_pointer_cast<TableViewCell>(root->subviews()[3]);
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->style(), TableViewCellStyle::Subtitle);
    EXPECT_EQ(cell->reuseIdentifier(), "lineCell");
    // The application's own class, placed in the cell's content view.
    auto badge = controller->outlet<BadgeView>("badge");
    ASSERT_TRUE(badge);
    // Subviews of a cell node go into the cell's content view, not into the cell itself.
    EXPECT_EQ(badge->superview(), cell->contentView());

    auto table = controller->outlet<TableView>("table");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->style(), TableViewStyle::Grouped);
    EXPECT_EQ(table->rowHeight(), 60);
    EXPECT_EQ(table->separatorStyle(), TableViewCellSeparatorStyle::None);
}

TEST_F(LayoutLoaderTest, ActionsReachTheOwnerOnlyForTheirEventAndWhileItLives) {
    auto root = controller->view();
    auto menu = controller->outlet<Button>("menuButton");
    // TouchDown is not the event bound in the layout, so nothing is counted.
    menu->sendActionsForControlEvents(ControlEventTouchDown);
    EXPECT_EQ(*controller->menuTaps, 0);
    menu->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(*controller->menuTaps, 1);

    // Keeps the counter alive after the controller is released.
    auto taps = controller->menuTaps;
    // The button survives because the test still holds it, but the action must no longer reach the
    // released controller.
    controller.reset();
    menu->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(*taps, 1);
}

TEST_F(LayoutLoaderTest, MistakesAreReportedWithTheNodePathAndTheRestIsBuilt) {
    struct Case {
        const char* json;
        const char* report;
    };
    // Each malformed node logs exactly one line with the layout name, a path to the node and the
    // problem, yet a view is still returned. In View/1:Label@a the root class comes first, then
    // the child's index, its class and its name.
    for (const Case& c : {
             Case{R"({"class": "Label", "properties": {"txet": "x", "text": "ok"}})",
                  "layout Broken: Label: unknown property \"txet\""},
             Case{R"({"subviews": [{}, {"class": "Label", "name": "a", "properties": {"title": "x"}}]})",
                  "layout Broken: View/1:Label@a: property \"title\" does not apply to Label"},
             Case{R"({"class": "Widget"})", "layout Broken: Widget: unknown class \"Widget\""},
             Case{R"({"class": "Button", "actions": {"TouchUpInside": "missing:"}})",
                  "layout Broken: Button: unresolved action \"missing:\""},
             Case{R"({"class": "Button", "actions": {"TouchUpSideways": "onMenu:"}})",
                  "layout Broken: Button: unknown control event \"TouchUpSideways\""},
             Case{R"({"actions": {"TouchUpInside": "onMenu:"}})",
                  "layout Broken: View: actions on View, which is not a control"},
             Case{R"({"properties": {"backgroundColor": "#12345"}})",
                  "layout Broken: View: bad value \"#12345\" for \"backgroundColor\""},
             Case{R"({"properties": {"autoresizingMask": ["flexibleWidht"]}})",
                  "layout Broken: View: bad value [\"flexibleWidht\"] for \"autoresizingMask\""},
             Case{R"({"class": "ImageView", "properties": {"image": "no_such_image.png"}})",
                  "layout Broken: ImageView: bad value \"no_such_image.png\" for \"image\""},
             Case{R"({"frame": [0, 0, 10]})", "layout Broken: View: bad frame [0,0,10]"},
         }) {
        auto [view, reported] = buildReporting(c.json);
        EXPECT_NE(view, nullptr) << c.json;
        EXPECT_EQ(reported, std::string(c.report) + "\n") << c.json;
    }
    // After an unknown property, the valid properties in the same node still apply.
    auto [label, reported] = buildReporting(R"({"class": "Label", "properties": {"txet": "x", "text": "ok"}})");
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(label)->text(), "ok");
    // A node of unknown class still yields a view, and its children are built and can be found by
    // name.
    auto [parent, again] = buildReporting(R"({"subviews": [{"class": "Widget", "subviews": [{"name": "inner"}]}]})");
    EXPECT_TRUE(parent->viewNamed("inner"));
}

TEST_F(LayoutLoaderTest, AMissingFileGivesNoView) {
    ::testing::internal::CaptureStderr();
    // A missing file makes load return null and log a report naming the layout.
    EXPECT_EQ(LayoutLoader::load("Nowhere", nullptr), nullptr);
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("layout Nowhere"), std::string::npos);
    // The controller falls back to a plain white view.
    auto lost = make<ViewController>();
    lost->setNibName("Nowhere");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(lost->view()->backgroundColor(), Color::white());
    ::testing::internal::GetCapturedStderr();
}

TEST_F(LayoutLoaderTest, FilesAreReadOncePerName) {
    // The first load reads the file and caches it under its name.
    auto first = LayoutLoader::load("Sample", controller.get());
    writeLayout("Sample", R"({"class": "Label", "properties": {"text": "changed"}})");
    auto second = LayoutLoader::load("Sample", controller.get());
    EXPECT_NE(first, second);  // a fresh tree from the cached file
    // Still five subviews: the rewritten file is not read until the cache is cleared.
    EXPECT_EQ(second->subviews().size(), 5u);
    LayoutLoader::clearCache();
    EXPECT_EQ(std::dynamic_pointer_cast<Label>(LayoutLoader::load("Sample", controller.get()))->text(), "changed");
}

}  // namespace
