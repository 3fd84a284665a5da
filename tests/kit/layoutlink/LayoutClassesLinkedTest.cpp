// Built into a program of its own whose code names no widget: every kit class a layout
// file can name must still be there, registered from its own source file. Fails when
// the linker leaves out the object files nothing refers to (see kit_ui's link options).
#include <gtest/gtest.h>

#include "kit/ui/LayoutLoader.h"

namespace {

TEST(LayoutClassesLinked, EveryKitClassIsKnownByItsLayoutName) {
    for (const char* name : {"View", "Label", "ImageView", "ScrollView", "TextField", "TextView", "SearchBar", "Switch",
                             "Button", "TableView", "TableViewCell", "SegmentedControl", "ActivityIndicatorView", "AttributedLabel", "PickerView"})
        EXPECT_TRUE(kit::LayoutLoader::isClassRegistered(name)) << name;
}

}  // namespace
