/*
 * Builds, sends and unwraps every request of the application's HTTP client. pathURL merges the
 * common parameters into the caller's, may swap the bus API host for a carrier mirror through
 * hostFromURL, attaches a completion block and an error block, and passes the request to enqueue.
 * enqueue runs on the main thread and can first cancel queued requests to the same URL. A finished
 * reply goes through readReply, which strips line breaks, parses the JSON and opens the
 * success/data envelope. Failures are recorded by sendNetworkError and, when the options ask,
 * shown by showErrMsg; host_ is read once at construction and is the reference for every host
 * comparison.
 */
#include "core/TarvexEngine.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "core/Connect.h"
#include "core/PublicCity.h"
#include "core/PublicDevice.h"
#include "core/PublicMessages.h"
#include "core/PublicServer.h"
#include "core/PublicStatistics.h"
#include "kit/foundation/RunLoop.h"
#include "kit/foundation/Settings.h"
#include "kit/foundation/StrictJsonReader.h"
#include "kit/foundation/Text.h"
#include "kit/net/HostLookup.h"
#include "kit/services/Statistics.h"
#include "util/DictionaryHelpers.h"
#include "util/ObjectHelpers.h"
#include "util/ViewControllerHelpers.h"

using kit::net::HttpError;
using kit::net::HttpOperation;
using kit::services::Statistics;

