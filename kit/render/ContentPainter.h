#pragma once
// What kit's own view classes show beyond the generic look every view has (background,
// layer, subviews): label text, images by content mode, control faces, bars, table
// separators and accessories. The renderer asks it at three points of each view's
// drawing, in the view's bounds space.

#include <typeindex>
#include <unordered_map>

#include "kit/foundation/Geometry.h"
#include "kit/ui/View.h"

namespace kit {

class GraphicsContext;

namespace render {

class ContentPainter {
public:
    // Where an image of that size lies in the bounds under the content mode.
    static Rect imageRect(ContentMode mode, Size image, const Rect& bounds);

    // The background: true when the class drew its own in place of the background
    // colour (bars, whose background reaches beyond their bounds).
    bool drawBackground(const View& view, const Rect& bounds, GraphicsContext& context);
    // Below the subviews: text, images and control faces.
    void drawContent(const View& view, const Rect& bounds, GraphicsContext& context);
    // Above the subviews (separators over the table's cells).
    void drawOverlay(const View& view, const Rect& bounds, GraphicsContext& context);
    // False for views that show their subviews in a look of their own.
    bool drawsSubviews(const View& view);

private:
    enum class Kind {
        Plain, Label, ImageView, SearchBarBackground, Button, TextField, TextView, TableView, TableViewCell,
        NavigationBar, TabBar, Switch, SegmentedControl, ActivityIndicator, ProgressView, ProgressHUD, MapView
    };
    // Found once per dynamic class: the tree is walked every frame.
    Kind kindOf(const View& view);

    std::unordered_map<std::type_index, Kind> kinds_;
};

}  // namespace render
}  // namespace kit
