#include "kit/ui/LayoutLoader.h"

#include <strings.h>

#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

#include "kit/foundation/Bundle.h"
#include "kit/ui/ActivityIndicatorView.h"
#include "kit/ui/Button.h"
#include "kit/ui/ImageView.h"
#include "kit/ui/Label.h"
#include "kit/ui/ScrollView.h"
#include "kit/ui/SearchBar.h"
#include "kit/ui/SegmentedControl.h"
#include "kit/ui/Switch.h"
#include "kit/ui/TableView.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/TextField.h"
#include "kit/ui/TextView.h"
#include "kit/ui/ViewController.h"

namespace kit {

namespace {

// ---- Reading values ------------------------------------------------------------

template <class E>
using EnumNames = std::initializer_list<std::pair<const char*, E>>;

// Layout files are written by hand; "Center" and "center" mean the same.
template <class E>
auto enumParser(EnumNames<E> names) {
    std::vector<std::pair<const char*, E>> table(names);
    return [table](const Value& v) -> std::optional<E> {
        if (!v.isString()) return std::nullopt;
        for (const auto& [name, e] : table)
            if (strcasecmp(name, v.asString().c_str()) == 0) return e;
        return std::nullopt;
    };
}

std::optional<double> number(const Value& v) {
    if (!v.isNumber()) return std::nullopt;
    return v.asDouble();
}

std::optional<std::vector<double>> numbers(const Value& v, size_t count) {
    if (!v.isArray() || v.size() != count) return std::nullopt;
    std::vector<double> out;
    for (const auto& item : v.asArray()) {
        if (!item.isNumber()) return std::nullopt;
        out.push_back(item.asDouble());
    }
    return out;
}

std::optional<Rect> rect(const Value& v) {
    auto n = numbers(v, 4);
    if (!n) return std::nullopt;
    return Rect((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
}

std::optional<EdgeInsets> insets(const Value& v) {
    auto n = numbers(v, 4);
    if (!n) return std::nullopt;
    return EdgeInsets{(*n)[0], (*n)[1], (*n)[2], (*n)[3]};
}

std::optional<ImagePtr> image(const Value& v) {
    if (!v.isString()) return std::nullopt;
    auto found = Image::named(v.asString());
    if (!found) return std::nullopt;
    return found;
}

std::optional<Color> color(const Value& v) {
    if (!v.isString()) return std::nullopt;
    const std::string& s = v.asString();
    if (s == "clear") return Color::clear();
    if (s.rfind("image:", 0) == 0) {
        auto pattern = image(Value(s.substr(6)));
        if (!pattern) return std::nullopt;
        return Color::patternImage(*pattern);
    }
    if (s.size() != 7 && s.size() != 9) return std::nullopt;
    if (s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) return std::nullopt;
    auto byte = [&](size_t i) { return std::stoi(s.substr(i, 2), nullptr, 16); };
    return Color::rgb255(byte(1), byte(3), byte(5), s.size() == 9 ? byte(7) / 255.0 : 1.0);
}

// {"size": 14, "bold": true, "name": "Helvetica"} or just the size.
std::optional<Font> font(const Value& v) {
    if (auto size = number(v)) return Font::systemFont(*size);
    if (!v.isDictionary()) return std::nullopt;
    auto size = number(v["size"]);
    if (!size) return std::nullopt;
    if (v["name"].isString()) return Font::named(v["name"].asString(), *size);
    return Font(*size, v["bold"].asBool());
}

std::optional<unsigned> autoresizing(const Value& v) {
    if (!v.isArray()) return std::nullopt;
    static const auto flag = enumParser<unsigned>({{"flexibleLeftMargin", FlexibleLeftMargin},
                                                   {"flexibleWidth", FlexibleWidth},
                                                   {"flexibleRightMargin", FlexibleRightMargin},
                                                   {"flexibleTopMargin", FlexibleTopMargin},
                                                   {"flexibleHeight", FlexibleHeight},
                                                   {"flexibleBottomMargin", FlexibleBottomMargin}});
    unsigned mask = AutoresizingNone;
    for (const auto& item : v.asArray()) {
        auto bit = flag(item);
        if (!bit) return std::nullopt;
        mask |= *bit;
    }
    return mask;
}

const EnumNames<TextAlignment> alignments{{"left", TextAlignment::Left},
                                          {"center", TextAlignment::Center},
                                          {"right", TextAlignment::Right},
                                          {"justified", TextAlignment::Justified},
                                          {"natural", TextAlignment::Natural}};

// ---- Properties ----------------------------------------------------------------

enum class Outcome { Applied, NotThisClass, BadValue };
using Setter = std::function<Outcome(View&, const Value&)>;

// A setter for views of class T that reads the value with parse and hands the result
// to apply.
template <class T, class Parse, class Apply>
Setter with(Parse parse, Apply apply) {
    return [parse, apply](View& view, const Value& value) {
        auto* target = dynamic_cast<T*>(&view);
        if (!target) return Outcome::NotThisClass;
        auto parsed = parse(value);
        if (!parsed) return Outcome::BadValue;
        apply(*target, *parsed);
        return Outcome::Applied;
    };
}

std::optional<bool> boolean(const Value& v) {
    if (!v.isNumber()) return std::nullopt;
    return v.asBool();
}

std::optional<std::string> textValue(const Value& v) {
    if (!v.isString()) return std::nullopt;
    return v.asString();
}

std::optional<int> integer(const Value& v) {
    if (!v.isNumber()) return std::nullopt;
    return int(v.asInt64());
}

// Several classes may answer to one property name ("text", "font"); the first whose
// class matches the view applies it.
const std::multimap<std::string, Setter>& setters() {
    static const std::multimap<std::string, Setter> table = [] {
        std::multimap<std::string, Setter> t;
        auto add = [&t](const char* name, Setter s) { t.emplace(name, std::move(s)); };

        add("backgroundColor", with<View>(color, [](View& v, const Color& c) { v.setBackgroundColor(c); }));
        add("alpha", with<View>(number, [](View& v, double a) { v.setAlpha(a); }));
        add("hidden", with<View>(boolean, [](View& v, bool b) { v.setHidden(b); }));
        add("tag", with<View>(integer, [](View& v, int tag) { v.setTag(tag); }));
        add("clipsToBounds", with<View>(boolean, [](View& v, bool b) { v.setClipsToBounds(b); }));
        add("userInteractionEnabled", with<View>(boolean, [](View& v, bool b) { v.setUserInteractionEnabled(b); }));
        add("accessibilityLabel",
            with<View>(textValue, [](View& v, const std::string& s) { v.setAccessibilityLabel(s); }));
        add("contentMode", with<View>(enumParser<ContentMode>({{"scaleToFill", ContentMode::ScaleToFill},
                                                               {"scaleAspectFit", ContentMode::ScaleAspectFit},
                                                               {"scaleAspectFill", ContentMode::ScaleAspectFill},
                                                               {"redraw", ContentMode::Redraw},
                                                               {"center", ContentMode::Center},
                                                               {"top", ContentMode::Top},
                                                               {"bottom", ContentMode::Bottom},
                                                               {"left", ContentMode::Left},
                                                               {"right", ContentMode::Right},
                                                               {"topLeft", ContentMode::TopLeft},
                                                               {"topRight", ContentMode::TopRight},
                                                               {"bottomLeft", ContentMode::BottomLeft},
                                                               {"bottomRight", ContentMode::BottomRight}}),
                                      [](View& v, ContentMode m) { v.setContentMode(m); }));
        add("autoresizingMask", with<View>(autoresizing, [](View& v, unsigned m) { v.setAutoresizingMask(m); }));
        add("cornerRadius", with<View>(number, [](View& v, double r) { v.layer().cornerRadius = r; }));
        add("borderWidth", with<View>(number, [](View& v, double w) { v.layer().borderWidth = w; }));
        add("borderColor", with<View>(color, [](View& v, const Color& c) { v.layer().borderColor = c; }));

        // Text of labels, fields, text views and search bars.
        add("text", with<Label>(textValue, [](Label& l, const std::string& s) { l.setText(s); }));
        add("text", with<TextField>(textValue, [](TextField& f, const std::string& s) { f.setText(s); }));
        add("text", with<TextView>(textValue, [](TextView& v, const std::string& s) { v.setText(s); }));
        add("text", with<SearchBar>(textValue, [](SearchBar& b, const std::string& s) { b.setText(s); }));
        add("font", with<Label>(font, [](Label& l, const Font& f) { l.setFont(f); }));
        add("font", with<Button>(font, [](Button& b, const Font& f) {
                b.titleLabel()->setFont(f);
                b.setNeedsLayout();
            }));
        add("font", with<TextField>(font, [](TextField& t, const Font& f) { t.setFont(f); }));
        add("font", with<TextView>(font, [](TextView& t, const Font& f) { t.setFont(f); }));
        add("textColor", with<Label>(color, [](Label& l, const Color& c) { l.setTextColor(c); }));
        add("textColor", with<TextField>(color, [](TextField& t, const Color& c) { t.setTextColor(c); }));
        add("textColor", with<TextView>(color, [](TextView& t, const Color& c) { t.setTextColor(c); }));
        add("textAlignment",
            with<Label>(enumParser(alignments), [](Label& l, TextAlignment a) { l.setTextAlignment(a); }));
        add("textAlignment",
            with<TextField>(enumParser(alignments), [](TextField& t, TextAlignment a) { t.setTextAlignment(a); }));
        add("numberOfLines", with<Label>(integer, [](Label& l, int n) { l.setNumberOfLines(n); }));
        add("lineBreakMode", with<Label>(enumParser<LineBreakMode>({{"wordWrap", LineBreakMode::WordWrap},
                                                                    {"charWrap", LineBreakMode::CharWrap},
                                                                    {"clip", LineBreakMode::Clip},
                                                                    {"truncateHead", LineBreakMode::TruncateHead},
                                                                    {"truncateTail", LineBreakMode::TruncateTail},
                                                                    {"truncateMiddle", LineBreakMode::TruncateMiddle}}),
                                         [](Label& l, LineBreakMode m) { l.setLineBreakMode(m); }));

        // Buttons and controls.
        add("title", with<Button>(textValue, [](Button& b, const std::string& s) { b.setTitle(s); }));
        add("titleColor", with<Button>(color, [](Button& b, const Color& c) { b.setTitleColor(c); }));
        add("image", with<Button>(image, [](Button& b, ImagePtr i) { b.setImage(i); }));
        add("highlightedImage",
            with<Button>(image, [](Button& b, ImagePtr i) { b.setImage(i, ControlStateHighlighted); }));
        add("selectedImage", with<Button>(image, [](Button& b, ImagePtr i) { b.setImage(i, ControlStateSelected); }));
        add("backgroundImage", with<Button>(image, [](Button& b, ImagePtr i) { b.setBackgroundImage(i); }));
        add("imageEdgeInsets", with<Button>(insets, [](Button& b, const EdgeInsets& i) { b.setImageEdgeInsets(i); }));
        add("titleEdgeInsets", with<Button>(insets, [](Button& b, const EdgeInsets& i) { b.setTitleEdgeInsets(i); }));
        add("selected", with<Control>(boolean, [](Control& c, bool b) { c.setSelected(b); }));
        add("enabled", with<Control>(boolean, [](Control& c, bool b) { c.setEnabled(b); }));

        add("image", with<ImageView>(image, [](ImageView& v, ImagePtr i) { v.setImage(i); }));
        add("highlightedImage", with<ImageView>(image, [](ImageView& v, ImagePtr i) { v.setHighlightedImage(i); }));

        // Text input.
        add("placeholder", with<TextField>(textValue, [](TextField& t, const std::string& s) { t.setPlaceholder(s); }));
        add("placeholder", with<SearchBar>(textValue, [](SearchBar& b, const std::string& s) { b.setPlaceholder(s); }));
        add("borderStyle", with<TextField>(enumParser<TextBorderStyle>({{"none", TextBorderStyle::None},
                                                                        {"line", TextBorderStyle::Line},
                                                                        {"bezel", TextBorderStyle::Bezel},
                                                                        {"roundedRect", TextBorderStyle::RoundedRect}}),
                                           [](TextField& t, TextBorderStyle s) { t.setBorderStyle(s); }));
        add("clearButtonMode",
            with<TextField>(enumParser<TextFieldViewMode>({{"never", TextFieldViewMode::Never},
                                                           {"whileEditing", TextFieldViewMode::WhileEditing},
                                                           {"unlessEditing", TextFieldViewMode::UnlessEditing},
                                                           {"always", TextFieldViewMode::Always}}),
                            [](TextField& t, TextFieldViewMode m) { t.setClearButtonMode(m); }));
        add("keyboardType", with<TextInputTraits>(enumParser<KeyboardType>(
                                                      {{"default", KeyboardType::Default},
                                                       {"asciiCapable", KeyboardType::ASCIICapable},
                                                       {"numbersAndPunctuation", KeyboardType::NumbersAndPunctuation},
                                                       {"url", KeyboardType::URL},
                                                       {"numberPad", KeyboardType::NumberPad},
                                                       {"phonePad", KeyboardType::PhonePad},
                                                       {"namePhonePad", KeyboardType::NamePhonePad},
                                                       {"emailAddress", KeyboardType::EmailAddress},
                                                       {"decimalPad", KeyboardType::DecimalPad},
                                                       {"twitter", KeyboardType::Twitter},
                                                       {"webSearch", KeyboardType::WebSearch}}),
                                                  [](TextInputTraits& t, KeyboardType k) { t.setKeyboardType(k); }));
        add("returnKeyType",
            with<TextInputTraits>(enumParser<ReturnKeyType>({{"default", ReturnKeyType::Default},
                                                             {"go", ReturnKeyType::Go},
                                                             {"google", ReturnKeyType::Google},
                                                             {"join", ReturnKeyType::Join},
                                                             {"next", ReturnKeyType::Next},
                                                             {"route", ReturnKeyType::Route},
                                                             {"search", ReturnKeyType::Search},
                                                             {"send", ReturnKeyType::Send},
                                                             {"yahoo", ReturnKeyType::Yahoo},
                                                             {"done", ReturnKeyType::Done},
                                                             {"emergencyCall", ReturnKeyType::EmergencyCall}}),
                                  [](TextInputTraits& t, ReturnKeyType k) { t.setReturnKeyType(k); }));
        add("secureTextEntry",
            with<TextInputTraits>(boolean, [](TextInputTraits& t, bool b) { t.setSecureTextEntry(b); }));
        add("editable", with<TextView>(boolean, [](TextView& t, bool b) { t.setEditable(b); }));

        // Scrolling.
        add("rowHeight", with<TableView>(number, [](TableView& t, double h) { t.setRowHeight(h); }));
        add("separatorStyle",
            with<TableView>(enumParser<TableViewCellSeparatorStyle>(
                                {{"none", TableViewCellSeparatorStyle::None},
                                 {"singleLine", TableViewCellSeparatorStyle::SingleLine},
                                 {"singleLineEtched", TableViewCellSeparatorStyle::SingleLineEtched}}),
                            [](TableView& t, TableViewCellSeparatorStyle s) { t.setSeparatorStyle(s); }));
        add("contentSize", with<ScrollView>(
                               [](const Value& v) -> std::optional<Size> {
                                   auto n = numbers(v, 2);
                                   if (!n) return std::nullopt;
                                   return Size{(*n)[0], (*n)[1]};
                               },
                               [](ScrollView& s, Size size) { s.setContentSize(size); }));
        return t;
    }();
    return table;
}

// ---- Classes -------------------------------------------------------------------

template <class T>
LayoutLoader::Factory plain() {
    return [](const Value&) -> std::shared_ptr<View> { return make<T>(); };
}

std::map<std::string, LayoutLoader::Factory>& registry() {
    static std::map<std::string, LayoutLoader::Factory> classes = [] {
        std::map<std::string, LayoutLoader::Factory> c;
        c["View"] = plain<View>();
        c["Label"] = plain<Label>();
        c["ImageView"] = plain<ImageView>();
        c["ScrollView"] = plain<ScrollView>();
        c["TextField"] = plain<TextField>();
        c["TextView"] = plain<TextView>();
        c["SearchBar"] = plain<SearchBar>();
        c["Switch"] = plain<Switch>();
        c["Button"] = [](const Value& node) -> std::shared_ptr<View> {
            auto type = enumParser<ButtonType>({{"custom", ButtonType::Custom},
                                                {"system", ButtonType::System},
                                                {"roundedRect", ButtonType::RoundedRect},
                                                {"detailDisclosure", ButtonType::DetailDisclosure},
                                                {"infoLight", ButtonType::InfoLight},
                                                {"infoDark", ButtonType::InfoDark},
                                                {"contactAdd", ButtonType::ContactAdd}})(node["buttonType"]);
            return make<Button>(type.value_or(ButtonType::Custom));
        };
        c["TableView"] = [](const Value& node) -> std::shared_ptr<View> {
            auto style = enumParser<TableViewStyle>(
                {{"plain", TableViewStyle::Plain}, {"grouped", TableViewStyle::Grouped}})(node["style"]);
            return make<TableView>(Rect(), style.value_or(TableViewStyle::Plain));
        };
        c["TableViewCell"] = [](const Value& node) -> std::shared_ptr<View> {
            auto style = enumParser<TableViewCellStyle>({{"default", TableViewCellStyle::Default},
                                                         {"value1", TableViewCellStyle::Value1},
                                                         {"value2", TableViewCellStyle::Value2},
                                                         {"subtitle", TableViewCellStyle::Subtitle}})(node["style"]);
            return make<TableViewCell>(style.value_or(TableViewCellStyle::Default), node["reuseIdentifier"].asString());
        };
        c["SegmentedControl"] = [](const Value& node) -> std::shared_ptr<View> {
            std::vector<std::string> titles;
            for (const auto& title : node["segments"].asArray()) titles.push_back(title.description());
            return make<SegmentedControl>(titles);
        };
        c["ActivityIndicatorView"] = [](const Value& node) -> std::shared_ptr<View> {
            auto style =
                enumParser<ActivityIndicatorViewStyle>({{"whiteLarge", ActivityIndicatorViewStyle::WhiteLarge},
                                                        {"white", ActivityIndicatorViewStyle::White},
                                                        {"gray", ActivityIndicatorViewStyle::Gray}})(node["style"]);
            return make<ActivityIndicatorView>(style.value_or(ActivityIndicatorViewStyle::White));
        };
        return c;
    }();
    return classes;
}

std::map<std::string, Value>& parsedFiles() {
    static std::map<std::string, Value> files;
    return files;
}

// ---- Building ------------------------------------------------------------------

class Builder {
public:
    Builder(const std::string& layout, ViewController* owner) : layout_(layout), owner_(owner) {}

    void report(const std::string& path, const std::string& message) const {
        std::cerr << "layout " << layout_ << ": " << path << ": " << message << '\n';
    }

    std::shared_ptr<View> build(const Value& node, const std::string& parentPath, size_t index) {
        std::string className = node["class"].isString() ? node["class"].asString() : "View";
        std::string path = parentPath.empty() ? className : parentPath + "/" + std::to_string(index) + ":" + className;
        if (node["name"].isString()) path += "@" + node["name"].asString();

        auto& classes = registry();
        auto factory = classes.find(className);
        if (factory == classes.end()) report(path, "unknown class \"" + className + "\"");
        auto view = factory != classes.end() ? factory->second(node) : make<View>();

        if (const Value* frame = node.find("frame")) {
            if (auto r = rect(*frame))
                view->setFrame(*r);
            else
                report(path, "bad frame " + frame->toJSON());
        }
        if (node["name"].isString()) view->setName(node["name"].asString());
        if (node["tag"].isNumber()) view->setTag(int(node["tag"].asInt64()));
        for (const auto& [key, value] : node["properties"].asDictionary()) applyProperty(*view, key, value, path);
        for (const auto& [event, action] : node["actions"].asDictionary()) wireAction(*view, event, action, path);

        // A cell's own views live in its content view, as on the phone.
        auto* cell = dynamic_cast<TableViewCell*>(view.get());
        View& parent = cell ? *cell->contentView() : *view;
        const auto& subviews = node["subviews"].asArray();
        for (size_t i = 0; i < subviews.size(); ++i) parent.addSubview(build(subviews[i], path, i));
        return view;
    }

private:
    void applyProperty(View& view, const std::string& key, const Value& value, const std::string& path) const {
        auto [first, last] = setters().equal_range(key);
        if (first == last) return report(path, "unknown property \"" + key + "\"");
        for (auto it = first; it != last; ++it) {
            switch (it->second(view, value)) {
            case Outcome::Applied: return;
            case Outcome::BadValue: return report(path, "bad value " + value.toJSON() + " for \"" + key + "\"");
            case Outcome::NotThisClass: break;
            }
        }
        report(path, "property \"" + key + "\" does not apply to " + view.className());
    }

    void wireAction(View& view, const std::string& event, const Value& action, const std::string& path) const {
        auto* control = dynamic_cast<Control*>(&view);
        if (!control) return report(path, "actions on " + view.className() + ", which is not a control");
        unsigned events = controlEventNamed(event);
        if (!events) return report(path, "unknown control event \"" + event + "\"");
        std::function<void(Control&)> handler;
        if (owner_ && action.isString()) handler = owner_->actionNamed(action.asString());
        if (!handler) return report(path, "unresolved action " + action.toJSON());
        control->addTarget(owner_->weak_from_this(), std::move(handler), events);
    }

    const std::string& layout_;
    ViewController* owner_;
};

}  // namespace

std::shared_ptr<View> LayoutLoader::load(const std::string& name, ViewController* owner) {
    std::string path = Bundle::main().resourcePath() + "/layouts/" + name + ".json";
    auto& files = parsedFiles();
    auto cached = files.find(path);
    if (cached == files.end()) {
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            std::cerr << "layout " << name << ": no file " << path << '\n';
            return nullptr;
        }
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string error;
        auto parsed = Value::parseJSON(bytes.str(), &error);
        if (!parsed || !parsed->isDictionary()) {
            std::cerr << "layout " << name << ": not a JSON object: " << error << '\n';
            return nullptr;
        }
        cached = files.emplace(path, std::move(*parsed)).first;
    }
    return build(cached->second, name, owner);
}

std::shared_ptr<View> LayoutLoader::build(const Value& root, const std::string& name, ViewController* owner) {
    return Builder(name, owner).build(root, "", 0);
}

void LayoutLoader::registerClass(const std::string& className, Factory factory) {
    registry()[className] = std::move(factory);
}

bool LayoutLoader::isClassRegistered(const std::string& className) { return registry().count(className) > 0; }

void LayoutLoader::clearCache() { parsedFiles().clear(); }

}  // namespace kit
