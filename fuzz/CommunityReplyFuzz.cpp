// Reply bytes from the network into the notice board and the ratings of a line: their
// first pages, their next pages, and a rating and a correction sent. Besides crashes,
// leaks and undefined behaviour, it aborts when
//   - the board's or the list's rows are not its items plus at most the load-more row;
//   - the open notice is not one of the board's rows, or its text is not that notice's;
//   - the notice cache changed although the first page's reply was no list;
//   - the list's average is not between 0 and 5 stars or its count is negative;
//   - a text the screens show is not valid UTF-8.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "FuzzWorld.h"

#include "core/PublicMigration.h"
#include "core/SubBus.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Text.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/ui/Application.h"
#include "kit/ui/Label.h"
#include "kit/ui/NavigationController.h"
#include "kit/ui/TableViewCell.h"
#include "kit/ui/Window.h"
#include "more/CommentViewController.h"
#include "more/CorrectionViewController.h"
#include "more/CreateCommentViewController.h"
#include "more/NoticeViewController.h"

namespace {

using kit::Value;

constexpr kit::TimeInterval kStart = 1400000000.0;

[[noreturn]] void violated(const char* what) {
    std::fprintf(stderr, "CommunityReplyFuzz: %s\n", what);
    std::abort();
}

void requireUtf8(std::string_view text) {
    if (!kit::text::isValidUtf8(text)) violated("a text shown is not valid UTF-8");
}

// Builds every row, as scrolling through the whole list would.
template <class Screen>
void everyRow(Screen& screen, kit::TableView& table, size_t items, bool loadMore) {
    const int rows = screen.numberOfRowsInSection(table, 0);
    if (rows != int(items) + (loadMore ? 1 : 0)) violated("the rows are not the items and the load-more row");
    for (int row = 0; row < rows; ++row) {
        auto cell = screen.cellForRowAtIndexPath(table, kit::IndexPath::forRow(row, 0));
        if (!cell) violated("a row without a cell");
        (void)screen.heightForRowAtIndexPath(table, kit::IndexPath::forRow(row, 0));
        for (const auto& view : cell->subviews())
            if (auto label = std::dynamic_pointer_cast<kit::Label>(view)) requireUtf8(label->text());
    }
}

void exercise(NoticeViewController& board) {
    everyRow(board, *board.tableView(), board.datas().size(), board.isLoadMore());
    if (board.openIndex() >= int(board.datas().size())) violated("the open notice is not a row");
    auto text = std::dynamic_pointer_cast<kit::Label>(board.openView()->viewWithTag(NoticeViewController::kTextTag));
    requireUtf8(text->text());
    if (board.openIndex() >= 0 && board.datas()[size_t(board.openIndex())].isDictionary()) {
        const Value& notice = board.datas()[size_t(board.openIndex())];
        const std::string name = notice["name"].isString() ? notice["name"].asString() : "";
        if (!name.empty() && text->text().find(name) == std::string::npos)
            violated("the open row shows another notice's text");
    }
}

void exercise(CommentViewController& list) {
    everyRow(list, *list.tableView(), list.datas().size(), list.isLoadMore());
    const int n = CommentViewController::halfStars(list.sumScore(), list.sumCount());
    if (list.sumCount() < 0 || (list.sumCount() > 0 && (n < 0 || n > 10) && list.sumScore() <= 5 * list.sumCount() &&
                                list.sumScore() >= 0))
        violated("the average is out of range for the totals");
    requireUtf8(list.scoreLabel()->text());
    requireUtf8(list.commentLabel()->text());
}

std::shared_ptr<SubBus> line() {
    auto sub = std::make_shared<SubBus>();
    sub->setKey(1032);
    sub->setName("M101");
    sub->setBegin_station("甲站");
    sub->setEnd_station("乙站");
    return sub;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_world::start("community", kStart);
    static auto window = kit::make<kit::Window>();
    window->makeKeyAndVisible();
    Public::initApp();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz_world::reply.assign(reinterpret_cast<const char*>(data), size);
    fuzz_world::clock->set(kStart);
    auto& defaults = kit::UserDefaults::standard();
    // The first byte decides whether a cached list stands before the board opens.
    const Value cached = Value::array({Value::dictionary({{"title", "旧"}, {"name", "客服"}, {"content", "旧内容"},
                                                          {"modifytime", 1399990000}})});
    defaults.setObject(size > 0 && (data[0] & 1) ? cached : Value::array(), kNoticeCacheKey);
    const Value cacheBefore = defaults.valueForKey(kNoticeCacheKey);

    auto board = kit::make<NoticeViewController>(kit::TableViewStyle::Plain);
    auto stack = kit::make<kit::NavigationController>(board);
    kit::Application::shared().keyWindow()->setRootViewController(stack);
    kit::RunLoop::main().runFor(1.0);
    exercise(*board);
    {
        // A reply that is no list leaves the cache as it was; a list is cached as the first
        // page, which later pages only extend on screen. The cache keeps of each notice
        // what the board shows of it: its texts and numbers under those four keys.
        const Value after = defaults.valueForKey(kNoticeCacheKey);
        const Value& shown = board->datas();
        auto keeps = [](const Value& cachedNotice, const Value& notice) {
            if (!cachedNotice.isDictionary()) return false;
            for (const char* key : {"title", "name", "content", "modifytime"}) {
                const Value* field = notice.find(key);
                const bool showable = field && (field->isString() || field->isNumber());
                const Value* kept = cachedNotice.find(key);
                if (showable ? !(kept && *kept == *field) : kept != nullptr) return false;
            }
            return cachedNotice.size() <= 4;
        };
        bool firstPageShown = after.isArray() && shown.isArray() && after.size() <= shown.size();
        for (size_t i = 0; firstPageShown && i < after.size(); ++i) firstPageShown = keeps(after[i], shown[i]);
        if (!firstPageShown && !(after == cacheBefore)) violated("the cache changed for a reply that is no list");
    }
    // The next page, twice (the bytes may be a full page again), then a reload.
    for (int i = 0; i < 2 && board->isLoadMore(); ++i) {
        board->loadMore();
        kit::RunLoop::main().runFor(1.0);
        exercise(*board);
    }
    if (board->datas().size() > 1) board->didSelectRowAtIndexPath(*board->tableView(), kit::IndexPath::forRow(1, 0));
    board->reloadTableViewDataSource();
    kit::RunLoop::main().runFor(1.0);
    exercise(*board);

    auto list = kit::make<CommentViewController>();
    list->setSub(line());
    stack->pushViewController(list, false);
    kit::RunLoop::main().runFor(1.0);
    exercise(*list);
    for (int i = 0; i < 2 && list->isLoadMore(); ++i) {
        list->loadMore();
        kit::RunLoop::main().runFor(1.0);
        exercise(*list);
    }
    auto form = kit::make<CreateCommentViewController>();
    form->setSub(list->sub());
    stack->pushViewController(form, false);
    form->view();
    form->textView()->setText("好");
    form->onSubmit();
    kit::RunLoop::main().runFor(2.0);
    exercise(*list);

    auto correction = kit::make<CorrectionViewController>();
    correction->setSub(list->sub());
    stack->pushViewController(correction, false);
    correction->view();
    correction->onSubmit();
    kit::RunLoop::main().runFor(2.0);
    kit::Application::shared().keyWindow()->setRootViewController(nullptr);
    kit::RunLoop::main().runFor(1.0);
    return 0;
}
