/*
 * Constructs a ScrollView with paging turned on; ScrollView does everything else.
 */
#include "kit/ui/PagingScrollView.h"

namespace kit {

PagingScrollView::PagingScrollView(Rect frame) : ScrollView(frame) { setPagingEnabled(true); }

}  // namespace kit
