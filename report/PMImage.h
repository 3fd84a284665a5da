#pragma once
// One report photo waiting to be uploaded: where its JPEG file lies, the file's MD5 and
// size, and how far the server has taken it. The uploader's queue is an array of these,
// kept in the settings store under "PMImageLocal" so that uploads survive a restart.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kit/foundation/Value.h"

class PMImage {
public:
    static constexpr const char* kLocalKey = "PMImageLocal";

    // "offset", "size" and "restarts" as numbers or decimal texts, "path" and "md5" as
    // texts; anything but a dictionary gives a record with every field at its default.
    static std::shared_ptr<PMImage> initWithDict(const kit::Value& dict);
    // One record per element of an array (a non-dictionary element gives a default
    // record); anything else gives none.
    static std::vector<std::shared_ptr<PMImage>> buildUpWithValue(const kit::Value& value);
    // {"offset": "%d", "size": "%d", "path", "md5"}, and "restarts": "%d" once there are any.
    kit::Value dictionaryValue() const;

    // The saved queue, in order; empty when it is missing or not an array.
    static std::vector<std::shared_ptr<PMImage>> localData();
    // Stores the queue and writes the settings file at once (atomically), so that a
    // crash right after leaves this queue on disk.
    static void saveToLocal(const std::vector<std::shared_ptr<PMImage>>& images);

    // Absolute path of the JPEG file.
    const std::string& path() const { return path_; }
    void setPath(std::string path) { path_ = std::move(path); }
    // MD5 of the whole file, 32 lower-case hexadecimal digits.
    const std::string& md5() const { return md5_; }
    void setMd5(std::string md5) { md5_ = std::move(md5); }
    // Bytes the server holds; the next chunk starts here. 64 bits, so that no arithmetic
    // on a large file overflows.
    int64_t offset() const { return offset_; }
    void setOffset(int64_t offset) { offset_ = offset; }
    // Bytes of the whole file.
    int64_t size() const { return size_; }
    void setSize(int64_t size) { size_ = size; }
    // How often the server sent the upload back to its start after taking some of it.
    int64_t restarts() const { return restarts_; }
    void setRestarts(int64_t restarts) { restarts_ = restarts; }

    bool operator==(const PMImage&) const = default;

private:
    std::string path_;
    std::string md5_;
    int64_t offset_ = 0;
    int64_t size_ = 0;
    int64_t restarts_ = 0;
};
