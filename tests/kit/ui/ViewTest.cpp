/*
 * Tests for the view toolkit: how frame, bounds, centre and transform derive from one another, how
 * subviews autoresize, how the subview hierarchy and its ordering behave, hit testing, coordinate
 * conversion, layout passes, display bookkeeping and the responder chain. Each test builds small
 * trees of views with the local helpers and checks results only through public accessors. The hit
 * tests share one tree of root, panel and button, which SetUp rebuilds. Two checks touch
 * process-wide state, the display generation and the current first responder, so they compare
 * against values read just before a change, and the responder tests resign at the end.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "kit/ui/View.h"
#include "kit/ui/ViewController.h"
#include "kit/ui/Window.h"

using namespace kit;

namespace {

// Creates a plain view with the given frame through make, so every test holds a shared_ptr, which
// is what addSubview and the comparisons below take.
std::shared_ptr<View> view(Rect frame) { return make<View>(frame); }

// Compares each component within 1e-9 instead of exactly, because transformed frames pass through
// the sine and cosine of M_PI/2 and keep tiny floating residues; the rect's text form is printed
// on a mismatch.
void expectRectNear(Rect actual, Rect expected) {
    EXPECT_NEAR(actual.x(), expected.x(), 1e-9) << actual.toString();
    EXPECT_NEAR(actual.y(), expected.y(), 1e-9) << actual.toString();
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9) << actual.toString();
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9) << actual.toString();
}

// Point overload under the same name, so converted points can be checked with the same tolerance;
// it prints nothing extra on failure.
void expectRectNear(Point actual, Point expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-9);
    EXPECT_NEAR(actual.y, expected.y, 1e-9);
}

}  // namespace

TEST(ViewGeometry, FrameBoundsAndCenterFollowEachOther) {
    // Frame (10, 20, 100, 50): the bounds keep the size at origin 0, and the centre is x + w/2 =
    // 60, y + h/2 = 45.
    auto v = view({10, 20, 100, 50});
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 50));
    EXPECT_EQ(v->center(), (Point{60, 45}));

    // Moving the centre keeps the size, so the origin becomes 100 - 50 = 50 and 100 - 25 = 75.
    v->setCenter({100, 100});
    EXPECT_EQ(v->frame(), Rect(50, 75, 100, 50));

    // A new bounds size grows around the centre; a bounds origin (scrolling) leaves the frame.
    v->setBounds({0, 0, 40, 10});
    // The 40x10 size is placed about the unchanged centre (100, 100): 100 - 20 = 80 and 100 - 5 =
    // 95.
    EXPECT_EQ(v->frame(), Rect(80, 95, 40, 10));
    v->setBounds({0, 30, 40, 10});
    EXPECT_EQ(v->frame(), Rect(80, 95, 40, 10));
    // The bounds keep the scrolled origin even though the frame ignored it.
    EXPECT_EQ(v->bounds(), Rect(0, 30, 40, 10));

    // Fractional frames come back exactly as set.
    v->setFrame({10.1, 20.3, 100.7, 50.3});
    EXPECT_EQ(v->frame(), Rect(10.1, 20.3, 100.7, 50.3));
    // setFrame replaces only the bounds size; the scrolled origin (0, 30) set above survives.
    EXPECT_EQ(v->bounds().origin, (Point{0, 30}));
}

TEST(ViewGeometry, TransformChangesTheFrameAroundTheCenterButNotTheBounds) {
    auto v = view({0, 0, 100, 40});
    // Scaling by 2 about the centre (50, 20) gives 200x80 around that point, so the origin is 50 -
    // 100 = -50 and 20 - 40 = -20, while the bounds keep the untransformed size.
    v->setTransform(AffineTransform::scale(2, 2));
    expectRectNear(v->frame(), {-50, -20, 200, 80});
    EXPECT_EQ(v->bounds(), Rect(0, 0, 100, 40));

    // A quarter turn swaps width and height about the same centre: a 40x100 rect centred on (50,
    // 20) starts at (30, -30).
    v->setTransform(AffineTransform::rotation(M_PI / 2));
    expectRectNear(v->frame(), {30, -30, 40, 100});

    // The translation of a transform moves the frame; the centre stays the model's.
    v->setTransform(AffineTransform::translation(5, 7));
    expectRectNear(v->frame(), {5, 7, 100, 40});
    EXPECT_EQ(v->center(), (Point{50, 20}));

    // Back at identity no floating residue remains, so exact equality is used.
    v->setTransform(AffineTransform::identity());
    EXPECT_EQ(v->frame(), Rect(0, 0, 100, 40));
}

TEST(ViewGeometry, AutoresizingSharesTheChangeAmongFlexibleParts) {
    struct Case {
        const char* name;
        unsigned mask;
        Rect expected;  // child (20, 30, 100, 50) after the parent goes from 300x200 to 400x300
    };
    // Each axis grows by 100, and that growth is shared among the flexible parts in proportion to
    // their current sizes. In height and bottom, the height is 50 and the bottom margin is 200 -
    // 30 - 50 = 120, so the height gains 100 * 50 / 170. In everything, the widths 20, 100 and 180
    // sum to 300, so the left margin gains 100 * 20 / 300.
    const Case cases[] = {
        {"none", AutoresizingNone, {20, 30, 100, 50}},
        {"width", FlexibleWidth, {20, 30, 200, 50}},
        {"left margin", FlexibleLeftMargin, {120, 30, 100, 50}},
        {"height and bottom", FlexibleHeight | FlexibleBottomMargin, {20, 30, 100, 50 + 100 * 50.0 / 170}},
        // Margins 20 and 180 share 100 as 10 and 90.
        {"both margins", FlexibleLeftMargin | FlexibleRightMargin, {30, 30, 100, 50}},
        {"everything", FlexibleLeftMargin | FlexibleWidth | FlexibleRightMargin | FlexibleTopMargin |
                           FlexibleHeight | FlexibleBottomMargin,
         {20 + 100 * 20.0 / 300, 30 + 100 * 30.0 / 200, 100 + 100 * 100.0 / 300, 50 + 100 * 50.0 / 200}},
    };
    // Each case builds a fresh parent and child so that masks do not carry over; the setFrame on
    // the parent is what drives the autoresizing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = view({0, 0, 300, 200});
        auto child = view({20, 30, 100, 50});
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame({0, 0, 400, 300});
        expectRectNear(child->frame(), c.expected);
    }

    // With autoresizesSubviews off, even a FlexibleWidth child stays put, and the size change here
    // comes through setBounds rather than setFrame.
    auto parent = view({0, 0, 300, 200});
    auto child = view({20, 30, 100, 50});
    child->setAutoresizingMask(FlexibleWidth);
    parent->addSubview(child);
    parent->setAutoresizesSubviews(false);
    parent->setBounds({0, 0, 400, 300});
    EXPECT_EQ(child->frame(), Rect(20, 30, 100, 50));
}

TEST(ViewHierarchy, AddingMovesTheViewAndTheLinkUpIsWeak) {
    auto a = view({}), b = view({}), child = view({});
    a->addSubview(child);
    // Adding the child to b takes it out of a first, so a view has at most one superview.
    b->addSubview(child);
    EXPECT_TRUE(a->subviews().empty());
    ASSERT_EQ(b->subviews().size(), 1u);
    EXPECT_EQ(child->superview(), b);

    // Adding an ancestor under its descendant would make a cycle; it is refused.
    child->addSubview(b);
    EXPECT_TRUE(child->subviews().empty());

    // The refused add above left b held only by this variable; after its release, child's link up
    // does not keep it alive.
    b.reset();
    EXPECT_EQ(child->superview(), nullptr);
}

TEST(ViewHierarchy, OrderOperations) {
    auto parent = view({});
    auto a = view({}), b = view({}), c = view({}), d = view({});
    parent->addSubview(a);
    parent->addSubview(b);
    // Below a puts c at a's index and above a puts d just after it; index 0 is the back of the
    // list.
    parent->insertSubviewBelow(c, a.get());
    parent->insertSubviewAbove(d, a.get());
    EXPECT_EQ(parent->subviews(), (std::vector{c, a, d, b}));

    parent->addSubview(c);  // already there: goes to the front
    EXPECT_EQ(parent->subviews(), (std::vector{a, d, b, c}));
    parent->insertSubviewAbove(a, b.get());  // moving among siblings counts positions without it
    EXPECT_EQ(parent->subviews(), (std::vector{d, b, a, c}));
    parent->sendSubviewToBack(c.get());
    parent->bringSubviewToFront(d.get());
    EXPECT_EQ(parent->subviews(), (std::vector{c, b, a, d}));
    // An index past the end is clamped to the end instead of being refused.
    parent->insertSubview(d, 99);
    EXPECT_EQ(parent->subviews().back(), d);
}

// A move among the siblings lands where the same call puts a view from elsewhere, from
// either side of its new place: positions count the list without the moved view.
TEST(ViewHierarchy, MovesAmongSiblingsLandWhereAsked) {
    struct Case {
        const char* move;
        int moved;    // index in a, b, c, d, e
        int sibling;  // or the index for "at"
        const char* expected;
    };
    // Worked case: "below", 0, 3 takes a out, leaving b c d e with d at index 2, then puts a
    // there, giving bcade. Likewise "below", 2, 2 moves c below itself and leaves the order as it
    // was.
    const Case cases[] = {
        {"below", 0, 3, "bcade"}, {"below", 4, 1, "aebcd"}, {"below", 2, 2, "abcde"},
        {"above", 0, 3, "bcdae"}, {"above", 4, 1, "abecd"}, {"above", 1, 4, "acdeb"},
        {"at", 0, 3, "bcdae"},    {"at", 4, 0, "eabcd"},    {"at", 1, 99, "acdeb"},
        {"front", 0, 0, "bcdea"}, {"front", 4, 0, "abcde"},
    };
    // Each case starts from a fresh parent with a to e added in order, so the subviews begin as
    // abcde.
    for (const Case& c : cases) {
        auto parent = view({});
        std::vector<std::shared_ptr<View>> views;
        for (char name = 'a'; name <= 'e'; ++name) {
            views.push_back(view({}));
            views.back()->setName(std::string(1, name));
            parent->addSubview(views.back());
        }
        const auto& moved = views[size_t(c.moved)];
        const std::string how = c.move;
        if (how == "below") parent->insertSubviewBelow(moved, views[size_t(c.sibling)].get());
        if (how == "above") parent->insertSubviewAbove(moved, views[size_t(c.sibling)].get());
        if (how == "at") parent->insertSubview(moved, size_t(c.sibling));
        if (how == "front") parent->addSubview(moved);
        std::string order;
        for (const auto& sub : parent->subviews()) order += sub->name();
        EXPECT_EQ(order, c.expected) << c.move << " " << c.moved << " " << c.sibling;
    }
}

TEST(ViewHierarchy, OrderingSubviewsFirstKeepsTheOthersInTheirOrder) {
    auto parent = view({});
    auto a = view({}), b = view({}), c = view({}), d = view({}), stranger = view({});
    for (const auto& v : {a, b, c, d}) parent->addSubview(v);
    // d is named twice and stranger is not yet a child. The listed views go first in the order
    // given, duplicates dropped, and a and c keep their relative order behind them.
    parent->orderSubviewsFirst({d, b, d, stranger});
    EXPECT_EQ(parent->subviews(), (std::vector{d, b, stranger, a, c})) << "a view named twice stands once";
    EXPECT_EQ(stranger->superview(), parent) << "one that was not a subview is added";
    // An empty list changes nothing.
    parent->orderSubviewsFirst({});
    EXPECT_EQ(parent->subviews(), (std::vector{d, b, stranger, a, c}));
}

TEST(ViewHierarchy, ManySubviewsLeaveAtOnce) {
    auto parent = view({});
    auto a = view({}), b = view({}), c = view({}), d = view({}), elsewhere = view({}), other = view({});
    for (const auto& v : {a, b, c, d}) parent->addSubview(v);
    other->addSubview(elsewhere);
    // The list mixes a duplicate, a view of another parent and a null. Only real subviews leave,
    // each once, and the remaining ones keep their order.
    parent->removeSubviews({c, a, c, elsewhere, nullptr});
    EXPECT_EQ(parent->subviews(), (std::vector{b, d}));
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(c->superview(), nullptr);
    EXPECT_EQ(elsewhere->superview(), other) << "a view of another parent stays there";
}

TEST(ViewHierarchy, RemovingEveryChildWhileWalkingTheList) {
    auto parent = view({});
    for (int i = 0; i < 5; ++i) parent->addSubview(view({}));
    std::weak_ptr<View> first = parent->subviews().front();
    // Iterates over a copy, because each removeFromSuperview edits the parent's list and would
    // break iteration over the original.
    for (const auto& sub : std::vector(parent->subviews())) sub->removeFromSuperview();
    EXPECT_TRUE(parent->subviews().empty());
    EXPECT_TRUE(first.expired());  // the parent held the only reference
}

TEST(ViewHierarchy, HooksAndSearches) {
    // Records each hook in a shared log so that the order of calls across parent and child can be
    // compared.
    struct Recorder : View {
        std::vector<std::string>* log;
        explicit Recorder(std::vector<std::string>* l) : log(l) {}
        void willMoveToSuperview(View* s) override { log->push_back(s ? "will move" : "will leave"); }
        void didMoveToSuperview() override { log->push_back(superview() ? "did move" : "did leave"); }
        void didAddSubview(View*) override { log->push_back("added"); }
        void willRemoveSubview(View*) override { log->push_back("removing"); }
    };
    std::vector<std::string> log;
    auto parent = make<Recorder>(&log);
    auto child = make<Recorder>(&log);
    parent->addSubview(child);
    child->removeFromSuperview();
    // On adding, the child's two hooks come before the parent's didAddSubview. On removal, the
    // parent's willRemoveSubview comes before the child's two hooks.
    EXPECT_EQ(log, (std::vector<std::string>{"will move", "did move", "added", "removing", "will leave", "did leave"}));

    auto root = view({});
    auto branch = view({});
    auto leaf = view({});
    branch->setTag(7);
    leaf->setTag(7);
    leaf->setName("leaf");
    root->addSubview(branch);
    branch->addSubview(leaf);
    EXPECT_EQ(root->viewWithTag(7), branch);  // depth first: the nearer one
    EXPECT_EQ(root->viewNamed("leaf"), leaf);
    EXPECT_EQ(root->viewWithTag(8), nullptr);
    // isDescendantOf counts the view itself, so a leaf is its own descendant.
    EXPECT_TRUE(leaf->isDescendantOf(root.get()));
    EXPECT_TRUE(leaf->isDescendantOf(leaf.get()));
    EXPECT_FALSE(root->isDescendantOf(leaf.get()));
}

TEST(ViewHierarchy, TheWindowIsTheRootWhenItIsOne) {
    // Counts didMoveToWindow calls to show when a change of window reaches a view deep in the
    // tree.
    struct Watcher : View {
        int moves = 0;
        void didMoveToWindow() override { ++moves; }
    };
    auto window = make<Window>(Rect{0, 0, 320, 480});
    auto branch = view({});
    auto leaf = make<Watcher>();
    branch->addSubview(leaf);
    // A tree with no Window at its root has no window, and the hook has not fired.
    EXPECT_EQ(leaf->window(), nullptr);
    EXPECT_EQ(leaf->moves, 0);

    // Adding an ancestor to the window reaches the leaf: its window changes and its hook fires
    // once. A Window reports itself as its own window.
    window->addSubview(branch);
    EXPECT_EQ(leaf->window(), window);
    EXPECT_EQ(window->window(), window);
    EXPECT_EQ(leaf->moves, 1);

    // Taking the branch out fires the leaf's hook a second time.
    branch->removeFromSuperview();
    EXPECT_EQ(leaf->window(), nullptr);
    EXPECT_EQ(leaf->moves, 2);
}

// The panel sits at (20, 20) in the root and the button at (10, 10) in the panel, so the button
// covers 30 to 80 in root coordinates.
class HitTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = view({0, 0, 320, 480});
        panel = view({20, 20, 200, 200});
        button = view({10, 10, 50, 50});
        root->addSubview(panel);
        panel->addSubview(button);
    }
    std::shared_ptr<View> root, panel, button;
};

TEST_F(HitTest, FindsTheDeepestTakerOfTouches) {
    // (40, 40) lies in the button; (200, 200) only in the panel; (300, 300) only in the root; (-1,
    // 0) lies outside everything.
    EXPECT_EQ(root->hitTest({40, 40}), button);
    EXPECT_EQ(root->hitTest({200, 200}), panel);
    EXPECT_EQ(root->hitTest({300, 300}), root);
    EXPECT_EQ(root->hitTest({-1, 0}), nullptr);
    EXPECT_EQ(root->hitTest({320, 10}), nullptr);  // the far edge is outside
}

TEST_F(HitTest, ViewsThatDoNotTakeTouchesAreSeenThrough) {
    struct Case {
        const char* name;
        std::function<void(View&)> change;
        bool buttonHit;
    };
    // The alpha cut lies between 0.009 and 0.01: below it the button is passed over, and at 0.01
    // it still takes the touch.
    const Case cases[] = {
        {"hidden", [](View& v) { v.setHidden(true); }, false},
        {"nearly transparent", [](View& v) { v.setAlpha(0.009); }, false},
        {"faint but visible", [](View& v) { v.setAlpha(0.01); }, true},
        {"interaction off", [](View& v) { v.setUserInteractionEnabled(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp is called by hand to build a fresh tree, so that each case's change starts from
        // default settings.
        SetUp();
        c.change(*button);
        EXPECT_EQ(root->hitTest({40, 40}), c.buttonHit ? button : panel);
    }
    SetUp();
    panel->setUserInteractionEnabled(false);  // takes its subviews with it
    EXPECT_EQ(root->hitTest({40, 40}), root);
}

TEST_F(HitTest, LaterSiblingsCoverEarlierOnes) {
    // The cover is added last, so it lies over the panel at (40, 40).
    auto cover = view({0, 0, 100, 100});
    root->addSubview(cover);
    EXPECT_EQ(root->hitTest({40, 40}), cover);
    cover->setHidden(true);
    EXPECT_EQ(root->hitTest({40, 40}), button);
}

TEST_F(HitTest, SubviewsOutsideTheirParentCannotBeHit) {
    // In root coordinates the button spans 200 to 250. (215, 215) is inside both the button and
    // the panel, while (225, 225) is past the panel's edge at 220, so the search never descends to
    // the button there.
    button->setFrame({180, 180, 50, 50});  // sticks out of the panel's 200 x 200
    EXPECT_EQ(root->hitTest({215, 215}), button);
    EXPECT_EQ(root->hitTest({225, 225}), root);
}

TEST_F(HitTest, TransformedViewsAreHitWhereTheyShow) {
    // Twice the size around its centre (35, 35): the button covers -15..85 in the panel.
    button->setTransform(AffineTransform::scale(2, 2));
    // (100, 60) is panel point (80, 40), inside the scaled button; (110, 60) is panel point (90,
    // 40), past 85.
    EXPECT_EQ(root->hitTest({20 + 80, 20 + 40}), button);
    EXPECT_EQ(root->hitTest({20 + 90, 20 + 40}), panel);
    EXPECT_EQ(root->hitTest({20 - 5, 20 + 40}), root);  // outside the panel, though the button shows there
}

TEST(ViewCoordinates, ConvertThroughOffsetsBoundsAndTransforms) {
    auto window = view({0, 0, 320, 480});
    auto scroll = view({0, 64, 320, 400});
    auto content = view({10, 100, 100, 100});
    window->addSubview(scroll);
    scroll->addSubview(content);
    scroll->setBounds({0, 80, 320, 400});  // scrolled down by 80

    // The scroll sits at y 64 and is scrolled by 80, and the content sits at (10, 100), so (5, 5)
    // becomes x 10 + 5 = 15 and y 64 + 100 - 80 + 5 = 89. A null target means the root of the
    // tree.
    EXPECT_EQ(content->convertPointTo({5, 5}, nullptr), (Point{15, 89}));
    EXPECT_EQ(content->convertPointFrom({15, 89}, nullptr), (Point{5, 5}));
    // In scroll's own coordinates the scroll offset belongs to its bounds, so y is 100 + 5 = 105.
    EXPECT_EQ(content->convertPointTo({5, 5}, scroll.get()), (Point{15, 105}));
    EXPECT_EQ(window->convertPointTo({15, 89}, content.get()), (Point{5, 5}));
    // The rect's origin converts like a point: 10 and 64 + 100 - 80 = 84. Its size is unchanged
    // because nothing on the path is transformed.
    EXPECT_EQ(content->convertRectTo({0, 0, 10, 20}, nullptr), Rect(10, 84, 10, 20));

    // Between cousins, and through a rotation of a quarter turn about the centre.
    auto other = view({200, 0, 100, 100});
    window->addSubview(other);
    other->setTransform(AffineTransform::rotation(M_PI / 2));
    // The centre of other is (250, 50). The local point (0, 50) lies 50 left of the local centre,
    // and the quarter turn puts it 50 above the centre in the root, at (250, 0).
    expectRectNear(other->convertPointFrom({250, 0}, nullptr), {0, 50});
    expectRectNear(content->convertPointTo({0, 0}, other.get()), {84, 290});
    // The top strip, relative to the centre, spans x -50 to 50 and y -50 to -40. Turned, it spans
    // x 40 to 50 and y -50 to 50, and once moved to the centre it becomes (290, 0, 10, 100).
    expectRectNear(other->convertRectTo({0, 0, 100, 10}, nullptr), {290, 0, 10, 100});

    // A touch keeps its root location; locationIn converts that location into the given view, and
    // null returns it unchanged.
    Touch touch{{15, 89}, content};
    EXPECT_EQ(touch.locationIn(content.get()), (Point{5, 5}));
    EXPECT_EQ(touch.locationIn(nullptr), (Point{15, 89}));
}

TEST(ViewLayout, LaysOutOnceAfterASizeChange) {
    struct Counting : View {
        int layouts = 0;
        using View::View;
        void layoutSubviews() override { ++layouts; }
    };
    auto parent = make<Counting>(Rect{0, 0, 100, 100});
    auto child = make<Counting>(Rect{0, 0, 10, 10});
    parent->addSubview(child);
    // The first pass lays out the parent and also its new child, once each.
    parent->layoutIfNeeded();
    EXPECT_EQ(parent->layouts, 1);
    EXPECT_EQ(child->layouts, 1);
    // A second call with nothing changed does not lay out again.
    parent->layoutIfNeeded();
    EXPECT_EQ(parent->layouts, 1);

    child->setCenter({50, 50});  // moving is no reason to lay out
    // Only the child's size changed, so only the child is laid out again.
    child->setFrame({0, 0, 20, 20});
    parent->layoutIfNeeded();
    EXPECT_EQ(parent->layouts, 1);
    EXPECT_EQ(child->layouts, 2);
}

TEST(ViewLayout, SizeToFitTakesTheSizeThatFits) {
    struct Fixed : View {
        using View::View;
        Size sizeThatFits(Size) const override { return {30, 12}; }
    };
    auto v = make<Fixed>(Rect{5, 6, 100, 100});
    v->sizeToFit();
    // sizeToFit keeps the origin (5, 6) and takes only the size.
    EXPECT_EQ(v->frame(), Rect(5, 6, 30, 12));
}

TEST(ViewDisplay, ChangesThatShowBumpTheGeneration) {
    auto parent = view({0, 0, 10, 10});
    auto child = view({});
    // The changes run in order on the same views, so each must differ from the state the previous
    // one left; that is why the child is added before it is removed.
    const std::function<void()> changes[] = {
        [&] { child->setFrame({1, 1, 2, 2}); },
        [&] { child->setAlpha(0.5); },
        [&] { child->setHidden(true); },
        [&] { child->setBackgroundColor(Color::red()); },
        [&] { child->setTransform(AffineTransform::scale(2, 1)); },
        [&] { parent->addSubview(child); },
        [&] { child->removeFromSuperview(); },
        [&] { child->setNeedsDisplay(); },
    };
    for (const auto& change : changes) {
        // The generation is process-wide, so each change is compared with the value read just
        // before it, not with an absolute count.
        auto before = View::displayGeneration();
        change();
        EXPECT_GT(View::displayGeneration(), before);
    }
    auto before = View::displayGeneration();
    child->setAlpha(0.5);  // unchanged
    EXPECT_EQ(View::displayGeneration(), before);
}

namespace {

// The accepts flag switches whether this view can become first responder. Each motion it ends is
// recorded and then passed to View::motionEnded so that it keeps going up the chain.
struct ResponderField : View {
    bool accepts = true;
    std::vector<MotionType> motions;
    bool canBecomeFirstResponder() const override { return accepts; }
    void motionEnded(MotionType m) override {
        motions.push_back(m);
        View::motionEnded(m);
    }
};

}  // namespace

TEST(ViewResponder, OneFirstResponderAtATime) {
    auto root = view({0, 0, 100, 100});
    auto a = make<ResponderField>(), b = make<ResponderField>();
    root->addSubview(a);
    root->addSubview(b);
    // When b becomes first responder, a loses the role; only one responder holds it.
    EXPECT_TRUE(a->becomeFirstResponder());
    EXPECT_TRUE(b->becomeFirstResponder());
    EXPECT_FALSE(a->isFirstResponder());
    EXPECT_EQ(Responder::currentFirstResponder(), b);

    // With accepts off, a cannot take the role, and b keeps it even though it would no longer
    // accept it.
    b->accepts = false;
    a->accepts = false;
    EXPECT_FALSE(a->becomeFirstResponder());
    EXPECT_TRUE(b->isFirstResponder());

    // Resigning clears the process-wide current first responder, so later tests start without one.
    EXPECT_TRUE(b->resignFirstResponder());
    EXPECT_EQ(Responder::currentFirstResponder(), nullptr);
}

TEST(ViewResponder, LeavingTheWindowGivesTheFocusUp) {
    auto window = make<Window>(Rect{0, 0, 320, 480});
    auto form = view({});
    auto field = make<ResponderField>();
    window->addSubview(form);
    form->addSubview(field);
    ASSERT_TRUE(field->becomeFirstResponder());
    auto other = view({});
    // The new parent has no window, so the field leaves the window and gives up first responder.
    other->addSubview(form);  // moved out of the window
    EXPECT_FALSE(field->isFirstResponder());

    auto loose = view({});
    auto looseField = make<ResponderField>();
    loose->addSubview(looseField);
    ASSERT_TRUE(looseField->becomeFirstResponder());
    looseField->removeFromSuperview();  // it was never in a window
    EXPECT_TRUE(looseField->isFirstResponder());
    // Resigned here so the process-wide first responder is not left set for later tests.
    looseField->resignFirstResponder();
}

TEST(ViewResponder, MotionsTravelUpTheChainToTheController) {
    struct Screen : ViewController {
        std::vector<MotionType> motions;
        void motionEnded(MotionType m) override { motions.push_back(m); }
    };
    auto screen = make<Screen>();
    auto root = view({});
    auto outer = make<ResponderField>(), inner = make<ResponderField>();
    root->addSubview(outer);
    outer->addSubview(inner);
    // Owning the root makes the controller the root's next responder, which ends the chain of
    // views.
    root->setViewControllerOwner(screen);

    EXPECT_EQ(inner->nextResponder(), outer);
    EXPECT_EQ(root->nextResponder(), screen);
    // Inner records the shake and passes it up to outer, which records it once. Outer passes it to
    // root, and root passes it to the controller.
    inner->motionEnded(MotionType::Shake);
    EXPECT_EQ(outer->motions.size(), 1u);
    EXPECT_EQ(screen->motions, std::vector{MotionType::Shake});
}

TEST(ViewDescription, PlainViewsDescribeNothing) {
    auto v = view({});
    // A plain view gives empty strings for both description forms.
    EXPECT_EQ(v->describeText(), "");
    EXPECT_EQ(v->describeState(), "");
}