namespace {

constexpr kit::TimeInterval requestTimeout = 30;
// Every bus API operation shares this path; baseURL names such requests by their "method"
// parameter instead.
constexpr const char* busOperationPath = "/v1/bus/mbcommonservice";
constexpr const char* durationEvent = "networkDuration";
// sendNetworkError counts this limit in UTF-16 units, not bytes.
constexpr size_t statisticsTextLimit = 100;

// Reads the key "hosts.<name>"; for example, hostSetting("busApi") reads "hosts.busApi".
std::string hostSetting(std::string_view name) {
    return kit::Settings::shared().string("hosts." + std::string(name));
}

// The statistics client keeps its online parameters as texts ("1", "true", "YES").
bool onlineSwitch(std::string_view key) { return kit::text::boolValue(Statistics::getConfigParams(key)); }

// The carrier groups' mirrors of the bus API, by mobile country and network code.
std::string mirrorHost(std::string_view carrierCode) {
    struct Group {
        std::initializer_list<std::string_view> codes;
        const char* host;
    };
    static const Group groups[] = {
        {{"46000", "46002", "46007"}, "mirrorCM"},
        {{"46001", "46006"}, "mirrorCU"},
        {{"46003", "46005"}, "mirrorCT"},
    };
    // The first group whose codes contain carrierCode wins. An unlisted code gives the empty text,
    // which hostFromURL treats as having no mirror.
    for (const Group& group : groups)
        if (std::find(group.codes.begin(), group.codes.end(), carrierCode) != group.codes.end())
            return hostSetting(group.host);
    return {};
}

// A value the caller gives, even an empty text or a null, is kept.
kit::Value withCommonParameters(const kit::Value& parameters, std::string_view posmaptype) {
    // A parameters value that is not a dictionary, null included, is replaced by an empty
    // dictionary.
    kit::Value all = parameters.isDictionary() ? parameters : kit::Value::dictionary();
    const std::pair<const char*, kit::Value> common[] = {
        {"mapType", "BAIDU_MAP"}, {"posmaptype", posmaptype}, {"cn", "qv"}, {"citycode", Public::cityNumber()}};
    // Only absent keys are filled, so a caller's own citycode stays. posmaptype is "BAIDU_MAP" for
    // plain requests and "G_NORMAL_MAP" for uploads.
    for (const auto& [key, value] : common)
        if (!all.find(key)) all.set(key, value);
    return all;
}

std::shared_ptr<HttpOperation> makeRequest(const std::string& url, const kit::Value& parameters,
                                           const std::string& method) {
    auto request = kit::make<HttpOperation>(url, parameters, method);
    request->setTimeout(requestTimeout);
    // The engine inflates the reply.
    request->setHeader("Accept-Encoding", "gzip");
    return request;
}

// The path of a URL text, without query or fragment; "" when it has none.
std::string_view urlPath(std::string_view url) {
    const size_t scheme = url.find("://");
    const size_t start = url.find('/', scheme == std::string_view::npos ? 0 : scheme + 3);
    if (start == std::string_view::npos) return {};
    const size_t end = url.find_first_of("?#", start);
    return url.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

std::string transportStatistics(const std::string& name, const HttpError& error) {
    // Name, transport code and description joined by spaces, with a trailing space.
    return kit::text::format("%s %d %s ", name.c_str(), error.code, error.description.c_str());
}

}  // namespace

RequestOptions RequestOptions::fromValue(const kit::Value& otherParameters) {
    RequestOptions options;
    // Each fallback equals the struct's member default, so an empty or null value yields
    // RequestOptions{}. Note the capitalised keys of the middle two.
    options.showErrorDefaultMessage = getBoolValueForKey(otherParameters, "showErrorDefaultMessage", true);
    options.returnDataFromKey = getBoolValueForKey(otherParameters, "ReturnDataFromKey", true);
    options.cancelOperationsFromURL = getBoolValueForKey(otherParameters, "CancelOperationsFromURL", true);
    options.isFileCache = getBoolValueForKey(otherParameters, "isFileCache", false);
    return options;
}

std::shared_ptr<TarvexEngine> TarvexEngine::shareEngine() {
    // Uses new because the constructor is private. The function-local static makes creation happen
    // once, even under concurrent first calls.
    static const std::shared_ptr<TarvexEngine> instance(new TarvexEngine());
    return instance;
}

// host_ is set only here, so later changes to the "hosts.busApi" setting do not reach a running
// engine.
TarvexEngine::TarvexEngine() : host_(hostSetting("busApi")) {
    // Screens leaving through the utility library's back() drop their requests here.
    setRequestCanceller([](const kit::Object& screen) { cancelOperationsWithClass(screen); });
}

std::string TarvexEngine::busOperationURL() { return "http://" + shareEngine()->host_ + busOperationPath; }

TarvexEngine::Request TarvexEngine::pathURL(const std::string& url, const kit::Value& parameters,
                                            const std::string& method, const RequestOptions& options,
                                            const kit::Object* delegate, Completion completion) {
    const kit::Value allParameters = withCommonParameters(parameters, "BAIDU_MAP");
    // Checks the caller's parameters, because the common parameters never add "method". Bus API
    // operations all share one URL and would otherwise cancel one another.
    const bool cancelsByURL = options.cancelOperationsFromURL && !parameters.find("method");

    std::string urlString = url;
    // When a mirror is chosen, every occurrence of host_ in the text is replaced. The unmodified
    // url stays the cancellation key passed to enqueue.
    if (const std::string host = hostFromURL(url); host != host_) urlString = kit::text::replaceAll(url, host_, host);

    auto request = makeRequest(urlString, allParameters, method);
    request->setHeader("Connection", onlineSwitch("keep_alive") ? "keep-alive" : "close");
    // This tag is what cancelOperationsWithClass matches against a screen's class name.
    if (delegate) request->setTag(delegate->className());

    std::optional<std::string> durationLabel;
    if (onlineSwitch("send_network_duration")) {
        durationLabel = urlString;
        // For a GET with method "X" the label becomes urlString + "?X". Other requests use the
        // bare URL.
        if (const kit::Value* operation = allParameters.find("method"); operation && method == "GET")
            *durationLabel += "?" + operation->description();
        Public::beginEvent(durationEvent, *durationLabel);
    }
    // Both blocks hold a copy of this, and only one of them runs, so each begun event is ended at
    // most once.
    auto endDuration = [durationLabel] {
        if (durationLabel) Public::endEvent(durationEvent, *durationLabel);
    };

    // Both blocks share the caller's completion; the engine runs at most one of them.
    auto handler = std::make_shared<Completion>(std::move(completion));
    // The shared client lives for the process, so its requests' blocks may hold it plainly.
    request->onCompletion([this, options, urlString, endDuration, handler](HttpOperation& finished) {
        endDuration();
        const ApiResult result = readReply(finished, options, "");
        // The caller hears first; the toast follows.
        if (*handler) (*handler)(result);
        if (!result.ok() && options.showErrorDefaultMessage) showErrMsg(result.error(), urlString);
    });
    request->onError([this, options, urlString, endDuration, handler](HttpOperation& failed,
                                                                     const HttpError& transport) {
        endDuration();
        // The transport failure is recorded before the toast appears and before the caller is
        // called.
        sendNetworkError(transportStatistics(baseURL(failed), transport));
        const ApiError error{transport.code, transport.description};
        // The toast is up before the caller hears.
        if (options.showErrorDefaultMessage) showErrMsg(error, urlString);
        if (*handler) (*handler)(ApiResult::failure(error));
    });
    // An empty key means no queued request is cancelled.
    enqueue(request, cancelsByURL ? url : std::string());
    return request;
}

TarvexEngine::Request TarvexEngine::pathURL(const std::string& url, const kit::Value& parameters,
                                            const std::string& method, const RequestOptions& options,
                                            const kit::Object* /*delegate*/, const std::string& imageData,
                                            Completion completion) {
    auto request = makeRequest(url, withCommonParameters(parameters, "G_NORMAL_MAP"), method);
    // Uploads are never tagged, and they never begin or end a duration event.
    request->addPart({"content", "pic", "image/jpeg", imageData});

    auto handler = std::make_shared<Completion>(std::move(completion));
    request->onCompletion([this, options, url, handler](HttpOperation& finished) {
        // The " " suffix marks an empty upload reply in the statistics text, distinguishing it
        // from an empty plain reply.
        const ApiResult result = readReply(finished, options, " ");
        if (*handler) (*handler)(result);
        if (!result.ok() && options.showErrorDefaultMessage) showErrMsg(result.error(), url);
    });
    // The photo screens report a failed upload themselves.
    request->onError([this, handler](HttpOperation& failed, const HttpError& transport) {
        // Recorded but not shown: this block has no toast.
        sendNetworkError(transportStatistics(baseURL(failed), transport));
        if (*handler) (*handler)(ApiResult::failure({transport.code, transport.description}));
    });
    // An upload never cancels queued requests.
    enqueue(request, {});
    return request;
}

ApiResult TarvexEngine::readReply(const HttpOperation& request, const RequestOptions& options,
                                  std::string_view emptyReplySuffix) {
    // With room after it for the JSON reader's padding, which then reads it in place.
    std::string text;
    text.reserve(request.responseData().size() + kit::StrictJsonReader::padding);
    text = request.responseData();
    if (text.empty()) {
        sendNetworkError(baseURL(request) + " Response NULL" + std::string(emptyReplySuffix));
        return ApiResult::failure({});
    }
    // Raw CR and LF characters, which JSON does not allow inside strings, are removed before
    // parsing. Escaped "\n" sequences are left as they are.
    std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
    std::optional<kit::Value> parsed = kit::Value::parseJSON(text);
    if (!parsed) {
        sendNetworkError(baseURL(request) + " JSON Error");
        return ApiResult::failure({});
    }
    // With returnDataFromKey off, any parsed value succeeds, even a bare number or array.
    if (!options.returnDataFromKey) return ApiResult::success(std::move(*parsed));
    // Without a dictionary there is no envelope, so the result is a failure with code 0 and no
    // text.
    if (!parsed->isDictionary()) return ApiResult::failure({});

    const kit::Value& envelope = *parsed;
    // A missing or false "success" fails. For example, {"success":false,"errcode":7,"msg":"m"}
    // gives failure {7, "m"}.
    if (!getBoolValueForKey(envelope, "success", false))
        return ApiResult::failure({getIntValueForKey(envelope, "errcode", 0), textValueForKey(envelope, "msg", "")});
    const kit::Value* data = envelope.find("data");
    const kit::Value* tm = envelope.find("tm");
    // The file cache needs the data's version to store it with the data.
    if (options.isFileCache && data && tm)
        return ApiResult::success(kit::Value::dictionary({{"tm", *tm}, {"data", *data}}));
    // A successful envelope without "data" succeeds with a null value.
    return ApiResult::success(data ? *data : kit::Value());
}

void TarvexEngine::enqueue(const Request& request, const std::string& cancelledURL) {
    // The engine's queue belongs to the main thread, where the replies arrive too.
    auto run = [this, request, cancelledURL] {
        // Cancelling first keeps the new request from cancelling itself.
        if (!cancelledURL.empty()) engine_.cancelOperationsContaining(cancelledURL);
        engine_.enqueue(request);
    };
    // Called directly on the main thread, so the request is queued before pathURL returns.
    if (kit::RunLoop::main().isMainThread()) run();
    else kit::RunLoop::main().post(std::move(run));
}

void TarvexEngine::cancelOperationsWithClass(const kit::Object& object) {
    const std::string name = object.className();
    // Requests made without a delegate have no tag set by pathURL.
    shareEngine()->engine_.cancelOperations([&name](const HttpOperation& request) { return request.tag() == name; });
}

void TarvexEngine::showErrMsg(const ApiError& error, const std::string& urlString) {
    // The car service words its own failures for the rider; shown as plain text.
    if (kit::text::contains(urlString, "http://" + hostSetting("carService")) && !error.localizedDescription.empty()) {
        Public::alertOK("", error.localizedDescription);
        return;
    }
    std::string_view message = "查询失败";
    // The no-network text takes precedence over any error code. Codes 10002 and 10001 each get
    // their own text, and everything else gets the generic one.
    if (Connect::sharedConnect()->mode() == Connect::NoNetwork) message = "网络连接不可用，请检查网络设置后重试";
    else if (error.code == 10002) message = "无此站点";
    else if (error.code == 10001) message = "无此线路";
    Public::alertOK("", message);
}

std::string TarvexEngine::hostFromURL(const std::string& urlString) {
    // URLs that do not contain the bus API host get host_ back, so callers that compare with host_
    // leave them unchanged.
    if (!kit::text::contains(urlString, host_)) return host_;
    const std::string carrierCode = Public::carrierCode();
    // A mirror is used only on a cellular connection with a known carrier code.
    if (Connect::sharedConnect()->mode() != Connect::Cellular || carrierCode.empty()) return host_;
    const std::string mirror = mirrorHost(carrierCode);
    return mirror.empty() ? host_ : mirror;
}

std::string TarvexEngine::baseURL(const HttpOperation& request) {
    const std::string_view path = urlPath(request.url());
    // A bus operation whose "method" is "X" is named "X"; any other request is named by its path.
    if (path == busOperationPath) return stringValueFromValue(request.parameters()["method"]);
    return std::string(path);
}

void TarvexEngine::sendNetworkError(std::string_view text) {
    // The store lookup is an outside service whose failures are not ours to report.
    if (!onlineSwitch("send_network_error") || kit::text::contains(text, "lookup")) return;
    // For example, a text of 150 UTF-16 units keeps its first 100.
    const std::string cut = kit::text::utf16Length(text) > statisticsTextLimit
                                ? kit::text::substringUtf16(text, 0, statisticsTextLimit)
                                : std::string(text);
    // Prefixes the connection mode as a number, giving "<mode>,<text>".
    const std::string message = kit::text::format("%u,%s", Connect::sharedConnect()->mode(), cut.c_str());
    Statistics::event("networkError", kit::Dictionary{{"msg", message}});
}

std::string TarvexEngine::transformURLString(const std::string& urlString) {
    const std::string host = hostFromURL(urlString);
    // Only the first call that finds no stored address resolves one; after that, the stored
    // address is kept.
    if (Public::getServerIP().empty()) Public::setServerIP(getIPWithHostName(host));
    return host == host_ ? urlString : kit::text::replaceAll(urlString, host_, host);
}

std::string TarvexEngine::getIPWithHostName(const std::string& hostName) {
    // With a proxy configured, direct resolution is skipped and the result is "".
    return kit::net::httpProxyConfigured() ? std::string() : kit::net::firstIPv4Address(hostName);
}
