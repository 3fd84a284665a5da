#include "core/FileCache.h"

#include "kit/foundation/Paths.h"

std::shared_ptr<FileCache> FileCache::sharedCache() {
    static const auto shared = kit::make<FileCache>();
    return shared;
}

void FileCache::clearLocalData() {
    for (const char* city : {"860515", "862307", "860201"})
        kit::paths::removeItem(kit::paths::join(kit::paths::documents(), city));
}
